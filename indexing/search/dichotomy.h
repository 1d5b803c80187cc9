// The common scheme of the dichotomy searches: integer Q windows of the lines, the level-1
// offers of a reflection to the lines and the level filter. All Q arithmetic is integer
// (Q scaled by 1e8); products are 64-bit, so short spacings cannot overflow them.
#pragma once

#include <cstdint>

#include "../pravik.h"

namespace pravik::dichotomy {

using Q_Int = std::int64_t;

// Truncated 1e8 / x^2 in single precision, as the window units are defined.
inline Q_Int Units(float x) { return static_cast<Q_Int>(1e8f / (x * x)); }
inline Q_Int Units(float scale, float x) { return static_cast<Q_Int>(scale / (x * x)); }

// The lines as the searches see them.
struct Line_Windows {
  int N = 0, M = 0, N_all = 0;
  const std::int32_t* Q = nullptr;  // 1-based
  const std::int32_t* w = nullptr;
  bool fits(int j, Q_Int lo, Q_Int hi) const { return lo - w[j] <= Q[j] && hi + w[j] >= Q[j]; }
};

inline Line_Windows Current_Lines() {
  Line_Windows lines;
  lines.N = Lines.N;
  lines.M = Lines.M;
  lines.N_all = Lines.N_all;
  lines.Q = Lines.Q_scaled.data();
  lines.w = Lines.Q_window_scaled.data();
  return lines;
}

// Empties the level-1 lists of lines 1..N and the level-1 count.
inline void Clear_Level_1(const Line_Windows& lines) {
  for (int j = 1; j <= lines.N; ++j) Work.list(j, 1).clear();
  Work.unindexed_count[1] = 0;
}

// Offers a reflection to lines 1-5 at level 1.
inline void Offer_First_Lines(const Line_Windows& lines, const Triple& t, Q_Int lo, Q_Int hi) {
  for (int j = 1; j <= 5; ++j)
    if (lines.fits(j, lo, hi)) Work.list(j, 1).push_back(t);
}

// Offers a reflection to lines 6..M (when it reaches line 6) and to the moved lines N..M+1.
inline void Offer_Other_Lines(const Line_Windows& lines, const Triple& t, Q_Int lo, Q_Int hi) {
  if (lines.M >= 6 && hi + lines.w[6] >= lines.Q[6])
    for (int j = 6; j <= lines.M; ++j)
      if (lines.fits(j, lo, hi)) Work.list(j, 1).push_back(t);
  if (lines.N > lines.M)
    for (int j = lines.N; j > lines.M; --j)
      if (lines.fits(j, lo, hi)) Work.list(j, 1).push_back(t);
}

// Counts the lines first..last with an empty level-1 list into the level-1 count; false (box
// rejected) as soon as the count reaches T.
inline bool Count_Level_1(int first, int last) {
  for (int j = first; j <= last; ++j)
    if (Work.list(j, 1).empty() && ++Work.unindexed_count[1] >= Options.T) return false;
  return true;
}

// Builds level L from level L-1 with the Q range of the sub-box; the count starts from `start`.
// False when the count reaches T.
template <class Range>
inline bool Filter_Level(const Line_Windows& lines, int L, int start, Range range) {
  int unindexed = start;
  const int T = Options.T;
  for (int j = 1; j <= lines.N; ++j) {
    std::vector<Triple>& here = Work.list(j, L);
    here.clear();
    const std::vector<Triple>& above = Work.list(j, L - 1);
    if (above.empty()) continue;
    for (const Triple& t : above) {
      Q_Int lo, hi;
      range(t, lo, hi);
      if (lines.fits(j, lo, hi)) here.push_back(t);
    }
    if (here.empty() && ++unindexed >= T) {
      Work.unindexed_count[L] = unindexed;
      return false;
    }
  }
  Work.unindexed_count[L] = unindexed;
  return true;
}

// Hands the level-7 cell to the refinement; puts the remembered cell back on a rejection and
// writes the separator otherwise.
inline void Hand_Over(int system, int k, const std::array<float, 4>& saved) {
  Refine_Candidate_Cell(system, k, 0.0f);
  if (candidate_merit == -1000.0f) Work.remembered_cell = saved;
  else Write_Separator();
}

}  // namespace pravik::dichotomy
