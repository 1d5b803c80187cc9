// Named parameters that belong to no atom (scale factors, cell, background, peak shape, ...),
// with the code and multiplier that tie each to the list of refinable parameters.
#pragma once

#include <string>
#include <vector>

namespace quellix::refinement_codes {

struct NonAtomic_Parameter_Type {
  float Value = 0;
  float Sigma = 0;
  int Code = 0;          // 0 fixed, n entry n of the list of refinable parameters
  float Multiplier = 0;  // 1 for every code set by GVARY, 0 when released
  std::string Name;      // [20], matched without regard to letter case
};

struct NonAtomic_Parameter_List_Type {
  int NPar = 0;
  std::vector<NonAtomic_Parameter_Type> Par;  // members 1 .. NPar at 0 .. NPar-1
};

}  // namespace quellix::refinement_codes
