// The constant-wavelength single-peak fit run for the main window.
#include "cw_fit_driver.h"

#include <algorithm>
#include <cmath>

#include "fit_reports.h"
#include "profiles/pseudo_voigt.h"
#include "leastsquares/lsq_listings.h"
#include "peak_fit_file.h"
#include "plotter_state.h"
#include "resolution_widths.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace vistrell {

namespace sys = quellix::system;

// One state vector, created on first use, serves both the constant-wavelength and the
// time-of-flight fit, though their layouts differ: 9 global values and 4 per peak for the first, 6
// and 6 for the second, with the background between. The values and codes must be filled for the
// fit about to run, since the parameter meanings depend on it.
LSQ_State_Vector_Type& Peak_Fit_State() {
  static LSQ_State_Vector_Type state;
  return state;
}

CW_Fit_Switches& CW_Fit_Requests() {
  static CW_Fit_Switches switches;
  return switches;
}

namespace {

// Output names are built on this stem: "run.1.dat" becomes "run.1", since only the part from the
// last dot is cut. A name whose only dot comes first, such as ".dat", is kept whole so that the
// stem is not empty.
std::string Base_Of(const std::string& file_name) {
  const std::string name(quellix::strings::Trim_Right(file_name));
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Written before the fit runs, so the values listed are the starting ones. It reads the vector by
// position: 0 to 2 the ratio and the asymmetries, 3 to 8 the profile parameters, then nb
// background heights, then four values per peak. The same offsets are used in Fit_CW_Peaks and
// must change together.
void Listing_Head(int u, const Diffraction_Pattern& pattern, const LSQ_State_Vector_Type& vs, int nb, int np) {
  const Peak_Fit_Setup& s = Fit_Setup();
  const auto text = [&](const std::string& t) { sys::Write_Record(u, t); };
  const auto v = [&](int p) { return vs.value[p]; };
  const auto c = [&](int p) { return static_cast<int>(vs.code[p]); };
  text(" ");
  text(" ");
  text("            ------------------------------------ ");
  text("     ");
  text("                (version 5.0 November - 2015) ");
  text("            ------------------------------------ ");
  sys::Write_Format_To_Unit(u, "(/,A,A)", std::string(" => TITLE: "), Fit_Field(pattern.title, 180));
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => 2Theta range, peaks and cycles read "));
  sys::Write_Format_To_Unit(u, "(A,1X,F12.6)", std::string(" => 2Theta(init)    :"), s.x_ini);
  sys::Write_Format_To_Unit(u, "(A,1X,F12.6)", std::string(" => 2Theta(fin )    :"), s.x_fin);
  sys::Write_Format_To_Unit(u, "(A,1X,I5)", std::string(" => Number of peaks :"), np);
  sys::Write_Format_To_Unit(u, "(A,1X,I5)", std::string(" => Number of background points :"), nb);
  sys::Write_Format_To_Unit(u, "(A,1X,I5)", std::string(" => Number of cycles:"), Fit_Options().n_cycles);
  sys::Write_Format_To_Unit(u, "(A,2F14.6)", std::string(" => Wave (A)               :"), s.lambda[0], s.lambda[1]);
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => Global parameters                 Flag"));
  const char* first[3] = {
      " => Kalph2/Kalph1 ratio    :", " => Asymmetry parameter S_L:", " => Asymmetry parameter D_L:"};
  for (int p = 0; p < 3; ++p) sys::Write_Format_To_Unit(u, "(A,F14.6,I3)", std::string(first[p]), v(p), c(p));
  sys::Write_Format_To_Unit(u, "(/,A)", std::string("      Profile Parameters for Pseudo-Voigt"));
  text("        pV(x) = ETA* L(x) + (1-ETA)* G(x)");
  text("    FWHM = SQRT((U tanT + V) tanT + W) + Z/cosT");
  sys::Write_Format_To_Unit(u, "(A,/)", std::string("    ETA  = Eta0 + X * 2T "));
  const char* profile[6] = {
      " => Parameter  U           :", " => Parameter  V           :", " => Parameter  W           :",
      " => Parameter  Z           :", " => Parameter Eta0         :", " => Parameter  X           :"};
  for (int p = 0; p < 6; ++p) sys::Write_Format_To_Unit(u, "(A,F14.6,I3)", std::string(profile[p]), v(3 + p), c(3 + p));
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => Background parameters"));
  text("      Scatt. Variable     Background  Flag");
  // Background points are counted from 1 and the vector from 0, so point 1 is at index 9, directly
  // after the nine global values.
  for (int k = 1; k <= nb; ++k)
    sys::Write_Format_To_Unit(u, "(2F18.4,I4)", State().Bkg_Point_List[k].x, v(8 + k), c(8 + k));
  sys::Write_Format_To_Unit(u, "(/,A,/)",
                            std::string("      Position      Intensity      D-Gamma         D-Eta          Flags"));
  for (int j = 0; j < np; ++j) {
    // Start of the block of peak j, counted from 0. With nb = 3 the first peak starts at 12 and
    // the second at 16.
    const int b = 9 + nb + 4 * j;
    sys::Write_Format_To_Unit(u, "(F14.6,F14.2,2F14.6,5X,4I3)", v(b), v(b + 1), v(b + 2), v(b + 3), c(b), c(b + 1),
                              c(b + 2), c(b + 3));
  }
  // A parameter with code zero is held fixed and not counted. The count runs to n_par, so the
  // caller has to set that before the listing is written.
  int n_free = 0;
  for (int p = 0; p < vs.n_par; ++p)
    if (vs.code[p] != 0) ++n_free;
  sys::Write_Format_To_Unit(u, "(/,A,I4,/)", std::string(" => Total number of refined parameters: "), n_free);
}

}  // namespace

// Puts the curve of peak k into pattern slot k + 1, replacing what was loaded there, and then
// writes the curves side by side to a file. It relies on the model left by the last
// constant-wavelength fit and on pattern.calc being already up to date.
void Write_Individual_Peaks(const Diffraction_Pattern& pattern, int np, float s_l, float d_l) {
  Plotter_State& st = State();
  const CW_Fit_Model& f = CW_Fit();
  const Peak_Fit_Setup& s = Fit_Setup();
  const int n = std::min({pattern.n_points, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  // Slot k + 1 must not pass Max_Profiles, and each curve needs an entry in f.k1; peaks beyond
  // either limit are left out.
  const int shown = std::min(np, std::min(static_cast<int>(f.k1.size()), Max_Profiles - 1));
  std::vector<float> fx(f.x), profile(f.x.size()), profile2(f.x.size());
  for (int k = 1; k <= shown; ++k) {
    Diffraction_Pattern& copy = st.PAT[k + 1];
    // The pattern passed in may itself be one of the slots; copying it onto itself is skipped.
    if (&copy != &pattern) copy = pattern;
    st.Prf_Profiles[k + 1].file_name = sys::Write_Format("(A,I2)", std::string("Peak_number: "), k);
    const auto& a = f.k1[k - 1];
    quellix::profiles::Calc_Asymmetric_PV_Profile(fx, profile, a.position, a.eta, a.width, s_l, d_l);
    if (f.doublet) {
      const auto& b = f.k2[k - 1];
      quellix::profiles::Calc_Asymmetric_PV_Profile(fx, profile2, b.position, b.eta, b.width, s_l, d_l);
    }
    // i runs over the pattern and q over the fitted points, which are taken to be the pattern's
    // points strictly inside the range, in the same order. If the range is 10 to 20, a point
    // exactly at 10 is skipped and q does not advance. Points outside the range keep the intensity
    // copied from the pattern.
    for (int i = 0, q = 0; i < n; ++i) {
      const float x = pattern.x[i];
      if (!(s.x_ini < x && x < s.x_fin)) continue;
      const std::size_t j = q++;
      // Each curve is drawn on top of the background so that it lies on the observed data; a point
      // without a background value gets zero.
      float y = a.intensity * profile[j] + (j < f.background.size() ? f.background[j] : 0.0f);
      if (f.doublet) y += f.k2[k - 1].intensity * profile2[j];
      copy.y[i] = y;
    }
  }
  // The number of profiles is raised to cover the slots filled but not lowered, so profiles loaded
  // in higher slots stay counted.
  st.nperfiles = std::max(st.nperfiles, shown + 1);
  // "quarbo_obscalc.xyy": x, observed, calculated and the peak curves of every point.
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  if (unit < 0 || sys::Open_Unit(unit, "quarbo_obscalc.xyy", options) != 0) return;
  std::vector<sys::Format_Value> values;
  for (int i = 0; i < n; ++i) {
    values.clear();
    values.emplace_back(pattern.x[i]);
    values.emplace_back(pattern.y[i]);
    values.emplace_back(static_cast<std::size_t>(i) < pattern.calc.size() ? pattern.calc[i] : 0.0f);
    for (int k = 1; k <= shown; ++k) values.emplace_back(st.PAT[k + 1].y[i]);
    // The 17 columns after x hold the observed and calculated intensity and up to 15 peaks, which
    // matches the limit of 15 peaks under which Fit_CW_Peaks calls this.
    sys::Write_Format_Unit(unit, "(F12.4,17F12.2)", values);
  }
  sys::Close_Unit(unit);
}

// Counts the peaks in the fit, completes the state vector, runs the fit and copies the refined
// values back to the set-up, the lists and the first profile. The codes and starting values must
// already be in Peak_Fit_State. On the early return error becomes 1; it is not reset otherwise, so
// the caller has to clear it.
CW_Fit_Outcome Fit_CW_Peaks(const std::string& file_name, Diffraction_Pattern& pattern, int& error,
                            const CW_Fit_Dialogs& dialogs) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  Fit_Options().corr_max = 70;
  Fit_Options().tol = 1.0e-5f;
  int np = 0;
  for (int j = 1; j <= st.Fit_N_Peaks; ++j)
    if (st.Fit_Peaks[j].in_fit > 0) ++np;
  const int nb = std::min(st.N_Background_Points, Max_List_Points);
  if (nb < 2) {
    error = 1;
    CW_Fit_Outcome none;
    none.message = Too_Few_Points_Message;
    return none;
  }
  // The first and last background points are moved to the ends of the fit range, so the background
  // points span it all. Their old positions are lost even when the fit then fails.
  st.Bkg_Point_List[1].x = s.x_ini;
  st.Bkg_Point_List[nb].x = s.x_fin;
  const std::string base = Base_Of(file_name);
  // For example, 4 background points and 2 peaks give 4 + 9 + 8 = 21 parameters.
  vs.n_par = nb + 9 + 4 * np;
  // Equal wavelengths mean a single line: the intensity ratio is set to zero and its code cleared,
  // so it is not refined.
  if (std::fabs(s.lambda[1] - s.lambda[0]) < 1.0e-6f) {
    vs.code[0] = 0;
    vs.value[0] = 0.0f;
  }
  if (vs.value[2] <= 1.0e-5f) vs.value[2] = 0.0f;
  // The listing, replacing an old one.
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  // The listing is optional. When no unit is free or the file cannot be opened the fit still runs,
  // and later writes to the unit are skipped by this flag.
  const bool listing = unit > 0 && sys::Open_Unit(unit, base + "_pf.out", options) == 0;
  if (listing) Listing_Head(unit, pattern, vs, nb, np);
  CW_Fit_Request request;
  request.x_ini = s.x_ini;
  request.x_fin = s.x_fin;
  for (int k = 1; k <= nb; ++k) request.bkg_x.push_back(st.Bkg_Point_List[k].x);
  request.lambda1 = s.lambda[0];
  request.lambda2 = s.lambda[1];
  request.n_cycles = Fit_Options().n_cycles;
  request.ask_continue = dialogs.ask;
  CW_Fit_Outcome out = Run_CW_Fit(pattern, request, vs);
  if (dialogs.info) dialogs.info(out.message);
  // Without a fit the calculated curve, the reflection marks and the peak list stay as they were;
  // only the listing has to be closed.
  if (!out.fitted) {
    if (listing) sys::Close_Unit(unit);
    return out;
  }
  Show_CW_Fit_Results(vs, nb, np);
  const CW_Fit_Model& f = CW_Fit();
  if (listing) {
    sys::Write_Format_To_Unit(unit, "(A,F15.5)", std::string(" => Final   Chi2:"), out.chi2);
    std::vector<float> weights(f.sigma.size());
    // Each weight is the inverse square of the point's standard deviation, so a sigma of 0.5 gives
    // a weight of 4.
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 1.0f / (f.sigma[i] * f.sigma[i]);
    quellix::leastsquares::Write_LM_Fit_Results(out.chi2, 0.0f, static_cast<int>(f.x.size()), f.x, f.y_obs, f.y_calc,
                                                weights, unit, out.control, vs, base + "_LM_fit.xy");
    sys::Close_Unit(unit);
  }
  if (CW_Fit_Requests().resolution_list) Write_CW_Resolution_List(base, np, vs.value[1], vs.value[2]);
  // The calculated curve and the reflection marks of the first profile.
  pattern.calc = out.calc;
  // Stored before Write_Individual_Peaks, which copies the pattern into the peak slots and writes
  // pattern.calc as a column of its file.
  pattern.has_calc = pattern.alloc_calc = true;
  if (CW_Fit_Requests().individual_peaks && np <= 15) Write_Individual_Peaks(pattern, np, vs.value[1], vs.value[2]);
  Profile_PRF_Type& prf = st.Prf_Profiles[1];
  prf.n_phases = 1;
  prf.n_refl = np;
  // Every peak is assigned to phase 1, the only one declared, and the three lists have the same
  // length np, so that one index serves position, phase and label.
  prf.refl_phase = std::vector<int>(np, 1);
  prf.refl_pos = std::vector<float>(np);
  prf.refl_label = std::vector<std::string>(np);
  for (int j = 0; j < np; ++j) {
    (*prf.refl_pos)[j] = vs.value[9 + nb + 4 * j];
    (*prf.refl_label)[j] = Fit_Field(sys::Write_Format("(A,I4)", std::string("Peak #"), j + 1), 80);
  }
  // The results into the set-up and the lists.
  s.ka2_ratio = vs.value[0];
  s.asym = {vs.value[1], vs.value[2]};
  for (int k = 0; k < 6; ++k) s.glob[k] = vs.value[3 + k];
  st.Fit_Result_Shown = true;
  // The refined heights return to the list under the same offset as in the listing; the end
  // heights are then repeated in the set-up.
  for (int k = 1; k <= nb; ++k) st.Bkg_Point_List[k].y = vs.value[8 + k];
  s.y_ini = st.Bkg_Point_List[1].y;
  s.y_fin = st.Bkg_Point_List[nb].y;
  for (int j = 1, q = 0; j <= st.Fit_N_Peaks; ++j) {
    Fit_Peak& fp = st.Fit_Peaks[j];
    if (fp.in_fit == 0) continue;
    // q advances only for peaks in the fit, because the vector has no block for the others. With
    // nb = 3 and peaks 1 and 3 in the fit, peak 3 is read from index 9 + 3 + 4 = 16, while peak 2
    // keeps its values.
    const std::size_t b = 9 + nb + 4 * q++;
    fp.position = vs.value[b];
    fp.height = vs.value[b + 1];
    fp.shift_width = vs.value[b + 2];
    fp.shift_eta = vs.value[b + 3];
  }
  s.fit_done = true;
  Write_CW_Peak_Fit_File(vs, out.chi2, file_name, pattern.title);
  return out;
}

namespace {

// The time-of-flight counterpart of Listing_Head, also written with the starting values. Here six
// global values come first, then nb background heights, then six values per peak: position,
// intensity and the shifts of sigma, alpha, beta and eta.
void TOF_Listing_Head(int u, const Diffraction_Pattern& pattern, const LSQ_State_Vector_Type& vs, int nb, int np) {
  const Peak_Fit_Setup& s = Fit_Setup();
  const auto text = [&](const std::string& t) { sys::Write_Record(u, t); };
  const auto v = [&](int p) { return vs.value[p]; };
  const auto c = [&](int p) { return static_cast<int>(vs.code[p]); };
  text(" ");
  text("            ------------------------------------ ");
  text("                  --- PROGRAM: Quarbo-TOF ---");
  text("                 (version 4.0 June - 2015) ");
  text("            ------------------------------------ ");
  sys::Write_Format_To_Unit(u, "(/,A,A)", std::string(" => TITLE: "), Fit_Field(pattern.title, 180));
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => TOF range, peaks and cycles read "));
  sys::Write_Format_To_Unit(u, "(A,F14.3)", std::string(" => TOF(init)       : "), s.x_ini);
  sys::Write_Format_To_Unit(u, "(A,F14.3)", std::string(" => TOF(fin )       : "), s.x_fin);
  sys::Write_Format_To_Unit(u, "(A,I5)", std::string(" => Number of peaks : "), np);
  sys::Write_Format_To_Unit(u, "(A,I5)", std::string(" => Number of background points : "), nb);
  sys::Write_Format_To_Unit(u, "(A,I5)", std::string(" => Number of cycles: "), Fit_Options().n_cycles);
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => Global parameters          Flag"));
  const char* globals[6] = {" => Global-Alpha", " => Global-Beta ", " => Sig-2       ",
                            " => Sig-1       ", " => Sig-0       ", " => Global-Eta  "};
  for (int p = 0; p < 6; ++p) sys::Write_Format_To_Unit(u, "(A,F14.6,I3)", std::string(globals[p]), v(p), c(p));
  sys::Write_Format_To_Unit(u, "(/,A)", std::string(" => Background parameters"));
  text("      Scatt. Variable     Background  Flag");
  // With six global values ahead of it, background point 1 is at index 6, hence the offset 5 + k.
  for (int k = 1; k <= nb; ++k)
    sys::Write_Format_To_Unit(u, "(2F18.4,I4)", State().Bkg_Point_List[k].x, v(5 + k), c(5 + k));
  sys::Write_Format_To_Unit(
      u, "(/,A,/)",
      std::string("    Position       Intensity    Shift-Sigma   Shift-alpha    Shift-beta    Shift-Eta       Flags"));
  for (int j = 0; j < np; ++j) {
    // With nb = 3 the first peak block starts at 9 and the second at 15.
    const int b = 6 + nb + 6 * j;
    sys::Write_Format_To_Unit(u, "(F14.6,F14.2,4F14.6,5X,6I2)", v(b), v(b + 1), v(b + 2), v(b + 3), v(b + 4), v(b + 5),
                              c(b), c(b + 1), c(b + 2), c(b + 3), c(b + 4), c(b + 5));
  }
  int n_free = 0;
  for (int p = 0; p < vs.n_par; ++p)
    if (vs.code[p] != 0) ++n_free;
  sys::Write_Format_To_Unit(u, "(/,A,I4,/)", std::string(" => Total number of refined parameters: "), n_free);
}

}  // namespace

// Follows the same course as Fit_CW_Peaks with the six-value layout, and needs Peak_Fit_State
// filled in that layout beforehand. Wavelengths, the resolution list and the individual peak
// curves play no part here. Unlike there, status is cleared at the start, so 1 on return means too
// few background points.
CW_Fit_Outcome Fit_TOF_Peaks(const std::string& file_name, Diffraction_Pattern& pattern, int& status,
                             const CW_Fit_Dialogs& dialogs) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  status = 0;
  Fit_Options().corr_max = 70;
  Fit_Options().tol = 1.0e-5f;
  int np = 0;
  for (int j = 1; j <= st.Fit_N_Peaks; ++j)
    if (st.Fit_Peaks[j].in_fit > 0) ++np;
  const int nb = std::min(st.N_Background_Points, Max_List_Points);
  if (nb < 2) {
    status = 1;
    CW_Fit_Outcome none;
    none.message = Too_Few_Points_Message;
    return none;
  }
  // As in the constant-wavelength fit, the outer background points are tied to the range before
  // their positions are copied into the request.
  st.Bkg_Point_List[1].x = s.x_ini;
  st.Bkg_Point_List[nb].x = s.x_fin;
  const std::string base = Base_Of(file_name);
  // For example, 4 background points and 2 peaks give 4 + 12 + 6 = 22 parameters.
  vs.n_par = nb + 6 * np + 6;
  // The conversion value goes straight into the shared model, not through the request, so it has
  // to be set before Run_TOF_Fit.
  TOF_Fit().d2tof = s.d2tof;
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  const bool listing = unit > 0 && sys::Open_Unit(unit, base + "_pf.out", options) == 0;
  if (listing) TOF_Listing_Head(unit, pattern, vs, nb, np);
  CW_Fit_Request request;
  request.x_ini = s.x_ini;
  request.x_fin = s.x_fin;
  for (int k = 1; k <= nb; ++k) request.bkg_x.push_back(st.Bkg_Point_List[k].x);
  request.n_cycles = Fit_Options().n_cycles;
  request.ask_continue = dialogs.ask;
  CW_Fit_Outcome out = Run_TOF_Fit(pattern, request, vs);
  if (dialogs.info) dialogs.info(out.message);
  // A run that gave no fit returns before the pattern, the marks and the lists are updated; its
  // message is still in the outcome and has been passed to the info dialog if there is one.
  if (!out.fitted) {
    if (listing) sys::Close_Unit(unit);
    return out;
  }
  Write_TOF_Fit_Summary(vs, nb, np);
  const TOF_Fit_Model& f = TOF_Fit();
  if (listing) {
    sys::Write_Format_To_Unit(unit, "(A,F15.5)", std::string(" => Final   Chi2:"), out.chi2);
    std::vector<float> weights(f.sigma.size());
    for (std::size_t i = 0; i < weights.size(); ++i) weights[i] = 1.0f / (f.sigma[i] * f.sigma[i]);
    quellix::leastsquares::Write_LM_Fit_Results(out.chi2, 0.0f, static_cast<int>(f.x.size()), f.x, f.y_obs, f.y_calc,
                                                weights, unit, out.control, vs, base + "_LM_fit.xy");
    sys::Close_Unit(unit);
  }
  // The curve replaces any earlier one, and both flags are set with it so that they agree with the
  // stored data.
  pattern.calc = out.calc;
  pattern.has_calc = pattern.alloc_calc = true;
  Profile_PRF_Type& prf = st.Prf_Profiles[1];
  prf.n_phases = 1;
  prf.n_refl = np;
  prf.refl_phase = std::vector<int>(np, 1);
  prf.refl_pos = std::vector<float>(np);
  prf.refl_label = std::vector<std::string>(np);
  for (int j = 0; j < np; ++j) {
    (*prf.refl_pos)[j] = vs.value[6 + nb + 6 * j];
    (*prf.refl_label)[j] = Fit_Field(sys::Write_Format("(A,I4)", std::string("Peak #"), j + 1), 80);
  }
  for (int k = 0; k < 6; ++k) s.glob[k] = vs.value[k];
  for (int k = 1; k <= nb; ++k) st.Bkg_Point_List[k].y = vs.value[5 + k];
  s.y_ini = st.Bkg_Point_List[1].y;
  s.y_fin = st.Bkg_Point_List[nb].y;
  // Goes through the peaks in the order in which they were counted. With nb = 3 and peaks 2 and 3
  // in the fit, peak 2 is read from index 9 and peak 3 from 15; a skipped peak uses up no block.
  for (int j = 1, q = 0; j <= st.Fit_N_Peaks; ++j) {
    Fit_Peak& fp = st.Fit_Peaks[j];
    if (fp.in_fit == 0) continue;
    const std::size_t b = 6 + nb + 6 * q++;
    fp.position = vs.value[b];
    fp.height = vs.value[b + 1];
    fp.shift_width = vs.value[b + 2];
    fp.shift_alpha = vs.value[b + 3];
    fp.shift_beta = vs.value[b + 4];
    fp.shift_eta = vs.value[b + 5];
  }
  st.Fit_Result_Shown = true;
  Write_TOF_Peak_Fit_File(vs, out.chi2, file_name, pattern.title);
  return out;
}

}  // namespace vistrell
