// Scattering weights of the species and the pair-weight table of every pattern and phase.
#include "pdf_weights.h"

#include <cmath>

#include "pdf_model.h"
#include "run_state.h"
#include "scattering/element_table.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/one_based.h"

namespace pelgrin {

namespace sc = quellix::scattering;

// The symbol is trimmed before each lookup. For neutrons the length is looked up under the element
// name the first lookup returned, or under the symbol as given when that name came back empty. The
// function holds no state, so Set_Radiation_Type and Complete_Phase get the same weight for the
// same species, which the normalisation by the mean relies on.
float Get_Scattering_Weight(int radiation, std::string_view symbol) {
  if (radiation != 0 && radiation != 1) Stop_Program("Don't understand the radiation type");
  std::string element;
  int z = 0;
  sc::Lookup_Element_Symbol(std::string(quellix::strings::Trim_Blanks(symbol)), element, &z);
  if (radiation == 0) return static_cast<float>(z);
  float b = 0.0f;
  sc::Lookup_Scattering_Length(element.empty() ? std::string(quellix::strings::Trim_Blanks(symbol))
                                               : std::string(quellix::strings::Trim_Blanks(element)),
                               b);
  return b;
}

// Needs the mean weights that Complete_Phase leaves in Mean_Scatt, so it must run after that step.
// Raw products b_i b_j are filled in first and divided by the squared mean at the end.
void Set_Radiation_Type() {
  Pair_Weights.Resize(N_Patterns, quellix::Slot_Vector<Pair_Weight_Set>(N_Phases));
  for (int p = 1; p <= N_Patterns; ++p) {
    const int radiation = PDF_Patterns[p].Radiation;
    for (int f = 1; f <= N_Phases; ++f) {
      const auto& atm = Phase_Atoms[f];
      const PDF_Phase_Type& ph = PDF_Phases[f];
      Pair_Weight_Set& set = Pair_Weights[p][f];
      const int nat = std::max(atm.Natoms, 0);
      // Number of unordered pairs, self pairs included: 3 atoms give 3 * 4 / 2 = 6 records.
      const int n = nat * (nat + 1) / 2;
      set.Nat = nat;
      set.Pair_Label.Resize(n, std::string());
      set.Pair_Weight.Resize(n, 0.0f);
      set.Site_Weight_I.Resize(n, 0.0f);
      set.Site_Weight_J.Resize(n, 0.0f);
      // One more than nat in both directions, because the table is indexed directly with atom
      // numbers 1..nat and also has row and column 0.
      set.Pair_Number.Resize(nat + 1, nat + 1, 0);
      set.Pair_Tensor.Resize(n, {});
      quellix::Slot_Vector<float> b(nat);
      for (int i = 1; i <= nat; ++i) b[i] = Get_Scattering_Weight(radiation, atm.Atom[i - 1].Chem);
      int k = 0;
      for (int i = 1; i <= nat; ++i)
        for (int j = 1; j <= nat; ++j) {
          int& number = set.Pair_Number(j, i);
          // A number of 1 or more means the mirrored entry was set when j was the outer atom. With
          // 3 atoms, i = 1 numbers (1,1), (1,2), (1,3) as 1 to 3, i = 2 skips atom 1 and takes 4
          // and 5, and i = 3 takes 6. The counter so ends exactly at n.
          if (number >= 1) continue;
          ++k;
          number = k;
          set.Pair_Number(i, j) = k;
          std::string label = std::string(quellix::strings::Trim_Blanks(atm.Atom[i - 1].Label)) + "-" +
                              std::string(quellix::strings::Trim_Blanks(atm.Atom[j - 1].Label));
          if (label.size() > 20) label.resize(20);
          set.Pair_Label[k] = label;
          set.Site_Weight_I[k] = b[i];
          set.Site_Weight_J[k] = b[j];
          set.Pair_Weight[k] = b[i] * b[j];
        }
      const float mean = ph.Mean_Scatt.size() > static_cast<std::size_t>(p) ? ph.Mean_Scatt[p] : 0.0f;
      // Written as a negated comparison so that a NaN mean is stopped as well as a zero one. A
      // phase without atoms passes, since the division below then has no records to touch.
      if (nat > 0 && !(std::fabs(mean) > 0.0f))
        Stop_Program("The mean scattering weight of phase " + std::to_string(f) + " is 0 for pattern " +
                     std::to_string(p) + ": the pair weights cannot be normalised");
      // For weights 6 and 8 and a mean of 7 the stored value becomes 48 / 49 = 0.98. Site_Weight_I
      // and Site_Weight_J keep the undivided weights.
      for (int t = 1; t <= n; ++t) set.Pair_Weight[t] /= mean * mean;
    }
  }
}

void Build_Chemical_Formula(const quellix::atoms::Atom_List_Type& atoms, int n, std::string& text) {
  text.clear();
  std::vector<std::string> symbols;
  std::vector<double> sums;
  for (int a = 0; a < atoms.Natoms; ++a) {
    const auto& atom = atoms.Atom[a];
    const std::string s(quellix::strings::Trim_Blanks(atom.Chem));
    // Linear search over the symbols met so far; k ends at symbols.size() for a new one. The two
    // vectors grow together, so sums[k] belongs to symbols[k].
    std::size_t k = 0;
    while (k < symbols.size() && symbols[k] != s) ++k;
    if (k == symbols.size()) {
      symbols.push_back(s);
      sums.push_back(0.0);
    }
    sums[k] += static_cast<double>(atom.Occ) * n;
  }
  for (std::size_t k = 0; k < symbols.size(); ++k)
    text += symbols[k] + std::string(quellix::strings::Trim_Blanks(
                             quellix::system::Write_Format("(f10.3)", static_cast<float>(sums[k]))));
}

void Calc_Densities(const quellix::atoms::Atom_List_Type& atoms, int n, float v, float& number_density,
                    float& mass_density) {
  // Both results are cleared before the volume test, so the early return leaves zeros rather than
  // the caller's old values. The negated test also turns away a NaN volume.
  number_density = mass_density = 0.0f;
  if (!(v > 0.0f)) return;
  double count = 0.0, mass = 0.0;
  for (int a = 0; a < atoms.Natoms; ++a) {
    const auto& atom = atoms.Atom[a];
    const double q = static_cast<double>(atom.Occ) * n;
    float w = 0.0f;
    sc::Lookup_Atomic_Weight(std::string(quellix::strings::Trim_Blanks(atom.Chem)), w);
    count += q;
    mass += w * q;
  }
  number_density = static_cast<float>(count / v);
  // 1.66058 turns atomic mass units per cubic angstrom into g/cm^3: a mass of 100 in 50 A^3 gives
  // 3.32.
  mass_density = static_cast<float>(1.66058 * mass / v);
}

void Build_Supercell_Atom_List(int f, const Cell_Atom_Arrays& atoms, const std::array<int, 3>& supcel,
                               quellix::atoms::Atom_List_Type& list,
                               quellix::Slot_Vector<quellix::Slot_Vector<int>>& atom_operator,
                               quellix::Slot_Vector<quellix::Slot_Vector<int>>& atom_parent) {
  list = quellix::atoms::Atom_List_Type{};
  const int n = static_cast<int>(atoms.Label.size());
  // A multiplier below 1 counts as 1, so an unset super-cell gives the plain unit cell.
  const int na = std::max(supcel[0], 1), nb = std::max(supcel[1], 1), nc = std::max(supcel[2], 1);
  const int count = n * na * nb * nc;
  // Grown with the existing columns kept, because the tables are shared by the phases. Column f is
  // then resized before the empty-list return, so a phase without atoms gets empty columns and not
  // stale ones.
  if (atom_operator.Last() < f) atom_operator.Resize_Keeping(f);
  if (atom_parent.Last() < f) atom_parent.Resize_Keeping(f);
  atom_operator[f].Resize(count, 0);
  atom_parent[f].Resize(count, 0);
  if (count < 1) return;
  quellix::atoms::Allocate_Atom_List(count, list);
  int idx = 0;
  for (int ia = 0; ia < na; ++ia)
    for (int ib = 0; ib < nb; ++ib)
      for (int ic = 0; ic < nc; ++ic)
        for (int k = 0; k < n; ++k) {
          const std::size_t u = k;
          auto& a = list.Atom[idx];
          // The cell indices are written as two digits each from 0, so atom C1 in cell (0, 1, 2)
          // becomes C1_000102.
          std::string label = std::string(quellix::strings::Trim_Blanks(atoms.Label[u])) + "_" +
                              quellix::system::Write_Format("(3i2.2)", ia, ib, ic);
          if (label.size() > 20) label.resize(20);
          a.Label = label;
          a.Chem = atoms.Chem[u];
          a.Sfac_Symbol = atoms.Sfac[u];
          a.Thermal_Type = atoms.Thermal[u];
          a.Occ = atoms.Occ[u];
          a.Biso = atoms.Biso[u];
          a.U = atoms.U[u];
          a.U_Type = "u_ij";
          a.Mult = 1;
          // Fractions of the unit cell become fractions of the super-cell: x = 0.25 in the second
          // of two cells gives (1 + 0.25) / 2 = 0.625.
          a.X = {(static_cast<float>(ia) + atoms.X[u][0]) / static_cast<float>(na),
                 (static_cast<float>(ib) + atoms.X[u][1]) / static_cast<float>(nb),
                 (static_cast<float>(ic) + atoms.X[u][2]) / static_cast<float>(nc)};
          // The increment stands between the two kinds of storage on purpose: the atom list is
          // indexed from 0, the operator and parent columns from 1.
          ++idx;
          // When the caller supplies no operator or parent for an atom, it counts as its own
          // parent generated by operator 1.
          atom_operator[f][idx] = u < atoms.Operator.size() ? atoms.Operator[u] : 1;
          atom_parent[f][idx] = u < atoms.Parent.size() ? atoms.Parent[u] : k + 1;
        }
  list.Natoms = idx;
}

// Relies on the pair numbers set up by Set_Radiation_Type and on U being in U_ij form. Only j >= i
// is visited, since the mirrored pair shares the same record.
void Calc_Pair_Displacement_Tensors(const quellix::atoms::Atom_List_Type& atoms,
                                    const quellix::metrics::Cell_Type& cell, Pair_Weight_Set& set) {
  const int nat = std::min(atoms.Natoms, set.Nat);
  const double D[3] = {cell.Rec_Lengths[0], cell.Rec_Lengths[1], cell.Rec_Lengths[2]};
  const auto& G = cell.GD;
  for (int i = 1; i <= nat; ++i)
    for (int j = i; j <= nat; ++j) {
      const int k = set.Number(i, j);
      if (k < 1 || k >= static_cast<int>(set.Pair_Tensor.size())) continue;
      const auto& ui = atoms.Atom[i - 1].U;
      const auto& uj = atoms.Atom[j - 1].U;
      const double S[3][3] = {{ui[0] + uj[0], ui[3] + uj[3], ui[4] + uj[4]},
                              {ui[3] + uj[3], ui[1] + uj[1], ui[5] + uj[5]},
                              {ui[4] + uj[4], ui[5] + uj[5], ui[2] + uj[2]}};
      double C[3][3], R[3][3];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          double s = 0;
          // C = GD N S N; the second product below closes it with GD. For a cubic cell with a = 10
          // and U sums of 0.02, C11 = 100 * 0.1 * 0.02 * 0.1 = 0.02 and R11 = 2. A separation of
          // 0.1 along a, which is 1 A, then gives 0.01 * 2 / 1 = 0.02 again.
          for (int q = 0; q < 3; ++q) s += G[r][q] * D[q] * S[q][c] * D[c];
          C[r][c] = s;
        }
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
          double s = 0;
          for (int q = 0; q < 3; ++q) s += C[r][q] * G[q][c];
          R[r][c] = s;
        }
      // R is symmetric because GD and S are, so six elements describe it. Their order is the same
      // as that of the U array.
      set.Pair_Tensor[k] = {static_cast<float>(R[0][0]), static_cast<float>(R[1][1]), static_cast<float>(R[2][2]),
                            static_cast<float>(R[0][1]), static_cast<float>(R[0][2]), static_cast<float>(R[1][2])};
    }
}

}  // namespace pelgrin
