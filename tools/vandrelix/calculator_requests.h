// The magnetic-symmetry calculator's state and requests, each a function from the state to its
// text and fields, independent of the window: the output text and the results file Trelvik.txt,
// the choice of a group (Go!), its summary and its operators with their symbols.
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "magnetic/magnetic_types.h"
#include "metrics/cell.h"

namespace vandrelix {

using quellix::magnetic::Magnetic_Space_Group_Type;

inline constexpr std::size_t Output_Capacity = 290000;
inline constexpr const char* Standard_Setting = "a,b,c;0,0,0";

// The fields of the "General Information" box as the summary fills them.
struct Summary_Fields {
  int Number = 0;
  std::string BNS_Symbol, OG_Symbol, Crystal_System, Point_Group, Lattice_Type;
  int Multiplicity = 0;
  std::string Centrosymmetry;
};

struct Calculator_State {
  Magnetic_Space_Group_Type Current;  // empty until a Go! succeeds
  Magnetic_Space_Group_Type Lookup;
  bool Lookup_Succeeded = false;
  std::string Output_Text;  // lines end with CR LF
  Summary_Fields Fields;
  // The results file.
  std::string Results_File = "Trelvik.txt";
  std::ofstream Results;
  bool File_Opened_Before = false;
  bool Writing = false;
  quellix::metrics::Cell_Type Cell;
  // The answer shown was not appended yet (the requests whose answer waits for the next Go!).
  bool Answer_Pending = false;
  // The results file could not be created or written: the window clears the check box, so that
  // the answers that follow are not taken for written ones.
  bool Clear_File_Box = false;
};

// Error boxes of the requests; without a hook the messages are recorded.
inline std::function<void(const std::string&)> Error_Box_Hook;
inline std::vector<std::string> Recorded_Errors;
void Show_Error_Box(const std::string& text);

// Appends one line (trailing blanks removed) and CR LF to the output text, within its capacity.
void Append_Line(Calculator_State& state, const std::string& line);
// The check box "Write into File: Trelvik.txt": the first time it is found ticked the file is
// created with its banner; clearing it closes the file for the rest of the run. A file that
// cannot be created is reported and the box must be cleared (false returned, Clear_File_Box set).
bool Apply_File_Check_Box(Calculator_State& state, bool ticked);
// Appends the output text to the results file while it is written; a failed write is reported,
// the file closed for the rest of the run, Clear_File_Box set and false returned.
bool Append_Output_To_File(Calculator_State& state);

// Go!: the group by its BNS or OG symbol or its number, in the setting given. The previous
// answer is appended to the results file first when it was not appended yet; the current group
// changes only when the lookup succeeds; the summary is shown in every case.
void Go_Request(Calculator_State& state, const std::string& group_text, const std::string& setting_text);
// The summary of the current group: its fields and the setting with the centring vectors.
void Show_Group_Summary(Calculator_State& state);
// Every operator of the current group with its time-reversal sign and symbol, appended to the
// results file while it is written.
void List_Magnetic_Operators(Calculator_State& state);
// One listing line of the magnetic operators: the operator followed by "," and its time-reversal
// sign (i2), and its symbol, as quellix::spacegroups::Operator_Symbol_Line sets them out.
std::string Operator_Listing_Line(int number, const std::string& operator_text, int time_reversal,
                                  const std::string& symbol);

// Metrics Data: the cell from the axes and angles (three numbers each, blanks or commas apart),
// in the setting given (a blank setting becomes the standard one, written back), and its report.
void Metrics_Request(Calculator_State& state, const std::string& axes, const std::string& angles,
                     std::string& setting_text);
// The metrics report of the current cell as the output text, appended to the results file.
void Show_Metrics_Report(Calculator_State& state);
// The family buttons (the BNS family's answer waits for the next Go!) and the list by system.
void Family_Request(Calculator_State& state, const std::string& group_text, bool og);
void List_Request(Calculator_State& state, int crystal_system, int type_choice);

// Full Info + Wyckoff: the database description of group `number` (1 to 1651), with its OG form
// when asked and in the setting typed (as typed, blanks kept) when it is not the standard one.
void Full_Info_Request(Calculator_State& state, int number, bool og, const std::string& setting_text);
// The output text of Full Info: its heading for group `number` (1 to 1651), then the records of
// the description written on `unit`, read back from its start.
void List_Full_Group_Description(Calculator_State& state, int number, int unit);
// Orbit of an Atom: position and moment (six numbers) of the field; the moment restricted by the
// site symmetry of the current group, then every position of the orbit with its moment.
void List_Atom_Orbit(Calculator_State& state, const std::string& atom_text);

}  // namespace vandrelix
