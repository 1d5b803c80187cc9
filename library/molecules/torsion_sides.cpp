// The atoms a torsion of a Z-matrix turns on the near side of its bond.
#include "molecules/torsion_sides.h"

#include <cmath>

#include "scattering/element_table.h"

namespace quellix::molecules {
namespace {

float Covalent_Radius(const std::string& species) {
  float r = 0.0f;
  if (!scattering::Lookup_Covalent_Radius(species, r) || !(r > 0.0f)) r = 1.4f;
  return r;
}

float Distance(const Vec3f& a, const Vec3f& b) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

std::vector<int> Near_Side_Atoms_Turned(const std::vector<Vec3i>& partners, const std::vector<std::string>& species,
                                        const std::vector<Vec3f>& positions, int atom) {
  const int n = static_cast<int>(partners.size());
  if (atom < 3 || atom >= n || static_cast<int>(species.size()) != n || static_cast<int>(positions.size()) != n)
    return {};
  const auto in_molecule = [&](int c) { return c >= 1 && c <= n; };
  const auto placed = [&](int j) { return partners[j][0] != 0 && partners[j][1] != 0 && partners[j][2] != 0; };
  if (!placed(atom)) return {};
  for (int c : partners[atom])
    if (!in_molecule(c)) return {};
  const int a = partners[atom][0] - 1, b = partners[atom][1] - 1;

  std::vector<float> radius(n);
  for (int j = 0; j < n; ++j) radius[j] = Covalent_Radius(species[j]);
  const auto bonded = [&](int i, int j) {
    const float d = Distance(positions[i], positions[j]);
    return d > 0.1f && d <= radius[i] + radius[j] + Bond_Tolerance;
  };
  if (!bonded(a, b)) return {};

  // The near side: what the bonds reach from N2 without crossing to N1 by the bond itself.
  std::vector<bool> near(n, false);
  std::vector<int> reach{b};
  near[b] = true;
  for (std::size_t k = 0; k < reach.size(); ++k) {
    const int i = reach[k];
    for (int j = 0; j < n; ++j) {
      if (near[j] || (i == b && j == a) || !bonded(i, j)) continue;
      if (j == a) return {};  // a ring: the bond turns nothing apart
      near[j] = true;
      reach.push_back(j);
    }
  }

  // What the torsion turns: its atom, and every atom placed after it from a turned one (the
  // partners of a placed atom are earlier atoms, or later ones that are not placed).
  std::vector<bool> turned(n, false);
  turned[atom] = true;
  std::vector<int> near_turned;
  for (int j = atom + 1; j < n; ++j) {
    if (!placed(j)) continue;
    for (int c : partners[j])
      if (in_molecule(c) && c - 1 < j && turned[c - 1]) turned[j] = true;
    if (turned[j] && near[j]) near_turned.push_back(j);
  }
  return near_turned;
}

}  // namespace quellix::molecules
