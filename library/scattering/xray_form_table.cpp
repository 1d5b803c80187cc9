// X-ray form-factor table: loading, freeing, search by label and evaluation.
#include "scattering/xray_form_table.h"

#include <cmath>

#include "scattering/table_rows.h"
#include "strings/fixed_text.h"

namespace quellix::scattering {

// Copies the constant rows into the shared module table, finds a species in it by label and
// evaluates an entry's curves. Loading must come before a search, since an unloaded table matches
// no label; the two evaluators read just the entry passed to them.
void Load_Xray_Form_Table() {
  if (Xray_Form_Table.empty()) Xray_Form_Table.resize(Xray_Form_Count);
  for (int i = 0; i < Xray_Form_Count; ++i) {
    const Xray_Form_Row& r = Xray_Form_Rows[i];
    Xray_Form_Factor_Type& e = Xray_Form_Table[i];
    e.Label = strings::Fit_Text(r.label, 4);
    e.Z = r.z;
    e.a = r.a;
    e.b = r.b;
    e.c = r.c;
    e.Tabulated = r.tabulated;
  }
}

// Swapping with an empty temporary releases the storage, which clear() would keep, and the next
// load resizes again.
void Free_Xray_Form_Table() { std::vector<Xray_Form_Factor_Type>().swap(Xray_Form_Table); }

int Find_Xray_Form_Factor(std::string_view key) {
  if (key.size() > 4) return -1;
  for (std::size_t i = 0; i < Xray_Form_Table.size(); ++i) {
    if (strings::Equal_Trimmed(Xray_Form_Table[i].Label, key))
      return Xray_Form_Table[i].Tabulated ? static_cast<int>(i) : -1;
  }
  return -1;
}

float Xray_Form_Factor(const Xray_Form_Factor_Type& entry, float s) {
  const float s2 = s * s;
  float f = entry.c;
  for (int i = 0; i < 4; ++i) f += entry.a[i] * std::exp(-entry.b[i] * s2);
  return f;
}

float Electron_Form_Factor(const Xray_Form_Factor_Type& entry, float s) {
  constexpr float Mott_Bethe = 0.023934f;  // m e^2 / (8 pi^2 epsilon_0 h^2), in 1/angstrom
  // The general quotient would divide by zero here, so its limit is taken instead.
  if (s == 0.0f) {
    // Z - f(s) = s^2 sum a_i b_i + O(s^4) when f(0) = Z.
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i) sum += entry.a[i] * entry.b[i];
    return Mott_Bethe * sum;
  }
  return Mott_Bethe * (static_cast<float>(entry.Z) - Xray_Form_Factor(entry, s)) / (s * s);
}

}  // namespace quellix::scattering
