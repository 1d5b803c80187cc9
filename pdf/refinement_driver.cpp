// Step 10 of a Pelgrin run: the refinement with its global iterations, or one calculation;
// and the files written after a refinement.
#include "refinement_driver.h"

#include <string>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "leastsquares/lm_fits.h"
#include "leastsquares/lsq_listings.h"
#include "pdf_compute.h"
#include "pdf_fit.h"
#include "pdf_parameters.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "restraint_costs.h"
#include "sharpening.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/cif_template.h"
#include "exchange/vesta_file.h"
#include "xtd_update.h"
#include "pdf_model.h"
#include "pdf_output.h"
#include "run_state.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// The sharpened pairs, when a phase has a sharpening factor.
void Mark_Sharpened_Pairs() {
  // One phase with a sharpening factor is enough to write the list, and it is written once for the
  // whole run.
  bool any = false;
  for (int f = 1; f <= N_Phases; ++f) any = any || Sharpf_Given[f];
  if (any) Write_Distance_Restraints_List(Sharp_Dist_Set, Run_State.base_name, Write_Dist_Sharp);
}

// Computes the first phase against the first pattern. The calculated curve must exist before the
// branch below copies it and before the files are written.
void Single_Calculation() {
  PDF_Run_State& rs = Run_State;
  Mark_Sharpened_Pairs();
  PDF_Pattern_Type& first = PDF_Patterns[1];
  Compute_Molecular_PDF(1, 1, first);
  if (!rs.have_data) {
    // The profile file of a calculation shows the calculation as the observation.
    first.Y = first.Ycalc;
    // Sigma gets the length of the calculated curve, so that all three arrays match point for
    // point.
    first.Sigma.assign(first.Ycalc.size(), 0.0f);
  }
  Screen(" => Writing pairs-file in " + std::string(quellix::strings::Trim_Blanks(PDF_Phases[1].Pairs_File)));
  Write_Pairs_List(1, 1, PDF_Phases[1].Pairs_File);
  if (rs.second_arg.find('p') != std::string::npos) {
    std::string name(quellix::strings::Trim_Blanks(first.Pdf_File));
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.find_last_of('.');
    // The extension is cut only when the last dot comes after the last path separator. So
    // data/ni.gr gives data/ni_cmp_gr.dat, while run.1/ni keeps its directory name and gives
    // run.1/ni_cmp_gr.dat.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name = name.substr(0, dot);
    name += "_cmp_gr.dat";
    Screen(" => Writing calculated PDF in file: " + name);
    Write_Calculated_PDF(&first, name, first.Title);
  }
}

}  // namespace

// The refine flag can be cleared during the preparation, which is why it is tested a second time
// before choosing between the fit and the single calculation.
void Refinement_Or_Calculation() {
  PDF_Run_State& rs = Run_State;
  if (rs.refine) {
    // A. Parameters.
    bool refinable = false;
    Read_Codes_And_Conditions(refinable, Lun_Out);
    if (!refinable) {
      Screen(" => NO parameter to refine!, putting refinement=.false.");
      Listing("");
      Listing(" => NO parameter to refine!, Just a calculation will be performed to compare with experiment ...");
      Fit_Conditions.n_free = 0;
      rs.refine = false;
      PDF_Phases[1].Pairs_Out = true;
      PDF_Phases[1].Pairs_File = rs.base_name + "_pairs.lst";
      // Marks the observed curve as present, so that Single_Calculation does not overwrite it with
      // the calculated one and the comparison with experiment remains possible.
      rs.have_data = true;
    } else {
      // B. Pattern switches.
      int total = 0;
      for (int p = 1; p <= N_Patterns; ++p) {
        if (!Pattern_Active[p]) {
          // With no points left, the pattern adds nothing to this total or to the point count that
          // Global_Iterations reports.
          PDF_Patterns[p].Npts = 0;
          const std::string text =
              " => Refinement of G(r) not applied because PATT_NOACTIVE directive has been found for pattern:";
          Screen(sys::Write_Format("(a,i2)", text, p));
          Listing("");
          Listing(sys::Write_Format("(a,i2)", text, p));
        }
        total += PDF_Patterns[p].Npts;
      }
      if (total == 0) Listing(" => Refinement to be performed ONLY on RESTRAINTS");
      // C. Restraint switches.
      auto& lists = quellix::refinement_codes::Restraint_Lists;
      for (int k = 1; k <= N_Phases; ++k) {
        const std::size_t u = k;
        if (!Restr_Active[u]) continue;
        auto both = [&](const std::string& text) {
          Screen(sys::Write_Format("(a,i2)", text, k));
          Listing("");
          Listing(sys::Write_Format("(a,i2)", text, k));
        };
        if (NoRest_Dist[u]) {
          // The overall count drops by this phase's share before that share is cleared; in the
          // other order nothing would be subtracted. With 30 distances in all and 12 in this
          // phase, 18 remain. Global_Iterations reads these overall counts later.
          lists.N_Dist_Restr -= Dist_Count[u];
          Dist_Count[u] = 0;
          both(" => Distance restraints not applied because NOREST_DIST directive has been found for phase:");
        }
        if (NoRest_Angl[u]) {
          lists.N_Angle_Restr -= Angle_Count[u];
          Angle_Count[u] = 0;
          both(" => Angle restraints not applied because NOREST_ANGL directive has been found for phase:");
          // Nested in the angle branch because the phase is switched off only when both kinds are
          // excluded; the distances were dealt with just above.
          if (NoRest_Dist[u]) {
            Restr_Active[u] = false;
            both(" => No restraints are applied because NOREST_DIST+NOREST_ANGL directives have been found for phase:");
          }
        }
      }
    }
  }
  if (rs.refine) {
    Global_Iterations();
  } else {
    Single_Calculation();
  }
}

namespace {

// The line of the phase's block that gives an atom ("ATOM label ..."), for a message.
std::string Atom_Line(int phase, const std::string& label) {
  // Label and line are both compared in upper case, while the line returned keeps the user's own
  // spelling.
  const std::string wanted = quellix::strings::Make_Upper_Case(label);
  // The block ends before the first line of the next phase, so Phase_First_Line needs an entry
  // after the last phase too. Line numbers run from 1 and the stored lines from 0, hence the l - 1
  // below. When no line matches, the message simply ends with an empty text.
  for (int l = Phase_First_Line[phase]; l < Phase_First_Line[phase + 1] && l <= XTD_Lines.NLines; ++l) {
    const std::string line(quellix::strings::Trim_Blanks(XTD_Lines.Line[l - 1]));
    std::istringstream words(quellix::strings::Make_Upper_Case(line));
    std::string keyword, name;
    words >> keyword >> name;
    if (keyword == "ATOM" && name == wanted) return line;
  }
  return {};
}

// A fit needs peaks to fit: an atom whose displacement gives the pairs with itself a peak wider
// than the range of the G(r) leaves the model without a peak there, and the fit then walks the
// cell far off (a Biso of 12345.6789 took the cell of nickel below a tenth of its edge, 113 s
// and a gigabyte before the lattice translations ran out). The widths are those of the pair sum,
// 2.35482 sqrt(2 U) for an atom with itself.
void Check_Peak_Widths() {
  // The widest range among the patterns is used, so an atom is refused only if its peak is too
  // wide for all of them.
  double range = 0.0;
  for (int p = 1; p <= N_Patterns; ++p)
    range = std::max(range, static_cast<double>(PDF_Patterns[p].Rmax) - PDF_Patterns[p].Rmin);
  for (int i = 1; i <= N_Phases; ++i)
    for (const quellix::atoms::Atom_Type& a : Phase_Atoms[i].Atom) {
      // Averages the diagonal elements and so needs U_ij values, which Read_Phase_Structure
      // provides for isotropic atoms as well.
      const double u = (static_cast<double>(a.U[0]) + a.U[1] + a.U[2]) / 3.0;
      // U = 0.005 gives 2.35482 * sqrt(0.01) = 0.24 A, which passes; U = 156 gives about 41.6 A
      // and stops for a 30 A range. A negative mean is clipped to 0 before the root and passes as
      // zero width.
      const double h = 2.35482 * std::sqrt(std::max(2.0 * u, 0.0));
      if (h <= range) continue;
      const std::string label(quellix::strings::Trim_Blanks(a.Label));
      const auto text = [](double v) {
        return std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(f12.1)", static_cast<float>(v))));
      };
      Stop_Program("The displacement of atom " + label + " of phase " + std::to_string(i) + " gives its pairs peaks " +
                   text(h) + " A wide, more than the " + text(range) +
                   " A range of the G(r): there is no peak to fit. Line read as: " + Atom_Line(i, label));
    }
}

}  // namespace

// Repeats the whole least-squares fit, each pass starting from the parameters the previous one
// stored, as long as chi2 falls. The early returns below calculate the patterns without fitting,
// and none of them sets fit_done, so no chi2 goes into the updated xtd file on their account.
void Global_Iterations() {
  PDF_Run_State& rs = Run_State;
  const auto& lists = quellix::refinement_codes::Restraint_Lists;
  const int nres = lists.N_Angle_Restr + lists.N_Dist_Restr + lists.N_Torsion_Restr;
  Screen(sys::Write_Format("(a,i6)", " => Total number of restraints: ", nres));
  int points = 0;
  for (int p = 1; p <= N_Patterns; ++p) points += PDF_Patterns[p].Npts;
  // The cost function's row count: the fit rows plus the restraint rows. It is separate from the
  // point count above, which serves the messages.
  const int m = Fit_Rows() + Restraint_Rows();
  Screen(sys::Write_Format("(a,i4)", " => Total number of free parameters: ", Fit_Conditions.n_free));
  Listing("");
  Listing(sys::Write_Format("(a,i4)", " => Total number of free parameters: ", Fit_Conditions.n_free));
  Mark_Sharpened_Pairs();
  auto any_active = [] {
    for (int p = 1; p <= N_Patterns; ++p)
      if (Pattern_Active[p]) return true;
    return false;
  };
  if (Just_Calc) {
    Fit_Conditions.n_free = 0;
    Screen(" => Levenberg-Marquardt Fit not applied because the keyword JUST_CALC has been provided");
    if (any_active()) Compute_PDF_Patterns();
    return;
  }
  if (Fit_Conditions.n_free < 1) {
    Screen(" => Levenberg-Marquardt Fit not applied because there are no free parameters");
    if (any_active()) Compute_PDF_Patterns();
    return;
  }
  // Fewer rows than unknowns cannot determine the parameters: 5 rows for 8 parameters are refused,
  // while equal numbers are let through.
  if (m < Fit_Conditions.n_free) {
    const std::string text =
        sys::Write_Format("(a,i6,a,i4,a)", " => Levenberg-Marquardt Fit not applied because the", m,
                          " observations are fewer than the", Fit_Conditions.n_free, " free parameters");
    Screen(text);
    Listing(text);
    if (any_active()) Compute_PDF_Patterns();
    return;
  }
  // Placed after the early returns, so a plain calculation is not stopped by a wide peak; only a
  // real fit is.
  Check_Peak_Widths();
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  const int n = Fit_Conditions.n_free;
  // Starting value for the comparison at the end of the loop. A first chi2 that is not below it
  // ends the loop after one pass.
  float best = 1.0e9f;
  int it = 0;
  while (true) {
    ++it;
    const std::string line =
        sys::Write_Format("(2(a,i6),a,i4)", " => Applying Levenberg-Marquardt Fit procedure to", points,
                          " G(r) points and ", nres, " restraints for GLOBAL ITERATION: ", it);
    Screen(line);
    Listing("");
    Listing(line);
    Listing("");
    sys::Flush_Unit(Lun_Out);
    // Parameters are numbered from 1 in the list and from 0 in the fit's vector, hence the offset
    // of one here and the k + 1 below. The copy is taken inside the loop so that each pass starts
    // from the current list.
    std::vector<float> x(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
    std::vector<float> sx(n, 0.0f);
    rs.info_text.clear();
    quellix::leastsquares::Levenberg_Marquardt_Fit(PDF_Fit_Cost, m, Fit_Conditions, x, sx, rs.chi2, true, rs.info_text);
    rs.fit_done = true;
    // After an error the results in x are not copied back, so the list keeps the values it had
    // before this pass.
    if (quellix::leastsquares::LSQ_Error_Flag) {
      Screen(" => " + std::string(quellix::strings::Trim_Blanks(quellix::leastsquares::LSQ_Error_Message)));
      Listing(" => " + std::string(quellix::strings::Trim_Blanks(quellix::leastsquares::LSQ_Error_Message)));
    } else {
      for (int k = 0; k < n; ++k) {
        list.Param_Value[k + 1] = x[k];
        list.Param_Sigma[k + 1] = sx[k];
      }
      // Must follow the copy, because the constraints have to work on the new values.
      Apply_Cell_Constraints("v");
    }
    // The Gaussian count is a wider integer than the format argument. Capping it at 2000000000
    // keeps it within int and within the ten columns of i10.
    const std::string chi = sys::Write_Format(
        "(a,e12.5,a,i10)", " -> Current Value of Chi2: ", rs.chi2,
        "    Number of calculated Gaussians: ", static_cast<int>(std::min<long long>(N_Gaussians, 2000000000LL)));
    Screen(chi);
    Listing(chi);
    Screen(" => " + std::string(quellix::strings::Trim_Blanks(rs.info_text)));
    Listing(" => " + std::string(quellix::strings::Trim_Blanks(rs.info_text)));
    // With chi2 values of 5.0, 3.2 and 3.2 the third pass brings no gain and ends the loop; a
    // limit of 2 passes would end it one earlier. The comparison is strict, so an unchanged or NaN
    // chi2 also stops it.
    if (rs.chi2 < best) {
      best = rs.chi2;
      if (it < Max_Global_Iter) continue;
    }
    break;
  }
  if (nres > 0)
    for (int k = 1; k <= N_Phases; ++k) quellix::refinement_codes::Write_Restraints_ObsCalc(Phase_Atoms[k], Lun_Out);
  // Read again from the list and not from the fit's vectors, which are local to a pass and lack
  // whatever the cell constraints changed.
  std::vector<float> values(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
  std::vector<float> sigmas(list.Param_Sigma.begin() + 1, list.Param_Sigma.begin() + 1 + n);
  std::vector<std::string> names(list.Param_Name.begin() + 1, list.Param_Name.begin() + 1 + n);
  quellix::leastsquares::Write_LSQ_Results(rs.chi2, Lun_Out, Fit_Conditions, values, sigmas, names);
  // Computed once more after the loop, so that the patterns belong to the values now in the list.
  if (any_active()) Compute_PDF_Patterns();
}

// The CIF and the viewer file describe the first phase. The updated xtd file comes last, after the
// standard deviations have been cleared.
void Write_Refinement_Results() {
  PDF_Run_State& rs = Run_State;
  const PDF_Phase_Type& ph = PDF_Phases[1];
  const std::string code = sys::Write_Format("(a,i2.2)", "phase_", 1);
  quellix::structures::Write_CIF_Template(rs.base_name + ".cif", 2, code, ph.Unit_Cell, Phase_SpG[1], Phase_Atoms[1]);
  std::vector<std::string> commands;
  for (int k = 1; k <= N_ORX_Cmd; ++k) commands.push_back(ORX_Cmd[k]);
  const auto names = tarnvale::exchange::PDF_VESTA_Names(rs.base_name);
  if (tarnvale::exchange::Write_Viewer_VESTA(names, std::string(quellix::strings::Trim_Blanks(ph.Title)), commands) !=
      0)
    Stop_Program("Error opening the file: " + names.Vesta);
  // A code of ni gives ni_new.xtd, and a run started from ni_new writes ni_new.xtd again instead
  // of adding a second suffix.
  const std::string name = rs.code.find("_new") != std::string::npos ? rs.code + ".xtd" : rs.code + "_new.xtd";
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  // Clears the standard deviations of the whole list, so anything that needs the fitted ones has
  // to come before this line.
  std::fill(list.Param_Sigma.begin(), list.Param_Sigma.end(), 0.0f);
  // chi2 is recorded only when a fit produced it.
  Write_Updated_XTD_File(name, rs.fit_done ? std::optional<float>(rs.chi2) : std::nullopt);
}

void Write_Numbered_Keyword_File() {
  PDF_Run_State& rs = Run_State;
  std::string name;
  // Takes the first number whose file does not exist, starting with ni000.xtd for the code ni. A
  // gap is filled first: if 000 and 002 exist, 001 is chosen.
  for (int n = 0; n <= 999; ++n) {
    name = sys::Write_Format("(a,i3.3)", rs.code, n) + ".xtd";
    if (!sys::File_Exists(name)) break;
  }
  // Called without a chi2, since this file records the parameters and not the outcome of a fit.
  Write_Updated_XTD_File(name);
}

}  // namespace pelgrin
