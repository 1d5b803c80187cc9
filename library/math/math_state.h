// Mathematics module state: the error report and the comparison tolerance shared by every
// routine of the module.
#pragma once

#include <string>

#include "system/error_state.h"

namespace quellix::math {

// True once a routine of the module has failed, until Reset_Math_Error.
inline bool Math_Error_Flag = false;
// Message of the last failure (at most 150 characters), blank while the flag is false.
inline std::string Math_Error_Message;
// Absolute tolerance of the comparison predicates, read afresh at every call.
inline float Math_Tolerance = 1.0e-5f;

inline void Reset_Math_Error() { Clear_Error(Math_Error_Flag, Math_Error_Message); }
inline void Set_Math_Error(std::string_view text) { Set_Error(Math_Error_Flag, Math_Error_Message, text); }
inline void Set_Math_Tolerance(float tol) { Math_Tolerance = tol; }
inline void Reset_Math_Tolerance() { Math_Tolerance = 1.0e-5f; }

}  // namespace quellix::math
