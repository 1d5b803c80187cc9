// Symmetry tests on computed intensities and the integration wedge.
#include "diffraction_symmetry.h"

#include <cmath>

#include "engine_routines.h"
#include "layer_intensity.h"
#include "model_checks.h"
#include "strings/fixed_text.h"

namespace stavel {

namespace {
// The position in this table is the group index used throughout: GET_SYM returns it, CHK_SYM
// switches on it and Set_Integration_Symmetry picks its row by it. Entry 0 only fills the place,
// so that indices start at 1. Index 2 is 2/M with a two-fold axis along c*, index 3 is 2/M with
// one vertical mirror.
const char* const Symbols[12] = {"",    "-1",  "2/M(1)", "2/M(2)", "MMM",   "-3",
                                 "-3M", "4/M", "4/MMM",  "6/M",    "6/MMM", "AXIAL"};

std::string Trimmed_Symbol() { return Eng.symm_label.substr(0, Get_Word_Length(Eng.symm_label)); }

bool Gamma_Is(double target, double tol) { return std::abs(Eng.cell_gamma - target) < target * tol; }

// Trial point: h, k from u, l from u; rejected beyond the largest angle.
bool Inside_Angle(int h, int k, double l) {
  // By Bragg's law s is sin(theta) = lambda / (2 d), with Q2_At giving 1/d**2. The test s <= 1
  // must stand first, since asin has no value beyond it.
  const double s = 0.5 * Eng.lambda * std::sqrt(std::max(0.0, Q2_At(h, k, l)));
  return s <= 1.0 && 2.0 * std::asin(s) <= Eng.trial_angle_max;
}

double Draw_L(int& seed, bool avoid_zero) {
  double l = Eng.l_trial_max * Draw_Uniform_Deviate(seed);
  // Redraws an l within 0.01 of zero. The count ends the loop when l_trial_max is itself so small
  // that no draw could pass.
  if (avoid_zero)
    for (int guard = 0; guard < 1000 && std::abs(l) <= 0.01; ++guard) l = Eng.l_trial_max * Draw_Uniform_Deviate(seed);
  return l;
}

// Gives 0 to limit for a deviate below 1: with limit 3, a deviate of 0.8 gives int(3.2) = 3. A
// limit of 0 gives 0 at each draw, which the redraw loops of the tests must allow for.
int Draw_Index(int limit, int& seed) { return static_cast<int>((limit + 1) * Draw_Uniform_Deviate(seed)); }

// Compares the intensities of one trial; false when the trial fails.
bool Compare_Trial(const double* I, int m) {
  // Two measures are taken: the mean deviation goes into the reported sym_deviation, while passing
  // asks every single intensity to lie within tol of the mean. For 100 and 98 the mean is 99 and
  // each deviates by 1; a tolerance of 0.01 gives tol = 0.99, so the trial fails and sym_deviation
  // becomes at least 0.0101.
  double mean = 0.0;
  for (int i = 0; i < m; ++i) mean += I[i];
  mean /= m;
  double dev = 0.0;
  for (int i = 0; i < m; ++i) dev += std::abs(mean - I[i]);
  dev /= m;
  double tol;
  if (mean >= Eng.threshold_intensity) {
    tol = Eng.tolerance * mean;
    // Recorded before the verdict, so a failing trial raises the value too; GET_SYM puts it back
    // after a failed test.
    if (mean > 0.0) Eng.sym_deviation = std::max(Eng.sym_deviation, dev / mean);
  } else {
    // For weak points a relative tolerance would only compare noise, so the threshold itself
    // serves as an absolute one.
    tol = Eng.threshold_intensity;
  }
  bool pass = true;
  for (int i = 0; i < m; ++i) pass = pass && std::abs(mean - I[i]) < tol;
  return pass;
}

void Point_Line(int h, int k, double l) { Screen_Format("(1x,a,i3,a,i3,a,f7.2)", "   at h,k,l = ", h, ",", k, ",", l); }

// Large deviations print 1/v with one decimal, smaller ones as an integer (0.01 gives 100). The
// last branch also takes v = 0, where 1/v could not be formed.
void Tolerance_Line(double v, const char* text, const char* million) {
  if (v > 0.1) {
    Screen_Format("(1x,a,f4.1)", text, 1.0 / v);
  } else if (v > 1.0e-6) {
    Screen_Format("(1x,a,i6)", text, static_cast<int>(Nint(1.0 / v)));
  } else {
    Screen_Line(std::string(" ") + million);
  }
}

// Relative test: 5.0e-7 of the sum is 1.0e-6 of the mean edge, so two edges near 5 may differ by
// about 5.0e-6.
bool A_Equals_B() { return std::abs(Eng.cell_a - Eng.cell_b) <= 5.0e-7 * (Eng.cell_a + Eng.cell_b); }
}  // namespace

std::string Symmetry_Symbol(int index) {
  if (index >= 1 && index <= 11) return quellix::strings::Fit_Text(Symbols[index], 12);
  return quellix::strings::Fit_Text("UNKNOWN", 12);
}

// A false result means either that the axis was not found or that an intensity failed; only ok
// tells them apart. ok is set to false on failure but never to true, so the caller must pass it in
// as true. The seed runs on from test to test.
bool TST_ROT(int order, int& seed, bool& ok) {
  if (order != 2 && order != 3 && order != 4) return false;
  if (Eng.n_sym_trials < 1) return false;  // nothing sampled, nothing found
  bool all = true;
  for (int trial = 0; trial < Eng.n_sym_trials; ++trial) {
    int h = 0, k = 0;
    double l = 0.0;
    for (int guard = 0; guard < 100000; ++guard) {
      do {
        h = Draw_Index(Eng.h_trial_max, seed);
        // The line h = k = 0 is the axis itself, which a rotation maps onto itself, so it would
        // test nothing. It is accepted only when both limits are 0, as the loop could not end
        // otherwise.
        k = Draw_Index(Eng.k_trial_max, seed);
      } while (h == 0 && k == 0 && (Eng.h_trial_max > 0 || Eng.k_trial_max > 0));
      // At l = 0 the point (-h, -k, 0) is the inverse of (h, k, 0), so an inversion centre alone
      // would look like a two-fold axis. The three points of order 3 contain no such pair, so l
      // may be near zero there.
      l = Draw_L(seed, order != 3);
      if (Inside_Angle(h, k, l)) break;
    }
    int pts[4][2];
    int m;
    pts[0][0] = h;
    pts[0][1] = k;
    if (order == 2) {
      pts[1][0] = -h, pts[1][1] = -k;
      m = 2;
    } else if (order == 4) {
      pts[1][0] = -h, pts[1][1] = -k;
      // The quarter turns: (2, 1) goes to (-1, 2) and (1, -2), next to the half turn (-2, -1).
      pts[2][0] = -k, pts[2][1] = h;
      pts[3][0] = k, pts[3][1] = -h;
      m = 4;
    } else {
      // Three-fold rotation in hexagonal indices: (2, 1) goes to (-3, 2) and (1, -3). h*h + k*k +
      // h*k is 7 for all three, so they share one d spacing.
      pts[1][0] = -(h + k), pts[1][1] = h;
      pts[2][0] = k, pts[2][1] = -(h + k);
      m = 3;
    }
    double I[4];
    for (int p = 0; p < m; ++p) {
      bool fine = true;
      I[p] = PNTINT(pts[p][0], pts[p][1], l, fine);
      if (!fine) {
        Screen_Line(" => ERROR in intensity calculation in TST_ROT");
        Point_Line(h, k, l);
        ok = false;
        return false;
      }
    }
    // The loop goes on after a failed trial, so the seed advances the same way whether or not the
    // symmetry holds.
    if (!Compare_Trial(I, m)) all = false;
  }
  return all;
}

// Mirrors are defined here only for a cell angle of 90 or 120 degrees; any other angle returns
// false with ok unchanged. The angle tolerance is wider than the one in GET_SYM and CHK_SYM, so an
// angle they accept is accepted here too.
bool TST_MIR(int kind, int& seed, bool& ok) {
  if (kind < 1 || kind > 3) return false;
  const bool right = Gamma_Is(Eng.pi * 0.5, 5.0e-4);
  const bool hex = Gamma_Is(Eng.two_pi / 3.0, 5.0e-4);
  if (!right && !hex) return false;
  if (Eng.n_sym_trials < 1) return false;
  bool all = true;
  for (int trial = 0; trial < Eng.n_sym_trials; ++trial) {
    int h = 0, k = 0;
    double l = 0.0;
    for (int guard = 0; guard < 100000; ++guard) {
      // Each kind redraws the points lying on its own mirror (k = 0, h = 0 or h = k), since they
      // are their own images and would pass without proving anything. The limit test ends the loop
      // when only 0 can be drawn.
      if (kind == 1) {
        h = Draw_Index(Eng.h_trial_max, seed);
        do k = Draw_Index(Eng.k_trial_max, seed);
        while (k == 0 && Eng.k_trial_max > 0);
      } else if (kind == 2) {
        k = Draw_Index(Eng.k_trial_max, seed);
        do h = Draw_Index(Eng.h_trial_max, seed);
        while (h == 0 && Eng.h_trial_max > 0);
      } else {
        k = Draw_Index(Eng.k_trial_max, seed);
        do h = Draw_Index(Eng.h_trial_max, seed);
        while (h == k && Eng.h_trial_max > 0);
      }
      l = Draw_L(seed, true);
      if (Inside_Angle(h, k, l)) break;
    }
    int h2, k2;
    // The image depends on the cell angle. At 120 degrees, (1, 2) becomes (3, -2) for kind 1 and
    // (-1, 3) for kind 2, each keeping h*h + k*k + h*k = 7; at 90 degrees only the sign changes.
    // Swapping h and k serves both angles.
    if (kind == 1) {
      h2 = right ? h : h + k;
      k2 = -k;
    } else if (kind == 2) {
      h2 = -h;
      k2 = right ? k : h + k;
    } else {
      h2 = k;
      k2 = h;
    }
    double I[2];
    bool fine = true;
    I[0] = PNTINT(h, k, l, fine);
    if (fine) I[1] = PNTINT(h2, k2, l, fine);
    if (!fine) {
      Screen_Line(" ERROR in intensity calculation in TST_MIR");
      Point_Line(h, k, l);
      ok = false;
      return false;
    }
    if (!Compare_Trial(I, 2)) all = false;
  }
  return all;
}

// ok must be true on entry, because it is checked after each test and the tests only ever clear
// it.
int GET_SYM(bool& ok) {
  const bool right = Gamma_Is(Eng.pi * 0.5, 1.0e-6);
  const bool hex = Gamma_Is(Eng.two_pi / 3.0, 1.0e-6);
  const bool square = A_Equals_B();
  int seed = -1;
  double kept = 0.0;
  // The largest deviation keeps only the contribution of tests that succeed.
  auto run = [&](bool found) {
    // If the two-fold test succeeds with 0.002 and a mirror test then fails at 0.3, the value
    // returns to 0.002.
    if (found) {
      kept = Eng.sym_deviation;
    } else {
      Eng.sym_deviation = kept;
    }
    return found;
  };
  auto rot_failed = [&](int order) {
    Screen_Line(" ERROR in GET_SYM: error returned by TST_ROT");
    Screen_Format("(1x,a,i2,a)", "      while testing for ", order, "-fold axis.");
    return 0;
  };
  Eng.sym_deviation = 0.0;
  const bool two = run(TST_ROT(2, seed, ok));
  if (!ok) return rot_failed(2);
  int index;
  // Without a 90 or 120 degree angle no mirror or higher axis is possible, so the two-fold test
  // decides alone. The mirror flags keep their old values; Set_Integration_Symmetry reads them
  // only for index 3.
  if (!right && !hex) {
    index = two ? 2 : 1;
    Eng.symm_label = Symmetry_Symbol(index);
    return index;
  }
  bool three = false, four = false;
  // Three- and four-fold axes need a = b. The four-fold axis contains the two-fold one, so it is
  // tried only after that was found.
  if (square) {
    if (hex) {
      three = run(TST_ROT(3, seed, ok));
      if (!ok) return rot_failed(3);
    } else if (right && two && !three) {
      four = run(TST_ROT(4, seed, ok));
      if (!ok) return rot_failed(4);
    }
  }
  const bool m1 = run(TST_MIR(1, seed, ok));
  if (!ok) {
    Screen_Line(" ERROR in GET_SYM: error returned by TST_MIR");
    Screen_Line("    while testing for mirror about the a - c plane");
    return 0;
  }
  const bool m2 = run(TST_MIR(2, seed, ok));
  if (!ok) {
    Screen_Line(" ERROR in GET_SYM: error returned by TST_MIR");
    Screen_Line("    while testing for mirror about the b - c plane");
    return 0;
  }
  const bool m3 = run(TST_MIR(3, seed, ok));
  if (!ok) {
    Screen_Line(" ERROR in GET_SYM: error returned by TST_MIR");
    return 0;
  }
  Eng.mirror_hl = m1;
  Eng.mirror_kl = m2;
  Eng.mirror_hhl = m3;
  // Must come first: the branches below rely on m1 == m2 and so ask only for m1 or m3, the two
  // kinds of mirror that a three- or four-fold axis leaves distinct. One mirror without a two-fold
  // axis is index 3.
  if (m1 != m2) {
    index = two ? 2 : 3;
  } else if (two && three) {
    index = (m1 || m3) ? 10 : 9;
  } else if (four) {
    index = (m1 || m3) ? 8 : 7;
  } else if (three) {
    index = (m1 || m3) ? 6 : 5;
  } else if (two) {
    index = ((m1 || m3) && right) ? 4 : 2;
  } else {
    index = 1;
  }
  Eng.symm_label = Symmetry_Symbol(index);
  return index;
}

namespace {

// The cell does not fit the symmetry found: says why and finds the symmetry again.
void Re_Evaluate_Symmetry(bool sides, bool& ok) {
  if (sides) {
    Screen_Format("(1x,a,f7.3,a,f7.3,a)", "The cell a and b dimensions, ", Eng.cell_a, " Angstroms by ", Eng.cell_b,
                  " Angstroms,");
    Screen_Line(" " + std::string("   are inconsistent with point group symmetry '") + Trimmed_Symbol() + "'");
  } else {
    Screen_Format("(1x,a,f7.3,a)", "The cell angle of", Eng.cell_gamma * Eng.rad2deg, " degrees,");
    Screen_Line(" " + std::string(" is inconsistent with point group symmetry '") + Trimmed_Symbol() + "'");
  }
  Screen_Line(" Re-evaluating diffraction symmetry");
  // GET_SYM replaces the group that was named. On failure the function returns before symm_code is
  // changed.
  const int found = GET_SYM(ok);
  if (!ok) {
    Screen_Line(" ERROR in CHK_SYM");
    return;
  }
  Eng.symm_code = found;
  Eng.symm_label = Symmetry_Symbol(found);
  Screen_Line(" Diffraction point symmetry is found to be '" + Trimmed_Symbol() + "'");
  Tolerance_Line(Eng.tolerance, "  with a tolerance of one part in ",
                 " with a tolerance better than one part in a million.");
}

}  // namespace

void CHK_SYM(bool& ok) {
  const int code = Eng.symm_code;
  const bool right = Gamma_Is(Eng.pi * 0.5, 1.0e-6);
  const bool hex = Gamma_Is(Eng.two_pi / 3.0, 1.0e-6);
  const bool square = A_Equals_B();
  bool cell_fits = true;
  bool sides = false;
  // Indices from 5 up need a = b; of the rest, 4, 7 and 8 need 90 degrees and 5, 6, 9 and 10 need
  // 120. The sides are tested first, so they are the reason reported when both sides and angle
  // disagree.
  if (code >= 5 && !square) {
    cell_fits = false;
    sides = true;
  } else if ((code == 4 || code == 7 || code == 8) && !right) {
    cell_fits = false;
  } else if ((code == 5 || code == 6 || code == 9 || code == 10) && !hex) {
    cell_fits = false;
  }
  if (!cell_fits) {
    Re_Evaluate_Symmetry(sides, ok);
    return;
  }
  int seed = -1;
  double largest = 0.0;
  // Each test is measured from zero and the largest deviation is kept whether or not the test
  // held, unlike in GET_SYM. A failed comparison does not change the named group; it shows in the
  // tolerance reported.
  auto test = [&](bool found) {
    largest = std::max(largest, Eng.sym_deviation);
    Eng.sym_deviation = 0.0;
    return found;
  };
  auto rot = [&](int order) {
    Eng.sym_deviation = 0.0;
    return test(TST_ROT(order, seed, ok));
  };
  auto mir = [&](int kind) {
    Eng.sym_deviation = 0.0;
    return test(TST_MIR(kind, seed, ok));
  };
  bool m1 = false, m2 = false, m3 = false;
  switch (code) {
    case 2: rot(2); break;
    case 3:
      m1 = mir(1);
      if (ok) m2 = mir(2);
      break;
    case 4:
      rot(2);
      if (ok) m1 = mir(1);
      if (ok) m2 = mir(2);
      break;
    case 5:
    case 6:
      rot(3);
      if (ok) m1 = mir(1);
      if (ok) m3 = mir(3);
      break;
    case 7: rot(4); break;
    case 8:
      rot(4);
      if (ok) m1 = mir(1);
      // One kind of mirror is enough with this axis, so the diagonal one is tried only when the
      // first did not hold; mirror_hhl stays false otherwise.
      if (ok && !m1) m3 = mir(3);
      break;
    case 9:
      rot(2);
      if (ok) rot(3);
      break;
    case 10:
      rot(2);
      if (ok) rot(3);
      if (ok) m1 = mir(1);
      if (ok && !m1) m3 = mir(3);
      break;
    default: break;
  }
  if (!ok) {
    Screen_Line(" ERROR in CHK_SYM");
    return;
  }
  Eng.mirror_hl = m1;
  Eng.mirror_kl = m2;
  Eng.mirror_hhl = m3;
  Eng.sym_deviation = largest;
  if (code == 11) return;
  Screen_Line(" => The diffraction data fits the point group symmetry '" + Trimmed_Symbol() + "'");
  Tolerance_Line(largest, "   with a tolerance of one part in ",
                 "   with a tolerance better than one part in a million.");
}

void Set_Integration_Symmetry() {
  struct Row {
    double hs, ks, he, ke, mult, edge;
  };
  // One row per group index: start and end direction of the wedge as (h, k), its multiplicity and
  // the weight of its edges. MMM runs from (1, 0) to (0, 1), a quarter of the plane, hence 4; its
  // edges lie on mirrors and are shared by two wedges, hence 0.5.
  static const Row rows[12] = {{1, 0, 1, 0, 1, 1},   {1, 0, 1, 0, 1, 1},  {1, 0, -1, 0, 2, 1},   {1, 0, -1, 0, 2, 0.5},
                               {1, 0, 0, 1, 4, 0.5}, {1, 0, -1, 1, 3, 1}, {1, 0, 0, 1, 6, 0.5},  {1, 0, 0, 1, 4, 1},
                               {1, 0, 1, 1, 8, 0.5}, {1, 0, 0, 1, 6, 1},  {1, 0, 1, 1, 12, 0.5}, {1, 0, 1, 0, 1, 1}};
  int code = Eng.symm_code;
  // Index 3 means exactly one vertical mirror, and the flags say which one. Equal flags leave the
  // wedge undetermined, so the full circle of -1 is used.
  if (code == 3 && Eng.mirror_hl == Eng.mirror_kl) {
    Screen_Line(" => Plicax is confused about vertical mirrors.");
    Screen_Line(" => To be safe, symmetry is being set to -1");
    Eng.symm_code = code = 1;
    Eng.symm_label = Symmetry_Symbol(1);
  }
  // False for the groups without a two-fold axis along c*, and for AXIAL.
  Eng.sad_symmetric = !(code == 1 || code == 3 || code == 5 || code == 6 || code == 11);
  if (code < 1 || code > 11) return;
  Row r = rows[code];
  // The table row has its edges along h, on the h-l mirror; with the k-l mirror they must lie
  // along k.
  if (code == 3 && Eng.mirror_kl) r = {0, 1, 0, -1, 2, 0.5};
  Eng.wedge_h_start = r.hs;
  Eng.wedge_k_start = r.ks;
  Eng.wedge_h_end = r.he;
  Eng.wedge_k_end = r.ke;
  Eng.wedge_mult = r.mult;
  Eng.wedge_edge_weight = r.edge;
  Eng.wedge_edges_full = r.edge == 1.0;
  // Start and end direction are the same in these rows, which would give an empty range of angles,
  // so the full circle is set directly.
  if (code == 1 || code == 11) {
    Eng.phi_min = -Eng.pi;
    Eng.phi_max = Eng.pi;
    return;
  }
  // Both atan2 arguments carry the same positive factor, which cancels in the angle. Direction (1,
  // 0) gives 0, (-1, 0) gives pi, and (0, 1) in a right-angled cell, where d0 = 0, gives pi/2.
  const double root = std::sqrt(Eng.a0 * Eng.b0 - 0.25 * Eng.d0 * Eng.d0);
  Eng.phi_min = std::atan2(r.ks * root, r.ks * Eng.d0 * 0.5 + r.hs * Eng.a0);
  Eng.phi_max = std::atan2(r.ke * root, r.ke * Eng.d0 * 0.5 + r.he * Eng.a0);
}

void Evaluate_Diffraction_Symmetry(bool& ok) {
  if (Eng.symm_code == -1) {
    const int found = GET_SYM(ok);
    if (!ok) return;
    Eng.symm_code = found;
    Eng.symm_label = Symmetry_Symbol(found);
    Screen_Line(" => Diffraction point symmetry is " + Eng.symm_label);
    if (found != 1 && Eng.tolerance > 0.0)
      Screen_Format("(a,i6)", "    to within a tolerance of one part in ", static_cast<int>(Nint(1.0 / Eng.tolerance)));
  } else {
    CHK_SYM(ok);
    if (!ok) return;
  }
  // Has to come last: both branches may change symm_code, and the mirror flags it reads come from
  // their tests.
  Set_Integration_Symmetry();
}

}  // namespace stavel
