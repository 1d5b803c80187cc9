// Message boxes of the kit, and the window front end of the library's message interface (its
// boxes, questions and Info Window on the kit).
#pragma once

#include <string_view>

#include "messages/message_boxes.h"

namespace kit {

// A modal box: buttons Ok_Only, Ok_Cancel, Yes_No_Cancel or Yes_No; icon Stop_Icon,
// Question_Icon, Exclamation_Icon or Information_Icon; default button from 1. The button pressed
// is kept for Dialog_Info(Exit_Button): 1 OK or Yes, 2 Cancel or No (3 Cancel of Yes/No/Cancel).
// Trailing blanks are removed and carriage returns break lines.
void WMessageBox(int buttons, int icon, int default_button, std::string_view message, std::string_view title);

// The library's message interface on the kit's boxes and an editor child window.
quellix::messages::Message_Backend Window_Message_Backend();

}  // namespace kit
