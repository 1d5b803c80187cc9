// The state of one call of the refinement of a candidate cell, shared by the least squares, the
// review of the lines, the figures of merit and the solution listing.
#pragma once

#include <array>
#include <vector>

#include "../pravik.h"
#include "system/one_based.h"

namespace pravik::refinement {

// The parameters of a cell in slots 1..k (k up to 6), slot k + 1 the zero shift when it is refined.
using Parameter_Slots = quellix::Slots<float, 7>;

enum class Mode { First_Pass, All_Lines };
enum class Lsq_Outcome { Converged, Singular, Too_Many_Cycles, Diverged };

// Figures of merit of one listing pass.
struct Merit {
  int n = 0;       // indexed lines
  int U = 0;       // unindexed lines (a pair of lines with one reflection counts once)
  int N_calc = 0;  // calculated lines up to line L
  int L = 0;       // the last indexed line
  float mean_Q = 0, mean_2t = 0, mean_signed = 0;
  float M = 0, F = 0;
  bool has_20 = false;
  float M20 = 0, F20 = 0, mean_2t_20 = 0;
  int N20 = 0;
};

struct State {
  int system = 1, k = 1;
  Mode mode = Mode::First_Pass;
  int N_c = 0;
  bool zero_refined = false;
  Parameter_Slots p{};       // 1..k reciprocal parameters, k+1 the zero shift of theta (radians)
  Parameter_Slots direct{};  // 1..k the direct cell
  Parameter_Slots sd{};      // 1..k changes, then the standard deviations
  float z = 0;               // zero shift of theta, radians
  // Least-squares set: the lines with exactly one candidate.
  std::vector<int> set_lines;
  std::vector<Triple> set_triples;
  // Per line (1-based): marker (808, -808 or 0) and the nearest miss.
  std::vector<int> marker;
  std::vector<float> miss_delta;
  std::vector<Triple> miss;
  // The counts and single candidates of the least-squares set, for the change test.
  std::vector<int> set_count;
  std::vector<Triple> set_single;
  int U = 0;
};

inline thread_local State R;  // each thread its own, as the work area

// Q of a reflection from the reciprocal parameters p[1..k] of a system.
float Q_Calc(int system, const Parameter_Slots& p, const Triple& t);
// The same for many reflections of one cell: the cosines of its angles are taken once.
struct Q_Form {
  int system;
  Parameter_Slots p;
  float cos_4 = 0, cos_5 = 0, cos_6 = 0;
  Q_Form(int system, const Parameter_Slots& p);
  float operator()(const Triple& t) const;
};
// The least squares of the lines with one candidate, from the direct cell held in R.p.
Lsq_Outcome Refine_Cell();
// The review of the lines with the refined cell (candidate lists of level 8); sets R.U.
void Review_Lines();
// U and the markers from the level-8 lists as they stand.
void Mark_Lines();
// The figures of merit over the line positions 1..N_c.
Merit Figures_Of_Merit();
// The line shown at listing position p.
int Line_At(int position);
// Calls f(triple) for every reflection of the system with the index limits of `set` (1 the
// lines of the pass, 2 all lines).
template <class F>
void For_Each_Reflection(int system, int set, F f) {
  const int hmax = Work.index_limit[0][set], kmax = Work.index_limit[1][set], lmax = Work.index_limit[2][set];
  switch (system) {
    case 1:
      for (int h = 1; h <= hmax; ++h)
        for (int k = 0; k <= h; ++k)
          for (int l = 0; l <= k; ++l) f(Triple{h, k, l});
      break;
    case 2:
    case 3:
      for (int h = 0; h <= hmax; ++h)
        for (int k = 0; k <= h; ++k)
          for (int l = 0; l <= lmax; ++l)
            if (h != 0 || l != 0) f(Triple{h, k, l});
      break;
    case 4:
      for (int h = 0; h <= hmax; ++h)
        for (int k = 0; k <= kmax; ++k)
          for (int l = 0; l <= lmax; ++l)
            if (h != 0 || k != 0 || l != 0) f(Triple{h, k, l});
      break;
    case 5:
      for (int h = 0; h <= hmax; ++h)
        for (int k = 0; k <= kmax; ++k)
          for (int l = h == 0 ? 0 : -lmax; l <= lmax; ++l)
            if (h != 0 || k != 0 || l != 0) f(Triple{h, k, l});
      break;
    default:
      for (int h = 0; h <= hmax; ++h)
        for (int k = h == 0 ? 0 : -kmax; k <= kmax; ++k)
          for (int l = (h == 0 && k == 0) ? 0 : -lmax; l <= lmax; ++l)
            if (h != 0 || k != 0 || l != 0) f(Triple{h, k, l});
      break;
  }
}

// The listing of a solution: first pass block (with the table row unless `no_row`) or the
// all-lines review block.
void Write_Solution_Block(const Merit& merit, bool no_row);
// The cell's volume from the direct parameters.
float Cell_Volume(int system, const Parameter_Slots& d);
// The reduced cell of a monoclinic or triclinic solution (a, b, c, alpha, beta, gamma, V).
std::array<float, 7> Reduced_Of(int system, const Parameter_Slots& d);

// True when two cells in repeat form are the same within 0.03 A and 0.15 degree.
bool Same_Cell(const std::array<float, 6>& stored, const std::array<float, 6>& fresh);
inline float Half_Wave() { return Options.WAVE / 2.0f; }

}  // namespace pravik::refinement
