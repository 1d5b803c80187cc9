// The analysis of a refinement.
#include "output/analysis.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "math/vector_matrix.h"
#include "output/cycle_listing.h"
#include "output/r_factors.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "setup/reflection_code.h"
#include "setup/setup_state.h"
#include "shell/run_arrays.h"
#include "system/format_engine.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Degrees = 57.29577951308232;

double Quotient(double a, double b) { return b != 0.0 && std::isfinite(b) ? a / b : 0.0; }

int Number(float aux) { return static_cast<int>(std::lround(aux)); }

// Work lists of one call, kept between calls to avoid reallocation.
std::vector<int> Class_Of, Occurrences, Distinct;

}  // namespace

bool Is_In_Interval(float x, float a, float b) { return a <= x && x <= b; }

void Analyse_Refinement(int n, int Nph, int NFITPAR, const Phase_Values16& ChiInt, const Phase_Values16& RB,
                        const Phase_Values16& RF, Phase_Values16& SumI) {
  const PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(n)];
  const auto& pa = Pattern_Arrays;
  const auto& st = Pattern_Statistics.All[static_cast<std::size_t>(n)];
  Nph = std::clamp(Nph, 0, PCR_Max_Phases);
  NFITPAR = std::max(NFITPAR, 0);
  const int npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.Y.extent[0]));
  auto irf4 = [&](int p) { return PCR_Phases[static_cast<std::size_t>(p)].Irf[static_cast<std::size_t>(n)] == 4; };

  // 1. Phase fractions and weighted factors.
  std::array<float, 17> fwhm_min{}, pos{};
  double total = 0.0;
  for (int p = 1; p <= Nph; ++p) {
    if (irf4(p)) continue;
    fwhm_min[static_cast<std::size_t>(p)] = 1000.0f;
    total += SumI[static_cast<std::size_t>(p)];
  }
  double rbw = 0.0, rfw = 0.0;
  for (int p = 1; p <= Nph; ++p) {
    if (irf4(p)) continue;
    SumI[static_cast<std::size_t>(p)] = static_cast<float>(Quotient(SumI[static_cast<std::size_t>(p)], total));
    rbw += SumI[static_cast<std::size_t>(p)] * RB[static_cast<std::size_t>(p)];
    rfw += SumI[static_cast<std::size_t>(p)] * RF[static_cast<std::size_t>(p)];
  }
  const auto& x = SumI;

  // Point index of an x value.
  std::span<const float> txv(npts > 0 ? &pa.TXV(1, n) : nullptr, static_cast<std::size_t>(npts));
  auto point_of = [&](float v) {
    if (pat.Constant_Step == 1 && pat.Step != 0.0f) return static_cast<int>((v - pat.Thmin) / pat.Step + 1.5f);
    return npts > 0 ? quellix::math::Locate_In_Sorted_Array(txv, npts, v) + 1 : 0;
  };

  // 2. Expected R-factors from Poisson draws of the analysis's own generator.
  std::mt19937 generator(20061);
  double s = 0.0;
  std::array<double, 5> region{};
  const int quarter = npts / 4;
  const int nex = std::min(pat.Nex, PCR_Max_Excluded_Regions);
  for (int i = 1; i <= npts; ++i) {
    const Point_Reflections r = pa.KR(i, n);
    if (Point_Skipped(r) || (r.First == 0 && r.Last == 0)) continue;
    bool skip = false;
    for (int e = 1; e <= nex; ++e) {
      if (point_of(pat.Excl_Low[static_cast<std::size_t>(e)]) <= i &&
          i <= point_of(pat.Excl_High[static_cast<std::size_t>(e)]))
        skip = true;
    }
    if (skip) continue;
    const float y = pa.Y(i, n);
    double b = pa.VAR(i, n) > 0.0f ? y / pa.VAR(i, n) : 0.0;
    if (b < 1.0e-4) b = 1.0;
    const double mean = std::max(0.0, y * b);
    const double draw = mean > 0.0 ? static_cast<double>(std::poisson_distribution<long long>(mean)(generator)) : 0.0;
    s += std::fabs(y - draw / b);
    const double resid = y - pa.YC(i, n);
    region[static_cast<std::size_t>(i <= quarter ? 1 : i <= 2 * quarter ? 2 : i <= 3 * quarter ? 3 : 4)] += resid;
  }
  const double exp_rp = 100.0 * Quotient(s, st.SumYobs);
  const double exp_crp = 100.0 * Quotient(s, st.SumYnet);

  // 3, 4. Classes and occurrences of the refined parameters.
  Class_Of.assign(static_cast<std::size_t>(NFITPAR) + 1, 0);
  Occurrences.assign(static_cast<std::size_t>(NFITPAR) + 1, 0);
  Distinct.assign(static_cast<std::size_t>(NFITPAR) + 1, 0);
  int nglob = 0, nprof = 0, nint = 0;
  bool po = false;
  std::array<int, 17> nint_p{}, nprof_p{}, nref_p{};
  auto valid = [&](int k) { return k >= 1 && k <= NFITPAR; };
  // First places of each class: walk the places in the order of the rule and keep the first.
  for (int g = 1; g <= PCR_Max_Global_Parameters; ++g) {
    const int k = Number(pat.GLB_Aux[static_cast<std::size_t>(g)]);
    if (valid(k) && Class_Of[static_cast<std::size_t>(k)] == 0) {
      Class_Of[static_cast<std::size_t>(k)] = 1;
      ++nglob;
    }
  }
  for (int p = 1; p <= Nph; ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(p)];
    for (int sl = 1; sl <= PCR_Max_Profile_Parameters; ++sl) {
      const int k = Number(PAR_Aux(p, sl, n));
      if (!valid(k) || Class_Of[static_cast<std::size_t>(k)] != 0) continue;
      if (sl == 12 || sl == 13) {
        Class_Of[static_cast<std::size_t>(k)] = 4;
        po = true;
        ++nint;
        ++nint_p[static_cast<std::size_t>(p)];
      } else {
        Class_Of[static_cast<std::size_t>(k)] = 2;
        ++nprof;
        ++nprof_p[static_cast<std::size_t>(p)];
      }
    }
    for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
      for (int c = 0; c < 3; ++c) {
        const int k = Number(ph.Magnetic.Kvec_Par[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)]);
        if (!valid(k) || Class_Of[static_cast<std::size_t>(k)] != 0) continue;
        Class_Of[static_cast<std::size_t>(k)] = 3;
        ++nprof;
        ++nprof_p[static_cast<std::size_t>(p)];
      }
    }
    const int first = Atom_Offset(p) + 1;
    for (int a = first; a < first + ph.Nat && a <= PCR_Max_Atoms; ++a) {
      for (int c = 1; c <= PCR_Max_Atom_Parameters; ++c) {
        const int k = Number(PCR_Atoms[static_cast<std::size_t>(a)].Atom_Aux[static_cast<std::size_t>(c)]);
        if (!valid(k) || Class_Of[static_cast<std::size_t>(k)] != 0) continue;
        Class_Of[static_cast<std::size_t>(k)] = 4;
        ++nint;
        ++nint_p[static_cast<std::size_t>(p)];
      }
    }
  }
  auto place = [&](int k, int kind) {
    if (!valid(k)) return;
    ++Occurrences[static_cast<std::size_t>(k)];
    if (kind != Class_Of[static_cast<std::size_t>(k)]) ++Distinct[static_cast<std::size_t>(k)];
  };
  for (int g = 1; g <= PCR_Max_Global_Parameters; ++g) place(Number(pat.GLB_Aux[static_cast<std::size_t>(g)]), 1);
  for (int p = 1; p <= Nph; ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(p)];
    for (int sl = 1; sl <= PCR_Max_Profile_Parameters; ++sl)
      place(Number(PAR_Aux(p, sl, n)), sl == 12 || sl == 13 ? 4 : 2);
    for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
      for (int c = 0; c < 3; ++c)
        place(Number(ph.Magnetic.Kvec_Par[static_cast<std::size_t>(v)][static_cast<std::size_t>(c)]), 3);
    }
    const int first = Atom_Offset(p) + 1;
    for (int a = first; a < first + ph.Nat && a <= PCR_Max_Atoms; ++a) {
      for (int c = 1; c <= PCR_Max_Atom_Parameters; ++c)
        place(Number(PCR_Atoms[static_cast<std::size_t>(a)].Atom_Aux[static_cast<std::size_t>(c)]), 4);
    }
  }

  // 5. Reflections.
  int nreft = 0;
  for (int p = 1; p <= Nph; ++p) {
    if (!PCR_Phases[static_cast<std::size_t>(p)].Phase_Without_Refined_Pattern) nreft += Phase_Reflections(p, n);
  }
  nreft = static_cast<int>(std::min<std::int64_t>(nreft, Refl_Arrays.IREFS.extent[0]));
  const float margin_factor = PCR.Dum == 3 ? 1.0f : 0.0f;
  auto position = [&](int j, int p) {
    const double t = Refl_Arrays.REFS(j, 2, n), d = Refl_Arrays.REFS(j, 4, n);
    double shift;
    if (pat.Uni == 1) {
      shift = pat.GLB[3] * d * d;
    } else if (pat.Uni == 2) {
      shift = Quotient(pat.GLB[3], d * d);
    } else {
      const bool ok = p >= 1 && p <= Nph;
      const double zp = ok ? PAR(p, 95, n) : 0.0, cp = ok ? PAR(p, 96, n) : 0.0, sp = ok ? PAR(p, 97, n) : 0.0;
      const double c = pat.Debye_Scherrer ? std::cos(t / Degrees) : std::cos(0.5 * t / Degrees);
      shift = (pat.GLB[2] + cp) * c + zp + (pat.GLB[3] + sp) * std::sin(t / Degrees);
    }
    return t + pat.GLB[1] + shift;
  };
  int nc = 0, jf = 0, jl = 0;
  double sum_h = 0.0;
  std::array<double, 4> eff{};
  std::array<std::array<double, 4>, 17> enref{};
  for (int j = 1; j <= nreft; ++j) {
    const Reflection_Code_Parts code = Decode_Reflection_Code(Refl_Arrays.IREFS(j, n));
    const int p = code.phase;
    const double h = Refl_Arrays.REFS(j, 1, n);
    const double u = position(j, p);
    bool skip = code.iw != 1;
    for (int e = 1; e <= nex && !skip; ++e) {
      const double m = pat.Wdt * margin_factor * h;
      if (pat.Excl_Low[static_cast<std::size_t>(e)] - m <= u && u <= pat.Excl_High[static_cast<std::size_t>(e)] + m)
        skip = true;
    }
    if (skip) continue;
    ++nc;
    sum_h += h;
    if (jf == 0) jf = j;
    jl = j;
    const bool in_phase = p >= 1 && p <= Nph;
    if (in_phase && h < fwhm_min[static_cast<std::size_t>(p)]) {
      fwhm_min[static_cast<std::size_t>(p)] = static_cast<float>(h);
      pos[static_cast<std::size_t>(p)] = Refl_Arrays.REFS(j, 2, n);
    }
    // Neighbours from the contributing range of the point under the reflection (none when the
    // reflection lies outside the points).
    const int i = point_of(static_cast<float>(u));
    int first = 1, last = 0;
    if (i >= 1 && i <= npts) {
      const Point_Reflections r = pa.KR(i, n);
      if (!Point_Skipped(r)) {
        first = std::max(1, r.First);
        last = std::min(r.Last, nreft);
      }
    }
    std::array<double, 4> A{}, B{};
    for (int jj = first; jj <= last; ++jj) {
      const Reflection_Code_Parts c2 = Decode_Reflection_Code(Refl_Arrays.IREFS(jj, n));
      if (c2.iw != 1) continue;
      const int p2 = c2.phase;
      const double u2 = position(jj, p2);
      const double x2 = p2 >= 1 && p2 <= Nph ? x[static_cast<std::size_t>(p2)] : 0.0;
      for (int level = 1; level <= 3; ++level) {
        const double half = h / (level == 1 ? 1.0 : level == 2 ? 2.0 : 4.0);
        if (u - half <= u2 && u2 <= u + half) {
          A[static_cast<std::size_t>(level)] += x2;
          if (p2 == p) B[static_cast<std::size_t>(level)] += x2;
        }
      }
    }
    const double xp = in_phase ? x[static_cast<std::size_t>(p)] : 0.0;
    for (int level = 1; level <= 3; ++level) {
      eff[static_cast<std::size_t>(level)] += xp / std::max(A[static_cast<std::size_t>(level)], 1.0);
      if (in_phase)
        enref[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)] +=
            xp / std::max(B[static_cast<std::size_t>(level)], 1.0);
    }
    if (in_phase) ++nref_p[static_cast<std::size_t>(p)];
  }

  // 6. Widths and range (zeros when no reflection was counted).
  const double hav = Quotient(sum_h, nc);
  double hav_step = 0.0;
  if (pat.Constant_Step == 1) {
    hav_step = Quotient(hav, pat.Step);
  } else if (npts >= 2) {
    hav_step = Quotient((npts - 1) * hav, pa.TXV(npts, n) - pa.TXV(1, n));
  }
  std::array<double, 2> xr{}, sr{}, dr{}, stl{}, qr{};
  for (int e = 0; e < 2 && nc > 0; ++e) {
    const double v = Refl_Arrays.REFS(e == 0 ? jf : jl, 2, n);
    xr[static_cast<std::size_t>(e)] = v;
    double sv;
    if (pat.Uni == 1) {
      sv = Quotient(pat.GLB[2], v);
    } else if (pat.Uni == 2) {
      sv = Quotient(v, pat.GLB[2]);
    } else {
      sv = Quotient(2.0 * std::sin(0.5 * v / Degrees), pat.Lambda1);
    }
    sr[static_cast<std::size_t>(e)] = sv;
    dr[static_cast<std::size_t>(e)] = Quotient(1.0, sv);
    stl[static_cast<std::size_t>(e)] = Quotient(0.5, dr[static_cast<std::size_t>(e)]);
    qr[static_cast<std::size_t>(e)] = 4.0 * Pi * stl[static_cast<std::size_t>(e)];
  }
  // 7. Ratios.
  std::array<double, 4> ratio{};
  for (int level = 1; level <= 3; ++level)
    ratio[static_cast<std::size_t>(level)] = eff[static_cast<std::size_t>(level)] / std::max(nint, 1);

  const bool rpa = PCR.Rpa > 0;
  const char* dashes = "       ----------------------------------------------------";
  Write_Format_To_Unit(8, "(/,/,A)", dashes);
  Write_Format_To_Unit(8, "(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", n, "   -");
  Write_Format_To_Unit(8, "(A,/,/)", dashes);
  Write_Format_To_Unit(8, "(A,/)", " => GLOBAL INDICATORS:");
  Write_Format_To_Unit(8, "(A)", "    The first and last reflections appears at:");
  Write_Format_To_Unit(8, "(A,2F14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", xr[0], xr[1]);
  Write_Format_To_Unit(8, "(A,2F10.4)", "    s (angstroms-1) => ", sr[0], sr[1]);
  Write_Format_To_Unit(8, "(A,2F10.4)", "    D (angstroms  ) => ", dr[0], dr[1]);
  Write_Format_To_Unit(8, "(A,2F10.4)", "    sin(theta/lamb) => ", stl[0], stl[1]);
  Write_Format_To_Unit(8, "(A,2F10.4,/)", "    Q (angstroms-1) => ", qr[0], qr[1]);
  Write_Format_To_Unit(8, "(2(A,F8.4))", "    The average FWHM is: ", hav, "  Fwhm(av)/step = ", hav_step);
  Write_Format_To_Unit(8, "(/,A,4F11.2,A,/,A,F11.2,/)", " => Sum(Yiobs-Yical): ", region[1], region[2], region[3],
                       region[4], " <- Four regions", "            Total ->  ",
                       region[1] + region[2] + region[3] + region[4]);
  Write_Format_To_Unit(8, "(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", exp_rp, " Observed-> ", st.Rp);
  Write_Format_To_Unit(8, "(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", exp_crp, " Observed-> ",
                       st.cRp);
  const double rp_ratio = Quotient(st.Rp, exp_rp);
  Write_Format_To_Unit(8, "(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", rp_ratio);
  Write_Format_To_Unit(8, "(A,F8.2)", "  Weighted Average Bragg R-factor: ", rbw);
  Write_Format_To_Unit(8, "(A,F8.2)", "  Weighted Average      RF-factor: ", rfw);
  Write_Format_To_Unit(8, "(A,F8.2,/)", "  Reduced Chi-square : ", st.Chi2);
  Write_Format_To_Unit(8, "(A,I6)", " => Total number of \"independent\" reflections: ", nc);
  Write_Format_To_Unit(8, "(A,/,3(A,F6.1,/))", "    Effective number (account for resolution) of reflections: ",
                       "                      at level p=1.00  :", eff[1],
                       "                      at level p=0.50  :", eff[2],
                       "                      at level p=0.25  :", eff[3]);
  Write_Format_To_Unit(8, "(A,/,A,/,A,/,/,A,/,/,A,/)", "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                       "    is the fraction of the total area of the current phase and ",
                       "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                       "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                       "   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  Write_Format_To_Unit(8, "(3(A,I6,/),A)", " =>             Number of global  refined parameters: ", nglob,
                       "                Number of profile refined parameters: ", nprof,
                       "    Number of intensity-affecting refined parameters: ", nint,
                       "      (Preferred orientation belongs to this class)   ");
  if (rpa) {
    Write_Format_To_Unit(2, "(A,2F8.3)", "EXRP ", exp_rp, rp_ratio);
    Write_Format_To_Unit(2, "(A,I5,3F8.2)", "REFL ", nc, eff[1], eff[2], eff[3]);
    Write_Format_To_Unit(2, "(A,3I5)", "REFP ", nglob, nprof, nint);
  }
  Write_Format_To_Unit(
      8, "(/,A,3(/,A,F6.1))", " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
      "      Ratio ( Optimistic view,p=0.25): ", ratio[3], "      Ratio (Pessimistic view,p=1.00): ", ratio[1],
      "      Ratio (   Eclectic view,p=0.50): ", ratio[2]);
  if (rpa) Write_Format_To_Unit(2, "(A,3F8.2)", "SOLV ", ratio[1], ratio[2], ratio[3]);

  // 8 to 11. Phase tables.
  Write_Format_To_Unit(8, "(/,A,/)", " => PHASE DEPENDENT INDICATORS:");
  Write_Format_To_Unit(8, "(A)", " => Positions and FWHM of the sharpest reflection");
  Write_Format_To_Unit(8, "(/,A,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  auto listed = [&](int p) {
    const PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(p)];
    return ph.Contrib[static_cast<std::size_t>(n)] != 0 && !irf4(p);
  };
  for (int p = 1; p <= Nph; ++p) {
    if (!listed(p)) continue;
    const double P = pos[static_cast<std::size_t>(p)], H = fwhm_min[static_cast<std::size_t>(p)];
    double q, dq, ddd;
    if (pat.Uni == 1) {
      q = Quotient(2.0 * Pi * pat.GLB[2], P);
      dq = Quotient(H * q, P);
      ddd = 100.0 * Quotient(H, P);
    } else if (pat.Uni == 2) {
      q = Quotient(2.0 * Pi * P, pat.GLB[2]);
      dq = Quotient(H * q, P);
      ddd = 100.0 * Quotient(H, P);
    } else {
      q = Quotient(4.0 * Pi * std::sin(0.5 * P / Degrees), pat.Lambda1);
      dq = Quotient(0.1096622 * H * std::cos(0.5 * P / Degrees), pat.Lambda1);
      ddd = 100.0 * Quotient(dq, q);
    }
    const float volume = PH_VOL[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)][1];
    const double delta = Quotient(19.739208 * PCR_Phases[static_cast<std::size_t>(p)].Magnetic.Nsym, volume * q * q);
    Write_Format_To_Unit(8, "(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", p, P, H, q, dq, delta, ddd);
  }
  Write_Format_To_Unit(8, "(/,A,/,A,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                       " Delta is the expected step between consecutive reflections at Q");
  Write_Format_To_Unit(8, "(A)", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  Write_Format_To_Unit(8, "(A)", "                                         R:p=1  R:p=1/2  R:p=1/4");
  std::array<std::array<double, 4>, 17> rl{}, cl{};
  std::array<bool, 17> done{};
  for (int p = 1; p <= Nph; ++p) {
    if (!listed(p)) continue;
    done[static_cast<std::size_t>(p)] = true;
    const int ni = std::max(nint_p[static_cast<std::size_t>(p)], 1);
    for (int level = 1; level <= 3; ++level)
      rl[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)] =
          enref[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)] / ni;
    Write_Format_To_Unit(8, "(1X,I5,F8.2,3I8,3F8.2)", p, 100.0 * x[static_cast<std::size_t>(p)],
                         nint_p[static_cast<std::size_t>(p)], nprof_p[static_cast<std::size_t>(p)],
                         nref_p[static_cast<std::size_t>(p)], enref[static_cast<std::size_t>(p)][1],
                         enref[static_cast<std::size_t>(p)][2], enref[static_cast<std::size_t>(p)][3]);
    Write_Format_To_Unit(8, "(38X,3F8.2)", rl[static_cast<std::size_t>(p)][1], rl[static_cast<std::size_t>(p)][2],
                         rl[static_cast<std::size_t>(p)][3]);
  }
  Write_Format_To_Unit(8, "(7(A,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
                       " Nintdp: Number of intensity-affecting refined parameters",
                       " Nprofp: Number of profile refined parameters",
                       "   Nref: Number \"independent\" contributing reflections",
                       "  Enref: Effective Number of reflections for each p-value",
                       "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");
  Write_Format_To_Unit(8, "(/,A,/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  for (int p = 1; p <= Nph; ++p) {
    if (!listed(p)) continue;
    std::array<double, 4> dof{};
    for (int level = 1; level <= 3; ++level) {
      dof[static_cast<std::size_t>(level)] =
          std::max(1.0, enref[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)] -
                            nint_p[static_cast<std::size_t>(p)]);
      cl[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)] =
          ChiInt[static_cast<std::size_t>(p)] / dof[static_cast<std::size_t>(level)];
    }
    Write_Format_To_Unit(8, "(A,I2,A,3F8.2)", "    Phase: ", p, " Degrees of freedom for p=1, 1/2, 1/4: ", dof[1],
                         dof[2], dof[3]);
    Write_Format_To_Unit(8, "(A,A,3F8.2)", "             ",
                         " Chi2 based on integrated intensities: ", cl[static_cast<std::size_t>(p)][1],
                         cl[static_cast<std::size_t>(p)][2], cl[static_cast<std::size_t>(p)][3]);
  }
  const double g_scott = std::trunc(st.Residual + (nglob + nprof - st.N));
  std::array<double, 4> scott{};
  for (int level = 1; level <= 3; ++level) {
    scott[static_cast<std::size_t>(level)] =
        std::fabs(Quotient(g_scott, eff[static_cast<std::size_t>(level)] - nint) + 1.0);
  }
  Write_Format_To_Unit(8, "(A,A,3F8.2)", "             ", " Calculated with Scott'S FORMULA     : ", scott[1], scott[2],
                       scott[3]);
  Write_Format_To_Unit(8, "(/,A,/,A,/,A,/,A)", " => Standard deviations concern the PRECISION of parameters and",
                       "    represent ACCURACY only if there is no systematic errors",
                       "    A better estimate of the accuracy of structural parameters",
                       "    is obtained multiplying sigmas by the parameter SCOR");
  const float scor = Pattern_SCOR(n);
  Write_Format_To_Unit(8, "(A,F8.4,A)", " -> SCOR = ", scor, " { Berar'S FORMULA}");
  if (rpa) Write_Format_To_Unit(2, "(A,F10.4)", "SCOR ", scor);
  Write_Format_To_Unit(8, "(A,F8.4,A)", " -> SCOR = ", std::sqrt(std::max(hav_step, 0.0)), " {Pawley'S FORMULA}");
  Write_Format_To_Unit(8, "(A)", " -> Application of modified Scott'S FORMULA");
  const double chi2 = st.Chi2;
  for (int p = 1; p <= Nph; ++p) {
    if (irf4(p)) continue;
    std::array<double, 4> v{};
    for (int level = 1; level <= 3; ++level) {
      const double c = done[static_cast<std::size_t>(p)]
                           ? cl[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)]
                           : enref[static_cast<std::size_t>(p)][static_cast<std::size_t>(level)];
      v[static_cast<std::size_t>(level)] = std::sqrt(std::max(0.0, Quotient(c, chi2)));
    }
    Write_Format_To_Unit(8, "(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", v[1], v[2], v[3]);
    // Full phase numbers: phases 10 to 16 keep their two digits.
    if (rpa) Write_Format_To_Unit(2, "(A,I0,2X,3F8.2)", "SCOR", p, v[1], v[2], v[3]);
  }
  Write_Format_To_Unit(8, "(A,3F8.4)", "    SCOR(expected Si) = ", std::sqrt(std::max(0.0, Quotient(scott[1], chi2))),
                       std::sqrt(std::max(0.0, Quotient(scott[2], chi2))),
                       std::sqrt(std::max(0.0, Quotient(scott[3], chi2))));
  Write_Format_To_Unit(8, "(A,/,A)", "   Warning! Do not take into account Scott'S SCOR",
                       "            These indicators are under test....");

  // 12. Correlated parameters.
  Write_Format_To_Unit(8, "(/,A,/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  int correlated = 0, w = 0;
  for (int k = 1; k <= NFITPAR; ++k) {
    if (Occurrences[static_cast<std::size_t>(k)] > 1) {
      Write_Format_To_Unit(8, "(A,I4,A,I4,A)", "  -> The parameter: ", k, " appears",
                           Occurrences[static_cast<std::size_t>(k)], " times");
      ++correlated;
    }
  }
  Write_Format_To_Unit(8, "(A,I4,/)", "  -> The number of correlated parameters is :", correlated);
  for (int k = 1; k <= NFITPAR; ++k) {
    if (Distinct[static_cast<std::size_t>(k)] > 0) {
      Write_Format_To_Unit(8, "(A,I4,A)", " => WARNING!!!  Parameter: ", k, " -> correlation of distinct kind");
      w += 4;
    }
  }

  // 13. Verdict.
  int g = 0, h = 0;
  if (chi2 < 0.9) {
    Write_Format_To_Unit(8, "(A,/,A,/,A,/,A)",
                         " => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
                         "  of the data are not correct and/or you are using an excessive", "  number of parameters");
    ++w;
  }
  if (po && std::abs(pat.Job) == 1) {
    Write_Format_To_Unit(8, "(A,/,A)",
                         " => WARNING!:", "  Are you really dealing with a preferred orientation problem?");
    ++w;
  }
  if (chi2 > 10.0) {
    if (rbw < 8.0) {
      Write_Format_To_Unit(8, "(A,/,A,/,A)",
                           " => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                           "  the residuals are dominated by systematic errors in profile.");
      if (rbw > 5.0) Write_Format_To_Unit(8, "(A)", "  Try to improve the peak shape model!");
    } else {
      Write_Format_To_Unit(8, "(A,/,A,/,A)", " => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                           "  the model should be improved  ");
      ++w;
    }
  } else {
    if (rbw < 5.0) {
      g = chi2 < 3.0 ? 10 : chi2 > 3.0 ? 5 : 1;
    } else if (rbw < 8.0) {
      g = 1;
    } else if (rbw < 15.0) {
      h = chi2 < 3.0 ? 5 : 1;
    } else {
      h = 1;
    }
  }
  if (ratio[2] < 4.0) {
    Write_Format_To_Unit(8, "(A,/,A)",
                         " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint");
    Write_Format_To_Unit(8, "(A)", "  your intensity-affecting parameters could be rather inaccurate !");
    ++w;
  }
  if (w >= 4) Write_Format_To_Unit(8, "(A)", " => Please, check carefully what are you doing!");
  if (w < 2 && g == 1) Write_Format_To_Unit(8, "(A)", " => Your refinement could still be improved!");
  if (w < 2 && g == 5) Write_Format_To_Unit(8, "(A)", " => Your refinement seems to be rather good!");
  if (w < 1 && g == 10) Write_Format_To_Unit(8, "(A)", " => Your refinement seems to be very good!");
  if (w < 2 && h == 1) {
    Write_Format_To_Unit(8, "(A,/,A)", " => Your Chi-square is NOT HIGH but the model could be improved",
                         "    if the statistic is good enough!");
  }
  if (w < 2 && h == 5) {
    Write_Format_To_Unit(8, "(A,/,A)", " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                         "    a bad structural model and/or a rather poor statistic");
  }
}

}  // namespace tarnvale
