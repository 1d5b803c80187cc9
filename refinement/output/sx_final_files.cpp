// The reflection listing and files of a phase's single-crystal integrated data at the end of a
// run, written as the final agreement factors walk the entries.
#include "output/sx_final_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "base/setup_output.h"
#include "cycle/sx_intensities.h"
#include "data/calc_intensities_file.h"
#include "data/integrated_intensities.h"
#include "data/mem_data_file.h"
#include "data/reflection_merging.h"
#include "math/small_types.h"
#include "math/sorting.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {

namespace {

using quellix::Vec3f;

// Produces the end-of-run listing and data files for one phase's single-crystal data on one
// pattern. List_SX_Final_Agreement hands a Final_Files object to Calc_SX_R_Factors, which reports
// entries through its methods. Open writes headings and opens files, Group_Member and Observation
// turn entries of Refl_Arrays into printed records, and Close sorts the stored profile records and
// closes the units. Listing state sits in the file-level Files object, Fourier state in the
// Final_Files object, so Open must precede the entries and Close must follow them.
float Scale_Of(int phase, int pattern, int c) { return Domain_Scale(phase, pattern, c); }

// Values of one printed entry, gathered by Listed. The arrays msf and miv interleave real and
// imaginary parts as x, y, z pairs. The flag points at five-character literals, so it owns nothing
// and keeps the columns aligned.
struct Entry_Listing {
  std::array<int, 3> hkl{};
  int r = 0, v = 0;
  float icalc = 0.0f, icalc_mag = 0.0f, l2 = 0.0f;
  std::array<float, 6> msf{}, miv{};
  const char* flag = "     ";
  float mag_obs = 0.0f, sig_mag = 0.0f;  // from the Fourier entry (|Fou| 6), else 0
};

// The six values as the format engine takes a list (the final listing only).
std::vector<float> V6(const std::array<float, 6>& a) { return {a.begin(), a.end()}; }

// Copy of a counted observation, held until Close_SX_Listing because the profile file is ordered
// by s, not by the order in which entries arrive.
struct Profile_Record {
  float s, fo, gcal, sigma, dw;
  int h, k, l, v;
  std::string text;
};

constexpr int Bad_Refl_Unit = 96;
constexpr int Profile_Unit = Prf_Unit;
// The files of the run's end this writer opened, and the profile records it keeps for them.
struct Final_Files_State {
  bool Bad_Refl_Opened = false;
  bool Profile_Open = false;
  std::vector<Profile_Record> Profile_Records;
};
// Shared by Open_SX_Listing, List_Observation and Close_SX_Listing. It outlives a phase, so
// opening resets the profile part and closing clears both flags; only one phase and pattern can be
// in progress at a time.
Final_Files_State Files;

// Mhv (real and imaginary parts of x, y, z) and the magnetic interaction vector of an entry:
// m = M / (a, b, c), u = s H, e = GR u, component a (m_x - e_x u.m) and so on.
void Magnetic_Vectors(int r, const Vec3f& h, float s, const quellix::metrics::Cell_Type& cell,
                      std::array<float, 6>& msf, std::array<float, 6>& miv) {
  // Mhv counts both components and reflections from 1. An entry beyond its second dimension, for
  // instance when the array is empty, keeps the zero vector instead of reading out of range.
  const auto& mhv = Refl_Arrays.Mhv;
  std::array<std::complex<float>, 3> m{};
  if (r >= 1 && r <= mhv.n2)
    for (int i = 0; i < 3; ++i) m[i] = mhv(i + 1, r);
  for (int i = 0; i < 3; ++i) {
    msf[2 * i] = m[i].real();
    msf[2 * i + 1] = m[i].imag();
  }
  const Vec3f u{s * h[0], s * h[1], s * h[2]};
  Vec3f e{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += cell.GR[i][j] * u[j];
  // Real and imaginary parts go through the same real arithmetic in two passes; part also selects
  // the even or odd slot of miv.
  for (int part = 0; part < 2; ++part) {
    Vec3f mm{};
    for (int i = 0; i < 3; ++i) {
      const float len = cell.Lengths[i];
      const float comp = part == 0 ? m[i].real() : m[i].imag();
      // A zero cell length yields a zero component rather than a division by zero.
      mm[i] = len > 0.0f ? comp / len : 0.0f;
    }
    const float dd = u[0] * mm[0] + u[1] * mm[1] + u[2] * mm[2];
    // The multiplication by the cell length undoes the division above, returning the component to
    // the units of M.
    for (int i = 0; i < 3; ++i) miv[2 * i + part] = cell.Lengths[i] * (mm[i] - e[i] * dd);
  }
}

// Unused characters may be NUL; they become blanks so the text keeps its full length and prints
// cleanly in fixed columns.
std::string Extra_Text(int r, int pattern) {
  const auto& t = Refl_Arrays.extraSXinfo(r, pattern).Text;
  std::string out(t.begin(), t.end());
  for (char& ch : out)
    if (ch == '\0') ch = ' ';
  return out;
}

// Drops a leading COMM keyword up to and including the first blank: "COMM Sample A" gives "Sample
// A", and "COMM" alone gives an empty title.
std::string Run_Title() {
  std::string t(quellix::strings::Trim_Right(PCR.Title));
  if (t.rfind("COMM", 0) == 0) {
    const std::size_t sp = t.find(' ');
    t = sp == std::string::npos ? std::string() : t.substr(sp + 1);
  }
  return t;
}

void Open_SX_Listing(int pattern, int phase, const Integrated_Data_Type& d, bool flipping) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // Records left from an earlier phase would otherwise be written again into this phase's profile
  // file.
  Files.Profile_Records.clear();
  Files.Profile_Open = false;
  if (pat.Prf != Prf_None) {
    Open_Run_File(run_file::Prf, pattern, -phase);
    if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
    Files.Profile_Open = true;
    qs::Write_Record(Profile_Unit, Run_Title());
    qs::Write_Record(Profile_Unit,
                     std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                         "        Additional information            ");
  }
  const std::string msf = "    RMsFx       IMsFx       RMsFy       IMsFy       RMsFz       IMsFz";
  const std::string miv = "         RMiVx       IMiVx       RMiVy       IMiVy       RMiVz       IMiVz";
  // The headings must match the formats in List_Group_Member and List_Observation. Powder-like
  // data (iPow 2 or -2) is tested before flipping ratios here and there alike, so a change in one
  // chain needs the same change in the others.
  if (d.iPow == 2) {
    List_Line("(a)", " => Ical= scale*j*LP*Corr*F2  (C.W.)");
    List_Line("(a)", std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                         "      Dif/sig        F2cal(Nuc+Mag)        jLP     Sinthet/lamb" + msf + miv);
  } else if (d.iPow == -2) {
    List_Line("(a)", " => Ical=  j*F2  (T.O.F.)");
    List_Line("(a)", std::string("   h   k   l ivk   Mult       Iobs         Ical       Ical(mag)") +
                         "      Dif/sig        F2cal(Nuc+Mag)        j      Sinthet/lamb" + msf + miv);
  } else if (flipping) {
    // With Fou 6 or -6 the rows carry four more columns: observed magnetic amplitude, its sigma
    // and the two solutions taken from Aux_Arr.
    if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      List_Line("(a)", " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm, Mag(Obs) in uB:");
      List_Line(
          "(a)",
          std::string(
              "   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)      Mag(A)      Mag(B)") +
              "   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb  q2=sin^2(alpha)  Mag(Obs)     Sig(Mag)      Sol.(+)        Sol.(-)");
    } else {
      List_Line("(a)", " => Flipping Ratios (I+/I-), Mag(A)&Mag(B) in 10^-12 cm:");
      List_Line(
          "(a)",
          std::string("   h   k   l ivk   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
              "      Mag(A)      Mag(B)   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb    q2=sin^2(alpha)");
    }
    // The reflection file of the pattern (opened by the final output, or here): a block per phase.
    if (pat.Hkl == Single_Crystal_Hkl_Flipping_Ratios) {
      if (!qs::Is_Unit_Connected(Reflection_File_Unit)) Open_Run_File(run_file::Reflections, pattern, 1);
      if (qs::Is_Unit_Connected(Reflection_File_Unit)) {
        qs::Write_Record(Reflection_File_Unit, " => Flipping Ratios (I+/I-):");
        qs::Write_Record(
            Reflection_File_Unit,
            std::string("   h   k   l   cod  (I+/I-)obs  (I+/I-)cal    Dif/sig      Nucl(A)     Nucl(B)") +
                "      Mag(A)      Mag(B)   Extinction(Yp)  (Ym)        (Ypm)       Sinthet/lamb    q2=sin^2(alpha)    Mag(Obs)  Sig(Mag)");
      }
    }
  } else {
    List_Line("(a)", " => F2cal= scale*Corr*F2");
    List_Line("(a)", std::string("   h   k   l ivk   cod      F2obs         F2cal      F2cal(mag)") +
                         "     Dif/sig   Extinction(y)      Sinthet/lamb  Lambda/2-Contr" + msf + miv);
  }
  // The worst observations of every phase and pattern of the run, one block each.
  if (PCR.Cry != Cry_All_Integrated) {
    // The run's file is started by its first block, single-crystal or Laue; later blocks append.
    const std::string code(quellix::strings::Trim_Right(Shell_Files.Names[1]));
    // The first block replaces the file and writes its title; later blocks append, since
    // Close_SX_Listing closes the unit after each one.
    const bool first = !Bad_Reflection_File_Started;
    const qs::Open_Options options{first ? qs::File_Status::Replace : qs::File_Status::Unknown, qs::File_Action::Write,
                                   first ? qs::File_Position::Rewind : qs::File_Position::Append};
    Files.Bad_Refl_Opened = qs::Open_Unit(Bad_Refl_Unit, code + "_bad_refl.hkl", options) == 0;
    // A failed open leaves the started flag unset, so the next block tries again as the first one
    // and still writes the title. The main listing goes on without this file, because
    // List_Observation tests Bad_Refl_Opened.
    if (!Files.Bad_Refl_Opened) return;
    Bad_Reflection_File_Started = true;
    if (first) {
      qs::Write_Record(Bad_Refl_Unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
      qs::Write_Record(Bad_Refl_Unit, "  ------------------------------------------------------------");
      qs::Write_Record(Bad_Refl_Unit, "  => PCR-file:" + code + ".pcr");
    }
    qs::Write_Format_To_Unit(Bad_Refl_Unit, "(a,i3,a,i3)", "  => Phase:", phase, "  Pattern:", pattern);
    qs::Write_Record(Bad_Refl_Unit, "  => F2cal= scale*Corr*F2");
    qs::Write_Record(Bad_Refl_Unit, "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   ");
  }
}

// Lists an entry that adds to an observation without completing it. It has calculated values only,
// so 13x leaves the observed column blank. For iPow of magnitude 2 or more the multiplicity
// replaces the code and FF is printed as well.
void List_Group_Member(int pattern, const Integrated_Data_Type& d, const Entry_Listing& e) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int r = e.r;
  const float s = ra.REFS(r, 4, pattern);
  if (std::abs(d.iPow) >= 2) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5,2x,a)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.MLT(r, pattern), e.icalc, e.icalc_mag, ra.FF(r, pattern), ra.CORR(r, pattern), s, V6(e.msf), V6(e.miv),
              Extra_Text(r, pattern));
  } else {
    List_Line("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5,2x,a)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), e.icalc, e.icalc_mag, ra.CORR(r, pattern), std::string(e.flag), s, e.l2, V6(e.msf),
              V6(e.miv), Extra_Text(r, pattern));
  }
}

void List_Observation(int pattern, int phase, const Integrated_Data_Type& d, const Entry_Listing& e, float fc, float dw,
                      bool counts, float max_difsig) {
  namespace qs = quellix::system;
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int r = e.r;
  const float s = ra.REFS(r, 4, pattern);
  const float fo = ra.FOBS(r, pattern), sigma = ra.SIGM(r, pattern);
  const bool flipping = d.Itypdata == 2;
  (void)phase;
  // Flipping ratios compare the observation with FF instead of using the dw passed in: fo 1.20, FF
  // 1.10 and sigma 0.05 list 2.0. A sigma of zero lists 0.
  float listed = dw;
  if (flipping) listed = sigma > 0.0f ? (fo - ra.FF(r, pattern)) / sigma : 0.0f;
  // Excluded observations stay in the listing with their flag but are left out of the profile
  // file. The text is cut to 60 characters, including its two leading blanks.
  if (Files.Profile_Open && counts) {
    Files.Profile_Records.push_back({s, fo, flipping ? ra.FF(r, pattern) : fc, sigma, listed, e.hkl[0], e.hkl[1],
                                     e.hkl[2], e.v, ("  " + Extra_Text(r, pattern)).substr(0, 60)});
  }
  const std::string flag(e.flag);
  if (d.iPow == 1) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), e.icalc, e.icalc_mag, ra.CORR(r, pattern), flag, s, e.l2, V6(e.msf), V6(e.miv));
    // The completing entry takes two lines: its own contribution, then the totals of the group.
    // The 22x skips the four indices and the code (4 x 4 + 6), which puts fo in the column left
    // blank above and fc under the entry's Ical.
    List_Line("(22x,2f13.4,14x,f14.4)", fo, fc, dw);
  } else if (std::abs(d.iPow) >= 2) {
    List_Line("(4i4,i6,13x,f13.4,f14.4,20x,2f14.4,f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.MLT(r, pattern), e.icalc, e.icalc_mag, ra.FF(r, pattern), ra.CORR(r, pattern), s, V6(e.msf),
              V6(e.miv));
    List_Line("(22x,2f13.4,14x,f14.4,a)", fo, fc, dw, flag);
  } else if (flipping) {
    const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
    // Ten values in heading order, matched by 10f12.4; the same list serves the listing and the
    // reflection file, so reordering it changes both.
    const std::vector<float> ten{fo,
                                 ra.FF(r, pattern),
                                 listed,
                                 ra.GGI(r, pattern),
                                 ra.CCI(r, pattern),
                                 ra.ASFA(r, pattern),
                                 ra.BSFA(r, pattern),
                                 ra.HALFL(r, pattern),
                                 ra.HALFG(r, pattern),
                                 ra.CORR(r, pattern)};
    if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      const auto& aux = ra.Aux_Arr;
      // Aux_Arr may be empty or shorter than the entry number; the two solutions are then printed
      // as 0.
      const bool aux_ok = !aux.values.empty() && r <= aux.n2;
      List_Line("(4i4,i6,10f12.4,a,6f14.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v, ra.ICOD(r, pattern), ten, flag, s,
                ra.GAM(r, pattern), e.mag_obs, e.sig_mag, aux_ok ? aux(2, r) : 0.0f, aux_ok ? aux(3, r) : 0.0f);
    } else {
      List_Line("(4i4,i6,10f12.4,a,2f14.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v, ra.ICOD(r, pattern), ten, flag, s,
                ra.GAM(r, pattern));
    }
    if (pat.Hkl == Single_Crystal_Hkl_Flipping_Ratios && qs::Is_Unit_Connected(Reflection_File_Unit))
      qs::Write_Format_To_Unit(Reflection_File_Unit, "(3i4,i6,10f12.4,a,4f14.5)", e.hkl[0], e.hkl[1], e.hkl[2],
                               ra.ICOD(r, pattern), ten, flag, s, ra.GAM(r, pattern), e.mag_obs, e.sig_mag);
  } else {
    List_Line("(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5,2x,6f12.5,2x,6f12.5)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
              ra.ICOD(r, pattern), fo, e.icalc, e.icalc_mag, dw, ra.CORR(r, pattern), flag, s, e.l2, V6(e.msf),
              V6(e.miv));
  }
  const float test = flipping ? listed : dw;
  // Keeps the worst observations relative to the largest deviation passed in: with max_difsig 10,
  // only those beyond 6 in magnitude are written. The flag excluded or not plays no part in this
  // test.
  if (Files.Bad_Refl_Opened && PCR.Cry != Cry_All_Integrated && std::fabs(test) > 0.6f * max_difsig && test != 0.0f)
    qs::Write_Format_To_Unit(Bad_Refl_Unit, "(4i4,i6,2f13.4,f14.4)", e.hkl[0], e.hkl[1], e.hkl[2], e.v,
                             ra.ICOD(r, pattern), fo, e.icalc, test);
}

void Close_SX_Listing(bool flipping) {
  namespace qs = quellix::system;
  if (Files.Profile_Open) {
    // Sorts positions, not records: order holds the zero-based index of each record by increasing
    // s. Nothing reaches the profile file before this point except its two heading lines.
    std::vector<float> key(Files.Profile_Records.size());
    for (std::size_t i = 0; i < key.size(); ++i) key[i] = Files.Profile_Records[i].s;
    std::vector<int> order;
    quellix::math::SORT(key, static_cast<int>(key.size()), order);
    for (std::size_t i = 0; i < key.size(); ++i) {
      const Profile_Record& p = Files.Profile_Records[order[i]];
      // Ratios are printed with six decimals and intensities with two, in fields of the same
      // width, so the columns agree.
      qs::Write_Format_To_Unit(Profile_Unit, flipping ? "(f12.5,4f12.6,3i4,i5,a)" : "(f12.5,4f12.2,3i4,i5,a)", p.s,
                               p.fo, p.gcal, p.sigma, p.dw, p.h, p.k, p.l, p.v, p.text);
    }
    qs::Close_Unit(Profile_Unit);
    Files.Profile_Open = false;
  }
  if (Files.Bad_Refl_Opened) qs::Close_Unit(Bad_Refl_Unit);
  Files.Bad_Refl_Opened = false;
}

// ---- Fourier and maximum-entropy records of the final pass.

struct Fourier_State {
  float Sum_Obs = 0.0f, Sum_Diff = 0.0f;  // the sums of R_Mag
  // Zero means no maximum-entropy file; writing to it and closing it both test for a positive
  // value.
  int Mem_Unit = 0;
  float Mag_Obs = 0.0f, Sig_Mag = 0.0f;  // Fo cos(phi) and sigma of the last flipping-ratio entry
};

void Open_Fourier_Output(int pattern, int phase, Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int fou = std::abs(pat.Fou);
  // These two layouts get a phase line ahead of their records, and only if the Fourier unit is
  // already connected; this function does not open it.
  if ((fou == Single_Crystal_Fou_Fc_Phi_Fo_Sigma || fou == Fou_SHELX) && qs::Is_Unit_Connected(Fourier_Unit))
    qs::Write_Format_To_Unit(Fourier_Unit, "(a,i3,1x,a30)", " Phase No.: ", phase,
                             quellix::strings::Fit_Text(PCR_Phases[phase].Phase_Name, 30));
  if (fou == Fou_Maximum_Entropy) {
    Write_MEM_Data(phase, pattern, f.Mem_Unit);
    Write_MEM_Preferences(pattern);
  }
}

// The records of one observation: its entries from `first` down to `last` (the completing one).
void Fourier_Records(int pattern, int phase, const Integrated_Data_Type& d, int first, int last, float fsum,
                     const char* flag, Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int fou = pat.Fou;
  const int af = std::abs(fou);
  // Nothing is written, and the magnetic sums stay unchanged, when Fou is 0 or its magnitude
  // exceeds 6.
  if (fou == Fou_None || af > 6) return;
  const bool file = qs::Is_Unit_Connected(Fourier_Unit);
  const std::string tail = std::string("    ") + flag;
  // Writes one reflection in the layout chosen by the magnitude of Fou, so that the two branches
  // below need only supply values.
  const auto write = [&](int h, int k, int l, float A, float B, float Fc, float Fo, float phi, float sigma, float s,
                         bool ratio) {
    if (file) {
      switch (af) {
        case Single_Crystal_Fou_Fc_Phi_Fo_Sigma:
          Write_Fourier_Record("(3i5,4f10.4)", h, k, l, Fc, phi, Fo, sigma);
          break;
        case Fou_SHELX: qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,2f8.2)", h, k, l, Fo, sigma); break;
        case Single_Crystal_Fou_AB_Fo_Stl: Write_Fourier_Record("(3i4,3f10.4,f8.5)", h, k, l, A, B, Fo, s); break;
        case Single_Crystal_Fou_Fo_Fc_Phi: Write_Fourier_Record("(3i4,3f12.4,a)", h, k, l, Fo, Fc, phi, tail); break;
        case Fou_Merged:
          // For ratio data sigma is 0 in this layout, since an observed value is read only for Fou
          // 6 or -6; a small positive number stands in for it.
          Write_Fourier_Record("(3i4,5f14.6,a)", h, k, l, Fc, phi, Fo, ratio ? 1.0e-6f : sigma, s, tail);
          break;
        default: break;
      }
    }
    // Kept outside the test on the Fourier unit, because the maximum-entropy file can be written
    // even when that unit is not connected.
    if (af == Fou_Maximum_Entropy) Write_Fou6_Records(fou, f.Mem_Unit, h, k, l, Fo, Fc, phi, sigma, ratio, tail);
  };
  // A flipping ratio gives one record, from the completing entry alone; the rest of the group is
  // not visited. Fc is the modulus of A and B, so 3 and 4 give 5, and Fo equals Fc unless Fou is 6
  // or -6.
  if (d.Itypdata == 2) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(last, pattern));
    const float A = ra.ASFA(last, pattern), B = ra.BSFA(last, pattern);
    const float Fc = std::sqrt(A * A + B * B);
    float Fo = Fc, sigma = 0.0f;
    if (af == Fou_Maximum_Entropy) {
      Fo = ra.ALFI(last, pattern);
      sigma = ra.BETI(last, pattern);
      f.Sum_Obs += std::fabs(Fo);
      // The difference is taken against the magnitude of A alone, not against Fc, so B does not
      // enter the magnetic agreement sums.
      f.Sum_Diff += std::fabs(std::fabs(Fo) - std::fabs(A));
    }
    const float phi = 57.29578f * ra.FHASEN(last, pattern);
    // The cosine gives the amplitude a sign: a phase of 180 degrees turns Fo 2.5 into -2.5.
    // Observation picks up this pair for the listing right after the call.
    f.Mag_Obs = Fo * quellix::math::Cos_Deg(phi);
    f.Sig_Mag = sigma;
    write(c.h, c.k, c.l, A, B, Fc, Fo, phi, sigma, ra.REFS(last, 4, pattern), true);
    return;
  }
  const float fobs = ra.FOBS(last, pattern);
  // Shares the observed total among the entries in proportion to their calculated values. With
  // fobs 81 and fsum 100, r is 0.9, so an entry with FF 64 gets Fc 8 and Fo 7.2. A negative
  // observation or an empty sum gives r = 1, hence Fo = Fc.
  const float r = fsum > 0.0f && fobs >= 0.0f ? std::sqrt(fobs / fsum) : 1.0f;
  // Error of a square root: sigma / (2 fobs), times r. For fobs 81, sigma 9 and r 0.9 this is
  // 0.05. It is 0 when fobs is not positive.
  const float sF = fobs > 0.0f ? ra.SIGM(last, pattern) / (2.0f * fobs) * r : 0.0f;
  // The entries of a group are walked downwards, so first is the higher index and last the
  // completing one; entries with code 0 are skipped.
  for (int j = first; j >= last; --j) {
    const int c = ra.ICOD(j, pattern);
    if (c == 0) continue;
    const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(j, pattern));
    const float Fc = std::sqrt(std::max(ra.FF(j, pattern), 0.0f));
    const float Fo = Fc * r;
    float scale = Scale_Of(phase, pattern, c);
    // With domains defined, the scale is the phase scale times the fraction of the entry's domain.
    // The code may be negative, hence its magnitude, clamped to 1 .. N_Domains to stay on a
    // defined fraction.
    if (ph.N_Domains > 0) {
      std::array<float, 25> frac{};
      std::array<int, 25> num{};
      Domain_Fractions(phase, pattern, ph.N_Domains, frac, num);
      scale = PAR(phase, par::Scale, pattern) * frac[std::clamp(std::abs(c), 1, std::max(ph.N_Domains, 1))];
    }
    const float corr = ra.CORR(j, pattern);
    const float from_obs = scale * corr > 0.0f ? sF / scale / corr : 0.0f;
    // The error never falls below a thousandth of Fo. An sF of 0.05 with scale 0.5 and correction
    // 1 gives 0.1, well above the floor of 0.0072 for Fo 7.2; a product of scale and correction
    // that is not positive leaves only the floor.
    const float sigma = std::max(0.001f * Fo, from_obs);
    write(code.h, code.k, code.l, ra.ASFA(j, pattern), ra.BSFA(j, pattern), Fc, Fo, 57.29578f * ra.FHASEN(j, pattern),
          sigma, ra.REFS(j, 4, pattern), false);
  }
}

// At the last phase of the run: the maximum-entropy file closed, or the Fourier file merged.
void Close_Fourier_Output(int pattern, int phase, const Fourier_State& f) {
  namespace qs = quellix::system;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // The Fourier and maximum-entropy files collect the records of successive phases, so they stay
  // open until the last phase.
  if (phase != PCR.Nph) return;
  if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
    if (qs::Is_Unit_Connected(Fourier_Unit)) {
      qs::Flush_Unit(Fourier_Unit);
      qs::Close_Unit(Fourier_Unit);
    }
    if (f.Mem_Unit > 0) Close_MEM_Data();
  }
  if (pat.Fou == Fou_Merged && qs::Is_Unit_Connected(Fourier_Unit)) {
    // Buffered records are flushed before the merge works on the unit, and the unit is closed only
    // afterwards because the merge is given it.
    qs::Flush_Unit(Fourier_Unit);
    Merge_Fourier_Reflections(Fourier_Unit, 1, pattern);
    qs::Close_Unit(Fourier_Unit);
  }
}

// The listing and files of one phase on one pattern, as Calc_SX_R_Factors hands it the entries.
class Final_Files final : public SX_Final_Files {
 public:
  void Open(int pattern, int phase) override {
    const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
    Open_SX_Listing(pattern, phase, d, d.Itypdata == 2);
    Open_Fourier_Output(pattern, phase, fourier_);
  }
  void Group_Member(int pattern, int phase, const SX_Listed_Entry& e) override {
    List_Group_Member(pattern, Integrated_Data[phase][pattern], Listed(pattern, phase, e));
  }
  void Observation(int pattern, int phase, const SX_Listed_Entry& entry, int first, float fc, float dw, bool counts,
                   float max_difsig) override {
    const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
    Entry_Listing e = Listed(pattern, phase, entry);
    e.flag = counts ? "     " : " Excl";
    // Must come before List_Observation: for Fou 6 or -6 this call sets Mag_Obs and Sig_Mag, which
    // are copied into the entry next. In the other order, each line would show the values of the
    // preceding observation.
    Fourier_Records(pattern, phase, d, first, entry.r, fc, counts ? "     " : " Excl", fourier_);
    if (std::abs(PCR_Patterns[pattern].Fou) == Fou_Maximum_Entropy) {
      e.mag_obs = fourier_.Mag_Obs;
      e.sig_mag = fourier_.Sig_Mag;
    }
    List_Observation(pattern, phase, d, e, fc, dw, counts, max_difsig);
  }
  void Close(int pattern, int phase) override {
    const PCR_Phase_Type& ph = PCR_Phases[phase];
    Close_SX_Listing(Integrated_Data[phase][pattern].Itypdata == 2);
    Close_Fourier_Output(pattern, phase, fourier_);
    const int a = std::abs(ph.Jbt);
    // Runs after the listing and Fourier units are dealt with, and only for Jbt of magnitude 1 or
    // 5 with merging requested.
    if ((a == 1 || a == 5) && ph.Magnetic.Mag_Merge) Merge_Mag_Reflections(pattern, phase);
  }
  // The callee takes the phase first and the pattern second, the reverse of this interface; both
  // are int, so a swap would compile silently.
  void After_Agreement(int pattern, int phase) override { Write_Calc_Intensities_File(phase, pattern); }
  // Sums gathered by Fourier_Records from flipping ratios with Fou 6 or -6; otherwise 0. They
  // start afresh for each phase and pattern, since each call of List_SX_Final_Agreement builds a
  // new object.
  float Magnetic_Observed_Sum() const override { return fourier_.Sum_Obs; }
  float Magnetic_Difference_Sum() const override { return fourier_.Sum_Diff; }

 private:
  // The entry with its indices and magnetic vectors, as the listing gives them.
  static Entry_Listing Listed(int pattern, int phase, const SX_Listed_Entry& entry) {
    const Refl_Arrays_Type& ra = Refl_Arrays;
    const PCR_Phase_Type& ph = PCR_Phases[phase];
    Entry_Listing e;
    const int r = entry.r, v = entry.v;
    const Reflection_Code_Parts code = Decode_Reflection_Code(ra.IREFS(r, pattern));
    e.hkl = {code.h, code.k, code.l};
    Vec3f h{static_cast<float>(code.h), static_cast<float>(code.k), static_cast<float>(code.l)};
    // A satellite shifts h by its propagation vector: (1 0 0) with k = (0.5 0 0) becomes (1.5 0
    // 0). Only the magnetic vectors use the shifted h; the listing keeps the integer indices and
    // shows v beside them.
    if (ph.Nvk != 0 && v > 0)
      for (int i = 0; i < 3; ++i) h[i] += ph.Magnetic.Kvec[v][i];
    Magnetic_Vectors(r, h, ra.REFS(r, 4, pattern), ph.Phase_Cell, e.msf, e.miv);
    e.r = r;
    e.v = v;
    e.icalc = entry.icalc;
    e.icalc_mag = entry.icalc_mag;
    e.l2 = entry.l2;
    return e;
  }
  Fourier_State fourier_;
};

}  // namespace

// Positive Fou 6 writes the observed amplitude, any other value the difference Fo - Fc, both
// resolved by the phase: Fo 10, Fc 8 and phi 180 give a real part of -10 or -2. Ratio data drops
// the sine part in the first case; in the second its Fourier record holds Fo, Fc and phi instead.
// The two outputs are independent, and either may be absent.
void Write_Fou6_Records(int fou, int mem_unit, int h, int k, int l, float Fo, float Fc, float phi, float sigma,
                        bool ratio, std::string_view tail) {
  namespace qs = quellix::system;
  const bool file = qs::Is_Unit_Connected(Fourier_Unit);
  const float c = quellix::math::Cos_Deg(phi), sn = quellix::math::Sin_Deg(phi);
  if (fou == Fou_Maximum_Entropy) {
    if (file) {
      if (ratio) Write_Fourier_Record("(3i4,2f14.6,a)", h, k, l, Fo * c, sigma, std::string(tail));
      else Write_Fourier_Record("(3i4,3f14.6,a)", h, k, l, Fo * c, Fo * sn, sigma, std::string(tail));
    }
    if (mem_unit > 0) Write_MEM_Record(mem_unit, h, k, l, Fo * c, ratio ? 0.0f : Fo * sn, sigma);
  } else {
    if (file) {
      if (ratio) Write_Fourier_Record("(3i4,4f14.6,a)", h, k, l, Fo, Fc, phi, sigma, std::string(tail));
      else Write_Fourier_Record("(3i4,3f14.6,a)", h, k, l, (Fo - Fc) * c, (Fo - Fc) * sn, sigma, std::string(tail));
    }
    if (mem_unit > 0) Write_MEM_Record(mem_unit, h, k, l, (Fo - Fc) * c, (Fo - Fc) * sn, sigma);
  }
}

void List_SX_Final_Agreement(int pattern, int phase) {
  // Lives on the stack and is passed by address, so it is valid only during the call below.
  Final_Files files;
  Calc_SX_R_Factors(pattern, phase, 1, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays,
                    Run_Dimensions, Run_Statistics, Integrated_Data, SX_Statistics, SX_Bragg_R, &files);
}

}  // namespace tarnvale
