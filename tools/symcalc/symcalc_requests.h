// The symmetry calculator's state and requests, independent of the window: a space group from a
// symbol or from generators, in a setting typed by the user, its display, and the reports of the
// text area (operator symbols, Wyckoff positions, reflection conditions, orbit, cell metrics).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace symcalc {

using quellix::spacegroups::Spg_Type;

// The list choice of the radio buttons 1032, 1046, 1047.
enum class List_Choice { Full_List = 1, Reduced_Set = 2, No_Centring = 3 };

// The fields of the "General Information" box and the rows of the operator grid.
struct Group_Display {
  int Number = 0;
  std::string HM_Symbol, Hall_Symbol, General_Symbol, Crystal_System, Laue_Class, Point_Group, Lattice;
  int Reduced_Operators = 0, Multiplicity = 0;
  std::string Centrosymmetry;
  // Grid rows: max(6, n); rows beyond n are blank and read-only.
  std::vector<std::string> Row_Labels, Row_Texts;
  int Listed = 0;
};

struct Symcalc_State {
  Spg_Type Current;  // empty until a group is built
  quellix::metrics::Cell_Type Cell;
  List_Choice Choice = List_Choice::Full_List;
  Group_Display Display;
  std::string Text;  // the text area, lines ending with CR LF
};

// The error and information boxes of the calculator; without a hook the texts (trailing blanks
// removed for an error) are recorded.
inline std::function<void(const std::string&)> Error_Box_Hook;
inline std::vector<std::string> Recorded_Errors;
inline std::function<void(const std::string&)> Info_Box_Hook;
inline std::vector<std::string> Recorded_Infos;

// The setting field: a blank one becomes the standard setting (written back); true when the
// setting is not the standard one and was read (matrix and origin set).
bool Read_Setting(std::string& setting_text, quellix::Mat3f& matrix, quellix::Vec3f& origin);
// Go!: the group of a Hermann-Mauguin or Hall symbol or a number, then the setting. A failed
// build leaves the current group as it was (false returned, nothing shown).
bool Go_Request(Symcalc_State& state, const std::string& symbol, std::string& setting_text);
// The generators of the field, ";" apart (at most ten); false when none were given or the group
// cannot be built from them (the current group then stays).
bool Group_From_Generators(Symcalc_State& state, const std::string& field, Spg_Type& group);
bool Generators_Request(Symcalc_State& state, const std::string& field, std::string& setting_text);
// The display of the current group: fields, grid rows by the list choice, setting and centring
// lines in the text area.
void Show_Space_Group(Symcalc_State& state);
// How many operators the list choice shows.
int Listed_Operators(const Spg_Type& group, List_Choice choice);
// The reports of the text area.
void List_Operator_Symbols(Symcalc_State& state);
void List_Wyckoff_Positions(Symcalc_State& state);
void List_Extinctions(Symcalc_State& state);
void List_Position_Orbit(Symcalc_State& state, const std::string& position_text);
void Metrics_Request(Symcalc_State& state, const std::string& axes, const std::string& angles,
                     std::string& setting_text);
// The metrics report of the current cell as the text of the text area.
void Show_Metrics_Report(Symcalc_State& state);

}  // namespace symcalc
