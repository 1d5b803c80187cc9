// The result viewers and their candidate files.
#include "result_viewers.h"

#include "launcher_state.h"
#include "program_start.h"
#include "toolbar_settings.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

// The order of the endings is the viewer's order of preference: the search stops at the first file
// that exists, and a blank result means none does.
std::string First_Existing(const std::string& code, std::initializer_list<const char*> endings) {
  for (const char* ending : endings)
    if (File_Exists(code + ending)) return code + ending;
  return {};
}

// The code before its first "_new", or the code itself.
std::string Base_Code(const std::string& code) {
  // The first "_new" counts and everything from it on is dropped, so "lab_new2" gives "lab".
  const auto at = code.find("_new");
  return at == std::string::npos ? code : code.substr(0, at);
}

// When no direct candidate exists, a renamed code falls back to the names of its base. For
// "lab_new" the last tries are lab.prf and then lab_NP01.prf; for plain "lab" only lab_NP01.prf is
// left to try.
std::string Plotter_File(const std::string& raw_code) {
  const std::string code = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_code));
  std::string found = First_Existing(code, {".prf", "_1.prf", ".dat", ".xys", ".xy", "1.prf"});
  if (!found.empty()) return found;
  const bool renamed = code.find("_new") != std::string::npos;
  const std::string base = Base_Code(code);
  if (renamed && File_Exists(base + ".prf")) return base + ".prf";
  const std::string numbered = (renamed ? base : code) + "_NP01.prf";
  return File_Exists(numbered) ? numbered : std::string{};
}

// A blank file becomes an empty argument list, not one empty argument, so the viewer starts
// without a document.
void Start_Viewer(const std::string& program, const std::string& file) {
  Run_Program(program, 0,
              file.empty() ? std::vector<std::string>{}
                           : std::vector<std::string>{quellix::system::Program_File_Argument(file)});
}

}  // namespace

std::string Vistrell_File(const std::string& raw_code) {
  return First_Existing(std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_code)), {".prf", "_1.prf", ".dat"});
}

std::string Vistrell_2006_File(const std::string& code) { return Plotter_File(code); }

std::string Orrimex_File(const std::string& code) {
  return First_Existing(std::string(strings::Trim_Blanks_Tabs_CR_LF(code)), {".orx", "1.orx", ".xtd"});
}

// For "lab_new" with lab.vesta present, lab.cif beside it selects lab.vesta; without lab.cif,
// lab_new.vesta is taken if it exists. If lab.vesta is missing, lab_new.vesta is not considered.
std::string VESTA_File(const std::string& raw_code) {
  const std::string code = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_code));
  if (code.find("_new") != std::string::npos) {
    const std::string base = Base_Code(code);
    // The refined structure's own file is opened only when it exists.
    if (File_Exists(base + ".vesta")) {
      if (File_Exists(base + ".cif")) return base + ".vesta";
      if (File_Exists(code + ".vesta")) return code + ".vesta";
    }
  } else if (File_Exists(code + ".vesta")) {
    return code + ".vesta";
  }
  // These endings go on the full code, "_new" included, not on its base.
  return First_Existing(code, {".cif", ".pgrid", "1.mcif", "2.mcif", "3.mcif"});
}

std::string Lunmaris_File(const std::string& code) {
  return First_Existing(std::string(strings::Trim_Blanks_Tabs_CR_LF(code)), {".inp", ".bin"});
}

// A plain code.inp excludes the numbered files. Numbers must run without a gap: with _1 and _3
// present only _1 is returned, and nothing past _9 is looked at.
std::vector<std::string> Fourier_Input_Files(const std::string& raw_code) {
  const std::string code = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_code));
  if (File_Exists(code + ".inp")) return {code + ".inp"};
  std::vector<std::string> files;
  for (int k = 1; k <= 9; ++k) {
    const std::string name = code + "_" + std::to_string(k) + ".inp";
    if (!File_Exists(name)) break;
    files.push_back(name);
  }
  return files;
}

void View_In_Vistrell(bool asked) {
  const std::string file = Vistrell_File(Selected_File.Code);
  if (file.empty()) {
    // The automatic form gives up silently; the asked form shows the box and still starts the
    // viewer, without a file.
    if (!asked) return;
    Show_Error_Box("Sorry, good file for Vistrell not found!");
  }
  Start_Viewer("vistrell", file);
}

void View_In_Vistrell_2006(bool asked) {
  const std::string file = Vistrell_2006_File(Selected_File.Code);
  if (file.empty()) {
    if (!asked) return;
    Show_Error_Box("Sorry, good file for Vistrell-2006 not found!");
  }
  Start_Viewer("vistrell-2006", file);
}

void View_In_Orrimex(bool asked) {
  const std::string file = Orrimex_File(Selected_File.Code);
  // An asked start without a file opens the viewer empty, with no message.
  if (file.empty() && !asked) return;
  Start_Viewer("orrimex", file);
}

void View_In_VESTA(bool asked) {
  const std::string file = VESTA_File(Selected_File.Code);
  if (file.empty() && !asked) return;
  Start_Viewer(Toolbar_Settings.VESTA, file);
}

// The form makes no difference here: the viewer starts even when no file was found.
void View_In_Lunmaris(bool) { Start_Viewer("lunmaris", Lunmaris_File(Selected_File.Code)); }

void Run_Fourier_Inputs() {
  // The wait flag asks for each run to end before the next begins.
  for (const std::string& file : Fourier_Input_Files(Selected_File.Code))
    Run_Program("fourier", Mode_Hidden | Mode_Wait, {quellix::system::Program_File_Argument(file)});
}

}  // namespace tarnvale::launcher
