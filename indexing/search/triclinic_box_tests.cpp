// The box tests of the triclinic search: the volume of a box's cells against the shell and the
// volume cap, the level filter of the candidate lists, the pair test and the solutions known.
#include <cmath>

#include "triclinic_search.h"

namespace pravik {

namespace triclinic {

float Arc_Cosine(float x) {
  if (std::fabs(-1.0f - x) < 1e-4f) return 3.1415927f;
  if (std::fabs(1.0f - x) < 1e-4f) return 0.0f;
  return std::acos(x);
}

// The tests on the largest determinant of box b (the smallest volume): under the upper shell and
// near enough the smallest volume found. They come before the smallest determinant is sought,
// which the box then often need not have.
inline bool Volume_Below_Passes(float det_hi, float volume_cap_sq) {
  return !(1.0f / det_hi > S.shell_high_sq) && !(std::sqrt(1.0f / det_hi) > 1.02f * std::sqrt(volume_cap_sq));
}

bool Test_Triclinic_Volume(const Parameter_Box& b, float volume_cap_sq) {
  const float Al = b.lo[cA], Bl = b.lo[cB], Cl = b.lo[cC], Dl = b.lo[cD], El = b.lo[cE], Fl = b.lo[cF];
  const float Ah = b.hi[cA], Bh = b.hi[cB], Ch = b.hi[cC], Dh = b.hi[cD], Eh = b.hi[cE], Fh = b.hi[cF];
  const float e_min = Smaller(std::fabs(El), std::fabs(Eh)), e_max = Larger(std::fabs(El), std::fabs(Eh));
  float det_hi = 0, det_lo = 0;
  if (Fh * Fh >= 4 * Al * Cl || Dh * Dh >= 4 * Al * Bl || e_max * e_max >= 4 * Bl * Cl) {
    det_hi = (4 * Ah * Bh * Ch + e_max * Dh * Fh - Al * e_min * e_min - Bl * Fl * Fl - Cl * Dl * Dl) / 4;
    if (det_hi <= 0 || !Volume_Below_Passes(det_hi, volume_cap_sq)) return false;
    det_lo = (4 * Al * Bl * Cl + e_min * Dl * Fl - Ah * e_max * e_max - Bh * Fh * Fh - Ch * Dh * Dh) / 4;
  } else {
    auto g = [](float a, float bb, float c, float d, float e, float f) {
      return 4 * a * bb * c + d * e * f - a * e * e - bb * f * f - c * d * d;
    };
    const float ds[2] = {Dl, Dh}, es[2] = {El, Eh}, fs[2] = {Fl, Fh};
    float best = -1e30f;
    for (float d : ds)
      for (float e : es)
        for (float f : fs) best = Larger(best, g(Ah, Bh, Ch, d, e, f));
    for (float e : es)
      for (float f : fs) {
        const float d = e * f / (2 * Ch);
        best = Larger(best,
                      (Dl <= d && d <= Dh) ? (4 * Bh * Ch - e * e) * Ah + e * e * f * f / (4 * Ch) - Bh * f * f : 0.0f);
      }
    for (float d : ds)
      for (float f : fs) {
        const float e = d * f / (2 * Ah);
        best = Larger(best,
                      (El <= e && e <= Eh) ? (4 * Ah * Ch - f * f) * Bh + d * d * f * f / (4 * Ah) - Ch * d * d : 0.0f);
      }
    for (float d : ds)
      for (float e : es) {
        const float f = d * e / (2 * Bh);
        best = Larger(best,
                      (Fl <= f && f <= Fh) ? (4 * Bh * Ch - e * e) * Ah + d * d * e * e / (4 * Bh) - Ch * d * d : 0.0f);
      }
    det_hi = best / 4;
    if (det_hi <= 0 || !Volume_Below_Passes(det_hi, volume_cap_sq)) return false;
    float least = 1e30f;
    for (float d : ds)
      for (float e : es)
        for (float f : fs) least = Smaller(least, g(Al, Bl, Cl, d, e, f));
    det_lo = least / 4;
  }
  // A box whose determinant can reach zero holds cells of any large volume: it passes the lower
  // shell test whatever the shell.
  return !(det_lo > 0 && S.shell_low_sq > 1.0f / det_lo);
}

// Level L of the walk from level L-1 with the Q ranges of box b; false when the count of
// unindexed lines reaches T. The lists of a box that passes are those of every line whatever
// the order they are made in, and those of a box that fails are not read: the lines are taken
// in the walk's order for the level, which puts the line that made the last box fail first.
bool Filter_Level_Triclinic(Walk& w, const Parameter_Box& b, int L) {
  int unindexed = w.unindexed_count[L - 1];
  const int T = w.setup->T;
  const Line_Windows& lines = S.lines;
  const Box_Sums sums(b);
  int* order = w.line_order[L].data();
  for (int at = 0; at < lines.N; ++at) {
    const int j = order[at];
    std::vector<Sweep_Entry>& here = w.list(j, L);
    const std::vector<Sweep_Entry>& above = w.list(j, L - 1);
    if (above.empty()) {
      here.clear();
      continue;
    }
    // Every entry is written and the count moves on only for those that fit (no branch on the
    // outcome).
    const Doubled_Window window = S.windows[j];
    if (here.size() < above.size()) here.resize(above.size());
    Sweep_Entry* out = here.data();
    std::size_t kept = 0;
    for (const Sweep_Entry& e : above) {
      out[kept] = e;
      kept += e.Reaches(sums, window);
    }
    here.resize(kept);
    if (kept == 0 && ++unindexed >= T) {
      w.unindexed_count[L] = unindexed;
      std::rotate(order, order + at, order + at + 1);
      return false;
    }
  }
  w.unindexed_count[L] = unindexed;
  return true;
}

// Rejects the box when neighbouring lines of one identical single candidate bring the count to T.
bool Pair_Test(Walk& w, int L) {
  int pairs = 0;
  for (int i = 1; i < S.lines.M; ++i)
    if (w.count(i, L) == 1 && w.count(i + 1, L) == 1 && w.list(i, L)[0].t() == w.list(i + 1, L)[0].t() &&
        w.unindexed_count[L] + ++pairs >= w.setup->T)
      return false;
  return true;
}

bool Known_Solution(const Walk& w, const Parameter_Box& b) {
  for (int k = 1; k <= *w.known_count; ++k) {
    bool near = true;
    for (int x = 0; x < 6 && near; ++x) near = std::fabs(b.lo[x] - (*w.known)[k][x]) < 0.005f;
    if (near) return true;
  }
  return false;
}

}  // namespace triclinic

using namespace triclinic;

float Triclinic_Arc_Cosine(float x) { return Arc_Cosine(x); }

bool Triclinic_Volume_Passes(const float lo[6], const float hi[6], float shell_low, float shell_high, float cap) {
  Parameter_Box b;
  for (int x = 0; x < 6; ++x) b.Set(x, lo[x], hi[x]);
  S.shell_low_sq = shell_low * shell_low;
  S.shell_high_sq = shell_high * shell_high;
  S.volume_cap_sq = cap * cap;
  return Test_Triclinic_Volume(b, S.volume_cap_sq);
}

}  // namespace pravik
