// The plotter's single-peak fit with real input: the shipped UXD pattern (Cu K-alpha 1 and 2 in
// its head, one peak at 10.6 degrees on 100 counts) named on the command line, the profile
// fitting enabled, three quick clicks on the plot (the two ends of the fitting range, then the
// peak's top) and Start/Repeat Refinement. The fit's control file shows what the set-up started
// from: the pattern's wavelengths, a refined width and mixing, the picked peak in the fit with
// its position and intensity refined; the fit finds the peak. The same file with every refine
// box cleared, loaded again, is refused with a message instead of a fit of nothing.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines_Of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Words_Of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The data lines (not the "!" comments) of a constant-wavelength fit file after its title line,
// split into words: the control line, the wavelengths, nine global lines, the background points
// and the peaks.
std::vector<std::vector<std::string>> Data_Lines(const fs::path& file) {
  std::vector<std::vector<std::string>> out;
  const std::vector<std::string> lines = Lines_Of(file);
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '!') continue;
    out.push_back(Words_Of(line));
  }
  return out;
}

// The file with every refine code set to 0 (the nine global lines, the background points and
// the peaks); the rest is kept as it was.
void Clear_Refine_Codes(const fs::path& from, const fs::path& to) {
  std::ofstream out(to);
  int data = 0, n_back = 0;
  const std::vector<std::string> lines = Lines_Of(from);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    const auto first = line.find_first_not_of(' ');
    if (k == 0 || first == std::string::npos || line[first] == '!') {
      out << line << "\n";
      continue;
    }
    const std::vector<std::string> w = Words_Of(line);
    char text[200];
    if (data == 0 && w.size() >= 3) n_back = std::stoi(w[2]);
    if (data >= 2 && data < 11 && w.size() >= 3) {
      std::snprintf(text, sizeof text, "%14s     0     %s", w[0].c_str(), w[2].c_str());
      out << text << "\n";
    } else if (data >= 11 && data < 11 + n_back && w.size() == 3) {
      std::snprintf(text, sizeof text, "%14s%14s     0", w[0].c_str(), w[1].c_str());
      out << text << "\n";
    } else if (data >= 11 + n_back && w.size() == 8) {
      std::snprintf(text, sizeof text, "%14s%14s%14s%14s  0  0  0  0", w[0].c_str(), w[1].c_str(), w[2].c_str(),
                    w[3].c_str());
      out << text << "\n";
    } else {
      out << line << "\n";
    }
    ++data;
  }
}

fs::path The_Fit_File(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pik") return e.path();
  return {};
}

TEST_F(X_Session, Vistrell_Fits_A_Peak_Picked_With_The_Mouse) {
  Copy_From_Source({"tests/data/patterns/pattern.uxd"});
  Start({VISTRELL_2006_EXE, "pattern.uxd"});
  Click_Button(Wait_Window("Loading preferences file"), "OK");
  Wait_Window("Vistrell-2006");
  Choose_Menu({"Calculations", "Profile fitting", "Enable"});
  // The mode's tool bars take their place, then the plot fits the area left.
  const Box plot = Settled_Canvas("Vistrell-2006", 0);
  ASSERT_GT(plot.Width, 100);
  // The plot frame spans 15 % to 85 % of the drawing area: x 10 to 11.2 degrees, y the counts
  // (100 to 1000) with 5 % of their range added below and above.
  const auto px = [&](double x) { return plot.X + static_cast<int>(plot.Width * (0.15 + 0.7 * (x - 10.0) / 1.2)); };
  const auto py = [&](double y) {
    return plot.Y + static_cast<int>(plot.Height * (1.0 - (0.15 + 0.7 * (y - 55.0) / 990.0)));
  };
  Click(px(10.2), py(101));
  Click(px(11.0), py(101));
  Click(px(10.6), py(1000));
  Choose_Menu({"Calculations", "Profile fitting", "Start/Repeat Refinement"});
  const Window setup = Wait_Window("Starting parameters for CWL data profile fitting procedure");
  Click_Button(setup, "OK/Start Refinement");
  // The fit reports in message boxes; each is answered with OK until the fit file is written.
  ASSERT_TRUE(Wait_File_Answering(Dir, ".pik", {"Vistrell-2006", "Starting parameters"}));
  // The fit's Info Window is in front of the main window, where it can be read.
  const Window info = Wait_Window("Info Window", 20, false);
  const Window main = Wait_Window("Vistrell-2006 Version", 20, false);
  bool in_front = false;
  for (int i = 0; i < 50 && !(in_front = Stacked_Above(info, main)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(in_front) << "the Info Window is behind the main window";
  const fs::path pik = The_Fit_File(Dir);
  const std::vector<std::vector<std::string>> d = Data_Lines(pik);
  ASSERT_GE(d.size(), 14u) << pik;
  // The wavelengths of the pattern's head.
  ASSERT_GE(d[1].size(), 2u);
  EXPECT_NEAR(std::stod(d[1][0]), 1.5406, 1e-5);
  EXPECT_NEAR(std::stod(d[1][1]), 1.54439, 1e-5);
  // Global lines: ratio, two asymmetries, U, V, W, Z, eta, X; W and eta refined, W positive.
  EXPECT_NE(d[2 + 5][1], "0") << "W refined";
  EXPECT_NE(d[2 + 7][1], "0") << "eta refined";
  EXPECT_GT(std::stod(d[2 + 5][0]), 0.0);
  // One peak, in the fit, with its position and intensity refined, found at 10.6 degrees.
  const int n_back = std::stoi(d[0][2]);
  ASSERT_EQ(std::stoi(d[0][3]), 1) << "the picked peak is in the fit";
  ASSERT_EQ(std::ssize(d), 12 + n_back) << pik;
  const std::vector<std::string>& peak = d[11 + n_back];
  ASSERT_EQ(peak.size(), 8u);
  EXPECT_NEAR(std::stod(peak[0]), 10.6, 0.01);
  EXPECT_GT(std::stod(peak[1]), 0.0);
  EXPECT_NE(peak[4], "0");
  EXPECT_NE(peak[5], "0");
  // The same start with every refine box cleared, loaded from its file: refused, with the reason.
  Clear_Refine_Codes(pik, Dir / "nothing.pik");
  Choose_Menu({"Calculations", "Profile fitting", "Load PIK/NEW file"});
  Choose_File((Dir / "nothing.pik").string());
  const auto fitted = fs::last_write_time(pik);
  Click_Button(Wait_Window("Starting parameters for CWL data profile fitting procedure"), "OK/Start Refinement");
  const std::string box = Box_Text(Wait_Window("Error Message"));
  EXPECT_NE(box.find("No parameter is refined"), std::string::npos) << box;
  // The set-up stays open for a correction; Cancel leaves it.
  Click_Button(Wait_Window("Starting parameters for CWL data profile fitting procedure"), "Cancel");
  Wait_Gone("Starting parameters");
  EXPECT_EQ(fs::last_write_time(pik), fitted) << "no fit was run";
  Choose_Menu({"File", "Exit"}, "Vistrell-2006");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions
