// The Restraints dialog (139) without its window: limits of selected parameters, linear
// restraints, and the soft distance, angle and moment constraints of a phase, as the grids show
// them; the count changes, the phase field, and OK storing the pages into the model.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Restraint_Count_Limit = 100;  // the count spinners' range
inline constexpr int Restraint_Label_Length = 6;   // atom labels of the model
inline constexpr int Rotation_Menu_Entries = 39;   // blank, heading, 1-24, heading, 25-36
inline constexpr const char* Restraint_Real_Format = "(f10.5)";
inline constexpr const char* Distance_Real_Format = "(f8.4)";
inline constexpr const char* Moment_Real_Format = "(f8.5)";
inline constexpr const char* Distance_Translation_Format = "(3F9.4)";
inline constexpr const char* Angle_Translation_Format = "(3F11.5)";

// The rotation-part menu, entries 1..39 at elements 0..38.
const std::vector<std::string>& Rotation_Menu();
// The entry of operator |op| (1..36); 1 (blank) for 0 or a number beyond the menu.
int Rotation_Entry(int op);
// The operator of an entry; 0 for the blank entry, a heading or an entry beyond the menu.
int Rotation_Operator(int entry);

// "Relation #" and the row written I2, left-adjusted.
std::string Relation_Row_Label(int row);

// Cells hold what the grids show; the values the model held when shown are kept beside them, so
// that a cell left as shown stores the model's own value, not its rounded text.
struct Restraint_Limit_Row {
  int Variable = 1;  // entry of the variable list
  std::string Low, High, Step;
  bool Boundary = false;
  float Low_Shown = 0, High_Shown = 0, Step_Shown = 0;
  int Variable_Shown = 0;  // the entry shown for the model's row (0 for a new row)
};
struct Restraint_Linear_Row {
  std::string Name;
  int Terms = 0;
  std::string Value, Sigma;
  quellix::Slots<std::string, Max_Restraint_Terms> Coeff{};
  quellix::Slots<int, Max_Restraint_Terms> Variable{};  // terms 1..10, entries of the variable list
  float Value_Shown = 0, Sigma_Shown = 0;
  quellix::Slots<float, Max_Restraint_Terms> Coeff_Shown{};
};
struct Restraint_Distance_Row {
  std::string Atom1, Atom2;
  int Rotation = 1;  // entry of the rotation menu
  bool C = false;
  std::string Translation, Distance, Sigma;
  Vec3f Translation_Shown{};
  float Distance_Shown = 0, Sigma_Shown = 0;
};
struct Restraint_Angle_Row {
  quellix::Slots<std::string, 3> Atom{};  // 1..3
  std::array<int, 3> Rotation{1, 1, 1};   // operators of atoms 2 and 3 at 1, 2
  std::array<bool, 3> C{};
  std::array<std::string, 3> Translation{};
  std::string Angle, Sigma;
  std::array<Vec3f, 3> Translation_Shown{};
  float Angle_Shown = 0, Sigma_Shown = 0;
};
struct Restraint_Moment_Row {
  std::string Atom, Moment, Sigma;
  float Moment_Shown = 0, Sigma_Shown = 0;
};

struct Restraints_Controls {
  std::vector<std::string> Variables;  // entries 1.. at elements 0..: a blank entry, then glb, xl, par, nvk
  std::vector<int> Variable_Numbers;   // the parameter number of each entry (0 for the blank one)
  int Limit_Capacity = 0;              // rows the run arrays hold (at most 100)
  int Nre = 0;
  bool Limits_Grid = false;
  quellix::Slot_Vector<Restraint_Limit_Row> Limits;  // rows 1..Nre, slot 0 unused
  int NLI = 0;
  bool Linear_Grid = false;
  quellix::Slot_Vector<Restraint_Linear_Row> Linear;  // rows 1..NLI
  bool Phase_Pages = false;                           // tabs 297, 311, 312 (no phase: all three disabled)
  int Phase = 0;                                      // field 1507
  std::string Phase_Name;                             // label 1254
  bool Angle_Tab = false, Moment_Tab = false;
  // Pages filled for the phase shown; only these are stored.
  bool Distance_Filled = false, Angle_Filled = false, Moment_Filled = false;
  int Dis = 0, Ang = 0, Mom = 0;
  bool Distance_Grid = false, Angle_Grid = false, Moment_Grid = false;
  quellix::Slot_Vector<Restraint_Distance_Row> Distances;  // rows 1..Dis, slot 0 unused
  quellix::Slot_Vector<Restraint_Angle_Row> Angles;        // rows 1..Ang
  quellix::Slot_Vector<Restraint_Moment_Row> Moments;      // rows 1..Mom
};

enum class Restraint_Count { Limits, Linear, Distances, Angles, Moments };

Restraints_Controls Open_Restraints();
// A count field changed. Limits and linear restraints: new rows, every Variable back to the
// blank entry; the soft-constraint pages keep the rows they have and add blank ones. A count
// beyond what the model holds is refused: the count stays and the message says why.
std::string Restraints_Count_Changed(Restraints_Controls& c, Restraint_Count which, int count);
// Field 1507: the pages of the phase left are stored (an error keeps that phase, its message
// returned), then those of the phase entered are filled.
std::string Restraints_Phase_Changed(Restraints_Controls& c, int phase);
// OK: the pages in order, each page stored whole or not at all; the first error stops (pages
// before it stay stored) and its message is returned. Empty when everything was stored.
std::string Store_Restraints(const Restraints_Controls& c);
// The closing of the dialog: the group lists released.
void Close_Restraints();

}  // namespace tarnvale::editor
