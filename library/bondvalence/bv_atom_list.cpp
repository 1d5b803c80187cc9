// The bond-valence atom list: allocation, the species list with radii, and one bond's valence.
#include "bondvalence/bv_atom_list.h"

#include <algorithm>
#include <cmath>

#include "bondvalence/bv_tables.h"
#include "math/sorting.h"
#include "scattering/element_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::bondvalence {

namespace {

// Radius given to a species for which no source holds one.
constexpr float Default_Radius = 0.8f;

// Nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
int Round_Charge(float charge) { return static_cast<int>(std::lround(charge)); }

// The species key of a symbol and a charge of 1..9 in magnitude: "FE+3", "O-2 ".
std::string Species_Key(const std::string& symbol, int q) {
  const std::string charge = std::string(1, q > 0 ? '+' : '-') + static_cast<char>('0' + std::abs(q));
  return strings::Fit_Text(strings::Remove_Blanks(symbol + charge), 4);
}

// Symbol and signed charge of a species key; false when the key has no sign and digit.
bool Split_Species_Key(const std::string& key, std::string& symbol, int& q) {
  std::size_t sign = key.find('+');
  if (sign == std::string::npos) sign = key.find('-');
  if (sign == std::string::npos || sign + 1 >= key.size()) return false;
  const char digit = key[sign + 1];
  if (digit < '0' || digit > '9') return false;
  symbol = key.substr(0, sign);
  q = (key[sign] == '+' ? 1 : -1) * (digit - '0');
  return true;
}

// Each atom's species (Aux_Index[0], from 0): the species of its symbol and charge, -1 when none.
void Set_Atom_Species_Index(int n_atoms, BV_Atom_List_Type& list) {
  for (int i = 0; i < n_atoms; ++i) {
    atoms::Atom_Type& a = list.Atom[i];
    const std::string symbol = strings::Make_Upper_Case(strings::Fit_Text(a.Chem, 2));
    const int q = Round_Charge(a.Charge);
    a.Aux_Index[0] = -1;  // no species, until one matches
    for (int k = 0; k < list.Num_Species; ++k) {
      std::string s_symbol;
      int s_q = 0;
      if (!Split_Species_Key(list.Species[k], s_symbol, s_q)) continue;
      if (strings::Equal_Trimmed(s_symbol, symbol) && s_q == q) {
        a.Aux_Index[0] = k;
        break;
      }
    }
  }
}

}  // namespace

void Allocate_BV_Atom_List(int n, BV_Atom_List_Type& list) {
  list.Num_Atoms = n;
  list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
  list.Radius_Tol = 20.0f;
  list.N_Atoms_UCell = 0.0f;
  const std::size_t count = static_cast<std::size_t>(n > 0 ? n : 0);
  // A record array that is already there is reused; one too short for n is grown rather than
  // written past its end.
  if (list.Atom.size() < count) list.Atom.resize(count);
  for (std::size_t i = 0; i < count; ++i) atoms::Init_Atom(list.Atom[i]);
}

void Deallocate_BV_Atom_List(BV_Atom_List_Type& list) {
  std::vector<atoms::Atom_Type>().swap(list.Atom);
  list.Num_Atoms = list.Num_Species = list.Num_Anions = list.Num_Cations = 0;
}

void Set_BV_Species_List(BV_Atom_List_Type& list, std::optional<int> gen_mult, std::optional<float> tol, bool covalent,
                         bool soft) {
  if (list.Num_Atoms <= 0) return;
  const int n_atoms = std::min<int>(list.Num_Atoms, static_cast<int>(list.Atom.size()));

  // The site occupancies need every multiplicity non-zero; otherwise they would become
  // infinite or undefined.
  if (gen_mult) {
    bool scalable = *gen_mult != 0;
    for (int i = 0; i < n_atoms && scalable; ++i) scalable = list.Atom[i].Mult != 0;
    if (!scalable) {
      Set_Error(BV_Error, BV_Error_Message, " Occupancies cannot be scaled: zero multiplicity");
      return;
    }
  }

  if (tol) list.Radius_Tol = *tol;

  // Site occupancies: with the general multiplicity each atom's occupancy per general position
  // becomes the occupancy of its own site (1 for a full site), so that a sum weights every
  // neighbour by its own occupancy. Occupancies that give a site more than 1 carry a common
  // scale (a keyword file may write 0.5 and 1.0 for two full sites of 2 and 4 of 16 positions):
  // they are divided by the fullest site's, which is then full. (Scaling them all to the first
  // atom, taken as full, doubled every valence of a structure whose first site is half occupied.)
  float fullest = 1.0f;
  if (gen_mult)
    for (int i = 0; i < n_atoms; ++i) {
      const atoms::Atom_Type& a = list.Atom[i];
      fullest = std::max(fullest, a.Occ * static_cast<float>(*gen_mult) / static_cast<float>(a.Mult));
    }
  list.N_Atoms_UCell = 0.0f;
  for (int i = 0; i < n_atoms; ++i) {
    atoms::Atom_Type& a = list.Atom[i];
    const float f = gen_mult ? static_cast<float>(*gen_mult) / static_cast<float>(a.Mult) / fullest : 1.0f;
    a.Free_Value[0] = a.Occ * f;
    a.Free_Value[1] = a.Occ_Std * f;
    list.N_Atoms_UCell += static_cast<float>(a.Mult) * a.Free_Value[0];
  }

  if (soft && Ionic_Species_Table.empty()) Load_Ionic_Species_Table();

  std::vector<std::string> cations, anions;
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Type& a = list.Atom[i];
    const std::string symbol = strings::Make_Upper_Case(strings::Fit_Text(a.Chem, 2));
    const int q = Round_Charge(a.Charge);
    if (q == 0) {
      Set_Error(BV_Error, BV_Error_Message, " The Atom " + strings::Fit_Text(a.Label, 20) + "has not charge");
      return;
    }
    // One charge digit: a larger charge would be listed under a wrong species.
    if (q > 9 || q < -9) {
      Set_Error(BV_Error, BV_Error_Message, " The Atom " + strings::Fit_Text(a.Label, 20) + "has a charge beyond 9");
      return;
    }
    const std::string key = Species_Key(symbol, q);
    std::vector<std::string>& group = q < 0 ? anions : cations;
    bool listed = false;
    for (const std::string& k : group) listed = listed || k == key;
    if (listed) continue;
    group.push_back(key);
    if (static_cast<int>(cations.size() + anions.size()) == Max_BV_Species) break;
  }

  list.Num_Cations = static_cast<int>(cations.size());
  list.Num_Anions = static_cast<int>(anions.size());
  list.Num_Species = list.Num_Cations + list.Num_Anions;
  math::Sort_String_Array(cations);
  math::Sort_String_Array(anions);
  list.Species = cations;
  list.Species.insert(list.Species.end(), anions.begin(), anions.end());
  list.Radius.assign(list.Num_Species, Default_Radius);

  for (int k = 0; k < list.Num_Cations; ++k) {
    std::string symbol;
    int q = 0;
    Split_Species_Key(list.Species[k], symbol, q);
    float radius = 0.0f;
    if (!covalent) scattering::Lookup_Ionic_Radius(symbol, q, radius);
    else if (!soft) scattering::Lookup_Covalent_Radius(symbol, radius);
    else Get_Species_Table_Radius(list.Species[k], radius);
    list.Radius[k] = radius < 0.01f ? Default_Radius : radius;
  }

  // An anion outside the 14 tabulated ones keeps the default radius.
  for (int j = 0; j < list.Num_Anions; ++j) {
    const int s = list.Num_Cations + j;
    const std::string& key = list.Species[s];
    const int column = BV_Anion_Column(key);
    if (column < 0) continue;
    float radius = BV_Anion_Radii[column];
    if (covalent && !soft) scattering::Lookup_Covalent_Radius(key.substr(0, 2), radius);
    else if (covalent && soft) Get_Species_Table_Radius(key, radius);
    list.Radius[s] = radius;
  }

  Set_Atom_Species_Index(n_atoms, list);
}

void Calc_Bond_Valence(float d0, float b0, float d, float sigma_d, float& s, float& sigma_s) {
  if (!(b0 > 0.0f)) {
    s = 0.0f;
    sigma_s = 0.0f;
    Set_Error(BV_Error, BV_Error_Message, " Bond-valence parameter b must be positive");
    return;
  }
  s = std::exp((d0 - d) / b0);
  sigma_s = s * sigma_d / b0;
}

}  // namespace quellix::bondvalence
