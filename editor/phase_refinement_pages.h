// Two refinement pages of a phase without their windows: the propagation vectors (dialog 170)
// with their codes, and the further parameters of a phase in one pattern (dialog 172).
#pragma once

#include <string>

#include "code_cells.h"

namespace tarnvale::editor {

inline constexpr int Vectors_Dialog_Id = 170;
inline constexpr int Vectors_Grid_Id = 1349;
inline constexpr const char* Vectors_Format = "(f12.5)";
inline constexpr const char* Vectors_Help_Topic = "dialog_refphapropvec.htm";
// The vectors a phase can hold (the reader's limit).
inline constexpr int Max_Page_Vectors = 12;

struct Vectors_Page {
  std::string Title;
  int Count = 0;                          // spinner 1347
  bool Minus_K = false;                   // 1348 "-k is added to the list"
  bool Grid_Enabled = false;              // grid 1349 and 1348
  Code_Grid Grid{Vectors_Grid_Id, 6, 0};  // X, box, Y, box, Z, box; rows "Vec #  v"
};

Vectors_Page Fill_Vectors_Page(int phase);
// Spinner 1347 changed: 0 disables the grid and the box, another count sets the rows (new rows
// empty).
void Vectors_Count_Changed(Vectors_Page& page, int count);
void Vectors_Set_All(Vectors_Page& page, const std::string& state);
// OK: the count, the components and their codes, the -k switch. False with "Some fields are
// undefined" (nothing stored) for an unreadable cell or a count past the room of the phase.
bool Store_Vectors_Page(int phase, const Vectors_Page& page, std::string& message);

inline constexpr int Further_Dialog_Id = 172;
inline constexpr int Further_Grid_Id = 1350;
inline constexpr const char* Further_Format = "(f10.4)";
inline constexpr const char* Further_Help_Topic = "dialog_refphapatfurther.htm";
inline constexpr int Max_Further_Parameters = 100;
inline constexpr int Further_Name_Length = 14;

struct Further_Page {
  std::string Title;
  int Count = 0;                          // spinner 1274, 0..100
  bool Grid_Enabled = false;              // grid 1350
  Code_Grid Grid{Further_Grid_Id, 3, 0};  // Name, Coefficients, box; rows "Parameter #i"
};

Further_Page Fill_Further_Page(int phase, int pattern);
void Further_Count_Changed(Further_Page& page, int count);
void Further_Set_All(Further_Page& page, const std::string& state);
// OK: Furth, then each name (up to 14 characters), value PAR(Default_PAR_Last_Used + i) and code of the pattern.
// False with "Some fields are undefined" (nothing stored) for an unreadable cell.
bool Store_Further_Page(int phase, int pattern, const Further_Page& page, std::string& message);

}  // namespace tarnvale::editor
