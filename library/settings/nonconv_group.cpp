// Copy of a group in a non-conventional setting into a space-group record.
#include "settings/nonconv_group.h"

#include <algorithm>
#include <cmath>

namespace quellix::settings {
namespace {

// A rotation entry of a space-group record: -1, 0 or 1, read with the tolerance of a real matrix
// written to a few decimals. Entries such as 0.5, 1.5 or 2 belong to a basis in which the
// operators are no crystallographic rotations of the point-rotation tables; NaN fails too.
bool Is_Record_Rotation_Entry(float r) {
  const float rounded = std::round(r);
  return std::fabs(r - rounded) <= 0.005f && std::fabs(rounded) <= 1.0f;
}

}  // namespace

void Copy_NonConv_To_Spg(const NonConv_Spg_Type& source, spacegroups::Spg_Type& destination) {
  spacegroups::Reset_Spg(destination);
  spacegroups::Reset_Error_Symmetry();
  constexpr const char* failure = "No copy was possible for SpgN to Spg ";

  // A record that lists fewer operators than its multiplicity cannot be copied either.
  const int multiplicity = std::max(source.Multiplicity, 0);
  if (static_cast<int>(source.Operators.size()) < multiplicity) {
    spacegroups::Set_Symmetry_Error(failure);
    return;
  }
  for (int k = 0; k < multiplicity; ++k)
    for (const auto& row : source.Operators[k].Rotation)
      for (float r : row)
        if (!Is_Record_Rotation_Entry(r)) {
          spacegroups::Set_Symmetry_Error(failure);
          return;
        }

  destination.Group_Number = source.Group_Number;
  destination.HM_Symbol = source.HM_Symbol;
  destination.Hall_Symbol = source.Hall_Symbol;
  destination.Gen_Hall_Symbol = source.Gen_Hall_Symbol;
  destination.Crystal_System = source.Crystal_System;
  destination.Laue_Class = source.Laue_Class;
  destination.Point_Group = source.Point_Group;
  destination.Setting_Choice = source.Setting_Choice;
  destination.Setting_Type = source.Setting_Type;
  destination.Lattice_Type = source.Lattice_Type;
  destination.Lattice_Symbol = source.Lattice_Symbol;
  destination.Num_Centrings = source.Num_Centrings;
  if (!source.Centring_Vectors.empty()) {
    destination.Centring_Vectors = source.Centring_Vectors;
    destination.Centring_Vectors.resize(std::max(source.Num_Centrings, 0), Vec3f{});
  }
  destination.Centring_Text = source.Centring_Text;
  destination.Centre_Text = source.Centre_Text;
  destination.Centre_Code = source.Centre_Code;
  destination.Centre_Coord = source.Centre_Coord;
  destination.Num_Reduced_Ops = source.Num_Reduced_Ops;
  destination.Multiplicity = source.Multiplicity;
  destination.Num_Generators = source.Num_Generators;
  if (!source.Operator_Texts.empty()) {
    destination.Operator_Texts = source.Operator_Texts;
    destination.Operator_Texts.resize(multiplicity);
  }
  destination.Operators.resize(multiplicity);
  for (int k = 0; k < multiplicity; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        destination.Operators[k].Rotation[i][j] = static_cast<int>(std::round(source.Operators[k].Rotation[i][j]));
    destination.Operators[k].Translation = source.Operators[k].Translation;
  }
}

}  // namespace quellix::settings
