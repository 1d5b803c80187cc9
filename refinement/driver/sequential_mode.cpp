// Sequential mode over a numbered series of data files.
#include "driver/sequential_mode.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "messages/message_boxes.h"
#include "model/pcr_model.h"
#include "base/run_files.h"
#include "driver/run_refinement.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "cycle/r_factors.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/paths.h"
#include "system/units.h"

namespace tarnvale {
namespace {

namespace fs = std::filesystem;
using quellix::system::File_Exists;

Sequential_Options_Dialog& Dialog() {
  static Sequential_Options_Dialog dialog;
  return dialog;
}

// The first word and the rest of the line after it, left-adjusted.
std::string First_Word(const std::string& line) { return line.substr(0, line.find(' ')); }
std::string After_First_Word(const std::string& line) {
  const std::size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Blanks(line.substr(blank)));
}

// A series whose command line cannot be used ends with the status of such a command line.
[[noreturn]] void Command_Line_Error(const std::string& line) {
  Write_Screen_Message("  ==> Error in command line! cmd_line=" + line);
  Show_Stop_Warning("Tarnvale stopped!", 0);
  End_Program(Exit_Command_Line);
}

// Copies a file by the file system (never through a shell); a failure leaves a line in the log.
void Copy_File(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::copy_file(quellix::system::Native_Path(from), quellix::system::Native_Path(to),
                fs::copy_options::overwrite_existing, ec);
  if (ec) {
    Write_Screen_Message(" => Copy of " + from + " to " + to + " failed: " + ec.message());
  }
}

void Copy_If_Exists(const std::string& from, const std::string& to) {
  if (File_Exists(from)) Copy_File(from, to);
}

void Delete_File(const std::string& name) {
  std::error_code ec;
  fs::remove(quellix::system::Native_Path(name), ec);
}

std::string Digits(int n) { return std::to_string(n); }

std::optional<std::string> Whole_File(const std::string& name) {
  std::FILE* f = std::fopen(quellix::system::Native_Path(name).c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
  std::fclose(f);
  return text;
}

bool Same_Contents(const std::string& a, const std::string& b) {
  const std::optional<std::string> ta = Whole_File(a), tb = Whole_File(b);
  return ta && tb && *ta == *tb;
}

// The start of the series is kept as <code>_init_save.pcr. A copy left by an earlier series (the
// user's original start) is never replaced: a different start goes to the next free
// <code>_init_save_<k>.pcr.
void Save_Initial_Control_File(const std::string& code) {
  const std::string start = code + ".pcr";
  if (!File_Exists(start)) return;
  std::string target = code + "_init_save.pcr";
  for (int k = 2; File_Exists(target); ++k) {
    if (Same_Contents(start, target)) return;
    target = code + "_init_save_" + Digits(k) + ".pcr";
  }
  Copy_File(start, target);
}

// Existence and time of the last write of a file, to see whether a run wrote it.
std::optional<fs::file_time_type> Write_Time(const std::string& name) {
  std::error_code ec;
  const fs::file_time_type t = fs::last_write_time(quellix::system::Native_Path(name), ec);
  if (ec) return std::nullopt;
  return t;
}

// A run of the series that ended the program (an unreadable data file, a stop on an error) ends
// only itself: the series goes on with the next pattern.
struct Series_Run_Stopped {
  int status = 0;
};

// While a run of the series is in progress, the end of the program becomes the end of the run
// (on the series' own thread; elsewhere the program ends as before), and every warning or error
// box names the run's data file on each of its lines.
class Series_Run_Scope {
 public:
  // `reason` receives the first line of the last warning or error of the run.
  Series_Run_Scope(const std::string& pattern, std::string& reason)
      : saved_(quellix::messages::Current_Message_Backend()) {
    quellix::messages::Message_Backend b = saved_;
    const std::thread::id thread = std::this_thread::get_id();
    b.Exit_Program = [previous = saved_.Exit_Program, thread](int status) {
      if (std::this_thread::get_id() == thread) throw Series_Run_Stopped{status};
      if (previous) previous(status);
    };
    b.Show_Box = [previous = saved_.Show_Box, pattern, &reason](quellix::messages::Box_Kind kind,
                                                                std::string_view title, std::string_view text) {
      if (!previous) return;
      if (kind == quellix::messages::Box_Kind::Information) {
        previous(kind, title, text);
        return;
      }
      reason = quellix::strings::Trim_Blanks(text.substr(0, text.find('\n')));
      std::string named;
      for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (!named.empty()) named += '\n';
        named.append(pattern).append(": ").append(text.substr(at, end - at));
        at = end + 1;
      }
      previous(kind, title, named);
    };
    quellix::messages::Set_Message_Backend(b);
  }
  ~Series_Run_Scope() { quellix::messages::Set_Message_Backend(saved_); }
  Series_Run_Scope(const Series_Run_Scope&) = delete;
  Series_Run_Scope& operator=(const Series_Run_Scope&) = delete;

 private:
  quellix::messages::Message_Backend saved_;
};

// After a run that ended early, the files it left open are closed (the series log and the
// standard units stay) and its error state is cleared for the next run.
void Close_Run_Units() {
  for (int unit = 1; unit < 1000; ++unit) {
    if (unit == 5 || unit == 6 || unit == Series_Log_Unit) continue;
    if (quellix::system::Is_Unit_Connected(unit)) quellix::system::Close_Unit(unit);
  }
  Run_Error = false;
  Run_Error_Message.clear();
}

// n in exactly `width` digits with leading zeros (asterisks when it has more).
std::string Zero_Filled(int n, int width) {
  return quellix::system::Write_Format("(i" + std::to_string(width) + "." + std::to_string(width) + ")", n);
}

void Write_Log_Header() {
  const int u = Series_Log_Unit;
  const std::string frame = "        " + std::string(58, '*');
  for (const std::string& line :
       {std::string(), std::string(), "     " + frame.substr(5),
        std::string("     ") + "   ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **",
        "     " + frame.substr(5), std::string("           Rietveld, Profile Matching & Integrated Intensity"),
        std::string("                Refinement of X-ray and/or Neutron Data"),
        std::string("             (Multi_Pattern: Linux-version - Sequential mode)"), std::string(),
        std::string("                     L O G   F I L E"), std::string(), std::string()}) {
    quellix::system::Write_Record(u, line);
  }
  quellix::system::Write_Record(u, " => Analysis of data files of code: " + Series_State.Data_File_Base);
}

void Copy_Kept_Files(const std::string& code, const std::string& data) {
  const int npatt = PCR.NPATT;
  const int nph = PCR.Nph;
  if (Series_State.Save_Switches[1]) {
    if (Shell_Modes.Multi_Pattern_Form) {
      for (int i = 1; i <= npatt; ++i) {
        const std::string suffix = npatt >= 2 ? "_" + Digits(i) : "";
        Copy_If_Exists(code + suffix + ".prf", Data_File(i) + ".prf");
      }
    } else {
      Copy_If_Exists(code + ".prf", data + ".prf");
    }
  }
  if (Series_State.Save_Switches[2]) {
    if (Shell_Modes.Multi_Pattern_Form) {
      for (int i = 1; i <= npatt; ++i) {
        const std::string suffix = npatt >= 2 ? "_" + Digits(i) : "";
        for (int j = 1; j <= nph; ++j) {
          Copy_If_Exists(code + Phase_Tag(j) + suffix + ".hkl", Data_File(i) + "_" + Digits(j) + ".hkl");
        }
      }
    } else {
      for (int j = 1; j <= nph; ++j) Copy_If_Exists(code + Digits(j) + ".hkl", data + "_" + Digits(j) + ".hkl");
    }
  }
  if (Series_State.Save_Switches[3]) {
    for (int j = 1; j <= nph; ++j) {
      const std::string J = Digits(j);
      Copy_If_Exists(code + J + ".mic", data + "_" + J + ".mic");
      Copy_If_Exists(code + "_strain_" + J + ".str", data + "_strain_" + J + ".str");
      Copy_If_Exists(code + "_size_" + J + ".siz", data + "_size_" + J + ".siz");
    }
  }
  if (Series_State.Save_Switches[4]) {
    for (int j = 1; j <= nph; ++j) Copy_If_Exists(code + "_" + Digits(j) + ".dis", data + "_" + Digits(j) + ".dis");
  }
}

// The numbers of the series and the extension of its data files.
struct Series_Range {
  int first = 0, last = 0;
  std::string extension;
};

// The series from the command line "code data_code first last [save switches] [count] [-temp
// file]"; the rest of the line after the numbers goes back in argument_line. A line that cannot
// be used ends the program.
void Read_Series_Command_Line(const std::string& saved, std::string& argument_line, Series_Range& range) {
  std::string line = saved;
  const std::string code = First_Word(line);
  line = After_First_Word(line);
  if (code.empty() || line.empty()) Command_Line_Error(line.empty() ? saved : line);
  Shell_Files.Names[1] = code;
  Save_Initial_Control_File(code);
  const std::string data_code = First_Word(line);
  line = After_First_Word(line);
  if (data_code.empty() || line.empty()) Command_Line_Error(line);
  Shell_Files.Names[2] = data_code;
  // A '/' would end the numbers there ("1/3" read as 1 to 0); the file names after them may hold one.
  const std::string numbers = First_Word(line) + ' ' + First_Word(After_First_Word(line));
  if (quellix::system::Read_List(line, range.first, range.last) != 0 || quellix::system::Slash_Hides_Values(numbers))
    Command_Line_Error(line);
  const std::size_t dot = data_code.find_last_of('.');
  if (dot != std::string::npos) {
    Series_State.Data_File_Base = data_code.substr(0, dot);
    range.extension = data_code.substr(dot, 6);
  } else {
    Series_State.Data_File_Base = data_code;
    range.extension = ".dat";
  }
  line = After_First_Word(line);
  if (line.find(' ') == std::string::npos) {
    line.clear();
  } else {
    line = After_First_Word(line);
    for (int s = 1; s <= 5; ++s) {
      if (!line.empty() && (line[0] == 'y' || line[0] == 'Y')) Series_State.Save_Switches[s] = true;
      line = line.empty() ? line : std::string(quellix::strings::Trim_Blanks(line.substr(1)));
    }
    if (!line.empty()) {
      int count = 0;
      Series_State.Processed_File_Count = quellix::system::Read_List(line, count) == 0 ? count : 0;
    }
    const std::size_t temp = line.find("-temp");
    if (temp != std::string::npos) {
      Series_State.Temperature_File = std::string(quellix::strings::Trim_Blanks(line.substr(temp + 5)));
      Series_State.Temperature_File_Given = true;
    }
  }
  argument_line = line;
}

// The series from the options dialog; false when it was cancelled (or there is none).
bool Ask_Series_Options(Series_Range& range) {
  Sequential_Options options;
  const bool accepted = Dialog() && Dialog()(options);
  if (!accepted) {
    Write_Screen_Message("  Sequential run of Tarnvale cancelled! ");
    return false;
  }
  Shell_Files.Names[1] = options.start_file;
  Shell_Files.Names[2] = options.data_code;
  Series_State.Data_File_Base = options.data_code;
  if (Series_State.Data_File_Base.find("multi_pattern") != std::string::npos) Shell_Modes.Multi_Pattern_Form = true;
  range.extension = options.extension.empty() ? ".dat" : options.extension.substr(0, 6);
  range.first = options.first;
  range.last = options.last;
  Series_State.Save_Switches = options.save;
  return true;
}

// Opens the series log <code>.log (a later series of the same code in the same process goes on
// in the log already open) and writes its header.
void Open_Series_Log(const std::string& code, const Series_Range& range) {
  const std::string log_name = code + ".log";
  if (!(quellix::system::Is_Unit_Connected(Series_Log_Unit) &&
        quellix::system::Unit_File_Name(Series_Log_Unit) == log_name)) {
    quellix::system::Close_Unit(Series_Log_Unit);
    quellix::system::Open_Options options;
    options.status = quellix::system::File_Status::Replace;
    options.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(Series_Log_Unit, log_name, options);
  }
  Write_Log_Header();
  quellix::system::Write_Record(
      Series_Log_Unit,
      quellix::system::Write_Format("('    between  numbers ',i4,' and ',i4)", range.first, range.last));
  quellix::system::Write_Record(Series_Log_Unit, " => The code of the starting *.pcr file is:" + code);
}

void Write_Series_Banner() {
  const std::string frame = "        " + std::string(58, '*');
  Write_Screen_Message(" ");
  Write_Screen_Message(frame);
  Write_Screen_Message("        ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **");
  Write_Screen_Message(frame);
  Write_Screen_Message("                       M U L T I -- P A T T E R N                ");
  Write_Screen_Message("            Rietveld, Profile Matching & Integrated Intensity");
  Write_Screen_Message("                 Refinement of X-ray and/or Neutron Data");
  Write_Screen_Message("                           Sequential Mode  ");
  Write_Screen_Message(" ");
}

void Write_Running_Banner(const std::string& saved) {
  const std::string dashes = "    " + std::string(76, '-');
  Write_Screen_Message("    ");
  Write_Screen_Message(dashes);
  Write_Screen_Message("    -- Running Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) in sequential mode ... ");
  Write_Screen_Message(dashes);
  Write_Screen_Message("    ");
  if (!saved.empty()) {
    Write_Screen_Message("  Command line: " + saved);
    Write_Screen_Message("    ");
  }
}

// Names carry plain digits; a series of zero-padded names is found from the lowest number `m`:
// the width of its numbers (0 for plain digits). False, after the error box, when neither form
// names a data file.
bool Find_Number_Width(const std::string& saved, const std::string& extension, int m, int& pad_width) {
  pad_width = 0;
  if (File_Exists(Shell_Files.Names[2] + extension) || Shell_Modes.Multi_Pattern_Form) return true;
  const int N = static_cast<int>(Digits(m).size());
  std::string trial = Series_State.Data_File_Base + "00000000";
  if (N < 8 && m >= 0) {
    for (int tries = 0; tries < 8 - N; ++tries) {
      const std::size_t L = trial.size();
      trial.replace(L - static_cast<std::size_t>(N), N, Digits(m));
      if (File_Exists(trial + extension)) {
        pad_width = static_cast<int>(L - Series_State.Data_File_Base.size());
        return true;
      }
      trial.pop_back();
    }
  }
  Write_Screen_Message("  Command line: " + saved);
  Write_Screen_Message("  Initial file name: " + Shell_Files.Names[2] + extension);
  Show_Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + trial);
  return false;
}

// Writes a line to the log (the current message unit) and to the screen.
void Write_Log_And_Screen(const std::string& line) {
  Write_Screen_Message(line);
  Message_Unit = 6;
  Write_Screen_Message(line);
}

// A temperature file that cannot be read would give every pattern T = 0: the series is refused.
bool Temperature_File_Readable() {
  if (!Series_State.Temperature_File_Given ||
      Whole_File(std::string(quellix::strings::Trim_Right(Series_State.Temperature_File))))
    return true;
  Write_Log_And_Screen(" => The temperature file " +
                       std::string(quellix::strings::Trim_Right(Series_State.Temperature_File)) +
                       " cannot be opened: no pattern of the series is refined");
  quellix::system::Flush_Unit(Series_Log_Unit);
  return false;
}

// The results file of the series: a starting count continues an earlier series and extends its
// file; otherwise the series starts a new one, and the earlier results are kept aside.
void Set_Aside_Earlier_Results(const std::string& code) {
  const std::string seq_name = code + ".seq";
  if (!File_Exists(seq_name)) return;
  std::string line;
  if (Series_State.Processed_File_Count > 0) {
    line = " => The series extends " + seq_name + ", which holds the results of an earlier series";
  } else {
    std::error_code ec;
    fs::rename(quellix::system::Native_Path(seq_name), quellix::system::Native_Path(code + "_prev.seq"), ec);
    line = ec ? " => " + seq_name + " of an earlier series could not be moved aside: the series extends it"
              : " => The results of an earlier series are kept in " + code + "_prev.seq; the series starts a new " +
                    seq_name;
  }
  Write_Log_And_Screen(line);
  Message_Unit = Series_Log_Unit;
}

struct Failed_Pattern {
  std::string name, why;
};

// What the runs of the series came to, for the lines at its end.
struct Series_Outcome {
  std::vector<Failed_Pattern> failed, warned;
  std::vector<std::string> without_temperature;
  std::vector<std::string> skipped;
  int runs = 0;
};

// Runs the refinement of one pattern of the series (its data file `data`), a stop ending only
// this run, and sorts its end into the outcome: failed, warned, or without temperature.
void Run_Series_Pattern(const std::string& code, const std::string& data, const std::string& extension, int n,
                        Series_Outcome& outcome) {
  const std::string new_name = code + ".new";
  const std::string pattern = Shell_Modes.Multi_Pattern_Form ? code + " (" + Digits(n) + ")" : data + extension;
  const std::optional<fs::file_time_type> new_before = Write_Time(new_name);
  bool stopped = false;
  std::string reason;
  Series_State.Temperature_Not_Found = false;
  // A run that stops before its first R-factors shows none, not those of the pattern before.
  Pattern_Statistics = Pattern_Statistics_Type{};
  {
    const Series_Run_Scope scope(pattern, reason);
    try {
      Run_Refinement(0);
    } catch (const Series_Run_Stopped&) {
      stopped = true;
    }
  }
  if (stopped) {
    Close_Run_Units();
    Write_Screen_Message(" => The run of " + pattern + " stopped: the series goes on with the next pattern");
  }
  ++outcome.runs;
  // A run that kept its state out of the control file (a non-physical profile, a fit that got
  // worse) leaves the next pattern the last good start; its state is kept under its own name.
  const bool diverted = !stopped && Run_Statistics.Unsound_End_Diverts;
  const std::optional<fs::file_time_type> new_after = Write_Time(new_name);
  const bool new_written = new_after && new_after != new_before;
  if (new_written && !Shell_Modes.Multi_Pattern_Form) Copy_File(new_name, data + ".new");
  std::vector<Failed_Pattern>& failed = outcome.failed;
  if (stopped) {
    failed.push_back({pattern, "stopped" + (reason.empty() ? std::string() : ": " + reason)});
  } else if (Last_Run_Status != Exit_Finished) {
    failed.push_back({pattern, "the refinement did not finish" + (reason.empty() ? std::string() : ": " + reason)});
  } else if (diverted) {
    failed.push_back({pattern, "ended unsound (non-physical profile or worse fit)"});
  }
  if (!failed.empty() && failed.back().name == pattern) {
    ++Series_State.Sequential_Incomplete_Runs;
    if (new_written && !Shell_Modes.Multi_Pattern_Form) failed.back().why += "; its state is kept in " + data + ".new";
    Write_Screen_Message(" => " + pattern + " failed: " + failed.back().why +
                         "; the next pattern starts from the last good control file");
  } else if (!stopped && Run_Statistics.Kept_Best_Cycle > 0) {
    // The fit oscillated past its best cycle: that cycle's state is the pattern's result and
    // the next pattern's start.
    outcome.warned.push_back({pattern, "ended worse than its best cycle; the state of cycle " +
                                           Digits(Run_Statistics.Kept_Best_Cycle) +
                                           " is kept and the next pattern starts from it"});
    Write_Screen_Message(" => " + pattern + " warned: " + outcome.warned.back().why);
  } else if (!stopped && !Run_Statistics.Unconverged_End.empty()) {
    // Its last state is its result and the next pattern's start, as for a converged fit.
    outcome.warned.push_back({pattern, "did not converge in its NCY = " + Digits(PCR.NCY) + " cycles (" +
                                           Run_Statistics.Unconverged_End + " at the last)"});
    Write_Screen_Message(" => " + pattern + " warned: " + outcome.warned.back().why);
  }
  if (!stopped && Series_State.Temperature_File_Given && Series_State.Temperature_Not_Found)
    outcome.without_temperature.push_back(pattern);
}

// After a pattern: the count, its line on the screen, and the files it left, kept under the
// pattern's name as the save switches ask.
void Finish_Series_Pattern(const std::string& code, const std::string& data, const std::string& extension) {
  ++Series_State.Processed_File_Count;
  Message_Unit = 6;
  std::string per_run;
  std::size_t chi2_column = 70;
  if (Shell_Modes.Multi_Pattern_Form) {
    per_run = "     " + quellix::system::Write_Format("(a,i3)",
                                                      " ## Tarnvale processing sequential multi_pattern file number: ",
                                                      Series_State.Processed_File_Count);
    chi2_column = 72;
  } else {
    per_run = "      ## Tarnvale processing " + data + extension;
  }
  // The Chi2 of the run's first pattern stands at a fixed column, over the end of a longer name.
  per_run.resize(chi2_column - 1, ' ');
  per_run += quellix::system::Write_Format("(a,g12.3)", ": Chi2 = ", Pattern_Chi2(1, Pattern_Statistics));
  Write_Screen_Message(per_run);
  Message_Unit = Series_Log_Unit;
  Delete_File(code + ".out");
  Delete_File(code + ".sum");
  Copy_Kept_Files(code, data);
  quellix::system::Write_Record(Series_Log_Unit, std::string(80, '-'));
}

// The end: the counts, the patterns that failed, the numbers without a data file; the lines go
// to the screen and to the log.
void Write_Series_End(const std::string& code, const Series_Outcome& outcome) {
  std::vector<std::string> end_lines;
  if (!outcome.skipped.empty()) {
    std::string line = " => Numbers without a data file, skipped:";
    for (const std::string& name : outcome.skipped) line += " " + name;
    end_lines.push_back(line);
  }
  if (!outcome.without_temperature.empty()) {
    std::string line = " => Patterns without a temperature in " +
                       std::string(quellix::strings::Trim_Right(Series_State.Temperature_File)) + ", refined at T = 0:";
    for (const std::string& name : outcome.without_temperature) line += " " + name;
    end_lines.push_back(line);
  }
  const std::string runs = Digits(outcome.runs);
  if (!outcome.warned.empty()) {
    end_lines.push_back(" => Patterns warned: " + Digits(static_cast<int>(outcome.warned.size())) + " of " + runs);
    for (const Failed_Pattern& f : outcome.warned) end_lines.push_back("    " + f.name + ": " + f.why);
  }
  if (!outcome.failed.empty()) {
    end_lines.push_back(" => Patterns that failed: " + Digits(static_cast<int>(outcome.failed.size())) + " of " + runs);
    for (const Failed_Pattern& f : outcome.failed) end_lines.push_back("    " + f.name + ": " + f.why);
  }
  for (const std::string& line : end_lines) quellix::system::Write_Record(Series_Log_Unit, line);
  Message_Unit = 6;
  for (const std::string& line : end_lines) Write_Screen_Message(line);
  if (Series_State.Processed_File_Count != 0) {
    Write_Message_Value(" Number of processed files: ", Series_State.Processed_File_Count, 0.0f, 1);
    if (outcome.failed.empty()) {
      Write_Screen_Message(" => Normal end...Details in " + code + ".log file");
    } else {
      Write_Screen_Message(" => End with " + Digits(static_cast<int>(outcome.failed.size())) +
                           " failed pattern(s)...Details in " + code + ".log file");
    }
  } else {
    Write_Screen_Message(" WARNING!: No file processed! Check the input code for data files! ");
    Series_State.Sequential_Incomplete_Runs = 1;
  }
}

}  // namespace

void Set_Sequential_Options_Dialog(Sequential_Options_Dialog dialog) { Dialog() = std::move(dialog); }

void Run_Sequential_Mode(std::string& argument_line) {
  std::string saved(quellix::strings::Trim_Blanks(argument_line));
  Shell_Files.Names[1].clear();
  Shell_Files.Data_Extensions[1].clear();
  Message_Unit = 6;
  Series_State.Processed_File_Count = 0;
  Series_State.Sequential_Incomplete_Runs = 0;
  Series_State.Save_Switches.fill(false);
  Series_Range range;
  if (!saved.empty()) {
    Read_Series_Command_Line(saved, argument_line, range);
  } else if (!Ask_Series_Options(range)) {
    return;
  }
  const std::string code = Shell_Files.Names[1];
  if (code.empty()) return;

  // Preparing the series.
  const int step = range.last < range.first ? -1 : 1;
  Message_Unit = Series_Log_Unit;
  Open_Series_Log(code, range);
  Message_Unit = 6;
  Write_Series_Banner();

  const int m = std::min(range.first, range.last);
  Shell_Files.Names[2] = Series_State.Data_File_Base + Digits(m);
  std::string& extension = range.extension;
  if (!extension.empty() && extension[0] != '.') extension = ("." + extension).substr(0, 6);
  Shell_Files.Data_Extensions[1] = extension;
  int pad_width = 0;
  if (!Find_Number_Width(saved, extension, m, pad_width)) {
    Series_State.Sequential_Incomplete_Runs = 1;
    return;
  }
  Write_Running_Banner(saved);
  Message_Unit = Series_Log_Unit;
  Series_State.Save_Calc_Files = Series_State.Save_Switches[5];
  if (!Temperature_File_Readable()) {
    Series_State.Sequential_Incomplete_Runs = 1;
    return;
  }
  Set_Aside_Earlier_Results(code);

  Series_Outcome outcome;
  const long long count = (static_cast<long long>(range.last) - range.first + step) / step;
  int n = range.first;
  for (long long k = 0; k < count; ++k, n += step) {
    Shell_Files.Names[2] = Series_State.Data_File_Base + (pad_width > 0 ? Zero_Filled(n, pad_width) : Digits(n));
    const std::string data = Shell_Files.Names[2];
    if (!File_Exists(data + extension) && !Shell_Modes.Multi_Pattern_Form) {
      outcome.skipped.push_back(data + extension);
      quellix::system::Write_Record(Series_Log_Unit,
                                    " => Number " + Digits(n) + " skipped: no data file " + data + extension);
      continue;
    }
    Shell_Files.Data_Extensions[1] = extension;
    Message_Unit = Series_Log_Unit;
    Run_Series_Pattern(code, data, extension, n, outcome);
    Finish_Series_Pattern(code, data, extension);
    if (Finish_Asked_By_User || Stop_File.Stop_Asked_By_User) break;
  }
  Write_Series_End(code, outcome);
  quellix::system::Flush_Unit(Series_Log_Unit);
}

}  // namespace tarnvale
