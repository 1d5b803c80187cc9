// The CIF 1.1 syntax of a range of lines: data-block headers, data items, loops, quoted values
// and multi-line text fields, read into a small block model that the CIF readers query.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quellix::structures {

// One value of a CIF file. Quoted values and text fields are never the unknown marks.
struct Cif_Value {
  std::string Text;     // without its quotes; a text field's lines joined by '\n'
  bool Quoted = false;  // quoted or a text field
  int Line = 0;         // 0-based index of the line where the value starts
};

struct Cif_Item {
  std::string Name;  // lower case (CIF data names ignore case)
  int Line = 0;      // 0-based index of the line of the name
  Cif_Value Value;
};

struct Cif_Loop {
  std::vector<std::string> Names;  // lower case, in the order of the header
  std::vector<Cif_Value> Values;   // row by row; a multiple of Names.size()
  int Line = 0;                    // 0-based index of the "loop_" line
  int Last_Line = 0;               // 0-based index of the line of the last value
  int Rows() const { return Names.empty() ? 0 : static_cast<int>(Values.size() / Names.size()); }
  // Column of a data name, -1 when the loop does not hold it.
  int Column(std::string_view name) const;
  const Cif_Value& At(int row, int column) const {
    return Values[static_cast<std::size_t>(row) * Names.size() + column];
  }
};

// The data items and loops of a range of lines, in file order.
struct Cif_Block_Data {
  std::vector<Cif_Item> Items;
  std::vector<Cif_Loop> Loops;
};

// Reads lines[first..last] (0-based, inclusive; last is clamped to the list). On a syntax error
// returns false with a message that names the 1-based line; what was read before it is kept.
bool Parse_CIF_Lines(const std::vector<std::string>& lines, int first, int last, Cif_Block_Data& data,
                     std::string& message);

// The first value of a data name (ignoring case): a single item, or else the first row of a
// loop column; nullptr when absent. `line`, when given, receives the line of the name or loop.
const Cif_Value* Find_CIF_Value(const Cif_Block_Data& data, std::string_view name, int* line = nullptr);

// The loop that holds a data name, nullptr when none does.
const Cif_Loop* Find_CIF_Loop(const Cif_Block_Data& data, std::string_view name);

// True for the unquoted marks "?" (unknown) and "." (inapplicable), and for a missing value.
bool Is_CIF_Unknown(const Cif_Value* value);

// Whether a text is a number as CIF writes one: an optional sign, digits with at most one point
// (at least one digit), an optional exponent (e or E, an optional sign, digits) and an optional
// uncertainty of digits in parentheses: "+6.2", "-.5e+2", "5.", "1.5(3)"; not "nan", "6,2",
// "1/2", "1.5e" nor "6.2x".
bool Is_CIF_Numeric_Text(std::string_view text);

// Reads a number written as value or value(su), such as 5.4307(2) (su 0.0002) or +6.2; false for
// the unknown marks, for any text that is not one such number and for a value beyond the single
// precision range.
bool CIF_Number(const Cif_Value* value, float& number, float* su = nullptr);

// A data-block header of a list of lines: the 0-based line and the block's name.
struct Cif_Block_Header {
  int Line = 0;      // the header's line
  int End_Line = 0;  // the line before the next header of any block, or the last line
  std::string Name;
};

// Every data-block header of lines[0..n_lines-1]: a line whose first word begins with "data_"
// (either case) outside a text field and not within a comment. A block named "global", which
// journals use for publication items only, is not listed.
std::vector<Cif_Block_Header> Locate_CIF_Blocks(const std::vector<std::string>& lines, int n_lines);

}  // namespace quellix::structures
