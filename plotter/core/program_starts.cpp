// Argument vectors of the programs the main window starts.
#include "program_starts.h"

#include <cstdlib>
#include <filesystem>

#include "command_ids.h"
#include "plotter_state.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

// Each menu command id is turned into a Program_Start, which holds an argument vector, a wait flag
// and possibly an error text; starting the program is left to the caller. Start_Command picks the
// case and builds the result through Suite for the suite's own programs, Tool for programs named
// in the preferences, Document for help files, or Beside_Code_File for programs that read a file
// next to the current code file. Directories, program names and tool commands are read from the
// shared plotter state, which is not modified here. Ito is handed a fixed input name, so
// Copy_To_Ito_Input has to put the chosen file in place before that run starts.
bool File_Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The argument vector stays empty, so a failed start carries a message and nothing that could be
// run.
Program_Start Failed(std::string error) {
  Program_Start start;
  start.error = std::move(error);
  return start;
}

// A suite program with its arguments.
Program_Start Suite(std::string_view name, std::vector<std::string> arguments, bool wait = false,
                    std::vector<std::string> prefix = {}) {
  std::string path, error;
  if (!Suite_Program(name, path, error)) return Failed(error);
  Program_Start start;
  // The prefix goes before the program path. A prefix of "xterm" and "-e" gives xterm, -e, the
  // program path and then its arguments; without a prefix the program path comes first.
  start.argv = std::move(prefix);
  start.argv.push_back(path);
  for (auto& a : arguments) start.argv.push_back(std::move(a));
  start.wait = wait;
  return start;
}

// An outside tool (its words) with its arguments.
Program_Start Tool(std::string_view command, std::vector<std::string> arguments) {
  Program_Start start;
  start.argv = Tool_Words(command);
  // A blank preference yields no words. Otherwise the first word is the program and the rest are
  // its own options, placed before the arguments added here.
  if (start.argv.empty()) return Failed("No program is set for this command in the preferences.");
  for (auto& a : arguments) start.argv.push_back(std::move(a));
  return start;
}

// A document of the suite's "Docs" directory in a viewer.
Program_Start Document(std::string_view viewer, std::string_view document) {
  const Plotter_State& s = State();
  const std::string suite(quellix::strings::Trim_Blanks(s.Suite_Directory));
  // Checked before the viewer, so if both are unset the user is told about the directory.
  if (suite.empty()) return Failed(No_Suite_Directory_Message);
  return Tool(viewer, {suite + s.Dir_Separator + "Docs" + s.Dir_Separator + std::string(document)});
}

// The program beside its code-file input: the input as argument when it exists.
Program_Start Beside_Code_File(std::string_view name, std::string_view extension) {
  const std::string input = Input_Beside_Code_File(extension);
  std::vector<std::string> arguments;
  // With no input file the program is still started, just without an argument.
  if (!input.empty()) arguments.push_back(quellix::system::Program_File_Argument(input));
  return Suite(name, std::move(arguments));
}

}  // namespace

std::vector<std::string> Tool_Words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // in_word records that a word has begun even if it has no characters yet, so a pair of quotes
  // with nothing between them gives an empty word while runs of blanks give none.
  bool in_word = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
      // Quotes are dropped and may open or close in the middle of a word: a"b c"d becomes the
      // single word ab cd. An unclosed quote makes the rest of the text part of the current word.
      quoted = !quoted;
      in_word = true;
    } else if (c == ' ' && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // The last word has no blank after it, so it is stored here.
  if (in_word) words.push_back(word);
  return words;
}

bool Suite_Program(std::string_view name, std::string& path, std::string& error) {
  namespace sys = quellix::system;
  const Plotter_State& s = State();
  const std::string suite(quellix::strings::Trim_Blanks(s.Suite_Directory));
  const std::string program(quellix::strings::Trim_Blanks(name));
  // An empty text means the program was found. The path is written only in that case, so callers
  // must check the result before using it.
  error = sys::Suite_Program_Missing(suite, program);
  if (!error.empty()) {
    // Why no suite directory is known: TARNVALE unset, or naming no folder.
    if (suite.empty()) {
      // The variable is read only to explain the failure; the search itself uses the directory
      // kept in the state. Unset and blank values get the same explanation.
      const char* set = std::getenv("TARNVALE");
      const std::string named = set != nullptr ? std::string(quellix::strings::Trim_Blanks(set)) : std::string();
      error += named.empty() ? " (The environment variable TARNVALE is not set.)"
                             : " (The environment variable TARNVALE names " + named + ", which is not a folder.)";
    }
    return false;
  }
  path = suite.empty() ? sys::Search_Path_Program(program) : sys::Suite_Program_Path(suite, program);
  return true;
}

std::string Pravik_Screen_File(std::string_view list) {
  const std::string file(quellix::strings::Trim_Blanks(list));
  const std::size_t dot = quellix::system::Extension_Point(file);
  // A list named peaks.lst gives peaks_pravik_screen.txt; a name without an extension is kept
  // whole.
  return (dot == std::string::npos ? file : file.substr(0, dot)) + "_pravik_screen.txt";
}

std::string Input_Beside_Code_File(std::string_view extension) {
  const std::string code(quellix::strings::Trim_Blanks(State().Last_Code_File));
  const std::size_t dot = code.rfind('.');
  if (code.empty() || dot == std::string::npos) return {};
  // The extension is appended as given and need not begin with a dot: /d/run.pcr with "1.orx"
  // gives /d/run1.orx.
  std::string input = code.substr(0, dot) + std::string(extension);
  return File_Exists(input) ? input : std::string();
}

bool Copy_To_Ito_Input(std::string_view chosen, std::string& error) {
  std::error_code ec;
  const fs::path source{std::string(std::string(quellix::strings::Trim_Blanks(chosen)))};
  const fs::path target = fs::current_path(ec) / Ito_Input_Name;
  // Copying a file onto itself would fail, so a chosen file that already is the target counts as
  // success. If the comparison itself fails, for instance because the source does not exist, the
  // copy below reports the error.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return true;  // already that file
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    error = "Unable to copy " + source.string() + " to " + std::string(Ito_Input_Name);
    return false;
  }
  return true;
}

Program_Start Start_Command(int id, std::string_view chosen_text) {
  const Plotter_State& s = State();
  // A file name is handed as "./name" when it begins with "-" or "+", which the program could
  // take for an option or, as "+cmd" of an editor, for a command.
  const std::string chosen = quellix::system::Program_File_Argument(quellix::strings::Trim_Blanks(chosen_text));
  const std::string code = quellix::system::Program_File_Argument(quellix::strings::Trim_Blanks(s.Last_Code_File));
  // Split once here and used as the prefix of the cases that run a program inside a console
  // window; none of those is waited for.
  const std::vector<std::string> console = Tool_Words(s.Console_Prefix);
  switch (id) {
    case cmd::Open_Terminal: return Tool(s.Terminal_Command, {});
    case cmd::File_Manager: return Tool(s.File_Manager_Command, {});
    case cmd::Text_Editor: return Tool(s.Editor_Command, {});
    case cmd::Edit_PCR_File: return Tool(s.Editor_Command, {code});
    case cmd::Edit_PIK_File: return Tool(s.Editor_Command, {chosen});
    case cmd::Run_Editor: return Suite(s.Editor_Exe, {code});
    case cmd::Run_Fourier: return Beside_Code_File(s.Fourier_Exe, ".inp");
    case cmd::Run_Bond_Valence: return Beside_Code_File(s.Bond_Valence_Exe, ".xtd");
    case cmd::Run_Studio: return Beside_Code_File(s.Viewer3D_Exe, "1.orx");
    case cmd::Run_Irreps: return Suite(s.Irreps_Exe, {});
    case cmd::Run_Pravik: return Suite(s.Indexing_Exe, {chosen});
    case cmd::Run_Treor: return Suite(s.Treor_Exe, {chosen});
    case cmd::Run_Ito: return Suite(s.Ito_Exe, {Ito_Input_Name});
    case cmd::Run_Sombrix: return Suite(s.KSearch_Exe, {chosen}, false, console);
    case cmd::Run_Ombrel: return Suite(s.Data_Retrieval_Exe, {"-fil", chosen}, false, console);
    // Waited for, as the final true says. The Run_ cases for the indexing programs do not wait,
    // while the matching Peaks_ cases for Pravik, Ito and Treor do.
    case cmd::Run_Sequential_Refinement: return Suite(s.Refinement_Exe, {chosen}, true);
    // Runs offered after a peak list is written.
    case cmd::Peaks_Pravik_Format: {
      // The run's screen (the solutions, the file of the best one, the files written) is shown
      // once it has ended: nobody sees the console of a program the plotter waits for.
      Program_Start start = Suite(s.Indexing_Exe, {chosen}, true);
      if (start.error.empty()) {
        // Built from the text as chosen, not from the program argument, which may carry an added
        // "./". The fields are filled only when the start has no error.
        start.screen_file = Pravik_Screen_File(chosen_text);
        start.screen_title = "PRAVIK06 on " + std::string(quellix::strings::Trim_Blanks(chosen_text));
      }
      return start;
    }
    case cmd::Peaks_Ito_Format: return Suite(s.Ito_Exe, {Ito_Input_Name}, true);
    case cmd::Peaks_Treor_Format: return Suite(s.Treor_Exe, {chosen}, true);
    case cmd::Peaks_Sombrix_Format: return Suite(s.KSearch_Exe, {chosen}, false, console);
    // Documents and web pages.
    case cmd::Help_News: return Document(s.Editor_Command, "vistrell-2006_news.txt");
    case cmd::News_Text_Editor: return Document(s.Editor_Command, "tarncon.inf");
    case cmd::Help_Guide_Text: return Document(s.Editor_Command, "tarnvale.ins");
    case cmd::News_HTML: return Document(s.Browser_Command, "Tarnvale_News.htm");
    case cmd::Help_Guide_HTML: return Document(s.Browser_Command, "tv_frame.htm");
    case cmd::Help_Guide_PDF: return Document(s.Pdf_Reader_Command, "Tarnvale_Manual.pdf");
    case cmd::Help_Studio_Guide: return Document(s.Pdf_Reader_Command, "Manual_Tarnvale_Studio.pdf");
    case cmd::Web_Site:
      return Tool(s.Browser_Command, {std::string(quellix::strings::Trim_Blanks(s.Web_Site_Address))});
    case cmd::Download_Suite:
    case cmd::Download_Plotter:
      return Tool(s.Browser_Command, {std::string(quellix::strings::Trim_Blanks(s.Download_Address))});
    // An unknown id gives an empty vector and an empty error, so there is nothing to start and
    // nothing to report.
    default: return {};
  }
}

}  // namespace vistrell
