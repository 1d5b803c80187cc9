// The crystal-system table of the cell dialogs and the dynamic change of cell 1.
#include "cell_rules.h"

#include "metrics/cell.h"
#include "orientation.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"

namespace reciprocal {

// Known is set first and cleared only when no name matches, so an unlisted name differs from
// Triclinic in Known alone.
Crystal_System_Rule Crystal_System_Rule_Of(std::string_view system) {
  Crystal_System_Rule rule;
  rule.Known = true;
  if (system == "Triclinic") return rule;
  if (system == "Monoclinic") {
    rule.Free = {true, true, true, false, true, false};
  } else if (system == "Orthorhombic") {
    rule.Free = {true, true, true, false, false, false};
  } else if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") {
    rule.Free = {true, false, true, false, false, false};
  } else if (system == "Cubic") {
    rule.Free = {true, false, false, false, false, false};
  } else {
    rule.Known = false;
  }
  return rule;
}

// Forced lengths come from a: Cubic turns 5, 6, 7, 80, 90, 100 into 5, 5, 5, 90, 90, 90. Triclinic
// and unlisted names leave the cell as it came.
void Apply_Crystal_System(std::string_view system, std::array<float, 6>& c) {
  if (system == "Monoclinic") {
    c[3] = c[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Tetragonal") {
    c[1] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    c[1] = c[0];
    c[3] = c[4] = 90.0f;
    c[5] = 120.0f;
  } else if (system == "Cubic") {
    c[1] = c[2] = c[0];
    c[3] = c[4] = c[5] = 90.0f;
  }
}

// Trailing blanks must go because the names are compared exactly; 12 characters just fit
// Orthorhombic, the longest name in the table.
std::string Crystal_System_Text_Of(const quellix::spacegroups::Spg_Type& group) {
  return std::string(quellix::strings::Trim_Right(std::string_view(group.Crystal_System).substr(0, 12)));
}

bool Apply_Dynamic_Cell(std::string_view symbol, std::array<float, 6>& cell, const quellix::Mat3f& rotation,
                        std::string& message, std::string& group_message) {
  Viewer_Model_Type& m = Viewer_Model;
  message.clear();
  group_message.clear();
  const std::string wanted(quellix::strings::Trim_Blanks(symbol));
  if (!wanted.empty() && wanted != quellix::strings::Trim_Blanks(m.Space_Group.HM_Symbol)) {
    // Set_SpaceGroup writes straight into the model's group, so a copy is kept to put back when
    // the symbol is refused.
    const quellix::spacegroups::Spg_Type previous = m.Space_Group;
    quellix::spacegroups::Set_SpaceGroup(wanted, m.Space_Group);
    if (quellix::spacegroups::Symmetry_Error_Flag) {
      group_message = quellix::spacegroups::Symmetry_Error_Text;
      m.Space_Group = previous;
    }
  }
  // Must follow the group change, since the system is read from the group now in the model.
  Apply_Crystal_System(Crystal_System_Text_Of(m.Space_Group), cell);
  // Built apart from the model, so that a refused cell leaves Cells[0] untouched.
  quellix::metrics::Cell_Type rebuilt;
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Set_Cell_From_Parameters({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, rebuilt);
  if (quellix::metrics::Metrics_Error_State.Flag) {
    // An impossible cell (a track bar can make one): the previous cell and its axes stay.
    message = quellix::metrics::Metrics_Error_State.Message;
    if (message.empty()) message = "The cell parameters do not make a cell";
    return false;
  }
  m.Cells[0] = rebuilt;
  if (m.N_Cells < 1) m.N_Cells = 1;
  // Has to run after the cell is stored and before the rotation, which turns the axes it left in
  // Cell_Axes[0].
  Set_Cell_Axes();
  Cell_Axes_Block& saved = m.Cell_Axes[0];
  for (int v = 1; v <= 3; ++v) {
    // Each component needs all three old values, hence the separate copy. Elements 3 to 11 hold
    // the three vectors; 0 to 2 are copied below unrotated.
    quellix::Vec3f turned{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) turned[i] += rotation[i][k] * saved[3 * v + k];
    for (int i = 0; i < 3; ++i) saved[3 * v + i] = m.View_Cell_Axes[0][3 * v + i] = turned[i];
  }
  for (int i = 0; i < 3; ++i) m.View_Cell_Axes[0][i] = saved[i];
  return true;
}

void Open_Dynamic_Cell(Dynamic_Cell_Dialog_Type& d, const quellix::metrics::Cell_Type& cell, std::string_view system) {
  for (int i = 0; i < 3; ++i) {
    d.Dynamic_Cell[i] = cell.Lengths[i];
    d.Dynamic_Cell[3 + i] = cell.Angles[i];
  }
  d.Reference_Cell = d.Dynamic_Cell;
  d.Cell_Change_Range.fill(100.0f);
  d.Crystal_System_Text = std::string(system);
  Apply_Crystal_System(d.Crystal_System_Text, d.Dynamic_Cell);
}

// Rebasing on the current value makes position 0 mean that value. With reference 10 and range 100,
// t = 20 gives 12; switching a length to fine sets reference 12 and range 1000, and t = 20 then
// gives 12.24. An index outside 0 to 5 changes nothing.
std::string Set_Fine_Range(Dynamic_Cell_Dialog_Type& d, int p, bool on) {
  if (p < 0 || p > 5) return "100%";
  const std::size_t i = p;
  d.Reference_Cell[i] = d.Dynamic_Cell[i];
  d.Cell_Change_Range[i] = !on ? 100.0f : p < 3 ? 1000.0f : 200.0f;
  return !on ? "100%" : p < 3 ? "10%" : "20%";
}

int Move_Cell_Track_Bar(Dynamic_Cell_Dialog_Type& d, int p, int t) {
  const std::string& s = d.Crystal_System_Text;
  const bool low = s == "Triclinic" || s == "Monoclinic" || s == "Orthorhombic";
  const bool axial = s == "Tetragonal" || s == "Trigonal" || s == "Hexagonal";
  const bool cubic = s == "Cubic";
  // Works from the reference, not from the current value, so repeated moves do not build up:
  // reference 4, range 100 and t = 10 give 4.4 however often it is called.
  const auto value = [&](int q) {
    const std::size_t i = q;
    return (static_cast<float>(t) / d.Cell_Change_Range[i] + 1.0f) * d.Reference_Cell[i];
  };
  int mask = 0;
  switch (p) {
    case 0:
      if (!(low || axial || cubic)) break;
      d.Dynamic_Cell[0] = value(0);
      mask = 1;
      if (axial || cubic) {
        // Copied from a rather than computed with value(1), because the references of a and b may
        // differ. A cubic move of a returns mask 7.
        d.Dynamic_Cell[1] = d.Dynamic_Cell[0];
        mask |= 2;
      }
      if (cubic) {
        d.Dynamic_Cell[2] = d.Dynamic_Cell[0];
        mask |= 4;
      }
      break;
    case 1:
      if (low) d.Dynamic_Cell[1] = value(1), mask = 2;
      break;
    case 2:
      if (low || axial) d.Dynamic_Cell[2] = value(2), mask = 4;
      break;
    case 3:
      if (s == "Triclinic") d.Dynamic_Cell[3] = value(3), mask = 8;
      break;
    case 4:
      if (s == "Triclinic" || s == "Monoclinic") d.Dynamic_Cell[4] = value(4), mask = 16;
      break;
    case 5:
      if (s == "Triclinic") d.Dynamic_Cell[5] = value(5), mask = 32;
      break;
    default: break;
  }
  return mask;
}

}  // namespace reciprocal
