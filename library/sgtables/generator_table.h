// The generator table of the 230 standard space groups and its lookup by number or symbol.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quellix::sgtables {

// Row n-1 belongs to group n: 120 characters, the short Hermann-Mauguin symbol in columns 1-10,
// ":" in column 11, a blank, then the generators as coordinate triplets separated by ";".
// The rows are empty until the table is filled.
inline std::array<std::string, 230> Generator_Table;
// True from the moment the generator table has been filled.
inline bool Generator_Table_Filled = false;

// Error state of the space-group tables module: a failed lookup raises the flag and writes
// the message; every lookup lowers the flag but leaves the message as it was.
inline bool Space_Group_Tables_Error_Flag = false;
inline std::string Space_Group_Tables_Error_Message;

// Fills the 230 rows of the generator table, each blank-padded to 120 characters.
void Load_Generator_Table();

// Looks a standard group up by its number (1 to 230, read as a free-format integer) or by the
// beginning of its short symbol (case ignored), and puts the row's columns 12 to 120 (a
// blank, then the generators) into `generators`, blank-padded or cut to its length. A number
// out of range puts the generators of row 1 there and fails; an unknown or empty symbol fails
// and leaves `generators` unchanged.
void Get_Generators_From_Table(std::string_view group, std::string& generators);

}  // namespace quellix::sgtables
