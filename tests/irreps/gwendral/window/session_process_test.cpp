// A whole session of the front end as its own process: `gwendral code.smb` in a work directory,
// with a suite directory (TARNVALE) that holds the shipped database and a copy of the real
// wendral; the scripted user ticks "Full Physically Irreps (PIR)", runs and closes the listing's
// view and the window. code.smb then carries the database's irreps and wendral's listing code.bsr
// shows them. The process is this test program run again on the child test.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "dialogs.h"
#include "gwendral_window.h"
#include "kit_types.h"
#include "smb_file.h"
#include "testing.h"
#include "../../../common/child_session.h"

namespace gwendral::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Gwendral_Session, Child) {
  const char* root = std::getenv("GWENDRAL_SESSION");
  if (root == nullptr) GTEST_SKIP() << "run by Gwendral_Session.RunWithTheRealWendralAsAProcess";
  std::string viewed, title;
  kt::Script_Begin();
  kt::Script_Step([] {
    kt::Click_Check_Box(Main_Dialog, 1025);
    kt::Choose_Menu(0, Cmd_Run);
  });
  kt::Script_Step([&] {
    viewed = Last_Viewed_File();
    title = kt::Window_Title_Of(1);
    kt::Close_Window(1);
  });
  kt::Script_Step([&] {
    std::ofstream(fs::path(root) / "state.txt") << viewed << '\n' << title << '\n';
    kt::Close_Window(0);
  });
  char program[] = "gwendral";
  char argument[] = "code.smb";
  char* argv[] = {program, argument, nullptr};
  EXPECT_EQ(Gwendral_Main(2, argv), 0);
  kt::Script_End();
}

TEST(Gwendral_Session, RunWithTheRealWendralAsAProcess) {
  const fs::path root = fs::temp_directory_path() / ("gwendral_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* d : {"home", "work", "suite"}) fs::create_directories(root / d);
  std::ofstream(root / "work" / "code.smb") << "TITLE iron at X\nSPGR  P-1\nKVEC   0.5000  0.0000  0.0000 X \nBASIR\n"
                                               "ATOM Fe   Fe    0.10000  0.20000  0.30000\n";
  // The suite directory as installed: the program itself (not a link to the build tree) and the
  // shipped database.
  fs::copy_file(WENDRAL_EXE, root / "suite" / "wendral");
  fs::permissions(root / "suite" / "wendral", fs::perms::owner_all);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "data" / "PIR_data.txt", root / "suite" / "PIR_data.txt");
  const auto started = fs::file_time_type::clock::now();
  ASSERT_TRUE(quellix::testing_support::Run_Child_Session(root / "work", "Gwendral_Session.Child",
                                                          {{"HOME", (root / "home").string()},
                                                           {"TARNVALE", (root / "suite").string()},
                                                           {"GWENDRAL_SESSION", root.string()}},
                                                          60));
  std::istringstream state(Text_Of(root / "state.txt"));
  std::string viewed, title;
  std::getline(state, viewed);
  std::getline(state, title);
  EXPECT_EQ(viewed, "code.bsr");
  EXPECT_EQ(title, "Wendral Text Editor");
  // The file was saved with the database's irreps of P-1 at X before the run.
  const std::string smb = Text_Of(root / "work" / "code.smb");
  EXPECT_NE(smb.find("FULL_GROUP_IR    2   2  1  1\nSG_SYMM: x,y,z\n"), std::string::npos) << smb;
  EXPECT_NE(smb.find("SG_SYMM: -x,-y,-z\n"), std::string::npos) << smb;
  EXPECT_NE(smb.find("ATOM Fe   Fe    0.10000  0.20000  0.30000\n"), std::string::npos) << smb;
  // wendral wrote its listing during the session, from those irreps.
  ASSERT_TRUE(fs::exists(root / "work" / "code.bsr"));
  EXPECT_GE(fs::last_write_time(root / "work" / "code.bsr"), started - std::chrono::seconds(2));
  const std::string bsr = Text_Of(root / "work" / "code.bsr");
  EXPECT_NE(bsr.find("LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos) << bsr;
  const std::size_t first = smb.find("IRREPR#2(");
  ASSERT_NE(first, std::string::npos) << smb;
  const std::string label = smb.substr(first, smb.find("):", first) + 2 - first);
  EXPECT_NE(bsr.find(label + "   -1"), std::string::npos) << label << "\n" << bsr;
  fs::remove_all(root);
}

}  // namespace
}  // namespace gwendral::window
