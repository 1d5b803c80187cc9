// The file tables of the folders' READMEs: a folder whose README.md holds a "| file | holds |"
// table names each of its own sources (.h and .cpp) in one row, and names no file it lacks; and
// every area of the library (a folder directly under library/) has such a README.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "docs_tree.h"

namespace {

namespace fs = std::filesystem;

// What is wrong with the file table of one folder's README (empty when nothing is, or when the
// README holds no file table).
std::vector<std::string> Table_Faults(const fs::path& folder) {
  const std::vector<std::string> lines = docs_tree::Lines(docs_tree::Read_Text(folder / "README.md"));
  const auto header = std::find(lines.begin(), lines.end(), "| file | holds |");
  if (header == lines.end()) return {};
  std::vector<std::string> faults;
  std::set<std::string> listed;
  static const std::regex name("`([^`]+)`");
  for (auto line = header + 2; line != lines.end() && line->starts_with("| "); ++line) {
    const std::string first_cell = line->substr(2, line->find(" | ", 2) - 2);
    std::string stem;
    for (std::sregex_iterator m(first_cell.begin(), first_cell.end(), name), end; m != end; ++m) {
      std::string file = (*m)[1];
      // ", `.cpp`" continues the stem of the name before it.
      if (file.starts_with('.')) file = stem + file;
      stem = fs::path(file).stem().string();
      if (!listed.insert(file).second) faults.push_back(file + ": listed twice");
      if (!fs::is_regular_file(folder / file)) faults.push_back(file + ": listed, but not in the folder");
    }
  }
  std::vector<std::string> sources;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
      sources.push_back(entry.path().filename().string());
  }
  std::sort(sources.begin(), sources.end());
  for (const std::string& file : sources)
    if (!listed.contains(file)) faults.push_back(file + ": in the folder, but in no row");
  return faults;
}

// The folders directly under `root` whose README.md is missing or holds no file table.
std::vector<std::string> Folders_Without_Table(const fs::path& root) {
  std::vector<std::string> missing;
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!entry.is_directory()) continue;
    const fs::path readme = entry.path() / "README.md";
    if (!fs::is_regular_file(readme) || docs_tree::Read_Text(readme).find("\n| file | holds |\n") == std::string::npos)
      missing.push_back(entry.path().filename().string());
  }
  std::sort(missing.begin(), missing.end());
  return missing;
}

// A folder of three sources whose table forgets one and names one that is gone.
TEST(Folder_Tables, AFileWithoutARowAndARowWithoutAFileAreFound) {
  const fs::path folder = quellix::testing_support::Unique_Temp_Path("folder_table", "");
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* file : {"cell.h", "cell.cpp", "frames.cpp", "notes.txt"}) std::ofstream(folder / file) << "//\n";
  const auto write_readme = [&](const std::string& table) {
    std::ofstream(folder / "README.md") << "# a folder\n\nWhat it is.\n\n| file | holds |\n|---|---|\n"
                                        << table << "\nMore text.\n";
  };
  write_readme("| `cell.h`, `.cpp` | The cell. |\n| `gone.h` | What went. |\n");
  EXPECT_EQ(Table_Faults(folder), (std::vector<std::string>{"gone.h: listed, but not in the folder",
                                                            "frames.cpp: in the folder, but in no row"}));
  write_readme("| `cell.h`, `.cpp` | The cell. |\n| `frames.cpp` | Frames. |\n| `cell.h` | Again. |\n");
  EXPECT_EQ(Table_Faults(folder), std::vector<std::string>{"cell.h: listed twice"});
  write_readme("| `cell.h`, `.cpp` | The cell. |\n| `frames.cpp` | Frames. |\n");
  EXPECT_TRUE(Table_Faults(folder).empty());
  fs::remove_all(folder);
}

// Of three areas, one has no README and one a README without a file table.
TEST(Folder_Tables, AnAreaWithoutAReadmeOrWithoutATableIsFound) {
  const fs::path root = quellix::testing_support::Unique_Temp_Path("areas", "");
  fs::remove_all(root);
  for (const char* area : {"cells", "frames", "words"}) fs::create_directories(root / area);
  std::ofstream(root / "cells" / "README.md") << "# cells\n\n| file | holds |\n|---|---|\n";
  std::ofstream(root / "frames" / "README.md") << "# frames\n\nFrames, told in prose only.\n";
  std::ofstream(root / "notes.md") << "not an area\n";
  EXPECT_EQ(Folders_Without_Table(root), (std::vector<std::string>{"frames", "words"}));
  fs::remove_all(root);
}

TEST(Folder_Tables, EveryLibraryAreaHasAFileTable) {
  EXPECT_EQ(Folders_Without_Table(docs_tree::Source / "library"), std::vector<std::string>{});
}

// Every README of the tree that holds a file table holds the whole folder; the areas whose
// READMEs are tables are among them.
TEST(Folder_Tables, EveryTableNamesEachFileOfItsFolderOnce) {
  std::set<std::string> with_table;
  docs_tree::For_Each_Source_File([&](const fs::path& path) {
    if (path.filename() != "README.md") return;
    const fs::path folder = path.parent_path();
    const std::string text = docs_tree::Read_Text(path);
    if (text.find("\n| file | holds |\n") == std::string::npos) return;
    with_table.insert(fs::relative(folder, docs_tree::Source).generic_string());
    for (const std::string& fault : Table_Faults(folder)) ADD_FAILURE() << path << ": " << fault;
  });
  for (const char* folder : {"kit", "library/system", "library/spacegroups", "refinement/cycle", "refinement/pcr"})
    EXPECT_TRUE(with_table.contains(folder)) << folder;
}

}  // namespace
