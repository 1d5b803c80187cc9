// The control flow shared by formatted writing and reading: groups, repeat counts, colons,
// record ends and the reversion that restarts a format when the list outlasts it.
#pragma once

#include <cstddef>

#include "system/format_engine.h"

namespace quellix::system::detail {

// Moves a record position for the position descriptors X, TR, TL and T (columns from 1 for T;
// TL stops at the first column). False for any other descriptor.
inline bool Move_Position(const Format_Item& item, std::size_t& position) {
  const std::size_t width = item.width;
  switch (item.edit) {
    case Edit::X:
    case Edit::TR: position += width; return true;
    case Edit::TL: position = position > width ? position - width : 0; return true;
    case Edit::T: position = static_cast<std::size_t>(item.width - 1); return true;
    default: return false;
  }
}

// Walks the format for a list of `count` items. The handler answers Data(item, index) for each
// list item in turn, Other(item) for literals, positions and modes, and Next_Record() for "/"
// and reversion; each returns an I/O status, and the first that is not 0 ends the walk.
// Processing stops at the first data descriptor (or colon) met once the list is used up.
template <class Handler>
int Walk_Format(const Parsed_Format& format, std::size_t count, Handler& handler) {
  if (format.status != 0) return format.status;
  struct Frame {
    int open;
    int remaining;
  };
  Frame frames[Deepest_Nesting + 1];
  int depth = 0;
  std::size_t done = 0;
  std::size_t done_at_reversion = -1;
  const int n = static_cast<int>(format.items.size());
  int i = 0;
  int uses = 0;  // uses of the current data descriptor's repeat count
  for (;;) {
    if (i == n) {
      if (done >= count) return 0;
      // A format, or a reverted part of one, that takes no list item would loop for ever.
      if (!format.has_data_edit || done == done_at_reversion) return IO_No_Data_Descriptor;
      done_at_reversion = done;
      if (const int status = handler.Next_Record()) return status;
      i = format.reversion_item;
      depth = 0;
      uses = 0;
      continue;
    }
    const Format_Item& item = format.items[i];
    switch (item.edit) {
      case Edit::Group_Open:
        frames[depth++] = Frame{i, item.repeat};
        ++i;
        break;
      case Edit::Group_Close:
        if (--frames[depth - 1].remaining > 0) {
          i = frames[depth - 1].open + 1;
        } else {
          --depth;
          ++i;
        }
        break;
      case Edit::Slash:
        for (int r = 0; r < item.repeat; ++r)
          if (const int status = handler.Next_Record()) return status;
        ++i;
        break;
      case Edit::Colon:
        if (done >= count) return 0;
        ++i;
        break;
      case Edit::I:
      case Edit::F:
      case Edit::E:
      case Edit::ES:
      case Edit::D:
      case Edit::G:
      case Edit::A:
      case Edit::L:
        if (done >= count) return 0;
        if (const int status = handler.Data(item, done)) return status;
        ++done;
        if (++uses >= item.repeat) {
          uses = 0;
          ++i;
        }
        break;
      default:
        if (const int status = handler.Other(item)) return status;
        ++i;
        break;
    }
  }
}

}  // namespace quellix::system::detail
