// The event calls: waiting and polling forms, per-kind enabling, and the pump of long handlers.
#pragma once

#include <optional>

#include "kit_types.h"

namespace kit {

// Waits for the next event and fills its kind and record. With a window, only events of that
// window or dialog are taken; the others stay queued for the caller's outer loop.
void Event_Wait(int& kind, Win_Message& message, std::optional<int> window = std::nullopt);
// Returns the next event at once, or kind 0 when none is queued.
void Event_Poll(int& kind, Win_Message& message, std::optional<int> window = std::nullopt);
// Switches the delivery of one kind on or off. Mouse releases and moves, field changes, tab
// changes and timer events are off until asked for; the others are on.
void Event_Enable(int kind, bool on);
bool Event_Is_Enabled(int kind);
// The polling form for a long handler that answers a few commands while it runs (Exit during a
// refinement): the windows repaint and take the user's input, then the first queued event of the
// kind (with that command value when command is not negative: the menu item, the control) is
// taken out of the queue. The other events stay queued, in their order, for the program's loop.
// False when none is queued.
bool Event_Take(int kind, int command, Win_Message& message);
// Drops every queued event.
void Event_Clear();
// Lets the windows repaint (and timers run) without taking user input, for long handlers.
void Kit_Pump();

}  // namespace kit
