// Refinement-code cells of the refinement pages: a value cell with its check box in the next grid
// column, the value's text coloured by the state of its code ("refco" red, "refin" blue, "fixed"
// black); the operations that paint a pair, react to a click on a box and turn a box back into a
// code; and the code operations of the constraints dialogs (the split of a code, the refined
// codes of one family with their names).
//
// The grids are held without their window (Code_Grid); the window program copies them to and
// from the kit's grid controls. The editor never numbers parameters: a newly ticked value gets
// the code 1, an unticked one 0, and a ticked value keeps its code.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "constraint_relations.h"
#include "system/one_based.h"

namespace tarnvale::editor {

// Text colours of the three states, packed R + 256 G + 65536 B.
inline constexpr int Colour_Refco = 255;
inline constexpr int Colour_Refin = 16711680;
inline constexpr int Colour_Fixed = 0;
// The grid's own colour (a cell never painted).
inline constexpr int Colour_Default = -1;

struct Grid_Cell {
  std::string Text;
  int Colour = Colour_Default;
  bool Checked = false;
};

// A grid of a page without its window: cells (column, row), both from 1.
struct Code_Grid {
  int Id = 0;
  int Columns = 0;
  int Rows = 0;
  quellix::Table2<Grid_Cell> Cells;              // (column, row), Columns x Rows
  quellix::Slot_Vector<std::string> Row_Labels;  // 1..Rows, entry 0 unused

  Code_Grid() = default;
  Code_Grid(int id, int columns, int rows) { Resize(id, columns, rows); }
  // Keeps the cells of the rows and columns that remain.
  void Resize(int id, int columns, int rows);
  bool Has(int column, int row) const { return column >= 1 && column <= Columns && row >= 1 && row <= Rows; }
  Grid_Cell& At(int column, int row) { return Cells(column, row); }
  const Grid_Cell& At(int column, int row) const { return Cells(column, row); }
};

// Packed cell position of the event record: column x 262144 + row.
inline constexpr int Cell_Pack = 262144;
inline int Pack_Cell(int column, int row) { return column * Cell_Pack + row; }
inline int Cell_Column(int packed) { return packed / Cell_Pack; }
inline int Cell_Row(int packed) { return packed % Cell_Pack; }

enum class Event_Kind { None, Push_Button, Field_Changed, Tab_Changed, Other };

// The record the next-event call fills and every page reads: for a push button the button in
// Field_Left; for a field change the field left and the field entered (and, in a grid, the two
// cells packed); for a tab change the page brought to the front in Field_Entered.
struct Event_Record {
  Event_Kind Kind = Event_Kind::None;
  int Dialog = 0;
  int Field_Left = 0;
  int Field_Entered = 0;
  int Cell_Left = 0;
  int Cell_Entered = 0;
};
inline Event_Record Last_Event;

// Values shared by the pages and Update_Code_Cell: pages fill them before Put_Code_Cell, the
// handler leaves its results in them.
struct Code_Scratch_Type {
  double Value = 0.0;
  double Multiplier = 0.0;
  std::string State = "fixed";
};
inline Code_Scratch_Type Code_Scratch;

// "fixed" for |code| <= 0.001, "refin" for a code of magnitude 1 or without parameter number,
// "refco" when at least two of the model's codes carry the code's parameter number.
std::string Get_Code_State(float code);
// The same with the model's code numbers counted once for a whole page.
std::string Get_Code_State(float code, const Shared_Code_Counts& counts);
int State_Colour(std::string_view state);

// Colours (column, row) by the state, writes the value with the edit format and sets the box at
// (column + 1, row): checked unless the state is "fixed".
void Put_Code_Cell(Code_Grid& grid, int column, int row, double value, std::string_view state, std::string_view format);
// As Put_Code_Cell with the state from the code alone ("fixed" below 0.001, else "refin").
void Put_Code_Cell_By_Code(Code_Grid& grid, int column, int row, double value, float code, std::string_view format);
// Colours and writes the value, leaving the box alone.
void Put_Coloured_Value(Code_Grid& grid, int column, int row, double value, std::string_view state,
                        std::string_view format);

// The box at (column, row) into the code: unchecked 0; checked over a code below 0.001 in
// magnitude 1; checked otherwise unchanged.
void Get_Cell_Refine_Multiplier(const Code_Grid& grid, int column, int row, float& code);
// The value of a value cell: the model's own value while the text is the one the format gives
// for it, so that an OK without an edit never rounds the model. False when the cell is empty or
// not a number.
bool Get_Cell_Value(const Code_Grid& grid, int column, int row, float model, std::string_view format, float& value);

// Field-changed handler of a code grid of the given period: a click that stays in one check-box
// cell (column mod period = 0) recolours the value beside it. The model is not touched.
void Update_Code_Cell(Code_Grid& grid, int period, std::string_view format);
// "Refine All" ("refin") and "Fix All" ("fixed"): every readable value cell of the grid's code
// columns repainted in that state.
void Set_All_Code_Cells(Code_Grid& grid, int period, std::string_view state, std::string_view format);

// number = nearest(|code|) div 10, multiplier = code - 10 trunc(code / 10).
void Split_Refinement_Code(float code, int& number, float& multiplier);

// The four families of codes the constraints dialogs ask about.
enum Code_Group_Index { Group_Global = 0, Group_Atoms = 1, Group_Profile = 2, Group_Vectors = 3 };
struct Code_Group_Result {
  int Count = 0;
  std::vector<std::string> Names;  // entries 0..Count-1, names of at most 20 characters
};
inline std::array<Code_Group_Result, 4> Code_Groups;

// Counts the codes with a parameter number (|code| >= 9.5) of the group named by the first two
// letters of the word, in any case ("glb", "xl", "par", "nvk"), and lists their names in the
// model's order. A count of 0 leaves the group's previous list; any other word does nothing.
void Count_Codes_In_Group(std::string_view group);

}  // namespace tarnvale::editor
