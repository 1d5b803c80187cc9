// The input of the irreducible-representation program as the irreps front end keeps it
// (Smb_Input), the .smb file's writer with its sublattice grouping and irreps block, its reader,
// and the codes of a file name. Nothing here uses the window kit: the boxes the window shows are
// returned as messages.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "system/one_based.h"

namespace gwendral {

inline constexpr int Max_Smb_Atoms = 10;

struct Smb_Atom {
  std::string Label;  // [4]
  quellix::Vec3f X{};
};

struct Smb_Input_Type {
  std::string Code_With_Directory;  // [150] path and name without extension
  std::string File_Code;            // [150] name of the input files without extension
  std::string Working_Directory;    // [150]
  std::string Title;                // [80]
  std::string Spg_Text;             // [80] symbol, number, or generators separated by ";"
  quellix::Vec3f Kvec{};
  std::string Zone_Label;  // [2]
  int Polar = 1;           // 1 polar vectors, 0 axial vectors
  int Cell = 0;
  int Sublattice = 0;
  int Full = 0;
  int Extended = 0;
  int Short_Output = 1;
  int Atom_Count = 0;                               // 0..10
  quellix::Slots<Smb_Atom, Max_Smb_Atoms> Atoms{};  // 1-based
  bool Error_Mark = false;
  // A LITTLE_GROUP block of irreps the file gave in place of the database's, its lines as read,
  // and the space-group text and k of the file it came with: a save writes it back while neither
  // database box is ticked and the group and k are still those.
  std::vector<std::string> Given_Irreps;
  std::string Given_Irreps_Spg;
  quellix::Vec3f Given_Irreps_Kvec{};
};
extern Smb_Input_Type Smb_Input;

// Error mark cleared, texts, codes and atoms blank, no irreps block of a file, polar vectors,
// k = 0; the full, extended, short-output and sublattice flags keep their values.
void Reset_Smb_Data(Smb_Input_Type& input);

// The lines of the .smb file. `database_directory` (with its final separator) and `loaded` are
// passed to the irreps-block writer when the full or extended flag is set; when it writes no
// block the warning line stands in its place, and `block_error` names the cause when an error
// kept it from writing one (empty otherwise). Without either flag the LITTLE_GROUP block the file
// read gave is written back as read, while the space group and k are those it came with.
std::vector<std::string> Smb_File_Lines(const Smb_Input_Type& input, std::string_view database_directory, bool& loaded,
                                        std::string& block_error);

// Writes trim(file code) + ".smb" in the current directory. False when the file cannot be
// written (`block_error` is then that message).
bool Write_Smb_File(const Smb_Input_Type& input, std::string_view database_directory, bool& loaded,
                    std::string& block_error);

// Codes of a chosen or given file name: the code with directory up to the file name's last "."
// (the whole name without one), the file code the part after the last directory separator.
void Set_Codes_From_Name(Smb_Input_Type& input, std::string_view name, char separator = '/');

// Reads trim(code with directory) + ".smb" into the input. Nothing happens for a blank code;
// a missing file gives "File not exists" and changes nothing. A LITTLE_GROUP block is kept line
// for line (see Given_Irreps). Returns the messages for the user (atoms past 10, labels over 4
// characters, member lines without three numbers).
std::vector<std::string> Read_Smb_File(Smb_Input_Type& input);

}  // namespace gwendral
