// The geometry module's error state: a flag and a message of at most 150 characters.
#pragma once

#include <string>
#include <string_view>

#include "system/error_state.h"

namespace quellix::geometry {

// True once a routine of the module has failed, until Reset_Error_Geometry.
inline bool Err_Geometry = false;
// Message of the last failure, without trailing blanks (empty while the flag is false).
inline std::string Err_Geometry_Mess;

inline void Reset_Error_Geometry() { Clear_Error(Err_Geometry, Err_Geometry_Mess); }
inline void Set_Error_Geometry(std::string_view text) { Set_Error(Err_Geometry, Err_Geometry_Mess, text); }

}  // namespace quellix::geometry
