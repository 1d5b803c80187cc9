/*
 * Runs the annealing search over the phases of a pattern: controls and limits are checked first,
 * then the generator is seeded and each phase with integrated intensities is handed to
 * Search_SA_Phase in turn. A refusal before the loop ends the run with status Done, while one
 * inside it only skips that phase. Output files are opened before the loop and closed after it,
 * and the best configuration is written only if the final test for non-finite numbers passes.
 */
#include "search/annealing_run.h"

#include <array>
#include <cstdlib>
#include <string>

#include "search/annealing_files.h"
#include "search/annealing_moves.h"
#include "search/annealing_phase.h"
#include "search/configuration_blocks.h"
#include "cycle/cycle_equations.h"
#include "cycle/sx_intensities.h"
#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/stop_file_and_clocks.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "pcr/pcr_lines.h"
#include "pcr/phase_line_input.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace sys = quellix::system;

// A message of the run on the screen, the listing and the summary.
void Tell(const std::string& text) {
  Write_Screen_Message(text);
  for (int unit : {Listing_Unit, Summary_Unit})
    if (sys::Is_Unit_Connected(unit)) sys::Write_Format_To_Unit(unit, "(a)", " => " + text);
}

}  // namespace

Step_Status Run_Simulated_Annealing(int& pattern, int& n) {
  PCR_Run_Settings_Type& s = PCR_Settings;
  std::string note;
  // Receives the address of the refused setting. NCyclM is told apart by that address, because
  // every other one is read back as a float.
  const void* refused = nullptr;
  if (const std::string why = Check_SA_Controls(s, n, note, &refused); !why.empty()) {
    // The line of the control file that gave the value refused.
    const int line = refused == &s.NCyclM ? Line_Read_Into(s.NCyclM)
                     : refused != nullptr ? Line_Read_Into(*static_cast<const float*>(refused))
                                          : 0;
    Tell(why);
    if (line > 0) Tell(Check_Line_Message(line).substr(4));
    Show_Stop_Warning(" " + why + (line > 0 ? " (line " + std::to_string(line) + " of the control file)" : ""), 1);
    return Step_Status::Done;
  }
  if (!note.empty()) Tell(note);
  // Comes before the test of the starting values, which passes over parameters without an item.
  if (const std::string why = Search_Parameter_Outside_Model(pattern); !why.empty()) {
    Tell(why);
    Show_Stop_Warning(" " + why, 1);
    return Step_Status::Done;
  }
  // Any other InitConf draws its start, so only here do the control file's values have to lie
  // within the limits.
  if (s.InitConf == 1) {
    int line = 0;
    if (const std::string why = Search_Start_Outside_Limits(pattern, line); !why.empty()) {
      Tell(why);
      if (line > 0) Tell(Check_Line_Message(line).substr(4));
      Show_Stop_Warning(" " + why + (line > 0 ? " (line " + std::to_string(line) + " of the control file)" : ""), 1);
      return Step_Status::Done;
    }
  }
  // Seeded once for the run, so the draws of a later phase depend on those made before it.
  const std::array<int, 2> seeds{s.Seed_Random[1], s.Seed_Random[2]};
  Set_Random_Seed(seeds);
  SA_Switches_Stopped = false;
  Open_SA_Files(pattern);
  SA_Best_List best;
  int offset = 0;
  // The atoms are added in the loop's own step, so skipped phases count too: phases of 12 and 5
  // atoms give offsets 0 and 12, and 17 for a third.
  for (int p = 1; p <= PCR.Nph; offset += PCR_Phases[p].Nat, ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[p];
    Set_SA_Cost_Label(p, pattern, s.Accept_Negative);
    if (std::abs(ph.Irf[pattern]) != Irf_Integrated) continue;
    const Integrated_Data_Type& data = Integrated_Data[p][pattern];
    if (!data.Read || data.Nref < 1) {
      Tell("Phase " + std::to_string(p) + ": no integrated intensities to search");
      continue;
    }
    Write_SA_Phase_Headers(p, n);
    SA_Phase_Job job;
    job.Pattern = pattern;
    job.Phase = p;
    job.Offset = offset;
    job.First = data.First_Slot;
    // Both ends are included: a first slot of 101 with 20 reflections ends at 120.
    job.Last = data.First_Slot + data.Nref - 1;
    job.Nre = n;
    job.Listings = true;
    SA_Cost_Options opt;
    opt.Chi2 = s.Accept_Negative;
    opt.Fit_Scale = s.Nscalef != 0;
    const SX_Stats& st = SX_Statistics[p][pattern];
    opt.Observed = st.Nobserv;
    opt.Parameters = n;
    opt.Constant_Variance = st.MeanVariance;
    const SA_Phase_Outcome out = Search_SA_Phase(job, s, best, opt);
    if (!out.Refusal.empty()) {
      Tell(out.Refusal);
      // Searching backwards from position 0 tests only the start of the text, which marks the
      // refusal over atoms times reflections.
      if (out.Refusal.rfind("W A R N I N G", 0) == 0)
        Show_Stop_Warning(" To overcome this problem increase MaxPOINT above NATM x NREF in tarnvale.dim", 1);
      continue;
    }
    for (const std::string& line : out.Notes) Tell(line);
    Run_Statistics.Bragg_R_Table[p][pattern] = out.Final;
  }
  Close_SA_Files();
  // A search whose numbers left the reals writes no configuration and no final output.
  if (Stop_On_Non_Finite_At(The_Run_Model(), The_Run_Arrays(), Shell_Modes, " => After the simulated annealing",
                            PCR.Num_Refined, "best cost", best.Cost[1], true,
                            Integrated_Records{Integrated_Data, SX_Statistics, SX_Bragg_R}))
    return Step_Status::Cycles_Failed;
  Write_Configuration_PCR(pattern, best);
  const int ipr = PCR_Patterns[pattern].Ipr;
  if (ipr == -1 || ipr == -2) Write_SA_Profile_Listing();
  return Step_Status::Done;
}

}  // namespace tarnvale
