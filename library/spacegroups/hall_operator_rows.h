// The readings of the Hall symbols of the space-group table, as the Hall-symbol parser gives
// them (reduced set, centre, lattice, crystal system), compiled into the library so that a table
// row is read without parse and closure. library/spacegroups/hall_operator_rows.cpp is written by
// scripts/generate/hall_operator_rows (build target hall_operator_rows):
//   hall_operator_rows > library/spacegroups/hall_operator_rows.cpp
// and is made again whenever the parser or the table's Hall symbols change; a test compares
// every row with the parser's own reading.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace quellix::spacegroups {

struct Hall_Operator_Row {
  std::string_view hall;  // the symbol read, trimmed; empty for a row the parser refuses
  std::int8_t crystal_system = 0;
  std::int8_t centre_code = 1;
  std::int8_t lattice_index = 0;  // 1..7 for P, A, B, C, I, R, F
  std::int8_t generator_count = 0;
  char family = ' ';                  // first letter of the lattice symbol
  std::int8_t centre[3] = {0, 0, 0};  // in 24ths
  std::uint16_t count = 0;            // operators of the reduced set
  std::uint16_t first = 0;            // first operator in Hall_Operator_Codes
  std::uint16_t written = 0;          // operators the reading writes (the reduced set and its inverses)
};

// An operator as one code: the base-3 code of the rotation (entries -1, 0, 1 as 0, 1, 2, row by
// row) in the low 15 bits, then the translation in twelfths, 4 bits per component.
constexpr std::uint32_t Hall_Operator_Code(const int (&rotation)[9], const int (&twelfths)[3]) {
  std::uint32_t code = 0;
  for (const int x : rotation) code = code * 3 + static_cast<std::uint32_t>(x + 1);
  for (int i = 0; i < 3; ++i) code |= static_cast<std::uint32_t>(twelfths[i]) << (15 + 4 * i);
  return code;
}

// One row per row of the space-group table, in its order.
std::span<const Hall_Operator_Row> Hall_Operator_Rows();
std::span<const std::uint32_t> Hall_Operator_Codes();

}  // namespace quellix::spacegroups
