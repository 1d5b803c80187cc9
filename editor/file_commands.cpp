#include "file_commands.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "codes/refinement_codes.h"
#include "codes/symmetry_constraints.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_reader.h"
#include "pcr/pcr_writer.h"
#include "pcr/structure_import.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "system/paths.h"
#include "base/run_units.h"

namespace tarnvale::editor {

namespace fs = std::filesystem;

namespace {

const char* const File_Missing = "The required input file wasn't found";

bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

void Set_Controls(bool on) {
  if (Hooks.Set_File_Menu_State) Hooks.Set_File_Menu_State(on);
  if (Hooks.Set_Main_Buttons_State) Hooks.Set_Main_Buttons_State(on);
}

void Refresh() {
  if (Hooks.Refresh_Main_Window) Hooks.Refresh_Main_Window();
}

void Restore_Picture() {
  Editor.Picture_File.clear();
  if (Hooks.Restore_Picture) Hooks.Restore_Picture();
}

// Nba of the patterns whose file gave it negative, turned between the signed and unsigned form.
void Flip_Negative_Nba() {
  for (int i = 1; i <= std::min(PCR.NPATT, PCR_Max_Patterns); ++i) {
    PCR_Pattern_Type& p = PCR_Patterns[i];
    if (p.Nba_Sign == -1) p.Nba = -p.Nba;
  }
}

namespace {

// The data file that the files comment of a control file names ("! Files => DAT-file: pnma_x.dat,
// PCR-file: pnma_x_start", written by the refinement after its run on that file), among its
// first lines; empty when it names none.
std::string Files_Comment_Data_File(const std::string& pcr) {
  std::ifstream in(pcr);
  const std::string key = "! Files => DAT-file:";
  std::string line;
  for (int n = 0; n < 5 && std::getline(in, line); ++n) {
    if (line.rfind(key, 0) != 0) continue;
    const std::string rest = line.substr(key.size());
    return std::string(quellix::strings::Trim_Blanks_Tabs_CR_LF(rest.substr(0, rest.find(','))));
  }
  return {};
}

}  // namespace

// Reads code.pcr into the model; reports and returns false when the reader stopped on a fault.
bool Read_Model(const std::string& code) {
  Reset_PCR_Model();
  Data_File(0) = code;
  // The reader asks for the data file of a single-pattern file when none is named; the editor
  // takes the reader's own default answer, the code: without its folder, the data file beside the
  // control file, as a run in that folder names it.
  Data_File(1) = Cut_After_Last_Separator(code, Editor.Dir_Separator);
  Run_Error = false;
  Run_Error_Message.clear();
  quellix::strings::FindFMT_Error_Code = 0;
  Open_Run_File(run_file::Control);
  const Step_Status read = Run_Error ? Step_Status::Run_Error : Read_PCR_File();
  quellix::system::Close_Unit(Control_Unit);
  if (read == Step_Status::Run_Error) {
    Show_Error(Run_Error_Message.substr(0, Run_Error_Message_Length));
    return false;
  }
  if (read == Step_Status::Format_Error) {
    std::string text;
    const auto& messages = quellix::strings::FindFMT_Messages;
    for (int i = 0; i < messages.Count; ++i) {
      std::string line = messages.Lines[i].substr(0, 132);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (i > 0) text += '\r';
      text += line;
    }
    Show_Error(text.substr(0, 800));
    return false;
  }
  // A single-pattern file names its data file only in its files comment: kept for the comment
  // the editor writes, which would otherwise name the code.
  if (PCR.NPATT == 1 && PCR.Single_Pattern_Form) {
    const std::string data = Files_Comment_Data_File(code + ".pcr");
    const std::size_t dot = quellix::system::Extension_Point(data);
    if (!data.empty()) {
      Data_File(1) = dot == std::string::npos ? data : data.substr(0, dot);
      Data_Ext(1) = dot == std::string::npos ? std::string() : data.substr(dot);
    }
  }
  return true;
}

// A read that failed leaves no half-read model behind that a later Close or Run would write over
// the file: the model is reset and no file is open.
void Drop_Failed_Model() {
  Reset_PCR_Model();
  PCR.NPATT = 0;
  PCR.Nph = 0;
  Editor.Code_File.clear();
  Editor.Saved = false;
  Editor.Changed = false;
  Editor.Disk_Stamp = {};
  Set_Controls(false);
  Refresh();
  Restore_Picture();
}

std::string Code_Directory() {
  const std::string dir = Directory_Part(Editor.Code_File, Editor.Dir_Separator);
  return dir.empty() && !Editor.Code_File.empty() && Editor.Code_File[0] == Editor.Dir_Separator ? "/" : dir;
}

}  // namespace

void Reset_PCR_Model() {
  if (!Run_Array_State.Allocated) {
    Read_Dimensions_File();
    Allocate_Dynamic_Arrays(PCR.NPATT);
  }
  PCR = PCR_Control_Type{};
  for (PCR_Pattern_Type& p : PCR_Patterns) p = PCR_Pattern_Type{};
  Init_PCR_Defaults();
  for (std::string& name : Shell_Files.Names) name.clear();
  for (std::string& ext : Shell_Files.Data_Extensions) ext.clear();
  for (std::string& name : Shell_Files.Open_Names) name.clear();
}

void Finish_Model_After_Read() {
  Flip_Negative_Nba();
  Decode_Refinement_Codes();
  Compose_Refinement_Codes();
}

void Derive_Model_Codes() {
  for (int k = 1; k <= std::min(PCR.Nph, PCR_Max_Phases); ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    if (ph.Nvk_Negative == 'Y') ph.Nvk /= 2;
  }
  Apply_Symmetry_Constraints();
  // "Biso -> BAniso" (a kind the atoms pages store) is carried out by the automatic constraints;
  // a file without them gets its betas here, as the editor always made them.
  if (!PCR.Aut) Turn_Biso_Into_Betas_Asked();
  Decode_Refinement_Codes();
  // A file that numbers its parameters itself (Aut 0) keeps its numbers and its constraints. The
  // numbers of a refinement run from 1 to its count without a hole (a hole stops the run): the
  // automatic numbering, which leaves such numbers as they are, gives what the dialogs ticked the
  // numbers left free and closes the holes an untick or a deletion left. A search takes its
  // parameters from its limits and a count of 0 refines nothing: their numbers stay, and a tick
  // takes the number after the highest.
  if (!PCR.Aut && quellix::strings::FindFMT_Error_Code == 0) {
    if (std::abs(PCR.Cry) < 2 && PCR.Num_Refined > 0) Number_Free_Codes(Maximum_Lcode);
    else Number_New_Codes(Maximum_Lcode);
  }
}

void Prepare_Model_For_Write() {
  Flip_Negative_Nba();
  Derive_Model_Codes();
}

bool Write_Model_As(const std::string& code) {
  Data_File(0) = code;
  Run_Error = false;
  Run_Error_Message.clear();
  Prepare_Model_For_Write();
  const bool written = Write_PCR_File_Named(code + ".pcr");
  // The dialogs go on with the signed form.
  Flip_Negative_Nba();
  Data_File(0) = Editor.Code_File;
  if (!written) {
    Show_Error("Error writing the PCR file: " + Run_Error_Message);
    // Named here: the kit's box of failed writes does not show it again.
    quellix::system::Write_Failures_Named = quellix::system::Write_Failures().size();
    Run_Error = false;
    return false;
  }
  return true;
}

namespace {

// The control-file text of the model as it stands, as Save would write it (the model's own
// form: the writer's normalising of the layout is not kept).
std::string Model_Text() {
  const bool single = PCR.Single_Pattern_Form;
  std::string text = PCR_File_Text();
  PCR.Single_Pattern_Form = single;
  return text;
}

}  // namespace

void Remember_Clean_Model() { Editor.Clean_Text = Model_Text(); }

bool Offer_To_Save_Changes(bool cancel) {
  if (!Editor.Changed || Model_Text() == Editor.Clean_Text) return true;
  const std::string question = "The control file was changed.\r\nSave the changes?";
  const int answer = Hooks.Ask_Save_Changes ? Hooks.Ask_Save_Changes(question, cancel) : (Ask_Yes_No(question) ? 1 : 2);
  if (answer == 3 && cancel) return false;
  if (answer == 1) return Save_Control_File() || !cancel;
  return true;
}

void New_Control_File() {
  Offer_To_Save_Changes();
  Editor.Saved = false;
  Editor.Changed = false;
  Editor.New_Model = true;
  Editor.Code_File.clear();
  Reset_PCR_Model();
  Data_File(1).clear();
  PCR.Title = "COMM ";
  PCR.NPATT = 0;
  PCR.Nph = 0;
  PCR.Single_Pattern_Form = true;
  PCR.Pcr = 1;
  PCR.Aut = true;
  Remember_Clean_Model();
  Set_Controls(true);
  Refresh();
  Restore_Picture();
}

void Open_Named_Control_File(const std::string& name) {
  Editor.Last_Directory = Directory_Part(name, Editor.Dir_Separator);
  Editor.Code_File = Cut_Before_Last_Dot(name);
  Load_Control_File();
}

void Open_Control_File() {
  const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Open);
  if (!chosen) return;
  Offer_To_Save_Changes();
  Open_Named_Control_File(*chosen);
}

bool Load_Control_File() {
  Editor.Saved = false;
  Editor.Changed = false;
  Editor.New_Model = false;
  Editor.Disk_Stamp = {};
  if (Editor.Code_File.empty()) return false;
  const std::string file = Editor.Code_File + ".pcr";
  if (!Exists(file)) {
    Show_Error(File_Missing);
    Editor.Code_File.clear();
    return false;
  }
  Editor.Disk_Stamp = File_Disk_Stamp(file);
  if (!Read_Model(Editor.Code_File)) {
    Drop_Failed_Model();
    return false;
  }
  Finish_Model_After_Read();
  Remember_Clean_Model();
  Set_Controls(true);
  Update_View_Menu();
  Refresh();
  Editor.Picture_File = Run_Picture_File();
  return true;
}

bool Reload_Control_File() {
  Editor.Saved = false;
  Editor.Changed = false;
  if (Editor.Code_File.empty()) return false;
  if (!Exists(Editor.Code_File + ".pcr")) {
    Show_Error(File_Missing);
    Drop_Failed_Model();
    return false;
  }
  if (!Read_Model(Editor.Code_File)) {
    Drop_Failed_Model();
    return false;
  }
  Finish_Model_After_Read();
  Remember_Clean_Model();
  if (Hooks.Set_File_Menu_State) Hooks.Set_File_Menu_State(true);
  Update_View_Menu();
  Refresh();
  return true;
}

void Close_Control_File() {
  if (!Editor.Saved && (!Editor.Code_File.empty() || Editor.New_Model)) Save_Control_File();
  Editor.Saved = false;
  Editor.Changed = false;
  Editor.Code_File.clear();
  Reset_PCR_Model();
  PCR.NPATT = 0;
  PCR.Nph = 0;
  PCR.Pcr = 1;
  PCR.Aut = true;
  Set_Controls(false);
  Refresh();
  Restore_Picture();
}

bool Save_Control_File() {
  if (Editor.Code_File.empty()) {
    const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Save);
    if (!chosen) return false;
    Editor.Code_File = Cut_Before_Last_Dot(*chosen);
  }
  if (!Write_Model_As(Editor.Code_File)) return false;
  Editor.Saved = true;
  Editor.Changed = false;
  Remember_Clean_Model();
  Editor.Disk_Stamp = File_Disk_Stamp(Editor.Code_File + ".pcr");
  return true;
}

bool Save_Control_File_As() {
  const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Save);
  // A cancelled chooser writes nothing.
  if (!chosen) return false;
  Editor.Last_Directory = Directory_Part(*chosen, Editor.Dir_Separator);
  Editor.Code_File = Cut_Before_Last_Dot(*chosen);
  bool written = false;
  if (!Editor.Code_File.empty()) {
    written = Write_Model_As(Editor.Code_File);
    if (written) {
      // The model now equals the file written: nothing is left to offer for saving.
      Editor.Saved = true;
      Editor.Changed = false;
      Remember_Clean_Model();
      Editor.Disk_Stamp = File_Disk_Stamp(Editor.Code_File + ".pcr");
    }
  }
  Refresh();
  return written;
}

void Print_File() {
  const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Print);
  if (!chosen || !Exists(*chosen)) return;
  if (!Hooks.Print_Text_File || !Hooks.Print_Text_File(*chosen))
    Show_Error("The file could not be printed: " + *chosen);
}

std::vector<std::string> Matching_Run_Files(const std::string& extension) {
  std::vector<std::string> names;
  if (Editor.Code_File.empty()) return names;
  const std::string dir = Code_Directory();
  const std::string stem = Cut_After_Last_Separator(Editor.Code_File, Editor.Dir_Separator);
  const std::string suffix = "." + extension;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir.empty() ? fs::path(".") : fs::path(dir), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= stem.size() + suffix.size() && name.compare(0, stem.size(), stem) == 0 &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0 && entry.is_regular_file(ec)) {
      names.push_back(dir.empty() ? name : (fs::path(dir) / name).string());
    }
  }
  std::sort(names.begin(), names.end());
  if (names.size() > 10) names.resize(10);
  return names;
}

void Update_View_Menu() {
  if (!Hooks.Set_Menu_Entry_State) return;
  for (const View_Entry& entry : View_Entries) {
    Hooks.Set_Menu_Entry_State(entry.Menu_Id, !Matching_Run_Files(entry.Extension).empty());
  }
}

namespace {

void Show_Text_File(const std::string& file) {
  if (Editor.Editor_Command.empty()) {
    if (Hooks.Edit_Text_File) Hooks.Edit_Text_File(file);
    return;
  }
  if (!Start_Program({Editor.Editor_Command, quellix::system::Program_File_Argument(file)}, "", true)) {
    Show_Error("The text editor could not be started: " + Editor.Editor_Command);
  }
}

}  // namespace

void View_Run_File(const std::string& extension) {
  const std::vector<std::string> names = Matching_Run_Files(extension);
  Show_Text_File(names.empty() ? std::string() : names.front());
}

void Edit_Unsaved_Copy() {
  // A private directory of its own, so that no file of the working directory is overwritten.
  std::string dir = (fs::temp_directory_path() / "morvo-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) {
    Show_Error("No temporary directory for the unsaved copy");
    return;
  }
  const std::string code = (fs::path(dir) / "Unsaved").string();
  if (Write_Model_As(code)) Show_Text_File(code + ".pcr");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

std::vector<std::string> Refinement_Command(const std::string& run_name, const std::string& data_name) {
  std::string program = Editor.Refinement_Program.empty() ? std::string("tarncon") : Editor.Refinement_Program;
  // A bare program name is taken from the suite's directory when it is there (its own folder or
  // its bin/ folder), else from the search path.
  if (program.find('/') == std::string::npos && !Editor.Suite_Dir.empty()) {
    const std::string found = quellix::system::Suite_Program_Path(Editor.Suite_Dir, program);
    if (quellix::system::Executable_File(found)) program = found;
  }
  std::vector<std::string> argv{
      program, quellix::system::Program_File_Argument(Cut_After_Last_Separator(run_name, Editor.Dir_Separator))};
  if (!data_name.empty())
    argv.push_back(quellix::system::Program_File_Argument(Cut_After_Last_Separator(data_name, Editor.Dir_Separator)));
  return argv;
}

void Run_Refinement() {
  std::string run_name = Editor.Code_File;
  if (run_name.empty()) {
    const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Run);
    if (!chosen) return;
    run_name = Cut_Before_Last_Dot(*chosen);
  } else if (!Editor.Saved) {
    // The run reads the file on disk: it must hold the model as it stands.
    if (!Save_Control_File()) return;
  }
  std::string data_name;
  if (PCR.Single_Pattern_Form && !Exists(run_name + ".dat") && !Exists(run_name + ".int") &&
      !Exists(run_name + ".csv")) {
    if (std::abs(PCR_Patterns[1].Job) <= 1) {
      const std::optional<std::string> chosen = Choose_File(Chooser_Kind::Run_Data);
      if (chosen) data_name = Cut_Before_Last_Dot(*chosen);
    }
  }
  const std::vector<std::string> argv = Refinement_Command(run_name, data_name);
  if (!Start_Program(argv, Directory_Part(run_name, Editor.Dir_Separator), true)) {
    const std::string missing = quellix::system::Suite_Or_Search_Path_Missing(Editor.Suite_Dir, argv[0]);
    Show_Error("The refinement program could not be started: " + (missing.empty() ? argv[0] : missing));
  }
  if (Ask_Yes_No("Re-load PCR File?")) {
    if (Editor.Code_File.empty()) Editor.Code_File = run_name;
    Load_Control_File();
  }
  Update_View_Menu();
}

void Start_Wendral() {
  std::string program = "gwendral";
  if (!Editor.Suite_Dir.empty()) {
    const std::string found = quellix::system::Suite_Program_Path(Editor.Suite_Dir, program);
    if (quellix::system::Executable_File(found)) program = found;
  }
  if (!Start_Program({program}, "", false)) {
    const std::string missing = quellix::system::Suite_Or_Search_Path_Missing(Editor.Suite_Dir, program);
    Show_Error("The program could not be started: " + (missing.empty() ? program : missing));
  }
}

std::vector<std::string> Split_Command_Words(const std::string& command) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (const char c : command) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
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

bool Run_User_Tools(int menu_id) {
  bool found = false;
  for (int k = 1; k <= Editor.N_User_Tools; ++k) {
    const User_Tool_Type& tool = Editor.User_Tools[k];
    if (tool.Menu_Id != menu_id) continue;
    found = true;
    const std::vector<std::string> argv = Split_Command_Words(tool.Command);
    if (!argv.empty()) Start_Program(argv, "", false);
  }
  return found;
}

void Watch_Control_File() {
  if (Editor.Code_File.empty()) return;
  const Disk_Stamp_Type disk = File_Disk_Stamp(Editor.Code_File + ".pcr");
  if (disk[0] < 1 || Editor.Disk_Stamp[0] < 1) return;
  bool ask = false;
  bool differ = false;
  for (std::size_t i = 1; i < 7; ++i) {
    if (disk[i] == Editor.Disk_Stamp[i]) continue;
    differ = true;
    if (disk[i] < Editor.Disk_Stamp[i]) return;
    ask = true;
    break;
  }
  if (!differ) {
    if (disk[0] == Editor.Disk_Stamp[0]) return;
    ask = true;
  }
  if (!ask) return;
  const bool reload = Ask_Yes_No(
      "The PCR File was modified by external program"
      "\r\n"
      "Re-load PCR File?");
  Editor.Disk_Stamp = disk;
  if (reload) {
    Load_Control_File();
    Editor.Disk_Stamp = disk;
  }
}

std::array<std::string, 5> Status_Bar_Texts() {
  using quellix::system::Write_Format;
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const auto count = [](int n) { return n > 99 ? std::string("**") : Write_Format("(I2)", n); };
  return {
      Editor.Code_File.empty() ? std::string(" ") : Editor.Code_File, "Profiles: " + count(PCR.NPATT),
      "Phases: " + count(PCR.Nph),
      Write_Format("(I2,A1,I2,A1,I4)", t.tm_mday, std::string("/"), t.tm_mon + 1, std::string("/"), t.tm_year + 1900),
      Write_Format("(I2,A1,I2,A1,I2)", t.tm_hour, std::string(":"), t.tm_min, std::string(":"), t.tm_sec)};
}

bool Import_Structure_File(Import_Kind kind, const std::string& chosen) {
  Offer_To_Save_Changes();
  std::string code = Cut_Before_Last_Dot(chosen);
  Import_Error_Message.clear();
  bool ok = false;
  switch (kind) {
    case Import_Kind::SHELX: ok = Import_SHELX_File(code); break;
    case Import_Kind::CIF: ok = Import_CIF_File(code); break;
    case Import_Kind::XTD: ok = Import_XTD_File(chosen); break;
  }
  if (!ok) {
    Show_Error(Import_Error_Message.empty() ? "The structure file could not be imported: " + chosen
                                            : Import_Error_Message);
    return false;
  }
  if (kind == Import_Kind::CIF && !Import_Warning_Message.empty()) Show_Info(Import_Warning_Message);
  Editor.Saved = false;
  Editor.Changed = true;
  Editor.New_Model = true;
  Editor.Code_File = kind == Import_Kind::XTD ? Cut_Before_Last_Dot(chosen) : code;
  if (Exists(Editor.Code_File + ".pcr") && !Ask_Yes_No("The file " + Editor.Code_File +
                                                       ".pcr exists."
                                                       "\r\n"
                                                       "Replace it with the imported model when saving?")) {
    Editor.Code_File.clear();
  }
  Data_File(0) = Editor.Code_File;
  Apply_Import_Rule();
  return true;
}

void Apply_Import_Rule() {
  if (PCR.NPATT >= 1 && PCR.Nph >= 1) {
    Set_Controls(true);
    Refresh();
  }
}

std::string Run_Picture_File() {
  if (Editor.Code_File.empty()) return {};
  if (Exists(Editor.Code_File + ".png")) return Editor.Code_File + ".png";
  if (Exists(Editor.Code_File + ".bmp")) return Editor.Code_File + ".bmp";
  return {};
}

}  // namespace tarnvale::editor
