// The boxes that a routine without a window queues for its window to show afterwards, and their
// showing in order through the installed front end.
#pragma once

#include <string>
#include <vector>

namespace quellix::messages {

struct Queued_Box {
  bool Error = true;  // an error box, else an information box
  std::string Text;
  bool operator==(const Queued_Box&) const = default;
};

// Shows the queued boxes in their order, as Show_Error_Box or Show_Info_Box, and empties the
// queue (taken whole before the first is shown).
void Show_Queued_Boxes(std::vector<Queued_Box>& boxes);

}  // namespace quellix::messages
