// Loading of the binary density map the console program writes, its closed grid, and the
// conversion of ASCII density maps (keyword DENSITY_MAP) into binary maps.
#pragma once

#include <cstdint>
#include <string>

#include "lunmaris_state.h"

namespace lunmaris {

// Loads the map of the current input (State.Input_Kind): runs fourier first for a control file,
// converts an ASCII map first. On failure State.Error_Flag is set and a message was shown. The
// map run from the control file in hand leaves the settings the file gave as they were
// (Keep_Given_Settings), so that the input saved afterwards is the one run.
void Load_Density_Map();

// What a control file sets that its map holds otherwise: the title (fourier gives it back in
// lower case), the s limits (the map holds the range of the reflections taken), the sigma cut
// and the number of peaks asked for (the map holds the number found).
struct Given_Settings {
  std::string Title;
  float S_Min = 0, S_Max = 0, Sigma_Cut = 0;
  int Peak_Count = 0;
};
Given_Settings Given_Settings_Of(const Fourier_Input& input);
// The settings put back over those a map brought; the title only when the map's differs from it
// in case alone.
void Keep_Given_Settings(const Given_Settings& given, Fourier_Input& input);

// The block readers, on a unit opened for unformatted reading; each sets State.Error_Flag with
// its message on failure. The header refuses grids of 0 or negative divisions, beyond the
// console program's limits or beyond the file's size.
// `file_bytes` is the size of the open file.
void Read_Map_Header(int unit, std::uintmax_t file_bytes);
// (Re)allocates Rho and Rho_Ext for Input.Inp_Grid, keeping arrays of the same extents.
bool Allocate_Density_Arrays();
void Read_Map_Density(int unit);
void Read_Map_Peaks(int unit);

// Fills Rho_Ext from Rho (a copy closed by one plane on each upper face for a whole-cell map,
// trilinear resampling of the mapped region otherwise), Rho_Min and Rho_Max from it, and the
// oblique flags from the cell's angles.
void Build_Extended_Map();

// The ASCII input chosen to open (State.Input_Kind 2, an ASCII section file, or 3, an ASCII
// density map) opened as text and its first line read: State.Error_Flag set with "Error opening
// the ASC file" or "Error opening the MAP file" when it cannot be. Other kinds are not looked at.
void Check_Ascii_Input();

// Reads the ASCII map State.Asc_File (structure keywords, title on line 2, GRID line, then
// DENSITY_MAP and the values) and writes the binary map State.Bin_File.
void Convert_Ascii_Map();

// Runs the suite's fourier (under TARNVALE) on State.Inp_File in the control file's directory
// and waits for it. A program that cannot be started, or that ends with a status other than 0,
// sets State.Error_Flag with a message.
void Run_Fourier_Program();

// Name up to and including its last "." followed by `extension` (the whole name and a "." when
// it holds none).
std::string Change_Extension(const std::string& name, const std::string& extension);

}  // namespace lunmaris
