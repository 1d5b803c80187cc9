// A whole session of the magnetic-symmetry calculator as its own process: TARNVALE on a
// temporary suite directory holding the database, HOME on a temporary one, then the results-file
// box, Go! with a BNS symbol, the BNS family of that symbol, Go! with a number and Exit, as a user
// would choose them. The process is this test program run again on the child test below (the
// calculator's main routine with the kit's script as the user); Trelvik.txt is checked line by line.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs.h"
#include "kit_types.h"
#include "testing.h"
#include "vandrelix_window.h"
#include "../../../common/child_session.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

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

TEST(Vandrelix_Session, Child) {
  if (std::getenv("VANDRELIX_SESSION") == nullptr) GTEST_SKIP() << "run by Vandrelix_Session.GoFamilyAndExit";
  using vandrelix::window::Main_Dialog;
  kt::Script_Begin();
  kt::Script_Step([] {
    kt::Click_Check_Box(Main_Dialog, 1027);
    kt::Type_Into_Field(Main_Dialog, 1001, "P_S-1");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1008); });
  kt::Script_Step([] {
    kt::Type_Into_Field(Main_Dialog, 1001, "1");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, 1055); });
  std::exit(vandrelix::window::Magnetic_Calculator_Main(0, nullptr));
}

TEST(Vandrelix_Session, GoFamilyAndExit) {
  const fs::path root = fs::temp_directory_path() / ("vandrelix_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work dir";
  for (const fs::path& d : {home, suite / "Docs", work}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "data" / "magnetic_data.txt", suite / "Docs" / "magnetic_data.txt");
  const std::string suppressions = (root / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  ASSERT_TRUE(quellix::testing_support::Run_Child_Session(work, "Vandrelix_Session.Child",
                                                          {{"HOME", home.string()},
                                                           {"TARNVALE", suite.string()},
                                                           {"VANDRELIX_SESSION", "1"},
                                                           {"LSAN_OPTIONS", "suppressions=" + suppressions}}));
  const auto lines = Lines_Of(work / "Trelvik.txt");
  // The banner; the first Go! answer (P_S-1 with its anti-centring vector); the family, kept
  // until the next Go!, then that Go!'s answer (P 1): each answer once.
  const std::vector<std::string> expected = {
      "  ---------------------------------------------",
      "        Output of the program Vandrelix",
      "     (Version 1.1, December 2017, the Tarnvale suite's makers)",
      "  ---------------------------------------------",
      "",
      "",
      "Setting: a,b,c;0,0,0",
      "",
      "   Anti-centring vector #   1   (0,0,1/2)",
      "",
      "",
      " List of the BNS Family of Magnetic Space Group: P_S-1",
      " ========================================================",
      "",
      "  #   1 -> Group Number:    4 BNS: 2.4          P-1             OG: 2.1.4        P-1               Type:1",
      "  #   2 -> Group Number:    5 BNS: 2.5          P-11'           OG: 2.2.5        P-11'             Type:2",
      "  #   3 -> Group Number:    6 BNS: 2.6          P-1'            OG: 2.3.6        P-1'              Type:3",
      "  #   4 -> Group Number:    7 BNS: 2.7          P_S-1           OG: 2.4.7        P_2s-1            Type:4",
      "           OG-BNS transformation: (a,b,2c; 0,0,0)",
      "",
      "",
      "Setting: a,b,c;0,0,0",
      "",
      "",
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  fs::remove_all(root);
}
