// The texts of dialog 102 without the kit: the model shown in the fields (in the dialog's
// formats) and the fields read back into the model, group by group, one message per group.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace ostrevan {

struct Dialog_Fields {
  std::string Title;                              // 1002
  std::string Space_Group;                        // 1013
  std::array<std::string, 6> Cell;                // 1004: a, b, c (f14.5), alpha, beta, gamma (f8.3)
  int Radiation = 0;                              // 1014/1015: 0 X-rays, 1 neutrons
  std::string Lambda;                             // 1017 (F12.5)
  std::array<std::string, 4> UVWX;                // 1018 (f10.5)
  std::array<std::string, 3> Range;               // 1019: T_min (f12.2), Step (f12.4), T_max (f12.2)
  std::string Background;                         // 1023 (f12.3)
  std::string Ls, Gs;                             // 1038, 1039 (f12.3)
  bool Super_Cell = false;                        // 1037
  std::string Distortion;                         // 1031 (f10.2)
  std::array<std::string, 3> N{"1", "1", "1"};    // 1028
  std::string Number_Of_Atoms;                    // 1033
  std::vector<std::array<std::string, 7>> Atoms;  // 1034: Label, Chem, x, y, z (f10.4), Biso (f12.4), Occ (f10.4)
  std::string Work_Directory;                     // 1042
  std::string Pattern_File;                       // 1045
  bool Save_Atoms = false;                        // 1036
  bool Reflection_List = false;                   // 1046
};

// Rows of the atom table for a number of atoms: max(n, 5) when shown from the model, so that
// every atom of the model has its row (a file of more than 100 atoms keeps them all).
int Atom_Table_Rows(int natoms);

// The model in the fields; current_directory fills 1042.
Dialog_Fields Show_Model_Fields(const std::string& current_directory);
// The fields into the model; state status 0, or 1 after the group's message (the remaining
// groups are then not read). The work directory is left to the caller to change to.
void Read_Model_Fields(const Dialog_Fields& f);

}  // namespace ostrevan
