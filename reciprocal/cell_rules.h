// Crystal-system rules of the viewer's cell dialogs: the parameters each system fixes and the
// values it forces, and taking a space-group symbol and six cell parameters into the model as the
// new cell 1 (the dynamic cell change), without the window kit.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "viewer_model.h"

namespace reciprocal {

// For a crystal-system name (compared exactly): which of a, b, c, alpha, beta, gamma are free,
// and whether the name is one of the table's. Unknown names leave every parameter free.
struct Crystal_System_Rule {
  std::array<bool, 6> Free{true, true, true, true, true, true};
  bool Known = false;
};
Crystal_System_Rule Crystal_System_Rule_Of(std::string_view system);

// Forces the table's values into a, b, c, alpha, beta, gamma (b = a, gamma = 120, ...).
void Apply_Crystal_System(std::string_view system, std::array<float, 6>& cell);

// The crystal-system text of a group: its name cut to 12 characters, trailing blanks removed.
std::string Crystal_System_Text_Of(const quellix::spacegroups::Spg_Type& group);

// In the viewer's model: a new space group from symbol when it is not blank and differs from the current one (an
// invalid symbol keeps the group and its message comes back in group_message); the system's
// values forced into cell; cell 1 built from it, all cell axes recomputed and cell 1's axes turned
// by rotation. A cell the metrics module refuses keeps the previous cell 1 and axes: the function
// then returns false with the module's message in message.
bool Apply_Dynamic_Cell(std::string_view symbol, std::array<float, 6>& cell, const quellix::Mat3f& rotation,
                        std::string& message, std::string& group_message);

// The track bars of the dynamic cell dialog: a position t (-50..50) of parameter p (0 a .. 5 gamma)
// gives (t / Cell_Change_Range[p] + 1) Reference_Cell[p]. Reference_Cell is the cell when the dialog opened, and for one
// parameter its value when its Fine box last changed; Cell_Change_Range is 100 (coarse), 1000 (fine lengths)
// or 200 (fine angles).
struct Dynamic_Cell_Dialog_Type {
  std::array<float, 6> Reference_Cell{}, Cell_Change_Range{100, 100, 100, 100, 100, 100}, Dynamic_Cell{};
  std::string Crystal_System_Text;  // of the dialog's group
};

inline Dynamic_Cell_Dialog_Type Dynamic_Cell_Dialog;

// Opening: reference and working copy from cell 1, every range coarse, the system's values forced
// into the working copy only.
void Open_Dynamic_Cell(Dynamic_Cell_Dialog_Type& d, const quellix::metrics::Cell_Type& cell, std::string_view system);

// A Fine box of parameter p set (on) or cleared: the current value becomes the reference and the
// range fine or coarse; returns the range text of the labels ("10%", "20%" or "100%").
std::string Set_Fine_Range(Dynamic_Cell_Dialog_Type& d, int p, bool on);

// A track-bar move of parameter p to t under the dialog's crystal system. Returns the mask of the
// parameters it changed (bit p for parameter p): a moves b (and c for cubic) with it, b moves alone
// only in the triclinic, monoclinic and orthorhombic systems, c in any but cubic, alpha and gamma in
// triclinic, beta in triclinic and monoclinic; an unknown system changes nothing.
int Move_Cell_Track_Bar(Dynamic_Cell_Dialog_Type& d, int p, int t);

}  // namespace reciprocal
