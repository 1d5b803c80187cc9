// Readers of the INSTRUMENTAL and STRUCTURAL sections of the control file. Each reads its
// line range into the model and on failure sets the reader's error flag and message and
// returns false.
#pragma once

namespace stavel {

bool Read_Instrumental_Section();
bool Read_Structural_Section();

}  // namespace stavel
