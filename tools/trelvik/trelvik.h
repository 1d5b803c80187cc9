// Trelvik: a console menu over the magnetic space-group database. Groups are found by their
// serial OG number, OG or BNS symbol, or OG or BNS number label, listed on the screen and
// appended to trelvik_results.txt, optionally again in another setting; family listings by
// parent space group and the OG-BNS transformations of the type-4 groups.
#pragma once

#include <string>
#include <string_view>

namespace trelvik {

inline constexpr int Results_Unit = 33;
inline constexpr std::string_view Results_File = "trelvik_results.txt";

// Look-ups over the loaded database; each returns the group index (1..1651) or 0.
// Serial OG number n, searched over the whole table.
int Find_By_Serial_Number(int n);
// Trimmed symbols compared exactly (case-sensitive).
int Find_By_OG_Symbol(std::string_view symbol);
int Find_By_BNS_Symbol(std::string_view symbol);
// Labels rebuilt from the integer parts, e.g. "55.4.444" (OG) or "45.237" (BNS).
int Find_By_OG_Label(std::string_view label);
int Find_By_BNS_Label(std::string_view label);
std::string OG_Label_Text(int g);
std::string BNS_Label_Text(int g);

// The OG-BNS transformation of a type-4 group, "(0,0,0; a,b,2c)", padded to `length` characters
// (a longer text is kept whole).
std::string OG_BNS_Transformation_Text(int g, std::size_t length);

// Lines of the family listing (options 6 and 7) for a parent space-group number; `by_bns`
// selects the BNS numbering.
std::string Family_Listing(int space_group, bool by_bns);
// Lines of the OG-BNS transformation list of the type-4 groups (option 8).
std::string Transformation_Listing();

// The whole program on standard input and output; returns the exit status.
int Trelvik_Main();

}  // namespace trelvik
