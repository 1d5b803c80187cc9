// Path mapping: Windows separators become Linux ones, components split at either separator.
#include "system/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace quellix::system
