// Moving the operators of a table space group between tabulated setting conventions: "IT" (the
// setting in which groups are built) and the four conventions "ML", "KO", "BC" and "ZA".
#pragma once

#include <string>
#include <string_view>

#include "spacegroups/spg_types.h"

namespace quellix::settings {

// Carries every operator of the group (one of the 230 table groups, by Group_Number) from the
// convention `from` to the convention `to` (two-letter codes, any case), in place, translations
// in units of 1/24; Setting_Type becomes "Changed from XX to YY". text1 receives the table text
// of the last transformation used, text2 the combined coordinate change from `from` to `to`
// (35 characters each). Blank, unknown codes and groups outside 1..230 are errors.
void Change_SpaceGroup_Convention(std::string_view from, std::string_view to, spacegroups::Spg_Type& group,
                                  std::string& text1, std::string& text2);

}  // namespace quellix::settings
