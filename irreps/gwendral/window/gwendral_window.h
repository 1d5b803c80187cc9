// The irreps front end's window: menu 30001, tool bar 30101, the status bar and dialog 101 (the
// input of the irreducible-representation program) as the main window's content; the .smb file
// saved and opened, the run of wendral and the result views.
#pragma once

#include <string>
#include <vector>

namespace gwendral::window {

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Main_Dialog = 101;
inline constexpr int Kvec_Template = 102;
inline constexpr int Atom_Template = 103;
inline constexpr int Kvec_Grid = 1007, Atom_Grid = 1013, Atom_Spinner = 1020, Code_Field = 1002, Directory_Field = 1022;

inline constexpr int Cmd_Run = 40002, Cmd_Help = 40003, Cmd_Exit = 40004, Cmd_New = 40005, Cmd_Open = 40006,
                     Cmd_Bsr_Files = 40007, Cmd_Save = 40008, Cmd_Save_As = 40009, Cmd_Tv_Files = 40010,
                     Cmd_File_Exit = 40011, Cmd_View_Bsr = 40012, Cmd_Edit_Input = 40102;

void Register_Resources();
// The command line: the code with directory and the file code of the file named first.
void Read_Front_End_Command_Line(const std::vector<std::string>& args);
void Open_Front_End_Window();
void Put_Smb_Data();
// The dialog into Smb_Input with its checks (error boxes); the error mark tells the outcome.
void Get_Smb_Data();
void Update_Atom_Rows(int field);
void Choose_Smb_File();
void Choose_Working_Directory();
// Reads the file of the code with directory into the dialog (boxes for its messages).
void Read_Smb_File();
void Write_Smb_File();
void Write_Smb_File_As();
// Runs [suite directory/program, code] hidden in the working directory and waits; false (after
// its box) when the run wrote no listing or left an older one.
bool Run_Wendral(const std::string& program);
void View_Result_File(const std::string& extension);
void Front_End_Command(int command);
// The file last shown in the text-editor window.
std::string Last_Viewed_File();
int Gwendral_Main(int argc, char** argv);

}  // namespace gwendral::window
