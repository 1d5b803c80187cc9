// Space groups in settings whose rotations need not be integer (a basis that is no lattice basis
// of the group), and their copy back into an ordinary space-group record.
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {

// Maps a fractional position r of the new cell to Rotation r + Translation.
struct NonConv_Operator_Type {
  Mat3f Rotation{};
  Vec3f Translation{};
};

// The fields of Spg_Type under the same names, without Hexagonal_Axes, Wyckoff and Asym_Unit.
// Texts are held without trailing blanks, within the widths in brackets.
struct NonConv_Spg_Type {
  int Group_Number = 0;
  std::string HM_Symbol;        // [20]
  std::string Hall_Symbol;      // [16]
  std::string Gen_Hall_Symbol;  // [90]
  std::string Crystal_System;   // [12]
  std::string Laue_Class;       // [5]
  std::string Point_Group;      // [5]
  std::string Setting_Choice;   // [5]
  std::string Setting_Type;     // [90]
  char Lattice_Type = ' ';
  std::string Lattice_Symbol;  // [2]
  int Num_Centrings = 1;
  std::vector<Vec3f> Centring_Vectors;  // Num_Centrings entries, the first (0,0,0)
  std::string Centring_Text;            // [51]
  std::string Centre_Text;              // [80]
  int Centre_Code = 0;                  // 0 centric away from the origin, 1 acentric, 2 centric at origin
  Vec3f Centre_Coord{};
  int Num_Reduced_Ops = 0;
  int Multiplicity = 0;
  int Num_Generators = 0;
  std::vector<NonConv_Operator_Type> Operators;  // Multiplicity entries
  std::vector<std::string> Operator_Texts;       // [50] each
};

// Copies a group whose rotations are all integer matrices with entries -1, 0 or 1 (within 0.005)
// into an ordinary record, rotations rounded. Otherwise the module error reads
// "No copy was possible for SpgN to Spg " and the destination is the initial record.
void Copy_NonConv_To_Spg(const NonConv_Spg_Type& source, spacegroups::Spg_Type& destination);

}  // namespace quellix::settings
