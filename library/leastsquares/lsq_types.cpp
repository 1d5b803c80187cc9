// The mapping between a parameter set and its free parameters.
#include "leastsquares/lsq_types.h"

#include <algorithm>

namespace quellix::leastsquares {

void Reset_Correlation_Block(int n) {
  // The matrix has no storage until its first use, so it must be made before it is indexed.
  // Elements outside the leading block keep what an earlier fit left.
  Ensure_Module_Matrix(Correlation_Matrix);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) Correlation_Matrix(i, j) = i == j ? 1.0f : 0.0f;
}

int Map_Free_Parameters(const LSQ_Parameter_Set_Type& set, std::span<float> x) {
  const int np = std::clamp(set.n_par, 0, Max_Free_Parameters);
  const int capacity = std::min<int>(Max_Free_Parameters, static_cast<int>(x.size()));
  int n = 0;
  if (!set.compact_codes) {
    for (int i = 0; i < np; ++i)
      if (set.code[i] != 0) {
        // A return of 0 here leaves x and the names partly filled, so the caller must not use
        // them.
        if (n >= capacity) return 0;
        x[n] = set.value[i];
        Free_Parameter_Names[n] = set.par_name[i].substr(0, Parameter_Name_Length);
        ++n;
      }
    return n;
  }
  // The largest code gives n. Codes 2, 0, 1, 2 give n = 2, with x[0] from the third parameter and
  // x[1] from the first, not the fourth.
  for (int i = 0; i < np; ++i) n = std::max<int>(n, set.code[i]);
  if (n < 1 || n > capacity) return 0;
  for (int j = 1; j <= n; ++j) {
    int first = -1;
    for (int i = 0; i < np && first < 0; ++i)
      if (set.code[i] == j) first = i;
    if (first < 0) return 0;
    x[j - 1] = set.value[first];
    Free_Parameter_Names[j - 1] = set.par_name[first].substr(0, Parameter_Name_Length);
  }
  return n;
}

void Store_Free_Parameters(LSQ_Parameter_Set_Type& set, std::span<const float> start, std::span<const float> x_start,
                           std::span<const float> x, std::span<const float> sx) {
  const int np = std::clamp(set.n_par, 0, Max_Free_Parameters);
  int j = 0;
  for (int i = 0; i < np; ++i) {
    const int c = set.code[i];
    if (c == 0) {
      set.sigma[i] = 0.0f;
      continue;
    }
    if (!set.compact_codes) {
      set.value[i] = x[j];
      set.sigma[i] = sx[j];
      ++j;
    } else if (c > 0 && c <= static_cast<int>(x.size())) {
      // The shift is counted from the start of the fit, so repeated calls do not add up. Start
      // 2.0, multiplier 0.5 and a free value going from 4.0 to 4.2 give 2.1.
      set.value[i] = start[i] + set.multiplier[i] * (x[c - 1] - x_start[c - 1]);
      set.sigma[i] = set.multiplier[i] * sx[c - 1];
    }
  }
}

}  // namespace quellix::leastsquares
