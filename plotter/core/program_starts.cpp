// Argument vectors of the programs the main window starts.
#include "program_starts.h"

#include <filesystem>

#include "plotter_state.h"
#include "strings/trimming.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

bool File_Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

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
  if (start.argv.empty()) return Failed("No program is set for this command in the preferences.");
  for (auto& a : arguments) start.argv.push_back(std::move(a));
  return start;
}

// A document of the suite's "Docs" directory in a viewer.
Program_Start Document(std::string_view viewer, std::string_view document) {
  const Plotter_State& s = State();
  const std::string suite(quellix::strings::Trim_Blanks(s.Suite_Directory));
  if (suite.empty()) return Failed(No_Suite_Directory_Message);
  return Tool(viewer, {suite + s.Dir_Separator + "Docs" + s.Dir_Separator + std::string(document)});
}

// The program beside its code-file input: the input as argument when it exists.
Program_Start Beside_Code_File(std::string_view name, std::string_view extension) {
  const std::string input = Input_Beside_Code_File(extension);
  std::vector<std::string> arguments;
  if (!input.empty()) arguments.push_back(input);
  return Suite(name, std::move(arguments));
}

}  // namespace

std::vector<std::string> Tool_Words(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : command) {
    if (c == '"') {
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
  if (in_word) words.push_back(word);
  return words;
}

bool Suite_Program(std::string_view name, std::string& path, std::string& error) {
  const Plotter_State& s = State();
  const std::string suite(quellix::strings::Trim_Blanks(s.Suite_Directory));
  if (suite.empty()) {
    error = No_Suite_Directory_Message;
    return false;
  }
  path = suite + s.Dir_Separator + std::string(quellix::strings::Trim_Blanks(name));
  return true;
}

std::string Input_Beside_Code_File(std::string_view extension) {
  const std::string code(quellix::strings::Trim_Blanks(State().Last_Code_File));
  const std::size_t dot = code.rfind('.');
  if (code.empty() || dot == std::string::npos) return {};
  std::string input = code.substr(0, dot) + std::string(extension);
  return File_Exists(input) ? input : std::string();
}

bool Copy_To_Ito_Input(std::string_view chosen, std::string& error) {
  std::error_code ec;
  const fs::path source{std::string(std::string(quellix::strings::Trim_Blanks(chosen)))};
  const fs::path target = fs::current_path(ec) / Ito_Input_Name;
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
  const std::string chosen(quellix::strings::Trim_Blanks(chosen_text));
  const std::vector<std::string> console = Tool_Words(s.Console_Prefix);
  switch (id) {
    case 40128: return Tool(s.Terminal_Command, {});
    case 40132: return Tool(s.File_Manager_Command, {});
    case 40107: return Tool(s.Editor_Command, {});
    case 40104: return Tool(s.Editor_Command, {std::string(quellix::strings::Trim_Blanks(s.Last_Code_File))});
    case 40225: return Tool(s.Editor_Command, {chosen});
    case 40117: return Suite(s.Editor_Exe, {std::string(quellix::strings::Trim_Blanks(s.Last_Code_File))});
    case 40134: return Beside_Code_File(s.Fourier_Exe, ".inp");
    case 40129: return Beside_Code_File(s.Bond_Valence_Exe, ".xtd");
    case 40108: return Beside_Code_File(s.Viewer3D_Exe, "1.orx");
    case 40142: return Suite(s.Irreps_Exe, {});
    case 40188: return Suite(s.Indexing_Exe, {chosen});
    case 40193: return Suite(s.Treor_Exe, {chosen});
    case 40192: return Suite(s.Ito_Exe, {Ito_Input_Name});
    case 40178: return Suite(s.KSearch_Exe, {chosen}, false, console);
    case 40197: return Suite(s.Data_Retrieval_Exe, {"-fil", chosen}, false, console);
    case 40161: return Suite(s.Refinement_Exe, {chosen}, true);
    // Runs offered after a peak list is written.
    case 40098: return Suite(s.Indexing_Exe, {chosen}, true);
    case 40160: return Suite(s.Ito_Exe, {Ito_Input_Name}, true);
    case 40191: return Suite(s.Treor_Exe, {chosen}, true);
    case 40177: return Suite(s.KSearch_Exe, {chosen}, false, console);
    // Documents and web pages.
    case 40076: return Document(s.Editor_Command, "vistrell-2006_news.txt");
    case 40121: return Document(s.Editor_Command, "tarncon.inf");
    case 40082: return Document(s.Editor_Command, "tarnvale.ins");
    case 40156: return Document(s.Browser_Command, "Tarnvale_News.htm");
    case 40084: return Document(s.Browser_Command, "tv_frame.htm");
    case 40085: return Document(s.Pdf_Reader_Command, "Tarnvale_Manual.pdf");
    case 40086: return Document(s.Pdf_Reader_Command, "Manual_Tarnvale_Studio.pdf");
    case 40130: return Tool(s.Browser_Command, {std::string(quellix::strings::Trim_Blanks(s.Web_Site_Address))});
    case 40079:
    case 40080: return Tool(s.Browser_Command, {std::string(quellix::strings::Trim_Blanks(s.Download_Address))});
    default: return {};
  }
}

}  // namespace vistrell
