// Atoms of the unit cell: expansion by symmetry, orbits with Cartesian coordinates, and the
// merging of density peaks with the atoms of a model.
#include "atoms/atoms_in_cell.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "math/comparisons.h"
#include "math/vector_matrix.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::atoms {
namespace {

// Peaks farther than this from every image of an atom are new pseudo-atoms (angstrom).
constexpr float Peak_Match_Distance = 0.25f;
// Orbit positions closer than this (sum of the fractional differences) are one position.
constexpr float Orbit_Tolerance = 0.002f;

Vec3f Minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// Each component brought to its nearest-integer remainder, in [-0.5, 0.5].
Vec3f Wrap_Difference(const Vec3f& d) {
  return {d[0] - std::round(d[0]), d[1] - std::round(d[1]), d[2] - std::round(d[2])};
}

Vec3f Cartesian(const metrics::Cell_Type& cell, const Vec3f& x) {
  const Mat3f& m = cell.Cr_Orth_cel;
  Vec3f c{};
  for (int i = 0; i < 3; ++i) c[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
  return c;
}

float Norm(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The shortest Cartesian length of d plus a lattice translation. The component-wise nearest
// translation need not be the nearest in an oblique cell, so its neighbours are tried too.
float Shortest_Lattice_Distance(const metrics::Cell_Type& cell, const Vec3f& d) {
  const Vec3f w = Wrap_Difference(d);
  float best = Norm(Cartesian(cell, w));
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        if (i == 0 && j == 0 && k == 0) continue;
        const Vec3f t{w[0] + static_cast<float>(i), w[1] + static_cast<float>(j), w[2] + static_cast<float>(k)};
        best = std::min(best, Norm(Cartesian(cell, t)));
      }
  return best;
}

int Operator_Count(const spacegroups::Spg_Type& spg) {
  return std::min<int>(spg.Multiplicity, static_cast<int>(spg.Operators.size()));
}

// The reduced operators and, in a centric group (centre at the origin or not), their products
// with the inversion: the operators that stand first in the record, before the centring copies.
int Primitive_Operator_Count(const spacegroups::Spg_Type& spg) {
  const int n = spg.Centre_Code == 1 ? spg.Num_Reduced_Ops : 2 * spg.Num_Reduced_Ops;
  return std::clamp(n, 0, Operator_Count(spg));
}

std::size_t Atom_Count(const Atom_List_Type& list) {
  return std::min(static_cast<std::size_t>(std::max(list.Natoms, 0)), list.Atom.size());
}

std::string Image_Name(std::string_view label, int p, std::size_t width) {
  std::string name(strings::Trim_Right(label));
  name.append(1, '_').append(std::to_string(p));
  if (name.size() > width) name.resize(width);
  return name;
}

void Write_Orbit_Row(int unit, const std::string& name, const Vec3f& x, const Vec3f& c) {
  system::Write_Format_To_Unit(unit, "(7x,a,2x,3f10.5,2x,3f10.5)", strings::Fit_Text(name, 20), x[0], x[1], x[2], c[0],
                               c[1], c[2]);
}

Atom_Type Peak_Record(int number, const Peak_Type& peak, const spacegroups::Spg_Type& spg) {
  Atom_Type a;
  Init_Atom(a);
  a.Label = "Pk_" + std::to_string(number);
  a.Chem = "**";
  a.X = {peak[0], peak[1], peak[2]};
  a.Occ = peak[3];
  a.Active = true;
  a.Mult = spacegroups::Get_Site_Multiplicity(a.X, spg);
  return a;
}

}  // namespace

void Expand_Atom_List_To_Cell(const spacegroups::Spg_Type& spg, const Atom_List_Type& list, Atom_List_Type& cell_list,
                              bool conventional) {
  const int m = conventional ? Operator_Count(spg) : Primitive_Operator_Count(spg);
  const std::string_view lattice(&spg.Lattice_Type, 1);
  // Positions of the orbit being built and the work record that holds each.
  std::vector<Vec3f> orbit;
  std::vector<std::size_t> holder;
  orbit.reserve(std::max(m, 1));
  holder.reserve(orbit.capacity());
  std::vector<Atom_Type> work;
  work.reserve(Atom_Count(list) * static_cast<std::size_t>(std::max(m, 1)));
  auto same = [&](const Vec3f& a, const Vec3f& b) {
    const Vec3f d = Minus(a, b);
    // Conventional: the orbit over all operators, told apart modulo integer translations only.
    // Primitive: images that differ by a centring vector are one atom of the primitive cell.
    return conventional ? math::Is_Integer_Vector(d)
                        : spacegroups::Is_Lattice_Translation(d, lattice, spg.Centring_Vectors);
  };
  for (std::size_t i = 0; i < Atom_Count(list); ++i) {
    const Atom_Type& source = list.Atom[i];
    if (!source.Active) continue;
    const Vec3f x = math::Reduce_Vector_Modulo_One(source.X);
    orbit.assign(1, x);
    holder.assign(1, work.size());
    work.push_back(source);
    work.back().X = x;
    for (int k = 1; k < m; ++k) {
      const Vec3f y = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(spg.Operators[k], x));
      const auto found = std::find_if(orbit.begin(), orbit.end(), [&](const Vec3f& q) { return same(y, q); });
      if (found != orbit.end()) {
        work[holder[found - orbit.begin()]].Occ += source.Occ;
        continue;
      }
      orbit.push_back(y);
      holder.push_back(work.size());
      Atom_Type image = source;
      image.Label = Image_Name(source.Label, static_cast<int>(orbit.size()), 20);
      image.X = y;
      image.Active = true;
      image.Mult = 1;
      work.push_back(std::move(image));
    }
  }
  Allocate_Atom_List(static_cast<int>(work.size()), cell_list);
  std::move(work.begin(), work.end(), cell_list.Atom.begin());
}

void Write_Atoms_In_Cell(const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell, const Atom_List_Type& list,
                         std::vector<Orbit_Type>& orbits, std::optional<int> unit) {
  const std::size_t n = Atom_Count(list);
  orbits.assign(n, Orbit_Type{});
  if (unit) {
    system::Write_Record(*unit, "");
    system::Write_Record(*unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    system::Write_Record(*unit, "     =============================================== ");
    system::Write_Record(*unit, "");
  }
  const int m = Operator_Count(spg);
  for (std::size_t i = 0; i < n; ++i) {
    const Atom_Type& a = list.Atom[i];
    Orbit_Type& orbit = orbits[i];
    orbit.Chem = a.Chem;
    const Vec3f x = math::Reduce_Vector_Modulo_One(a.X);
    auto add = [&](const Vec3f& y) {
      orbit.Positions.push_back(y);
      orbit.Names.push_back(Image_Name(a.Label, static_cast<int>(orbit.Positions.size()), 20));
      if (unit) Write_Orbit_Row(*unit, orbit.Names.back(), y, Cartesian(cell, y));
    };
    if (unit) {
      system::Write_Record(*unit, "");
      system::Write_Record(*unit, " => Equivalent positions of atom: " + strings::Fit_Text(a.Label, 20));
      system::Write_Record(*unit,
                           "                                    x         y         z          Xc        Yc        Zc");
    }
    add(x);
    for (int k = 1; k < m; ++k) {
      const Vec3f y = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(spg.Operators[k], x));
      const bool known = std::any_of(orbit.Positions.begin(), orbit.Positions.end(), [&](const Vec3f& q) {
        const Vec3f d = Wrap_Difference(Minus(y, q));
        return std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < Orbit_Tolerance;
      });
      if (!known) add(y);
    }
    orbit.Mult = static_cast<int>(orbit.Positions.size());
  }
  if (unit) system::Write_Record(*unit, "");
}

void Merge_Peaks_With_Atoms(const metrics::Cell_Type& cell, const Atom_List_Type& list, int n_peaks,
                            std::span<const Peak_Type> peaks, const spacegroups::Spg_Type& spg,
                            Atom_List_Type& merged) {
  const std::size_t np = std::min(static_cast<std::size_t>(std::max(n_peaks, 0)), peaks.size());
  const std::size_t na = Atom_Count(list);
  const int m = Operator_Count(spg);
  // match[k]: the 1-based number of the last peak near atom k, 0 for none.
  std::vector<int> match(na, 0);
  std::vector<bool> peak_used(np, false);
  for (std::size_t k = 0; k < na; ++k) {
    const Vec3f x = math::Reduce_Vector_Modulo_One(list.Atom[k].X);
    for (std::size_t j = 0; j < np; ++j) {
      const Vec3f p{peaks[j][0], peaks[j][1], peaks[j][2]};
      for (int l = 0; l < m; ++l) {
        const Vec3f y = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(spg.Operators[l], p));
        // The operators include the centring copies; the lattice translations are added here,
        // so a peak across a cell face from the atom is found.
        if (Shortest_Lattice_Distance(cell, Minus(y, x)) <= Peak_Match_Distance) {
          match[k] = static_cast<int>(j) + 1;
          break;
        }
      }
    }
    if (match[k] > 0) peak_used[match[k] - 1] = true;
  }
  std::vector<Atom_Type> records;
  records.reserve(na + np);
  for (std::size_t k = 0; k < na; ++k) {
    if (match[k] == 0) continue;
    records.push_back(list.Atom[k]);
    // The peak number right-justified in the two characters of the symbol, "**" when wider.
    const std::string number = std::to_string(match[k]);
    records.back().Chem = number.size() > 2 ? "**" : std::string(2 - number.size(), ' ') + number;
  }
  for (std::size_t k = 0; k < na; ++k)
    if (match[k] == 0) records.push_back(list.Atom[k]);
  for (std::size_t j = 0; j < np; ++j) {
    if (peak_used[j]) continue;
    // Without atoms a peak keeps its own number; otherwise it is named by its record.
    const int number = na == 0 ? static_cast<int>(j) + 1 : static_cast<int>(records.size()) + 1;
    records.push_back(Peak_Record(number, peaks[j], spg));
  }
  Allocate_Atom_List(static_cast<int>(records.size()), merged);
  std::move(records.begin(), records.end(), merged.Atom.begin());
}

}  // namespace quellix::atoms
