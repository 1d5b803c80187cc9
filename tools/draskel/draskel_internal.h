// Routines Draskel's own files share: the unit writer, the stop, and the map stage.
#pragma once

#include <string_view>

namespace draskel {

inline constexpr int Screen_Unit = 6;

// Thrown by Stop_Draskel; Draskel_Main returns its status.
struct Draskel_Stop {
  int status;
};

void Put(int unit, std::string_view text);
// Closes the files, waits for Enter when the program was started with two arguments, and
// ends the run with the status.
[[noreturn]] void Stop_Draskel(int status);

void Write_Generated_CIF();
void Run_BVS_Map();
void Run_BVEL_Map();

}  // namespace draskel
