// The hkl shift parameters page of a phase in a pattern (dialog 199) without its window: the
// switch of the shifts, Shift1..Shift3 with their codes, and the formulation of the tab in
// front on OK: an axis vector (130), two to ten hkl rules (207) or the general formulation of
// a Laue class (261).
#pragma once

#include <string>
#include <vector>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Hkl_Shift_Dialog_Id = 199;
inline constexpr int Shift_Axis_Tab_Id = 130, Shift_Rules_Tab_Id = 207, Shift_General_Tab_Id = 261;
inline constexpr int Shift_Grid_Id = 1259, Shift_Axis_Grid_Id = 1260, Shift_Rules_Grid_Id = 1277,
                     Shift_General_Grid_Id = 1412;
inline constexpr int Shift_Laue_List_Id = 1284;
inline constexpr const char* Shift_Fill_Format = "(f10.5)";
inline constexpr const char* Shift_Axis_Format = "(f8.4)";
inline constexpr const char* Shift_Table_Format = "(f12.5)";
inline constexpr const char* Hkl_Shift_Help_Topic = "dialog_refphapatshifts.htm";
inline constexpr int Max_Shift_Rules = 10;

struct Hkl_Shift_Page {
  int Phase = 0, Pattern = 0;
  std::string Title;
  bool In_Use = false;          // 1386 "Shift Parameters in use"
  bool Shifts_Enabled = false;  // grid 1259
  bool Tabs_Enabled = false;    // tab control 1204 and its three tabs
  int Front = Shift_Axis_Tab_Id;
  Code_Grid Shifts{Shift_Grid_Id, 6, 1};
  Code_Grid Axis{Shift_Axis_Grid_Id, 3, 1};
  bool Axis_Enabled = true;
  Code_Grid Rules{Shift_Rules_Grid_Id, 7, Max_Shift_Rules};
  bool Rules_Enabled = true;
  quellix::Slot_Vector<std::string> Laue_Entries;  // 1..15, entry 0 unused
  int Laue_Selected = 1;
  bool Laue_Enabled = true;
  Code_Grid General{Shift_General_Grid_Id, 12, 1};
  quellix::Slot_Vector<std::string> General_Captions;  // 1..columns, captions of the value columns
  quellix::Slot_Vector<int> General_States;            // 1..columns: Column_Enabled or Column_Read_Only
  bool General_Enabled = true;
};

// The list entry (1..15) of a general-formulation Laue code, 0 for any other value.
int Shift_Laue_Entry(int code);
// Grid 1412 given the columns and captions of the class with that code; others change nothing.
void Set_Shift_Grid_Columns(int code, Hkl_Shift_Page& page);

// Opening for phase ph in pattern p: filled from the model as its Sol and ModS say.
Hkl_Shift_Page Fill_Hkl_Shift_Page(int ph, int p);
// Check box 1386 changed: grid 1259, the tabs and the fields of the tab in front follow it.
void Hkl_Shift_Switch_Changed(Hkl_Shift_Page& page, bool checked);
// Another entry of list 1284 chosen: the grid re-columned for its class, values left in place.
void Hkl_Shift_Class_Chosen(Hkl_Shift_Page& page, int entry);
// "Refine All" ("refin") / "Fix All" ("fixed"): grid 1259 while enabled, then, with the box
// checked, the code cells of the rules or of the general formulation in front.
void Hkl_Shift_Set_All(Hkl_Shift_Page& page, const std::string& state);
// OK. True when the page closes; false with the message and the page left open. What was read
// before a failure stays stored, as the message says.
bool Store_Hkl_Shift_Page(const Hkl_Shift_Page& page, std::string& message);

}  // namespace tarnvale::editor
