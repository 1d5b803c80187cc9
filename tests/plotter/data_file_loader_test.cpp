// Loading pattern data files: by extension and by the format dialog, a multiple selection read
// from its last name, an ISIS file bank by bank, refusals, and the recent-file list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data_file_loader.h"
#include "messages/message_boxes.h"
#include "peak_lists.h"
#include "plotter_state.h"
#include "profile_file_commands.h"
#include "strings/trimming.h"

namespace fs = std::filesystem;
using namespace vistrell;
namespace qm = quellix::messages;

namespace {

const fs::path Patterns = fs::path(TARNVALE_TEST_DATA) / "patterns";

class Data_File_Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    for (int k = 1; k <= 5; ++k) State().Recent_Files[k] = "-";
    Data_Dialogs() = {};
    Recent_Loaders() = {};
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    qm::Set_Message_Backend(b);
  }
  void TearDown() override { qm::Set_Message_Backend(qm::Console_Backend()); }
  std::vector<std::string> boxes;
};

TEST(Split_Chosen_Files, SeveralNamesOrOnePath) {
  using namespace std::string_literals;
  struct Case {
    std::string answer;
    std::string directory;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"/data/run\0a.dat\0b.dat"s, "/data/run", {"a.dat", "b.dat"}},
      {"/data\0\0a.dat\0\0b.dat\0"s, "/data", {"a.dat", "b.dat"}},  // empty names skipped
      {"\0a.dat"s, "", {"a.dat"}},
      {"/data/run/a.dat", "/data/run", {"a.dat"}},
      {"/a.dat", "", {"a.dat"}},
      {"a.dat", "", {"a.dat"}},
      {"", "", {""}},
  };
  for (const Case& c : cases) {
    const Chosen_Files chosen = Split_Chosen_Files(c.answer, '/');
    EXPECT_EQ(chosen.directory, c.directory) << c.answer;
    EXPECT_EQ(chosen.names, c.names) << c.answer;
  }
}

TEST_F(Data_File_Loader, ExtensionsDecideOrTheDialogIsAsked) {
  struct Case {
    const char* ext;
    int code;
  } cases[] = {{".xy", 9},  {".XYE", 9},  {".csv", 12}, {".xrdml", 12}, {".uxd", 8},
               {".MDI", 1}, {".cif", 15}, {".dat", 0},  {".gsa", 0}};
  for (const Case& c : cases) EXPECT_EQ(Format_Code_For_Extension(c.ext), c.code) << c.ext;
  // Where the dialog is asked, an ISIS or GSAS file names the format it starts on: a GSAS file of
  // one bank of constant steps is constant wavelength, one of several banks or other bins time of
  // flight, read as an ISIS file's banks when they are in GSAS's x-y-sigma layout.
  const struct {
    const char* file;
    int code;
  } suggested[] = {{"banks.isis", 14},         {"std.gsa", 10}, {"esd.gsa", 10},   {"tof2.gsa", 11}, {"alt.gsa", 11},
                   {"powgen_per_bin.gsa", 14}, {"free.dat", 0}, {"missing.gsa", 0}};
  for (const auto& c : suggested) EXPECT_EQ(Format_Code_Suggested_By((Patterns / c.file).string()), c.code) << c.file;

  Load_Data_File((Patterns / "pattern.xys").string());
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].kind, "DATA");
  EXPECT_EQ(State().Prf_Profiles[1].format_name, "XYSIGMA");
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "pattern.xys");
  EXPECT_EQ(State().Recent_Files[1], (Patterns / "pattern.xys").string());
  EXPECT_EQ(State().Data_Format_Code, 9);
  // A .dat asks; cancelling changes nothing.
  int asked = 0;
  Data_Dialogs().choose_format = [&](int& code) {
    ++asked;
    code = 1;
    return asked > 1;
  };
  Load_Data_File((Patterns / "free.dat").string());
  EXPECT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Data_Format_Code, 9);
  Load_Data_File((Patterns / "free.dat").string());
  ASSERT_EQ(State().nperfiles, 2) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(State().Prf_Profiles[2].format_name, "FreeFormat");
  EXPECT_EQ(State().Data_Format_Code, 1);
  EXPECT_FALSE(State().Uniform_Profiles);
}

TEST_F(Data_File_Loader, MultipleSelectionFromTheLastNameAndItsRecentFiles) {
  const fs::path dir = fs::temp_directory_path() / ("vistrell_loader_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "a.dat") << "10 100\n11 120\n12 110\n";
  std::ofstream(dir / "bad.xy") << "10 100\n10 120\n";
  std::ofstream(dir / "b.xy") << "20 100\n21 120\n22 110\n";
  const std::string selection = dir.string() + std::string(1, '\0') + "a.dat" + '\0' + "b.xy" + std::string(2, '\0');
  Data_Dialogs().choose_files = [&](std::string& names) {
    names = selection;
    return true;
  };
  Load_Data_File("");
  ASSERT_EQ(State().nperfiles, 2) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "b.xy");  // read first
  EXPECT_EQ(State().Prf_Profiles[2].file_name, "a.dat");
  EXPECT_EQ(State().Prf_Profiles[2].format_name, "XYSIGMA");
  EXPECT_EQ(State().Recent_Files[1], (dir / "a.dat").string());
  EXPECT_EQ(State().Recent_Files[2], (dir / "b.xy").string());
  EXPECT_TRUE(State().Uniform_Profiles);
  // A middle name with x(1) >= x(npts) ends the load: the first is never read.
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  std::ofstream(dir / "c.xy") << "30 100\n31 120\n32 110\n";
  Load_Data_File(dir.string() + '\0' + "a.xy" + '\0' + "bad.xy" + '\0' + "c.xy");
  EXPECT_EQ(State().nperfiles, 1);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().substr(0, 19), "ERROR Opening file:");
  fs::remove_all(dir);
}

TEST_F(Data_File_Loader, IsisBanksAndTheFullList) {
  Data_Dialogs().choose_format = [](int& code) {
    code = 14;
    return true;
  };
  Load_Data_File((Patterns / "banks.isis").string());
  ASSERT_GE(State().nperfiles, 2) << (boxes.empty() ? "" : boxes.back());
  EXPECT_EQ(State().Prf_Profiles[1].format_name, "ISIS");
  // Never past the limit: the banks stop at slot 2000.
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  State().nperfiles = Max_Profiles - 1;
  Load_Data_File((Patterns / "banks.isis").string());
  EXPECT_EQ(State().nperfiles, Max_Profiles);
  EXPECT_EQ(boxes.back(), "The maximum number of profiles has been attained!");
}

// A time-of-flight GSAS file gives one profile per bank, as an ISIS file does; a bank that cannot
// be read is reported and ends the load.
TEST_F(Data_File_Loader, GsasTimeOfFlightBanksEachGiveAProfile) {
  Data_Dialogs().choose_format = [](int& code) {
    code = 11;
    return true;
  };
  Load_Data_File((Patterns / "tof2.gsa").string());
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 2);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(State().Prf_Profiles[k].format_name, "GSASTOF");
    EXPECT_EQ(State().Prf_Profiles[k].file_name, "tof2.gsa");
    ASSERT_EQ(State().PAT[k].n_points, 25);
    EXPECT_FLOAT_EQ(State().PAT[k].x[0], 1000.0f * k);  // the first bin of bank k
  }
  EXPECT_FLOAT_EQ(State().PAT[2].y[12], 2000.0f);

  const fs::path broken = fs::temp_directory_path() / ("vistrell_gsas_" + std::to_string(::getpid()) + ".gsa");
  std::ifstream in(Patterns / "tof2.gsa");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(broken) << text.substr(0, text.find("BANK 2")) << "BANK 2 25 3 CONST 2000 20 0 0 XYZ\n";
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  Load_Data_File(broken.string());
  EXPECT_EQ(State().nperfiles, 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("DATTYP"), std::string::npos) << boxes[0];
  fs::remove(broken);
}

// A constant-wavelength GSAS file of one bank (STD and ESD records): one profile in degrees.
TEST_F(Data_File_Loader, GsasConstantWavelengthGivesOneProfileInDegrees) {
  for (const char* name : {"std.gsa", "esd.gsa"}) {
    SCOPED_TRACE(name);
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    boxes.clear();
    Data_Dialogs().choose_format = [](int& code) {
      code = 10;
      return true;
    };
    Load_Data_File((Patterns / name).string());
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_EQ(State().nperfiles, 1);
    EXPECT_EQ(State().Prf_Profiles[1].format_name, "GSAS");
    ASSERT_EQ(State().PAT[1].n_points, 25);
    EXPECT_FLOAT_EQ(State().PAT[1].x[0], 10.0f);
    EXPECT_FLOAT_EQ(State().PAT[1].x[24], 11.2f);
  }
}

TEST_F(Data_File_Loader, RawDataFilesByTheirCellCount) {
  EXPECT_EQ(Raw_Data_Cell_Count("run.pa5o"), 20);
  EXPECT_EQ(Raw_Data_Cell_Count("run.pe5"), 70);
  EXPECT_EQ(Raw_Data_Cell_Count("run.dat"), 50);
  const fs::path file = fs::temp_directory_path() / ("vistrell_raw_" + std::to_string(::getpid()) + ".pa5o");
  {
    std::ofstream out(file);
    out << "raw\n lambda : 1.5\n3\n";
    for (int d = 0; d < 20; ++d) out << "2 ";
    out << "\n0\n6\n7\n8\n9\n10\n11\n12\n";
    for (int p = 0; p < 3; ++p) {
      out << 10 + p;
      for (int d = 0; d < 20; ++d) out << " " << 100 + d;
      out << " 0\n";
    }
  }
  Open_Raw_Data_File(file.string(), true);
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 20);
  EXPECT_TRUE(State().Use_Detector_Efficiencies);
  EXPECT_FLOAT_EQ(State().PAT[20].y[0], 119.0f / 2.0f);
  Open_Raw_Data_File(file.string() + std::string(1, '\0') + "other.pa5", false);
  EXPECT_EQ(boxes.back(), "Trying to select more than one file!");
  // The reader refuses a list that would pass 2000 profiles: nothing is kept.
  State().nperfiles = 1990;
  Open_Raw_Data_File(file.string(), false);
  EXPECT_EQ(State().nperfiles, 1990);
  fs::remove(file);
}

}  // namespace

namespace {

// A refused file leaves nothing of itself in the profile slot it was read into: the next file,
// a free-format pattern without a title, gets no title, and its peak list none either, whichever
// reader refused the first one after reading its title (a GSAS bank of a layout not read, a
// free-format range of negative step).
TEST_F(Data_File_Loader, ARefusedFileLeavesItsTitleToNoLaterPattern) {
  const fs::path dir = fs::temp_directory_path() / ("vistrell_refused_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "fxye.gsa") << "Refused GSAS title\nBANK 1 3 3 CONS 1000 5 0 0 FXYE\n1000 10 1\n1005 11 1\n"
                                     "1010 12 1\n";
  std::ofstream(dir / "backward.dat") << "Refused free-format title\n11.0 -0.05 10.0\n100 100 100\n";
  std::ofstream(dir / "untitled.dat") << "10.0 0.05 11.0\n";
  for (int i = 0; i < 21; ++i) std::ofstream(dir / "untitled.dat", std::ios::app) << 100 + i << "\n";
  const struct {
    const char* refused;
    int code;  // of the format dialog
  } cases[] = {{"fxye.gsa", 10}, {"backward.dat", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    boxes.clear();
    int code = c.code;
    Data_Dialogs().choose_format = [&code](int& chosen) {
      chosen = code;
      return true;
    };
    Load_Data_File((dir / c.refused).string());
    EXPECT_EQ(State().nperfiles, 0);
    ASSERT_EQ(boxes.size(), 1u);
    code = 1;
    Load_Data_File((dir / "untitled.dat").string());
    ASSERT_EQ(State().nperfiles, 1) << boxes.back();
    EXPECT_EQ(State().PAT[1].title, "");
    EXPECT_EQ(std::string(quellix::strings::Trim_Blanks(Initial_Pravik_Settings().title)), "");
  }
  fs::remove_all(dir);
}

}  // namespace
