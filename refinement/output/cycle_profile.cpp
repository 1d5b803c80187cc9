// Shifts, guards, cell and listings of the profile and global parameters of a phase in a pattern.
#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/cell_from_metric.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "output/cycle_listing.h"
#include "output/shift_limits.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "pcr/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

int Parameter_Number(float aux) { return static_cast<int>(std::lround(aux)); }

// The cycle in which each phase's propagation vectors were last shifted: a phase shared by
// several patterns moves its vectors once per cycle, in the call of its first pattern.
quellix::Slots<int, PCR_Max_Phases> Kvec_Shift_Cycle{};
int Kvec_Cycle_Stamp = 0;

// K is equivalent to -K when 2K is a reciprocal-lattice vector.
bool Kvec_Equivalent_To_Minus(const Vec3f& k) {
  for (float c : k) {
    const float twice = 2.0f * c;
    if (std::fabs(twice - std::round(twice)) > 1.0e-5f) return false;
  }
  return true;
}

void Warn(const char* text) {
  Write_Screen_Message(text);
  Write_Format_To_Unit(Listing_Unit, "(A)", text);
}

// Slot guards after a direct addition (step 1a): value, sigma and the halved multiplier.
void Slot_Guards(int phase, int k, int pattern, float& value) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int npr = ph.Npr[pattern];
  auto& w = Profile_Work;
  auto fire = [&](float v, float sigma, const char* text) {
    value = v;
    w.PAR_SIG[k] = sigma;
    PAR_Code(phase, k, pattern) *= 0.5f;
    Warn(text);
  };
  if (value >= 0.0f) return;
  if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == 15) {
    fire(0.0001f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == 33) {
    fire(0.00001f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
  } else if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == 16) {
    fire(0.0001f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if (pat.Uni == Uni_TOF && pat.Iabscor == 4 && k == 41) {
    fire(0.0001f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if (pat.Uni == Uni_TOF && pat.Res == 0 && k == 47) {
    fire(value - w.PAR_SHIFT[47], 0.0f,
         " WARNING, Lorentzian gamma-1 < 0, fixed to previous value: Multiplier divided by 2");
  } else if (pat.Uni == Uni_TOF && pat.Res == 0 && k == 4) {
    fire(value - w.PAR_SHIFT[4], 0.0f,
         " WARNING, Gaussian sigma-1 < 0, fixed to previous value: Multiplier divided by 2");
  }
}

void Global_Guards(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  auto halve = [&](int k) { PAR_Code(phase, k, pattern) *= 0.5f; };
  if (std::abs(ph.Irf[pattern]) == Irf_Integrated) {
    static const int scale_slots[] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                      26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    for (int s : scale_slots) {
      if (PAR(phase, s, pattern) >= 0.0f) continue;
      PAR(phase, s, pattern) = 1.0e-10f;
      halve(s);
      Write_Message_Value(" WARNING, Negative Scale factor number:", s == 12 ? 6 : s, 0.0f, 1);
      Write_Screen_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
      Write_Format_To_Unit(Listing_Unit, "(A)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
    }
    return;
  }
  if (PAR(phase, 1, pattern) < 0.0f) {
    PAR(phase, 1, pattern) = 1.0e-10f;
    halve(1);
    Write_Message_Value(" WARNING, Negative Scale factor for phase:", phase, 0.0f, 1);
    Write_Screen_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
    Write_Format_To_Unit(Listing_Unit, "(A)", " WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  }
  if (pat.Uni == Uni_TOF) {
    if (PAR(phase, 17, pattern) < 0.0f) {
      PAR(phase, 17, pattern) = 0.0001f;
      halve(17);
      Write_Message_Value(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
      Write_Screen_Message(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      Write_Format_To_Unit(Listing_Unit, "(A)", " WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (pat.Iabscor == 4 && PAR(phase, 41, pattern) < 0.0f) {
      PAR(phase, 41, pattern) = 0.0001f;
      halve(41);
      Write_Screen_Message(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      Write_Format_To_Unit(Listing_Unit, "(A)", " WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  if (PAR(phase, 13, pattern) < 0.0f) {
    PAR(phase, 13, pattern) = 0.0f;
    halve(13);
    Warn(" WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (PAR(phase, 13, pattern) > 1.0f) {
    PAR(phase, 13, pattern) = 1.0f;
    halve(13);
    Warn(" WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  if (pat.Nor == Nor_March_Dollase && PAR(phase, 12, pattern) < 0.0f) {
    PAR(phase, 12, pattern) = 1.0f;
    halve(12);
    Warn(" WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// Step 6: the cell from the refined metric, its volume and the rebuilt cell record.
void Rebuild_Cell(int phase, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  auto& w = Profile_Work;
  Metric_Matrix6 cov{};
  Cell_Values6 cell{};
  for (int n = 1; n <= 6; ++n) cell[n] = ph.Cell_Pattern(n, pattern);
  Get_Cell_From_Metric(pattern, cov, cell, phase);
  for (int n = 1; n <= 6; ++n) {
    w.NEW_CELL[n] = cell[n];
    for (int m = 1; m <= 6; ++m) w.CELL_COV[n][m] = cov[n][m];
  }
  for (int n = 4; n <= 6; ++n) {
    float& a = w.NEW_CELL[n];
    if (std::fabs(a - 90.0f) < 2.0e-5f) a = 90.0f;
    if (std::fabs(a - 120.0f) < 2.0e-5f) a = 120.0f;
  }
  for (int n = 1; n <= 6; ++n) {
    w.PAR_SHIFT[5 + n] = w.NEW_CELL[n] - ph.Cell_Pattern(n, pattern);
    ph.Cell_Pattern(n, pattern) = w.NEW_CELL[n];
  }
  const int laue = ph.Magnetic.Laue;
  const bool hexagonal = laue >= 8 && laue <= 12;
  auto store = [&](int slot, int n) {
    const int i = Parameter_Number(PAR_Aux(phase, slot, pattern));
    if (i <= 0) return;
    Refined_Params.VALX[i] = w.NEW_CELL[n];
    Refined_Params.SVALX[i] = w.CELL_COV[n][n];
  };
  if (hexagonal) {
    store(6, 1);
    store(8, 3);
  } else {
    for (int n = 1; n <= 6; ++n) store(5 + n, n);
  }
  const float a = w.NEW_CELL[1], b = w.NEW_CELL[2], c = w.NEW_CELL[3];
  const float ca = quellix::math::Cos_Deg(w.NEW_CELL[4]), cb = quellix::math::Cos_Deg(w.NEW_CELL[5]),
              cg = quellix::math::Cos_Deg(w.NEW_CELL[6]);
  const float root = std::sqrt(std::max(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  const float v = a * b * c * root;
  auto& vol = PH_VOL[phase][pattern];
  auto rel = [&](int n, float x) {
    const float s = w.CELL_COV[n][n];
    return x != 0.0f ? s * s / (x * x) : 0.0f;
  };
  // The volume of the phase in the pattern follows the refined cell: the next cycle and the final
  // output (weight fractions, summary, sequential results) read it.
  vol[1] = v;
  vol[2] = (rel(1, a) + rel(2, b) + rel(3, c)) * v * v;
  vol[3] = w.PAR_SIG[1] * w.PAR_SIG[1];
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {w.NEW_CELL[4], w.NEW_CELL[5], w.NEW_CELL[6]}, ph.Phase_Cell,
                                             "A");
  for (int n = 0; n < 3; ++n) {
    ph.Phase_Cell.Lengths_Sigma[n] = w.CELL_COV[n + 1][n + 1];
    ph.Phase_Cell.Angles_Sigma[n] = hexagonal ? 0.0f : w.CELL_COV[n + 4][n + 4];
  }
}

// Listing steps A, B, F, G, H, I of the pair.
void List_Main_Blocks(int phase, int pattern, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const auto& w = Profile_Work;
  const bool irf4 = std::abs(ph.Irf[pattern]) == Irf_Integrated;
  const bool tof = pat.Uni == Uni_TOF;
  auto value = [&](int k) { return PAR(phase, k, pattern); };
  auto& values = quellix::system::detail::Value_Scratch();
  auto triple = [&](int k) {
    values.emplace_back(value(k));
    values.emplace_back(w.PAR_SHIFT[k]);
    values.emplace_back(w.PAR_SIG[k]);
  };
  auto pair = [&](int k) {
    values.emplace_back(value(k));
    values.emplace_back(w.PAR_SIG[k]);
  };
  const char* header =
      irf4 ? " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#" : " ==> PROFILE PARAMETERS FOR PATTERN#";
  if (list_out) Write_Format_To_Unit(Listing_Unit, "(/,A,I3)", header, pattern);
  if (list_sum) Write_Format_To_Unit(Summary_Unit, "(/,A,I3)", header, pattern);

  if (list_out && (ph.Str != Str_Profile_Strain || !irf4)) {
    std::string format;
    if (!tof) {
      format = ph.Str == Str_Profile_Strain
                   ? "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F10.6/"
                   : "(/' => Overall scale factor: ',3F16.9/' => Eta(p-Voigt) or m(Pearson VII): ',3F12.6/";
      format +=
          "' => Overall tem. factor: ',3f12.6/' => Halfwidth parameters: ',/,3(5X,3F12.6,/),"
          "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/),"
          "' => Asymmetry parameters: ',/,4(5X,3F12.6,/),' => X and Y parameters: ',/,2(5X,3F12.6,/),";
      if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters: ',/,3(5x,3F12.6,/),";
      format += "' => Size   parameters (G,L): ',2(/5x,3F12.6) )";
    } else {
      format =
          "(/' => Overall scale factor: ',3F16.9/' => T.O.F. extinct. parameter : ',3F12.6/"
          "' => Overall tem. factor: ',3f12.6/' => T.O.F. FWHM: sig2,sig1,sig0: ',/,3(5X,3F12.6,/),"
          "' => Cell parameters: ',/,6(4x,3F12.6,/),' => Preferred orientation: ',/,2(5X,3F12.6,/),"
          "' => T.O.F. shape a0,b0,a1,b1/kappa: ',/,4(5X,3F12.6,/),' => Xtof and Ytof parameters: ',/,2(5X,3F12.6,/),";
      if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters s2,s1,s0: ',/,3(5X,3F12.6,/),";
      format += "' => Size   parameters z1,z0: ',2(/5X,3F12.6) )";
    }
    values.clear();
    for (int k : {1, 17, 2, 3, 4, 5}) triple(k);
    for (int n = 1; n <= 6; ++n) {
      values.emplace_back(w.NEW_CELL[n]);
      values.emplace_back(w.PAR_SHIFT[5 + n]);
      values.emplace_back(w.CELL_COV[n][n]);
    }
    for (int k : {12, 13, 14, 35, 36, 37, 15, 16}) triple(k);
    if (ph.Str == Str_Profile_Strain) {
      for (int k : {18, 19, 20}) triple(k);
    }
    triple(34);
    triple(51);
    quellix::system::Write_Format_Unit(Listing_Unit, format, values);
    if (ph.Str == Str_Profile_Strain && !irf4) {
      if (ph.Npr[pattern] == Npr_Split_PV) {
        values.clear();
        for (int k = 46; k <= 50; ++k) triple(k);
        quellix::system::Write_Format_Unit(Listing_Unit, "(' => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ',5(/5X,3F12.6))",
                                           values);
      } else if (tof) {
        values.clear();
        for (int k = 46; k <= 49; ++k) triple(k);
        quellix::system::Write_Format_Unit(
            7,
            "(/' => T.O.F. FWHM: GAM2,GAM1,GAM0: ',/,3(5X,3F12.6,/),' => STRAIN PARAMETER  LSTR : ',/,(5X,3F12.6,/) )",
            values);
      }
    }
  }
  const int npr = ph.Npr[pattern];
  const bool shape_pair = npr == Npr_Triple_PV || npr > 6;
  if (list_out && !irf4 && shape_pair) {
    const char* title = tof              ? " => Absorption parameters: "
                        : npr == Npr_TCH ? " => Further shape parameters (S_L and D_L): "
                                         : " => Further shape parameters : ";
    values.clear();
    values.emplace_back(title);
    triple(41);
    triple(42);
    quellix::system::Write_Format_Unit(Listing_Unit, "(A,2(/,5X,3F10.6))", values);
  }
  if (irf4) List_Integrated_Intensity_Phase(phase, pattern, list_out, list_sum);
  // Propagation vectors in the listing file.
  const int nvk = std::min(ph.Nvk, Max_Vector_Slots);
  if (nvk > 0 && list_out) {
    bool first = true;
    for (int j = 1; j <= nvk; ++j) {
      const bool minus_k = Kvec_Equivalent_To_Minus(ph.Magnetic.Kvec[j]);
      if (!(j <= nvk / 2 || !minus_k)) continue;
      if (first)
        Write_Format_To_Unit(Listing_Unit, "(/,35X,A)",
                             "Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz");
      first = false;
      const Vec3f& k = ph.Magnetic.Kvec[j];
      const Vec3f& dk = w.Kvec_Shift[j];
      const Vec3f& sk = w.Kvec_Sigma[j];
      const char* tail = std::abs(ph.Jbt) == Jbt_Conical ? " "
                         : minus_k                       ? " -> K equivalent to -K "
                                                         : " -> K non-equivalent to -K (1/2 * Fourier_C)";
      Write_Format_To_Unit(Listing_Unit, "(A,I3,A,3(3F8.4,1X),A)", " => Propagation Vector", j, " [K]=", k[0], dk[0],
                           sk[0], k[1], dk[1], sk[1], k[2], dk[2], sk[2], quellix::strings::Fit_Text(tail, 50));
    }
  }
  if (list_sum && !irf4) {
    Write_Format_To_Unit(Summary_Unit, "(/,A)", " => Cell parameters      :");
    values.clear();
    for (int n = 1; n <= 6; ++n) {
      values.emplace_back(w.NEW_CELL[n]);
      values.emplace_back(w.CELL_COV[n][n]);
    }
    quellix::system::Write_Format_Unit(Summary_Unit, "(1(27X,2F10.5))", values);
    Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    if (PCR.Rpa > 0) {
      Write_Format_To_Unit(Rpa_Unit, "(A,6F10.5)", "CELL ", w.NEW_CELL[1], w.NEW_CELL[2], w.NEW_CELL[3], w.NEW_CELL[4],
                           w.NEW_CELL[5], w.NEW_CELL[6]);
      Write_Format_To_Unit(Rpa_Unit, "(A,6F10.5)", "SIGM ", w.CELL_COV[1][1], w.CELL_COV[2][2], w.CELL_COV[3][3],
                           w.CELL_COV[4][4], w.CELL_COV[5][5], w.CELL_COV[6][6]);
      Write_Format_To_Unit(Rpa_Unit, "(A,I5)", "NNVK ", ph.Nvk);
    }
    if (nvk != 0) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Propagation vectors [K]:");
      for (int j = 1; j <= nvk; ++j) {
        const Vec3f& k = ph.Magnetic.Kvec[j];
        const Vec3f& sk = w.Kvec_Sigma[j];
        const bool minus_k = Kvec_Equivalent_To_Minus(k);
        const char* tail = std::abs(ph.Jbt) == Jbt_Conical ? " "
                           : minus_k                       ? " K equivalent to -K "
                                                           : "K non-equivalent to -K (1/2 * Fourier_C)";
        Write_Format_To_Unit(Summary_Unit, "(I5,3F10.5,' ->',A,/,5X,3F10.5)", j, k[0], k[1], k[2],
                             quellix::strings::Fit_Text(tail, 50), sk[0], sk[1], sk[2]);
        if (PCR.Rpa > 0)
          Write_Format_To_Unit(Rpa_Unit, "(A,I2,3F10.5,/,A,3F10.5)", "VECK", j, k[0], k[1], k[2], "SIGM ", sk[0], sk[1],
                               sk[2]);
      }
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
    std::string format;
    if (!tof) {
      format =
          "(' => overall scale factor : ',2F16.9/,' => Eta(p-v) or m(p-vii) : ',2F10.5/,"
          "' => Overall tem. factor  : ',2F10.5/,' => Halfwidth parameters : ',2F10.5/2(27X,2F10.5,/),"
          "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => Asymmetry parameters : ',2F10.5/3(27X,2F10.5,/),"
          "' => X and y parameters   : ',2F10.5/27X,2F10.5/,";
      if (ph.Str == Str_Profile_Strain) format += "' => Strain parameters    : ',2F10.5/2(27X,2F10.5,/),";
      format += "' => Size parameters (G,L): ',2F10.5/27X,2F10.5)";
    } else {
      format =
          "(' => Overall scale factor : ',2F16.9/,' => T.O.F. extinction    : ',2F10.5/,"
          "' => Overall tem. factor  : ',2F10.5/,' => T.O.F. FWHM sig-2,1,0: ',2F10.5/2(27X,2F10.5,/),"
          "' => Preferred orientation: ',2F10.5/27X,2F10.5/,' => T.O.F.   a0,b0,a1,b1 : ',2F10.5/3(27X,2F10.5,/),"
          "' => Xtof and ytof params : ',2F10.5/27X,2F10.5/,";
      if (ph.Str == Str_Profile_Strain) format += "' => Strain par. s2,s1,s0 : ',2F10.5/2(27X,2F10.5/),";
      format += "' => Size parameters z1,z0: ',2F10.5/27X,2F10.5)";
    }
    values.clear();
    for (int k : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) pair(k);
    if (ph.Str == Str_Profile_Strain) {
      for (int k : {18, 19, 20}) pair(k);
    }
    pair(34);
    pair(51);
    quellix::system::Write_Format_Unit(Summary_Unit, format, values);
    if (PCR.Rpa > 0) {
      values.clear();
      for (int k : {1, 17, 2, 3, 4, 5, 12, 13, 14, 35, 36, 37, 15, 16}) pair(k);
      if (ph.Str == Str_Profile_Strain) {
        for (int k : {18, 19, 20, 34, 51}) pair(k);
      }
      quellix::system::Write_Format_Unit(
          2,
          "('SCAL ',2F14.9/, 'SHAP ',2F9.5/,'BOVE ',2F9.4/, 'HUVW ',6F9.4/, 'PREF ',4F9.4/, "
          "'ASYM ',8F9.4/,'XYPA ',4F9.4/, 'STRA ',6F9.4/,'SIZE ',4F9.4)",
          values);
    }
    if (ph.Str == Str_Profile_Strain) {
      if (ph.Npr[pattern] == Npr_Split_PV) {
        values.clear();
        for (int k = 46; k <= 50; ++k) pair(k);
        quellix::system::Write_Format_Unit(Summary_Unit,
                                           "(' => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ',5(/27X,2F10.5) )", values);
      } else if (tof) {
        values.clear();
        for (int k = 46; k <= 49; ++k) pair(k);
        quellix::system::Write_Format_Unit(
            8, "(/' => T.O.F. FWHM gam-2,1,0: ',2F10.5/2(27X,2F10.5/),' => Strain parameter LSTR: ',2F10.5 )", values);
      }
    }
  }
  if (list_sum && !irf4 && shape_pair) {
    values.clear();
    values.emplace_back(tof ? " => Absorption parameters: " : " => Add. shape parameters: ");
    pair(41);
    pair(42);
    quellix::system::Write_Format_Unit(Summary_Unit, "(/,A,/,2(27X,2F10.5,/),/)", values);
  }
  // Phase-dependent shifts.
  if (ph.Ph_Shift[pattern] != 0) {
    const char* labels[] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
      for (int k = 95; k <= 97; ++k) {
        Write_Format_To_Unit(Listing_Unit, "(A,3F14.6)", labels[k - 95], value(k), w.PAR_SHIFT[k], w.PAR_SIG[k]);
      }
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,/,A)", " =>  Phase-dependent shift parameters ");
      for (int k = 95; k <= 97; ++k)
        Write_Format_To_Unit(Summary_Unit, "(A,2F14.6)", labels[k - 95], value(k), w.PAR_SIG[k]);
    }
  }
}

}  // namespace

void List_Cycle_Profile_Parameters(int pattern, int phase, int& NPOUT, bool list_out, bool list_sum) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  auto& w = Profile_Work;
  const auto& rp = Refined_Params;
  // Step 1: every slot.
  for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
    const int i = Parameter_Number(PAR_Aux(phase, k, pattern));
    if (!Valid_Parameter(i)) {
      w.PAR_SIG[k] = 0.0f;
      w.PAR_SHIFT[k] = 0.0f;
      continue;
    }
    const float m = PAR_Code(phase, k, pattern);
    w.PAR_SIG[k] = Refined_Sigma(i, m);
    w.PAR_SHIFT[k] = PCR.R_pr * m * rp.VX[i];
    float& value = PAR(phase, k, pattern);
    if (PCR.Nre != 0 && i <= PCR.Num_Refined) {
      Apply_Shift_With_Limits(value, w.PAR_SHIFT[k], m, i, NPOUT);
    } else {
      value += w.PAR_SHIFT[k];
      Slot_Guards(phase, k, pattern, value);
    }
    Record_Refined_Value(i, value, w.PAR_SIG[k], w.PAR_SHIFT[k], m);
  }
  // Step 2: further parameters of pattern 1, held within their amplitude limits.
  if (pattern == 1) {
    for (int e = 1; e <= ph.Furth && 97 + e <= PCR_Max_Profile_Parameters; ++e) {
      float& v = PAR(phase, 97 + e, 1);
      const bool nuclear = e <= ph.N_Amplitudes;
      if (nuclear && ph.Max_Amplitude_Given) v = std::clamp(v, -ph.Max_Amplitude, ph.Max_Amplitude);
      if (!nuclear && ph.Max_Mag_Amplitude_Given) v = std::clamp(v, -ph.Max_Mag_Amplitude, ph.Max_Mag_Amplitude);
      List_Further_Parameter(phase, e, list_out, list_sum);
    }
  }
  // Step 4: the guards of the pair.
  Global_Guards(phase, pattern);
  // Step 5: propagation vectors, shifted once per cycle whatever the number of patterns.
  const int nvk = std::min(ph.Nvk, Max_Vector_Slots);
  if (nvk > 0) {
    const bool first_call = Kvec_Shift_Cycle[phase] != Kvec_Cycle_Stamp;
    for (int j = 1; j <= nvk; ++j) {
      for (int c = 0; c < 3; ++c) {
        const int i = Parameter_Number(ph.Magnetic.Kvec_Par[j][c]);
        float& shift = w.Kvec_Shift[j][c];
        float& sigma = w.Kvec_Sigma[j][c];
        if (!Valid_Parameter(i)) {
          shift = sigma = 0.0f;
          continue;
        }
        const float m = ph.Magnetic.Kvec_Code[j][c];
        sigma = std::sqrt(std::fabs(rp.RJAC(i, i)));
        shift = PCR.R_pr * m * rp.VX[i];
        if (!first_call) continue;
        float& value = ph.Magnetic.Kvec[j][c];
        if (PCR.Nre != 0 && i <= PCR.Num_Refined) {
          Apply_Shift_With_Limits(value, shift, m, i, NPOUT);
        } else {
          value += shift;
        }
        Record_Refined_Value(i, value, sigma, shift, m);
      }
    }
    Kvec_Shift_Cycle[phase] = Kvec_Cycle_Stamp;
  }
  // Step 6: the cell.
  Rebuild_Cell(phase, pattern);
  // Step 7: the listings, the guards of the multi-axial preferred orientation among them.
  List_Main_Blocks(phase, pattern, list_out, list_sum);
  Multi_Axial_Guards(phase, pattern);
  List_Multi_Axial_And_Microstructure(phase, pattern, list_out, list_sum);
}

// A new cycle listing starts: propagation vectors may move again.
void Next_Profile_Cycle() { ++Kvec_Cycle_Stamp; }

}  // namespace tarnvale
