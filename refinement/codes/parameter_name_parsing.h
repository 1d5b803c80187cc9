// The reverse of the parameter-name builders: which value of the model a symbolic name stands
// for, through three constant tables of base names.
#pragma once

#include <array>
#include <string_view>

namespace tarnvale {

// A base name and the parameter index it stands for.
struct Base_Name_Entry {
  std::string_view name;
  int index;
};

// Generated tables (parameter_base_names.cpp).
extern const std::array<Base_Name_Entry, 17> Global_Base_Names;
extern const std::array<Base_Name_Entry, 48> Atom_Base_Names;
extern const std::array<Base_Name_Entry, 133> Profile_Base_Names;

// What a name stands for, results 1..6 of the parsing (entry 0 unused).
enum Parsed_Name_Field { Parsed_Family = 1, Parsed_Index, Parsed_Atom, Parsed_Vector, Parsed_Phase, Parsed_Pattern };
// Families of result 1.
inline constexpr int Family_Global = 1, Family_Atom = 2, Family_Profile = 3, Family_Kvector = 4;

// Result: family, index within the family, atom (over all phases), propagation vector, phase,
// pattern. Status 0 resolved, 1 not resolved (all results 0), otherwise the status of reading a
// number field of the name.
void Parse_Parameter_Name(std::string_view name, std::array<int, 7>& result, int& status);

}  // namespace tarnvale
