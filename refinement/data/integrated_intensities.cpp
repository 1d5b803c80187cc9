// Reader of integrated intensities, flipping ratios and powder peak clusters (.int files).
#include "data/integrated_intensities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "data/int_file_format.h"
#include "data/sx_factors.h"
#include "math/trigonometry.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/magnetic_reflections.h"
#include "setup/reflection_code.h"
#include "setup/setup_output.h"
#include "setup/sx_extinction.h"
#include "shell/run_arrays.h"
#include "shell/run_dimensions.h"
#include "shell/run_files.h"
#include "shell/screen_messages.h"
#include "shell/shell_state.h"
#include "strings/findfmt.h"
#include "strings/format_width.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;
namespace qr = quellix::reflections;
using quellix::Vec3f;
using quellix::Vec3i;

constexpr int Int_Unit = 15;

// Line and format buffers of the decoder, reused by every call.
std::string Decoder_Line(Int_Line_Width, ' ');
std::string Decoder_Format(Int_Line_Width, ' ');

// The next data line of the decoder read into the targets by the decoder's own format; fields
// the line lacks at its end keep 0. A line the decoder cannot take leaves its message in the
// decoder's state and the values decoded so far.
template <class... T>
void Read_Free_Line(std::string_view pattern, T&... targets) {
  ((targets = T{}), ...);
  quellix::strings::FindFMT(Int_Unit, Decoder_Line, pattern, Decoder_Format);
  const int code = quellix::strings::FindFMT_Error_Code;
  if (code == -1 || code < -100) return;
  qs::Read_Format(Decoder_Line, Decoder_Format, targets...);
}

bool Next_Raw_Line(std::string& line) {
  if (qs::Read_Record(Int_Unit, line) != 0) return false;
  quellix::strings::Add_FindFMT_Lines(1);
  if (line.size() > Int_Line_Width) line.resize(Int_Line_Width);
  return true;
}

bool Is_Magnetic_Space_Group_Phase(const PCR_Phase_Type& ph) {
  return (std::abs(ph.Jbt) == 10 && ph.Isy == 2) || ph.Jbt == -6;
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
  return PAR(phase, Scale_Factor_Slots[static_cast<std::size_t>(a > 24 ? 1 : a)], pattern);
}

int Companion_Code(int r, int pattern) {
  const auto& a = Pattern_Arrays.IWW;
  return a.allocated && r >= 1 && r <= a.extent[0] ? a(r, pattern) : 0;
}

bool Lambda_Half_On(int phase, int pattern) {
  return PAR(phase, 35, pattern) > 1.0e-4f || static_cast<int>(PAR_Aux(phase, 35, pattern)) != 0;
}

void Reset_Integrated_Data() {
  for (auto& row : Integrated_Data) row.fill(Integrated_Data_Type{});
  for (auto& row : SX_Statistics) row.fill(SX_Stats{});
  Bad_Reflection_File_Started = false;
}

void Register_Simulated_Block(int pattern, int phase, int offset, int count) {
  Integrated_Data_Type& d = Integrated_Data[static_cast<std::size_t>(phase)][static_cast<std::size_t>(pattern)];
  d = Integrated_Data_Type{};
  const PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(pattern)];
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
  const int jtyp = PCR_Phases[static_cast<std::size_t>(phase)].Jtyp[static_cast<std::size_t>(pattern)];
  Integrated_Data_Kind[static_cast<std::size_t>(phase)][static_cast<std::size_t>(pattern)] = d.iPow;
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
  SX_Stats& st = SX_Statistics[static_cast<std::size_t>(phase)][static_cast<std::size_t>(pattern)];
  st = SX_Stats{};
  st.Nobserv = count;
  st.SumF = st.SumF2 = st.SumF2w = 1.0f;
}

void Read_Integrated_Intensities(int pattern, int phase) {
  PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(phase)];
  PCR_Pattern_Type& pat = PCR_Patterns[static_cast<std::size_t>(pattern)];
  Refl_Arrays_Type& ra = Refl_Arrays;
  const std::size_t ip = static_cast<std::size_t>(pattern);
  const int maxr = Run_Dimensions.MaxREFLX;
  const int jtyp = ph.Jtyp[ip];
  const float nsig = ph.Rmub[ip];
  const int iwg = pat.Iwg;
  const bool vectors = ph.Nvk != 0;

  // 1. Reflections of the pattern's earlier phases: read ones (c0, with their companions) at the
  // top, generated ones (g0) from slot 1.
  int c0 = 0, m0 = 0, g0 = 0;
  for (int k = 1; k < phase; ++k) {
    const int cnt = PCR.Phase_Pattern_Count[ip][static_cast<std::size_t>(k)];
    const Integrated_Data_Type& e = Integrated_Data[static_cast<std::size_t>(k)][ip];
    if (e.Read) {
      c0 += e.Nref;
      m0 += e.Companions;
    } else {
      g0 += cnt;
    }
  }
  int n = c0;
  int companions = 0;
  const bool half = Lambda_Half_On(phase, pattern);

  // 4. Statistics and header of the phase in the pattern.
  SX_Stats& st = SX_Statistics[static_cast<std::size_t>(phase)][ip];
  const float chi2_before = st.Chi2_Intens;
  st = SX_Stats{};
  st.Chi2_Intens = chi2_before;
  Integrated_Data_Type& d = Integrated_Data[static_cast<std::size_t>(phase)][ip];
  d = Integrated_Data_Type{};

  // 5. The file.
  Open_Run_File(6, pattern, phase);
  Stop_On_Open_Error();
  quellix::strings::Reset_FindFMT_State(0);

  // 6-7. Title and format line.
  std::string line;
  if (!Next_Raw_Line(line)) Stop_Setup("Error reading the format item in the integrated intensity file");
  d.Title = line.substr(0, std::min<std::size_t>(line.size(), 120));
  std::string format;
  while (true) {
    if (!Next_Raw_Line(line)) {
      qs::Close_Unit(Int_Unit);
      Stop_Setup("Error reading the format item in the integrated intensity file");
    }
    if (Is_Int_Format_Line(line, format)) break;
  }

  // 8. Header.
  quellix::strings::Reset_FindFMT_State(2);
  Read_Free_Line("fiiffiii", d.Lambda, d.Itypdata, d.iPow, d.polarp, d.polarm, d.UB_mat, d.Ext_Kind, d.Nuc_SF);
  if (d.Ext_Kind < 0 || d.Ext_Kind > 4) d.Ext_Kind = 0;
  if (d.UB_mat != 0 && d.UB_mat != 1) {
    qs::Close_Unit(Int_Unit);
    Stop_Setup(" Illegal UB-matrix switch in the integrated intensity file (0 or 1 expected) ");
  }
  if (jtyp != -1 && !(d.Lambda > 0.0f)) {
    qs::Close_Unit(Int_Unit);
    Stop_Setup(" The wavelength of the integrated intensity file must be positive ");
  }

  // 9-10.
  if (d.Itypdata == 2) {
    d.iPow = 0;
    List_Line("(a)", " => Header of the Flipping Ratios file:");
  } else {
    List_Line("(a)", " => Header of the Integrated Intensity file:");
  }
  List_Line("(a,a)", " -> Title: ", d.Title);
  List_Line("(a,a)", " -> Format of data: ", format);
  const int reals = Count_Int_Format_Reals(format);
  int width = 0;
  quellix::strings::NumCol_from_NumFmt(format, width);
  const std::size_t extra_column = static_cast<std::size_t>(std::max(width, 0)) + 1;

  // 11-14. Data kind.
  float muR = d.polarp;
  if (jtyp == -1) {
    if (d.iPow == -2) {
      List_Line("(a,f8.4)", " -> T.O.F. Powder data, Sin(Theta_BANK) : ", d.Lambda);
    } else {
      List_Line("(a)", " -> T.O.F. Single Xtal data ");
      List_Line("(a,a)", " -> Extinction correction of type: ", Extinction_Model_Name(ph.Ext_Model));
    }
  } else if (jtyp == 4) {
    List_Line("(a,f10.5)", " -> Electron diffraction single crystal data, wavelength (Angstr.): ", d.Lambda);
  } else {
    List_Line("(a,f8.4)", " -> Wavelength (Angstr.): ", d.Lambda);
    if (d.iPow == 2) List_Line("(a,f8.4)", " -> Absorption ( muR   ): ", muR);
  }
  if (std::abs(d.iPow) >= 2) {
    d.Itypdata = 0;
    if (jtyp == 0) {
      Read_Free_Line("fff", d.Cos2_Mono, d.K_Polar, muR);
      List_Line("(a)", " -> X-ray Powder data:");
      List_Line("(a,f8.4)", "                     cos2(2theta_monok)=", d.Cos2_Mono);
      List_Line("(a,f8.4)", "                  Polarization constant=", d.K_Polar);
      List_Line("(a,f8.4)", "             Absorption correction(muR)=", muR);
    } else if (jtyp == -1) {
      pat.GLB[9] = 2.0f * quellix::math::Sin_Deg(0.5f * pat.GLB[9]);
    }
  }
  d.muR = muR;
  Integrated_Data_Kind[static_cast<std::size_t>(phase)][ip] = d.iPow;

  // 15. UB matrix.
  if (d.UB_mat == 1)
    for (int i = 0; i < 3; ++i) {
      auto& row = d.UB[static_cast<std::size_t>(i)];
      Read_Free_Line("fff", row[0], row[1], row[2]);
    }

  // 16-17. Type of data and format check.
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
    format = Extend_Int_Format(format, needed - reals);
    Write_Screen_Message(warning);
    Write_Screen_Message(" WARNING: The format has been changed accordingly to: " + format);
  }
  d.Format = format;

  // 18. UB listing.
  if (d.UB_mat == 1) {
    List_Line("(a,3f9.5)", " -> Orientation Matrix (UB): ", d.UB[0][0], d.UB[0][1], d.UB[0][2]);
    for (int i = 1; i < 3; ++i)
      List_Line("(29x,3f9.5)", d.UB[static_cast<std::size_t>(i)][0], d.UB[static_cast<std::size_t>(i)][1],
                d.UB[static_cast<std::size_t>(i)][2]);
  }

  // 19-20. Propagation vectors.
  const auto& kvec = ph.Magnetic.Kvec;
  if (vectors) {
    int count = 0;
    Read_Free_Line("i", count);
    if (count != ph.Nvk) {
      qs::Close_Unit(Int_Unit);
      Stop_Setup(" Wrong number of k-vectors!! ");
    }
    for (int i = 1; i <= count; ++i) {
      int index = 0;
      float k[3] = {0.0f, 0.0f, 0.0f};
      quellix::strings::FindFMT(Int_Unit, Decoder_Line, "ifff", Decoder_Format);
      bool ok = quellix::strings::FindFMT_Error_Code == 0 &&
                qs::Read_Format(Decoder_Line, Decoder_Format, index, k[0], k[1], k[2]) == 0;
      if (!ok && quellix::strings::FindFMT_Error_Code != -1 && quellix::strings::FindFMT_Error_Code > -100) {
        index = i;
        ok = qs::Read_Format(Decoder_Line, "(*)", k[0], k[1], k[2]) == 0;
      }
      if (!ok) {
        qs::Close_Unit(Int_Unit);
        Stop_Setup(" Error reading the k-vectors!! ");
      }
      const int own = std::clamp(index, 1, ph.Nvk);
      for (int c = 0; c < 3; ++c)
        if (std::fabs(k[c] - kvec[static_cast<std::size_t>(own)][static_cast<std::size_t>(c)]) >= 1.0e-4f) {
          Write_Message_Value(" Difference between read and supplied K-vectors: ", index, 0.0f, 1);
          break;
        }
    }
  }

  // 21.
  const float dmin = ph.DLIM[ip];
  if (dmin > 0.001f) List_Line("(a,f7.4,a)", " => Only reflections with d > dmin: ", dmin, " Angstroms are considered");

  // 22-35. The records.
  const Int_Record_Variant variant = Select_Int_Record_Variant(vectors, d.Itypdata, jtyp, d.Nuc_SF);
  const bool cluster = std::abs(d.iPow) >= 2;
  const float volume = ph.Phase_Cell.Volume;
  const bool magnetic_group = Is_Magnetic_Space_Group_Phase(ph);
  const auto& mg = ph.Magnetic.Mag_Group;
  const auto& spg = ph.Magnetic.SpG;
  qr::Absence_Rules rules;
  qr::Prepare_Absence_Rules(spg, rules);
  const int ajbt = std::abs(ph.Jbt);
  Int_Record r;
  while (Next_Raw_Line(line)) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (!Read_Int_Record(line, format, variant, r)) break;
    if (Ends_Int_List(r, vectors)) break;
    // 24. Domain.
    int domain = r.domain;
    if (cluster) {
      if (domain == 0) domain = 1;
      else if (domain < 0) domain = 0;
    } else if (domain < 0 || domain > 24) {
      domain = 0;
    }
    // Indices the packed code cannot hold are refused.
    if (!Index_Fits_Code(r.h) || !Index_Fits_Code(r.k) || !Index_Fits_Code(r.l)) {
      List_Line("(a,3i6,a)", " -> Reflection: (", r.h, r.k, r.l, ") has indices outside -128..127 and is not used");
      continue;
    }
    // A value or sigma whose squares (weights, statistics, F converted to F^2) single precision
    // cannot hold is refused.
    const float value_limit = d.Itypdata == 1 ? 1.0e7f : 1.0e15f;
    const float sigma_used = r.sigma < 1.0e-8f ? (vectors ? 0.001f : 2.0f) : r.sigma;
    if (!(std::fabs(r.f2) <= value_limit) || !(std::fabs(r.sigma) <= value_limit) ||
        !(std::fabs(r.f2) <= 1.0e15f * sigma_used)) {
      List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l, ") has a value or sigma out of range and is not used");
      continue;
    }
    if (vectors && (r.ivk < 0 || r.ivk > ph.Nvk)) {
      List_Line("(a,3i4,a,i4,a)", " -> Reflection: (", r.h, r.k, r.l, ") refers to propagation vector ", r.ivk,
                " that the phase lacks and is not used");
      continue;
    }
    // 25. sin(theta)/lambda.
    Vec3f hv{static_cast<float>(r.h), static_cast<float>(r.k), static_cast<float>(r.l)};
    if (vectors && r.ivk != 0)
      for (int c = 0; c < 3; ++c)
        hv[static_cast<std::size_t>(c)] += kvec[static_cast<std::size_t>(r.ivk)][static_cast<std::size_t>(c)];
    const float s = qr::Get_SinTheta_Lambda_Real(hv, ph.Phase_Cell);
    if (dmin > 0.0f && s > 0.0f && dmin > 0.5f / s) continue;
    // 26. The slot, after the capacity test (companions included).
    const Vec3i hi{r.h, r.k, r.l};
    bool companion = false;
    // A slot beyond the per-point array that keeps the companion codes can have none.
    const bool companion_room = maxr + 1 - (n + 1) <= Pattern_Arrays.IWW.extent[0];
    if (!vectors && half && companion_room) {
      const Vec3i h2{2 * r.h, 2 * r.k, 2 * r.l};
      companion = !qr::Is_Hkl_Absent(h2, rules) || (ph.Jbt != 0 && ph.Jbt != 10);
      companion = companion && domain != 0;
    }
    if (n + 1 + m0 + companions + (companion ? 1 : 0) + g0 > maxr) {
      qs::Close_Unit(Int_Unit);
      List_Line("(a,i8)", " -> Too many reflections!!! More than :", maxr);
      Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
      Stop_Setup(" Too many reflections ");
    }
    ++n;
    const int j = maxr + 1 - n;
    if (companion) ++companions;
    // 27. Code, observation, extra information.
    std::int32_t code = 0;
    Make_Reflection_Code(r.h, r.k, r.l, 1, phase, code);
    ra.IREFS(j, pattern) = code;
    ra.FOBS(j, pattern) = r.f2;
    auto& extra = ra.extraSXinfo(j, pattern).Text;
    extra.fill(' ');
    if (extra_column <= line.size()) {
      const std::string_view rest = std::string_view(line).substr(extra_column - 1);
      std::copy_n(rest.begin(), std::min(rest.size(), extra.size()), extra.begin());
    }
    ra.MLT(j, pattern) = 0;
    ra.GAM(j, pattern) = 0.0f;
    for (int c = 1; c <= 6; ++c) ra.REFS(j, c, pattern) = 0.0f;
    if (companion_room) Pattern_Arrays.IWW(j, pattern) = 0;
    int icod = domain;
    if (vectors) {
      ra.IHKL(j, pattern) = r.ivk;
      ra.ICOD(j, pattern) = domain;
    } else {
      ra.IHKL(j, pattern) = 0;
      // 28. Symmetry.
      if (magnetic_group) {
        ra.IHKL(j, pattern) = 2;
        icod = domain;
        if (qr::Is_Phase_Half_Integer(hi, mg.Latt, mg.Num_Lat)) {
          List_Excluded(r.h, r.k, r.l, domain);
          icod = 0;
        }
        const bool nuclear_absent = qr::Is_Hkl_Absent_In_Mag_Group(hi, mg.Symop, mg.Multip);
        const bool magnetic_absent = qr::Is_Mag_Hkl_Absent(hi, mg);
        if (nuclear_absent && !magnetic_absent) {
          ra.IHKL(j, pattern) = 1;
          icod = -icod;
        } else if (!nuclear_absent && magnetic_absent) {
          ra.IHKL(j, pattern) = 0;
        }
      } else if (!qr::Is_Hkl_Absent(hi, rules)) {
        icod = domain;
      } else if (ph.Jbt == 0 || ajbt == 4 || ajbt == 10) {
        if (Mag_Sym_In_Group(ph) || ph.Magnetic.MagMat != 0) {
          icod = -domain;
        } else {
          List_Excluded(r.h, r.k, r.l, domain);
          icod = 0;
        }
      }
      ra.ICOD(j, pattern) = icod;
      // 29. Companion.
      if (companion_room) Pattern_Arrays.IWW(j, pattern) = companion ? domain : 0;
    }
    // A single-crystal reflection beyond the reach of the wavelength (sin(theta) > 1) takes no
    // part: its angles have no value.
    const float sin_t = s * d.Lambda;
    const bool cw = jtyp != -1;
    if (cw && !cluster && !(sin_t <= 1.0f)) {
      List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                ") lies beyond the reach of the wavelength (sin(Theta) > 1) and is excluded");
      icod = 0;
      ra.ICOD(j, pattern) = 0;
      if (companion_room) Pattern_Arrays.IWW(j, pattern) = 0;
    }
    // 30. Sigma.
    float sigma = r.sigma;
    if (sigma < 1.0e-8f) sigma = vectors ? 0.001f : 2.0f;
    ra.SIGM(j, pattern) = sigma;
    // 31. Statistics.
    Add_Observation(st, d, vectors, r.ivk, r.f2, sigma, ra.ICOD(j, pattern), nsig);
    // 32.
    ra.REFS(j, 4, pattern) = std::fabs(s);
    if (ph.Irf[ip] == -4) {
      ra.ASFA(j, pattern) = r.e[0];
      ra.BSFA(j, pattern) = r.e[1];
    }
    // 33.
    if (!vectors && pat.Int) {
      pat.Thmin = std::min(pat.Thmin, s);
      pat.Thmax = std::max(pat.Thmax, s);
    }
    if (!cluster) {
      // 34. Single crystal.
      const auto& e = r.e;
      if (d.Itypdata == 2 && !vectors) {
        if (d.UB_mat != 0) {
          if (d.Nuc_SF != 0) {
            ra.REFS(j, 5, pattern) = e[0];
            ra.REFS(j, 6, pattern) = e[1];
            for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[static_cast<std::size_t>(c + 2)];
          } else {
            for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[static_cast<std::size_t>(c)];
          }
          Vec3f x{};
          for (int i = 0; i < 3; ++i) {
            const auto& row = d.UB[static_cast<std::size_t>(i)];
            x[static_cast<std::size_t>(i)] = row[0] * hv[0] + row[1] * hv[1] + row[2] * hv[2];
          }
          const float x2 = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
          ra.GAM(j, pattern) = x2 > 0.0f ? 1.0f - x[2] * x[2] / x2 : 0.0f;
        } else {
          ra.GAM(j, pattern) = e[0];
          if (d.Nuc_SF != 0) {
            ra.REFS(j, 5, pattern) = e[1];
            ra.REFS(j, 6, pattern) = e[2];
            for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[static_cast<std::size_t>(c + 3)];
          } else {
            for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[static_cast<std::size_t>(c + 1)];
          }
        }
      } else if (jtyp == -1) {
        ra.REFS(j, 5, pattern) = e[0];
        if (!vectors) ra.REFS(j, 6, pattern) = e[2];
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
        if (ph.Ext_Model == 2) {
          ra.REFS(j, 2, pattern) = Calc_BC_A_Gauss(c2t);
          ra.REFS(j, 3, pattern) = Calc_BC_B_Gauss(c2t);
        } else if (ph.Ext_Model == 3) {
          ra.REFS(j, 2, pattern) = Calc_BC_A_Lorentz(c2t);
          ra.REFS(j, 3, pattern) = Calc_BC_B_Lorentz(c2t);
        }
      } else {
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = e[static_cast<std::size_t>(c)];
      }
      if (!vectors && d.Ext_Kind != 0 && jtyp != -1 && sin_t <= 1.0f) {
        std::array<float, 3> v{ra.REFS(j, 1, pattern), ra.REFS(j, 2, pattern), ra.REFS(j, 3, pattern)};
        if (!Calc_Extinction_Values(d.Ext_Kind, d.Lambda, sin_t, volume, v))
          List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                    ") at 2Theta = 0 or 180 degrees: no extinction argument (set to 0)");
        for (int c = 0; c < 3; ++c) ra.REFS(j, c + 1, pattern) = v[static_cast<std::size_t>(c)];
      }
    } else {
      // 35. Powder clusters.
      ra.ICOD(j, pattern) = 1;
      if (vectors) {
        ra.MLT(j, pattern) = domain;
      } else if (d.iPow == 2) {
        ra.MLT(j, pattern) = qr::Get_Hkl_Multiplicity_Real(hv, spg, true);
      }
      if (d.iPow == 2) {
        const float q = sin_t * sin_t;
        if (q > 1.0f) {
          const std::string text = qs::Write_Format(
              "(a,3f6.2)", " Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:", hv[0],
              hv[1], hv[2]);
          List_Line("(a,a)", " -> ", text);
          Write_Screen_Message(text);
          qs::Close_Unit(Int_Unit);
          Stop_Setup(" Error in the list of reflections ");
        }
        float factor = 0.0f;
        if (!Calc_LP_Absorption_Factor(jtyp, d.Cos2_Mono, d.K_Polar, muR, q, std::sqrt(1.0f - q), factor))
          List_Line("(a,3i4,a)", " -> Reflection: (", r.h, r.k, r.l,
                    ") at 2Theta = 180 degrees has no finite Lorentz factor (set to 0)");
        ra.REFS(j, 1, pattern) = static_cast<float>(ra.MLT(j, pattern)) * factor;
      } else {
        ra.REFS(j, 1, pattern) = 1.0f;
      }
    }
  }
  qs::Close_Unit(Int_Unit);

  // 36. The second capacity test: the per-point arrays keep values of reflection slot r at point
  // MaxPOINT - MaxREFLX + r, so the lowest slot in use, MaxREFLX + 1 - (slots in use), must lie
  // above the pattern's profile points. Without a profile nothing shares them (the stores past
  // the per-point arrays are skipped where they are made).
  if (pat.NPTS > 0 && Run_Dimensions.MaxPOINT - (n + m0 + companions + g0) < pat.NPTS) {
    List_Line("(a,i8)", " -> Too many reflections!!! More than :", maxr);
    Write_Message_Value(" Too many reflections, more than :", maxr, 0.0f, 1);
    Stop_Setup(" Too many reflections ");
  }
  // 37-38. Each phase needs reflections of its own.
  const int nref = n - c0;
  if (nref < 1) {
    Write_Screen_Message(" No reflection read: Probably the format given in the INT file is wrong");
    Write_Screen_Message(" The used format is: " + format);
    Write_Screen_Message(
        " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Screen_Message(
        " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    Stop_Setup(" Zero reflections!! ");
  }
  d.Nref = nref;
  d.First_Slot = maxr + 1 - n;
  d.Companions = companions;
  d.Read = true;
  PCR.Phase_Pattern_Count[ip][static_cast<std::size_t>(phase)] = nref;
  const int top = d.First_Slot + nref - 1;

  // 39. F to F^2, SumF.
  if (d.Itypdata == 1) {
    st.SumF = st.SumF2;
    st.SumF_Fund = st.SumF2_Fund;
    st.SumF_Sat = st.SumF2_Sat;
    st.SumF2 = st.SumF2w = st.Variance_Sum = 0.0f;
    st.SumF2_Fund = st.SumF2w_Fund = st.SumF2_Sat = st.SumF2w_Sat = 0.0f;
    const bool chi_scale = ph.Rmuc[ip] > 0.9f && st.Chi2_Intens > 0.1f;
    for (int j = top; j >= d.First_Slot; --j) {
      const float f = ra.FOBS(j, pattern);
      if (f < 0.0f) continue;
      const float f2 = f * f;
      const float sig2 = 2.0f * f * ra.SIGM(j, pattern);
      ra.FOBS(j, pattern) = f2;
      ra.SIGM(j, pattern) = sig2;
      if (f2 >= nsig * sig2 && ra.ICOD(j, pattern) != 0) {
        st.Variance_Sum += sig2 * sig2;
        st.SumF2 += f2;
        float den = iwg == 1 ? 1.0f : sig2 * sig2;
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
      } else {
        const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(j, pattern));
        List_Line("(a,3i4,a,i2,a,f5.1,a)", " -> Reflection: (", c.h, c.k, c.l, ")  of domain ", ra.ICOD(j, pattern),
                  " is excluded because fobs < ", nsig, "*sigma");
        ra.ICOD(j, pattern) = 0;
      }
    }
  } else if (d.Itypdata == 2) {
    st.SumF = st.SumF2;
  } else {
    for (int j = top; j >= d.First_Slot; --j) {
      const float f2 = ra.FOBS(j, pattern);
      if (!(f2 >= nsig * ra.SIGM(j, pattern)) || ra.ICOD(j, pattern) == 0) continue;
      const float f = std::sqrt(std::max(f2, 0.0f));
      st.SumF += f;
      if (ra.IHKL(j, pattern) == 0) st.SumF_Fund += f;
      else st.SumF_Sat += f;
    }
  }

  // 41. Mean variance; with no observed reflection it is 1 (unit weights stay finite).
  if (st.Nobserv > 0 && st.Variance_Sum > 0.0f) {
    st.MeanVariance = st.Variance_Sum / static_cast<float>(st.Nobserv);
  } else {
    st.MeanVariance = 1.0f;
    List_Line("(a)", " => No observed reflection: the mean variance is taken as 1.0");
  }
  if (iwg == 1) {
    st.SumF2w /= st.MeanVariance;
    if (vectors) {
      st.SumF2w_Fund /= st.MeanVariance;
      st.SumF2w_Sat /= st.MeanVariance;
    }
  }

  // 42. Report.
  List_Line("(a,f4.1,a)", " -> Reflections included only when F2>", nsig, "* sF2");
  List_Line("(a,i6,a,i10)", " -> Nobserv (I>n*sigma): ", st.Nobserv, " -> Total Number of reflections: ", nref);
  List_Line("(3(a,f12.1))", " -> SumF:", st.SumF, " SumF2:", st.SumF2, " SumF2w:", st.SumF2w);
  List_Line("(a)", " ");
  List_Line("(a)", " => Weighting Scheme:");
  if (iwg == 1) {
    List_Line("(a)", " => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    List_Line("(a,g14.6)", "    Mean Variance for unit Weighting:", st.MeanVariance);
  } else if (iwg == 2) {
    List_Line("(a)", " => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    List_Line("(a)", " => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
}

}  // namespace tarnvale
