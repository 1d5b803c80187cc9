// reflection_order_table: writes the reference lines of the reflection-order table (see
// reflection_order_table.h) to standard output, one per case, after a header that says which
// build of the generator made them. Usage: reflection_order_table [origin text for the header]
#include <cstdio>
#include <string>

#include "reflection_order_table.h"

int main(int argc, char** argv) {
  const std::string origin = argc > 1 ? argv[1] : "the current library";
  std::printf("# Reflection lists of Generate_Reflection_List for a table of groups, cells and limits,\n");
  std::printf("# written by scripts/reference/reflection_order/reflection_order_table. Origin: %s.\n", origin.c_str());
  std::printf("# Remade by: reflection_order_table \"<origin>\" > tests/data/reflections/reflection_order.txt\n");
  std::printf("# hall|a b c alpha beta gamma|smax|count|FNV-1a of (h,k,l,mult)|FNV-1a of s bits|first|last\n");
  int failed = 0;
  for (const auto& c : reflection_order::Order_Cases()) {
    const std::string line = reflection_order::Order_Line(c);
    if (line.empty()) {
      std::fprintf(stderr, "reflection_order_table: no list for %s\n", c.hall);
      ++failed;
      continue;
    }
    std::printf("%s\n", line.c_str());
  }
  return failed == 0 ? 0 : 1;
}
