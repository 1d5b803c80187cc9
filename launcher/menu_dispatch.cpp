// The launcher's command dispatcher: programs, files, settings, tools, help and documents.
#include "menu_dispatch.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "file_selection.h"
#include "launcher_state.h"
#include "program_start.h"
#include "result_viewers.h"
#include "toolbar_settings.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

// Turns a menu command's number into an action by trying the File menu's type entries, then the
// help table, then a switch over the remaining commands. The program commands work on the code in
// Selected_File: a file is passed on only when code plus extension exists, and otherwise the
// program starts without one. Bare file names are looked up in the process's current directory, so
// a routine that changes it must do so before the File menu is counted again. The refinement is
// the longest path: it settles the data file, starts the run and leaves the follow-up programs to
// a callback.
const Toolbar_Settings_Type& S() { return Toolbar_Settings; }
// The code is trimmed at each call, so a code of blanks counts as none, and a change of
// Selected_File shows at the next call.
std::string Code() { return std::string(strings::Trim_Blanks_Tabs_CR_LF(Selected_File.Code)); }
bool Windows() { return S().System == "WIND"; }
bool Mac() { return S().System == "MACO"; }

// Without a window the command number is recorded, so a test can see which dialog would have
// opened.
void Dialog(int command) {
  if (Hooks.Dialog) Hooks.Dialog(command);
  else Recorded_Messages.push_back("Dialog " + std::to_string(command));
}

void Kit_Help(const std::string& path) {
  if (Hooks.Help_File) Hooks.Help_File(path);
  else Recorded_Messages.push_back("Help: " + path);
}

// The three ways a help document is opened: the kit's help call, the opener, the editor.
enum class Route { Kit_Help, Opener, Editor };

// One row serves all three systems: the route has a column for each, while the document name
// differs only between Windows and the other two.
struct Help_Entry {
  int Id;
  // Windows, Linux and macOS routes and documents.
  Route W, L, M;
  const char* Document_W;
  const char* Document_Other;
  bool In_Docs;  // the docs directory (else the help directory)
};

// The table is built once, at the first call, and lives until the program ends, so pointers to its
// rows stay valid. A command number listed here is taken by Help_Command and never reaches the
// switch in Dispatch_Menu_Command.
const std::vector<Help_Entry>& Help_Entries() {
  using R = Route;
  static const std::vector<Help_Entry> entries = {
      {40074, R::Kit_Help, R::Opener, R::Opener, "wendral.chm", "wendral.html", false},
      {40046, R::Kit_Help, R::Opener, R::Opener, "draskel.chm", "draskel.html", false},
      {40047, R::Kit_Help, R::Opener, R::Opener, "sorbane.chm", "sorbane.html", false},
      {40083, R::Kit_Help, R::Kit_Help, R::Opener, "quendel.chm", "quendel.html", false},
      {40086, R::Kit_Help, R::Kit_Help, R::Opener, "pravik06.chm", "pravik06.html", false},
      {40092, R::Kit_Help, R::Kit_Help, R::Opener, "morvo.chm", "morvo.html", false},
      {40062, R::Kit_Help, R::Kit_Help, R::Opener, "fourier.chm", "fourier.html", false},
      {40090, R::Kit_Help, R::Kit_Help, R::Opener, "orrimex.chm", "orrimex.html", false},
      {40077, R::Opener, R::Opener, R::Opener, "wendral.pdf", "wendral.pdf", true},
      {40080, R::Opener, R::Opener, R::Opener, "draskel.pdf", "draskel.pdf", true},
      {40093, R::Opener, R::Opener, R::Opener, "morvo.pdf", "morvo.pdf", true},
      {40064, R::Opener, R::Opener, R::Opener, "Faults_Manual.pdf", "Faults_Manual.pdf", true},
      {40089, R::Opener, R::Opener, R::Opener, "fourier.pdf", "fourier.pdf", true},
      {40075, R::Kit_Help, R::Kit_Help, R::Opener, "sorbane.pdf", "sorbane.pdf", true},
      {40084, R::Kit_Help, R::Kit_Help, R::Opener, "quendel.pdf", "quendel.pdf", true},
      {40087, R::Kit_Help, R::Kit_Help, R::Opener, "pravik06.pdf", "pravik06.pdf", true},
      {40098, R::Kit_Help, R::Kit_Help, R::Opener, "Tarnvale_Manual.pdf", "Tarnvale_Manual.pdf", true},
      {40049, R::Kit_Help, R::Kit_Help, R::Opener, "Flipping_Ratios_in_Tarnvale.pdf", "Flipping_Ratios_in_Tarnvale.pdf",
       true},
      {40099, R::Kit_Help, R::Kit_Help, R::Opener, "TOF_Tarnvale.pdf", "TOF_Tarnvale.pdf", true},
      {40121, R::Kit_Help, R::Kit_Help, R::Opener, "Varcosin.pdf", "Varcosin.pdf", true},
      {40008, R::Kit_Help, R::Kit_Help, R::Opener, "Short_guide_to_Pelgrin.pdf", "Short_guide_to_Pelgrin.pdf", true},
      {40137, R::Kit_Help, R::Kit_Help, R::Opener, "Computational_aspects_PDF_refinement.pdf",
       "Computational_aspects_PDF_refinement.pdf", true},
      {40091, R::Kit_Help, R::Kit_Help, R::Opener, "Manual_Orrimex.pdf", "Manual_Orrimex.pdf", true},
      {40095, R::Kit_Help, R::Kit_Help, R::Opener, "vistrell.pdf", "vistrell.pdf", true},
      {40060, R::Kit_Help, R::Kit_Help, R::Opener, "Tarnvale_News.htm", "Tarnvale_News.htm", true},
      {40068, R::Kit_Help, R::Kit_Help, R::Opener, "vistrell_news.htm", "vistrell_news.htm", true},
      {40079, R::Editor, R::Editor, R::Editor, "wendral.inf", "wendral.inf", true},
      {40081, R::Editor, R::Editor, R::Editor, "draskel.inf", "draskel.inf", true},
      {40082, R::Editor, R::Editor, R::Editor, "sorbane.inf", "sorbane.inf", true},
      {40085, R::Editor, R::Editor, R::Editor, "quendel.inf", "quendel.inf", true},
      {40088, R::Editor, R::Editor, R::Editor, "pravik06.inf", "pravik06.inf", true},
      {40054, R::Editor, R::Editor, R::Editor, "ver15.inf", "ver15.inf", true},
      {40094, R::Editor, R::Editor, R::Editor, "Sombrix.inf", "Sombrix.inf", true},
      {40058, R::Editor, R::Editor, R::Editor, "Kemlor.inf", "Kemlor.inf", true},
      {40015, R::Editor, R::Editor, R::Editor, "SuperCell.inf", "SuperCell.inf", true},
      {40073, R::Editor, R::Editor, R::Editor, "treor90.inf", "treor90.inf", true},
      {40096, R::Editor, R::Editor, R::Editor, "vistrell.inf", "vistrell.inf", true},
      {40061, R::Editor, R::Editor, R::Editor, "tarncon.inf", "tarncon.inf", true},
      {40097, R::Editor, R::Editor, R::Editor, "vistrell.new", "vistrell.new", true},
      // Documents of the suite directory itself (their paths are made below).
      {40100, R::Editor, R::Editor, R::Editor, "", "", false},
      {40050, R::Kit_Help, R::Kit_Help, R::Opener, "", "", false},
      {40072, R::Kit_Help, R::Kit_Help, R::Opener, "", "", false},
  };
  return entries;
}

// The first row with the number wins, so a second row with the same number would have no effect.
// The result points into the static table and must not be freed.
const Help_Entry* Help_Entry_Of(int id) {
  for (const Help_Entry& entry : Help_Entries())
    if (entry.Id == id) return &entry;
  return nullptr;
}

// These numbers lie within the dispatcher's range but stand for no action; Dispatch_Menu_Command
// drops them before any table is searched.
bool Is_Popup(int id) {
  switch (id) {
    case 40004:
    case 40012:
    case 40044:
    case 40045:
    case 40063:
    case 40076:
    case 40078:
    case 40127:
    case 40128:
    case 40129:
    case 40130:
    case 40134:
    case 40138: return true;
    default: return false;
  }
}

// With code "abc" and extension ".red" the program gets abc.red if that file exists, else no
// argument. The refresh counts the File menu's patterns again, as the current directory may hold
// other files by then.
void Run_On_Code(const std::string& program, const std::string& extension, bool console, bool refresh) {
  Run_Program(program, 0, On_Code_With(extension), console);
  if (refresh) Update_File_Type_Menu();
}

// The program is looked for in the suite directory first, so that a suite without it gives a
// message instead of a failed start.
void Run_Newer_Editor() {
  const std::string program = Windows() ? "nmorvo.exe" : "nmorvo";
  if (!File_Exists(S().Suite_Directory + program)) {
    Show_Info_Box("Sorry, this version of Morvo is not implemented yet!");
    return;
  }
  Run_Program("nmorvo", 0, On_Code_With(".pcr"));
}

// Without a code the configured program is started alone. With one the work goes through
// Run_Dysnomia, whose flag is true only after the user has answered Yes.
void Run_Maximum_Entropy() {
  if (Code().empty()) {
    Run_Program(S().Dysnomia, 0);
    return;
  }
  if (File_Exists(Code() + "_dys.mem")) {
    Run_Dysnomia(Ask_Yes_No("Do you want to use parameters in *_dys.prf file?", "Run Dysnomia"));
    return;
  }
  Run_Dysnomia(false);
}

// With both abc.buf and abc.cif present the .buf file is taken, as it is tested first. The dialog
// opens when there is no code or neither file exists.
void Run_Converter() {
  const std::string code = Code();
  if (!code.empty() && File_Exists(code + ".buf"))
    Run_Program("felvarin", 0, {quellix::system::Program_File_Argument(code + ".buf")}, true);
  else if (!code.empty() && File_Exists(code + ".cif"))
    Run_Program("felvarin", 0, {quellix::system::Program_File_Argument(code + ".cif")}, true);
  else Dialog(Command_Converter);
  Update_File_Type_Menu();
}

void Select_Working_Directory() {
  Chooser_Request request;
  request.Directory = true;
  request.Title = "Select Working Directory";
  request.Start_Name = Selected_File.Working_Directory;
  const auto chosen = Choose(request);
  // A cancelled chooser leaves the directory, the selection and the settings untouched.
  if (!chosen) return;
  std::string directory = std::string(strings::Trim_Blanks_Tabs_CR_LF(*chosen));
  std::error_code error;
  std::filesystem::current_path(directory, error);
  // Working_Directory must end with the separator: "/data/run" becomes "/data/run/", while a name
  // that already ends with it stays as it is.
  if (!directory.empty() && directory.back() != S().Separator) directory += S().Separator;
  Selected_File.Working_Directory = directory;
  // The patterns are counted in the current directory, so this has to come after the change of
  // directory above.
  Update_File_Type_Menu();
  Status_Text(2, Display_Directory(directory));
  Write_Toolbar_Settings(" ");
}

// The directory is set only as the place the command starts in, not as an argument. If the setting
// yields no words, Run_Launcher_Command does nothing.
void Open_Terminal() {
  Launcher_Command command;
  command.Argv = Program_Words(S().Terminal);
  command.Directory = std::string(strings::Trim_Blanks_Tabs_CR_LF(Selected_File.Working_Directory));
  Run_Launcher_Command(command);
}

void Open_File_Manager() {
  Launcher_Command command;
  command.Argv = Program_Words(S().File_Manager);
  command.Directory = std::string(strings::Trim_Blanks_Tabs_CR_LF(Selected_File.Working_Directory));
  // The directory is added only behind a program name; with an empty vector it would become the
  // first word and be run as the program itself.
  if (!command.Argv.empty())
    command.Argv.push_back(
        quellix::system::Program_File_Argument(strings::Trim_Blanks_Tabs_CR_LF(Selected_File.Working_Directory)));
  Run_Launcher_Command(command);
}

void Edit_Results() {
  // Without a code the filter would be "*.*" and offer every file, so nothing is asked.
  if (Code().empty()) return;
  Chooser_Request request;
  request.Title = "Select Results Files";
  // For code "abc" the filter reads "Results Files|abc*.*|", so the chooser offers the files whose
  // names begin with the code.
  request.Filter = "Results Files|" + Code() + "*.*|";
  const auto chosen = Choose(request);
  if (!chosen) return;
  const std::filesystem::path path(*chosen);
  std::error_code error;
  // A bare name has no parent path and leaves the current directory alone.
  if (path.has_parent_path()) std::filesystem::current_path(path.parent_path(), error);
  Run_Editor(*chosen);
}

// The result says whether the number belongs to the help table, not whether the document opened;
// true ends the dispatch.
bool Help_Command(int id) {
  const Help_Entry* entry = Help_Entry_Of(id);
  if (entry == nullptr) return false;
  const std::string document = Help_Document(id);
  // A System value that is neither Windows nor macOS takes the Linux column.
  const Route route = Windows() ? entry->W : (Mac() ? entry->M : entry->L);
  switch (route) {
    case Route::Kit_Help: Kit_Help(document); break;
    // This call serves the opener route on all systems, Windows and Linux included.
    case Route::Opener: Open_Document_MacOS(document); break;
    case Route::Editor: Run_Editor(document); break;
  }
  return true;
}

}  // namespace

// An empty vector means that the program starts without a file, so callers can pass the result on
// without a check of their own.
std::vector<std::string> On_Code_With(const std::string& extension) {
  const std::string code = Code();
  if (code.empty() || !File_Exists(code + extension)) return {};
  return {quellix::system::Program_File_Argument(code + extension)};
}

// Looks for a sign near the top of the control file that a run can do without a data file. A file
// that cannot be opened gives false, and Run_Refinement then asks for data.
bool Control_File_Needs_No_Data(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  for (int n = 0; n < 5 && std::getline(in, line); ++n) {
    // Only the first 20 characters count, so a keyword further along the line is not seen.
    const std::string head = line.substr(0, 20);
    if (head.find("NPATT") != std::string::npos) return true;
    if (head.find("!Job") != std::string::npos) {
      std::string next;
      if (!std::getline(in, next)) return false;
      // The first number of the line after "!Job" decides: 2, 3 or -2 gives true, while 0, 1, -1
      // or a word that is no number lets the search go on.
      std::istringstream words(next);
      long long job = 0;
      if (words >> job && (job >= 2 || job <= -2)) return true;
      ++n;
    }
  }
  return false;
}

// Starts the refinement on the selected code. A data file is asked for only when none lies beside
// the control file and the control file does not show that it needs none; cancelling that question
// starts nothing.
void Run_Refinement() {
  const bool console = S().R_Tarncon;
  const std::string program = console ? "tarncon" : "tarnwin";
  if (Code().empty()) {
    Run_Program(program, 0, {}, console);
    Update_File_Type_Menu();
    return;
  }
  if (!File_Exists(Code() + ".pcr")) {
    Selected_File.Code.clear();
    Run_Program(program, 0);
    Update_File_Type_Menu();
    return;
  }
  const std::string code = Code();
  std::string data_file;
  // This only notes that some data file exists. Its name is not passed on: data_file stays empty
  // and the program gets the code alone.
  bool found = false;
  for (const char* ending : {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"})
    if (File_Exists(code + ending)) found = true;
  if (!found && !Control_File_Needs_No_Data(code + ".pcr")) {
    Chooser_Request request;
    request.Title = "Select data file";
    request.Filter = "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|";
    request.Start_Name = Selected_File.Data_File;
    const auto chosen = Choose(request);
    if (!chosen) return;
    // The refinement runs beside its control file, in the working directory: a data file of
    // another directory is named by its whole path (its bare name would not be found there).
    const std::filesystem::path path(*chosen);
    std::error_code error;
    // The directories are compared as places on disk, not as text, so a link to the current
    // directory counts as here. With /w current, /w/a.dat becomes "a.dat" while /d/a.dat keeps its
    // whole path. A failed comparison gives false and so also keeps the whole path.
    const bool here = !path.has_parent_path() ||
                      std::filesystem::equivalent(path.parent_path(), std::filesystem::current_path(error), error);
    Selected_File.Data_File = here ? path.filename().string() : path.string();
    data_file = Selected_File.Data_File;
  }
  // Names that begin with "-" or "+" go as "./name", never to be read as options.
  const std::string code_argument = quellix::system::Program_File_Argument(code),
                    data_argument = quellix::system::Program_File_Argument(data_file);
  std::vector<std::string> args{code_argument};
  if (console) {
    // The console form has fixed places, so the data place is never left out: without a chosen
    // file the code stands there again, as in "abc abc lprompt"; with one it reads "abc x.dat
    // lprompt".
    args = {code_argument, data_file.empty() ? code_argument : data_argument, "lprompt"};
  } else if (!data_file.empty()) {
    args.push_back(data_argument);
  }
  // The run is waited for while the launcher goes on (a window build stays open until its user
  // ends it); the programs that follow it then run on the file and in the folder of the run.
  Run_Launcher_Command_Then(Program_Command(program, Mode_Wait, args, console),
                            [file = Selected_File, directory = Current_Directory()] {
                              // By the time the run ends the user may have selected another file
                              // or directory, so both are kept here and put back at the end. The
                              // run's own selection was copied when the command was started.
                              const Selected_File_Type now = Selected_File;
                              const std::string here = Current_Directory();
                              std::error_code error;
                              // The follow-up routines take no file name, and Code() reads the
                              // global selection, so the run's file and directory have to be in
                              // place before any of them is called.
                              Selected_File = file;
                              std::filesystem::current_path(directory, error);
                              if (!Code().empty()) {
                                if (S().R_Fourier) Run_Fourier_Inputs();
                                if (S().R_Vs2006) View_In_Vistrell_2006(false);
                                if (S().R_Win) View_In_Vistrell(false);
                                if (S().R_Orx) View_In_Orrimex(false);
                                if (S().R_Vesta) View_In_VESTA(false);
                              }
                              // The user's selection and directory return before the menu is
                              // counted, so that the entries match the user's directory and not
                              // that of the run.
                              Selected_File = now;
                              std::filesystem::current_path(here, error);
                              Update_File_Type_Menu();
                            });
}

// Gives the full path of a help entry's document, or blank for a number outside the table. For
// 40074 that is wendral.chm in the help directory on Windows and wendral.html on the other
// systems.
std::string Help_Document(int id) {
  const Help_Entry* entry = Help_Entry_Of(id);
  if (entry == nullptr) return {};
  const char sep = S().Separator;
  // These three are answered before the general rule because their rows hold empty names, which
  // would give only the bare help directory.
  if (id == 40100) return S().Suite_Directory + "Html" + sep + "HELVOXc" + sep + "HELVOXC_news.txt";
  if (id == 40072) return S().Suite_Directory + "Html" + sep + "HELVOXc" + sep + "helvoxc.html";
  if (id == 40050) return S().Suite_Directory + "morvo_htman" + sep + "index.htm";
  const std::string name = Windows() ? entry->Document_W : entry->Document_Other;
  return (entry->In_Docs ? S().Docs_Directory : S().Help_Directory) + name;
}

// Each number ends in at most one place, as the first match returns: a type entry opens its
// chooser, a help entry its document, and the rest go to the switch. Numbers known nowhere are
// ignored without a message.
void Dispatch_Menu_Command(int id) {
  if (id < 40003 || id > 40140 || Is_Popup(id)) return;
  if (const File_Type_Entry* type = File_Type_Of_Command(id)) {
    Select_File_Of_Type(type->Filter);
    return;
  }
  if (Help_Command(id)) return;
  // The code is read once, before any case changes the selection; the viewer cases use it to
  // choose between a plain start and a view of the file.
  const std::string code = Code();
  switch (id) {
    case 40006: Run_On_Code("wsorbane", ".red", false, true); break;
    case 40007: Run_Program("quendel", 0); break;
    case 40102:
      // Windows uses a program of another name without a console; the other systems run the
      // console program. Both get the same .prv file.
      if (Windows()) Run_On_Code("wpravik06", ".prv", false, true);
      else Run_On_Code("pravik06", ".prv", true, true);
      break;
    case 40109:
      if (Windows()) Run_On_Code("wtreor90", ".inp", false, true);
      else Run_On_Code("treor90", ".inp", true, true);
      break;
    case 40118: Run_On_Code("sombrix", ".sat", true, true); break;
    case 40067: Run_On_Code("helvoxc", ".xtd", true, true); break;
    case 40069: Run_On_Code("helvoxcon", ".xtd", true, true); break;
    case 40120: Run_On_Code("varcosin", ".xtd", true, true); break;
    case 40125:
      Run_Program("trelvik", 0, {}, true);
      Update_File_Type_Menu();
      break;
    case 40115: Run_Program("quorvis", 0); break;
    case 40103: Run_Program("morvo", 0, On_Code_With(".pcr")); break;
    case 40119: Run_Newer_Editor(); break;
    case 40104: Run_Refinement(); break;
    case 40053: Run_On_Code("stavel", ".flts", true, true); break;
    case 40133: Run_On_Code("pelgrin", ".xtd", true, true); break;
    case 40108:
      if (!Windows())
        Show_Info_Box(
            "Sorry, this version of Vistrell does not work with Linux/MacOS!\nPlease use Vistrell 2006 instead.");
      else if (code.empty()) Run_Program("vistrell", 0);
      else View_In_Vistrell(true);
      break;
    case 40111:
      if (code.empty()) Run_Program("vistrell-2006", 0);
      else View_In_Vistrell_2006(true);
      break;
    case 40107:
      if (code.empty()) Run_Program("orrimex", 0);
      else View_In_Orrimex(true);
      break;
    case 40105:
      if (code.empty()) Run_Program("lunmaris", 0);
      else View_In_Lunmaris(true);
      break;
    case 40101: Run_On_Code("wdraskel", ".xtd", false, true); break;
    case 40110: Run_On_Code("gwendral", ".smb", false, true); break;
    case 40113: Run_Program("helvox", 0); break;
    case 40117:
    case 40112:
    case 40114: {
      // The numbers do not follow the tools' order: 40117 is tool 0, 40112 tool 1 and 40114 tool
      // 2.
      const int n = id == 40117 ? 0 : (id == 40112 ? 1 : 2);
      // The bound keeps the index within the defined tools: with one tool defined only 40117
      // starts anything.
      if (n < S().Tools_Defined) Run_Program(S().Tools[n].Command, 0);
      break;
    }
    case 40116:
      if (code.empty()) Run_Program(S().VESTA, 0);
      else View_In_VESTA(true);
      break;
    case 40139: Run_Maximum_Entropy(); break;
    case 40132: Run_Converter(); break;
    case 40123: Run_On_Code("mFelvarin", ".mcif", true, true); break;
    case 40124: Run_On_Code("brennic", ".xtd", true, true); break;
    case 40043: Select_Working_Directory(); break;
    case 40055:
      Clear_Selected_File();
      // Counted after the clearing, so the menu shows the state the clearing leaves behind.
      Update_File_Type_Menu();
      break;
    case 40005:
      Select_Suite_File();
      Write_Toolbar_Settings(" ");
      break;
    // Only the flag is raised; no window is closed here and the call returns as usual.
    case Command_Exit: Exit_Flag = 1; break;
    case Command_Settings:
    case Command_Dimensions:
    case Command_Buffer_File:
    case Command_Run_Script:
    // The number itself is handed on, so one hook can tell these dialogs apart.
    case Command_About: Dialog(id); break;
    case 40003: Run_Editor(Selected_File.File_Name); break;
    case 40011: Open_Terminal(); break;
    case 40122: Open_File_Manager(); break;
    case 40136: Edit_Results(); break;
    case 40106: Run_Browser(Calculator_Home_Page); break;
    case 40016: Run_Browser(Suite_News_Page); break;
    case 40013: Run_Browser(Suite_Download_Page); break;
    default: break;
  }
}

}  // namespace tarnvale::launcher
