// The STACKING and TRANSITIONS sections of the control file.
#pragma once

namespace stavel {

bool Read_Stacking_Section();
bool Read_Transitions_Section();

}  // namespace stavel
