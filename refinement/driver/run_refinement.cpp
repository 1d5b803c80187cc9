// The run sequence of one refinement.
#include "driver/run_refinement.h"

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "search/annealing_run.h"
#include "search/montecarlo_search.h"
#include "cycle/lsq_cycles.h"
#include "driver/cycle_records.h"
#include "output/cycle_files.h"
#include "output/cycle_listing.h"
#include "output/final_output.h"
#include "model/pcr_model.h"
#include "pcr/pcr_reader.h"
#include "setup/prepare_refinement.h"
#include "base/run_files.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

// The 58 characters between the frame's rows of asterisks.
const std::string Program_Version_Line = "** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **";

using quellix::strings::FindFMT_Messages;

void Stop_On_Run_Error() {
  if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
}

// Lists the reader's or the set-up's message lines and stops the program.
void Stop_With_Messages(std::string_view heading) {
  Write_Screen_Message(heading);
  for (int i = 0; i < FindFMT_Messages.Count; ++i) {
    Write_Screen_Message(FindFMT_Messages.Lines[i]);
  }
  // The listing keeps the reason of the stop as well.
  for (int unit : {Listing_Unit, Summary_Unit}) {
    if (!quellix::system::Is_Unit_Connected(unit)) continue;
    quellix::system::Write_Record(unit, heading);
    for (int i = 0; i < FindFMT_Messages.Count; ++i) {
      quellix::system::Write_Record(unit, FindFMT_Messages.Lines[i]);
    }
    quellix::system::Write_Record(unit, " Program interrupted");
  }
  // The reason goes with the stop itself (standard error in the console build).
  std::string reason(quellix::strings::Trim_Right(heading));
  for (int i = 0; i < FindFMT_Messages.Count; ++i) {
    reason.append("\n").append(quellix::strings::Trim_Right(FindFMT_Messages.Lines[i]));
  }
  Show_Stop_Warning(reason + "\n Program interrupted", 1);
}

void Write_Both(std::string_view line) {
  quellix::system::Write_Record(Listing_Unit, quellix::strings::Trim_Right(line));
  quellix::system::Write_Record(Summary_Unit, quellix::strings::Trim_Right(line));
}

std::string Screen_Date_Line(std::string_view head, const std::string& date, const std::string& time) {
  std::string line = std::string(head) + date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) +
                     "  Time => " + time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 6);
  return quellix::strings::Fit_Text(line, 80);
}

// The end of a run that an exception reached: the reason on the screen and in the listing and
// summary, whose lines so far are kept.
[[noreturn]] void Stop_On_Exception(const std::string& reason) {
  for (const int unit : {Listing_Unit, Summary_Unit})
    if (quellix::system::Is_Unit_Connected(unit)) {
      quellix::system::Write_Record(unit, "");
      quellix::system::Write_Record(unit, reason);
    }
  Show_Stop_Warning(reason, 0);
  End_Program(Exit_Run_Incomplete);
}

}  // namespace

void Run_Guarded(const std::function<void()>& run) {
  try {
    run();
  } catch (const std::bad_alloc&) {
    Stop_On_Exception(" => The run stops: not enough memory for it (an allocation failed)");
  } catch (const std::length_error& e) {
    Stop_On_Exception(std::string(" => The run stops: it asked for a size no memory holds (") + e.what() + ")");
  } catch (const std::exception& e) {
    Stop_On_Exception(std::string(" => The run stops on an unexpected error: ") + e.what());
  } catch (...) {
    Stop_On_Exception(" => The run stops on an unexpected error");
  }
}

void Run_Refinement(int mode, std::optional<int> option) {
  Last_Run_Status = Exit_Run_Incomplete;
  Shell_Modes.Not_Finite = false;
  // The files this run fails to write are those added to the list from here on.
  const std::size_t failures_before = quellix::system::Write_Failures().size();
  Report_CPU_Time(1);
  Open_Run_File(mode == 1 ? run_file::Refined_Control : run_file::Control);
  Stop_On_Run_Error();
  Open_Run_File(run_file::Listing);
  Stop_On_Run_Error();

  const std::string stars(58, '*');
  const std::string frame = "        " + stars;
  Write_Both(frame);
  Write_Both("        " + Program_Version_Line);
  Write_Both(frame);
  Write_Both("                       M U L T I -- P A T T E R N                 ");
  Write_Both("            Rietveld, Profile Matching & Integrated Intensity     ");
  Write_Both("                 Refinement of X-ray and/or Neutron Data");

  std::string date, time;
  Write_Date_Time(date, time);
  Write_Both(Date_Time_Stamp);
  Write_Screen_Message("");
  Write_Screen_Message(Screen_Date_Line(" => START Date:", date, time));
  Write_Both(" => PCR file code: " + Shell_Files.Names[1]);
  Write_Screen_Message(" => Reading control file *.PCR ...");

  switch (Read_PCR_File(option)) {
    case Step_Status::Run_Error: Stop_On_Run_Error(); break;
    case Step_Status::Format_Error: Stop_With_Messages(" Error reading the PCR file:"); break;
    default: break;
  }
  if (PCR.NPATT >= 2) Open_Run_File(run_file::Pattern_Suffix);
  // Where the profile-matching phases take their reflections from, before the set-up sets it.
  std::vector<Read_Reflection_Source> sources = Profile_Matching_Sources();

  // The set-up: tables, codes, patterns, phases and their reflection lists.
  switch (Prepare_Refinement()) {
    case Step_Status::Run_Error: Stop_On_Run_Error(); break;
    case Step_Status::Format_Error: Stop_With_Messages(" Error during treating the content of the PCR file:"); break;
    // A data reader has listed and shown why the run stops.
    case Step_Status::Stopped: End_Program(Exit_Stopped);
    default: break;
  }
  // The least-squares cycles, unless |Cry| asks for a global search (3 simulated annealing, 2
  // Monte Carlo), which is followed by the final output as well.
  bool cycles_failed = false;
  Run_Statistics.Unsound_End_State.clear();
  Run_Statistics.Unsound_End_Diverts = false;
  Run_Statistics.Kept_Best_Cycle = 0;
  Run_Statistics.Kept_Best_State_Line.clear();
  Run_Statistics.Unconverged_End.clear();
  if (std::abs(PCR.Cry) == Cry_Annealing) {
    int pattern = 1, n = PCR.Nre;
    cycles_failed = Run_Simulated_Annealing(pattern, n) == Step_Status::Cycles_Failed;
  } else if (std::abs(PCR.Cry) == Cry_Monte_Carlo) {
    int pattern = 1;
    cycles_failed = Run_MonteCarlo_Search(pattern) == Step_Status::Cycles_Failed;
  } else {
    cycles_failed = Run_Process_LSQ_Cycles(PCR.Num_Refined, List_Cycle_Shifts, Run_Cycle_Writers(std::move(sources))) ==
                    Step_Status::Cycles_Failed;
  }
  // The final output, only after cycles that finished.
  const Step_Status final_output = cycles_failed ? Step_Status::Cycles_Failed : Write_Final_Output(PCR_Max_Phases);

  if (Extinction_Warning.Raised) Write_Screen_Message(Extinction_Warning.Line);
  Report_CPU_Time(2);
  Write_Date_Time(date, time);
  Write_Both(" => Run finished at: " + Date_Time_Stamp);
  Write_Screen_Message("");
  Write_Screen_Message(Screen_Date_Line(" => END   Date:", date, time));
  if (cycles_failed) {
    // The cycles could not finish: the run ends without final output, and says so.
    const std::string line = " => The refinement cycles did not finish: no final output was written";
    Write_Screen_Message(line);
    Write_Both(line);
  }
  // A run that ended in an unsound state ends by saying so, not by its convergence alone.
  for (const std::string& line : Run_Statistics.Unsound_End_State) {
    Write_Screen_Message(line);
    Write_Both(line);
  }
  if (!Run_Statistics.Kept_Best_State_Line.empty()) {
    Write_Screen_Message(Run_Statistics.Kept_Best_State_Line);
    Write_Both(Run_Statistics.Kept_Best_State_Line);
  }
  // Cycles that ran out before the shifts passed the convergence test are no converged fit: the
  // run says so with the last cycle's largest shift over its deviation, as a series does.
  if (!cycles_failed && !Run_Statistics.Unconverged_End.empty()) {
    const std::string line = " => W A R N I N G: the fit did not converge in its NCY = " + std::to_string(PCR.NCY) +
                             " cycles (" + Run_Statistics.Unconverged_End +
                             " at the last): its results are those of its last cycle";
    Write_Screen_Message(line);
    Write_Both(line);
  }
  Write_Both(Screen_Date_Line(" => END   Date:", date, time));
  quellix::system::Close_Unit(Listing_Unit);
  quellix::system::Close_Unit(Summary_Unit);
  quellix::system::Close_Unit(Control_Unit);
  // Every output still open is flushed, so that a failure held in a buffer is seen now. A file
  // that could not be written whole (a full disk, a size limit) leaves the run without its final
  // output: each is named, and the run ends with that status.
  quellix::system::Flush_All_Units();
  const auto& failures = quellix::system::Write_Failures();
  const bool writes_failed = failures.size() > failures_before;
  if (writes_failed) {
    std::string text;
    for (std::size_t k = failures_before; k < failures.size(); ++k) {
      text.append(quellix::system::Write_Failure_Line(failures[k])).append("\n");
    }
    text.append(" => The run ended without its final output: the files above could not be written");
    quellix::system::Write_Failures_Named = failures.size();
    Show_Stop_Warning(text, 0);
  }
  // An output that could not be put in place (the control file of the final output) leaves the
  // run error set: the run then ends with a failure status.
  const bool stopped = final_output == Step_Status::Run_Error || Run_Error;
  Last_Run_Status = (cycles_failed || writes_failed || Shell_Modes.Not_Finite)
                        ? Exit_Run_Incomplete
                        : (stopped ? Exit_Stopped : Exit_Finished);
}

}  // namespace tarnvale
