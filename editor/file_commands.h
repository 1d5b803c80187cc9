// The editor's file commands over the control-file model: new model, open, load, reload, close,
// save, save as, print, the run files of the Editor menu, the unsaved copy, the refinement run,
// the irreducible-representation front end and the user tools, the external-change watch and the
// texts of the status bar. The model's reader and writer take a few fields in another form than
// the editor's dialogs; Finish_Model_After_Read and Prepare_Model_For_Write convert them.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnvale::editor {

// Every model field to its default, every file name blank; the run arrays are allocated first
// when they are not yet.
void Reset_PCR_Model();

// After a successful read: signed Nba for the dialogs, refinement codes decoded and composed.
void Finish_Model_After_Read();
// The codes of the model as a run derives them from the file written: Nvk halved for phases
// whose vectors come with their opposites (the constraints add them again), the automatic
// constraints (by the file's own Aut), the codes decoded, and in a file without Aut the codes
// ticked since its reading numbered: in a refinement the numbering closed as the automatic
// numbering closes it (the numbers of a file as read stay), in a search or a file that refines
// nothing after the file's highest number.
void Derive_Model_Codes();
// Before a write: unsigned Nba, the codes derived. The model keeps the file's Aut and Pcr, so
// that a save without an edit writes the model read: the same parameters, codes and constraints.
void Prepare_Model_For_Write();
// Writes the model as code.pcr through the control-file writer, keeping the editor's form of the
// model afterwards. Reports a failed write ("Error writing the PCR file: " and the reason) and
// returns false; the file on disk is then the previous one.
bool Write_Model_As(const std::string& code);

// Asks to save a model whose control-file text changed since it was read, begun or written;
// runs Save on Yes. With cancel the question also offers Cancel: false when the user chose it,
// or chose Yes and the model was not saved (what asked should then not go on).
bool Offer_To_Save_Changes(bool cancel = false);
// The model's control-file text now, kept as the one with nothing to save.
void Remember_Clean_Model();

void New_Control_File();
// The control file of a name given on the command line or by a chooser: the directory kept, the
// extension cut after the last "."; then Load.
void Open_Named_Control_File(const std::string& name);
void Open_Control_File();
// True when the model was read without error.
bool Load_Control_File();
bool Reload_Control_File();
void Close_Control_File();
bool Save_Control_File();
bool Save_Control_File_As();
void Print_File();
void Update_View_Menu();
// The run files for the code: names matching code*.extension beside the control file, sorted.
std::vector<std::string> Matching_Run_Files(const std::string& extension);
void View_Run_File(const std::string& extension);
void Edit_Unsaved_Copy();
// The argument vector of a refinement run: program, bare code and, when given, bare data name.
std::vector<std::string> Refinement_Command(const std::string& run_name, const std::string& data_name);
void Run_Refinement();
void Start_Wendral();
// Words of a command line: blanks separate, double quotes group (and are dropped).
std::vector<std::string> Split_Command_Words(const std::string& command);
// Starts every user tool of that menu entry without waiting. True when one was found.
bool Run_User_Tools(int menu_id);
// Offers to reload a control file that another program rewrote.
void Watch_Control_File();
// The five parts of the status bar.
std::array<std::string, 5> Status_Bar_Texts();
// The picture of the run: code.png, else code.bmp, else blank.
std::string Run_Picture_File();

// Structure imports into a new model.
enum class Import_Kind { SHELX, CIF, XTD };
// Imports the chosen structure file (a changed model is offered for saving first). The model is
// named after the file; when a control file of that name exists the user is asked before it may
// be replaced, and on No the model stays unnamed. True when the import succeeded; a failure is
// shown in an error box.
bool Import_Structure_File(Import_Kind kind, const std::string& chosen);
// The controls after an import or the template: enabled when the model has a pattern and a phase.
void Apply_Import_Rule();

// Menu entries of the Editor submenu by run-file extension.
struct View_Entry {
  const char* Extension;
  int Menu_Id;
};
inline constexpr std::array<View_Entry, 16> View_Entries{{{"pcr", 40023},
                                                          {"dat", 40029},
                                                          {"irf", 40010},
                                                          {"shp", 40011},
                                                          {"cor", 40019},
                                                          {"mic", 40030},
                                                          {"out", 40025},
                                                          {"sym", 40032},
                                                          {"bac", 40026},
                                                          {"sum", 40024},
                                                          {"sub", 40027},
                                                          {"hkl", 40028},
                                                          {"int", 40031},
                                                          {"atm", 40033},
                                                          {"dis", 40034},
                                                          {"inp", 40035}}};

}  // namespace tarnvale::editor
