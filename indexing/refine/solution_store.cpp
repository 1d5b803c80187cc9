// The ordered listing: the listing with its solution blocks in decreasing order of M.
#include <cerrno>
#include <fstream>
#include <vector>

#include "pravik.h"
#include "system/checked_files.h"
#include "system/paths.h"
#include "system/units.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

std::string Ordered_Listing_Name(std::string_view input_name) {
  const std::string name = std::string(strings::Trim_Right_Blanks_Tabs_CR(input_name));
  const std::size_t separator = name.find_last_of("/\\");
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return name + ".ord";
  const std::size_t rest = std::min(name.size(), dot + 4);
  return name.substr(0, dot) + ".ord" + name.substr(rest);
}

void Write_Ordered_Listing() {
  Solution_Store_Type& store = Solution_Store;
  const std::string listing_name = sys::Pending_Path(Run_Outputs, Base_Name + ".ind");
  sys::Flush_Unit(Listing_Unit);
  std::ifstream listing(sys::Native_Path(listing_name), std::ios::binary);
  const std::string ordered_name = sys::Add_Pending_Output(Run_Outputs, Ordered_Listing_Name(Input_Name));
  std::ofstream ordered(sys::Native_Path(ordered_name), std::ios::binary | std::ios::trunc);
  auto read_error = [&]() {
    Write_Screen_Line("");
    Write_Screen_Line(" Error in reading at end of task !");
  };
  if (!ordered) {
    Write_Screen_Line("");
    Write_Screen_Line(" Error in writing at end of task !");
    sys::Report_Write_Failure(ordered_name, errno);
    return;
  }
  if (!listing) {
    read_error();
    return;
  }
  std::vector<char> buffer;
  // Characters from+1 .. to of the listing (positions counted from 1).
  auto copy = [&](long long from, long long to) -> bool {
    if (to <= from) return true;
    buffer.resize(to - from);
    listing.clear();
    listing.seekg(from);
    if (!listing.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
      read_error();
      return false;
    }
    ordered.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (!ordered) {
      Write_Screen_Line("");
      Write_Screen_Line(" Error in writing at end of task !");
      sys::Report_Write_Failure(ordered_name, errno);
      return false;
    }
    return true;
  };
  // Decreasing M by the exchange sort of the listing's own order.
  quellix::Slot_Vector<int> order(store.count);
  for (int i = 1; i <= store.count; ++i) order[i] = i;
  for (int p = 1; p < store.count; ++p)
    for (int q = p + 1; q <= store.count; ++q)
      if (store.entry[order[q]].merit > store.entry[order[p]].merit) std::swap(order[p], order[q]);
  if (!copy(0, store.block_start0)) return;
  for (int i = 1; i <= store.count; ++i) {
    const Cell_Solution_Type& e = store.entry[order[i]];
    ordered << sys::Write_Format("('        SOLUTION NUMBER ',I3,' /',I3)", i, store.count) << '\n';
    // The block from the line end just before its heading.
    if (!copy(e.block_start > 0 ? e.block_start - 1 : 0, e.block_end)) return;
    ordered << sys::Write_Format("(' ',35(' '),9('-'))") << "\n\n";
    ordered << "\n\n ";
  }
  // The closing block without the line end of its leading empty line, whatever its length.
  if (store.closing_end > store.closing_start) {
    buffer.resize(store.closing_end - store.closing_start);
    listing.clear();
    listing.seekg(store.closing_start);
    if (!listing.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
      read_error();
      return;
    }
    std::size_t skip = 0;
    if (!buffer.empty() && buffer[0] == '\r') skip = 1;
    if (skip < buffer.size() && buffer[skip] == '\n') ++skip;
    ordered.write(buffer.data() + skip, static_cast<std::streamsize>(buffer.size() - skip));
  }
  if (!sys::Close_Written_Stream(ordered, ordered_name)) {
    Write_Screen_Line("");
    Write_Screen_Line(" Error in writing at end of task !");
  }
}

}  // namespace pravik
