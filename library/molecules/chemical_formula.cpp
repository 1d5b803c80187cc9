// Chemical formulas and formula weights.
#include "molecules/chemical_formula.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "scattering/element_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace quellix::molecules {
namespace {

// Counts per row of the element table. The table is loaded for the count and released
// afterwards only when this count loaded it, so a caller's table is never taken away.
class Element_Counts {
 public:
  Element_Counts() : loaded_here_(scattering::Element_Table.empty()) {
    if (loaded_here_) scattering::Load_Element_Table();
    counts_.assign(scattering::Element_Table.size(), 0);
  }
  ~Element_Counts() {
    if (loaded_here_) scattering::Free_Element_Table();
  }
  Element_Counts(const Element_Counts&) = delete;
  Element_Counts& operator=(const Element_Counts&) = delete;

  // Counts one atom under the first row whose symbol is the key in upper case.
  void Add(std::string_view key) {
    const std::string upper =
        strings::Make_Upper_Case(strings::Fit_Text(key.substr(0, std::min<std::size_t>(2, key.size())), 2));
    for (std::size_t j = 0; j < counts_.size(); ++j)
      if (scattering::Element_Table[j].Symbol == upper) {
        ++counts_[j];
        return;
      }
  }
  // An atom's species read as an element symbol: leading blanks dropped, a second character
  // that is a digit, sign or point taken as a blank.
  void Add_Species(std::string_view species) {
    std::string symbol;
    scattering::Lookup_Element_Symbol(species, symbol);
    Add(symbol);
  }

  void Write(std::string& formula, float* weight) const {
    formula.clear();
    float sum = 0.0f;
    for (std::size_t j = 0; j < counts_.size(); ++j) {
      const int c = counts_[j];
      if (c <= 0) continue;
      const std::string& symbol = scattering::Element_Table[j].Symbol;
      std::string count = system::Write_Format("(i5)", c);
      strings::Adjust_Left(count);
      formula += std::string(strings::Trim_Right(symbol.substr(0, 1) + strings::Make_Lower_Case(symbol.substr(1, 1))));
      formula += strings::Trim_Right(count);
      sum += static_cast<float>(c) * scattering::Element_Table[j].Atomic_Weight;
    }
    if (weight) *weight = sum;
  }

 private:
  bool loaded_here_;
  std::vector<int> counts_;
};

void No_Atoms(std::string& formula, float* weight) {
  formula.clear();
  if (weight) *weight = 0.0f;
}

}  // namespace

void Calc_Formula_Atom_List(const atoms::Atom_List_Type& list, std::string& formula, float* weight) {
  const int n = std::min(list.Natoms, static_cast<int>(list.Atom.size()));
  if (n <= 0) return No_Atoms(formula, weight);
  Element_Counts counts;
  for (int i = 0; i < n; ++i) counts.Add(list.Atom[i].Chem);
  counts.Write(formula, weight);
}

void Calc_Formula_Molcrys(const Molecular_Crystal_Type& crystal, std::string& formula, float* weight) {
  const int n_free = std::min(crystal.N_Free, static_cast<int>(crystal.Atm.size()));
  const int n_mol = std::min(crystal.N_Mol, static_cast<int>(crystal.Mol.size()));
  if (n_free <= 0 && n_mol <= 0) return No_Atoms(formula, weight);
  Element_Counts counts;
  for (int i = 0; i < n_free; ++i) counts.Add(crystal.Atm[i].Chem);
  for (int j = 0; j < n_mol; ++j) {
    const Molecule_Type& m = crystal.Mol[j];
    const int n = std::min(m.N_Atoms, static_cast<int>(m.Atom_Species.size()));
    for (int i = 0; i < n; ++i) counts.Add_Species(m.Atom_Species[i]);
  }
  counts.Write(formula, weight);
}

void Calc_Formula_Molecule(const Molecule_Type& molecule, std::string& formula, float* weight) {
  const int n = std::min(molecule.N_Atoms, static_cast<int>(molecule.Atom_Species.size()));
  if (n <= 0) return No_Atoms(formula, weight);
  Element_Counts counts;
  for (int i = 0; i < n; ++i) counts.Add_Species(molecule.Atom_Species[i]);
  counts.Write(formula, weight);
}

}  // namespace quellix::molecules
