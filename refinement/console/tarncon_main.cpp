// The console build of the refinement program: its command line, the prompt for a missing
// code, console forms of the messages and prompts, and the exit status of the run.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "messages/message_boxes.h"
#include "model/pcr_model.h"
#include "pcr/control_header.h"
#include "driver/run_refinement.h"
#include "base/screen_messages.h"
#include "driver/sequential_mode.h"
#include "base/shell_state.h"
#include "system/guarded_main.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

// A failed allocation in a global record's constructor, before main, ends the program as one
// in a run does (Run_Guarded), before the run has a listing to end.
[[gnu::init_priority(101)]] const quellix::system::Start_Guard Start_Guard{
    " => The run stops: not enough memory for it (an allocation failed)", tarnvale::Exit_Run_Incomplete};

namespace {

using namespace tarnvale;
namespace sys = quellix::system;

// The lprompt copy of the screen: the series log while one is open on its unit, else <code>.log.
constexpr int Prompt_Log_Unit = 35;
bool Copy_Screen = false;

void Write_Line(std::string_view line) {
  sys::Write_Record(sys::Standard_Output_Unit, line);
  if (!Copy_Screen) return;
  if (sys::Is_Unit_Connected(Series_Log_Unit)) {
    sys::Write_Record(Series_Log_Unit, line);
  } else if (sys::Is_Unit_Connected(Prompt_Log_Unit)) {
    sys::Write_Record(Prompt_Log_Unit, line);
  }
}

void Error_Line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  if (Copy_Screen) {
    const int unit = sys::Is_Unit_Connected(Series_Log_Unit) ? Series_Log_Unit : Prompt_Log_Unit;
    if (sys::Is_Unit_Connected(unit)) sys::Write_Record(unit, text);
  }
}

void Install_Console_Forms() {
  quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
  // Boxes become lines: information on the screen, warnings, errors and stops on standard error.
  b.Show_Box = [](quellix::messages::Box_Kind kind, std::string_view title, std::string_view text) {
    if (kind == quellix::messages::Box_Kind::Information) {
      Write_Line(std::string(" ").append(text));
    } else {
      (void)title;
      Error_Line(text);
    }
  };
  // Every file the run could not write is named (those the run has not named itself), and the
  // program then ends as a run without its final output.
  b.Exit_Program = [](int status) {
    sys::Flush_Unit(sys::Standard_Output_Unit);
    const int final_status = sys::Finish_Output_Files(status, Exit_Run_Incomplete);
    std::fflush(nullptr);
    std::exit(final_status);
  };
  quellix::messages::Set_Message_Backend(b);
  Set_Screen_Line_Writer(Write_Line);
  Console_Screen_Form = true;
  Set_User_Answer_Reader([] {
    sys::Flush_Unit(sys::Standard_Output_Unit);
    std::string answer;
    if (sys::Read_Record(sys::Standard_Input_Unit, answer) != 0) answer.clear();
    return answer;
  });
}

[[noreturn]] void Usage_Error(const std::string& why) {
  Error_Line(" => " + why);
  Error_Line(" => Usage: tarncon [lprompt] code[.pcr] [data-file]");
  Error_Line(" =>        tarncon [lprompt] seq code data[.ext] first last yynny [count] [-temp file]");
  End_Program(Exit_Command_Line);
}

bool Has_Prefix_No_Case(const std::string& word, std::string_view prefix) {
  if (word.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != prefix[i]) return false;
  }
  return true;
}

std::string Without_Quotes(std::string text) {
  const std::size_t a = text.find('"');
  const std::size_t b = text.rfind('"');
  if (a != std::string::npos && b != a) text = text.substr(a + 1, b - a - 1);
  return text;
}

// Reads the head of the control file: an "NPATT" line marks the multi-pattern form, and a job
// code of magnitude 2 or 3 (a calculation without observed data) needs no data file.
void Probe_Control_File(const std::string& code) {
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (sys::Open_Unit(Header_Probe_Unit, code + ".pcr", options) != 0) return;
  const Control_Header h =
      Probe_Control_Header([](std::string& line) { return sys::Read_Record(Header_Probe_Unit, line) == 0; });
  sys::Close_Unit(Header_Probe_Unit);
  if (h.multi_pattern) Shell_Modes.Multi_Pattern_Form = true;
  if (h.job_read && (h.job == Job_Xray_Calc || h.job == -Job_Xray_Calc || h.job == Job_Neutron_Calc ||
                     h.job == Job_Neutron_TOF_Calc)) {
    Data_File(1) = code;
    Shell_Modes.Multi_Pattern_Form = true;
  }
}

void Write_Banner() {
  for (const char* line :
       {" ", "  **********************************************************",
        "  ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **",
        "  **********************************************************",
        "                  M U L T I -- P A T T E R N                ",
        "       Rietveld, Profile Matching & Integrated Intensity",
        "           Refinement of X-ray and/or Neutron Data", "              (Multi_Pattern:  Linux-version)", " "}) {
    Write_Line(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Message_Unit = 6;
  Run_Place.Platform_Tag = "UNIX";
  Run_Place.Platform_Code = "LIN";
  Install_Console_Forms();

  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "lprompt") {
      Copy_Screen = true;
    } else {
      words.push_back(word);
    }
  }

  if (!words.empty() && (Has_Prefix_No_Case(words[0], "cyc") || Has_Prefix_No_Case(words[0], "seq"))) {
    std::string line;
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (!line.empty()) line += ' ';
      line += words[i];
    }
    // The options dialog belongs to the window build: here the series comes from the command line.
    if (line.find_first_not_of(' ') == std::string::npos) Usage_Error("Sequential mode needs its argument line");
    Shell_Modes.Sequential = 1;
    if (line.find("multi_pattern") != std::string::npos) Shell_Modes.Multi_Pattern_Form = true;
    Run_Guarded([&line] { Run_Sequential_Mode(line); });
    End_Program(Series_State.Sequential_Incomplete_Runs == 0 ? Exit_Finished : Exit_Run_Incomplete);
  }

  std::vector<std::string> files;
  for (const std::string& w : words) {
    if (w == "multi_pattern") {
      Shell_Modes.Multi_Pattern_Form = true;
    } else {
      files.push_back(w);
    }
  }
  if (files.size() > 2) Usage_Error("Too many words on the command line");
  std::string code;
  if (files.empty()) {
    Write_Line(" => Code of the PCR file (without extension): ");
    sys::Flush_Unit(sys::Standard_Output_Unit);
    if (sys::Read_Record(sys::Standard_Input_Unit, code) != 0) code.clear();
    while (!code.empty() && (code.back() == ' ' || code.back() == '\r')) code.pop_back();
    code.erase(0, code.find_first_not_of(' ') == std::string::npos ? code.size() : code.find_first_not_of(' '));
    if (code.empty()) Usage_Error("No control file given");
  } else {
    code = Without_Quotes(files[0]);
  }
  // The run works in the control file's directory, on the file's name without ".pcr".
  const std::filesystem::path path(code);
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::current_path(path.parent_path(), ec);
    if (ec) Usage_Error("Cannot enter the directory of " + code);
    code = path.filename().string();
  }
  if (code.size() > 4 && code.substr(code.size() - 4) == ".pcr") code.resize(code.size() - 4);
  Shell_Files.Names[1] = code;
  if (Copy_Screen) {
    sys::Open_Options options;
    options.status = sys::File_Status::Replace;
    options.action = sys::File_Action::Write;
    sys::Open_Unit(Prompt_Log_Unit, code + ".log", options);
  }
  if (!Shell_Modes.Multi_Pattern_Form) Probe_Control_File(code);
  if (files.size() == 2 && Data_File(1).empty()) {
    const std::string data = Without_Quotes(files[1]);
    const std::size_t dot = data.find_last_of('.');
    const std::size_t separator = data.find_last_of("/\\");
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
      Data_File(1) = data.substr(0, dot);
      Data_Ext(1) = data.substr(dot, 6);
    } else {
      Data_File(1) = data;
      Data_Ext(1) = ".dat";
    }
  }
  Write_Banner();
  Shell_Modes.Sequential = 0;
  Series_State.Processed_File_Count = 0;
  Run_Guarded([] { Run_Refinement(0, 1); });
  End_Program(Last_Run_Status);
}
