// Sequential mode over a numbered series of data files.
#include "shell/sequential_mode.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "pcr/pcr_model.h"
#include "shell/run_files.h"
#include "shell/run_refinement.h"
#include "shell/screen_messages.h"
#include "shell/shell_state.h"
#include "shell/stop_file_and_clocks.h"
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

// Runs the same refinement over a numbered series of data files, with options taken from the
// command line or, when that is empty, from an installed dialog. The options are parsed into
// shared run state, the log is opened and the width of zero-padded file names is found by trial.
// The loop then sets the data name, calls Run_Refinement, counts the outcome and copies the chosen
// outputs under the data file's name. Message_Unit is switched between screen and log along the
// way, so the order of those assignments decides where a message appears.
Sequential_Options_Dialog& Dialog() {
  // A function-local static exists from the first call on, so a dialog can be installed even
  // during the static initialisation of another source file.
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
  // The error_code overload does not throw on a file system error, so a failed copy is reported
  // and the series goes on.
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
  // The error code is ignored on purpose of the loop's flow: a file that is not there needs no
  // deleting, and one that cannot be deleted does not stop the series.
  fs::remove(quellix::system::Native_Path(name), ec);
}

std::string Digits(int n) { return std::to_string(n); }

// n in exactly `width` digits with leading zeros (asterisks when it has more).
std::string Zero_Filled(int n, int width) {
  // For n 7 and width 3 the format is (i3.3) and the result 007.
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
  quellix::system::Write_Record(u, " => Analysis of data files of code: " + Data_File_Base);
}

// Outputs carry the name of the code, which stays the same through the series, so they are copied
// under the data name before the next run can replace them. With code abc, data run7 and phase 2
// in the single-pattern form, abc2.hkl becomes run7_2.hkl. The pattern and phase counts are read
// from the model as the run left it.
void Copy_Kept_Files(const std::string& code, const std::string& data) {
  const int npatt = PCR.NPATT;
  const int nph = PCR.Nph;
  if (Save_Switches[1]) {
    if (Multi_Pattern_Form) {
      for (int i = 1; i <= npatt; ++i) {
        // The pattern number is part of the source name only when there are two or more patterns.
        const std::string suffix = npatt >= 2 ? "_" + Digits(i) : "";
        Copy_If_Exists(code + suffix + ".prf", Data_File(i) + ".prf");
      }
    } else {
      Copy_If_Exists(code + ".prf", data + ".prf");
    }
  }
  if (Save_Switches[2]) {
    if (Multi_Pattern_Form) {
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
  if (Save_Switches[3]) {
    for (int j = 1; j <= nph; ++j) {
      const std::string J = Digits(j);
      Copy_If_Exists(code + J + ".mic", data + "_" + J + ".mic");
      Copy_If_Exists(code + "_strain_" + J + ".str", data + "_strain_" + J + ".str");
      Copy_If_Exists(code + "_size_" + J + ".siz", data + "_size_" + J + ".siz");
    }
  }
  if (Save_Switches[4]) {
    for (int j = 1; j <= nph; ++j) Copy_If_Exists(code + "_" + Digits(j) + ".dis", data + "_" + Digits(j) + ".dis");
  }
}

}  // namespace

// Replaces the dialog installed before. With an empty one, a start without a command line counts
// as cancelled.
void Set_Sequential_Options_Dialog(Sequential_Options_Dialog dialog) { Dialog() = std::move(dialog); }

void Run_Sequential_Mode(std::string& argument_line) {
  // Kept apart because argument_line is overwritten below with what remains after parsing, while
  // the messages still show the whole line.
  std::string saved(quellix::strings::Trim_Blanks(argument_line));
  Run_File_Names[1].clear();
  Data_File_Extensions[1].clear();
  Message_Unit = 6;
  Processed_File_Count = 0;
  Sequential_Incomplete_Runs = 0;
  Save_Switches.fill(false);
  int first = 0, last = 0;
  std::string extension;

  if (!saved.empty()) {
    std::string line = saved;
    const std::string code = First_Word(line);
    line = After_First_Word(line);
    if (code.empty() || line.empty()) Command_Line_Error(line.empty() ? saved : line);
    Run_File_Names[1] = code;
    // Copied before the first run, so the starting file is kept whatever the runs write to the
    // .pcr.
    Copy_File(code + ".pcr", code + "_init_save.pcr");
    const std::string data_code = First_Word(line);
    line = After_First_Word(line);
    if (data_code.empty() || line.empty()) Command_Line_Error(line);
    Run_File_Names[2] = data_code;
    if (quellix::system::Read_List(line, first, last) != 0) Command_Line_Error(line);
    // The last dot splits name and extension, and the extension keeps at most six characters with
    // its dot: run.xye gives run and .xye.
    const std::size_t dot = data_code.find_last_of('.');
    if (dot != std::string::npos) {
      Data_File_Base = data_code.substr(0, dot);
      extension = data_code.substr(dot, 6);
    } else {
      Data_File_Base = data_code;
      extension = ".dat";
    }
    // Read_List took both numbers without shortening the line, so they are dropped here one word
    // at a time: "1 20 yynnn" becomes "20 yynnn" and then "yynnn". When nothing follows the second
    // number, the switches stay off.
    line = After_First_Word(line);
    if (line.find(' ') == std::string::npos) {
      line.clear();
    } else {
      line = After_First_Word(line);
      for (int s = 1; s <= 5; ++s) {
        // Each pass uses up one character, whether y or not, and the blanks after it, so "yynnn"
        // and "y y n n n" mean the same. All five letters must be given if a count or -temp
        // follows, or its first characters are taken as switches.
        if (!line.empty() && (line[0] == 'y' || line[0] == 'Y')) Save_Switches[s] = true;
        line = line.empty() ? line : std::string(quellix::strings::Trim_Blanks(line.substr(1)));
      }
      if (!line.empty()) {
        int count = 0;
        // A starting value for the count, which goes up by one with each run; text that cannot be
        // read as a number gives 0.
        Processed_File_Count = quellix::system::Read_List(line, count) == 0 ? count : 0;
      }
      const std::size_t temp = line.find("-temp");
      if (temp != std::string::npos) {
        Temperature_File = std::string(quellix::strings::Trim_Blanks(line.substr(temp + 5)));
        Temperature_File_Given = true;
      }
    }
    argument_line = line;
  } else {
    Sequential_Options options;
    // Calling an empty std::function throws, so the dialog is tested before it is called.
    const bool accepted = Dialog() && Dialog()(options);
    if (!accepted) {
      Write_Screen_Message("  Sequential run of Tarnvale cancelled! ");
      return;
    }
    Run_File_Names[1] = options.start_file;
    Run_File_Names[2] = options.data_code;
    Data_File_Base = options.data_code;
    if (Data_File_Base.find("multi_pattern") != std::string::npos) Multi_Pattern_Form = true;
    extension = options.extension.empty() ? ".dat" : options.extension.substr(0, 6);
    first = options.first;
    last = options.last;
    Save_Switches = options.save;
  }
  const std::string code = Run_File_Names[1];
  if (code.empty()) return;

  // Preparing the series.
  const int step = last < first ? -1 : 1;
  Message_Unit = Series_Log_Unit;
  const std::string log_name = code + ".log";
  // A later series of the same code in the same process goes on in the log already open.
  if (!(quellix::system::Is_Unit_Connected(Series_Log_Unit) &&
        quellix::system::Unit_File_Name(Series_Log_Unit) == log_name)) {
    // The unit may still hold the log of another code, so it is closed first. Replace then
    // discards an older log of the same name.
    quellix::system::Close_Unit(Series_Log_Unit);
    quellix::system::Open_Options options;
    options.status = quellix::system::File_Status::Replace;
    options.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(Series_Log_Unit, log_name, options);
  }
  Write_Log_Header();
  quellix::system::Write_Record(Series_Log_Unit,
                                quellix::system::Write_Format("('    between  numbers ',i4,' and ',i4)", first, last));
  quellix::system::Write_Record(Series_Log_Unit, " => The code of the starting *.pcr file is:" + code);

  Message_Unit = 6;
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

  // Names carry plain digits; a series of zero-padded names is found from the lowest number.
  const int m = std::min(first, last);
  Run_File_Names[2] = Data_File_Base + Digits(m);
  if (!extension.empty() && extension[0] != '.') extension = ("." + extension).substr(0, 6);
  Data_File_Extensions[1] = extension;
  int pad_width = 0;
  if (!File_Exists(Run_File_Names[2] + extension) && !Multi_Pattern_Form) {
    const int N = static_cast<int>(Digits(m).size());
    std::string trial = Data_File_Base + "00000000";
    bool found = false;
    if (N < 8 && m >= 0) {
      // Tries total widths from 8 digits down to one more than the number itself has. For base run
      // and number 7 the names are run00000007, run0000007 and so on to run07; each pass drops the
      // last character and writes the number over the new end. The first name found fixes
      // pad_width for the whole series.
      for (int tries = 0; tries < 8 - N; ++tries) {
        const std::size_t L = trial.size();
        trial.replace(L - static_cast<std::size_t>(N), N, Digits(m));
        if (File_Exists(trial + extension)) {
          pad_width = static_cast<int>(L - Data_File_Base.size());
          found = true;
          break;
        }
        trial.pop_back();
      }
    }
    if (!found) {
      Write_Screen_Message("  Command line: " + saved);
      Write_Screen_Message("  Initial file name: " + Run_File_Names[2] + extension);
      Show_Error_Message_Box("Abnormal end... Illegal format of data files' names!: " + trial);
      Sequential_Incomplete_Runs = 1;
      return;
    }
  }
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
  Message_Unit = Series_Log_Unit;
  Save_Calc_Files = Save_Switches[5];

  // Both ends are included in either direction: from 5 down to 1 gives (1 - 5 - 1) / -1 = 5 runs.
  // The wide type keeps the difference from overflowing.
  const long long count = (static_cast<long long>(last) - first + step) / step;
  int n = first;
  for (long long k = 0; k < count; ++k, n += step) {
    Run_File_Names[2] = Data_File_Base + (pad_width > 0 ? Zero_Filled(n, pad_width) : Digits(n));
    const std::string data = Run_File_Names[2];
    // A gap in the numbering is passed over without being counted. In the multi-pattern form the
    // run goes ahead without this test.
    if (!File_Exists(data + extension) && !Multi_Pattern_Form) continue;
    Data_File_Extensions[1] = extension;
    Message_Unit = Series_Log_Unit;
    Run_Refinement(0);
    // An incomplete run is counted but does not end the series, and its outputs are still copied
    // below.
    if (Last_Run_Status != Exit_Finished) ++Sequential_Incomplete_Runs;
    ++Processed_File_Count;
    Message_Unit = 6;
    std::string per_run;
    if (Multi_Pattern_Form) {
      per_run = "     " +
                quellix::system::Write_Format(
                    "(a,i3)", " ## Tarnvale processing sequential multi_pattern file number: ", Processed_File_Count);
    } else {
      per_run = "      ## Tarnvale processing " + data + extension;
    }
    Write_Screen_Message(per_run);
    Message_Unit = Series_Log_Unit;
    Delete_File(code + ".out");
    Delete_File(code + ".sum");
    Copy_Kept_Files(code, data);
    quellix::system::Write_Record(Series_Log_Unit, std::string(80, '-'));
    // Tested after the copying, so the files of the run in which the user asked to finish are kept
    // too.
    if (Finish_Asked_By_User) break;
  }

  Message_Unit = 6;
  if (Processed_File_Count != 0) {
    Write_Message_Value(" Number of processed files: ", Processed_File_Count, 0.0f, 1);
    Write_Screen_Message(" => Normal end...Details in " + code + ".log file");
  } else {
    Write_Screen_Message(" WARNING!: No file processed! Check the input code for data files! ");
    Sequential_Incomplete_Runs = 1;
  }
  // The unit stays open so that a later series of the same code can go on in it; flushing hands
  // over what has been written so far.
  quellix::system::Flush_Unit(Series_Log_Unit);
}

}  // namespace tarnvale
