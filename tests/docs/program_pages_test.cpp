// The documents against the build: every program the build makes has its page in docs/programs/
// and its row in the README's table (folder and kind as the build has them), every developer
// tool is named in the developer guide, no page or row names a program the build does not make,
// and every relative link of the documents leads to a file of the source tree. The programs come from the list the configuration writes from the
// build's own targets.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docs_tree.h"

namespace fs = std::filesystem;
using docs_tree::Lines;
using docs_tree::Program;
using docs_tree::Programs;
using docs_tree::Read_Text;
using docs_tree::Source;

namespace {

// The README's rows: "| [`name`](docs/programs/name.md) | `folder/` | kind | purpose |".
struct Readme_Row {
  std::string name, page, folder, kind;
};

std::vector<Readme_Row> Readme_Rows() {
  static const std::regex row(R"(^\| \[`([^`]+)`\]\(([^)]+)\) \| `([^`]+)` \| (console|window) \| .+ \|$)");
  std::vector<Readme_Row> rows;
  for (const std::string& line : Lines(Read_Text(Source / "README.md"))) {
    std::smatch m;
    if (std::regex_match(line, m, row)) rows.push_back({m[1], m[2], m[3], m[4]});
  }
  return rows;
}

}  // namespace

TEST(Program_Pages, TheBuildListsItsPrograms) {
  // The list is the build's: the refinement's console build is always there, its window build
  // with the window programs, and the test programs never.
  const auto& p = Programs().programs;
  auto has = [&p](const std::string& name) {
    return std::any_of(p.begin(), p.end(), [&](const Program& q) { return q.name == name; });
  };
  ASSERT_TRUE(has("tarncon"));
  EXPECT_EQ(has("tarnwin"), Programs().window_programs);
  EXPECT_FALSE(std::any_of(p.begin(), p.end(), [](const Program& q) { return q.name.rfind("test_", 0) == 0; }));
}

TEST(Program_Pages, EveryProgramHasItsPageWithTheFourSections) {
  for (const Program& p : Programs().programs) {
    const fs::path page = Source / "docs" / "programs" / (p.name + ".md");
    ASSERT_TRUE(fs::is_regular_file(page)) << "no page for " << p.name;
    const std::string text = Read_Text(page);
    EXPECT_EQ(text.rfind("# " + p.name + ": ", 0), 0u) << page << " does not start with its program's name";
    for (const char* section : {"\n## Command line\n", "\n## Files\n", "\n## Example\n", "\n## Exit status\n"})
      EXPECT_NE(text.find(section), std::string::npos) << page << " has no section " << section;
  }
}

TEST(Program_Pages, EveryProgramHasItsReadmeRowWithItsFolderAndKind) {
  const std::vector<Readme_Row> rows = Readme_Rows();
  for (const Program& p : Programs().programs) {
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Readme_Row& r) { return r.name == p.name; });
    ASSERT_NE(row, rows.end()) << "no README row for " << p.name;
    EXPECT_EQ(row->page, "docs/programs/" + p.name + ".md");
    // The row names the program's folder, or the folder of its program when the main routine
    // sits in a part of it (refinement/ for refinement/window/).
    const std::string folder = p.folder + "/";
    EXPECT_EQ(folder.rfind(row->folder, 0), 0u)
        << p.name << ": README says " << row->folder << ", built from " << folder;
    EXPECT_EQ(row->kind, p.kind) << p.name;
  }
}

TEST(Program_Pages, EveryDeveloperToolIsNamedInTheDeveloperGuide) {
  const std::string guide = Read_Text(Source / "docs" / "DEVELOPING.md");
  ASSERT_FALSE(Programs().developer.empty());
  for (const Program& p : Programs().developer)
    EXPECT_NE(guide.find("`" + p.name), std::string::npos) << p.name << " is not named in docs/DEVELOPING.md";
}

TEST(Program_Pages, NoPageOrRowForAProgramTheBuildDoesNotMake) {
  std::set<std::string> built;
  for (const Program& p : Programs().programs) built.insert(p.name);
  std::set<std::string> names;
  for (const Readme_Row& r : Readme_Rows()) {
    EXPECT_TRUE(names.insert(r.name).second) << "two README rows for " << r.name;
    // Without the window programs (the sanitizer build) only the console rows can be checked.
    if (Programs().window_programs || r.kind == "console") {
      EXPECT_TRUE(built.count(r.name)) << "README row for " << r.name;
    }
  }
  for (const auto& entry : fs::directory_iterator(Source / "docs" / "programs")) {
    const std::string name = entry.path().stem().string();
    EXPECT_TRUE(names.count(name)) << entry.path() << " has no README row";
  }
}

TEST(Program_Pages, EveryRelativeLinkOfTheDocumentsLeadsToAFile) {
  // The README, docs/ and every folder's README.md; build folders and hidden ones are passed by.
  std::vector<fs::path> documents;
  docs_tree::For_Each_Source_File([&](const fs::path& path) {
    const bool in_docs = path.string().rfind((Source / "docs").string() + "/", 0) == 0;
    if (path.filename() == "README.md" || (in_docs && path.extension() == ".md")) documents.push_back(path);
  });
  ASSERT_GT(documents.size(), 29u);
  static const std::regex link(R"(\]\(([^)#\s]+)(#[^)]*)?\))");
  int links = 0;
  for (const fs::path& document : documents) {
    const std::string text = Read_Text(document);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1];
      if (target.find("://") != std::string::npos) continue;
      ++links;
      EXPECT_TRUE(fs::exists(document.parent_path() / target)) << document << " links to " << target;
    }
  }
  EXPECT_GT(links, 30);
}
