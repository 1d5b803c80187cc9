// Listings of the reflection module: the description of a group's reciprocal asymmetric unit
// and the table of a reflection list with its structure-factor moduli and index limits.
#pragma once

#include <optional>
#include <string_view>

#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"
#include "system/units.h"

namespace quellix::reflections {

// Two records: " => Reciprocal Asymmetric Unit " and the rule of the group's class after
// " [laue]  ". For an unnumbered group whose Laue symbol has no rule, the module error
// " SpaceGroup Laue Wrong" is raised and nothing is written.
void Write_Asym_Unit_Hkl(const spacegroups::Spg_Type& spg, int unit = system::Standard_Output_Unit);

// Title (neutron for a mode beginning "NUC" or "nuc", X-ray otherwise), header, one line per
// reflection of the count, the count and the index limits over every record held.
void Write_Reflection_List(const Reflection_List_Type& list, int unit = system::Standard_Output_Unit,
                           std::optional<std::string_view> mode = std::nullopt);

}  // namespace quellix::reflections
