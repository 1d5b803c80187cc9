// The ordered listing: the listing with its solution blocks in decreasing order of M.
#include <cerrno>
#include <fstream>
#include <utility>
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

std::vector<int> Solutions_By_Merit() {
  const Solution_Store_Type& store = Solution_Store;
  std::vector<int> order(static_cast<std::size_t>(store.count));
  for (int i = 0; i < store.count; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  for (std::size_t p = 0; p + 1 < order.size(); ++p)
    for (std::size_t q = p + 1; q < order.size(); ++q)
      if (store.entry[order[q]].merit > store.entry[order[p]].merit) std::swap(order[p], order[q]);
  return order;
}

namespace {

// The order of the crystal systems by symmetry, from cubic (0) to triclinic (4); tetragonal and
// hexagonal alike.
int Symmetry_Rank(int system) {
  static const int rank[7] = {5, 0, 1, 1, 2, 3, 4};
  return rank[system >= 1 && system <= 6 ? system : 0];
}

std::string Word(int system) {
  return std::string(strings::Trim_Right_Blanks_Tabs_CR(System_Words[system >= 1 && system <= 6 ? system : 0]));
}

}  // namespace

int Best_Solution_Row() {
  const std::vector<int> order = Solutions_By_Merit();
  return order.empty() ? 0 : Solution_Store.entry[order.front()].table_row;
}

int Higher_Symmetry_Row() {
  const std::vector<int> order = Solutions_By_Merit();
  if (order.empty()) return 0;
  const int best_rank = Symmetry_Rank(Solution_Store.entry[order.front()].system);
  int found = 0;
  for (const int k : order) {  // by decreasing M: the first of a rank has its highest M
    const int rank = Symmetry_Rank(Solution_Store.entry[k].system);
    if (rank < best_rank && (found == 0 || rank < Symmetry_Rank(Solution_Store.entry[found].system))) found = k;
  }
  return found == 0 ? 0 : Solution_Store.entry[found].table_row;
}

std::string Solution_System_Word(int table_row) {
  for (int k = 1; k <= Solution_Store.count; ++k)
    if (Solution_Store.entry[k].table_row == table_row) return Word(Solution_Store.entry[k].system);
  return {};
}

void Show_Best_Solution() {
  const std::vector<int> order = Solutions_By_Merit();
  if (order.empty()) return;
  const Cell_Solution_Type& best = Solution_Store.entry[order.front()];
  if (best.table_row <= 0) return;
  // The table keeps the order in which the solutions were found, which need not be that of
  // their merit: the user is told which row, and which files, hold the best one. A cell of
  // fewer lines calculated than the lattice's own (a chance cell of a short list, a cell of a
  // part of a centred lattice) can pass the merit of a cell of higher symmetry listed before it:
  // the best of those is named too.
  Write_Screen_Line(
      sys::Write_Format("(' => The highest figure of merit, M(N) = ',F0.1,', is that of solution ',I0,"
                        "' of the table (',A,'): its files are ',A)",
                        best.merit, best.table_row, Word(best.system), Solution_File_Name(best.table_row, ".*")));
  const int higher = Higher_Symmetry_Row();
  for (int k = 1; k <= Solution_Store.count && higher > 0; ++k) {
    const Cell_Solution_Type& e = Solution_Store.entry[k];
    if (e.table_row != higher) continue;
    Write_Screen_Line(
        sys::Write_Format("(' => Of a higher symmetry, solution ',I0,' (',A,') has the highest, M(N) = ',"
                          "F0.1,': its files are ',A)",
                          e.table_row, Word(e.system), e.merit, Solution_File_Name(e.table_row, ".*")));
  }
  Write_Screen_Line("");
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
  const std::vector<int> order = Solutions_By_Merit();
  if (!copy(0, store.block_start0)) return;
  for (int i = 1; i <= store.count; ++i) {
    const Cell_Solution_Type& e = store.entry[order[static_cast<std::size_t>(i - 1)]];
    // The rank by merit, then the solution's row of the table, whose number its files carry.
    ordered << sys::Write_Format("('        SOLUTION NUMBER ',I3,' /',I3,'   (SOLUTION ',I3,' OF THE TABLE: ',A,')')",
                                 i, store.count, e.table_row, Solution_File_Name(e.table_row, ".pcr"))
            << '\n';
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
