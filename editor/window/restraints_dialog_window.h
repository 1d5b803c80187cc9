// The Restraints dialog (139) on the kit: the main dialog's "Box/Restraints" button opens it.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Restraints_Dialog_Id = 139;
inline constexpr int Restraints_Tabs = 1508;
inline constexpr int Limits_Page = 294, Linear_Page = 296, Distance_Page = 297, Angle_Page = 311, Moment_Page = 312;
inline constexpr int Limits_Count = 1214, Limits_Grid = 1215, Linear_Count = 1371, Linear_Grid = 1427,
                     Distance_Count = 1256, Distance_Grid = 1320, Angle_Count = 1257, Angle_Grid = 1319,
                     Moment_Count = 1258, Moment_Grid = 1261, Restraint_Phase_Field = 1507,
                     Restraint_Phase_Label = 1254;

void Register_Restraints_Dialog();
void Restraints_Dialog();

}  // namespace tarnvale::editor::window
