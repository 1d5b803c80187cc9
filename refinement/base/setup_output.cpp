// The set-up's stop.
#include "base/setup_output.h"

#include <string>

#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace tarnvale {

namespace {

// The reason of a stop closes the listing as well: the screen alone lost it with the window.
void List_Stop_Reason(std::string_view message) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(/,a)", std::string(message));
}

}  // namespace

void Stop_Setup(std::string_view message) {
  List_Stop_Reason(message);
  Show_Stop_Warning(message, 1);
  End_Program(Exit_Stopped);
}

void Stop_On_Open_Error() {
  if (Run_Error) Stop_Setup(Run_Error_Message);
}

Read_Status Setup_Reading_Stopped(std::string_view message) {
  List_Stop_Reason(message);
  Show_Stop_Warning(message, 0);
  return Read_Status::Stopped;
}

Read_Status Open_Error_Stop() { return Run_Error ? Setup_Reading_Stopped(Run_Error_Message) : Read_Status::Done; }

}  // namespace tarnvale
