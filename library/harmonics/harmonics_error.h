// Error state of the spherical-harmonics module (only the cubic-harmonics listing reports).
#pragma once

#include <string>

#include "system/error_state.h"

namespace quellix::harmonics {

struct Harmonics_Error_State_Type {
  bool Flag = false;
  std::string Message;
};
inline Harmonics_Error_State_Type Harmonics_Error_State;

// Flag false, message blank.
inline void Reset_Harmonics_Error() { Clear_Error(Harmonics_Error_State.Flag, Harmonics_Error_State.Message); }

}  // namespace quellix::harmonics
