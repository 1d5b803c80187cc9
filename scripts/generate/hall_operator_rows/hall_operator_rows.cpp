// hall_operator_rows: writes library/spacegroups/hall_operator_rows.cpp, the Hall-symbol parser's
// reading of every Hall symbol of the space-group table, to standard output. A row whose reading
// does not fit the compiled form (rotation entries beyond -1..1, translations or centre off the
// grid, a lattice without a letter) is written empty and read by the parser at run time.
// Usage: hall_operator_rows > library/spacegroups/hall_operator_rows.cpp
#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/hall_operator_rows.h"
#include "spacegroups/hall_symbol.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace {

using namespace quellix;

constexpr int Max_Operators = spacegroups::Max_Work_Operators;

// n as a multiple of 1/denominator, or -1 off that grid.
int On_Grid(float x, int denominator) {
  const float scaled = x * static_cast<float>(denominator);
  const long n = std::lround(scaled);
  if (n < 0 || n >= denominator || static_cast<float>(n) / static_cast<float>(denominator) != x) return -1;
  return static_cast<int>(n);
}

std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

int main() {
  sgtables::Load_Space_Group_Info_Table();
  std::vector<std::string> rows;
  std::vector<std::uint32_t> codes;
  int refused = 0;
  for (const auto& entry : sgtables::Space_Group_Info_Table) {
    const std::string_view hall = strings::Trim_Right(entry.Hall_Symbol);
    std::vector<Mat3i> rotations(Max_Operators);
    std::vector<Vec3f> translations(Max_Operators);
    int crystal_system = 0, centre_code = 1, lattice_index = 0, count = 0, generator_count = 0;
    std::string lattice_symbol;
    Vec3f centre{};
    std::size_t written = rotations.size();
    spacegroups::Parse_Hall_Symbol(crystal_system, centre_code, lattice_index, count, rotations, translations,
                                   lattice_symbol, centre, generator_count, hall, &written);
    bool fits = !spacegroups::Symmetry_Error_Flag && lattice_index >= 1 && lattice_index <= 7 &&
                lattice_symbol.size() == 2 && written < rotations.size() && count >= 0 &&
                static_cast<std::size_t>(count) <= written;
    int c24[3] = {0, 0, 0};
    for (int i = 0; i < 3 && fits; ++i) fits = (c24[i] = On_Grid(centre[i], 24)) >= 0;
    std::vector<std::uint32_t> own;
    for (std::size_t k = 0; k < written && fits; ++k) {
      int r[9];
      int t[3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          r[3 * i + j] = rotations[k][i][j];
          fits = fits && r[3 * i + j] >= -1 && r[3 * i + j] <= 1;
        }
      for (int i = 0; i < 3 && fits; ++i) fits = (t[i] = On_Grid(translations[k][i], 12)) >= 0;
      if (fits) own.push_back(spacegroups::Hall_Operator_Code(r, t));
    }
    if (!fits) {
      ++refused;
      rows.push_back("    {},");
      continue;
    }
    std::string row = "    {" + Quoted(hall) + ", " + std::to_string(crystal_system) + ", " +
                      std::to_string(centre_code) + ", " + std::to_string(lattice_index) + ", " +
                      std::to_string(generator_count) + ", '" + lattice_symbol[0] + "', {" + std::to_string(c24[0]) +
                      ", " + std::to_string(c24[1]) + ", " + std::to_string(c24[2]) + "}, " + std::to_string(count) +
                      ", " + std::to_string(codes.size()) + ", " + std::to_string(own.size()) + "},";
    rows.push_back(row);
    codes.insert(codes.end(), own.begin(), own.end());
  }
  std::cout << "// Written by scripts/generate/hall_operator_rows from the Hall-symbol parser's readings of the Hall\n"
               "// symbols of the space-group table (International Tables for Crystallography Vol. B, 1.4);\n"
               "// do not edit (see hall_operator_rows.h). Remade by:\n"
               "//   hall_operator_rows > library/spacegroups/hall_operator_rows.cpp\n"
               "#include \"spacegroups/hall_operator_rows.h\"\n\n"
               "#include <array>\n\n"
               "namespace quellix::spacegroups {\n"
               "namespace {\n\n"
               "// symbol, crystal system, centre code, lattice index, generators, family, centre (24ths),\n"
               "// reduced set, first operator, operators written\n"
               "constexpr std::array<Hall_Operator_Row, "
            << rows.size() << "> Rows{{\n";
  for (const std::string& r : rows) std::cout << r << "\n";
  std::cout << "}};\n\nconstexpr std::array<std::uint32_t, " << codes.size() << "> Codes{{\n";
  for (std::size_t i = 0; i < codes.size(); i += 8) {
    std::cout << "   ";
    for (std::size_t j = i; j < codes.size() && j < i + 8; ++j) std::cout << " " << codes[j] << "u,";
    std::cout << "\n";
  }
  std::cout << "}};\n\n}  // namespace\n\n"
               "std::span<const Hall_Operator_Row> Hall_Operator_Rows() { return Rows; }\n"
               "std::span<const std::uint32_t> Hall_Operator_Codes() { return Codes; }\n\n"
               "}  // namespace quellix::spacegroups\n";
  if (refused > 0) std::cerr << "hall_operator_rows: " << refused << " rows left to the parser\n";
  return 0;
}
