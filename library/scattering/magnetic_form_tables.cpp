// Magnetic form-factor tables: loading, freeing, search by label, the key of a magnetic CIF's
// atom type and the evaluation of the radial integrals.
#include "scattering/magnetic_form_tables.h"

#include <algorithm>
#include <cmath>

#include "scattering/table_rows.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::scattering {

namespace {

template <std::size_t N>
void Fill(std::vector<Magnetic_Form_Factor_Type>& table, const std::array<Magnetic_Form_Row, N>& rows) {
  if (table.empty()) table.resize(N);
  for (std::size_t i = 0; i < N; ++i) {
    table[i].Label = strings::Fit_Text(rows[i].label, 4);
    table[i].Coeff = rows[i].coeff;
  }
}

void Release(std::vector<Magnetic_Form_Factor_Type>& table) { std::vector<Magnetic_Form_Factor_Type>().swap(table); }

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// The rare earths whose fits of the "J" records are preferred in a magnetic CIF.
bool Is_Rare_Earth(std::string_view two) {
  static constexpr std::string_view Rare_Earths[] = {"ce", "pr", "nd", "sm", "eu", "gd",
                                                     "tb", "dy", "ho", "er", "tm", "yb"};
  for (std::string_view r : Rare_Earths)
    if (two == r) return true;
  return false;
}

}  // namespace

void Load_Magnetic_Form_Tables() {
  Fill(Magnetic_J0_Table, Magnetic_J0_Rows);
  Fill(Magnetic_J2_Table, Magnetic_J2_Rows);
  Fill(Magnetic_J4_Table, Magnetic_J4_Rows);
  Fill(Magnetic_J6_Table, Magnetic_J6_Rows);
}

void Free_Magnetic_Form_Tables() {
  Release(Magnetic_J0_Table);
  Release(Magnetic_J2_Table);
  Release(Magnetic_J4_Table);
  Release(Magnetic_J6_Table);
}

int Find_Magnetic_Form_Factor(std::string_view key) {
  if (key.size() > 4) return -1;
  for (std::size_t i = 0; i < Magnetic_J0_Table.size(); ++i)
    if (strings::Equal_Trimmed(Magnetic_J0_Table[i].Label, key)) return static_cast<int>(i);
  return -1;
}

int Magnetic_J2_Record(int j0_record) { return j0_record >= 0 && j0_record < Magnetic_J2_Count ? j0_record : -1; }

int Magnetic_J6_Record(int j0_record) {
  constexpr int First = Magnetic_J2_Count - Magnetic_J6_Count;  // <j0> record of <j6> record 0
  return j0_record >= First && j0_record < Magnetic_J2_Count ? j0_record - First : -1;
}

std::string Magnetic_Cif_Key(std::string_view type_symbol) {
  std::string text = strings::Make_Lower_Case(strings::Trim_Right(type_symbol));
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  std::string key;
  if (text.size() >= 2 && Is_Rare_Earth(std::string_view(text).substr(0, 2))) {
    // "J", the element and the charge after it ("Ho3+" -> "JHO3"); 3 without one.
    char charge = '3';
    const std::string rest = text.substr(2);
    const std::size_t digit = rest.find_first_of("0123456789");
    if (rest.find('+') != std::string::npos && digit != std::string::npos) charge = rest[digit];
    key.assign(1, 'J').append(text, 0, 2).push_back(charge);
  } else {
    // "M", the element and the digit before "+" ("Fe3+" -> "MFE3"); 2 without a "+".
    char charge = '2';
    const std::size_t plus = text.find('+');
    if (plus != std::string::npos) {
      charge = plus > 0 && Is_Digit(text[plus - 1]) ? text[plus - 1] : '3';
      text.erase(plus > 0 && Is_Digit(text[plus - 1]) ? plus - 1 : plus);
    }
    key.assign(1, 'M').append(strings::Trim_Right(text)).push_back(charge);
  }
  return strings::Make_Upper_Case(strings::Fit_Text(key, 4));
}

std::string Magnetic_Species_Key(std::string_view chemical_type) {
  std::string key(1, 'M');
  key.append(strings::Fit_Text(chemical_type.substr(0, std::min<std::size_t>(3, chemical_type.size())), 3));
  if (Is_Digit(key[2])) key[3] = ' ';
  return strings::Make_Upper_Case(key);
}

int Magnetic_Cif_Form_Factor(std::string_view type_symbol, std::string* key_used) {
  std::string key = Magnetic_Cif_Key(type_symbol);
  int record = Find_Magnetic_Form_Factor(key);
  if (record < 0 && key[0] == 'J') {
    // No "J" fit for this ion: its <j0> of the "M" records stands in.
    key[0] = 'M';
    record = Find_Magnetic_Form_Factor(key);
  }
  if (key_used != nullptr) *key_used = record >= 0 ? key : std::string();
  return record;
}

float Magnetic_J0(const Magnetic_Form_Factor_Type& record, float s2) {
  const std::array<float, 7>& c = record.Coeff;
  return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
}

float Magnetic_Jl(const Magnetic_Form_Factor_Type& record, float s2) { return s2 * Magnetic_J0(record, s2); }

}  // namespace quellix::scattering
