// Pelgrin's main routine: the run from the command line to the result files.
#include "pdf_main.h"

#include <cmath>
#include <ctime>
#include <string>

#include "gr_files.h"
#include "pdf_compute.h"
#include "pdf_model.h"
#include "pdf_output.h"
#include "pdf_weights.h"
#include "refinement_driver.h"
#include "run_state.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "system/paths.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Resolves one keyword file from the arguments or a prompt, loads it into the shared model, runs a
// refinement or a plain calculation on it, and writes the listing and the profile files. Run holds
// the whole sequence and PDF_Main wraps it to turn a stop into an exit status. The steps pass data
// through Run_State and the global pattern and phase tables rather than through arguments, so
// their order matters: names first, then the listing, the model, the observed data or grid, the
// computation and the output.
double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The code of a file named on the command line: its own extension cut, directories kept.
std::string Code_From_Argument(std::string_view arg) {
  const std::string a(quellix::strings::Trim_Line(arg));
  const std::size_t slash = a.find_last_of("/\\");
  const std::size_t dot = a.find_last_of('.');
  // A dot before the last slash belongs to a directory: "data.v2/ni" stays whole, while
  // "data.v2/ni.xtd" gives "data.v2/ni".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return a;
  return a.substr(0, dot);
}

void Size_Report() {
  bool any = false;
  for (int k = 1; k <= N_Phases; ++k) any = any || PDF_Phases[k].Size > 0.1f;
  if (any) {
    Listing("");
    Listing("");
    Listing("   INFORMATION ABOUT SIZE OF NANOCRYSTALS FOR THE DIFFERENT PHASES");
    Listing("   ===============================================================");
  }
  for (int k = 1; k <= N_Phases; ++k) {
    const PDF_Phase_Type& ph = PDF_Phases[k];
    if (ph.Size < 0.1f) continue;
    // With Size_N = 5 and Size = 10, f is 6: the average diameter is 60 and the width 60/sqrt(6),
    // about 24.5. The sigmas take the same factors because f is a constant, not a fitted value.
    const float f = static_cast<float>(ph.Size_N + 1);
    auto vs = [](float v, float s) {
      return std::string(quellix::strings::Trim_Line(quellix::strings::Format_Value_Sigma(v, s, 256)));
    };
    Listing(sys::Write_Format("(a,i3)", " => Phase number ", k));
    Listing("         Refined  D-value: " + vs(ph.Size, ph.Sig_Size) + " Angstroms");
    Listing("         Average diameter: " + vs(ph.Size * f, ph.Sig_Size * f) + " Angstroms");
    Listing("    Width of distribution: " + vs(ph.Size * f / std::sqrt(f), ph.Sig_Size * f / std::sqrt(f)) +
            " Angstroms");
    Listing("");
    Listing("");
  }
}

int Run(int argc, const char* const* argv) {
  PDF_Run_State& rs = Run_State;
  rs = PDF_Run_State{};
  // Set after the reset above, which would otherwise wipe the start time.
  rs.cpu_start = Cpu_Seconds();
  const int nargs = argc - 1;
  Write_Banner();
  if (nargs > 2) Stop_Program("You need 0, 1 (xtd file) or 2 (xtd file and 'calc' keyword) variables");
  if (nargs == 0) {
    sys::Write_Format_To_Unit(sys::Standard_Output_Unit, "(a,$)", " => Code of the file xx.xtd (give xx): ");
    std::string answer;
    // The end of the input gives no code: a failure, unlike a blank answer, which ends the run.
    if (sys::Read_Record(sys::Standard_Input_Unit, answer) != 0) {
      Screen("");
      Screen(" => No code given: the input ended at the prompt");
      return 1;
    }
    rs.code = std::string(quellix::strings::Trim_Line(answer));  // a path, kept whole
    if (rs.code.empty()) return 0;
  } else {
    rs.code = Code_From_Argument(argv[1]);
    if (nargs == 2) rs.second_arg = std::string(quellix::strings::Trim_Line(argv[2]));
  }
  rs.xtd_file = rs.code + ".xtd";
  if (!sys::File_Exists(rs.xtd_file)) {
    const std::string problem = sys::Input_File_Problem(rs.xtd_file);
    Abort_Program(" File: " + rs.xtd_file + (problem == "does not exist" ? " doesn't exist!" : " " + problem + "!"));
  }
  // The results drop "_new" and what follows it: code "ni_new" reads ni_new.xtd but lists to
  // ni_pdf.out. The name must be set before the model is read, since the PAIRFILE keyword quotes
  // it.
  const std::size_t at_new = rs.code.find("_new");
  rs.base_name = at_new == std::string::npos ? rs.code : rs.code.substr(0, at_new);

  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  Open_Or_Stop(rs.base_name + "_pdf.out", options, Lun_Out);
  Write_Banner(Lun_Out);

  if (nargs == 2) {
    // A substring test, case-sensitive, with "calc" tried first, so a word holding both selects
    // the calculation.
    if (rs.second_arg.find("calc") != std::string::npos) rs.refine = false;
    else if (rs.second_arg.find("new") != std::string::npos) rs.new_file = true;
    else Stop_Program("ERROR! the keyword is wrong. Try again. ");
  }

  bool ok = false;
  // Read_PDF_Input resets only part of the model; R_Min_All and R_Max_All, for one, are widened
  // from their present values, so a range left by an earlier run would persist without this call.
  Reset_PDF_Model();
  Read_PDF_Input(rs.code, "XTD", ok);
  if (!ok) {
    if (quellix::structures::Err_Formats)
      Screen(" => " + std::string(quellix::strings::Trim_Line(quellix::structures::Err_Formats_Mess)));
    Abort_Program("Error reading the XTD file!");
  }
  Set_Radiation_Type();

  if (rs.refine) Read_Observed_Patterns();
  else Make_Calc_Grid(rs.base_name);

  Refinement_Or_Calculation();
  Size_Report();

  // A single pattern is written under the plain base name; with several, pattern 2 of "ni" goes
  // under "ni_NP02". Patterns switched off by PATT_NOACTIVE are skipped but keep their number.
  if (N_Patterns == 1) {
    if (Pattern_Active[1]) Write_PDF_Profile_File(PDF_Patterns[1], rs.base_name);
  } else {
    for (int p = 1; p <= N_Patterns; ++p)
      if (Pattern_Active[p])
        Write_PDF_Profile_File(PDF_Patterns[p], sys::Write_Format("(a,i2.2)", rs.base_name + "_NP", p));
  }

  if (rs.refine) Write_Refinement_Results();

  const double elapsed = Cpu_Seconds() - rs.cpu_start;
  float f = 1.0f;
  std::string unit;
  CPU_Time_Units(static_cast<float>(elapsed), f, unit);
  const std::string time_line =
      sys::Write_Format("(a,f10.4,a)", " => CPU-time used for everything: ", static_cast<float>(elapsed) * f, unit);
  Screen(time_line);
  Listing(time_line);

  if (rs.new_file) Write_Numbered_Keyword_File();

  Listing(" => Pelgrin Finished! ");
  Screen(" => Pelgrin Finished! ");
  Screen("");
  Screen(" => Press <enter> to finish ");
  // Closed before the wait, so the listing is complete while the program sits at the prompt; no
  // Listing call may follow.
  sys::Close_Unit(Lun_Out);
  Wait_For_Enter();
  return 0;
}

}  // namespace

int PDF_Main(int argc, const char* const* argv) {
  try {
    return Run(argc, argv);
  } catch (const Program_Stopped&) {
    // A stop can come before the listing is opened, for example on too many arguments, hence the
    // test.
    if (sys::Is_Unit_Connected(Lun_Out)) sys::Close_Unit(Lun_Out);
    Wait_For_Enter();
    return 1;
  }
}

}  // namespace pelgrin
