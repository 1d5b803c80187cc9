#include "constraint_relations.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "codes/code_arithmetic.h"
#include "codes/code_items.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {

float Make_Refinement_Code(int n, float m) {
  const float magnitude = 10.0f * static_cast<float>(n) + std::fabs(m);
  return m < 0.0f ? -magnitude : magnitude;
}

Shared_Code_Counts Count_Model_Codes() {
  Shared_Code_Counts counts;
  std::vector<int>& numbers = counts.Numbers;
  const auto add = [&numbers](float code) {
    const int n = Code_Number(code);
    if (n != 0) numbers.push_back(n);
  };
  const int patterns = Patterns_In_Use(), phases = Phases_In_Use();
  for (int i = 1; i <= patterns; ++i) {
    const PCR_Pattern_Type& p = PCR_Patterns[static_cast<std::size_t>(i)];
    for (std::size_t k = 1; k < p.GLB_Code.size(); ++k) add(p.GLB_Code[k]);
    for (int j = 1; j <= phases; ++j) {
      const PCR_Phase_Type& ph = PCR_Phases[static_cast<std::size_t>(j)];
      for (int k = 1; k <= ph.PAR_Code.n1; ++k) add(ph.PAR_Code(k, i));
    }
  }
  for (int j = 1; j <= phases; ++j) {
    const int first = Atom_Offset(j);
    for (int a = first + 1; a <= first + Atoms_Of(j) && a <= PCR_Max_Atoms; ++a) {
      const PCR_Atom_Type& atom = PCR_Atoms[static_cast<std::size_t>(a)];
      for (std::size_t k = 1; k < atom.Atom_Codes.size(); ++k) add(atom.Atom_Codes[k]);
    }
    const Magnetic_Phase_Model& m = PCR_Phases[static_cast<std::size_t>(j)].Magnetic;
    for (int v = 1; v <= Vectors_Of(j); ++v)
      for (const float c : m.Kvec_Code[static_cast<std::size_t>(v)]) add(c);
  }
  std::sort(numbers.begin(), numbers.end());
  return counts;
}

int Count_Shared_Codes(const Shared_Code_Counts& counts, float code) {
  // The code asked about is rounded to the nearest whole number first; the model's codes are not.
  const double r = std::round(std::fabs(static_cast<double>(code)));
  if (!(r < static_cast<double>(INT_MAX))) return -1;
  const int e = static_cast<int>(r) / 10;
  if (e == 0) return -1;
  const auto range = std::equal_range(counts.Numbers.begin(), counts.Numbers.end(), e);
  return static_cast<int>(range.second - range.first) - 1;
}

int Count_Shared_Codes(float code) { return Count_Shared_Codes(Count_Model_Codes(), code); }

}  // namespace tarnvale::editor
