// Reader of integrated intensities, flipping ratios and powder peak clusters (.int files).
#include "data/integrated_intensities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/finite_observations.h"
#include "data/int_file_format.h"
#include "data/sx_factors.h"
#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/magnetic_reflections.h"
#include "base/reflection_code.h"
#include "base/setup_output.h"
#include "data/sx_extinction.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "strings/format_width.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"
#include "base/run_units.h"
#include "strings/words_and_numbers.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;
namespace qr = quellix::reflections;
using quellix::Vec3f;
using quellix::Vec3i;

constexpr int Int_Unit = Reflection_Input_Unit;

// Thrown by Stop_Reading once the failure is shown, caught by Read_Integrated_Intensities.
struct Int_Reading_Stopped {};

// A failure of the .int file: the message on the stop box, then back to the reader's entry.
[[noreturn]] void Stop_Reading(std::string_view message) {
  Show_Stop_Warning(message, 0);
  throw Int_Reading_Stopped{};
}

// Line and format buffers of the decoder, reused by every call.
struct Decoder_Buffers {
  std::string Line = std::string(Int_Line_Width, ' ');
  std::string Format = std::string(Int_Line_Width, ' ');
};
Decoder_Buffers Decoder;

// The next data line of the decoder read into the targets by the decoder's own format; fields
// the line lacks at its end keep 0. A line the decoder cannot take leaves its message in the
// decoder's state and the values decoded so far.
template <class... T>
void Read_Free_Line(std::string_view pattern, T&... targets) {
  ((targets = T{}), ...);
  quellix::strings::FindFMT(Int_Unit, Decoder.Line, pattern, Decoder.Format);
  const int code = quellix::strings::FindFMT_Error_Code;
  if (code == -1 || code < -100) return;
  qs::Read_Format(Decoder.Line, Decoder.Format, targets...);
}

bool Next_Raw_Line(std::string& line) {
  if (qs::Read_Record(Int_Unit, line) != 0) return false;
  quellix::strings::Add_FindFMT_Lines(1);
  if (line.size() > Int_Line_Width) line.resize(Int_Line_Width);
  return true;
}

bool Is_Magnetic_Space_Group_Phase(const PCR_Phase_Type& ph) {
  return (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && ph.Isy == Isy_Shubnikov) || ph.Jbt == -Jbt_Modes;
}

bool Mag_Sym_In_Group(const PCR_Phase_Type& ph) {
  const int a = std::abs(ph.Jbt);
  return (a == 10 || a == 15) && ph.Magnetic.Shubnikov_Input;
}

void List_Excluded(int h, int k, int l, int domain) {
  List_Line("(a,3i4,a,i2,a)", " -> Reflection: (", h, k, l, ")  of domain ", domain, " is forbidden (excluded)");
}

// The statistics of one stored reflection (before the F to F^2 conversion).
void Add_Observation(SX_Stats& st, const Integrated_Data_Type& d, bool vectors, int ivk, float f2, float sigma,
                     int icod, float nsig) {
  if (icod == 0) return;
  if (d.Itypdata == 2) {
    const float dr = std::fabs(f2 - 1.0f);
    if (dr < nsig * sigma) return;
    ++st.Nobserv;
    st.SumR += f2;
    st.SumR2w += (f2 / sigma) * (f2 / sigma);
    st.SumF2 += dr;
    st.SumF2w += (dr / sigma) * (dr / sigma);
    st.Variance_Sum += sigma * sigma;
    return;
  }
  if (f2 < nsig * sigma) return;
  const float w = (f2 / sigma) * (f2 / sigma);
  st.SumF2 += f2;
  st.SumF2w += w;
  ++st.Nobserv;
  st.Variance_Sum += sigma * sigma;
  if (!vectors) return;
  if (ivk == 0) {
    st.SumF2_Fund += f2;
    st.SumF2w_Fund += w;
    ++st.Nobserv_Fund;
  } else {
    st.SumF2_Sat += f2;
    st.SumF2w_Sat += w;
    ++st.Nobserv_Sat;
  }
}

}  // namespace

float Domain_Scale(int phase, int pattern, int c) {
  const int a = std::abs(c);
  return PAR(phase, par::Scale_Slots[a > 24 ? 1 : a], pattern);
}

int Companion_Code(int r, int pattern) {
  const auto& a = Pattern_Arrays.IWW;
  return !a.values.empty() && r >= 1 && r <= a.n1 ? a(r, pattern) : 0;
}

bool Lambda_Half_On(int phase, int pattern) {
  return PAR(phase, par::x_Lamb1_2, pattern) > 1.0e-4f ||
         static_cast<int>(PAR_Aux(phase, par::x_Lamb1_2, pattern)) != 0;
}

void Reset_Integrated_Data() {
  for (auto& row : Integrated_Data) row.fill(Integrated_Data_Type{});
  for (auto& row : SX_Statistics) row.fill(SX_Stats{});
  Bad_Reflection_File_Started = false;
}

void Register_Simulated_Block(int pattern, int phase, int offset, int count) {
  Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  d = Integrated_Data_Type{};
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  d.Read = count > 0;
  d.Nref = count;
  d.First_Slot = Run_Dimensions.MaxREFLX + 1 - offset - count;
  d.Lambda = PCR_Settings.SX_Lambda > 0.0f ? PCR_Settings.SX_Lambda : pat.Lambda1;
  d.Itypdata = PCR_Settings.itypd;
  d.iPow = PCR_Settings.ipow;
  d.polarp = PCR_Settings.Polarp;
  d.polarm = PCR_Settings.Polarm;
  d.UB_mat = PCR_Settings.UB_Given ? 1 : 0;
  d.UB = PCR_Settings.UB_matrix;
  // Powder clusters: each generated reflection is a cluster of its own, whose intensity carries
  // the multiplicity and the Lorentz-absorption(-polarisation) factor that the reader gives a
  // cluster file (the simulated values would otherwise be bare |F|^2 in a file of clusters).
  const int jtyp = PCR_Phases[phase].Jtyp[pattern];
  Integrated_Data_Kind[phase][pattern] = d.iPow;
  if (std::abs(d.iPow) >= 2) {
    d.muR = d.polarp;
    if (jtyp == 0 || jtyp == 2) {  // X-rays, refined or simulated
      d.Cos2_Mono = pat.Cthm;
      d.K_Polar = pat.Rpolarz;
    }
    Refl_Arrays_Type& ra = Refl_Arrays;
    for (int t = d.First_Slot; t < d.First_Slot + count; ++t) {
      float factor = 1.0f;
      if (d.iPow == 2) {
        const float sin_t = ra.REFS(t, 4, pattern) * d.Lambda;
        const float q = sin_t * sin_t;
        if (!(q <= 1.0f) ||
            !Calc_LP_Absorption_Factor(jtyp, d.Cos2_Mono, d.K_Polar, d.muR, q, std::sqrt(1.0f - q), factor))
          factor = 0.0f;
        factor *= static_cast<float>(ra.MLT(t, pattern));
      }
      ra.REFS(t, 1, pattern) = factor;
    }
  }
  // Every generated reflection counts as observed; the agreement sums start from 1.
  SX_Stats& st = SX_Statistics[phase][pattern];
  st = SX_Stats{};
  st.Nobserv = count;
  st.SumF = st.SumF2 = st.SumF2w = 1.0f;
}

namespace {

// Slots of the pattern's reflection arrays: those the earlier phases hold (read ones, c0 with
// their m0 companions, at the top; generated ones, g0, from slot 1) and those this phase fills.
struct Slot_Counts {
  int c0 = 0, m0 = 0, g0 = 0;
  int n = 0;  // slots in use from the top, the earlier phases' read ones included
  int companions = 0;
};

// One reading of an .int file: the phase and pattern it fills and what its header said.
struct Int_Reading {
  int pattern, phase;
  std::size_t ip;
  PCR_Phase_Type& ph;
  PCR_Pattern_Type& pat;
  Refl_Arrays_Type& ra;
  Integrated_Data_Type& d;
  SX_Stats& st;
  int maxr = 0, jtyp = 0;
  float nsig = 0.0f;
  bool vectors = false;
  bool half = false;  // lambda/2 companions asked for
  std::string format{};
  float muR = 0.0f;
  std::size_t extra_column = 1;  // 1-based column where the free text after the fields starts
  int unscaled = 0;              // records whose code names no scale factor given
  int zero_f = 0;                // F data: records of F = 0, left out
  int zero_f_line = 0;           // the line of the first of them
  std::string file_name{};       // the file read, as it was opened
};

Slot_Counts Count_Earlier_Slots(int pattern, int phase) {
  const std::size_t ip = pattern;
  Slot_Counts slots;
  for (int k = 1; k < phase; ++k) {
    const int cnt = PCR.Phase_Pattern_Count[ip][k];
    const Integrated_Data_Type& e = Integrated_Data[k][ip];
    if (e.Read) {
      slots.c0 += e.Nref;
      slots.m0 += e.Companions;
    } else {
      slots.g0 += cnt;
    }
  }
  slots.n = slots.c0;
  return slots;
}

// The title line, then the first line that is a format line.
void Read_Title_And_Format(Int_Reading& x) {
  std::string line;
  if (!Next_Raw_Line(line)) Stop_Reading("Error reading the format item in the integrated intensity file");
  x.d.Title = line.substr(0, std::min<std::size_t>(line.size(), 120));
  while (true) {
    if (!Next_Raw_Line(line)) {
      qs::Close_Unit(Int_Unit);
      Stop_Reading("Error reading the format item in the integrated intensity file");
    }
    if (Is_Int_Format_Line(line, x.format)) break;
  }
}

// The header line (wavelength, data and powder kinds, polarisations, UB switch, extinction,
// nuclear factors), its listing and the lines the powder kinds add.
void Read_Header(Int_Reading& x) {
  Integrated_Data_Type& d = x.d;
  const int jtyp = x.jtyp;
  quellix::strings::Reset_FindFMT_State(2);
  Read_Free_Line("fiiffiii", d.Lambda, d.Itypdata, d.iPow, d.polarp, d.polarm, d.UB_mat, d.Ext_Kind, d.Nuc_SF);
  if (d.Ext_Kind < 0 || d.Ext_Kind > 4) d.Ext_Kind = 0;
  if (d.UB_mat != 0 && d.UB_mat != 1) {
    qs::Close_Unit(Int_Unit);
    Stop_Reading(" Illegal UB-matrix switch in the integrated intensity file (0 or 1 expected) ");
  }
  if (jtyp != -1 && !(d.Lambda > 0.0f)) {
    qs::Close_Unit(Int_Unit);
    Stop_Reading(" The wavelength of the integrated intensity file must be positive ");
  }

  if (d.Itypdata == 2) {
    d.iPow = 0;
    List_Line("(a)", " => Header of the Flipping Ratios file:");
  } else {
    List_Line("(a)", " => Header of the Integrated Intensity file:");
  }
  List_Line("(a,a)", " -> Title: ", d.Title);
  List_Line("(a,a)", " -> Format of data: ", x.format);
  int width = 0;
  quellix::strings::NumCol_from_NumFmt(x.format, width);
  x.extra_column = static_cast<std::size_t>(std::max(width, 0)) + 1;

  x.muR = d.polarp;
  if (jtyp == -1) {
    if (d.iPow == -2) {
      List_Line("(a,f8.4)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", d.Lambda);
    } else {
      List_Line("(a)", " -> T.O.F. Single Xtal data ");
      List_Line("(a,a)", " -> Extinction correction of type: ", Extinction_Model_Name(x.ph.Ext_Model));
    }
  } else if (jtyp == 4) {
    List_Line("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", d.Lambda);
  } else {
    List_Line("(a,f8.4)", " -> Wavelength (Angstr.): ", d.Lambda);
    if (d.iPow == 2) List_Line("(a,f8.4)", " -> Absorption ( muR   ): ", x.muR);
  }
  if (std::abs(d.iPow) >= 2) {
    d.Itypdata = 0;
    if (jtyp == 0) {
      Read_Free_Line("fff", d.Cos2_Mono, d.K_Polar, x.muR);
      List_Line("(a)", " -> X-ray Powder data:");
      List_Line("(a,f8.4)", "                     cos2(2theta_monok)=", d.Cos2_Mono);
      List_Line("(a,f8.4)", "                  Polarization constant=", d.K_Polar);
      List_Line("(a,f8.4)", "             Absorption correction(muR)=", x.muR);
    } else if (jtyp == -1) {
      x.pat.GLB[glb::TOF_2Theta] = 2.0f * quellix::math::Sin_Deg(0.5f * x.pat.GLB[glb::TOF_2Theta]);
    }
  }
  d.muR = x.muR;
  Integrated_Data_Kind[x.phase][x.ip] = d.iPow;

  if (d.UB_mat == 1)
    for (int i = 0; i < 3; ++i) {
      auto& row = d.UB[i];
      Read_Free_Line("fff", row[0], row[1], row[2]);
    }
}

// The kind of data listed, and the format extended where it lacks the real fields the kind
// needs; then the UB matrix listed.
void List_Data_Kind(Int_Reading& x) {
  Integrated_Data_Type& d = x.d;
  const int reals = Count_Int_Format_Reals(x.format);
  std::string kind;
  if (d.Itypdata == 0) {
    kind = d.iPow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)"
                       : " F2 and Sig(F2) have been input";
  } else if (d.Itypdata == 1) {
    kind = " F and Sig(F) have been converted to F2, Sig(F2)";
  } else if (d.Itypdata == 2) {
    kind = " Flipping Ratios  R= I+/I- have been input";
    if (std::fabs(d.polarp) < 1.0e-5f) d.polarp = 1.0f;
    if (std::fabs(d.polarm) < 1.0e-5f) d.polarm = 1.0f;
  }
  if (d.iPow == 2) kind = " Powder integrated intensities of peak-clusters (C.W.)";
  if (d.iPow == -2) kind = " Powder F^2 of peak-clusters (T.O.F.)";
  List_Line("(a,a)", " -> Type of data: ", kind);
  int needed = 5;
  const char* warning = " WARNING: For integrated intensity data the program expect to read 3 final real numbers";
  if (d.Itypdata == 2) {
    List_Line("(a,f8.4)", "   Polarization degree of beam +: ", d.polarp);
    List_Line("(a,f8.4)", "   Polarization degree of beam -: ", d.polarm);
    if (d.Nuc_SF != 0) {
      List_Line("(a)", "   Nuclear structure factors read from input flipping-ratios file ");
      needed = 8;
      warning = " WARNING: For flipping ratio data the program expect to read 6 final real numbers";
    } else {
      needed = 7;
      warning = " WARNING: For flipping ratio data the program expect to read 5 final real numbers";
    }
  }
  if (reals < needed) {
    x.format = Extend_Int_Format(x.format, needed - reals);
    Write_Screen_Message(warning);
    Write_Screen_Message(" WARNING: The format has been changed accordingly to: " + x.format);
  }
  d.Format = x.format;

  if (d.UB_mat == 1) {
    List_Line("(a,3f9.5)", " -> Orientation Matrix (UB): ", d.UB[0][0], d.UB[0][1], d.UB[0][2]);
    for (int i = 1; i < 3; ++i) List_Line("(29x,3f9.5)", d.UB[i][0], d.UB[i][1], d.UB[i][2]);
  }
}

// The propagation vectors of the file: as many as the phase has, each compared with the
// phase's own.
void Read_Propagation_Vectors(const PCR_Phase_Type& ph) {
  const auto& kvec = ph.Magnetic.Kvec;
  int count = 0;
  Read_Free_Line("i", count);
  if (count != ph.Nvk) {
    qs::Close_Unit(Int_Unit);
    Stop_Reading(" Wrong number of k-vectors!! ");
  }
  for (int i = 1; i <= count; ++i) {
    int index = 0;
    float k[3] = {0.0f, 0.0f, 0.0f};
    quellix::strings::FindFMT(Int_Unit, Decoder.Line, "ifff", Decoder.Format);
    bool ok = quellix::strings::FindFMT_Error_Code == 0 &&
              qs::Read_Format(Decoder.Line, Decoder.Format, index, k[0], k[1], k[2]) == 0;
    if (!ok && quellix::strings::FindFMT_Error_Code != -1 && quellix::strings::FindFMT_Error_Code > -100) {
      index = i;
      ok = qs::Read_Format(Decoder.Line, "(*)", k[0], k[1], k[2]) == 0;
    }
    if (!ok) {
      qs::Close_Unit(Int_Unit);
      Stop_Reading(" Error reading the k-vectors!! ");
    }
    const int own = std::clamp(index, 1, ph.Nvk);
    for (int c = 0; c < 3; ++c)
      if (std::fabs(k[c] - kvec[own][c]) >= 1.0e-4f) {
        Write_Message_Value(" Difference between read and supplied K-vectors: ", index, 0.0f, 1);
        break;
      }
  }
}

// The domain code a record gives: clusters count domain 0 as 1 and a negative one as 0; single
// crystals outside 0..24 take 0.
int Record_Domain(int domain, bool cluster) {
  if (cluster) {
    if (domain == 0) return 1;
    return domain < 0 ? 0 : domain;
  }
  return domain < 0 || domain > 24 ? 0 : domain;
}

// Whether a single-crystal code names a scale factor that the control file gives the phase: 0
// and 1 (Scale1), the codes of the scale lines read (Sc1..Sc6 always, six more for every further
// line that Num_ScaleFact asks for) and 22 to 24, which the x-Lambda/2 line gives as well. A phase
// with twin domains numbers its domains instead.
bool Scale_Code_Given(const PCR_Phase_Type& ph, int pattern, int code) {
  if (ph.N_Domains > 0) return true;
  if (code < 0 || code > par::Scale_Count) return false;
  const int n = ph.Num_ScaleFact[pattern];
  const int lines = 1 + (n > 6 ? 1 : 0) + (n > 12 ? 1 : 0) + (n > 18 ? 1 : 0);
  return code <= 6 * lines || code >= 22;
}

// The standard deviation of F^2 from F and sigma(F): the first-order propagation 2 F sigma(F),
// held at sigma(F)^2 or above. Below F = sigma(F)/2 the propagation goes to 0 with F and would
// weigh a weak reflection without bound (F = 0.001 +- 0.2 outweighed a whole file); the square of
// an F near 0 known to +-sigma(F) has a deviation of the order of sigma(F)^2 (sqrt(2) sigma(F)^2 at
// F = 0). From F = sigma(F)/2 up the propagation is kept exactly.
float F_Squared_Deviation(float f, float sigma) { return std::max(2.0f * f * sigma, sigma * sigma); }

// The reading stopped at the line just read, with the message and the line listed and on the stop
// box.
[[noreturn]] void Stop_At_Record(const Int_Reading& x, const std::string& message) {
  const std::string where = Reading_Stopped_At(x.file_name, qs::Unit_Line_Number(Int_Unit));
  List_Line("(a)", message);
  List_Line("(a)", where);
  qs::Close_Unit(Int_Unit);
  Stop_Reading(message + "\n" + where);
}

// A record whose intensity or variance, as the reflection arrays keep them (F^2 and the square of
// F_Squared_Deviation for F data), is not a finite number (NaN or an infinity read, a sigma whose
// square single precision cannot hold) stops the reading at its line: it would weigh the
// reflection by nothing or by NaN. So does one whose other reals are not finite (a time-of-flight
// wavelength or detector angle, an extinction value, a nuclear structure factor given as nan),
// which the cycle would carry into its calculated intensity.
void Refuse_Not_Finite(const Int_Reading& x, const Int_Record& r, int trailing) {
  const float sigma = r.sigma < 1.0e-8f ? (x.vectors ? 0.001f : 2.0f) : r.sigma;
  const bool f_data = x.d.Itypdata == 1;
  const float deviation = f_data ? F_Squared_Deviation(r.f2, sigma) : sigma;
  if (!Finite_Observation(f_data ? r.f2 * r.f2 : r.f2, deviation * deviation))
    Stop_At_Record(x, Not_Finite_Observation_Message("the integrated intensity file", "a reflection"));
  for (int i = 0; i < trailing; ++i)
    if (!std::isfinite(r.e[static_cast<std::size_t>(i)]))
      Stop_At_Record(x, Not_Finite_Record_Message("the integrated intensity file", "a reflection"));
}

// A line the format cannot read ends the list, unless a field of it holds a number single
// precision cannot hold (an index given as nan, which no integer field reads): that line stops
// the reading instead of leaving the reflections after it out unsaid.
void Refuse_Not_Finite_Words(const Int_Reading& x, std::string_view line, std::size_t columns) {
  if (quellix::strings::Holds_Not_Finite_Number_Word(line.substr(0, columns), " ,\t\r"))
    Stop_At_Record(x, Not_Finite_Record_Message("the integrated intensity file", "a reflection"));
}

// False, with the reason listed, for a record the arrays cannot hold: indices the packed code
// cannot keep, a value or sigma whose squares single precision cannot hold, a propagation
// vector the phase lacks.
bool Record_Usable(const Int_Reading& x, const Int_Record& r) {
  if (!Index_Fits_Code(r.h) || !Index_Fits_Code(r.k) || !Index_Fits_Code(r.l)) {
    List_Line("(a,3i6,a)", " -> Reflection: (", r.h, r.k, r.l, ") has indices outside -128..127 and is not used");
    return false;
  }
  // (weights, statistics, F converted to F^2)
  const float value_limit = x.d.Itypdata == 1 ? 1.0e7f : 1.0e15f;
  const float sigma_used = r.sigma < 1.0e-8f ? (x.vectors ? 0.001f : 2.0f) : r.sigma;
  if (!(std::fabs(r.f2) <= value_limit) || !(std::fabs(r.sigma) <= value_limit) ||
      !(std::fabs(r.f2) <= 1.0e15f * sigma_used)) {
    List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l, ") has a value or sigma out of range and is not used");
    return false;
  }
  if (x.vectors && (r.ivk < 0 || r.ivk > x.ph.Nvk)) {
    List_Line("(a,3i4,a,i4,a)", " -> Reflection: (", r.h, r.k, r.l, ") refers to propagation vector ", r.ivk,
              " that the phase lacks and is not used");
    return false;
  }
  return true;
}

// The symmetry of a reflection without propagation vectors in slot j: its IHKL (0 nuclear,
// 1 magnetic only, 2 both, in a magnetic space group) and the domain code it keeps (0 when
// excluded, negative when only magnetic).
int Symmetry_Code(const Int_Reading& x, const qr::Absence_Rules& rules, int j, const Int_Record& r, int domain) {
  const PCR_Phase_Type& ph = x.ph;
  Refl_Arrays_Type& ra = x.ra;
  const Vec3i hi{r.h, r.k, r.l};
  int icod = domain;
  if (Is_Magnetic_Space_Group_Phase(ph)) {
    const auto& mg = ph.Magnetic.Mag_Group;
    ra.IHKL(j, x.pattern) = 2;
    if (qr::Is_Phase_Half_Integer(hi, mg.Latt, mg.Num_Lat)) {
      List_Excluded(r.h, r.k, r.l, domain);
      icod = 0;
    }
    const bool nuclear_absent = qr::Is_Hkl_Absent_In_Mag_Group(hi, mg.Symop, mg.Multip);
    const bool magnetic_absent = qr::Is_Mag_Hkl_Absent(hi, mg);
    if (nuclear_absent && !magnetic_absent) {
      ra.IHKL(j, x.pattern) = 1;
      icod = -icod;
    } else if (!nuclear_absent && magnetic_absent) {
      ra.IHKL(j, x.pattern) = 0;
    }
    return icod;
  }
  const int ajbt = std::abs(ph.Jbt);
  if (qr::Is_Hkl_Absent(hi, rules) &&
      (ph.Jbt == Jbt_Crystal || ajbt == Jbt_Rigid_Bodies || ajbt == Jbt_Nuclear_Magnetic)) {
    if (Mag_Sym_In_Group(ph) || ph.Magnetic.MagMat != 0) return -domain;
    List_Excluded(r.h, r.k, r.l, domain);
    return 0;
  }
  return icod;
}

// The single-crystal extras of slot j: direction cosines or the flipping-ratio geometry (gamma
// from the UB matrix, the nuclear factors), time-of-flight wavelength and extinction terms, and
// the extinction values of the file's correction.
void Store_Single_Crystal_Extras(const Int_Reading& x, int j, const Int_Record& r, const Vec3f& hv, float sin_t) {
  const Integrated_Data_Type& d = x.d;
  Refl_Arrays_Type& ra = x.ra;
  const int pattern = x.pattern;
  const auto& e = r.e;
  const float volume = x.ph.Phase_Cell.Volume;
  if (d.Itypdata == 2 && !x.vectors) {
    if (d.UB_mat != 0) {
      if (d.Nuc_SF != 0) {
        ra.REFS(j, 5, pattern) = e[0];
        ra.REFS(j, 6, pattern) = e[1];
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[c + 2];
      } else {
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[c];
      }
      Vec3f u{};
      for (int i = 0; i < 3; ++i) {
        const auto& row = d.UB[i];
        u[i] = row[0] * hv[0] + row[1] * hv[1] + row[2] * hv[2];
      }
      const float u2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      ra.GAM(j, pattern) = u2 > 0.0f ? 1.0f - u[2] * u[2] / u2 : 0.0f;
    } else {
      ra.GAM(j, pattern) = e[0];
      if (d.Nuc_SF != 0) {
        ra.REFS(j, 5, pattern) = e[1];
        ra.REFS(j, 6, pattern) = e[2];
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[c + 3];
      } else {
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[c + 1];
      }
    }
  } else if (x.jtyp == -1) {
    ra.REFS(j, 5, pattern) = e[0];
    if (!x.vectors) ra.REFS(j, 6, pattern) = e[2];
    const float st2 = quellix::math::Sin_Deg(0.5f * e[1]);
    const float c2t = quellix::math::Cos_Deg(e[1]);
    const float divisor = volume * volume * st2 * st2;
    if (divisor > 0.0f) {
      const float l2 = e[0] * e[0];
      ra.REFS(j, 1, pattern) = 1000.0f * e[3] * l2 * l2 / divisor;
    } else {
      List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                ") has a detector angle of 0: no extinction argument (set to 0)");
    }
    if (x.ph.Ext_Model == 2) {
      ra.REFS(j, 2, pattern) = Calc_BC_A_Gauss(c2t);
      ra.REFS(j, 3, pattern) = Calc_BC_B_Gauss(c2t);
    } else if (x.ph.Ext_Model == 3) {
      ra.REFS(j, 2, pattern) = Calc_BC_A_Lorentz(c2t);
      ra.REFS(j, 3, pattern) = Calc_BC_B_Lorentz(c2t);
    }
  } else {
    for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[c];
  }
  if (!x.vectors && d.Ext_Kind != 0 && x.jtyp != -1 && sin_t <= 1.0f) {
    std::array<float, 3> v{ra.REFS(j, 1, pattern), ra.REFS(j, 2, pattern), ra.REFS(j, 3, pattern)};
    if (!Calc_Extinction_Values(d.Ext_Kind, d.Lambda, sin_t, volume, v))
      List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                ") at 2Theta = 0 or 180 degrees: no extinction argument (set to 0)");
    for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = v[c];
  }
}

// A powder cluster in slot j: its multiplicity and, for constant-wavelength clusters, the
// Lorentz-absorption(-polarisation) factor times the multiplicity.
void Store_Cluster(const Int_Reading& x, int j, const Int_Record& r, const Vec3f& hv, float sin_t, int domain) {
  const Integrated_Data_Type& d = x.d;
  Refl_Arrays_Type& ra = x.ra;
  const int pattern = x.pattern;
  ra.ICOD(j, pattern) = 1;
  if (x.vectors) {
    ra.MLT(j, pattern) = domain;
  } else if (d.iPow == 2) {
    ra.MLT(j, pattern) = qr::Get_Hkl_Multiplicity_Real(hv, x.ph.Magnetic.SpG, true);
  }
  if (d.iPow != 2) {
    ra.REFS(j, 1, pattern) = 1.0f;
    return;
  }
  const float q = sin_t * sin_t;
  if (q > 1.0f) {
    const std::string text = qs::Write_Format(
        "(a,3f6.2)", " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:", hv[0],
        hv[1], hv[2]);
    List_Line("(a,a)", " -> ", text);
    Write_Screen_Message(text);
    qs::Close_Unit(Int_Unit);
    Stop_Reading(" Error in the list of reflections ");
  }
  float factor = 0.0f;
  if (!Calc_LP_Absorption_Factor(x.jtyp, d.Cos2_Mono, d.K_Polar, x.muR, q, std::sqrt(1.0f - q), factor))
    List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
              ") at 2Theta = 180 degrees has no finite Lorentz factor (set to 0)");
  ra.REFS(j, 1, pattern) = static_cast<float>(ra.MLT(j, pattern)) * factor;
}

// The records of the file, each stored from the top of the reflection arrays down (a lambda/2
// companion counted where the phase asks for one), to the end of the list or of the file.
void Read_Records(Int_Reading& x, Slot_Counts& slots) {
  PCR_Phase_Type& ph = x.ph;
  PCR_Pattern_Type& pat = x.pat;
  Refl_Arrays_Type& ra = x.ra;
  const Integrated_Data_Type& d = x.d;
  const int pattern = x.pattern;
  const int maxr = x.maxr;
  const bool vectors = x.vectors;
  const auto& kvec = ph.Magnetic.Kvec;
  const float dmin = ph.DLIM[x.ip];
  if (dmin > 0.001f) List_Line("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin, " Angstroms are considered");

  const Int_Record_Variant variant = Select_Int_Record_Variant(vectors, d.Itypdata, x.jtyp, d.Nuc_SF);
  const int trailing = Int_Record_Trailing_Reals(variant);
  int format_columns = 0;  // the columns the format (as extended) reads; the whole line when unknown
  quellix::strings::NumCol_from_NumFmt(x.format, format_columns);
  const std::size_t record_columns =
      format_columns > 0 ? static_cast<std::size_t>(format_columns) : std::string_view::npos;
  const bool cluster = std::abs(d.iPow) >= 2;
  qr::Absence_Rules rules;
  qr::Prepare_Absence_Rules(ph.Magnetic.SpG, rules);
  std::string line;
  Int_Record r;
  while (Next_Raw_Line(line)) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (!Read_Int_Record(line, x.format, variant, r)) {
      Refuse_Not_Finite_Words(x, line, record_columns);
      break;
    }
    if (Ends_Int_List(r, vectors)) break;
    int domain = Record_Domain(r.domain, cluster);
    Refuse_Not_Finite(x, r, trailing);
    if (!Record_Usable(x, r)) continue;
    // A code whose scale factor the control file does not give would be fitted with a scale of 0.
    if (!cluster && !Scale_Code_Given(ph, x.pattern, r.domain)) {
      List_Line("(a,3i4,a,i6,a,i3,a)", " -> Reflection: (", r.h, r.k, r.l, ") of code", r.domain,
                " has no scale factor (Num_ScaleFact", ph.Num_ScaleFact[x.pattern], ") and is excluded");
      ++x.unscaled;
      domain = 0;
    }
    // An F of exactly 0 is what a file holds where no amplitude was measured (an intensity at or
    // below 0 taken to F): its F^2 has no standard deviation of its own (2 F sigma(F) = 0), and
    // with the floor of F_Squared_Deviation it would still be an observation of 0 that a strong
    // calculated F misses by hundreds of sigma. It takes no part, and the listing names its line.
    // (Files of clusters are read as F^2.)
    const bool zero_f = d.Itypdata == 1 && r.f2 == 0.0f;
    if (zero_f) {
      const int number = qs::Unit_Line_Number(Int_Unit);
      List_Line("(a,3i4,a,i0,a)", " -> Reflection: (", r.h, r.k, r.l, ") on line ", number,
                " has F = 0, whose F^2 has no standard deviation of its own (2 F sigma(F) = 0), and is excluded");
      if (x.zero_f++ == 0) x.zero_f_line = number;
      domain = 0;
    }
    // sin(theta)/lambda.
    Vec3f hv{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    if (vectors && r.ivk != 0)
      for (int c = 0; c < 3; ++c) hv[c] += kvec[r.ivk][c];
    const float s = qr::Get_SinTheta_Lambda_Real(hv, ph.Phase_Cell);
    if (dmin > 0.0f && s > 0.0f && dmin > 0.5f / s) continue;
    // The slot, after the capacity test (companions included).
    bool companion = false;
    // A slot beyond the per-point array that keeps the companion codes can have none.
    const bool companion_room = maxr + 1 - (slots.n + 1) <= Pattern_Arrays.IWW.n1;
    if (!vectors && x.half && companion_room) {
      const Vec3i h2{2 * r.h, 2 * r.k, 2 * r.l};
      companion = !qr::Is_Hkl_Absent(h2, rules) || (ph.Jbt != Jbt_Crystal && ph.Jbt != Jbt_Nuclear_Magnetic);
      companion = companion && domain != 0;
    }
    if (slots.n + 1 + slots.m0 + slots.companions + (companion ? 1 : 0) + slots.g0 > maxr) {
      qs::Close_Unit(Int_Unit);
      List_Line("(a,i8)", " -> Too many reflections!!! More than :", maxr);
      Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
      Stop_Reading(" Too many reflections ");
    }
    ++slots.n;
    const int j = maxr + 1 - slots.n;
    if (companion) ++slots.companions;
    // Code, observation, extra information.
    std::int32_t code = 0;
    Make_Reflection_Code(r.h, r.k, r.l, 1, x.phase, code);
    ra.IREFS(j, pattern) = code;
    ra.FOBS(j, pattern) = r.f2;
    auto& extra = ra.extraSXinfo(j, pattern).Text;
    extra.fill(' ');
    if (x.extra_column <= line.size()) {
      const std::string_view rest = std::string_view(line).substr(x.extra_column - 1);
      std::copy_n(rest.begin(), std::min(rest.size(), extra.size()), extra.begin());
    }
    ra.MLT(j, pattern) = 0;
    ra.GAM(j, pattern) = 0.0f;
    for (int c = 1; c <= 6; ++c) ra.REFS(j, c, pattern) = 0.0f;
    if (companion_room) Pattern_Arrays.IWW(j, pattern) = 0;
    if (vectors) {
      ra.IHKL(j, pattern) = r.ivk;
      ra.ICOD(j, pattern) = domain;
    } else {
      ra.IHKL(j, pattern) = 0;
      ra.ICOD(j, pattern) = Symmetry_Code(x, rules, j, r, domain);
      if (companion_room) Pattern_Arrays.IWW(j, pattern) = companion ? domain : 0;
    }
    // A single-crystal reflection beyond the reach of the wavelength (sin(theta) > 1) takes no
    // part: its angles have no value.
    const float sin_t = s * d.Lambda;
    if (x.jtyp != -1 && !cluster && !(sin_t <= 1.0f)) {
      List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                ") lies beyond the reach of the wavelength (sin(Theta) > 1) and is excluded");
      ra.ICOD(j, pattern) = 0;
      if (companion_room) Pattern_Arrays.IWW(j, pattern) = 0;
    }
    float sigma = r.sigma;
    if (sigma < 1.0e-8f) sigma = vectors ? 0.001f : 2.0f;
    ra.SIGM(j, pattern) = sigma;
    Add_Observation(x.st, d, vectors, r.ivk, r.f2, sigma, ra.ICOD(j, pattern), x.nsig);
    ra.REFS(j, 4, pattern) = std::fabs(s);
    if (ph.Irf[x.ip] == -Irf_Integrated) {
      ra.ASFA(j, pattern) = r.e[0];
      ra.BSFA(j, pattern) = r.e[1];
    }
    if (!vectors && pat.Int) {
      pat.Thmin = std::min(pat.Thmin, s);
      pat.Thmax = std::max(pat.Thmax, s);
    }
    if (!cluster) Store_Single_Crystal_Extras(x, j, r, hv, sin_t);
    else Store_Cluster(x, j, r, hv, sin_t, domain);
  }
}

// F data: the stored F and sigma(F) turned into F^2 and sigma(F^2), the sums taken again on F^2
// and the reflections under n*sigma excluded. Other data: the sums of F of the observed ones.
void Sum_Observed_Values(Int_Reading& x, int top) {
  SX_Stats& st = x.st;
  Refl_Arrays_Type& ra = x.ra;
  const int pattern = x.pattern;
  const float nsig = x.nsig;
  const int first = x.d.First_Slot;
  if (x.d.Itypdata == 1) {
    st.SumF = st.SumF2;
    st.SumF_Fund = st.SumF2_Fund;
    st.SumF_Sat = st.SumF2_Sat;
    st.SumF2 = st.SumF2w = st.Variance_Sum = 0.0f;
    st.SumF2_Fund = st.SumF2w_Fund = st.SumF2_Sat = st.SumF2w_Sat = 0.0f;
    const bool chi_scale = x.ph.Rmuc[x.ip] > 0.9f && st.Chi2_Intens > 0.1f;
    for (int j = top; j >= first; --j) {
      const float f = ra.FOBS(j, pattern);
      if (f < 0.0f) continue;
      const float f2 = f * f;
      const float sig2 = F_Squared_Deviation(f, ra.SIGM(j, pattern));
      ra.FOBS(j, pattern) = f2;
      ra.SIGM(j, pattern) = sig2;
      if (f2 >= nsig * sig2 && ra.ICOD(j, pattern) != 0) {
        st.Variance_Sum += sig2 * sig2;
        st.SumF2 += f2;
        float den = x.pat.Iwg == Iwg_Max_Likelihood ? 1.0f : sig2 * sig2;
        if (chi_scale) den *= st.Chi2_Intens;
        const float w = den > 0.0f ? f2 * f2 / den : 0.0f;
        st.SumF2w += w;
        if (ra.IHKL(j, pattern) == 0) {
          st.SumF2_Fund += f2;
          st.SumF2w_Fund += w;
        } else {
          st.SumF2_Sat += f2;
          st.SumF2w_Sat += w;
        }
      } else if (f > 0.0f) {  // an F of 0 was listed with its line when it was read
        const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(j, pattern));
        List_Line("(a,3i4,a,i2,a,f5.1,a)", " -> Reflection: (", c.h, c.k, c.l, ")  of domain ", ra.ICOD(j, pattern),
                  " is excluded because fobs < ", nsig, "*sigma");
        ra.ICOD(j, pattern) = 0;
      }
    }
  } else if (x.d.Itypdata == 2) {
    st.SumF = st.SumF2;
  } else {
    for (int j = top; j >= first; --j) {
      const float f2 = ra.FOBS(j, pattern);
      if (!(f2 >= nsig * ra.SIGM(j, pattern)) || ra.ICOD(j, pattern) == 0) continue;
      const float f = std::sqrt(std::max(f2, 0.0f));
      st.SumF += f;
      if (ra.IHKL(j, pattern) == 0) st.SumF_Fund += f;
      else st.SumF_Sat += f;
    }
  }
}

// The mean variance (1 with no observed reflection, so that unit weights stay finite), the
// weighted sums of unit weighting scaled by it, and the report of the statistics and weights.
void Finish_Statistics(Int_Reading& x, int nref) {
  SX_Stats& st = x.st;
  const int iwg = x.pat.Iwg;
  if (st.Nobserv > 0 && st.Variance_Sum > 0.0f) {
    st.MeanVariance = st.Variance_Sum / static_cast<float>(st.Nobserv);
  } else {
    st.MeanVariance = 1.0f;
    List_Line("(a)", " => No observed reflection: the mean variance is taken as 1.0");
  }
  if (iwg == Iwg_Max_Likelihood) {
    st.SumF2w /= st.MeanVariance;
    if (x.vectors) {
      st.SumF2w_Fund /= st.MeanVariance;
      st.SumF2w_Sat /= st.MeanVariance;
    }
  }

  List_Line("(a,f4.1,a)", " -> Reflections included only when F2>", x.nsig, "* sF2");
  List_Line("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv, " -> Total Number of reflections: ", nref);
  List_Line("(3(a,f12.1))", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:", st.SumF2w);
  List_Line("(a)", " ");
  List_Line("(a)", " => Weighting Scheme:");
  if (iwg == Iwg_Max_Likelihood) {
    List_Line("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    List_Line("(a,g14.6)", "    Mean Variance for unit Weighting:", st.MeanVariance);
  } else if (iwg == Iwg_Unit) {
    List_Line("(a)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    List_Line("(a)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

// The reading proper of Read_Integrated_Intensities, left through Stop_Reading on a failure.
void Read_Int_File(int pattern, int phase) {
  const std::size_t ip = pattern;
  PCR_Phase_Type& ph = PCR_Phases[phase];
  // The statistics of the phase in the pattern start again (the intensity chi^2 of the last
  // cycle stays), and so does its record.
  SX_Stats& st = SX_Statistics[phase][ip];
  const float chi2_before = st.Chi2_Intens;
  st = SX_Stats{};
  st.Chi2_Intens = chi2_before;
  Integrated_Data_Type& d = Integrated_Data[phase][ip];
  d = Integrated_Data_Type{};
  Int_Reading x{pattern, phase, ip, ph, PCR_Patterns[ip], Refl_Arrays, d, st};
  x.maxr = Run_Dimensions.MaxREFLX;
  x.jtyp = ph.Jtyp[ip];
  x.nsig = ph.Rmub[ip];
  x.vectors = ph.Nvk != 0;
  Slot_Counts slots = Count_Earlier_Slots(pattern, phase);
  x.half = Lambda_Half_On(phase, pattern);

  Open_Run_File(run_file::Reflection_Input, pattern, phase);
  if (Run_Error) Stop_Reading(Run_Error_Message);
  quellix::strings::Reset_FindFMT_State(0);
  Read_Title_And_Format(x);
  Read_Header(x);
  List_Data_Kind(x);
  if (x.vectors) Read_Propagation_Vectors(ph);
  x.file_name = qs::Unit_File_Name(Int_Unit);
  Read_Records(x, slots);
  qs::Close_Unit(Int_Unit);
  if (x.zero_f > 0)
    Write_Screen_Message(" => Warning: " + std::to_string(x.zero_f) + " reflection(s) of phase " +
                         std::to_string(phase) +
                         " with F = 0 excluded: 2 F sigma(F) gives their F^2 no standard deviation (listed; the "
                         "first on line " +
                         std::to_string(x.zero_f_line) + " of " + x.file_name + ")");
  if (x.unscaled > 0)
    Write_Screen_Message(" => Warning: " + std::to_string(x.unscaled) + " reflections of phase " +
                         std::to_string(phase) +
                         " carry codes of scale factors the control file does not give and are excluded (listed)");

  // The second capacity test: the per-point arrays keep values of reflection slot r at point
  // MaxPOINT - MaxREFLX + r, so the lowest slot in use, MaxREFLX + 1 - (slots in use), must lie
  // above the pattern's profile points. Without a profile nothing shares them (the stores past
  // the per-point arrays are skipped where they are made).
  const int maxr = x.maxr;
  if (x.pat.NPTS > 0 && Run_Dimensions.MaxPOINT - (slots.n + slots.m0 + slots.companions + slots.g0) < x.pat.NPTS) {
    List_Line("(a,i8)", " -> Too many reflections!!! More than :", maxr);
    Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
    Stop_Reading(" Too many reflections ");
  }
  // Each phase needs reflections of its own.
  const int nref = slots.n - slots.c0;
  if (nref < 1) {
    Write_Screen_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Write_Screen_Message(" The used format is: " + x.format);
    Write_Screen_Message(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Screen_Message(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    Stop_Reading(" Zero reflections!! ");
  }
  d.Nref = nref;
  d.First_Slot = maxr + 1 - slots.n;
  d.Companions = slots.companions;
  d.Read = true;
  PCR.Phase_Pattern_Count[ip][phase] = nref;
  Sum_Observed_Values(x, d.First_Slot + nref - 1);
  Finish_Statistics(x, nref);
}

}  // namespace

Read_Status Read_Integrated_Intensities(int pattern, int phase) {
  try {
    Read_Int_File(pattern, phase);
  } catch (const Int_Reading_Stopped&) {
    return Read_Status::Stopped;
  }
  return Read_Status::Done;
}

}  // namespace tarnvale
