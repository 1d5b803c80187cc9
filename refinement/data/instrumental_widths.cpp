// Instrumental widths of a reflection from the resolution record, and the resolution listing.
#include <cmath>
#include <string>

#include "data/voigt_breadths.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;

// Linear interpolation in the table at x: the end points outside it, the first interval
// Tab_X(i) <= x < Tab_X(i+1) inside; false when no interval qualifies (a table out of order).
bool Table_Position(const IRF_Type& irf, float x, int& i, float& f) {
  // The number of entries is capped at the capacity of the table. An empty table gives false, and
  // the callers then leave the reflection's values as they are.
  const int n = std::min(irf.N_Table, IRF_Table_Capacity);
  if (n < 1) return false;
  if (x < irf.Tab_X[1]) {
    i = 1;
    f = 0.0f;
    return true;
  }
  // f = 0 at the last entry tells At to use that entry alone, since there may be none after it.
  if (x >= irf.Tab_X[n]) {
    i = n;
    f = 0.0f;
    return true;
  }
  for (int k = 1; k < n; ++k) {
    const float a = irf.Tab_X[k];
    const float b = irf.Tab_X[k + 1];
    if (a <= x && x < b) {
      i = k;
      // The divisor is positive, as a <= x < b holds here. With entries at 10 and 20, x = 12.5
      // gives i = 1 and f = 0.25.
      f = (x - a) / (b - a);
      return true;
    }
  }
  // An x that is not a number also ends here, because every comparison above fails for it.
  return false;
}

// The test for f = 0 is more than a shortcut: it keeps table[i + 1] from being read when i is the
// last entry. Values 0.2 and 0.4 with f = 0.25 give 0.25.
float At(const quellix::Slots<float, IRF_Table_Capacity>& table, int i, float f) {
  const float v = table[i];
  return f == 0.0f ? v : v + (table[i + 1] - v) * f;
}

void Write(std::string_view text) { qs::Write_Record(Listing_Unit, text); }

template <class... Args>
void Write_Values(std::string_view format, const Args&... values) {
  Write(qs::Write_Format(format, values...));
}

}  // namespace

// Fills the instrumental part of reflection r in pattern n. GGI receives a squared Gaussian width
// and CCI a Lorentzian width that is not squared. The caller supplies t2, t1 and c to match x;
// nothing here derives one from the other. A value of Res not handled below leaves the reflection
// untouched.
void Calc_Instrumental_Widths(int n, int k, int r, float x, float t2, float t1, float c) {
  const PCR_Pattern_Type& pattern = PCR_Patterns[n];
  const IRF_Type& irf = IRF[n];
  // The record holds two sets of coefficients; every k other than 2 selects the first.
  const std::size_t w = static_cast<std::size_t>(k == 2 ? 2 : 1);
  Refl_Arrays_Type& refl = Refl_Arrays;
  const int res = pattern.Res;
  if (res == 1 || res == 2 || res == 3 || res == -1) {
    if (res == 1) {
      refl.GGI(r, n) = irf.U[w] * t2 + irf.V[w] * t1 + irf.W[w];
      // Differs from the next case only in the Lorentzian part, which here goes with t1 and 1 / c.
      // The caller must therefore pass a c other than zero.
      refl.CCI(r, n) = irf.X[w] * t1 + irf.Y[w] / c + irf.Z[w];
    } else if (res == 2) {
      refl.GGI(r, n) = irf.U[w] * t2 + irf.V[w] * t1 + irf.W[w];
      refl.CCI(r, n) = x * (irf.X[w] * x + irf.Y[w]) + irf.Z[w];
    } else if (res == 3) {
      // Polynomial in x itself, without t2 and t1: U = 1, V = 3, W = 4 at x = 2 give (1 * 2 + 3) *
      // 2 + 4 = 14.
      refl.GGI(r, n) = (irf.U[w] * x + irf.V[w]) * x + irf.W[w];
      refl.CCI(r, n) = x * (irf.X[w] * x + irf.Y[w]) + irf.Z[w];
    } else {
      // Here the polynomial gives the squared total width, and its root is needed for the split
      // into two parts below, so a negative value has to be caught first.
      float h2 = irf.U[w] * t2 + irf.V[w] * t1 + irf.W[w];
      if (h2 < 0.0f) {
        // U tan^2 + V tan + W below zero has no width: say so once per pattern, take zero.
        static quellix::Slots<bool, 80> reported{};
        // The flags are static and never reset, so the message appears at the first such
        // reflection and not again for that pattern during the run.
        if (!reported[n]) {
          reported[n] = true;
          Write_Screen_Message(" => Negative instrumental H^2 = U tan^2 + V tan + W of the resolution file at " +
                               qs::Write_Format("(f10.4)", x) + ": taken as zero");
        }
        h2 = 0.0f;
      }
      float g = 0.0f, l = 0.0f;
      // The second argument is linear in x; the listing heads its two coefficients Eta-inst and
      // X-inst. The Gaussian part comes back as a width and is squared for GGI.
      Calc_Voigt_Breadths(std::sqrt(h2), irf.X[w] + irf.Y[w] * x, g, l);
      refl.GGI(r, n) = g * g;
      refl.CCI(r, n) = l;
    }
    // The asymmetry terms come from the first table entry alone, so they are the same for all
    // reflections of the pattern.
    if (irf.Asym_From_IRF) {
      refl.SL_I(r, n) = irf.Tab_SL[1];
      refl.DL_I(r, n) = irf.Tab_DL[1];
    }
    return;
  }
  if (res == 4 || res == 8) {
    int i = 0;
    float f = 0.0f;
    if (!Table_Position(irf, x, i, f)) return;
    // The width is interpolated first and squared afterwards, which is not the same as
    // interpolating squares: halfway between 0.2 and 0.4 this gives 0.3^2 = 0.09 and not 0.10.
    const float g = At(irf.Tab_G, i, f);
    refl.GGI(r, n) = g * g;
    refl.CCI(r, n) = At(irf.Tab_L, i, f);
    if (res == 8) {
      refl.SL_I(r, n) = At(irf.Tab_SL, i, f);
      refl.DL_I(r, n) = At(irf.Tab_DL, i, f);
    }
  }
}

// Looks up the table by d. The flags decide which columns are replaced, and quantities without a
// table keep the values they had before the call.
void Interpolate_Resolution_Table(int n, int r, float d) {
  const IRF_Type& irf = IRF[n];
  int i = 0;
  float f = 0.0f;
  if (!Table_Position(irf, d, i, f)) return;
  Refl_Arrays_Type& refl = Refl_Arrays;
  if (irf.SigGam_Table) {
    refl.GGI(r, n) = At(irf.Tab_G, i, f);
    refl.CCI(r, n) = At(irf.Tab_L, i, f);
  }
  if (irf.AlfBet_Table) {
    refl.ALFI(r, n) = At(irf.Tab_Alpha, i, f);
    refl.BETI(r, n) = At(irf.Tab_Beta, i, f);
  }
  // The shift shares SL_I with the asymmetry term that Calc_Instrumental_Widths stores there, so
  // whoever reads SL_I must know which of the two applies.
  if (irf.Shift_Table) refl.SL_I(r, n) = At(irf.Tab_Shift, i, f);
}

// Besides printing, this changes the record: for time of flight it zeroes the polynomial terms
// that a table replaces. It therefore has to run before those terms are used in a calculation.
// Tables for Res 4 and 8 are listed first and return early, then time of flight, then the
// remaining kinds.
void Write_Resolution_Listing(int n) {
  const PCR_Pattern_Type& pattern = PCR_Patterns[n];
  IRF_Type& irf = IRF[n];
  std::string name = Resolution_File(n);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  Write(" => Instrumental Resolution read from file: " + name);
  Write(" => Title of data: " + Resolution_Reader.Title);
  Write("");
  Write_Values("(a,i4,a,i4)", " => The resolution function is IRESOL:", pattern.Res, " for profile function #",
               pattern.Npr);
  Write("    Input resolution parameters:");
  const int res = pattern.Res;
  const int uni = pattern.Uni;
  const int nt = std::min(irf.N_Table, IRF_Table_Capacity);
  auto t = [](const quellix::Slots<float, IRF_Table_Capacity>& a, int i) { return a[i]; };
  if (res == 4 || res == 8) {
    if (uni == Uni_Energy) {
      Write(" => The resolution function is for Energy Dispersive mode");
      Write_Values("(a,f10.5)", " =>    Zero-inst: ", irf.Zero_i);
      Write(" |");
      // In energy mode Dtt1_i and Dtt2_i carry the linear and quadratic terms of the energy scale.
      // With Zero 1, StE1 2 and StE2 0.5, S = 2 gives 1 + 4 + 2 = 7.
      Write_Values("(a,f10.5)", " =>    StE1-inst: ", irf.Dtt1_i);
      Write("  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * S^2");
      Write_Values("(a,f10.5)", " =>    StE2-inst: ", irf.Dtt2_i);
      Write(" |");
    }
    Write("");
    if (res == 4) {
      Write("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW");
      Write("");
      for (int i = 1; i <= nt; ++i)
        Write_Values("(f12.4,4x,f12.6,3x,f12.6)", t(irf.Tab_X, i), t(irf.Tab_G, i), t(irf.Tab_L, i));
    } else {
      Write("   2-Theta/Energy    Gaussian-HW   Lorentzian-HW      S_L(ins)    D_L(ins)");
      Write("");
      for (int i = 1; i <= nt; ++i)
        Write_Values("(f12.4,2x,4(2x,f12.6))", t(irf.Tab_X, i), t(irf.Tab_G, i), t(irf.Tab_L, i), t(irf.Tab_SL, i),
                     t(irf.Tab_DL, i));
    }
    Write(" ");
    return;
  }
  if (uni == Uni_TOF) {
    // A tabulated term replaces its polynomial: the polynomial is set to zero whenever a
    // table is in use, whatever the kind of resolution and profile, so nothing is counted twice.
    const bool tables = irf.AlfBet_Table || irf.SigGam_Table;
    // Used by both layouts below. It prints the terms as they were read, which works only because
    // the clearing is left until after the printing.
    auto sigma_gamma_lines = [&]() {
      Write("");
      Write("        Sig2_i        Sig1_i        Sig0_i");
      Write_Values("(3f14.5)", irf.Sig2_i, irf.Sig1_i, irf.Sig0_i);
      Write("");
      Write("      Gamma2_i      Gamma1_i      Gamma0_i");
      Write_Values("(3f14.5)", irf.Gamma2_i, irf.Gamma1_i, irf.Gamma0_i);
    };
    // Each flag clears its own group: the six sigma and gamma terms or the four alpha and beta
    // terms. A group without a table stays in force.
    auto clear_table_terms = [&]() {
      if (irf.SigGam_Table) irf.Sig2_i = irf.Sig1_i = irf.Sig0_i = irf.Gamma2_i = irf.Gamma1_i = irf.Gamma0_i = 0.0f;
      if (irf.AlfBet_Table) irf.Alpha0_i = irf.Beta0_i = irf.Alpha1_i = irf.Beta1_i = 0.0f;
    };
    if (res == 5) {
      Write("");
      Write("        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i");
      Write_Values("(4f14.5)", irf.Dtt1_i, irf.Dtt2_i, irf.TwoThetaBank, irf.Zero_i);
      sigma_gamma_lines();
      if (pattern.Npr == Npr_TOF_Ikeda_Carpenter) {
        Write("");
        Write("      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i");
      }
      if (pattern.Npr != Npr_TCH) {
        // The case with both tables must be tested first, since either of the single tests would
        // also accept it and leave out half of the columns. The shift column is listed in this
        // case only.
        if (irf.AlfBet_Table && irf.SigGam_Table) {
          Write("");
          Write("      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:");
          Write("          d-spacing           Sigma          Gamma           Alpha           Beta       Shift(us)");
          for (int i = 1; i <= nt; ++i)
            Write_Values("(f19.5,5(2x,f14.6))", t(irf.Tab_X, i), t(irf.Tab_G, i), t(irf.Tab_L, i), t(irf.Tab_Alpha, i),
                         t(irf.Tab_Beta, i), t(irf.Tab_Shift, i));
          Write(" ");
          // The text announces what clear_table_terms does further down; at this moment the
          // coefficients still have their old values.
          Write("  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to zero! ");
          Write(
              "  The calculation of the instrumental parameters are done by interpolating the above  values for each reflection");
        } else if (irf.AlfBet_Table) {
          Write("");
          Write("      Variation of alpha and beta decay parameters with d-spacing:");
          Write("          d-spacing          Alpha            Beta");
          for (int i = 1; i <= nt; ++i)
            Write_Values("(f19.5,2(2x,f14.6))", t(irf.Tab_X, i), t(irf.Tab_Alpha, i), t(irf.Tab_Beta, i));
          Write(" ");
          Write("  The instrumental coefficients: Alfa0_i, Beta0_i, Alfa1_i & Beta1_i have been put to zero! ");
          Write(
              "  The calculation of the instrumental Alpha and Beta are done by interpolating the above  values for each reflection");
        } else if (irf.SigGam_Table) {
          Write("");
          Write("      Variation of Sigma and Gamma FWHM parameters with d-spacing:");
          Write("          d-spacing          Sigma            Gamma");
          for (int i = 1; i <= nt; ++i)
            Write_Values("(f19.5,2(2x,f14.6))", t(irf.Tab_X, i), t(irf.Tab_G, i), t(irf.Tab_L, i));
          Write(" ");
          Write("  The instrumental coefficients: sig_i and gamma_i have been put to zero! ");
          Write(
              "  The calculation of the instrumental Sigma and Gamma are done by interpolating the above  values for each reflection");
        } else {
          Write("");
          Write("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
          Write_Values("(4f14.5)", irf.Alpha0_i, irf.Beta0_i, irf.Alpha1_i, irf.Beta1_i);
          Write("");
        }
      }
    } else if (res == 6) {
      Write("");
      Write("        Dtt1_i  TwoThetaBank");
      Write_Values("(2f14.5)", irf.Dtt1_i, irf.TwoThetaBank);
      Write("");
      Write("       Dtt1t_i       Dtt2t_i      xcross_i      wcross_i");
      Write_Values("(4f14.5)", irf.Dtt1t_i, irf.Dtt2t_i, irf.xcross_i, irf.wcross_i);
      sigma_gamma_lines();
      Write("");
      Write("      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i");
      Write_Values("(4f14.5)", irf.Alpha0_i, irf.Beta0_i, irf.Alpha1_i, irf.Beta1_i);
      Write("");
      Write("");
      Write("     Alpha0t_i      Beta0t_i     Alpha1t_i      Beta1t_i");
      Write_Values("(4f14.5)", irf.Alpha0t_i, irf.Beta0t_i, irf.Alpha1t_i, irf.Beta1t_i);
      Write("");
    }
    // Placed outside the branches on Res and Npr, so the terms are cleared even where no table was
    // printed, as for Npr_TCH.
    if (tables) clear_table_terms();
    if (irf.Range_From_IRF) {
      Write("");
      Write_Values("(a,f12.2,a,f12.2,a)", "  => Time of flight limited to the range: [", irf.Tofmin_i, " , ",
                   irf.Tofmax_i, "] microseconds");
    }
    return;
  }
  // Reached only without a width table and outside time of flight. The energy scale uses the same
  // fields as in the table listing above.
  if (uni == Uni_Energy) {
    Write(" => The resolution function is for Energy Dispersive mode");
    Write_Values("(a,f10.5,a)", " =>    Zero-inst: ", irf.Zero_i, " |");
    Write_Values("(a,f10.5,a)", " =>    StE1-inst: ", irf.Dtt1_i,
                 "  > En = Zero-inst + StE1_inst * S + StE2_inst * S^2");
    Write_Values("(a,f10.5,a)", " =>    StE2-inst: ", irf.Dtt2_i, " |");
    Write("    The U,V,W parameters correspond to HG^2 = U * En^2 + V * En + W");
    Write("    The X,Y,Z parameters correspond to HL = X * En + Y  (Z is not used)");
    if (pattern.Npr == Npr_TCH) Write("    Strains affect U and Sizes affect W in energy space");
  }
  Write("");
  // For this kind the fourth and fifth columns are X and Y under other headings, and Z is not
  // printed because the calculation does not use it.
  if (res == -1) {
    Write("   U-inst    V-inst     W-inst     Eta-inst    X-inst   ");
    for (int k = 1; k <= 2; ++k) Write_Values("(5f11.5)", irf.U[k], irf.V[k], irf.W[k], irf.X[k], irf.Y[k]);
  } else {
    Write("     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst");
    // One row for each of the two coefficient sets, in the order in which Calc_Instrumental_Widths
    // selects them by k.
    for (int k = 1; k <= 2; ++k) Write_Values("(6f11.5)", irf.U[k], irf.V[k], irf.W[k], irf.X[k], irf.Y[k], irf.Z[k]);
  }
  Write("");
}

}  // namespace tarnvale
