// Observed integrated intensities of the optimizer: the single-crystal and powder readers of the
// HKL-OBS file and the listings of observed against calculated values.
#pragma once

#include <optional>
#include <string_view>

#include "metrics/cell.h"
#include "optimizer_state.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"

namespace varcosin {

// One observed F (or F squared) per reflection; ".int" files (name holding ".int") keep the file
// order and give the wavelength and 2theta, plain files are sorted by sin(theta)/lambda.
void Read_Reflection_Observations(std::string_view file_hkl, const quellix::metrics::Cell_Type& cell,
                                  const quellix::spacegroups::Spg_Type& spg, bool friedel,
                                  quellix::reflections::Reflection_List_Type& reflex);
// Groups of overlapping reflections, each closed by the line with a positive G.
void Read_Powder_Observations(std::string_view file_hkl, const quellix::metrics::Cell_Type& cell,
                              const quellix::spacegroups::Spg_Type& spg, bool friedel, Observation_List_Type& obs,
                              quellix::reflections::Reflection_List_Type& reflex);

void Write_Reflections_ObsCalc(int unit, const quellix::reflections::Reflection_List_Type& reflex,
                               std::optional<std::string_view> rad = std::nullopt);
void Write_Groups_ObsCalc(int unit, const Observation_List_Type& obs,
                          const quellix::reflections::Reflection_List_Type& reflex,
                          std::optional<std::string_view> rad = std::nullopt);

}  // namespace varcosin
