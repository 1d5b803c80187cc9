// Menu bars and tool bars from resources; items addressed by command number, shared by the
// tool-bar buttons of the same number.
#pragma once

#include <optional>
#include <string_view>

namespace kit {

// Installs menu resource menu on a window (the current one when absent); 0 removes the menu bar.
void WMenu(int menu, std::optional<int> window = std::nullopt);
// Puts tool-bar resource toolbar into a row (from 1) of the current window; 0 empties the row.
void WMenuToolbar(int toolbar, int row = 1);
// Property Item_Enabled (value 1 enable, 0 grey) or Item_Checked (1 check, 0 uncheck) of a menu
// item or pop-up of the current window; tool-bar buttons of the same number follow (a checked
// button is shown pressed).
void WMenuSetState(int item, int property, int value);
int WMenuGetState(int item, int property);
// New caption of an item.
void WMenuSetString(int item, std::string_view text);
// A new item inserted directly after item after, in the same menu.
void WMenuItemInsert(int after, int item, std::string_view text);

}  // namespace kit
