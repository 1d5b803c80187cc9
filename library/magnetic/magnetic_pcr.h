// Magnetic space groups from the magnetic-group block of a refinement control file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Reads the block lines[first .. last] (0-based, inclusive): in mode "pcr" the operators written
// out with their centring and anti-centring translations, in mode "database" a reference to the
// database by symbol or number with the setting and the parent. A block that names its
// transformation to the standard and a non-magnetic parent is read as a database reference
// whatever the mode. With a notation text (only its presence counts) the moment texts are kept
// in u,v,w form. Failures set Err_Magnetic.
void Parse_Magnetic_Group_PCR(const std::vector<std::string>& lines, int first, int last,
                              Magnetic_Space_Group_Type& group, std::string_view mode,
                              std::optional<std::string_view> notation = std::nullopt);

}  // namespace quellix::magnetic
