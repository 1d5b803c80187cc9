// Magnetic space groups from the database: the look-up by symbol or number, and the change of
// setting of a group in its standard setting.
#pragma once

#include <optional>
#include <string_view>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Builds group g of the database, found by its sequential number (1..1651, the text read as one
// integer) or by its BNS or OG symbol, in the standard BNS setting or in the setting given as
// "a,b,c;0,0,0". The parent text holds up to three words: parent symbol, parent number and the
// transformation from the parent. The database is loaded at the first call and kept; a
// database that cannot be loaded is an error. Failures set Err_Magnetic and return the
// declared defaults (or what the change of setting leaves).
void Lookup_Magnetic_Group(std::string_view group_text, std::string_view setting, Magnetic_Space_Group_Type& group,
                           std::optional<std::string_view> parent = std::nullopt,
                           std::optional<bool> mxmymz_notation = std::nullopt,
                           std::optional<bool> to_standard = std::nullopt);

// The group `input` (standard setting) in the setting of the text; with to_standard true the
// text describes the way from the wanted setting to the standard one.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& input,
                              Magnetic_Space_Group_Type& output, std::optional<bool> to_standard = std::nullopt);

}  // namespace quellix::magnetic
