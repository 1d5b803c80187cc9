// GFIX and GVARY on named parameters that belong to no atom.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refinement_codes/models.h"
#include "refinement_codes/nonatomic_types.h"
#include "structures/structure_file_frame.h"

namespace quellix::refinement_codes {

// Reads lines first to last (1-based, inclusive): GFIX and GVARY lines release or free members
// of the list, every other line is passed over. The crystal-system text ("Monoclinic b") rules
// GVARY cell; the model number (1 to 99) selects the members whose names carry its two-digit
// text. The reading stops at the first failing group.
void Read_Refinement_Codes_NonAtomic(const structures::File_Lines_Type& lines, int first, int last,
                                     NonAtomic_Parameter_List_Type& list,
                                     std::optional<std::string_view> crystal_system = std::nullopt,
                                     std::optional<int> model = std::nullopt);

// Splits the rest of a GFIX or GVARY line into groups, each opening at a word that is a known
// non-atomic name followed by blanks (or the end of the line). More than five groups is refused.
void Get_Code_Words_NonAtomic(std::string_view text, int& count, std::vector<std::string>& groups);

// Applies one group: directive 0 (the group names members, with numbers) or 1 to 8 (bkg, cell,
// uvw, asize, astrain, extinct, scalefs, all); mode "gfix" or "gvar".
void Apply_Fix_Vary_NonAtomic(int directive, std::string_view mode, std::string_view group, std::string_view name,
                              NonAtomic_Parameter_List_Type& list,
                              std::optional<std::string_view> crystal_system = std::nullopt,
                              std::optional<int> model = std::nullopt);

// Releases (gfix) or frees (gvar) the members that the directive or the name selects.
void Set_Code_NonAtomic(int directive, std::string_view mode, std::string_view name, float lower, float upper,
                        float step, int condition, NonAtomic_Parameter_List_Type& list,
                        std::optional<std::string_view> crystal_system = std::nullopt,
                        std::optional<int> model = std::nullopt);

// Members with code n are released, codes above n lowered; when the list held n, the other bound
// models are renumbered and entry n leaves the list of refinable parameters.
void Delete_Code_NonAtomic(int n, NonAtomic_Parameter_List_Type& list);

}  // namespace quellix::refinement_codes
