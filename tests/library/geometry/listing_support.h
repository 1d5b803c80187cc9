// Structures and file capture for the listing tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace geometry_tests {

using namespace quellix;

// Builds crystal structures from plain literals and turns what a listing routine writes to a
// numbered unit into lines a test can compare. Make_Structure sets the cell and space group of a
// Structure, then copies Site entries into its atoms. Capture opens the unit on a temporary file,
// runs the caller's writer, closes the unit and passes the path to Read_Lines; Count_Containing
// then searches such lines.
struct Site {
  const char* label;
  Vec3f x;
  Vec3f su{};
};

struct Structure {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atoms;
};

inline Structure Make_Structure(Vec3f lengths, Vec3f angles, const char* group, const std::vector<Site>& sites,
                                Vec3f length_su = {0, 0, 0}, Vec3f angle_su = {0, 0, 0}) {
  Structure s;
  metrics::Set_Cell_From_Parameters(lengths, angles, s.cell, "", &length_su, &angle_su);
  spacegroups::Set_SpaceGroup(group, s.spg);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << group;
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), s.atoms);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    s.atoms.Atom[k].Label = sites[k].label;
    s.atoms.Atom[k].X = sites[k].x;
    s.atoms.Atom[k].X_Std = sites[k].su;
  }
  return s;
}

inline std::vector<std::string> Read_Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* f = std::fopen(path.c_str(), "r");
  // A file that cannot be opened gives an empty vector, so callers see it as zero lines.
  if (f == nullptr) return lines;
  std::string line;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(c));
    }
  }
  // Keeps a last line that lacks a newline; a final newline adds no empty entry, so "a\n\nb\n"
  // gives "a", "", "b".
  if (!line.empty()) lines.push_back(line);
  std::fclose(f);
  return lines;
}

// Runs write(unit) on a fresh file of the test's own and returns the lines written.
inline std::vector<std::string> Capture(const std::string& stem, int unit, const std::function<void(int)>& write) {
  const std::string path = testing_support::Unique_Temp_Path(stem);
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  EXPECT_EQ(system::Open_Unit(unit, path, options), 0);
  write(unit);
  system::Close_Unit(unit);
  std::vector<std::string> lines = Read_Lines(path);
  std::remove(path.c_str());
  return lines;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
inline int Count_Containing(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace geometry_tests
