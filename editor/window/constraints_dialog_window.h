// The Constraints dialog (129) and its factor dialog (246) on the kit: the main dialog's
// "Constraints" button opens it.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Constraints_Dialog_Id = 129, Factor_Dialog_Id = 246;
inline constexpr int Constraints_Tabs = 1443;
// Pages in tab order (global, atomic, profile, propagation) and their trees.
inline constexpr int Constraint_Page_Dialogs[4] = {279, 285, 284, 281};
inline constexpr int Constraint_Trees[4] = {1446, 1448, 1447, 1445};
inline constexpr int New_Relation_Button = 1449, Add_Member_Button = 1454, Delete_Line_Button = 1455,
                     Modify_Line_Button = 1453;
inline constexpr int Factor_List = 1046, Factor_Field = 1444;

void Register_Constraints_Dialog();
void Constraints_Dialog();

}  // namespace tarnvale::editor::window
