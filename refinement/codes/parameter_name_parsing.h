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
extern const std::array<Base_Name_Entry, 19> Global_Base_Names;
extern const std::array<Base_Name_Entry, 48> Atom_Base_Names;
extern const std::array<Base_Name_Entry, 138> Profile_Base_Names;

// Families of a parsed name.
inline constexpr int Family_Global = 1, Family_Atom = 2, Family_Profile = 3, Family_Kvector = 4;

// What a name stands for; a field the family does not use is 0.
struct Parsed_Parameter_Name {
  int Family = 0;  // Family_Global .. Family_Kvector
  int Index = 0;   // parameter index within the family
  int Atom = 0;    // atom over all phases (atom parameters)
  int Vector = 0;  // propagation vector (its components)
  int Phase = 0;
  int Pattern = 0;
  friend bool operator==(const Parsed_Parameter_Name&, const Parsed_Parameter_Name&) = default;
};

// What a name stands for, into result; returns 0 resolved, 1 not resolved (every field 0),
// otherwise the status of reading a number field of the name (the fields found before it kept).
[[nodiscard]] int Parse_Parameter_Name(std::string_view name, Parsed_Parameter_Name& result);

}  // namespace tarnvale
