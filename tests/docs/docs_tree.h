// What the documents' tests share: the source tree, its text files, and the list of the
// build's programs that the configuration writes from the build's own targets.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace docs_tree {

namespace fs = std::filesystem;

inline const fs::path Source = TARNVALE_SOURCE_DIR;

struct Program {
  std::string name, folder, kind;
};

struct Build_Programs {
  bool window_programs = false;
  std::vector<Program> programs;   // console and window programs
  std::vector<Program> developer;  // writers of generated sources and references
};

inline std::string Read_Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

inline const Build_Programs& Programs() {
  static const Build_Programs list = [] {
    Build_Programs b;
    std::istringstream in(Read_Text(TARNVALE_PROGRAM_LIST));
    std::string word, state;
    in >> word >> state;
    b.window_programs = word == "window-programs" && state == "ON";
    for (Program p; in >> p.name >> p.folder >> p.kind;)
      (p.kind == "developer" ? b.developer : b.programs).push_back(p);
    return b;
  }();
  return list;
}

// Calls visit for every regular file of the source tree, passing by build folders, hidden
// folders and the fuzz corpora (inputs, not documents).
inline void For_Each_Source_File(const std::function<void(const fs::path&)>& visit) {
  for (auto it = fs::recursive_directory_iterator(Source); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory()) {
      if (name.rfind("build", 0) == 0 || name.rfind('.', 0) == 0 || name == "corpus") it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) visit(it->path());
  }
}

}  // namespace docs_tree
