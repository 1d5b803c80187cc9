// Main routine of the stacking-faults program.
#include "faults_main.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>

#include "atom_conflicts.h"
#include "calculation_section.h"
#include "cif_template_mode.h"
#include "closing_outputs.h"
#include "control_file.h"
#include "control_reader.h"
#include "diffraction_symmetry.h"
#include "engine_routines.h"
#include "engine_state.h"
#include "input_echo.h"
#include "layer_probabilities.h"
#include "model_checks.h"
#include "model_evaluation.h"
#include "observed_data.h"
#include "parameter_lists.h"
#include "powder_spectrum.h"
#include "refinement_run.h"
#include "random/random_deviates.h"
#include "scattering_factor_file.h"
#include "sadp_image.h"
#include "stacked_structures.h"
#include "streak_scans.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace stavel {

namespace {
// Runs one stacking-faults job from the command line to its exit status, and holds the writers of
// the streak and powder pattern files. Faults_Main resets the shared state, reads the control
// file, prepares the engine in a fixed order and then branches into a refinement or one of the
// simulations. Two flags steer it: run_ok stops later steps after a failure, and completed says
// that a calculation reached its end. Both must hold for exit status 0. Output names come from
// Base_Name, or from a unique variant of it when files may not be replaced.
double Processor_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The end-of-run pause: the prompt, one line read (end of input does not wait).
int Press_Enter_To_Finish(int status) {
  std::cout << "\n => Press <Enter> to finish ..." << std::endl;
  std::string answer;
  // The text read is discarded; at end of input getline fails at once and the status is still
  // returned.
  std::getline(std::cin, answer);
  return status;
}

// Owns the listing stream together with its name, because closing needs the name to report a
// failed write. As a local object it is closed on the early returns as well.
struct Listing {
  std::ofstream out;
  std::string name;
  void Line(std::string_view text) {
    // A listing that failed to open swallows its lines silently, so callers need no test of their
    // own.
    if (out) out << text << '\n';
  }
  // A listing that could not be written whole joins the failed writes.
  ~Listing() {
    if (out.is_open()) quellix::system::Close_Written_Stream(out, name);
  }
};

// Writes the curve of streak 1: title and comment lines, then the range as start, step, end, then
// the intensities eight to a row. Needs the spectra already filled by Calc_Streak_Intensity.
bool Write_Streak_Pattern(const std::string& name) {
  Screen_Line(" => Writing the STREAK calculated pattern file: " + name);
  std::ofstream out(name);
  if (!out) {
    Screen_Line(" => ERROR: the file " + name + " cannot be written.");
    return false;
  }
  std::string title = Model.title;
  while (!title.empty() && title.back() == ' ') title.pop_back();
  out << quellix::system::Write_Format("(2(a,i3),a)", "! Title:  Streak: (", Run.h_streak[1], ",", Run.k_streak[1],
                                       " )  ")
      << title << '\n';
  out << "! Legend_X  Reciprocal Lattice Units (r.l.u.)\n";
  out << "! Legend_Y  Log(Intensity) (arb. units)\n";
  out << "! Scattering variable: r.l.u.\n";
  out << quellix::system::Write_Format("(a,2(a,i4))", "! " + name, "     h = ", Run.h_streak[1],
                                       "  k = ", Run.k_streak[1])
      << '\n';
  out << quellix::system::Write_Format("(3f10.4)", Run.l0_streak[1], static_cast<float>(Run.dl_streak[1]),
                                       Run.l1_streak[1])
      << '\n';
  // The spectra count points from 1 and this buffer from 0, hence the i - 1 below.
  std::vector<double> values(Run.n_points);
  for (int i = 1; i <= Run.n_points; ++i) {
    if (!Run.log_scale) {
      values[i - 1] = 100000.0 * Eng.brd_spectrum[i];
    } else {
      const double v = Run.unbroaden ? Eng.spectrum[i] : Eng.brd_spectrum[i];
      // The shift by 20 keeps the logarithms positive, and the floor joins the curve without a
      // jump: log10(1e-7) + 20 = 13. An intensity of 0.01 gives 18, while zero, which has no
      // logarithm, gives 13.
      values[i - 1] = v < 1.0e-7 ? 13.0 : 20.0 + std::log10(v);
    }
  }
  for (int i = 0; i < Run.n_points; i += 8) {
    // The last row may be short: 20 points give rows of 8, 8 and 4.
    std::vector<double> row(values.begin() + i, values.begin() + std::min(i + 8, Run.n_points));
    out << quellix::system::Write_Format("(8f16.5)", row) << '\n';
  }
  return static_cast<bool>(out);
}

// Writes a simulated measurement, not the smooth curve: each point is a random count drawn around
// background plus scaled intensity. Files from two runs can therefore differ when the random
// numbers do.
bool Write_Powder_Pattern(const std::string& name) {
  Screen_Line(" => Writing the calculated Powder Pattern file: " + name);
  std::ofstream out(name);
  if (!out) {
    Screen_Line(" => ERROR: the file " + name + " cannot be written.");
    return false;
  }
  std::string padded = name;
  // Shorter names are filled to 31 characters; a longer one is kept whole.
  if (padded.size() < 31) padded.resize(31, ' ');
  out << " ! " << padded << '\n';
  // The order here is start, step, end, whereas the POWDER line of the control file has start,
  // end, step.
  out << quellix::system::Write_Format("(3f12.4)", Run.th2_min_deg, Run.d_theta_deg, Run.th2_max_deg) << '\n';
  // With broad_type 0 the unbroadened spectrum is taken; any other type takes the broadened one.
  const quellix::Slot_Vector<double>& source = Eng.broad_type == 0 ? Eng.spectrum : Eng.brd_spectrum;
  std::vector<float> values(Run.n_points);
  for (int i = 1; i <= Run.n_points; ++i) {
    // With a background of 50, a scale of 1000 and an intensity of 0.25 the mean is 300. The
    // product is formed in double and narrowed once at the end.
    const float mean = static_cast<float>(Model.Bckg_Level + static_cast<double>(Model.ScaleF) * source[i]);
    // A count of 2^31 or more (a large SCALEF at a peak top) is no int: drawn as a real.
    double count = 0;
    // A mean of zero or below draws nothing and leaves the count at 0.
    if (mean > 0.0f) quellix::random::Draw_Poisson_Count(mean, count);
    values[i - 1] = static_cast<float>(count);
  }
  for (int i = 0; i < Run.n_points; i += 8) {
    std::vector<float> row(values.begin() + i, values.begin() + std::min(i + 8, Run.n_points));
    // Counts of 1e11 or more do not fit the field of two decimals: their row is written with an
    // exponent, which the free-format readers read alike.
    const bool large = *std::max_element(row.begin(), row.end()) >= 1.0e11f;
    out << quellix::system::Write_Format(large ? "(8es14.6)" : "(8f14.2)", row) << '\n';
  }
  // Buffered text may fail to reach the disk until the close, so the result is taken from there
  // and not from the last write.
  return quellix::system::Close_Written_Stream(out, name);
}
}  // namespace

// A variable that is unset, empty or made of blanks selects the working directory. A separator is
// added when the folder lacks one: "lib" and "lib/" both give "lib/data.sfc".
std::string Scattering_File_Path() {
  const char* dir = std::getenv("TARNVALE");
  std::string d = dir ? dir : "";
  while (!d.empty() && d.back() == ' ') d.pop_back();
  if (d.empty()) return "data.sfc";
  if (d.back() == '/' || d.back() == '\\') return d + "data.sfc";
  return d + "/data.sfc";
}

std::string Base_Name(const std::string& input_file) {
  const std::size_t slash = input_file.find_last_of("/\\");
  // Searching starts after the last separator, so a dot or "_new" in a folder name is left alone.
  const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
  std::string base = input_file;
  // The first dot counts, then the first "_new" in what remains: "v1.2/run_new.a.flts" becomes
  // "v1.2/run_new" and then "v1.2/run". The folder stays in the result, so outputs land beside the
  // input.
  if (std::size_t dot = base.find('.', from); dot != std::string::npos) base.erase(dot);
  if (std::size_t suffix = base.find("_new", from); suffix != std::string::npos) base.erase(suffix);
  return base;
}

int Faults_Main(const std::vector<std::string>& args) {
  // Engine, model and fit live in globals, so they are reset before this run stores anything in
  // them.
  Reset_Engine();
  Set_Engine_Constants();
  Reset_Phase_Shares();
  Reset_Observed_Data();
  Reset_Fit_State();
  Eng.sfc_path = Scattering_File_Path();
  std::string input_file;
  if (!args.empty()) input_file = args[0];
  Write_Faults_Banner();
  // The whole rest of the name after its first dot must be ".cif": "quartz.cif" goes to the
  // template mode, "quartz.v2.cif" does not. This precedes the scattering-factor test, so that
  // test does not apply to the template mode.
  if (const std::size_t dot = input_file.find(
          '.', input_file.find_last_of("/\\") == std::string::npos ? 0 : input_file.find_last_of("/\\") + 1);
      dot != std::string::npos && input_file.substr(dot) == ".cif")
    return Press_Enter_To_Finish(Run_CIF_Template_Mode(args));
  if (input_file.empty()) {
    std::cout << " => Enter the complete name of the structure input file: " << std::flush;
    // With no more input there is no name to work on and no line for the closing pause, so it
    // returns directly.
    if (!std::getline(std::cin, input_file)) return 1;
  }
  const double cpu_start = Processor_Seconds();
  // A control file that cannot be read is reported by its reader, whatever the scattering factors.
  if (std::ifstream(input_file) && !std::ifstream(Eng.sfc_path)) {
    const char* dir = std::getenv("TARNVALE");
    Screen_Line(" => ERROR: the scattering-factor file " + Eng.sfc_path + " cannot be opened" +
                (dir && *dir ? "." : " (TARNVALE is not set: it names the folder that holds data.sfc)."));
    return 1;
  }
  const std::string base_name = Base_Name(input_file);
  // Must come before any output is named, since Run.replace_files decides the names below.
  const bool read_ok = Read_Control_File(input_file);
  std::string listing_name, file_code;
  if (Run.replace_files) {
    listing_name = base_name + ".out";
  } else if (Make_Unique_File_Name(base_name, listing_name, ".out")) {
    // Drops the four characters of ".out", so the other outputs share the unique stem of the
    // listing. With replace_files on, file_code stays empty and base_name is used instead.
    file_code = listing_name.substr(0, listing_name.size() - 4);
  } else {
    return Press_Enter_To_Finish(1);
  }
  Listing listing;
  listing.name = listing_name;
  listing.out.open(listing_name);
  if (listing.out) Write_Faults_Banner(&listing.out);
  // Checked after the listing is open, so a rejected control file still leaves a listing with the
  // banner.
  if (Reader.err_flts) {
    Screen_Line(" => ERROR in " + input_file + ": " + Reader.err_flts_mess);
    return Press_Enter_To_Finish(1);
  }
  // When reading failed without err_flts being set, each step below is skipped and the run goes
  // straight to the closing report.
  bool run_ok = read_ok;
  bool completed = false;
  if (run_ok) {
    Screen_Line(" => Structure input file read in");
    // The steps that follow work on Eng, so the model is copied there first.
    Model_To_Engine();
    Set_Refined_Quantity_Flags();
    run_ok = Read_Scattering_Factor_File();
  }
  // A fitting run reads its observed data before the engine is prepared.
  if (run_ok && Run.calc_type != 0) run_ok = Read_Observed_Data();
  // Probabilities, sequence, metric, pair factors, the checks with their sampling, then the
  // symmetry tests and the wedge: each step stops the run at its first failure.
  if (run_ok) run_ok = GET_G();
  // A layer sequence is generated just for random stacking, after GET_G has succeeded.
  if (run_ok && Eng.random_seq) run_ok = GETLAY();
  if (run_ok) {
    Set_Reciprocal_Metrics();
    Set_Layer_Pair_Factors();
    // The threshold and symmetry trials compute intensities: positions must be phases first.
    Scale_Atom_Positions();
    OPTIMZ(input_file, run_ok);
  }
  if (run_ok) Evaluate_Diffraction_Symmetry(run_ok);
  if (run_ok) {
    if (listing.out) DUMP(input_file, listing.out);
    Check_Atom_Conflicts();
  }
  if (run_ok && Run.calc_type == 4) {
    Run_Names names{input_file, base_name, file_code, listing_name};
    completed = Run_Refinement(names, listing.out, run_ok);
    // An unfinished refinement counts as a failure, which also keeps the ORX files from being
    // written.
    if (!completed) run_ok = false;
    Write_Phase_Percentages(listing.out.is_open() ? &listing.out : nullptr);
  } else if (run_ok && Run.calc_type != 0) {
    Screen_Line(" => Problems reading mode ");
    completed = true;
    Write_Phase_Percentages(listing.out.is_open() ? &listing.out : nullptr);
  } else if (run_ok) {
    Screen_Line(" => Start simulation");
    // Each simulation sets completed from its own run_ok, so a calculation that worked but whose
    // file could not be written does not count as completed.
    if (Run.sim_type == 3) {
      Screen_Line(" => Calculating powder diffraction pattern");
      GOSPEC(input_file, "", run_ok);
      std::string name;
      if (run_ok) {
        if (Run.replace_files) {
          name = base_name + ".dat";
        } else {
          name = file_code + ".dat";
        }
        run_ok = Write_Powder_Pattern(name);
      }
      completed = run_ok;
    } else if (Run.sim_type == 1) {
      Screen_Line(" => Calculating intensity along a streak");
      Streak_Set streaks;
      streaks.n_streaks = Run.n_streaks;
      streaks.h = Run.h_streak, streaks.k = Run.k_streak, streaks.npts = Run.streak_npts;
      streaks.l0 = Run.l0_streak, streaks.l1 = Run.l1_streak, streaks.dl = Run.dl_streak;
      streaks.adapt_quad = Run.adapt_quad;
      streaks.unbroaden = Run.unbroaden;
      Calc_Streak_Intensity(streaks, run_ok);
      if (run_ok) run_ok = Write_Streak_Pattern((Run.replace_files ? base_name : file_code) + ".dat");
      completed = run_ok;
    } else if (Run.sim_type == 4) {
      Sadp_Settings sadp;
      sadp.view = Run.i_plane;
      sadp.l_up = Run.l_upper;
      sadp.scaling = Run.loglin;
      sadp.brightness = Run.brightness;
      std::string name;
      Write_SADP_Image(input_file, file_code, Run.replace_files, sadp, name, run_ok);
      completed = run_ok;
    } else {
      Screen_Line(" => Unknown function type.");
      run_ok = false;
    }
    Write_Phase_Percentages(listing.out.is_open() ? &listing.out : nullptr);
  }
  if (run_ok && completed && Average.orx_seq) {
    const std::string name = (Run.replace_files ? base_name : file_code) + ".orx";
    Screen_Line(" => Writing ORX and VESTA files of code: " + base_name);
    std::ofstream orx(name);
    const Stacked_Names names{base_name, file_code, Run.replace_files};
    // The tests run left to right: open, write, close. A failure at one skips the rest and fails
    // the run.
    if (!orx || !Write_Stacked_Structure_Files(orx, names) || !quellix::system::Close_Written_Stream(orx, name))
      run_ok = false;
  }
  const double d = (Processor_Seconds() - cpu_start) / 60.0;
  // The cast cuts off the fraction, which becomes seconds: 90 s of processor time is d = 1.5, so 1
  // minute and 30.0000 seconds.
  const int minutes = static_cast<int>(d);
  const double seconds = (d - minutes) * 60.0;
  const std::string cpu = quellix::system::Write_Format("(a,i4,a,f8.4,a)", " => Total CPU-time: ", minutes,
                                                        " minutes and ", seconds, " seconds");
  // Has to be written before the listing is closed just below.
  listing.Line(cpu);
  // The run has ended normally only when every output it wrote is whole, the listing too.
  if (listing.out.is_open() && !quellix::system::Close_Written_Stream(listing.out, listing.name)) run_ok = false;
  // Flushing comes before the check, so that a failure it brings to light can still change the
  // exit status.
  quellix::system::Flush_All_Units();
  if (!quellix::system::Write_Failures().empty()) run_ok = false;
  Screen_Line(run_ok && completed ? " => STAVEL ended normally...." : " => STAVEL was terminated abnormally!");
  Screen_Line(cpu);
  return Press_Enter_To_Finish(run_ok && completed ? 0 : 1);
}

}  // namespace stavel
