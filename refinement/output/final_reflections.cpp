// The reflection listings of the final output: the table of each phase in .out, the Hkl and Fou
// reflection files, the per-phase reflection file of a profile-matching phase, the .sav records,
// the TOF look-up rows and the microstructure file, with the sums of the R-factors.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/phase_r_factors.h"
#include "cycle/sx_intensities.h"
#include "data/int_file_format.h"
#include "output/sx_final_files.h"
#include "output/cycle_listing.h"
#include "output/exchange_files.h"
#include "output/final_output.h"
#include "output/final_writers.h"
#include "cycle/laue_r_factors.h"
#include "output/laue_final_files.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"
#include "math/trigonometry.h"

namespace tarnvale {

using quellix::system::Format_Value;
using quellix::system::Write_Format_To_Unit;
namespace qs = quellix::strings;

const char* Hkl4_Format(bool vectors) { return vectors ? "(4i4,2f12.4,i4,3f8.0)" : "(3i4,2f12.4,i4,3f8.4)"; }

// The layout of one record of that file: the observed intensity and its sigma in the decimals
// that keep them in their twelve columns (an intensity of 1e7 was stars, one of 0.00001 was 0).
std::string Hkl4_Record_Format(bool vectors, float iobs, float sigma) {
  std::string format = vectors ? "(4i4," : "(3i4,";
  format += Int_Record_Real_Descriptor(iobs, 12, 4, Int_Real_Kind::Observation);
  format += ',';
  format += Int_Record_Real_Descriptor(sigma, 12, 4, Int_Real_Kind::Observation);
  format += vectors ? ",i4,3f8.0)" : ",i4,3f8.4)";
  return format;
}

namespace {

bool Refined_Job(int job) {
  return job == Job_Neutron_TOF || job == Job_Xray || job == Job_Neutron || job == Job_Electron;
}

// The head and line layout of a phase's .out table.
struct Table_Layout {
  std::vector<const char*> Head;
  const char* Format;
  int Kind;  // which value list the layout takes
  bool Legend = false;
};

Table_Layout Choose_Layout(int npr, int nvk, int jbt, int uni) {
  const bool nm = std::abs(jbt) == Jbt_Nuclear_Magnetic;
  if (npr == Npr_Split_PV) {
    if (nvk != 0)
      return {{"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
               "      Icalc       Iobs      Sigma    HwL     HwR     ETAL",
               "     ETAR     H1      H2      H3      d-hkl     CORR"},
              "(1x,i6,i4,3x,3i4,i5,i6,f8.4,f12.3,2f11.1,f11.3,4f8.4,3f8.4,f10.6,f14.6)",
              4};
    if (nm)
      return {{"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
               "      Icalc       Imag       Iobs      Sigma    HwL     HwR     ", "ETAL     ETAR      d-hkl     CORR"},
              "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,3f11.1,f11.3,4f8.3,f10.6,f14.6)",
              5};
    return {{"   No.  Code     H   K   L  Mult    Hw    2theta/TOF",
             "      Icalc       Iobs      Sigma    HwL     HwR     ETAL", "    ETAR       d-hkl     CORR"},
            "(1x,i6,i4,3x,3i4,i6,f8.3,f12.3,2f11.1,f11.3,4f8.3,f10.6,f14.6)",
            6};
  }
  if (npr == Npr_TCH || npr == Npr_TOF_Exp_PV || npr == Npr_TOF_Epithermal || npr == Npr_TOF_Ikeda_Carpenter) {
    // Time of flight: the intensities of a bank and the Gaussian variance of a long-d peak
    // (HwG holds sigma^2 in square microseconds) need wider fields than angles do, and every
    // label ends where its column ends, so that the lines split on blanks.
    if (uni == Uni_TOF) {
      if (nvk != 0)
        return {{"   No.  Code     H   K   L  IVK  Mult        Hw  2theta/TOF         Icalc          Iobs",
                 "         Sigma         HwG     HwL     ETA      H1      H2      H3     d-hkl          CORR"},
                "(1x,i6,i4,3x,3i4,i5,i6,f10.3,f12.3,2f14.1,f14.3,f12.3,2f8.3,3f8.4,f10.6,f14.6)",
                7};
      if (nm || jbt == -Jbt_Modes)
        return {{"   No.  Code     H   K   L  Mult        Hw  2theta/TOF         Icalc          Imag",
                 "          Iobs         Sigma         HwG     HwL     ETA     d-hkl          CORR"},
                "(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,3f14.1,f14.3,f12.3,2f8.3,f10.6,f14.6)",
                8,
                true};
      // The rise and decay coefficients of a sharp bank's short d reach hundreds per microsecond.
      return {{"   No.  Code     H   K   L  Mult        Hw  2theta/TOF         Icalc          Iobs",
               "         Sigma         HwG     HwL     ETA     d-hkl   TOF_alpha    TOF_beta          CORR"},
              "(1x,i6,i4,3x,3i4,i6,f10.3,f12.3,2f14.1,f14.3,f12.3,2f8.3,f10.6,2f12.6,f14.6)",
              9};
    }
    if (nvk != 0)
      return {{"   No.  Code     H   K   L  IVK  Mult    Hw    2theta/TOF",
               "      Icalc       Iobs      Sigma     HwG       HwL       ETA  ",
               "     H1        H2        H3        d-hkl     CORR"},
              "(1x,i6,i4,3x,3i4,i5,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,3f10.4,f10.6,f14.6)",
              7};
    if (nm || jbt == -Jbt_Modes)
      return {{"   No.  Code     H   K   L  Mult     Hw     2theta/TOF",
               "      Icalc       Imag       Iobs      Sigma     HwG       HwL     ", " ETA        d-hkl    CORR"},
              "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,3f11.1,f11.3,4f10.6,f14.6)",
              8,
              true};
    return {{"   No.  Code     H   K   L  Mult     Hw         2theta",
             "      Icalc       Iobs      Sigma      HwG     HwL       ETA       d-hkl        CORR"},
            "(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)",
            10};
  }
  if (nvk != 0)
    return {{"   No.  Code     H   K   L  IVK  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Iobs      Sigma      H1     H2    H3      d-hkl     CORR"},
            "(1x,i6,i4,3x,3i4,i5,i6,2f10.6,f12.3,2f11.1,f11.3,3f8.4,f10.6,f14.6)",
            1};
  if (nm)
    return {{"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
             "2theta/TOF     Icalc       Imag       Iobs      Sigma      d-hkl     CORR"},
            "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,3f11.1,f11.3,f10.6,f14.6)",
            2};
  return {{"   No.  Code     H   K   L  Mult      Hw      ETA/M    ",
           "2theta/TOF     Icalc       Iobs      Sigma     StrFactor^2    d-hkl       CORR"},
          "(1x,i6,i4,3x,3i4,i6,2f10.6,f12.3,2f11.1,f11.3,f16.4,f10.6,f14.6)",
          3};
}

void Table_Values(std::vector<Format_Value>& v, int kind, int n, const Final_Reflection& r) {
  v.clear();
  v.emplace_back(n);
  v.emplace_back(r.Code);
  v.emplace_back(r.H);
  v.emplace_back(r.K);
  v.emplace_back(r.L);
  const bool ivk = kind == 1 || kind == 4 || kind == 7;
  if (ivk) v.emplace_back(r.Ivk);
  v.emplace_back(r.Mult);
  auto push = [&](std::initializer_list<float> xs) {
    for (float x : xs) v.emplace_back(x);
  };
  switch (kind) {
    case 1: push({r.Hw, r.Eta, r.Position, r.Icalc, r.Iobs, r.Sigma, r.H1, r.H2, r.H3, r.D, r.Corr}); break;
    case 2: push({r.Hw, r.Eta, r.Position, r.Icalc, r.Imag, r.Iobs, r.Sigma, r.D, r.Corr}); break;
    case 3: push({r.Hw, r.Eta, r.Position, r.Icalc, r.Iobs, r.Sigma, r.F2, r.D, r.Corr}); break;
    case 4:
      push({r.Hw, r.Position, r.Icalc, r.Iobs, r.Sigma, r.Hw, r.HwL, r.Eta, r.EtaR, r.H1, r.H2, r.H3, r.D, r.Corr});
      break;
    case 5: push({r.Hw, r.Position, r.Icalc, r.Imag, r.Iobs, r.Sigma, r.Hw, r.HwL, r.Eta, r.EtaR, r.D, r.Corr}); break;
    case 6: push({r.Hw, r.Position, r.Icalc, r.Iobs, r.Sigma, r.Hw, r.HwL, r.Eta, r.EtaR, r.D, r.Corr}); break;
    case 7:
      push({r.Hw, r.Position, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, r.H1, r.H2, r.H3, r.D, r.Corr});
      break;
    case 8: push({r.Hw, r.Position, r.Icalc, r.Imag, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, r.D, r.Corr}); break;
    case 9:
      push({r.Hw, r.Position, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, r.D, r.Alpha, r.Beta, r.Corr});
      break;
    default: push({r.Hw, r.Position, r.Icalc, r.Iobs, r.Sigma, r.HwG, r.HwL, r.Eta, r.D, r.Corr}); break;
  }
}

void Write_Table_Head(const Table_Layout& layout) {
  if (layout.Legend) {
    Write_Format_To_Unit(Listing_Unit, "(a)", "");
    Write_Format_To_Unit(Listing_Unit, "(a)",
                         "    Code=0 -> pure nuclear, Code=1 -> pure magnetic, Code=2 -> nuclear and magnetic ");
  }
  std::string head;
  for (const char* h : layout.Head) head += h;
  Write_Format_To_Unit(Listing_Unit, "(a)", "");
  Write_Format_To_Unit(Listing_Unit, "(a)", head);
  if (!layout.Legend) Write_Format_To_Unit(Listing_Unit, "(a)", "");
}

void Write_Hkl_Head(int p, int k, int count) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const PCR_Phase_Type& ph = PCR_Phases[k];
  const int hkl = pat.Hkl;
  const bool vectors = ph.Nvk != 0;
  Write_Format_To_Unit(Reflection_File_Unit, "(2(a,i3),1x,a15,1x,i6,a,i8,f8.2,a)", " Pattern#", p, " Phase No.:", k,
                       qs::Fit_Text(ph.Phase_Name, 15), count, " reflections, N&T: ", count, pat.Tsamp,
                       "    (The # of eff. reflections may be lower)");
  const auto& L = ph.Phase_Cell.Lengths;
  const auto& A = ph.Phase_Cell.Angles;
  Write_Format_To_Unit(Reflection_File_Unit, "(a,6f12.5)",
                       "!  SPGR: " + std::string(qs::Trim_Right(ph.Magnetic.SpG_Symbol)) + ";  CELL: ", L[0], L[1],
                       L[2], A[0], A[1], A[2]);
  auto vector_lines = [&](const char* head_format, const char* line_format, const char* text) {
    if (text) {
      Write_Format_To_Unit(Reflection_File_Unit, head_format, text, ph.Nvk);
    } else {
      Write_Format_To_Unit(Reflection_File_Unit, head_format, ph.Nvk);
    }
    for (int j = 1; j <= ph.Nvk; ++j) {
      const Vec3f& kv = ph.Magnetic.Kvec[j];
      Write_Format_To_Unit(Reflection_File_Unit, line_format, j, kv[0], kv[1], kv[2]);
    }
  };
  switch (hkl) {
    case Powder_Hkl_List:
      Write_Format_To_Unit(Reflection_File_Unit, "(a)",
                           Refined_Job(pat.Job)
                               ? " Code h   k   l  Mult     D(A)      2T         HW          Iobs       Icalc     io-ic"
                               : "   h   k   l Mult    Intensity    S.Factor      2T         D(A)    Q(A-1 )");
      break;
    case Powder_Hkl_F2:
      Write_Format_To_Unit(Reflection_File_Unit, "(a)",
                           "   h   k   l    Mult  sinT/lamb    2T       Fwhm         F2      sf2");
      break;
    case -Powder_Hkl_F2:
      Write_Format_To_Unit(Reflection_File_Unit, "(a)", ">  h   k   l          Fwhm         F2 ");
      break;
    case Powder_Hkl_Complex_F:
    case -Powder_Hkl_Complex_F:
      Write_Format_To_Unit(Reflection_File_Unit, "(a)",
                           "   h   k   l    Mult    Freal       Fimag        2T            Intensity  Code");
      break;
    case Powder_Hkl_Observations:
      Write_Format_To_Unit(Reflection_File_Unit, "(a)", Hkl4_Format(vectors));
      Write_Format_To_Unit(Reflection_File_Unit, "(f8.4,a)", pat.Lambda1, "   0   0");
      if (vectors) vector_lines("(i4)", "(i3,3f10.5)", nullptr);
      break;
    case Powder_Hkl_F_Q_F2:
      if (vectors) {
        Write_Format_To_Unit(Reflection_File_Unit, "(a)",
                             "   h   k   l ivk Mult     S.Factor        2T             D(A)        Q(A-1)         F^2");
        vector_lines("(a,i3)", "(i3,2x,3f10.5)", " Number of propagation vectors:");
      } else {
        Write_Format_To_Unit(
            Reflection_File_Unit, "(a,f15.4)",
            "   h   k   l  Mult     S.Factor        2T             D(A)        Q(A-1)         F^2    ATZ:", ph.ATZ);
      }
      break;
    default: break;
  }
}

void Write_Hkl_Line(int p, const PCR_Phase_Type& ph, const Final_Reflection& r) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const bool vectors = ph.Nvk != 0;
  const bool tof = pat.Uni == Uni_TOF;
  const float q = r.D > 0.0f ? static_cast<float>(6.283185307179586 / r.D) : 0.0f;
  const float stl = r.D > 0.0f ? 0.5f / r.D : 0.0f;
  switch (pat.Hkl) {
    case Powder_Hkl_List:
      if (Refined_Job(pat.Job)) {
        if (vectors) {
          Write_Format_To_Unit(Reflection_File_Unit,
                               tof ? "(i3,3f8.4,i8,f9.5,2f10.3,2f9.2)" : "(i3,3f8.4,i8,f9.5,f10.3,f10.6,2f9.2)", r.Ivk,
                               r.H1, r.H2, r.H3, r.Mult, r.D, r.Position, r.Hw, r.Iobs, r.Icalc);
        } else {
          Write_Format_To_Unit(Reflection_File_Unit,
                               tof ? "(i3,3i4,i6,f10.6,2f10.3,3f9.1)" : "(i3,3i4,i6,f10.6,f10.3,f10.6,3f12.1)", r.Code,
                               r.H, r.K, r.L, r.Mult, r.D, r.Position, r.Hw, r.Iobs, r.Icalc, r.Iobs - r.Icalc);
        }
      } else if (r.Code == 1) {
        Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i5,f13.2,f12.4,f12.4,2f10.6)", r.H, r.K, r.L, r.Mult, r.Icalc,
                             r.Fcalc, r.Position, r.D, q);
      }
      break;
    case Powder_Hkl_F2:
      if (r.Code == 1)
        Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i8,f10.5,f10.4,f10.5,f12.3,f12.3)", r.H, r.K, r.L, r.Mult, stl,
                             r.Position, r.Hw, r.F2, r.Iobs);
      break;
    case -Powder_Hkl_F2:
      if (r.Code == 1) Write_Format_To_Unit(Reflection_File_Unit, "(3i4,f15.6,f15.4)", r.H, r.K, r.L, r.Hw, r.F2);
      break;
    case Powder_Hkl_Complex_F:
    case -Powder_Hkl_Complex_F:
      if (r.Code == 1)
        Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i8,3f12.4,f16.4,i5)", r.H, r.K, r.L, r.Mult, r.A, r.B,
                             r.Position, r.Icalc, r.Code);
      break;
    case Powder_Hkl_Observations:
      // The records are written in the layout that the file's own format line states.
      if (r.Code == 1) {
        const std::string format = Hkl4_Record_Format(vectors, r.Iobs, r.Sigma);
        if (vectors) {
          Write_Format_To_Unit(Reflection_File_Unit, format, r.H, r.K, r.L, r.Ivk, r.Iobs, r.Sigma, 1, 0.0f, 0.0f,
                               0.0f);
        } else {
          Write_Format_To_Unit(Reflection_File_Unit, format, r.H, r.K, r.L, r.Iobs, r.Sigma, 1, 0.0f, 0.0f, 0.0f);
        }
      }
      break;
    case Powder_Hkl_F_Q_F2:
      if (r.Code == 1) {
        if (vectors) {
          Write_Format_To_Unit(Reflection_File_Unit, "(4i4,i5,f14.5,f14.4,2f14.5,f14.5)", r.H, r.K, r.L, r.Ivk, r.Mult,
                               r.Fcalc, r.Position, r.D, q, r.F2);
        } else {
          Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i5,f14.5,f14.4,2f14.6,f14.5)", r.H, r.K, r.L, r.Mult,
                               r.Fcalc, r.Position, r.D, q, r.F2);
        }
      }
      break;
    default: break;
  }
}

void Write_Fou_Line(int fou, const Final_Reflection& r) {
  const float sigma_f = r.Fobs > 0.0f && r.Iobs > 0.0f ? 0.5f * r.Fobs * r.Sigma / r.Iobs : 0.0f;
  switch (std::abs(fou)) {
    case Powder_Fou_F_Sigma_AB: Write_Fourier_Record("(3i5,4f10.4)", r.H, r.K, r.L, r.Fobs, sigma_f, r.A, r.B); break;
    case Fou_SHELX:
    case Fou_Superflip:
      Write_Format_To_Unit(Fourier_Unit, "(3i4,2f8.2)", r.H, r.K, r.L, r.Fobs * r.Fobs, 2.0f * r.Fobs * sigma_f);
      break;
    // The columns of 3 and 4 are those the Fourier program's control file of the run names on its
    // form line ("h k l A B fo" and "h k l fo fc phase").
    case Powder_Fou_AB_F_Stl:
      Write_Fourier_Record("(3i4,3f12.4,f8.5)", r.H, r.K, r.L, r.A, r.B, r.Fobs, r.D > 0.0f ? 0.5f / r.D : 0.0f);
      break;
    case Powder_Fou_F_Fc_Phi: {
      const float phase = r.A != 0.0f || r.B != 0.0f ? quellix::math::Arctan2_Deg(r.B, r.A) : 0.0f;
      Write_Fourier_Record("(3i4,3f12.4)", r.H, r.K, r.L, r.Fobs, r.Fcalc, phase);
      break;
    }
    case Fou_Maximum_Entropy: Write_Fourier_Record("(3i4,3f12.4)", r.H, r.K, r.L, r.Fobs, r.A, r.B); break;
    default: break;
  }
}

// The intensity the reflection file of a profile-matching phase carries for an observed share:
// never below a floor, written with three decimals.
constexpr float Phase_File_Intensity_Floor = 0.001f;
float Phase_File_Intensity(float iobs) { return iobs > Phase_File_Intensity_Floor ? iobs : Phase_File_Intensity_Floor; }

// The reflections of profile-matching phase k in pattern p that the phase's reflection file
// carries at its floor (the observed share of the last cycle, as written: no net counts were found
// under them), among those inside the measured range: one line each, h k l once whatever the
// wavelength, in the listing, and their number on the screen.
void List_Floor_Reflections(int p, int k, int first_slot, int slots) {
  const std::string floor = quellix::system::Write_Format("(f15.3)", Phase_File_Intensity_Floor);
  std::vector<Final_Reflection> low;
  for (int j = first_slot; j < first_slot + slots; ++j) {
    if (Decode_Reflection_Code(Refl_Arrays.IREFS(j, p)).phase != k) continue;
    const Final_Reflection r =
        Final_Reflection_Values(p, k, j, PCR_Patterns, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Dimensions);
    if (r.Code != 1) continue;
    const Measured_Share share = Measured_Reflection_Share(p, j);
    if (share.Made ? !share.Counted
                   : !Reflection_In_Measured_Range(p, Reflection_Peak_Position(p, j), PCR_Patterns, Pattern_Arrays))
      continue;
    if (quellix::system::Write_Format("(f15.3)", Phase_File_Intensity(r.Iobs)) == floor) low.push_back(r);
  }
  if (low.empty()) return;
  Write_Format_To_Unit(Listing_Unit, "(/,a,i3,a,i3,a)", " => Reflections of phase", k, " in pattern", p,
                       " at the intensity floor (no net counts were found under them):");
  Write_Format_To_Unit(Listing_Unit, "(a)", "      h   k   l  2theta/TOF");
  for (const Final_Reflection& r : low) Write_Format_To_Unit(Listing_Unit, "(3x,3i4,f12.3)", r.H, r.K, r.L, r.Position);
  Write_Screen_Message(quellix::system::Write_Format(
      "(a,i6,a,i3,a,i3,a)", " => W A R N I N G:", static_cast<int>(low.size()), " reflections of phase", k,
      " in pattern", p, " end at the intensity floor (listed in the .out file)"));
}

// The reflections of phase k of the first wavelength among slots first_slot .. of pattern p.
int First_Wavelength_Reflections(int p, int k, int first_slot, int slots) {
  int n = 0;
  for (int j = first_slot; j < first_slot + slots; ++j) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(j, p));
    if (c.phase == k && c.iw == 1) ++n;
  }
  return n;
}

}  // namespace

int Phase_File_Reflection_Count(int p, int k) {
  int slots = 0;
  for (int m = 1; m <= std::min(PCR.Nph, PCR_Max_Phases); ++m) slots += PCR.Phase_Pattern_Count[p][m];
  return First_Wavelength_Reflections(p, k, 1, slots);
}

void Write_Phase_Reflection_Listing(int p, int k, int first_slot, int count, Phase_R_Sums& sums,
                                    Microstructure_Sums& micro) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const PCR_Phase_Type& ph = PCR_Phases[k];
  sums = Phase_R_Sums{};
  micro = Microstructure_Sums{};
  // With several phases the cycle keeps one list sorted by position, the phases interleaved: the
  // phase's own reflections are those whose code carries its number.
  auto own = [&](int j) { return Decode_Reflection_Code(Refl_Arrays.IREFS(j, p)).phase == k; };
  const int slots = count;
  count = 0;
  for (int j = first_slot; j < first_slot + slots; ++j) count += own(j) ? 1 : 0;
  const bool profile_matching = std::abs(ph.Jbt) == Jbt_Profile_Fixed_Scale;
  const bool regroup = std::abs(ph.Jvi) == 11 || std::abs(ph.Jvi) == 12;

  // 1. The reflection file of a profile-matching phase, unless no reflection would go into it:
  // an empty file would stop the next run that reads it, and it may be the file this run read.
  const bool phase_file = profile_matching && First_Wavelength_Reflections(p, k, first_slot, slots) > 0;
  if (profile_matching && !phase_file) {
    const std::string line = quellix::system::Write_Format(
        "(a,i3,a,i3,a,a,a)", " => W A R N I N G: no reflection of phase", k, " lies at the first wavelength in pattern",
        p, ": its reflection file ", Phase_Reflection_File_Name(p, k),
        ph.Irf[p] == Irf_List_F ? " is not written, and the control file keeps the one the run read"
                                : " is not written");
    Write_Screen_Message(line);
    Write_Format_To_Unit(Listing_Unit, "(/,a)", line);
  }
  if (phase_file) {
    Open_Run_File(run_file::Phase_Reflections, p, k);
    if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
    const auto& L = ph.Phase_Cell.Lengths;
    const auto& A = ph.Phase_Cell.Angles;
    Write_Format_To_Unit(Phase_Reflection_Unit, "(2(a,i3),1x,a20,a,f9.6,a,6f10.4)", " Pattern#", p, " Phase No.: ", k,
                         qs::Fit_Text(ph.Phase_Name, 20), " Lambda: ", pat.Lambda1, " CELL: ", L[0], L[1], L[2], A[0],
                         A[1], A[2]);
    Write_Format_To_Unit(Phase_Reflection_Unit, "(2i8,f8.2,3a)", count, count, pat.Tsamp,
                         "  SPGr: ", qs::Fit_Text(ph.Magnetic.SpG_Symbol, 20),
                         "  <-- The number of effective reflections may be lower");
    if (ph.Nvk != 0) {
      Write_Format_To_Unit(Phase_Reflection_Unit, "(a,i3)", " Number of propagation vectors:", ph.Nvk);
      for (int j = 1; j <= ph.Nvk; ++j) {
        const Vec3f& kv = ph.Magnetic.Kvec[j];
        Write_Format_To_Unit(Phase_Reflection_Unit, "(i3,2x,3f10.5)", j, kv[0], kv[1], kv[2]);
      }
    }
  }

  // 2. Head of the phase in .out.
  Write_Format_To_Unit(Listing_Unit, "(/,1x,a)", std::string(110, '-'));
  Write_Format_To_Unit(Listing_Unit, "(2(a,i3),a,a30)", " Pattern#", p, " Phase No.: ", k,
                       " Phase name: ", qs::Fit_Text(ph.Phase_Name, 30));
  Write_Format_To_Unit(Listing_Unit, "(1x,a)", std::string(110, '-'));

  // 3. Integrated intensities: the R-factors of the single-crystal or Laue routines instead.
  if ((std::abs(ph.Irf[p]) == Irf_Integrated && ph.Contrib[p] != 0) || PCR.Cry == Cry_All_Integrated) {
    if (pat.Uni == Uni_Laue) {
      List_Laue_Final_Agreement(p, k);
    } else {
      List_SX_Final_Agreement(p, k);
    }
    return;
  }
  // 4. Maximum-entropy data, the microstructure file and 5. the heads of the reflection files.
  int mem_unit = 0;
  if (std::abs(pat.Fou) == Fou_Maximum_Entropy) Write_MEM_Data(k, p, mem_unit);
  if (pat.Res != 0) Write_Microstructure_Header(p, k);
  if (pat.Fou != Fou_None && pat.Fou != Fou_Superflip && quellix::system::Is_Unit_Connected(Fourier_Unit)) {
    Write_Format_To_Unit(Fourier_Unit, "(a,i3,1x,a30)", " Phase No.: ", k, qs::Fit_Text(ph.Phase_Name, 30));
  }
  const bool hkl_file = pat.Hkl != Hkl_None && pat.Hkl != Hkl_Magnetic_Domains &&
                        quellix::system::Is_Unit_Connected(Reflection_File_Unit);
  if (hkl_file) Write_Hkl_Head(p, k, count);

  // 6-7. The reflections.
  const Table_Layout layout = Choose_Layout(ph.Npr[p], ph.Nvk, ph.Jbt, pat.Uni);
  std::vector<Format_Value> values;
  values.reserve(20);
  int n = 0;
  const bool tof_rows = Final_Output.TOF_IRF_Flags.Flag[p];
  for (int j = first_slot; j < first_slot + slots; ++j) {
    if (!own(j)) continue;
    const Final_Reflection r =
        Final_Reflection_Values(p, k, j, PCR_Patterns, PCR_Phases, Refl_Arrays, Pattern_Arrays, Run_Dimensions);
    const bool listed = r.Code == 2 ? pat.Ioc >= 2 : pat.Ioc != 0;
    // The R-factors count the reflections the cycle's last R-factor pass counted, with the
    // calculated intensity it compared (the part inside the measured range); without a pass, the
    // first-wavelength reflections inside the measured range with their whole intensity.
    const Measured_Share share = Measured_Reflection_Share(p, j);
    if (share.Made) {
      if (share.Counted) {
        const double den = std::fabs(static_cast<double>(Refl_Arrays.REFS(j, 3, p)) * PAR(k, par::Scale, p));
        const double fo = den > 0.0 ? std::sqrt(r.Iobs / den) : 0.0,
                     fc = den > 0.0 ? std::sqrt(share.Icalc / den) : 0.0;
        sums.Add(r.Iobs, share.Icalc, r.Sigma, fo, fc);
      }
    } else if (r.Code == 1 &&
               Reflection_In_Measured_Range(p, Reflection_Peak_Position(p, j), PCR_Patterns, Pattern_Arrays)) {
      sums.Add(r.Iobs, r.Icalc, r.Sigma, r.Fobs, r.Fcalc);
    }
    if (listed) {
      ++n;
      if ((n - 1) % 60 == 0) Write_Table_Head(layout);
      Table_Values(values, layout.Kind, n, r);
      quellix::system::Write_Format_Unit(Listing_Unit, layout.Format, values);
    }
    // Every reflection goes into the phase's reflection file, with clusters asked for too: the
    // rewritten control file names this file, and its next run reads its intensities from it.
    if (phase_file && r.Code == 1) {
      const float a = Phase_File_Intensity(r.Iobs);
      const float b = r.Sigma > 0.002f ? r.Sigma : 0.002f;
      if (ph.Nvk != 0) {
        Write_Format_To_Unit(Phase_Reflection_Unit, "(4i4,i5,2f15.3,2(1x,f12.4))", r.H, r.K, r.L, r.Ivk, r.Mult, a, b,
                             r.Position, r.D);
      } else {
        Write_Format_To_Unit(Phase_Reflection_Unit, "(3i4,i5,2f15.3,2(1x,f12.4))", r.H, r.K, r.L, r.Mult, a, b,
                             r.Position, r.D);
      }
    }
    if (hkl_file) Write_Hkl_Line(p, ph, r);
    if (pat.Fou != Fou_None && r.Code == 1 && quellix::system::Is_Unit_Connected(Fourier_Unit))
      Write_Fou_Line(pat.Fou, r);
    if (mem_unit != 0 && r.Code == 1) {
      // The observed amplitude with the calculated phase, and its deviation.
      const float f = std::sqrt(r.A * r.A + r.B * r.B);
      const float sigma_f = r.Fobs > 0.0f && r.Iobs > 0.0f ? 0.5f * r.Fobs * r.Sigma / r.Iobs : 0.0f;
      const float c = f > 0.0f ? r.A / f : 1.0f, s = f > 0.0f ? r.B / f : 0.0f;
      Write_MEM_Record(mem_unit, r.H, r.K, r.L, r.Fobs * c, r.Fobs * s, sigma_f);
    }
    if (PCR.Rpa == Rpa_Results_And_Sav && r.Code == 1 && quellix::system::Is_Unit_Connected(Saved_Reflections_Unit)) {
      Write_Sav_Record(p, r.H, r.K, r.L, r.Mult, r.Iobs, r.Position, r.D);
    }
    if (pat.Res != 0 && r.Code == 1) List_Microstructure_Per_Reflection(p, j, r.Icalc, r.Iobs, micro);
    if (tof_rows && r.Code == 1) {
      const int npr = ph.Npr[p];
      const float shift = npr == Npr_TOF_Epithermal ? r.Position - pat.Dtt1_Total * r.D : 0.0f;
      Write_TOF_IRF_Row(r.D, r.HwG, r.HwL, r.Alpha, r.Beta, shift);
    }
  }

  // A profile-matching phase names the reflections inside the measured range that end at the
  // intensity floor: nothing was found under them.
  if (profile_matching) List_Floor_Reflections(p, k, first_slot, slots);

  // 8. End of the phase.
  Finish_Phase_R_Factors(k, p, sums);
  if (phase_file) quellix::system::Close_Unit(Phase_Reflection_Unit);
  if (regroup) Regroup_Overlapped_Reflections(p, k);
  if (pat.Hkl == Powder_Hkl_List && hkl_file) Write_Format_To_Unit(Reflection_File_Unit, "(a)", "        ");
  if (pat.Res != 0) Write_Microstructure_Averages(p, k, micro);
}

}  // namespace tarnvale
