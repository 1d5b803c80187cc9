/*
 * Turns refined phases and their pattern into CIF text, and writes lines of text to a file.
 * Block_Titles picks the block names, CIF_Report_Values pairs item names with formatted texts, and
 * CIF_Template_Lines lays out the form of one phase from them. CIF_Report_Lines then reorders that
 * form so that the block line comes first, while Simple_CIF_Lines takes the structural form as it
 * comes. Both return lines without touching a file; writing is a separate step through
 * Write_Text_Lines, which the MEM and VESTA code also uses.
 */
#include "exchange/cif_report.h"

#include <cmath>
#include <set>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structures/cif_template_text.h"
#include "structures/writer_units.h"
#include "system/format_engine.h"

namespace tarnvale::exchange {

namespace qs = quellix::structures;

namespace {

// Formats into a fixed-width field and drops the leading padding, so 12.5 under "(f10.4)" becomes
// "12.5000". The value is narrowed to float first, and a field of blanks gives an empty string.
std::string Trimmed_Number(const char* format, double value) {
  const std::string t = quellix::system::Write_Format(format, static_cast<float>(value));
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : t.substr(first);
}

std::string Integer(int value) { return std::to_string(value); }

// The crystal system of a group, in the words of the CIF dictionary.
std::string Cell_Setting(const quellix::spacegroups::Spg_Type& spg) {
  std::string s = quellix::strings::Make_Lower_Case(quellix::strings::Trim_Right(spg.Crystal_System));
  // A blank crystal system becomes "?", the CIF mark for an unknown value, so the item does not go
  // out empty.
  return s.empty() ? std::string("?") : s;
}

// Block names from the phase names; a name already taken gets the phase number appended.
std::vector<std::string> Block_Titles(const std::vector<CIF_Report_Phase>& phases) {
  std::vector<std::string> titles;
  std::set<std::string> taken;
  // One title is pushed per phase, in phase order, because the callers pair titles[n] with
  // phases[n].
  for (std::size_t n = 0; n < phases.size(); ++n) {
    std::string t(quellix::strings::Trim_Right(phases[n].Name));
    const std::size_t first = t.find_first_not_of(' ');
    t = first == std::string::npos ? std::string("phase") : t.substr(first);
    // A CIF block name ends at the first white space, so inner blanks and tabs must go: "Ca Ti O3"
    // becomes "Ca_Ti_O3".
    for (char& c : t)
      if (c == ' ' || c == '\t') c = '_';
    // CIF compares block names without regard to case, so the lower-case key decides whether a
    // name is taken, while the title keeps its own case.
    std::string key = quellix::strings::Make_Lower_Case(t);
    if (taken.count(key) != 0) {
      // The suffix is the one-based place of the phase, not a count of repeats: phases "A", "B"
      // and "a" give "A", "B" and "a_3".
      t += "_" + std::to_string(n + 1);
      key = quellix::strings::Make_Lower_Case(t);
    }
    taken.insert(key);
    titles.push_back(t);
  }
  return titles;
}

// The index of the first data-block line after the leading publication part.
std::size_t Data_Line(const std::vector<std::string>& lines) {
  // Searching backwards from position 0 can match at the start of the line only, so this is a
  // prefix test and "data_" further along a line does not count.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("data_", 0) == 0) return i;
  return 0;
}

}  // namespace

qs::CIF_Item_Values CIF_Report_Values(const CIF_Report_Phase& phase, const CIF_Report_Pattern& pattern) {
  qs::CIF_Item_Values v;
  auto put = [&v](const char* item, std::string text) { v.emplace_back(item, std::move(text)); };
  put("_audit_creation_method", "Refinement CIF report written by " + pattern.Program);
  put("_audit_creation_date", pattern.Date);
  put("_symmetry_cell_setting", Cell_Setting(phase.SpG));
  put("_symmetry_Int_Tables_number", Integer(phase.SpG.Group_Number));
  put("_chemical_formula_sum", phase.Formula_Sum);
  put("_chemical_formula_weight", Trimmed_Number("(f12.2)", phase.Formula_Weight));
  put("_cell_formula_units_Z", Integer(phase.Z));
  put("_cell_measurement_temperature", Trimmed_Number("(f10.2)", pattern.Temperature));
  put("_exptl_crystal_density_diffrn", Trimmed_Number("(f10.4)", phase.Density));
  put("_diffrn_ambient_temperature", Trimmed_Number("(f10.2)", pattern.Temperature));
  put("_diffrn_radiation_type", pattern.Radiation);
  // Any method other than the exact texts "tof" and "disp" counts as angle-dispersive, including
  // the default "step".
  const bool angle = pattern.Scan_Method != "tof" && pattern.Scan_Method != "disp";
  // Writes "." , the CIF mark for an inapplicable value, when x is not an angle; otherwise a time
  // or an energy would stand under a 2theta item.
  auto range = [&](const char* format, double value) {
    return angle ? Trimmed_Number(format, value) : std::string(".");
  };
  put("_diffrn_radiation_wavelength", angle ? Trimmed_Number("(f10.5)", pattern.Wavelength) : std::string("."));
  put("_pd_meas_scan_method", pattern.Scan_Method);
  if (!angle) {
    const char* unit = pattern.Scan_Method == "tof" ? " microseconds" : " keV";
    const char* what = pattern.Scan_Method == "tof" ? "Time of flight" : "Energy";
    // Here the limits that range() withholds are told in words, as in "Time of flight measured
    // from 1000.0000 to 20000.0000 microseconds, refined from ...". The step given is that of the
    // refined range.
    put("_pd_meas_special_details",
        std::string(what) + " measured from " + Trimmed_Number("(f14.4)", pattern.Meas_Min) + " to " +
            Trimmed_Number("(f14.4)", pattern.Meas_Max) + unit + ", refined from " +
            Trimmed_Number("(f14.4)", pattern.Proc_Min) + " to " + Trimmed_Number("(f14.4)", pattern.Proc_Max) + unit +
            ", step " + Trimmed_Number("(f14.5)", pattern.Proc_Step));
    put("_pd_meas_2theta_fixed", Trimmed_Number("(f10.4)", pattern.Detector_Angle));
  }
  put("_pd_meas_number_of_points", Integer(pattern.Points));
  put("_pd_meas_2theta_range_min", range("(f12.4)", pattern.Meas_Min));
  put("_pd_meas_2theta_range_max", range("(f12.4)", pattern.Meas_Max));
  put("_pd_meas_2theta_range_inc", range("(f12.5)", pattern.Meas_Step));
  put("_pd_proc_ls_profile_function", pattern.Profile_Function);
  put("_pd_proc_ls_background_function", pattern.Background_Function);
  put("_pd_proc_ls_pref_orient_corr", phase.Pref_Orient);
  put("_pd_proc_ls_prof_R_factor", Trimmed_Number("(f8.2)", pattern.Rp));
  put("_pd_proc_ls_prof_wR_factor", Trimmed_Number("(f8.2)", pattern.Rwp));
  put("_pd_proc_ls_prof_wR_expected", Trimmed_Number("(f8.2)", pattern.Rexp));
  put("_pd_proc_2theta_range_min", range("(f12.4)", pattern.Proc_Min));
  put("_pd_proc_2theta_range_max", range("(f12.4)", pattern.Proc_Max));
  put("_pd_proc_2theta_range_inc", range("(f12.5)", pattern.Proc_Step));
  put("_pd_proc_wavelength", angle ? Trimmed_Number("(f10.5)", pattern.Wavelength) : std::string("."));
  // Identifiers start at 1; 0 stands for integrated data, which has no profile block to point to.
  put("_pd_block_diffractogram_id", pattern.Block_Id > 0 ? Integer(pattern.Block_Id) : std::string("."));
  put("_refine_ls_structure_factor_coef", "Inet");
  put("_refine_ls_matrix_type", "full");
  put("_refine_ls_R_I_factor", Trimmed_Number("(f8.2)", phase.R_Bragg));
  put("_refine_ls_goodness_of_fit_all", Trimmed_Number("(f8.3)", pattern.Goodness_Of_Fit));
  put("_refine_ls_number_reflns", Integer(phase.Reflections));
  put("_refine_ls_number_parameters", Integer(pattern.Parameters));
  put("_refine_ls_number_restraints", Integer(pattern.Restraints));
  // The slash is part of the item name in the CIF core dictionary, not a separator.
  put("_refine_ls_shift/su_max", Trimmed_Number("(f10.4)", pattern.Shift_Max));
  put("_refine_ls_shift/su_mean", Trimmed_Number("(f10.4)", pattern.Shift_Mean));
  put("_computing_structure_refinement", pattern.Program);
  return v;
}

std::vector<std::string> CIF_Report_Lines(const std::vector<CIF_Report_Phase>& phases,
                                          const CIF_Report_Pattern& pattern) {
  std::vector<std::string> out;
  const std::vector<std::string> titles = Block_Titles(phases);
  for (std::size_t n = 0; n < phases.size(); ++n) {
    const CIF_Report_Phase& ph = phases[n];
    const qs::CIF_Item_Values values = CIF_Report_Values(ph, pattern);
    std::vector<std::string> lines =
        qs::CIF_Template_Lines(qs::Powder_Form, titles[n], ph.Cell, ph.SpG, ph.Atoms, &values);
    // The publication items stand before the data-block line of the form; CIF holds no item
    // outside a block, so the block line goes first and they open the block of the first phase.
    const std::size_t d = Data_Line(lines);
    if (n > 0) out.push_back(" ");
    out.push_back(lines[d]);
    if (n == 0) out.insert(out.end(), lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(d));
    // The + 1 skips the block line, which has already been written above.
    out.insert(out.end(), lines.begin() + static_cast<std::ptrdiff_t>(d) + 1, lines.end());
  }
  return out;
}

std::vector<std::string> Simple_CIF_Lines(const std::vector<CIF_Report_Phase>& phases) {
  std::vector<std::string> out;
  const std::vector<std::string> titles = Block_Titles(phases);
  for (std::size_t n = 0; n < phases.size(); ++n) {
    const CIF_Report_Phase& ph = phases[n];
    // No item values are passed here, so the figures of the refinement stay out of this form.
    std::vector<std::string> lines =
        qs::CIF_Template_Lines(qs::Structure_Only_Form, titles[n], ph.Cell, ph.SpG, ph.Atoms);
    if (n > 0) out.push_back(" ");
    out.insert(out.end(), lines.begin(), lines.end());
  }
  return out;
}

int Write_Text_Lines(const std::string& file_name, const std::vector<std::string>& lines) {
  int status = 0;
  const int unit = qs::Open_Writer_Unit(file_name, &status);
  // A negative unit means the open failed. If the status is still 0 it is turned into -1, since
  // callers read 0 as written.
  if (unit < 0) return status != 0 ? status : -1;
  return qs::Write_Lines_And_Close(unit, lines);
}

}  // namespace tarnvale::exchange
