// From a measured pattern to the refinement through the suite's own programs, as a user does it:
// the plotter opens the shipped silicon pattern (free format, Cu K-alpha1 and K-alpha2), its
// peaks are searched (doublets of Cu K-alpha), the peak list is saved in the indexing program's
// layout through the Pravik dialog (the wavelength typed, the 2-theta spacing clicked), the
// plotter runs the indexing program on it (every question of that console run answered by its
// default: control files, the laboratory diffractometer), and the refinement program starts on
// the control file of the first solution. The list holds ITYPE 2 and the wavelength as typed,
// and the control file starts the refinement at the Chi2 of the pattern's true cell and zero.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Words_Of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The Chi2 the refinement shows for the pattern its control file starts from: one cycle with no
// parameter refined (the file's ten cycles cut to one; nothing of it is refined).
double Start_Chi2(const fs::path& dir, const std::string& code, const std::string& data) {
  std::string pcr = Text_Of(dir / (code + ".pcr"));
  pcr = std::regex_replace(pcr, std::regex("\n  10 0.30 "), "\n   1 0.30 ");
  std::ofstream(dir / (code + ".pcr")) << pcr;
  int status = -1;
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const std::string screen = Run_Tool({TARNCON_EXE, code, data}, &status);
  fs::current_path(here);
  EXPECT_EQ(status, 0) << screen;
  std::smatch m;
  if (!std::regex_search(screen, m, std::regex(R"(Chi2 \(Bragg contrib\.\): *([0-9.]+(E[-+][0-9]+)?))"))) {
    ADD_FAILURE() << screen;
    return 0;
  }
  return std::stod(m[1]);
}

TEST_F(X_Session, Vistrell_Peak_List_Indexed_And_Refined_From_The_Control_File_Written) {
  Copy_From_Source({"docs/examples/si.dat"});
  const fs::path suite = Suite({PRAVIK06_EXE});
  Start({VISTRELL_2006_EXE, "si.dat"}, {"TARNVALE=" + suite.string()});
  Click_Button(Wait_Window("Loading preferences file"), "OK");
  const Window format = Wait_Window("Format of the data file");
  Click_Control(format, "Free Format (Inst. 0)");
  Click_Button(format, "OK");
  Wait_Gone("Format of the data file");
  Wait_Window("Vistrell-2006");
  Choose_Menu({"Calculations", "Peak detection", "Enable"});
  Choose_Menu({"Calculations", "Peak detection", "Auto detection"});
  const Window detection = Wait_Window("Peaks detection condition");
  Click_Control(detection, "doublets: (Cu-Ka)");
  Click_Button(detection, "OK");
  Wait_Gone("Peaks detection condition");
  // Save peaks > Pravik Format: the wavelength of Cu K-alpha1 typed whole, 2-theta clicked.
  Choose_Menu({"Calculations", "Peak detection", "Save peaks", "Pravik Format"});
  const Window pravik = Wait_Window("Input parameters for PRAVIK");
  Fill_Field(pravik, 1373, "1.540598");
  Click_Control(pravik, "2-theta angle");
  Click_Button(pravik, "OK");
  Choose_File((Dir / "si.prv").string());
  // The list is written before the plotter asks whether to run the indexing program on it.
  const Window run = Wait_Window("Running PRAVIK06");
  std::vector<std::string> list;
  {
    std::istringstream in(Text_Of(Dir / "si.prv"));
    for (std::string line; std::getline(in, line);) list.push_back(line);
  }
  ASSERT_GE(list.size(), 12u) << Text_Of(Dir / "si.prv");
  const std::vector<std::string> first = Words_Of(list[6]), third = Words_Of(list[8]);
  ASSERT_GE(first.size(), 2u);
  ASSERT_EQ(first[1], "2") << list[6];
  ASSERT_GE(third.size(), 1u);
  EXPECT_EQ(third[0], "1.540598") << list[8];
  Click_Button(run, "Yes");
  // The plotter waits for the indexing program, which writes a control file per solution, and
  // then shows its screen in a window of its own, closed here.
  ASSERT_TRUE(Wait_File(Dir / "si_1.pcr", 60)) << Text_Of(Dir / "program.log");
  const Window screen = Wait_Window("PRAVIK06 on", 60, false);
  EXPECT_NE(Text_Of(Dir / "si_pravik_screen.txt").find(" ==> si_1.pcr holds "), std::string::npos)
      << Text_Of(Dir / "si_pravik_screen.txt");
  Close_Window(screen);
  Wait_Gone("PRAVIK06 on");
  Wait_Window("Vistrell-2006");

  // The control file of the cubic cell, which the screen names (as the best of the highest
  // symmetry, or of the highest figure of merit): the cell found, and a start at the Chi2 of the
  // same file holding the pattern's true cell (5.431 A) and zero (0.012 degree).
  const std::string pcr = Text_Of(Dir / "si_1.pcr");
  EXPECT_NE(pcr.find("\n   5.431"), std::string::npos) << pcr;
  std::string truth = std::regex_replace(pcr, std::regex("(\n!     a          b[^\n]*\n)[^\n]*"),
                                         "$1   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000");
  truth = std::regex_replace(truth, std::regex("(\n!  Zero   Code[^\n]*\n)[^\n]*"),
                             "$1  0.0120    0.0000    0.0000    0.0000    0.0000    0.0000");
  std::ofstream(Dir / "truth.pcr") << truth;
  const double found = Start_Chi2(Dir, "si_1", "si.dat"), true_cell = Start_Chi2(Dir, "truth", "si.dat");
  EXPECT_GT(true_cell, 0.0);
  EXPECT_LT(found, 1.1 * true_cell) << "found " << found << ", true cell " << true_cell;

  Choose_Menu({"File", "Exit"}, "Vistrell-2006");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions
