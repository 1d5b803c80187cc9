// Element table: loading, freeing and the lookups by chemical symbol.
#include "scattering/element_table.h"

#include <algorithm>

#include "scattering/table_rows.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::scattering {

namespace {

bool Is_Upper_Letter(char c) { return c >= 'A' && c <= 'Z'; }

// The first two characters of a symbol, upper case, a second character that is no letter
// turned into a blank: "fe" -> "FE", "O2" and "O-" -> "O ".
std::string Normalised_Symbol(std::string_view symbol) {
  // Padding to two characters guarantees that key[1] exists, even for an empty or one-letter
  // symbol. Leading blanks are not skipped here, unlike in Lookup_Element_Symbol.
  std::string key = strings::Make_Upper_Case(strings::Fit_Text(symbol.substr(0, 2), 2));
  if (!Is_Upper_Letter(key[1])) key[1] = ' ';
  return key;
}

// The row of the table whose symbol is the key, or nullptr; loads the table first.
const Element_Info_Type* Find_Row(std::string_view symbol) {
  // The result points into Element_Table, so it is valid only until the table is freed or resized.
  // If rows share a symbol, the first one wins.
  const std::string key = Normalised_Symbol(symbol);
  if (Element_Table.empty()) Load_Element_Table();
  for (const Element_Info_Type& row : Element_Table)
    if (row.Symbol == key) return &row;
  return nullptr;
}

// The field is a pointer to a member, so one body serves the lookups of a single float property.
template <typename Field>
bool Lookup(std::string_view symbol, float& result, float fallback, Field field) {
  // The fallback is written before the search, so a miss overwrites whatever the caller had in the
  // result.
  result = fallback;
  const Element_Info_Type* row = Find_Row(symbol);
  if (row == nullptr) return false;
  result = row->*field;
  return true;
}

}  // namespace

void Load_Element_Table() {
  if (Element_Table.empty()) Element_Table.resize(Element_Count);
  for (int i = 0; i < Element_Count; ++i) {
    const Element_Row& r = Element_Rows[i];
    Element_Info_Type& e = Element_Table[i];
    e.Symbol = strings::Fit_Text(r.symbol, 2);
    e.Name = strings::Fit_Text(r.name, 12);
    e.Z = r.z;
    e.Atomic_Weight = r.weight;
    e.Covalent_Radius = r.covalent_radius;
    e.Vdw_Radius = r.vdw_radius;
    e.Atomic_Volume = r.atomic_volume;
    e.Oxidation_States = r.oxidation_states;
    e.Ionic_Radii = r.ionic_radii;
    e.Scattering_Length = r.scattering_length;
    e.Incoherent_Cross_Section = r.incoherent;
    e.Absorption_Cross_Section = r.absorption;
  }
}

// The swap releases the storage as well as the rows; the next lookup that needs the table finds it
// empty and loads it again.
void Free_Element_Table() { std::vector<Element_Info_Type>().swap(Element_Table); }

bool Lookup_Atomic_Weight(std::string_view symbol, float& weight) {
  return Lookup(symbol, weight, 0.0f, &Element_Info_Type::Atomic_Weight);
}

bool Lookup_Atomic_Volume(std::string_view symbol, float& volume) {
  return Lookup(symbol, volume, 0.0f, &Element_Info_Type::Atomic_Volume);
}

bool Lookup_Covalent_Radius(std::string_view symbol, float& radius) {
  // The 1.4 is used only when no row matches; a row without a tabulated radius gives 0 and true.
  return Lookup(symbol, radius, 1.4f, &Element_Info_Type::Covalent_Radius);
}

bool Lookup_Scattering_Length(std::string_view symbol, float& length) {
  return Lookup(symbol, length, 0.0f, &Element_Info_Type::Scattering_Length);
}

bool Lookup_Incoherent_Cross_Section(std::string_view symbol, float& cross_section) {
  return Lookup(symbol, cross_section, 0.0f, &Element_Info_Type::Incoherent_Cross_Section);
}

bool Lookup_Absorption_Cross_Section(std::string_view symbol, float& cross_section) {
  return Lookup(symbol, cross_section, 0.0f, &Element_Info_Type::Absorption_Cross_Section);
}

bool Lookup_Ionic_Radius(std::string_view symbol, int oxidation_state, float& radius) {
  radius = 0.0f;
  const Element_Info_Type* row = Find_Row(symbol);
  // State 0 must be refused here, because unused places in the row also hold 0 and would match it.
  if (row == nullptr || oxidation_state == 0) return false;
  for (int k = 0; k < 5; ++k) {
    // States and radii are paired by position: with states 2, 3, 0, 0, 0 a request for 3 matches
    // at k = 1 and returns the second radius.
    if (row->Oxidation_States[k] == oxidation_state) {
      radius = row->Ionic_Radii[k];
      return true;
    }
  }
  return false;
}

bool Lookup_Element_Symbol(std::string_view label, std::string& symbol, int* z) {
  std::string_view text = label;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Two characters are cut out and padded, so pair[1] can be read even for an empty label.
  std::string pair = strings::Fit_Text(text.substr(0, std::min<std::size_t>(2, text.size())), 2);
  // Only digits, signs and the point become a blank: "O2-" gives "O " and "CL1" gives "Cl". Other
  // characters stay and make the search fail, whereas Normalised_Symbol blanks every second
  // character that is no letter.
  if (std::string_view("1234567890+-.").find(pair[1]) != std::string_view::npos) pair[1] = ' ';
  pair = strings::Make_Upper_Case(pair.substr(0, 1)) + strings::Make_Lower_Case(pair.substr(1, 1));
  // The symbol is handed over before the search, so the caller receives it even when the function
  // returns false.
  symbol = pair;

  // Rows hold upper-case symbols, so the mixed-case pair is raised again for the comparison.
  const std::string key = strings::Make_Upper_Case(pair);
  if (z == nullptr) {
    // Without a number to return the table is not created: the constant rows answer.
    for (const Element_Row& row : Element_Rows)
      if (row.symbol == key) return true;
    return false;
  }
  if (Element_Table.empty()) Load_Element_Table();
  for (const Element_Info_Type& row : Element_Table) {
    if (row.Symbol == key) {
      *z = row.Z;
      return true;
    }
  }
  return false;
}

}  // namespace quellix::scattering
