// Path mapping: Windows separators become Linux ones, components split at either separator.
#include "system/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quellix::system {
namespace {

TEST(Paths, NativePathMapsEveryBackslash) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"data\\run1\\pattern.dat", "data/run1/pattern.dat"},
      {"..\\up\\file.pcr", "../up/file.pcr"},
      {"/already/linux", "/already/linux"},
      {"mixed/dir\\name", "mixed/dir/name"},
      {"with blank\\x y.dat", "with blank/x y.dat"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(Native_Path(c.in), c.out);
  }
}

TEST(Paths, ComponentsAndJoin) {
  EXPECT_EQ(Path_File_Name("a\\b/c.dat"), "c.dat");
  EXPECT_EQ(Path_File_Name("c.dat"), "c.dat");
  EXPECT_EQ(Path_Directory("a\\b/c.dat"), "a\\b");
  EXPECT_EQ(Path_Directory("c.dat"), "");
  EXPECT_EQ(Join_Path("dir\\sub", "f.txt"), "dir/sub/f.txt");
  EXPECT_EQ(Join_Path("dir/", "f.txt"), "dir/f.txt");
  EXPECT_EQ(Join_Path("", "f.txt"), "f.txt");
}

TEST(Paths, ExtensionPointIsTheLastPointOfTheFileName) {
  struct Case {
    std::string path;
    std::size_t point;
  };
  constexpr std::size_t none = std::string_view::npos;
  const std::vector<Case> cases = {
      {"pattern.dat", 7},
      {"run.2.pcr", 5},
      {"/tmp/ci-long.dir/a-b.c/code", none},
      {"/tmp/ci-long.dir/a-b.c/code.spr", 27},
      {"dir.x\\code", none},
      {"dir.x\\code.hkl", 10},
      {"code", none},
      {"", none},
      {"./code", none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Extension_Point(c.path), c.point);
  }
}

TEST(Paths, DirectoryExistsWithWindowsSeparators) {
  const auto base = std::filesystem::temp_directory_path() / "quellix_paths_test";
  std::filesystem::create_directories(base / "inner");
  const std::string windows = base.string() + "\\inner";
  EXPECT_TRUE(Directory_Exists(windows));
  EXPECT_FALSE(Directory_Exists(base.string() + "\\missing"));
  std::filesystem::remove_all(base);
}

// A suite program is taken from the suite directory itself, else from its bin/ folder (an
// install, or the build tree's build/suite/); a file that is not executable or a folder of the
// program's name is passed over; when neither place has it the directory's own name is kept.
TEST(Paths, SuiteProgramIsTheDirectorysOwnOrItsBinFolders) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("quellix_suite_program_" + std::to_string(::getpid()));
  fs::remove_all(base);
  const auto program = [](const fs::path& p, bool executable) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
  };
  program(base / "flat" / "draskel", true);
  program(base / "flat" / "bin" / "draskel", true);
  program(base / "inst" / "bin" / "draskel", true);
  program(base / "plain" / "draskel", false);
  program(base / "plain" / "bin" / "draskel", true);
  fs::create_directories(base / "folder" / "draskel");
  fs::create_directories(base / "none");
  const std::string b = base.string();
  struct Case {
    std::string suite, path;
  };
  const std::vector<Case> cases = {
      {b + "/flat", b + "/flat/draskel"},     {b + "/flat/", b + "/flat/draskel"},
      {b + "/inst", b + "/inst/bin/draskel"}, {b + "/plain", b + "/plain/bin/draskel"},
      {b + "/folder", b + "/folder/draskel"}, {b + "/none/", b + "/none/draskel"},
      {"C:\\suite\\", "C:\\suite\\draskel"},  {"", "draskel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suite);
    EXPECT_EQ(Suite_Program_Path(c.suite, "draskel"), c.path);
  }
  // Where it cannot be started, the text names both places looked at (and a suite directory that
  // is no folder); without a suite directory, the search path's folders.
  struct Missing {
    std::string suite, text;  // text empty: the program can be started
  };
  const std::vector<Missing> missing = {
      {b + "/flat", ""},
      {b + "/plain", ""},
      {b + "/none", "The program draskel cannot be started: neither " + b + "/none/draskel nor " + b +
                        "/none/bin/draskel is an executable file."},
      {b + "/folder", "The program draskel cannot be started: neither " + b + "/folder/draskel nor " + b +
                          "/folder/bin/draskel is an executable file."},
      {b + "/absent", "The program draskel cannot be started: neither " + b + "/absent/draskel nor " + b +
                          "/absent/bin/draskel is an executable file (the suite directory " + b +
                          "/absent is not a folder)."},
  };
  for (const Missing& m : missing) {
    SCOPED_TRACE(m.suite);
    EXPECT_EQ(Suite_Program_Missing(m.suite, "draskel"), m.text);
  }
  const char* saved = std::getenv("PATH");
  const std::string path = saved != nullptr ? saved : "";
  ::setenv("PATH", (b + "/none:" + b + "/plain").c_str(), 1);
  EXPECT_EQ(Suite_Program_Missing("", "draskel"),
            "The program draskel cannot be started: no suite directory is set, "
            "and no folder of the search path holds it (PATH=" +
                b + "/none:" + b + "/plain).");
  EXPECT_EQ(Search_Path_Program("draskel"), "");
  // An outside program, and a starter that falls back on the search path: every place is named.
  EXPECT_EQ(Search_Path_Missing("draskel"),
            "The program draskel cannot be started: it is not installed (no folder of the search path holds it: "
            "PATH=" +
                b + "/none:" + b + "/plain).");
  EXPECT_EQ(Suite_Or_Search_Path_Missing(b + "/none", "draskel"),
            "The program draskel cannot be started: neither " + b + "/none/draskel nor " + b +
                "/none/bin/draskel is an executable file, and no folder of the search path holds it (PATH=" + b +
                "/none:" + b + "/plain).");
  EXPECT_EQ(Suite_Or_Search_Path_Missing(b + "/plain", "draskel"), "");
  EXPECT_EQ(Suite_Or_Search_Path_Missing("", b + "/plain/draskel"),
            "The program " + b + "/plain/draskel is not an executable file.");
  EXPECT_EQ(Suite_Or_Search_Path_Missing("", b + "/inst/bin/draskel"), "");
  ::setenv("PATH", (b + "/none:" + b + "/inst/bin").c_str(), 1);
  EXPECT_EQ(Suite_Program_Missing("", "draskel"), "");
  EXPECT_EQ(Search_Path_Missing("draskel"), "");
  EXPECT_EQ(Suite_Or_Search_Path_Missing(b + "/none", "draskel"), "");
  EXPECT_EQ(Search_Path_Program("draskel"), b + "/inst/bin/draskel");
  ::setenv("PATH", path.c_str(), 1);
  fs::remove_all(base);
}

// A program that starts others takes them from TARNVALE (a relative one joined to the current
// folder), else from the tree it belongs to, found from its own place on disk, never from where
// the suite was built: this test program lies in the build tree, whose suite/ folder holds
// bin/tarncon.
TEST(Paths, TheSuiteDirectoryForStartsIsTarnvaleElseTheProgramsOwnTree) {
  namespace fs = std::filesystem;
  const char* saved = std::getenv("TARNVALE");
  const std::string kept = saved != nullptr ? saved : "";
  const fs::path here = fs::current_path();
  ::setenv("TARNVALE", "/opt/tv", 1);
  EXPECT_EQ(Suite_Directory_For_Starts("bin/tarncon"), "/opt/tv");
  ::setenv("TARNVALE", "some/suite  ", 1);
  EXPECT_EQ(Suite_Directory_For_Starts("bin/tarncon"), (here / "some" / "suite").string());
  ::unsetenv("TARNVALE");
  const std::string own = Suite_Directory_For_Starts("bin/tarncon");
  EXPECT_EQ(fs::path(own).filename(), "suite") << own;
  EXPECT_TRUE(Executable_File((fs::path(own) / "bin" / "tarncon").string())) << own;
  EXPECT_EQ(std::getenv("TARNVALE"), nullptr);
  EXPECT_EQ(Suite_Directory_For_Starts("bin/no-such-program-of-the-suite"), "");
  ::setenv("TARNVALE", "   ", 1);
  EXPECT_EQ(Suite_Directory_For_Starts("bin/tarncon"), own);
  if (saved != nullptr) ::setenv("TARNVALE", kept.c_str(), 1);
  else ::unsetenv("TARNVALE");
}

}  // namespace
}  // namespace quellix::system
