// The set-up's stop.
#include "base/setup_output.h"

#include "base/screen_messages.h"
#include "base/shell_state.h"

namespace tarnvale {

void Stop_Setup(std::string_view message) {
  Show_Stop_Warning(message, 1);
  End_Program(Exit_Stopped);
}

void Stop_On_Open_Error() {
  if (Run_Error) Stop_Setup(Run_Error_Message);
}

Read_Status Setup_Reading_Stopped(std::string_view message) {
  Show_Stop_Warning(message, 0);
  return Read_Status::Stopped;
}

Read_Status Open_Error_Stop() { return Run_Error ? Setup_Reading_Stopped(Run_Error_Message) : Read_Status::Done; }

}  // namespace tarnvale
