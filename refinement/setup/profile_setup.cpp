// The peak-profile functions of a run.
#include "setup/profile_setup.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profiles/pseudo_voigt.h"
#include "profile/numerical_profile_tables.h"
#include "setup/phase_pattern_listing.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Deals with the peak shapes of a run in three stages that share the model, Setup_State and
// Numerical_Profile_Tables. The description of a pattern goes to the listing according to the
// pattern's default function, and the two functions with axial divergence also ask for the
// quadrature tables. The tabulated profile is a separate step: one function tells whether it is
// needed, another loads it and reports failure through its return value. The listing of a phase's
// profile parameters is more than output, since it also stores the cell volume and can change
// starting values in the model.
constexpr int Profile_Unit = Numerical_Profile_Unit;
constexpr int Max_Profile_Points = 150;
constexpr int Max_Profiles = 25;

// The published formulation of the axial-divergence asymmetry and how it is computed.
void Write_Axial_Divergence_Citation(std::vector<std::string>& lines) {
  // The first line appended here finishes a sentence, so the caller's last line must already end
  // in "asymmetry due to axial".
  lines.push_back("    divergence as formulated by: ");
  lines.push_back("    L.W.Finger, D.E.Cox and A.P.Jephcoat, J.Appl.Cryst. 27, 892 (1994),");
  lines.push_back("    computed by Gauss-Legendre quadrature over the divergence angles");
}

// Each string takes one "a" of the format. The callers' format repeats "a,/" ten times and they
// pass at most 7 lines (4 of their own and 3 of the citation), so a longer text needs a larger
// repeat count.
void List_Lines(std::string_view format, const std::vector<std::string>& lines) {
  std::vector<qs::Format_Value> values;
  for (const std::string& l : lines) values.emplace_back(l);
  qs::Write_Format_Unit(Listing_Unit, format, values);
}

}  // namespace

// Tests the ready flag of the profile library, so the pattern descriptions can ask for the tables
// without knowing whether an earlier pattern did.
void Ensure_Quadrature_Tables() {
  if (!quellix::profiles::Quadrature_Tables_Ready) quellix::profiles::Init_Quadrature_Tables();
}

// Chooses by the pattern's default Npr alone; a different function set by a phase for this pattern
// is not described here. A number without a case prints nothing.
void Write_Profile_Description(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  switch (pat.Npr) {
    case Npr_Triple_PV:
      List_Line("(a,/,a,/,a,/,a)", " => Tripled pseudo-Voigt function (ETA unique)",
                "      p4(x) = X*pV(x-D) + (1-X-Y)*pV(x) + Y*pV(x+D) ", "          D = Shp1*tan(theta)      ",
                "      pV(x) = ETA*L(x)+(1-ETA)*G(x)");
      return;
    case Npr_Pseudo_Voigt:
      List_Line("(a,/,a,/,a)", " => Pseudo-Voigt function (ETA variable)",
                "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)");
      return;
    case Npr_Pearson_VII:
      List_Line(
          "(a,/,a,/,a)", " => Normalized Pearson VII (m exponent variable)",
          "                 X and Y parameters correspond to:", "                m=m0+100*X/2theta+10000*Y/2theta**2 ");
      return;
    case Npr_TCH: {
      std::vector<std::string> lines;
      if (pat.Uni == Uni_TOF) {
        lines = {" => T-C-H Pseudo-Voigt function for Time-of-flight",
                 "    This function is supposedly appropriate for pulse-shaping TOF machines "};
      } else {
        lines = {" => T-C-H Pseudo-Voigt function ", "    This function is convoluted with asymmetry due to axial "};
        Write_Axial_Divergence_Citation(lines);
      }
      List_Lines("(10(a,/))", lines);
      // Stands after the unit test, so time-of-flight patterns fill the tables as well, although
      // their text does not mention axial divergence.
      Ensure_Quadrature_Tables();
      return;
    }
    case Npr_Numerical: List_Line("(a)", " => Numerical profile provided by user in file GLOBAL.SHP"); return;
    case Npr_TOF_Exp_PV:
    case Npr_TOF_Epithermal:
      List_Line("(a,/,a,/,a,/,a)", " => T.O.F Profile Function #1 ",
                "    Decay double Exponential convoluted with pseudo-Voigt:",
                "    Omega(DT) = (1-eta)N {Exp(u).Erfc(y)+ Exp(v).Erfc(z)} +  ",
                "                2N eta/pi{-Im[Exp(p)E1(p)]-Im[Exp(q)E1(q)]}  ");
      return;
    case Npr_Split_PV:
      List_Line("(a,/,a,/,a,/,a,/,a,/,a)", " => Split pseudo-Voigt function ",
                "    For x<=0 eta and FWHM (H) are different than for x>0",
                "     x<=0    pV(x)= {ETAl*L(x,Hl)+(1-ETAl)*G(x,Hl)}/(N/4)",
                "     x>0     pV(x)= {ETAr*L(x,Hr)+(1-ETAr)*G(x,Hr)}/(N/4)",
                "   L(x,H)=1/{1+4*(x/H)^2};  G(x,H)= exp{-4Ln2*(x/H)^2}",
                "   N ={Hl*((pi-a)*ETAl+a)+Hr*((pi-a)*ETAr+a)}; a=sqrt(pi/Ln2)");
      return;
    case Npr_PV_Axial: {
      std::vector<std::string> lines = {" => Pseudo-Voigt function (ETA variable)",
                                        "                 X-parameter correspond to: ETA=ETA0+X*2theta",
                                        "                       pV(x)= ETA*L(x)+(1-ETA)*G(x)",
                                        "    This function is convoluted with asymmetry due to axial "};
      Write_Axial_Divergence_Citation(lines);
      List_Lines("(10(a,/))", lines);
      Ensure_Quadrature_Tables();
      return;
    }
    case Npr_TOF_Ikeda_Carpenter:
      List_Line("(a,/,a,/,a)", " => T.O.F Profile Function #3 ",
                "    Ikeda-Carpenter function convoluted with pseudo-Voigt:",
                "    Omega(DT) =  (1+delta(t)*R) <*> TCH-Pseudo-Voigt  ");
      return;
    default: return;
  }
}

bool Numerical_Profile_Needed() {
  for (int p = 1; p <= PCR.NPATT; ++p) {
    if (PCR_Patterns[p].Npr == Npr_Numerical) return true;
    // A phase may choose the numerical profile for one pattern on its own.
    for (int k = 1; k <= PCR.Nph; ++k) {
      const PCR_Phase_Type& ph = PCR_Phases[k];
      // A phase's choice counts only where the phase contributes to the pattern, whereas the
      // pattern's default above counts whatever the phases use.
      if (ph.Contrib[p] != 0 && ph.Npr[p] == Npr_Numerical) return true;
    }
  }
  return false;
}

Read_Status Read_Numerical_Profile() {
  // The flag is set only after the last row has been read. A failed attempt leaves it false, and
  // another call then starts again from the opening of the file.
  if (Setup_State.Numerical_Profile_Read) return Read_Status::Done;
  Open_Run_File(run_file::Numerical_Profile);
  if (Open_Error_Stop() == Read_Status::Stopped) return Read_Status::Stopped;
  Numerical_Profile_Tables_Type& t = Numerical_Profile_Tables;
  t = Numerical_Profile_Tables_Type{};
  std::string line;
  auto bad_file = [] {
    return Setup_Reading_Stopped(" => Error reading the numerical profile file: " + Shell_Files.Open_Names[0]);
  };
  qs::Read_Record(Profile_Unit, line);  // title
  // NPTS, NPROF and POS(1..NPROF) in one free-format read that may run over several lines.
  std::vector<std::string> records;
  int npts = 0, ntables = 0;
  for (;;) {
    if (qs::Read_Record(Profile_Unit, line) != 0) return bad_file();
    records.push_back(line);
    // The views are rebuilt on each pass because adding a record can move the stored strings,
    // which would leave earlier views pointing at released memory.
    std::vector<std::string_view> views(records.begin(), records.end());
    std::vector<qs::Format_Target> head{npts, ntables};
    // The two counts must be known before the target list for the positions can be built. Until
    // both can be read, another record is added and the whole text is parsed again from its start.
    if (qs::Read_List_Records(views, head) != 0) continue;
    // The counts come from the file and index the tables from 1, so they are checked before any
    // table element is addressed. Exactly 150 points or 25 profiles are still accepted.
    if (npts > Max_Profile_Points) return Setup_Reading_Stopped(" => Too many points in numerical profile!");
    if (ntables > Max_Profiles) return Setup_Reading_Stopped(" => Too many profiles in numerical profile!");
    if (npts < 1 || ntables < 1) return bad_file();
    std::vector<qs::Format_Target> all{npts, ntables};
    for (int j = 1; j <= ntables; ++j) all.emplace_back(t.Positions[j]);
    const int status = qs::Read_List_Records(views, all);
    if (status == 0) break;
    // Running out of values only means that the positions continue on the next line. With "50 3
    // 10.0" followed by "40.0 80.0", the first pass finds the counts but one position of three,
    // and the second pass reads all five numbers. Any other status is a malformed value and ends
    // the reading.
    if (status != qs::IO_End_Of_File) return bad_file();
  }
  t.Points = npts;
  t.Tables = ntables;
  for (int d = 1; d <= npts; ++d) {
    // A row holds the grid value and then a pair, Values and Second, for each profile: with 2
    // profiles that is 5 numbers, in the order grid, value 1, second 1, value 2, second 2.
    std::vector<qs::Format_Target> row{t.Grid[d]};
    for (int j = 1; j <= ntables; ++j) {
      row.emplace_back(t.Values[d][j]);
      row.emplace_back(t.Second[d][j]);
    }
    if (qs::Read_List_Unit(Profile_Unit, row) != 0) return bad_file();
  }
  qs::Close_Unit(Profile_Unit);
  Setup_State.Numerical_Profile_Read = true;
  return Read_Status::Done;
}

void List_Phase_Profile_Parameters(int phase, int pattern) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const std::size_t p = pattern;
  const bool integrated = std::abs(ph.Irf[p]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated;
  if (integrated) Write_Integrated_Banner(pattern);
  else List_Line("(/,a,i3)", " =>-------> PROFILE PARAMETERS FOR PATTERN:", pattern);

  // The cell volume of the phase in this pattern, from its own cell.
  float cos_a = std::cos(ph.Cell_Pattern(4, pattern) * 0.017453292f);
  float cos_b = std::cos(ph.Cell_Pattern(5, pattern) * 0.017453292f);
  float cos_g = std::cos(ph.Cell_Pattern(6, pattern) * 0.017453292f);
  // The square of the volume of a cell with unit edges. For angles 90, 90, 120 it is 1 - 0.25 =
  // 0.75, so edges 3, 3, 5 give 45 * 0.866 = 38.97.
  const float root = 1.0f - cos_a * cos_a - cos_b * cos_b - cos_g * cos_g + 2.0f * cos_a * cos_b * cos_g;
  // Angles that cannot form a cell make the root negative: 30, 30, 90 gives 1 - 0.75 - 0.75 =
  // -0.5. The volume is then stored as 0 instead of NaN.
  Setup_State.PH_VOL[phase][p][1] = ph.Cell_Pattern(1, pattern) * ph.Cell_Pattern(2, pattern) *
                                    ph.Cell_Pattern(3, pattern) * std::sqrt(std::max(root, 0.0f));

  // These two calls come before the values are listed, so the lines below show the parameters as
  // the calls leave them.
  Set_TOF_Bank_Absorption(phase, pattern);
  Fix_Profile_Matching_Scale(phase, pattern);
  const int npr = ph.Npr[p];
  if (integrated) {
    List_Integrated_Starting_Values(phase, pattern);
  } else {
    Adjust_First_Preferred_Orientation(phase, pattern);
    if (pat.Uni == Uni_TOF) {
      // Only these profiles have a time-of-flight peak shape in the cycle.
      if (ph.Contrib[p] != 0 && npr != Npr_TCH && npr != Npr_TOF_Exp_PV && npr != Npr_TOF_Epithermal &&
          npr != Npr_TOF_Ikeda_Carpenter)
        Show_Stop_Warning(
            " => Profile function " + std::to_string(npr) + " has no time-of-flight peak shape: use 7, 9, 10 or 13", 1);
      List_TOF_Profile_Parameters(phase, pattern);
    } else {
      // Reads the current model value at each use. This branch serves every unit except time of
      // flight, energy included.
      auto v = [&](int slot) { return PAR(phase, slot, pattern); };
      List_Line("(a)", "");
      List_Line("(a,e14.6)", " => Overall scale factor: ", v(par::Scale));
      List_Line("(a,f8.4)", " => ETA (p-Voigt) OR M (Pearson VII): ", v(par::EtaPV));
      List_Line("(a,f12.5)", " => Overall temperature factor: ", v(par::Bover));
      List_Line("(a,3f12.5)", " => Halfwidth U,V,W: ", v(par::U), v(par::V), v(par::W));
      List_Line("(a,2f12.4)", " => X and Y parameters: ", v(par::X), v(par::Y));
      // The direct cell is taken from Cell_Pattern because the cell slots of PAR hold reciprocal
      // coefficients.
      List_Line("(a,6f9.4)", " => Direct cell parameters: ", ph.Cell_Pattern(1, pattern), ph.Cell_Pattern(2, pattern),
                ph.Cell_Pattern(3, pattern), ph.Cell_Pattern(4, pattern), ph.Cell_Pattern(5, pattern),
                ph.Cell_Pattern(6, pattern));
      List_Line("(a,2f8.4)", " => Preferred orientation parameters: ", v(par::Pref1), v(par::Pref2));
      List_Line("(a,4f12.5)", " => Asymmetry parameters     : ", v(par::Asym1), v(par::Asym2), v(par::Asym3),
                v(par::Asym4));
      // The three strain terms are addressed as consecutive slots from Str1, so this line depends
      // on their order in the slot table.
      List_Line("(a,3f12.5)", " => Strain parameters        : ", v(par::Str1), v(par::Str1 + 1), v(par::Str1 + 2));
      List_Line("(a,2f12.5)", " => Size   parameters        : ", v(par::G_Size), v(par::L_Size));
    }
    if (pat.Ratio_Negative != 0)
      List_Line("(a,3f10.5)", " => U2,V2,W2 for lambda(2) :", PAR(phase, par::U_Lam2, pattern),
                PAR(phase, par::V_Lam2, pattern), PAR(phase, par::W_Lam2, pattern));
    if (npr == Npr_Split_PV) {
      List_Line("(a,3f10.5)", " => Split pV right halfwidth parameters Ur,Vr,Wr: ", PAR(phase, par::U_Rght, pattern),
                PAR(phase, par::V_Rght, pattern), PAR(phase, par::W_Rght, pattern));
      List_Line("(a,2f10.5)", " => Split pV right EtaR0 and Xr parameters: ", PAR(phase, par::EtaRght0, pattern),
                PAR(phase, par::X_Rght, pattern));
      List_Line("(a,2f10.5)", " => Left and right Par (FWHM ~ Par/tanT):", PAR(phase, par::Shp1, pattern),
                PAR(phase, par::Shp2, pattern));
    } else if (npr == Npr_Triple_PV) {
      // Shp1 and Shp2 are shared slots. In the split function they widen the left and right sides,
      // while here Shp1 gives the distance D = Shp1*tan(theta) between the central and the outer
      // peaks.
      List_Line("(a,2f10.5)", " => Further shape parameters :", PAR(phase, par::Shp1, pattern),
                PAR(phase, par::Shp2, pattern));
    } else if (npr == Npr_PV_Axial || (npr == Npr_TCH && pat.Uni == Uni_Angle)) {
      List_Line("(a,2f10.5)", " => Further shape parameters (S_L and D_L):", PAR(phase, par::SL_asym, pattern),
                PAR(phase, par::DL_asym, pattern));
      List_Line("(a,/,a)", "    S_L is source width/detector distance", "    D_L is detector width/detector distance");
    }
  }
  // Lies outside the integrated test, so it applies to integrated data too, and it goes by the
  // phase's own function.
  if (npr == Npr_TCH) {
    // References into the model: a replacement below changes the starting value of the refinement,
    // while the profile lines already listed show the value as given.
    float& x = PAR(phase, par::X, pattern);
    float& y = PAR(phase, par::Y, pattern);
    // A negative X or Y that leaves the Lorentzian width positive over the whole pattern (the
    // refinement may find one, and the control file it writes holds it) is kept: the file read
    // again starts where the run ended. Y/cos(theta) + X tan(theta) has the sign of
    // Y + X sin(theta), monotonic in theta; in energy the width X E + Y is linear.
    bool positive = false;
    if (pat.Uni == Uni_Angle) {
      const float s_lo = std::sin(0.5f * pat.Thmin * 0.017453292f), s_hi = std::sin(0.5f * pat.Thmax * 0.017453292f);
      // Checking both ends is enough for a monotonic function. With Y = 0.1, X = -0.2 and Thmin =
      // 10, the low end gives 0.083; Thmax = 50 gives 0.015 and the pair is kept, but Thmax = 120
      // gives -0.073 and X is replaced.
      positive = y + x * s_lo >= 0.0f && y + x * s_hi >= 0.0f;
    } else if (pat.Uni == Uni_Energy) {
      positive = x * pat.Thmin + y >= 0.0f && x * pat.Thmax + y >= 0.0f;
    }
    // For units other than angle and energy, positive stays false, so any negative X or Y is
    // replaced there. Values that are both zero or above pass untouched in every unit.
    if ((x < 0.0f || y < 0.0f) && !positive) {
      Write_Screen_Message(" Input X and/or Y parameters negative!");
      Write_Screen_Message("                (value fixed at 0.001)");
      // Only the negative one of the pair is replaced; the other keeps its value.
      if (x < 0.0f) x = 0.001f;
      if (y < 0.0f) y = 0.001f;
    }
  }
}

}  // namespace tarnvale
