// The input of one draskel run as the bond-valence front end keeps it (BV_Input), its keyword
// structure file <code>.xtd with the bond-valence instructions (reader and writer), the import of
// a CIF into such a file, the codes taken from a file name and the argument vectors of the runs. Nothing here uses the window kit: the
// boxes the window would show are collected in Messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "messages/queued_boxes.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"
#include "system/toolbar_settings.h"

namespace wdraskel {

struct BV_Input_Type {
  std::string Code_With_Directory;  // [150] the chosen name without extension
  std::string File_Code;            // [150] its part after the last directory separator
  std::string Working_Directory;    // [256]
  std::string Title;                // [80]
  std::string Cell_Text;            // [130]
  std::string Spg_Text;             // [80]
  bool Operator_Mode = false;       // the group came as symmetry operators
  quellix::metrics::Cell_Type Cell;
  quellix::spacegroups::Spg_Type SpG;
  quellix::atoms::Atom_List_Type Atoms;
  quellix::structures::File_Lines_Type Lines;
  int Atom_Count = 0;
  std::vector<std::string> Atom_Texts;  // [130] each
  int Distances = 0, Restraints = 0, Soft_BVS = 0, Percolation = 0;
  int Map_Kind = 3;   // 1 bond-valence map, 2 energy landscape, 3 none
  int Ascii_Map = 1;  // 1 none, 2 "x,y,z,Energy", 3 the Fourier program's format
  std::string Map_Text, Distance_Limits, Tolerance, Restraint_Limits, Percolation_Text, Restraints_File;
  int BV_Count = 0;
  bool BV_List = false;
  std::vector<std::string> BV_Texts;  // [80] each
  int Orx_Count = 0;
  bool Orx_List = false;
  std::vector<std::string> Orx_Texts;  // [80] each
  // draskel's lines that the dialog does not show (BVELPAR parameters, VDIST), kept as read so
  // that a save writes them back.
  std::vector<std::string> Kept_Lines;
  int Error_Mark = 0;
};

inline BV_Input_Type BV_Input;

// The boxes the window shows after a call, in their order.
inline std::vector<quellix::messages::Queued_Box> Messages;

// Largest counts of the dialog's grids: atoms, bond-valence parameters, viewer commands.
inline constexpr int Max_Atom_Rows = 10000;
inline constexpr int Max_List_Rows = 15;

void Reset_BV_Data();

// The codes of a chosen name: the code with directory is the name up to the last "." of its
// file part (the whole name when that has none), the file code its part after the last
// directory separator ("/" or "\").
void Set_Codes_From_Name(std::string_view name);
// The first argument as the file name; an argument without "." in its file part names nothing.
void Read_Front_End_Command_Line(const std::vector<std::string>& args);

// Reads <code with directory>.xtd: the directory of the code becomes the current directory
// first, so that the file read is the one tested. False (with an error box) when it is missing
// or unreadable.
bool Load_BV_File();
// Reads <file code>.xtd of the current directory into BV_Input.
bool Read_BV_File();
// The lines Write_BV_File puts in the file.
std::vector<std::string> BV_File_Lines();
// Writes <file code>.xtd in the current directory; false (with an error box) when it cannot.
bool Write_BV_File();
// Save as with a chosen name: an empty name (a cancelled chooser) writes nothing.
bool Write_BV_File_As(std::string_view chosen);
// Import of the chosen CIF: writes <code>_xtd.xtd and makes it the current file. An empty name
// (a cancelled chooser) changes nothing.
bool Import_CIF_File(std::string_view chosen);

// [suite directory + "draskel", code, "dummy"], inside the settings' console prefix when visible.
// The settings are the suite's tarnbar.set as quellix::system::Load_Toolbar_Settings reads it
// (the file also gives the VESTA program).
std::vector<std::string> Draskel_Command(const quellix::system::Toolbar_Settings_Type& settings,
                                         const std::string& code, bool visible);
// [VESTA path without its quotes, code + "_str.vesta"].
std::vector<std::string> Vesta_Command(const std::string& vesta, const std::string& code);
// The code a run uses: the file code, else the code with directory.
std::string Run_Code();

}  // namespace wdraskel
