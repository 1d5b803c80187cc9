// The run error state of the shell.
#include "base/shell_state.h"

#include "strings/fixed_text.h"

namespace tarnvale {

void Set_Run_Error(std::string_view message) {
  Run_Error = true;
  Run_Error_Message.assign(quellix::strings::Trim_Right(message.substr(0, Run_Error_Message_Length)));
}

}  // namespace tarnvale
