// The structure-file module's error state and the text file held in memory as lines, on which
// every structure-file reader (keyword file, CIF, control-file phase, SHELX) works.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "system/error_state.h"

namespace quellix::structures {

// Longest line a File_Lines_Type keeps; the rest of a longer line is dropped.
inline constexpr std::size_t File_Line_Length = 256;

// True after a routine of the structure-file module failed, until a routine clears it.
inline bool Err_Formats = false;
// Message of the last failure (at most 150 characters, kept without trailing blanks).
inline std::string Err_Formats_Mess;

// What the last structure reading took without the file saying it (a CIF group of two origins
// given by its symbol alone: the origin choice taken), empty when nothing; the readers clear it
// as they start, and the file dispatcher writes it on the error output.
inline std::string Structure_Warning;

// The longest cell edge the readers take, in angstroms, as the control file's: the search grid of
// the distance listings is sized by the edges, and no crystal comes near it.
inline constexpr float Longest_Cell_Edge = 1.0e6f;
// The bounds of an atom the readers take: beyond a million cells a coordinate keeps no fraction
// and its lattice index leaves the integers of the neighbour searches; an occupancy beyond a
// hundred fits no convention and takes the occupancy-weighted sums out of range.
inline constexpr float Largest_Coordinate = 1.0e6f;
inline constexpr float Largest_Occupancy = 100.0f;
// The first cell edge (0 a, 1 b, 2 c) that is not a positive length within Longest_Cell_Edge,
// -1 when there is none; and what a refusal says of it, given its length ("the cell edge b is not
// a length within 1.0E+06 angstroms", "the cell edge a of -5 angstroms is not a positive length").
int Edge_Beyond_Bound(const Vec3f& lengths);
std::string Edge_Bound_Message(int edge, float length);

// Lowers the flag and blanks the message.
inline void Reset_Error_Formats() { Clear_Error(Err_Formats, Err_Formats_Mess); }
// Raises the flag with a message cut to the module's message length.
inline void Set_Error_Formats(std::string_view text) { Set_Error(Err_Formats, Err_Formats_Mess, text); }

// A text file in memory: NLines lines in file order, each at most 256 characters.
struct File_Lines_Type {
  int NLines = 0;
  std::vector<std::string> Line;
};

// Reads the whole named file (trailing blanks of the name ignored) into file_lines. A missing
// or empty file leaves file_lines empty and sets the error state.
void Load_File_Lines(std::string_view file_name, File_Lines_Type& file_lines);

}  // namespace quellix::structures
