// A session of the symmetry calculator as its own process (TARNVALE and HOME on temporary
// directories): Go! with P m -3 m in the setting 2a,2b,2c, the orbit of a general point, Go! with
// I a -3 d and its Wyckoff positions, the "No centring" choice, then the window closed. The
// process is this test program run again on the child test below (the calculator's main routine
// with the kit's script as the user); the child writes what the window showed into a file that
// is checked afterwards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "symcalc_window.h"
#include "testing.h"
#include "../../../common/child_session.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

std::string Field(int id) {
  kit::WDialogSelect(symcalc::window::Main_Dialog);
  std::string text;
  kit::WDialogGetString(id, text);
  return text;
}

int Integer(int id) {
  kit::WDialogSelect(symcalc::window::Main_Dialog);
  int value = 0;
  kit::WDialogGetInteger(id, value);
  return value;
}

int Filled_Rows() {
  kit::WDialogSelect(symcalc::window::Main_Dialog);
  int filled = 0;
  for (int r = 1; r <= kit::Grid_Rows(1034); ++r) {
    std::string text;
    kit::WGridGetCellString(1034, 1, r, text);
    filled += !text.empty();
  }
  return filled;
}

std::vector<std::string> Lines_Of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(Symcalc_Session, Child) {
  const char* record = std::getenv("SYMCALC_SESSION_RECORD");
  if (record == nullptr) GTEST_SKIP() << "run by Symcalc_Session.SupercellWyckoffAndClose";
  using symcalc::window::Main_Dialog;
  static std::ofstream out(record, std::ios::binary);
  kt::Script_Begin();
  kt::Script_Step([] {
    kt::Type_Into_Field(Main_Dialog, 1008, "P m -3 m");
    kt::Type_Into_Field(Main_Dialog, 1043, "2a,2b,2c;0,0,0");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([] {
    out << "number " << Integer(1023) << "\nmultiplicity " << Integer(1025) << "\nrows " << Filled_Rows() << "\n";
    kt::Type_Into_Field(Main_Dialog, 1042, "0.11 0.23 0.37");
    kt::Press_Button(Main_Dialog, 1040);
  });
  kt::Script_Step([] {
    out << "orbit\n" << Field(1036) << "\r\nend\n";
    kt::Type_Into_Field(Main_Dialog, 1008, "I a -3 d");
    kt::Type_Into_Field(Main_Dialog, 1043, "a,b,c;0,0,0");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([] {
    out << "number " << Integer(1023) << "\nmultiplicity " << Integer(1025) << "\nrows " << Filled_Rows() << "\n";
    kt::Press_Button(Main_Dialog, 1002);
  });
  kt::Script_Step([] {
    out << "wyckoff\n" << Field(1036) << "\r\nend\n";
    kt::Click_Check_Box(Main_Dialog, 1047);
  });
  kt::Script_Step([] {
    out << "rows " << Filled_Rows() << "\n";
    out.close();
    kt::Close_Window(0);
  });
  std::exit(symcalc::window::Symcalc_Main(0, nullptr));
}

TEST(Symcalc_Session, SupercellWyckoffAndClose) {
  const fs::path root = fs::temp_directory_path() / ("symcalc_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  const fs::path record = work / "session.txt";
  const std::string suppressions = (root / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  ASSERT_TRUE(quellix::testing_support::Run_Child_Session(work, "Symcalc_Session.Child",
                                                          {{"HOME", home.string()},
                                                           {"TARNVALE", suite.string()},
                                                           {"SYMCALC_SESSION_RECORD", record.string()},
                                                           {"LSAN_OPTIONS", "suppressions=" + suppressions}}));
  const auto lines = Lines_Of(record);
  auto at = [&](const std::string& text) {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), text) - lines.begin());
  };
  // P m -3 m in 2a,2b,2c: eight times the operators, all in the grid; a general point has as
  // many images, all different.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4),
            (std::vector<std::string>{"number 221", "multiplicity 384", "rows 384", "orbit"}));
  const std::size_t orbit = at("orbit"), orbit_end = at("end");
  ASSERT_LT(orbit_end, lines.size());
  EXPECT_EQ(lines[orbit + 1], "  Equivalent positions of the atom provided in Orbit of an Atom");
  EXPECT_EQ(lines[orbit + 4], "  1:   0.110000  0.230000  0.370000");
  std::vector<std::string> images(lines.begin() + static_cast<std::ptrdiff_t>(orbit + 4),
                                  lines.begin() + static_cast<std::ptrdiff_t>(orbit_end));
  while (!images.empty() && images.back().empty()) images.pop_back();
  ASSERT_EQ(images.size(), 384u);
  std::vector<std::string> coordinates;
  for (const std::string& image : images) coordinates.push_back(image.substr(5));
  std::sort(coordinates.begin(), coordinates.end());
  EXPECT_EQ(std::unique(coordinates.begin(), coordinates.end()), coordinates.end());
  // I a -3 d: the Wyckoff positions g down to a with their multiplicities, each listed by half
  // its multiplicity (the body centring excluded); "No centring" leaves 48 rows of 96.
  const std::vector<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(orbit_end + 1), lines.end());
  ASSERT_GE(tail.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 6),
            (std::vector<std::string>{
                "number 230", "multiplicity 96", "rows 96", "wyckoff", "Special Wyckoff Positions for I a -3 d",
                "    Multp    Site           Representative Coordinates (centring translations excluded)"}));
  std::string sites;
  std::vector<int> multiplicities, listed;
  int count = 0;
  for (std::size_t i = 6; i < tail.size() && tail[i] != "end"; ++i) {
    if (tail[i].empty()) continue;
    if (tail[i][14] != ' ') {
      if (!multiplicities.empty()) listed.push_back(count);
      sites += tail[i][14];
      multiplicities.push_back(std::stoi(tail[i].substr(4, 3)));
      count = 0;
    }
    for (std::size_t column = 29; column < tail[i].size(); column += 20) ++count;
  }
  listed.push_back(count);
  EXPECT_EQ(sites, "gfedcba");
  EXPECT_EQ(multiplicities, (std::vector<int>{48, 48, 32, 24, 24, 16, 16}));
  EXPECT_EQ(listed, (std::vector<int>{24, 24, 16, 12, 12, 8, 8}));
  EXPECT_EQ(lines.back(), "rows 48");
  fs::remove_all(root);
}
