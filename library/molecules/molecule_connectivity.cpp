// Reference atoms of the Z-matrix description chosen from the bonds of a molecule.
#include "molecules/molecule_connectivity.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/small_types.h"
#include "strings/fixed_text.h"

namespace quellix::molecules {
namespace {

bool Is_Hydrogen(const std::string& species) {
  std::string s = species;
  strings::Adjust_Left(s);
  return strings::Trim_Right(s) == "H";
}

// Bonded pairs: distance in dist(i, j) and dist(j, i); the lower atom number (from 1) in pair.
struct Bond_Tables {
  Matrix<float> dist;
  Matrix<int> pair;
};

Bond_Tables Scan_Bonds(const Molecule_Type& m, float dmin, float dmax) {
  const int n = m.N_Atoms;
  Bond_Tables t{Matrix<float>(n, n), Matrix<int>(n, n)};
  for (int i = 0; i < n; ++i) {
    const bool hi = Is_Hydrogen(m.Atom_Species[i]);
    for (int j = i + 1; j < n; ++j) {
      const Vec3f& a = m.Atom_Coord[i];
      const Vec3f& b = m.Atom_Coord[j];
      const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d < dmin || d > dmax || (hi && Is_Hydrogen(m.Atom_Species[j]))) continue;
      t.dist(i, j) = t.dist(j, i) = d;
      t.pair(i, j) = t.pair(j, i) = i + 1;
    }
  }
  return t;
}

// Reorders the atoms as bonds reach them row by row from atom 1; atoms that no bond reaches
// follow in their own order.
void Renumber_Atoms(Molecule_Type& m, const Bond_Tables& t) {
  const int n = m.N_Atoms;
  std::vector<int> order{0};
  std::vector<bool> placed(n, false);
  placed[0] = true;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      if (t.pair(k, j) > 0 && !placed[j]) {
        placed[j] = true;
        order.push_back(j);
      }
  for (int j = 0; j < n; ++j)
    if (!placed[j]) order.push_back(j);

  Molecule_Type w = m;
  For_Each_Atom_Array(w, [&](auto& array) {
    const auto original = array;
    for (int p = 1; p < n; ++p) array[p] = original[order[p]];
  });
  m = std::move(w);
}

}  // namespace

void Connectivity(Molecule_Type& m, std::optional<float> dmin_arg, std::optional<float> dmax_arg) {
  if (m.Coordinates_Type != "C")
    return Set_Molecule_Error("Error in Connectivity: the input molecule is not in Cartesian coordinates");
  const int n = m.N_Atoms;
  if (n <= 0) return;
  if (static_cast<int>(m.Atom_Coord.size()) != n || static_cast<int>(m.Atom_Conn.size()) != n ||
      static_cast<int>(m.Atom_Species.size()) != n)
    return Set_Molecule_Error("Error in Connectivity: the atom arrays do not hold N_Atoms atoms");
  const float dmin = dmin_arg.value_or(0.6f), dmax = dmax_arg.value_or(3.0f);

  Bond_Tables t = Scan_Bonds(m, dmin, dmax);
  bool ordered = true;
  for (int r = 1; r < n && ordered; ++r) {
    bool earlier = false;
    for (int c = 0; c < r; ++c) earlier = earlier || t.pair(r, c) > 0;
    ordered = earlier;
  }
  if (!ordered) {
    Renumber_Atoms(m, t);
    t = Scan_Bonds(m, dmin, dmax);
  }

  // Atom numbers from 1 below. The nearest earlier atom (before atom i) bonded to r, not in
  // the excluded set; 0 when there is none. Equal distances go to the lower number.
  auto nearest = [&](int i, int r, int ex1, int ex2) {
    int best = 0;
    for (int k = 1; k < i; ++k) {
      if (k == ex1 || k == ex2) continue;
      const float d = t.dist(r - 1, k - 1);
      if (d > 0.0f && (best == 0 || d < t.dist(r - 1, best - 1))) best = k;
    }
    return best;
  };
  // Bonded entries of row r before atom i whose lower number is neither v1 nor v2.
  auto has_other = [&](int i, int r, int v1, int v2) {
    for (int k = 1; k < i; ++k) {
      const int e = t.pair(r - 1, k - 1);
      if (e > 0 && e != v1 && e != v2) return true;
    }
    return false;
  };

  std::vector<Vec3i> refs(n, Vec3i{});
  for (int i = 2; i <= n; ++i) {
    int n1 = nearest(i, i, 0, 0);
    if (n1 == 0) n1 = 1;
    int n2 = 0, n3 = 0;
    if (i >= 3) {
      if (has_other(i, n1, n1, n1)) n2 = nearest(i, n1, 0, 0);
      if (n2 == 0 && has_other(i, i, n1, n1)) n2 = nearest(i, i, n1, 0);
      if (n2 == 0) n2 = n1 == 1 ? 2 : 1;
    }
    if (i >= 4) {
      if (has_other(i, n2, n1, n2)) n3 = nearest(i, n2, n1, n2);
      if (n3 == 0 && has_other(i, n1, n1, n2)) n3 = nearest(i, n1, n1, n2);
      if (n3 == 0 && has_other(i, i, n1, n2)) n3 = nearest(i, i, n1, n2);
      for (int k = 1; n3 == 0 && k < i; ++k)
        if (k != n1 && k != n2) n3 = k;
    }
    refs[i - 1] = {n1, n2, n3};
  }
  m.Atom_Conn = std::move(refs);
}

}  // namespace quellix::molecules
