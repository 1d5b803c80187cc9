// The review of the lines with a refined cell and the figures of merit M(n) and F(n).
#include <cmath>

#include "refinement.h"

namespace pravik::refinement {

namespace {
constexpr float Pi_180 = 0.017453292f;
constexpr float Deg_Per_Rad = 57.295776f;
// Smallest mean discrepancies taken by the figures of merit: exact data would divide by zero.
constexpr float Least_Mean_Q = 1e-8f;
constexpr float Least_Mean_Two_Theta = 1e-6f;

// Bragg's law with Q = 1/d² and wl half the wavelength, so sqrt(q) * wl is sin(theta) and must not
// exceed 1. For q = 0.1 and wl = 0.77 the result is about 28.2 degrees.
float Two_Theta_Of(float q, float wl) { return 2.0f * std::asin(std::sqrt(q) * wl) * Deg_Per_Rad; }
}  // namespace

int Line_At(int position) {
  const int N = Lines.N, M = Lines.M;
  if (M >= N || position > N || position == 1) return position;
  if (position <= N - M + 1) return N + 2 - position;
  return position - (N - M);
}

void Mark_Lines() {
  State& r = R;
  r.U = 0;
  for (int j = 1; j <= r.N_c; ++j) {
    r.marker[j] = 0;
    const int count = Work.count(j, 8);
    if (count == 0) ++r.U;
    if (count == 1) r.marker[j] = 808;
  }
  // Neighbours that share their single reflection count as one indexed line, so the pair adds one
  // to U. This must follow the first loop, since -808 overwrites the 808 set there. With 20 lines,
  // two empty and one such pair, U is 3 and n becomes 17.
  for (int i = 1; i < Lines.N; ++i) {
    if (Work.count(i, 8) == 1 && Work.count(i + 1, 8) == 1 && Work.list(i, 8)[0] == Work.list(i + 1, 8)[0]) {
      ++r.U;
      r.marker[i] = r.marker[i + 1] = -808;
    }
  }
}

void Review_Lines() {
  State& r = R;
  const Powder_Lines_Type& lines = Lines;
  const float wl = Half_Wave();
  const float tol = lines.max_two_theta_error;
  const float shift = 2.0f * r.z * Deg_Per_Rad;
  // The sweeps append to the lists, so old candidates must go first. The start value of miss_delta
  // is also the widest miss that can be recorded.
  for (int j = 1; j <= lines.N_all; ++j) {
    Work.list(j, 8).clear();
    r.miss_delta[j] = 89.98f;
    r.miss[j] = Triple{};
  }
  const Q_Form q_of(r.system, r.p);
  auto sweep = [&](int set, float bound, int first, int last) {
    For_Each_Reflection(r.system, set, [&](const Triple& t) {
      const float q = q_of(t);
      // The last test keeps the arcsine in Two_Theta_Of within its domain.
      if (q < 1e-6f || q > bound || q * wl * wl > 1.0f) return;
      const float tt = Two_Theta_Of(q, wl);
      for (int j = first; j <= last; ++j) {
        const float delta = tt - shift - lines.two_theta[j];
        std::vector<Triple>& list = Work.list(j, 8);
        // Misses are recorded only while the list is empty, so a line that gains a candidate later
        // may still hold an earlier miss.
        if (std::fabs(delta) <= tol) list.push_back(t);
        else if (list.empty() && std::fabs(delta) < std::fabs(r.miss_delta[j])) {
          r.miss_delta[j] = delta;
          r.miss[j] = t;
        }
      }
    });
  };
  sweep(1, lines.Q[lines.M] + Review_Window_M, 1, lines.N);
  if (lines.N_all != lines.N) sweep(2, lines.Q[lines.N_all] + Review_Window_All, lines.N + 1, lines.N_all);
  // Needs the finished lists. It counts up to N_c, so in the first pass lines past N may have
  // candidates but do not enter U.
  Mark_Lines();
}

Merit Figures_Of_Merit() {
  const State& r = R;
  const Powder_Lines_Type& lines = Lines;
  const float wl = Half_Wave();
  const float shift = 2.0f * r.z * Deg_Per_Rad;
  const bool review = r.mode == Mode::All_Lines;
  const Q_Form q_of(r.system, r.p);
  Merit merit;
  merit.U = r.U;
  merit.n = r.N_c - r.U;
  float SQ = 0, S2 = 0, SA = 0, SQ20 = 0, SA20 = 0;
  int indexed_positions = 0, L20 = 0;
  for (int position = 1; position <= r.N_c; ++position) {
    const int j = Line_At(position);
    const std::vector<Triple>& list = Work.list(j, 8);
    if (list.empty()) continue;
    const float d_o = wl / std::sin(lines.two_theta[j] / 2.0f * Pi_180);
    const float q_o = 1.0f / (d_o * d_o);
    float best_eq = 0, best_e2t = 0;
    bool first = true;
    for (const Triple& t : list) {
      const float tt = Two_Theta_Of(q_of(t), wl) - shift;
      const float d_c = wl / std::sin(tt / 2.0f * Pi_180);
      // The candidate nearest in Q stands for the line, and its two-theta difference goes with it:
      // observed minus calculated, the reverse of delta in Review_Lines.
      const float eq = std::fabs(q_o - 1.0f / (d_c * d_c));
      if (first || eq < best_eq) {
        best_eq = eq;
        best_e2t = lines.two_theta[j] - tt;
        first = false;
      }
    }
    SQ += best_eq;
    S2 += best_e2t;
    SA += std::fabs(best_e2t);
    ++indexed_positions;
    // A shared pair lowers n but not indexed_positions, so n > 20 guarantees that a twentieth
    // indexed line is reached and L20 is set.
    if (review && merit.n > 20 && L20 == 0) {
      SQ20 += best_eq;
      SA20 += std::fabs(best_e2t);
      if (indexed_positions == 20) L20 = j;
    }
  }
  // The last indexed line; line 1 when it is the only one.
  int L = 0;
  if (review)
    for (int j = lines.N_all; j > lines.N && L == 0; --j)
      if (Work.count(j, 8) > 0) L = j;
  // Together with the loop and the fallback below, this walks Line_At's order backwards: M to 2, M
  // + 1 to N, then 1.
  for (int j = lines.M; j >= 2 && L == 0; --j)
    if (Work.count(j, 8) > 0) L = j;
  for (int j = lines.M + 1; j <= lines.N && L == 0; ++j)
    if (Work.count(j, 8) > 0) L = j;
  if (L == 0) L = 1;
  merit.L = L;
  const int set = review ? 2 : 1;
  const float bound = review ? lines.Q[lines.N_all] + Review_Window_All : lines.Q[L] + lines.Q_error[L];
  const float bound20 = L20 > 0 ? lines.Q[L20] + lines.Q_error[L20] : 0.0f;
  int n_calc = 0, n20 = 0;
  For_Each_Reflection(r.system, set, [&](const Triple& t) {
    const float q = q_of(t);
    if (q >= 0.0f && q <= bound) ++n_calc;
    if (L20 > 0 && q >= 0.0f && q <= bound20) ++n20;
  });
  merit.N_calc = n_calc;
  const float n = static_cast<float>(std::max(merit.n, 1));
  merit.mean_Q = SQ / n;
  merit.mean_2t = SA / n;
  merit.mean_signed = S2 / n;
  const float calc = static_cast<float>(std::max(n_calc, 1));
  // With Q = 0.2 at line L, 40 calculated lines and a mean_Q of 0.0001, M is 0.2 / 0.008 = 25.
  merit.M = lines.Q[L] / (2.0f * calc * std::max(merit.mean_Q, Least_Mean_Q));
  merit.F = static_cast<float>(merit.n) / (calc * std::max(merit.mean_2t, Least_Mean_Two_Theta));
  if (L20 > 0) {
    merit.has_20 = true;
    merit.N20 = n20;
    const float c20 = static_cast<float>(std::max(n20, 1));
    merit.mean_2t_20 = SA20 / 20.0f;
    merit.M20 = bound20 / (2.0f * c20 * std::max(SQ20 / 20.0f, Least_Mean_Q));
    merit.F20 = 20.0f / (c20 * std::max(SA20 / 20.0f, Least_Mean_Two_Theta));
  }
  return merit;
}

}  // namespace pravik::refinement
