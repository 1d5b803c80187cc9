// The refinement run.
#include "refinement_run.h"

#include <algorithm>

#include "calculation_section.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "flts_writer.h"
#include "layer_stack_model.h"
#include "leastsquares/lm_fits.h"
#include "leastsquares/lsq_listings.h"
#include "model_evaluation.h"
#include "observed_data.h"
#include "parameter_lists.h"
#include "profile_file.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "system/checked_files.h"

namespace stavel {

namespace lsq = quellix::leastsquares;
namespace qs = quellix::system;

// Fits the model parameters to the observed points and then writes out what the final values give.
// The starting values go from Model into the fitting routine's own set, LM_Dif works on them
// there, and they return to Model after Apply_Final_Parameters. One more evaluation brings the
// calculated pattern in line with them before any profile or .flts output is written. The shared
// Fit carries the run's settings into the fit and the engine failure flag back out.
std::string Streak_Profile_Suffix(int h, int k, int i) {
  // A one-digit i is written with i1, since i2 would put a blank into the name: h = 1, k = 0 gives
  // _1_0_3 for i = 3 and _1_0_12 for i = 12.
  return qs::Write_Format(i < 10 ? "(a,i1,a,i1,a,i1)" : "(a,i1,a,i1,a,i2)", "_", h, "_", k, "_", i);
}

namespace {
bool Write_Profile(const std::string& name, const Diffraction_Pattern& p, const char* what) {
  Screen_Line(std::string(what) + name);
  std::ofstream out(name);
  if (!out) {
    Screen_Line(" => ERROR: the file " + name + " cannot be written.");
    return false;
  }
  Write_Profile_File(p, out);
  return quellix::system::Close_Written_Stream(out, name);
}
}  // namespace

// With streaks run_ok is only ever lowered, so the caller has to set it to true before the call.
bool Run_Refinement(const Run_Names& names, std::ofstream& listing, bool& run_ok) {
  Screen_Line(" => Start Levenberg-Marquardt refinement");
  if (!Check_Observed_Grid()) return false;
  const int n_par = Codes.n_par;
  const int m = Observed.exp_pattern.n_points;
  Fit.input_file = names.input_file;
  // Fit keeps the address of the caller's stream, which must outlive every use made of it through
  // Fit.
  Fit.listing = &listing;
  Fit.nprint = Run.nprint;
  Fit.broad_type = Eng.broad_type;
  for (int k = 1; k <= n_par; ++k) Fit.x_prev[k] = Model.par_val[k];

  lsq::LSQ_Parameter_Set_Type vs;
  vs.n_par = n_par;
  for (int k = 1; k <= n_par; ++k) {
    // Model counts its parameters from 1 and the fitting set from 0, so par_val[1] becomes
    // value[0]; the copy back after the fit undoes the same shift.
    vs.value[k - 1] = Model.par_val[k];
    vs.code[k - 1] = 1;
    vs.par_name[k - 1] = Model.par_name[k];
  }
  lsq::LSQ_Control_Type cond;
  cond.corr_limit = Run.corrmax;
  cond.max_cycles = Run.maxfun;
  cond.print_interval = Run.nprint;
  cond.tolerance = Run.tol;
  cond.n_free = n_par;
  // The start value doubles as a marker: chi2 still at 1.0e35 after LM_Dif means that the fit was
  // refused.
  float chi2 = 1.0e35f;
  std::string info;
  lsq::LM_Dif(LM_Model_Function, m, cond, vs, chi2, info);
  if (Fit.engine_failed) {
    Screen_Line(" => The refinement was stopped: the spectrum could not be calculated");
    return false;
  }
  // Without a refined value the fitting routine refuses at once; the run goes on with the
  // starting values, which the reader has warned of. Any other refusal (more refined values than
  // observed points, a negative tolerance) ends the run.
  if (chi2 >= 1.0e35f && n_par > 0) {
    Screen_Line(" => " + info);
    return false;
  }
  lsq::Write_Model_Fit_Results(chi2, qs::Standard_Output_Unit, cond, vs);
  if (listing.is_open()) {
    // The results are appended through a second handle on the same file, so text still buffered in
    // this stream has to reach the disk first or it would land after them.
    listing.flush();
    constexpr int Listing_Unit = 20;
    qs::Open_Options append;
    append.status = qs::File_Status::Old;
    append.action = qs::File_Action::Write;
    append.position = qs::File_Position::Append;
    if (qs::Open_Unit(Listing_Unit, names.listing_name, append) == 0) {
      lsq::Write_Model_Fit_Results(chi2, Listing_Unit, cond, vs);
      qs::Close_Unit(Listing_Unit);
    }
  }
  Screen_Line(" => " + info);
  quellix::Slot_Vector<float> final_values(n_par, 0.0f);
  for (int k = 1; k <= n_par; ++k) final_values[k] = vs.value[k - 1];
  Apply_Final_Parameters(final_values);
  for (int k = 1; k <= n_par; ++k) Model.par_val[k] = final_values[k];
  // The calculated pattern of the profile files is that of the final values, not of the last
  // trial or difference point the fit evaluated.
  bool ok = true;
  quellix::Slot_Vector<float> values(std::min(Model.n_occ, Max_Occurrences), 0.0f);
  for (int c = 1; c <= values.Last(); ++c) values[c] = Model.occ_val[c];
  Evaluate_Model_Pattern(values, ok);
  if (!ok) return false;

  if (Experimental.exp_streak) {
    Split_Patterns(Observed.exp_pattern, Observed.streak_patterns, Run.streak_npts, Run.n_streaks);
    const std::string code = Run.replace_files ? names.base_name : names.file_code;
    for (int i = 1; i <= Run.n_streaks; ++i) {
      const std::string name = code + Streak_Profile_Suffix(Run.h_streak[i], Run.k_streak[i], i) + ".prf";
      // A failed streak does not stop the loop; the remaining streaks still get their files.
      if (!Write_Profile(name, Observed.streak_patterns[i], " => Writing the streak PRF file: ")) run_ok = false;
    }
  } else {
    const std::string name = (Run.replace_files ? names.base_name : names.file_code) + ".prf";
    run_ok = Write_Profile(name, Observed.exp_pattern, " => Writing the PRF file: ");
  }
  if (!run_ok) {
    Screen_Line(" => The output file .flts cannot be created");
    return true;
  }
  std::string stem = names.base_name;
  // Cuts from the first "_new" to the end, so that repeated runs do not pile up suffixes: both
  // quartz and quartz_new lead to quartz_new.flts.
  if (const std::size_t at = stem.find("_new"); at != std::string::npos) stem.erase(at);
  Screen_Line(" => Writing the FLTS file: " + stem + "_new.flts");
  std::ofstream flts(stem + "_new.flts");
  if (!flts || !Write_Flts_File(Model, flts) || !quellix::system::Close_Written_Stream(flts, stem + "_new.flts")) {
    Screen_Line(" => The output file .flts cannot be created");
    run_ok = false;
  }
  return true;
}

}  // namespace stavel
