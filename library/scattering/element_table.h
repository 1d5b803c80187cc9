// The element table (108 rows: hydrogen to element 105, boron-11, a zero scatterer and
// deuterium) and the lookups of one property by chemical symbol.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::scattering {

// One element. Texts are blank-padded: Symbol to 2 characters (upper case), Name to 12.
struct Element_Info_Type {
  std::string Symbol;
  std::string Name;
  int Z = 0;
  float Atomic_Weight = 0.0f;             // g/mol
  float Covalent_Radius = 0.0f;           // angstrom, 0 where none is tabulated
  float Vdw_Radius = 0.0f;                // angstrom, 0 where none is tabulated
  float Atomic_Volume = 0.0f;             // cm^3/mol, 0 where none is tabulated
  std::array<int, 5> Oxidation_States{};  // empty places hold 0
  std::array<float, 5> Ionic_Radii{};     // radius of the state at the same place
  float Scattering_Length = 0.0f;         // coherent, 1e-12 cm (real part)
  float Incoherent_Cross_Section = 0.0f;  // barn
  float Absorption_Cross_Section = 0.0f;  // barn, 2200 m/s neutrons
};

// The table; empty while it does not exist. Row n of the tabulation is element n-1.
inline std::vector<Element_Info_Type> Element_Table;

// Creates the 108 rows when the table does not exist, then writes every row anew.
void Load_Element_Table();
// Releases the table when it exists; otherwise does nothing.
void Free_Element_Table();

// The lookups load the table when it does not exist. The symbol's first two characters are
// upper-cased and a second character that is no letter becomes a blank ("O2" and "O-" mean O).
// Each returns true when the symbol names a row; on a miss it returns false and leaves its
// default in the result (0, or 1.4 for the covalent radius). A tabulated 0 is found (true).
bool Lookup_Atomic_Weight(std::string_view symbol, float& weight);
bool Lookup_Atomic_Volume(std::string_view symbol, float& volume);
bool Lookup_Covalent_Radius(std::string_view symbol, float& radius);
bool Lookup_Scattering_Length(std::string_view symbol, float& length);
bool Lookup_Incoherent_Cross_Section(std::string_view symbol, float& cross_section);
bool Lookup_Absorption_Cross_Section(std::string_view symbol, float& cross_section);
// The ionic radius paired with the oxidation state in the symbol's row; true only when the row
// exists and lists that state (a listed state without a tabulated radius gives true and 0).
bool Lookup_Ionic_Radius(std::string_view symbol, int oxidation_state, float& radius);

// The chemical symbol in mixed case, two characters ("Fe", "O "), of an atom label or ion text
// ("  Fe3+", "O2-", "CL1"); a caller that keeps a longer field pads it. When z is
// given, the table is loaded and *z receives the atomic number of the matching row. Returns true
// when the symbol names a row of the table; on false *z keeps the caller's value.
bool Lookup_Element_Symbol(std::string_view label, std::string& symbol, int* z = nullptr);

}  // namespace quellix::scattering
