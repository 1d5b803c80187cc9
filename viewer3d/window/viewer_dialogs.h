// The viewer's modeless editing dialogs: their resources, the handlers of OK, field changes and
// the Insert and Delete buttons, and the refreshers that copy the scene into them.
#pragma once

namespace orrimex {

inline constexpr int Symmetry_Dialog = 102, Box_Dialog = 103, Cell_Dialog = 105, Atom_Dialog = 107,
                     Atom_General_Page = 109, Magnetic_Phase_Dialog = 110, Bond_Dialog = 112, Atom_Thermal_Page = 113,
                     Atom_Display_Page = 114, Bond_General_Page = 115, Bond_Display_Page = 116, Graphics_Dialog = 117,
                     Lamp_Dialog = 118, Moment_Dialog = 120, Axes_Dialog = 106, About_Dialog = 108,
                     Magnetic_Operator_Dialog = 111;

void Register_Viewer_Dialogs();
void Load_Viewer_Dialogs();
void Show_Viewer_Dialog(int dialog);

void Dialog_OK(int dialog);
void Dialog_Field_Changed(int dialog, int field);
// A push button of a dialog other than OK, Cancel and Help; false when it is none of the
// dialogs' own buttons.
bool Dialog_Button(int dialog, int button);

void Atom_Dialog_Insert();
void Atom_Dialog_Delete();
void Bond_Dialog_Insert();
void Bond_Dialog_Delete();
void K_Vector_Dialog_Insert();
void K_Vector_Dialog_Delete();

void Refresh_All_Dialogs();
void Refresh_Atom_List();
void Refresh_Atom_Page();
void Refresh_Bond_List();
void Refresh_Bond_Page();
void Refresh_Lattice_Type();
void Refresh_K_Vector_List();

}  // namespace orrimex
