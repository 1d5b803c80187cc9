/*
 * Moves the caller's queue into a local vector first, so boxes queued during the showing wait for
 * another call.
 */
#include "messages/queued_boxes.h"

#include "messages/message_boxes.h"

namespace quellix::messages {

void Show_Queued_Boxes(std::vector<Queued_Box>& boxes) {
  std::vector<Queued_Box> queued;
  queued.swap(boxes);
  for (const Queued_Box& box : queued) {
    if (box.Error) Show_Error_Box(box.Text);
    else Show_Info_Box(box.Text);
  }
}

}  // namespace quellix::messages
