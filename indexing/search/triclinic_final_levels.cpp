// The last levels of the triclinic search: the end of level 7 with its last-level scan of the
// coefficients the hypothesis fixed, and the boxes handed to the refinement.
#include <algorithm>
#include <cmath>

#include "triclinic_search.h"

namespace pravik {

namespace triclinic {

// Hands the walk's leaf box b, whose candidate lists are those of `level`, to the refinement, or
// keeps it for the refinement on the main thread.
void Leaf_Of(Walk& w, const Parameter_Box& b, int level) {
  if (w.leaves_to_pass > 0) {
    if (--w.leaves_to_pass == 0) {
      w.live = true;
      w.known = &S.known_parameters;
      w.known_count = &S.known_count;
      w.volume_cap_sq = &S.volume_cap_sq;
    }
    return;
  }
  if (w.live) {
    final_level_flag = w.final_level;
    for (int j = 1; j <= S.lines.N; ++j) w.Copy_Triples(j, level, Work.list(j, level));
    Work.unindexed_count[level] = w.unindexed_count[level];
    Candidate_From(b, nullptr);
    return;
  }
  if (w.overflowed) return;
  Leaf& leaf = w.leaves.emplace_back();
  leaf.box = b;
  leaf.final_level = w.final_level;
  leaf.unindexed = w.unindexed_count[level];
  leaf.lists.Resize(S.lines.N);
  w.leaf_bytes += static_cast<long long>(sizeof(Leaf));
  for (int j = 1; j <= S.lines.N; ++j) {
    w.Copy_Triples(j, level, leaf.lists[j]);
    w.leaf_bytes += static_cast<long long>(leaf.lists[j].capacity() * sizeof(Triple));
  }
  if (w.leaf_bytes_bound > 0 && w.leaf_bytes > w.leaf_bytes_bound) {
    w.overflowed = true;
    w.abandoned = true;
    std::vector<Leaf>().swap(w.leaves);
  }
}

void End_Of_Level_7(Walk& w) {
  const Parameter_Box& b7 = w.box[7];
  const float s = S.level_width[7];
  int n[6];
  bool all_zero = true;
  for (int x = 0; x < 6; ++x) {
    const float w = b7.hi[x] - b7.lo[x];
    n[x] = w > s ? static_cast<int>(std::lround(w / s)) : 0;
    all_zero = all_zero && n[x] == 0;
  }
  w.reached_level_7_end = true;
  if (all_zero) {
    w.final_level = true;
    Leaf_Of(w, b7, 7);
    return;
  }
  w.final_level = false;
  Parameter_Box& b8 = w.box[8];
  b8 = b7;
  int loops[6];
  const bool* free = w.setup->free;
  for (int x = 0; x < 6; ++x) loops[x] = (!free[x] && b7.hi[x] - b7.lo[x] >= s) ? n[x] : 0;
  int i[6];
  for (i[0] = 0; i[0] <= loops[0]; ++i[0])
    for (i[1] = 0; i[1] <= loops[1]; ++i[1])
      for (i[2] = 0; i[2] <= loops[2]; ++i[2])
        for (i[3] = 0; i[3] <= loops[3]; ++i[3])
          for (i[4] = 0; i[4] <= loops[4]; ++i[4])
            for (i[5] = 0; i[5] <= loops[5]; ++i[5]) {
              for (int x = 0; x < 6; ++x)
                if (!free[x] && b7.hi[x] - b7.lo[x] >= s) {
                  const float lo = b7.lo[x] + static_cast<float>(i[x]) * s;
                  b8.Set(x, lo, lo + s);
                }
              if (!Filter_Level_Triclinic(w, b8, 8) || !Pair_Test(w, 8)) continue;
              ++w.iterations[8];
              Leaf_Of(w, b8, 8);
            }
}

// The cell of the centre c of box b; false when its metric is not positive definite (no cell).
bool Centre_Cell(const Parameter_Box& b, float c[6], float cell[6]) {
  for (int x = 0; x < 6; ++x) c[x] = (b.lo[x] + b.hi[x]) / 2.0f;
  const float A = c[cA], B = c[cB], C = c[cC], D = c[cD], E = c[cE], F = c[cF];
  const float g = 4 * A * B * C - A * E * E - B * F * F - C * D * D + D * E * F;
  const float sa = 1 - E * E / (4 * B * C), sb = 1 - F * F / (4 * A * C), sg = 1 - D * D / (4 * A * B);
  if (!(g > 0) || !(sa > 0) || !(sb > 0) || !(sg > 0)) return false;
  const float Vs = 0.5f * std::sqrt(g), sin_a = std::sqrt(sa), sin_b = std::sqrt(sb), sin_g = std::sqrt(sg);
  cell[0] = std::sqrt(B * C) * sin_a / Vs;
  cell[1] = std::sqrt(A * C) * sin_b / Vs;
  cell[2] = std::sqrt(A * B) * sin_g / Vs;
  cell[3] = Arc_Cosine((D * F / (4 * A) - E / 2) / (std::sqrt(B * C) * sin_b * sin_g)) * 57.29578f;
  cell[4] = Arc_Cosine((D * E / (4 * B) - F / 2) / (std::sqrt(A * C) * sin_a * sin_g)) * 57.29578f;
  cell[5] = Arc_Cosine((E * F / (4 * C) - D / 2) / (std::sqrt(A * B) * sin_a * sin_b)) * 57.29578f;
  return true;
}

// The refinement of the centre of box b, unless a forecast made on a walk's thread already shows
// that its first pass rejects the cell without a trace.
void Candidate_From(const Parameter_Box& b, const Leaf* leaf) {
  float c[6], cell[6];
  const bool is_cell = Centre_Cell(b, c, cell);
  const float A = c[cA], B = c[cB], C = c[cC], D = c[cD], E = c[cE], F = c[cF];
  Work.remembered_cell[0] = A;
  Work.remembered_cell[1] = B;
  Work.remembered_cell[2] = C;
  Search_D = D;
  Search_E = E;
  Search_F = F;
  const int count_before = S.triclinic_solution_count, n_before = S.known_count;
  const int k = count_before == 0 ? 1 : S.known_count + 1;
  ++S.triclinic_solution_count;
  if (S.known_parameters.Last() < k) {
    S.known_parameters.Resize_Keeping(k);
    S.known_cells.Resize_Keeping(k);
  }
  S.known_count = k;
  S.known_parameters[k] = {A, B, C, D, E, F};
  auto undo = [&]() {
    S.triclinic_solution_count = count_before;
    S.known_count = n_before;
    if (count_before == 0) S.known_parameters[1].fill(1000.0f);
  };
  // A centre whose metric is not positive definite is no cell.
  if (!is_cell) {
    undo();
    return;
  }
  for (int x = 0; x < 6; ++x) triclinic_direct_cell[x] = cell[x];
  if (count_before > 0) {
    for (int j = 1; j < k; ++j) {
      const auto& kc = S.known_cells[j];
      bool same =
          std::fabs(cell[0] - kc[0]) < 0.1f && std::fabs(cell[1] - kc[1]) < 0.1f && std::fabs(cell[2] - kc[2]) < 0.1f;
      for (int x = 3; x < 6 && same; ++x)
        same = std::fabs(cell[x] - kc[x]) < 0.5f || std::fabs(180.0f - cell[x] - kc[x]) < 0.5f;
      if (same) {
        undo();
        return;
      }
    }
  }
  const int first = system_solution_count <= 0 ? 1 : 0;  // the refinement counts this cell in
  if (leaf && leaf->forecast_made && leaf->forecast.rejected[first])
    Take_Rejected_Refinement(leaf->forecast.unrefined[first]);
  else Refine_Candidate_Cell(6, 6, 0.0f);
  if (candidate_merit == -1000.0f) {
    --S.triclinic_solution_count;
    if (S.known_count == 1) S.known_parameters[1].fill(1000.0f);
    else --S.known_count;
    return;
  }
  S.known_parameters[S.known_count] = {
      Work.remembered_cell[0], Work.remembered_cell[1], Work.remembered_cell[2], Search_D, Search_E, Search_F};
  for (int x = 0; x < 6; ++x) S.known_cells[S.known_count][x] = triclinic_direct_cell[x];
  S.stop_search = -1;
  ++S.solutions_accepted;
  if (Options.PRAVIK06_OPTION == 0) S.volume_cap_sq = std::fmin(S.volume_cap_sq, Options.V_cap * Options.V_cap);
  Write_Separator();
}

}  // namespace triclinic

}  // namespace pravik
