// The irreps block of the irreducible-representation program's input: the physically
// irreducible representations of a space group for a propagation vector, picked from the
// database and written as the FULL_GROUP_IR or EXTENDED_LITTLE_GROUP block.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/small_types.h"

namespace gwendral {

// A space group of the database: its compact symbol and its range of records.
struct PIR_SG_Entry {
  std::string_view Symbol;
  int First_Record;
  int Last_Record;
};
// Indexed by the space-group number 1..230 (entry 0 unused).
extern const std::array<PIR_SG_Entry, 231> PIR_SG_Table;

// The compact form of a Hermann-Mauguin symbol: its blank-separated parts joined, the first
// pair of adjacent digits 1..6 of each part marked as a screw axis ("42" as "4_2"). Parts are
// taken whole, so "P42/mnm" and "P 42/m n m" give the same "P4_2/mnm".
std::string Compact_SG_Symbol(std::string_view symbol);

// The space-group number of a text: an integer read from it, else the table entry whose compact
// symbol equals that of the text; 0 when there is none.
int PIR_SG_Number(std::string_view text);

// Appends to `lines` the irreps block of the group and k from the database in `directory`
// (read once: `loaded` is set after a successful read). `written` tells whether a block was
// written. With `option` (its content is not looked at) the extended little group's irreps,
// else those of the full group. When no block can be written because of an error (database
// missing or faulty, group built differently from the table's, no extended little group of a
// one-arm star without -k), nothing is appended and PIR_Error_Flag / PIR_Error_Message tell why;
// a blank or unknown group or no irrep matching k is no error.
void Write_Irreps_Block(std::vector<std::string>& lines, std::string_view directory, std::string_view spg_text,
                        const quellix::Vec3f& k, bool& loaded, bool& written,
                        std::optional<std::string_view> option = std::nullopt);

// The console dialogue: asks for groups and k-vectors, lists the irreps and their matrices and
// writes the blocks into smb_file.smb. Returns the exit status: 0, or 1 after an error of the
// database (named on the console).
int Irreps_Block_Console(std::istream& input, std::ostream& screen);

}  // namespace gwendral
