// Small atom lists and instruction files for the refinement-codes tests.
#pragma once

#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/structure_file_frame.h"

namespace refcodes_test {

// A label and a position are enough for a site. The default Biso of 0.5 is the start value that
// the expected listing shows.
struct Site {
  std::string label;
  quellix::Vec3f x;
  float occ = 1, biso = 0.5f;
};

// Natoms is set to the size of Atom; a test that adds or removes atoms later has to change both.
inline quellix::atoms::Atom_List_Type Make_Atoms(const std::vector<Site>& sites) {
  quellix::atoms::Atom_List_Type list;
  list.Natoms = static_cast<int>(sites.size());
  for (const Site& s : sites) {
    quellix::atoms::Atom_Type a;
    a.Label = s.label;
    a.X = s.x;
    a.Occ = s.occ;
    a.Biso = s.biso;
    a.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
    list.Atom.push_back(a);
  }
  return list;
}

inline quellix::structures::File_Lines_Type Make_Lines(const std::vector<std::string>& lines) {
  quellix::structures::File_Lines_Type f;
  f.NLines = static_cast<int>(lines.size());
  f.Line = lines;
  return f;
}

inline quellix::spacegroups::Spg_Type Group(const std::string& symbol) {
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup(symbol, g);
  return g;
}

// Allocation, reset and reading, in the order the programs that use the module follow.
inline void Read(const std::vector<std::string>& lines, quellix::atoms::Atom_List_Type& atoms,
                 const quellix::spacegroups::Spg_Type& g) {
  using namespace quellix::refinement_codes;
  const auto file = Make_Lines(lines);
  // Eleven entries per atom leave room for three coordinates, the occupancy, Biso and six U
  // components, so three atoms get 33.
  Allocate_Refinable_Parameters(11 * atoms.Natoms);
  Allocate_Restraint_Lists(file);
  // The reset comes before the reading, which then numbers its parameters from 1.
  Reset_Refinement_Codes(&atoms);
  Read_Refinement_Codes_Atoms(file, 1, file.NLines, atoms, g);
}

// Drops the blanks at the end of the name of parameter n, counted from 1. For a blank name
// find_last_not_of returns npos, and npos + 1 wraps to 0, which gives an empty string.
inline std::string Name(int n) {
  const std::string& s = quellix::refinement_codes::Refinable_Parameter_List.Param_Name[n];
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// Only trailing blanks go; a blank at the start of a message stays and must appear in the expected
// text.
inline std::string Message() {
  const std::string& s = quellix::refinement_codes::Refcodes_Error_Message;
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

}  // namespace refcodes_test
