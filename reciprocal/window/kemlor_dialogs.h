// The display-option dialogs of the viewer: the XYZ box (modal), the cells settings, the ED
// planes and the dynamic cell (modeless), their read-back routines and their field changes.
#pragma once

#include "kit_types.h"

namespace reciprocal::window {

// The circles in use packed into slots 1..N_Circles in table order, D_Min from its field (OK);
// Cancel or the close box change nothing.
void Edit_Resolution_Circles();

// -1 cancelled, 0 closed with OK (the box read back, or +-1/D_Min with "Default Values").
int Edit_XYZ_Limits();

void Open_Cells_Settings();
int Read_Cell_Ranges();
void Open_ED_Plane_Angles();
// The shown planes and their angles read back, the spot list rebuilt in the view's rotation.
void Apply_ED_Plane_Angles();
void Open_Dynamic_Cell_Dialog();
void Set_Cell_Dialog_Constraints();
// The dialog's group and cell into the model; an invalid group or an impossible cell is shown in
// an error box (the previous group, or cell, stays). False with the message when the cell stays.
bool Apply_Cell_Dialog(std::string& message);

// A change in dialog 106, 112 or 115 (the same control reported twice); others are ignored.
void Handle_Field_Change(const kit::Win_Message& message);
// The "Calculate Cell" button of dialog 112: the unit-cell search and its indices in the grid.
void Calculate_Cell_From_Planes();

}  // namespace reciprocal::window
