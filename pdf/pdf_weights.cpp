// Scattering weights of the species and the pair-weight table of every pattern and phase.
#include "pdf_weights.h"

#include <cmath>

#include "pdf_model.h"
#include "run_state.h"
#include "scattering/element_table.h"
#include "system/format_engine.h"

namespace pelgrin {

namespace sc = quellix::scattering;

namespace {
std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return std::string(text.substr(b, e - b));
}
}  // namespace

float Get_Scattering_Weight(int radiation, std::string_view symbol) {
  if (radiation != 0 && radiation != 1) Stop_Program("Don't understand the radiation type");
  std::string element;
  int z = 0;
  sc::Lookup_Element_Symbol(Trim(symbol), element, &z);
  if (radiation == 0) return static_cast<float>(z);
  float b = 0.0f;
  sc::Lookup_Scattering_Length(element.empty() ? Trim(symbol) : Trim(element), b);
  return b;
}

void Set_Radiation_Type() {
  Pair_Weights.assign(static_cast<std::size_t>(N_Patterns + 1),
                      std::vector<Pair_Weight_Set>(static_cast<std::size_t>(N_Phases + 1)));
  for (int p = 1; p <= N_Patterns; ++p) {
    const int radiation = PDF_Patterns[static_cast<std::size_t>(p)].Radiation;
    for (int f = 1; f <= N_Phases; ++f) {
      const auto& atm = Phase_Atoms[static_cast<std::size_t>(f)];
      const PDF_Phase_Type& ph = PDF_Phases[static_cast<std::size_t>(f)];
      Pair_Weight_Set& set = Pair_Weights[static_cast<std::size_t>(p)][static_cast<std::size_t>(f)];
      const int nat = std::max(atm.Natoms, 0);
      const int n = nat * (nat + 1) / 2;
      set.Nat = nat;
      set.Pair_Label.assign(static_cast<std::size_t>(n + 1), std::string());
      set.Pair_Weight.assign(static_cast<std::size_t>(n + 1), 0.0f);
      set.Site_Weight_I.assign(static_cast<std::size_t>(n + 1), 0.0f);
      set.Site_Weight_J.assign(static_cast<std::size_t>(n + 1), 0.0f);
      set.Pair_Number.assign(static_cast<std::size_t>((nat + 1) * (nat + 1)), 0);
      std::vector<float> b(static_cast<std::size_t>(nat + 1));
      for (int i = 1; i <= nat; ++i) b[static_cast<std::size_t>(i)] = Get_Scattering_Weight(radiation, atm.Atom[static_cast<std::size_t>(i - 1)].Chem);
      int k = 0;
      for (int i = 1; i <= nat; ++i)
        for (int j = 1; j <= nat; ++j) {
          int& number = set.Pair_Number[static_cast<std::size_t>(i * (nat + 1) + j)];
          if (number >= 1) continue;
          ++k;
          number = k;
          set.Pair_Number[static_cast<std::size_t>(j * (nat + 1) + i)] = k;
          std::string label = Trim(atm.Atom[static_cast<std::size_t>(i - 1)].Label) + "-" +
                              Trim(atm.Atom[static_cast<std::size_t>(j - 1)].Label);
          if (label.size() > 20) label.resize(20);
          set.Pair_Label[static_cast<std::size_t>(k)] = label;
          set.Site_Weight_I[static_cast<std::size_t>(k)] = b[static_cast<std::size_t>(i)];
          set.Site_Weight_J[static_cast<std::size_t>(k)] = b[static_cast<std::size_t>(j)];
          set.Pair_Weight[static_cast<std::size_t>(k)] = b[static_cast<std::size_t>(i)] * b[static_cast<std::size_t>(j)];
        }
      const float mean = ph.Mean_Scatt.size() > static_cast<std::size_t>(p) ? ph.Mean_Scatt[static_cast<std::size_t>(p)] : 0.0f;
      if (nat > 0 && !(std::fabs(mean) > 0.0f))
        Stop_Program("The mean scattering weight of phase " + std::to_string(f) + " is 0 for pattern " +
                     std::to_string(p) + ": the pair weights cannot be normalised");
      for (int t = 1; t <= n; ++t) set.Pair_Weight[static_cast<std::size_t>(t)] /= mean * mean;
    }
  }
}

void Build_Chemical_Formula(const quellix::atoms::Atom_List_Type& atoms, int n, std::string& text) {
  text.clear();
  std::vector<std::string> symbols;
  std::vector<double> sums;
  for (int a = 0; a < atoms.Natoms; ++a) {
    const auto& atom = atoms.Atom[static_cast<std::size_t>(a)];
    const std::string s = Trim(atom.Chem);
    std::size_t k = 0;
    while (k < symbols.size() && symbols[k] != s) ++k;
    if (k == symbols.size()) {
      symbols.push_back(s);
      sums.push_back(0.0);
    }
    sums[k] += static_cast<double>(atom.Occ) * n;
  }
  for (std::size_t k = 0; k < symbols.size(); ++k)
    text += symbols[k] + Trim(quellix::system::Write_Format("(f10.3)", static_cast<float>(sums[k])));
}

void Calc_Densities(const quellix::atoms::Atom_List_Type& atoms, int n, float v, float& number_density, float& mass_density) {
  number_density = mass_density = 0.0f;
  if (!(v > 0.0f)) return;
  double count = 0.0, mass = 0.0;
  for (int a = 0; a < atoms.Natoms; ++a) {
    const auto& atom = atoms.Atom[static_cast<std::size_t>(a)];
    const double q = static_cast<double>(atom.Occ) * n;
    float w = 0.0f;
    sc::Lookup_Atomic_Weight(Trim(atom.Chem), w);
    count += q;
    mass += w * q;
  }
  number_density = static_cast<float>(count / v);
  mass_density = static_cast<float>(1.66058 * mass / v);
}

}  // namespace pelgrin
