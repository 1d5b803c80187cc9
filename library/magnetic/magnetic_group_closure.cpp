// Closure of magnetic operator lists and their comparison with a group of the database.
#include "magnetic/magnetic_group_closure.h"

#include <cmath>
#include <cstddef>

#include "magnetic/moment_operators.h"

namespace quellix::magnetic {
namespace {

// Tests finite operator lists by exhaustive search. At joins the parallel Symop and MSymop entries
// into one Operator, and Count limits how far both arrays may be read. Missing_Product multiplies
// pairs and Missing_Operator walks a reference list; both look results up through Contains, stop
// at the first failure and return it as text, so an empty string means success.
struct Operator {
  Mat3i R{};
  Vec3f t{};
  Mat3i M{};
};

Mat3i Product(const Mat3i& a, const Mat3i& b) {
  Mat3i c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

// Translations equal up to a lattice vector.
bool Same_Translation(const Vec3f& a, const Vec3f& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = a[i] - b[i];
    // Removing the nearest integer makes 0.9999 and 0 agree: the difference rounds to 1 and leaves
    // 0.0001, inside the tolerance.
    if (std::fabs(d - std::round(d)) > 1.0e-3f) return false;
  }
  return true;
}

bool Same(const Operator& a, const Operator& b) { return a.R == b.R && a.M == b.M && Same_Translation(a.t, b.t); }

std::size_t Count(const Magnetic_Space_Group_Type& g) {
  // The smallest of Multip and both array sizes, so At stays in bounds; a negative Multip counts
  // as zero.
  std::size_t n = g.Multip > 0 ? static_cast<std::size_t>(g.Multip) : 0;
  if (g.Symop.size() < n) n = g.Symop.size();
  if (g.MSymop.size() < n) n = g.MSymop.size();
  return n;
}

Operator At(const Magnetic_Space_Group_Type& g, std::size_t k) {
  return {g.Symop[k].Rotation, g.Symop[k].Translation, g.MSymop[k].Rot};
}

bool Contains(const Magnetic_Space_Group_Type& g, const Operator& op) {
  for (std::size_t k = 0, n = Count(g); k < n; ++k)
    if (Same(At(g, k), op)) return true;
  return false;
}

std::string Text(const Operator& op, bool mx) {
  std::string position, moment;
  Magnetic_Operator_Texts(op.R, op.M, op.t, mx, position, moment);
  return position + " " + moment;
}

}  // namespace

std::string Missing_Product(const Magnetic_Space_Group_Type& g) {
  const std::size_t n = Count(g);
  const std::size_t listed = g.Num_Ops > 0 && static_cast<std::size_t>(g.Num_Ops) < n ? g.Num_Ops : n;
  for (const std::size_t range : {listed, n}) {
    for (std::size_t i = 0; i < range; ++i)
      for (std::size_t j = 0; j < range; ++j) {
        const Operator a = At(g, i), b = At(g, j);
        Operator p{Product(a.R, b.R), a.t, Product(a.M, b.M)};
        // Applying b first and then a gives the translation a.t + a.R * b.t, so the order of the
        // factors matters.
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) p.t[r] += static_cast<float>(a.R[r][c]) * b.t[c];
        // The small offset sends 0.99995 to -0.00005 rather than leaving it just below 1.
        for (float& x : p.t) x -= std::floor(x + 1.0e-4f);
        if (!Contains(g, p))
          return "the product of operators " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + ", " +
                 Text(p, g.MxMyMz_Notation) + ", is not among them";
      }
  }
  return {};
}

std::string Missing_Operator(const Magnetic_Space_Group_Type& g, const Magnetic_Space_Group_Type& reference) {
  for (std::size_t k = 0, n = Count(reference); k < n; ++k) {
    const Operator op = At(reference, k);
    if (!Contains(g, op)) return Text(op, g.MxMyMz_Notation) + " is missing";
  }
  // Every reference operator has been found by now, so unequal counts come from additional or
  // repeated entries.
  if (Count(g) != Count(reference))
    return "the group has " + std::to_string(Count(reference)) + " operators, the list " + std::to_string(Count(g));
  return {};
}

}  // namespace quellix::magnetic
