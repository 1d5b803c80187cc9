// The crystal family of a magnetic space group from its operators.
#include "magnetic/magnetic_group_family.h"

#include <algorithm>
#include <vector>

#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"

namespace quellix::magnetic {

// Derives descriptive fields from the operators by handing their rotations, stripped of
// translations, to the space-group module as a generated group.
// Complete_Magnetic_Group_Description uses that result for a blank crystal system and cuts the
// lattice symbol out of the BNS symbol.
Magnetic_Group_Family Family_Of_Magnetic_Group(const Magnetic_Space_Group_Type& group) {
  Magnetic_Group_Family family;
  const std::size_t n = std::min<std::size_t>(std::max(group.Multip, 0), group.Symop.size());
  // The distinct rotations, each as the operator of a symmorphic group.
  std::vector<Mat3i> rotations;
  // Centring copies and time-reversed partners repeat a rotation, so only its first occurrence is
  // kept.
  for (std::size_t k = 0; k < n; ++k)
    if (std::find(rotations.begin(), rotations.end(), group.Symop[k].Rotation) == rotations.end())
      rotations.push_back(group.Symop[k].Rotation);
  if (rotations.empty()) return family;
  std::vector<std::string> texts;
  for (const Mat3i& r : rotations) texts.push_back(spacegroups::Format_Operator_Text(r, Vec3f{}));
  spacegroups::Spg_Type point;
  // The error state is shared with the module, so it is cleared first; the flag tested below then
  // belongs to this call.
  spacegroups::Reset_Error_Symmetry();
  spacegroups::Set_SpaceGroup(" ", point, &texts, static_cast<int>(texts.size()), "GEN");
  if (spacegroups::Symmetry_Error_Flag) return family;
  family.Crystal_System = point.Crystal_System;
  family.Laue_Class = point.Laue_Class;
  family.Point_Group = point.Point_Group;
  family.Setting_Choice = point.Setting_Choice;
  family.Hexagonal_Axes = point.Hexagonal_Axes;
  return family;
}

void Complete_Magnetic_Group_Description(Magnetic_Space_Group_Type& group) {
  if (group.Crystal_System.empty()) group.Crystal_System = Family_Of_Magnetic_Group(group).Crystal_System;
  if (group.Lattice_Symbol.empty() && !group.BNS_Symbol.empty()) {
    const std::string& s = group.BNS_Symbol;
    // The three-character form needs both anti-translations and an underscore in second place:
    // "P_c" is kept whole, while "Pnma" gives "P".
    const std::size_t length = group.Num_ALat > 0 && s.size() >= 3 && s[1] == '_' ? 3 : 1;
    group.Lattice_Symbol = s.substr(0, length);
    if (group.Lattice_Type.empty()) group.Lattice_Type = group.Lattice_Symbol + " ";
  }
}

}  // namespace quellix::magnetic
