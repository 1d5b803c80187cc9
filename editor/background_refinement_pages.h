// The background refinement pages of a pattern without their windows: the background points
// (dialog 127) with their interpolation method and the import of a background file (*.bgr), and
// the coefficients of the polynomial and series forms (dialog 128).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Background_Points_Dialog_Id = 127;
inline constexpr int Background_Points_Grid_Id = 1201;
inline constexpr const char* Background_Points_Format = "(f12.3)";
inline constexpr const char* Background_Help_Topic = "dialog_refpatbackground.htm";
// The points a pattern holds: positions 1..377 and intensities in global parameters 14..390.
inline constexpr int Max_Page_Background_Points = 377;

struct Background_Points_Page {
  std::string Title;
  bool Linear = true;                               // radio 1198, else 1199 (cubic splines)
  int Count = 0;                                    // spinner 1200
  bool Grid_Enabled = false;                        // grid 1201
  bool Codes_Editable = true;                       // column 3; "Refine All" and "Fix All" with it
  Code_Grid Grid{Background_Points_Grid_Id, 3, 0};  // position, intensity, box
  // The values each row was filled with (from the model or from an imported file) and the code
  // of its intensity, rows 1..Grid.Rows (entry 0 unused).
  quellix::Slot_Vector<float> Shown_Position, Shown_Intensity;
  quellix::Slot_Vector<float> Codes;
};

Background_Points_Page Fill_Background_Points_Page(int pattern);
// Spinner 1200 changed: the grid follows it (new rows empty, code 0).
void Background_Points_Count_Changed(Background_Points_Page& page, int count);
// Radio 1198 / 1199 chosen: false with "You need 2 points as minimum" / "You need 5 points as
// minimum" and the method unchanged when the spinner holds fewer.
bool Background_Points_Linear_Chosen(Background_Points_Page& page, std::string& message);
bool Background_Points_Splines_Chosen(Background_Points_Page& page, std::string& message);
void Background_Points_Set_All(Background_Points_Page& page, const std::string& state);
// The points of a background file: lines of two numbers (position, intensity; code 0) or three
// (with the code); empty lines and lines from "!" skipped. False when the file cannot be read.
struct Background_File_Point {
  float Position = 0.0f, Intensity = 0.0f, Code = 0.0f;
};
bool Read_Background_File(const std::string& file, std::vector<Background_File_Point>& points, bool& with_codes);
// The import into the page (the model changes only on OK): a file with a three-number line
// switches to splines, other points to linear; no point (or no file) splines with no rows.
// False, page unchanged, with a message for more points than a pattern holds.
bool Import_Background_File(Background_Points_Page& page, const std::string& file, std::string& message);
// OK: positions, intensities and (linear method) codes of every row, then Nba. False, nothing
// stored, with "Some fields are undefined" for an unreadable cell or a count out of range.
bool Store_Background_Points_Page(int pattern, const Background_Points_Page& page, std::string& message);

inline constexpr int Background_Polynomial_Dialog_Id = 128;
inline constexpr std::array<int, 4> Polynomial_Grid_Ids{1106, 1197, 1042, 1043};
inline constexpr const char* Background_Polynomial_Format = "(g12.5)";

struct Background_Polynomial_Page {
  std::string Title;
  std::string Group_Text;  // group box 1202; empty: the resource's text is kept
  std::array<Code_Grid, 4> Grids{Code_Grid{1106, 12, 1}, Code_Grid{1197, 12, 1}, Code_Grid{1042, 12, 1},
                                 Code_Grid{1043, 12, 1}};
  std::array<bool, 4> Grid_Enabled{true, true, true, true};
  bool Top_Tail_Read_Only = false;  // columns 9 to 12 of 1106
};

// The coefficient k (Bck_k) shown by value j (1..6) of grid g (0..3) for a background kind, or 0.
int Polynomial_Coefficient(int nba, int grid, int value);
Background_Polynomial_Page Fill_Background_Polynomial_Page(int pattern);
// "Refine All" / "Fix All": the model's values of the form written back in that state.
void Background_Polynomial_Set_All(Background_Polynomial_Page& page, int pattern, const std::string& state);
bool Store_Background_Polynomial_Page(int pattern, const Background_Polynomial_Page& page, std::string& message);

}  // namespace tarnvale::editor
