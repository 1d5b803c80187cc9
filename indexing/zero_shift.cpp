// The zero-point shift: a known shift, or one estimated from lines in near-integer d ratios, and
// the one or two search passes that try it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "pravik.h"

namespace pravik {

namespace sys = quellix::system;

namespace {

struct Zero_Candidate {
  float shift;  // radians of 2-theta
  float theta_i, theta_j;
};

// Saved limits, restored at the start of every pass.
struct Saved_Limits {
  float AMAX, BMAX, CMAX, EPS, BEMIN, BEMAX, VOLMIN, VOLMAX, max_two_theta_error;
};
Saved_Limits Saved;
// The lines as prepared, before any pass's shift or harmonic check.
Powder_Lines_Type Prepared_Lines;

// Mean shift of the best cluster of a list and its member count; false when the list gives none.
bool Cluster_Shift(const std::vector<Zero_Candidate>& list, float w, float& mean, int& members) {
  const int n = static_cast<int>(list.size());
  if (n == 0) return false;
  std::vector<bool> taken(n, false);
  int best = -1, best_count = 0;
  for (int c = 0; c < n; ++c) {
    if (taken[c]) continue;
    int count = 1;
    for (int e = c + 1; e < n; ++e)
      if (!taken[e] && std::fabs(list[e].shift - list[c].shift) < w) {
        taken[e] = true;
        ++count;
      }
    if (count > best_count) {
      best_count = count;
      best = c;
    }
  }
  if (best_count < 2) return false;
  std::vector<int> cluster{best};
  for (int e = best + 1; e < n && static_cast<int>(cluster.size()) < best_count; ++e)
    if (std::fabs(list[e].shift - list[best].shift) < w) cluster.push_back(e);
  float sum = 0;
  for (int i : cluster) sum += list[i].shift;
  int m = static_cast<int>(cluster.size());
  float z = sum / static_cast<float>(m);
  // Members whose pair is no integer ratio at the mean shift leave the cluster.
  for (int i : cluster) {
    const Zero_Candidate& c = list[i];
    const float r = std::sin(c.theta_j + z / 2.0f) / std::sin(c.theta_i + z / 2.0f);
    if (std::fabs(r - std::round(r)) > 0.009f) {
      if (m <= 2) return false;
      z = (static_cast<float>(m) * z - c.shift) / static_cast<float>(m - 1);
      --m;
    }
  }
  if (m < 2) return false;
  mean = z;
  members = m;
  return true;
}

void Apply_Shift(float s) {
  if (s == 0.0f) return;
  Powder_Lines_Type& p = Lines;
  const float lambda = Options.WAVE;
  for (int j = 1; j <= p.N_all; ++j) {
    p.two_theta[j] += s;
    if (p.two_theta[j] <= 0.0f || p.two_theta[j] >= 180.0f)
      Fatal_Error(" ! THE ZERO-POINT SHIFT MOVES LINE " + std::to_string(j) + " OUT OF THE RANGE OF 2-THETA !");
    const float d = (lambda / 2.0f) / std::sin(p.two_theta[j] / 2.0f * Deg_To_Rad);
    p.d[j] = d;
    p.Q[j] = 1.0f / (d * d);
    p.Q_error[j] = 2.0f * p.d_error[j] / (d * d * d);
    if (Options.ITYPE >= 3) {
      // The d error of the line's own 2-theta error at its new angle.
      const float e = p.two_theta_error[j];
      p.d_error[j] = (e / 2.0f * Deg_To_Rad) * (d / lambda) * std::sqrt(4.0f * d * d - lambda * lambda);
    }
  }
  Recompute_Line_Statistics();
}

}  // namespace

void Check_Zero_Search_Value() {
  const float z = Options.ZERO_search;
  const float a = std::fabs(z);
  if (a > 5e-6f && a < 0.99999f) {
    if (a > 0.5f) Fatal_Error("  Error in reading : too big value for zero ! ");
    Passes.zero_mode = 2;
    Passes.passes = 1;
    Passes.shift[1] = z;
    return;
  }
  if (a > 1.00001f) Fatal_Error("  Error in reading : too big value for zero ! ");
  Passes.zero_mode = static_cast<int>(std::lround(z));
  Passes.passes = 1;
  Passes.shift[1] = 0.0f;
}

void Search_Zero_Shift() {
  Powder_Lines_Type& p = Lines;
  if (Passes.zero_mode == 1) {
    const float k = 3.14159265f / 180.0f;
    const float E = p.max_two_theta_error - 0.015f;
    std::vector<Zero_Candidate> negative, positive;
    // Pairs that are integer ratios without a shift, within the 2-theta error: the support of
    // no shift, weighed against that of the clusters below. Of them, those whose own shift is
    // below 1e-4 degree (which the lists below pass over as needing none) are exact.
    int unshifted = 0, exact = 0;
    int start = 1;
    while (start <= p.N_all && p.two_theta[start] <= 0.0f) ++start;
    for (int i = start; i < p.N_all; ++i) {
      for (int j = i + 1; j <= p.N_all; ++j) {
        const float ratio = p.d[i] / p.d[j];
        const float n = std::round(ratio);
        if (n < 2.0f) continue;
        const float ti = p.two_theta[i] / 2.0f * k, tj = p.two_theta[j] / 2.0f * k;
        const float cot_i = 1.0f / std::tan(ti), cot_j = 1.0f / std::tan(tj);
        const float t = 0.5f * p.max_two_theta_error * (cot_i + cot_j) + 0.05f * (cot_i - cot_j);
        if (std::fabs(n - ratio) > k * n * t) continue;
        const float z = 2.0f * std::atan((std::sin(tj) - n * std::sin(ti)) / (n * std::cos(ti) - std::cos(tj)));
        if (std::fabs(z) < E * k) {
          const float r = std::sin(tj) / std::sin(ti);
          if (std::fabs(r - std::round(r)) <= 0.009f) {
            ++unshifted;
            if (std::fabs(z) <= 1e-4f * k) ++exact;
          }
        }
        if (z < -1e-4f * k) negative.push_back({z, ti, tj});
        else if (z > 1e-4f * k) positive.push_back({z, ti, tj});
      }
    }
    const float w = 2.0f * E * k;
    float z_neg = 0, z_pos = 0;
    int m_neg = 0, m_pos = 0;
    const bool has_neg = Cluster_Shift(negative, w, z_neg, m_neg);
    const bool has_pos = Cluster_Shift(positive, w, z_pos, m_pos);
    z_neg *= Rad_To_Deg;
    z_pos *= Rad_To_Deg;
    Passes.passes = 1;
    if (!has_neg && !has_pos) {
      Passes.zero_mode = -1;
      Passes.shift[1] = 0.0f;
    } else if (has_neg != has_pos) {
      Passes.shift[1] = has_neg ? z_neg : z_pos;
    } else if (m_neg > m_pos + 2) {
      Passes.shift[1] = z_neg;
    } else if (m_pos > m_neg + 2) {
      Passes.shift[1] = z_pos;
    } else {
      Passes.passes = 2;
      const bool negative_first = m_neg >= m_pos;
      Passes.shift[1] = negative_first ? z_neg : z_pos;
      Passes.shift[2] = negative_first ? z_pos : z_neg;
    }
    Passes.unshifted_pairs = unshifted;
    Passes.exact_pairs = exact;
    if (Passes.zero_mode == 1) {
      Passes.shift_pairs = std::max(has_neg ? m_neg : 0, has_pos ? m_pos : 0);
      // Lines without a zero error give only chance near-ratios, whose shift is wrong: when as
      // many pairs fit without a shift, the lines as they are come first, the shifts after. A
      // pair exact without a shift settles it whatever the clusters hold: a harmonic pair of
      // lines carrying a zero error needs that error as its shift, and a chance near-ratio falls
      // within 1e-4 degree of none about once in a thousand (their shifts spread over tenths of
      // a degree), while the pairs of a chance cluster need agree only within 2 EPS (a lattice's
      // near-coincident lines give such clusters of two or three).
      if (unshifted >= Passes.shift_pairs || exact > 0) {
        Passes.deferred_passes = Passes.passes;
        for (int p = Passes.passes; p >= 1; --p) Passes.shift[p + 1] = Passes.shift[p];
        Passes.shift[1] = 0.0f;
        Passes.passes = 1;
      }
    }
  }
  const Indexing_Options_Type& o = Options;
  Saved = {o.AMAX, o.BMAX, o.CMAX, o.EPS, o.BEMIN, o.BEMAX, o.VOLMIN, o.VOLMAX, p.max_two_theta_error};
  Prepared_Lines = p;
}

void Write_Zero_Shift_Lines(int pass) {
  const float shift = Passes.shift[pass];
  if (shift != 0.0f)
    Write_Listing(
        "(/,6X,71('='),/,'>>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA =',F6.3,' Deg. 2Theta',/,/,"
        "'>>>>    ',24X,'Search No. ',I1,' (',I1,'/',I1,')',/,6X,71('='),/)",
        shift, pass, pass, Passes.passes);
  if (shift == 0.0f && pass == 1 && Passes.deferred_passes > 0 && Passes.exact_pairs == 0)
    Write_Listing(
        "(/,6X,71('='),/,'>>>>  A ZERO ERROR OF',F7.3,' Deg. 2Theta FITS',I3,' PAIRS OF LINES, NO SHIFT',I3,':',/,"
        "'>>>>  SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT FIRST',/,6X,71('='),/)",
        Passes.shift[2], Passes.shift_pairs, Passes.unshifted_pairs);
  if (shift == 0.0f && pass == 1 && Passes.deferred_passes > 0 && Passes.exact_pairs > 0)
    Write_Listing(
        "(/,6X,71('='),/,'>>>>  A ZERO ERROR OF',F7.3,' Deg. 2Theta FITS',I3,' PAIRS OF LINES, NO SHIFT',I3,':',/,"
        "'>>>> ',I3,' OF THESE WITHIN 0.0001 Deg. WITHOUT SHIFT: THE LINES CARRY NO ZERO ERROR',/,"
        "'>>>>  SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT FIRST',/,6X,71('='),/)",
        Passes.shift[2], Passes.shift_pairs, Passes.unshifted_pairs, Passes.exact_pairs);
  if (shift == 0.0f && pass > 1 && !Passes.others_set_aside)
    Write_Listing(
        "(/,6X,71('='),/,'>>>>  NO SOLUTION WITH THE SHIFTS FOUND: SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT',/,"
        "6X,71('='),/)");
  if (shift == 0.0f && pass > 1 && Passes.others_set_aside)
    Write_Listing(
        "(/,6X,71('='),/,'>>>>  NO SOLUTION YET WITH THE SHIFTS FOUND: SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT',/,"
        "'>>>>    ',24X,'Search No. ',I1,' (',I1,'/',I1,')',/,6X,71('='),/)",
        pass, pass, Passes.passes);
  if (Passes.zero_mode == -1) Write_Listing("(/,/,/,10X,'THE SEARCH OF A ZERO-POINT SHIFT IS UNSUCCESSFUL. ',/,/)");
}

void Plan_Search_Passes() {
  if (Passes.zero_mode != 1) return;
  Passes.passes += Passes.deferred_passes;
  for (int p = 1; p <= Passes.passes; ++p)
    if (Passes.shift[p] == 0.0f) return;
  Passes.shift[++Passes.passes] = 0.0f;
}

bool Start_Search_Pass(int pass, long long triclinic_share, Triclinic_Cursor& triclinic) {
  Indexing_Options_Type& o = Options;
  o.AMAX = Saved.AMAX;
  o.BMAX = Saved.BMAX;
  o.CMAX = Saved.CMAX;
  o.EPS = Saved.EPS;
  o.BEMIN = Saved.BEMIN;
  o.BEMAX = Saved.BEMAX;
  o.VOLMIN = Saved.VOLMIN;
  o.VOLMAX = Saved.VOLMAX;
  Lines.max_two_theta_error = Saved.max_two_theta_error;
  Passes.current = pass;
  Lines = Prepared_Lines;
  Apply_Shift(Passes.shift[pass]);
  return Search_Crystal_Systems(pass, triclinic_share, triclinic);
}

void Run_Search_Pass(int pass) {
  Triclinic_Cursor triclinic;
  Start_Search_Pass(pass, 0, triclinic);
}

}  // namespace pravik
