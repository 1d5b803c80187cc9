// The Symmetry dialog (148) of a phase on the kit: the Phases dialog's "Symmetry" button opens it.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Symmetry_Dialog_Id = 148;
inline constexpr int Symmetry_Tabs = 1216, Operators_Page = 145, Rotations_Page = 149, Irreps_Page = 150;
inline constexpr int Symbol_Field = 1233, Mode_List = 1236, Automatic_Button = 1246;
inline constexpr int Laue_List = 1235, Centre_Box = 1238, Operator_Count_Field = 1234, Operator_Grid = 1237,
                     Inversion_Box = 1248;
inline constexpr int Magnetic_Count_Field = 1240, Magnetic_Grid = 1241, Displacement_Count_Field = 1249,
                     Displacement_Grid = 1242;
inline constexpr int Basis_Count_Field = 1251, Irreps_Count_Field = 1250, Complex_Box = 1252, Basis_Grid = 1243,
                     Ci_Grid = 1244;

void Register_Symmetry_Dialog();
// Dialog 148 for phase iph with the calculation kind chosen in the Phases dialog; true when OK
// stored it.
bool Phase_Symmetry_Dialog(int iph, int jbt);

}  // namespace tarnvale::editor::window
