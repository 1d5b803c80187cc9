// The magnetic-group catalogue listings: the groups derived from one space group (BNS or OG
// family) and the groups of one crystal system and type.
#pragma once

#include <string>

namespace vandrelix {

struct Calculator_State;

// The ordering numbers of the groups of crystal system 1 (triclinic) to 7 (cubic).
struct Group_Range {
  int First, Last;
  const char* Name;  // 12 characters
};
const Group_Range& Crystal_System_Range(int system);

// The family of the space group given by number or by a BNS (or OG) symbol.
void List_Group_Family(Calculator_State& state, const std::string& group_text, bool og);
// The groups of a crystal system (1 to 7) of all types (choice 1) or of type choice - 1.
void List_Groups_By_System(Calculator_State& state, int crystal_system, int type_choice);

}  // namespace vandrelix
