// Orbits, multiplicities and site symmetry of positions.
#include "spacegroups/orbits.h"

#include <algorithm>
#include <array>
#include <span>
#include <cmath>
#include <string_view>

#include "math/comparisons.h"
#include "math/math_state.h"
#include "math/vector_matrix.h"
#include "spacegroups/operator_algebra.h"

namespace quellix::spacegroups {
namespace {

constexpr float Site_Tolerance = 4.0e-4f;
constexpr float Multiplicity_Tolerance = 1.0e-3f;

std::string_view Letter_Of(const Spg_Type& g) { return std::string_view(&g.Lattice_Type, 1); }

Vec3f Minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

// A lattice test with the group's own centrings behind the letter Z.
bool Lattice_Of_Group(const Vec3f& d, std::string_view letter, const Spg_Type& g) {
  return Is_Lattice_Translation(d, letter, g.Centring_Vectors);
}

// The operators whose images stand for all: a record built in the usual order (each centring's
// copies of the first block after it) needs only its first block, since a copy's image is the
// block's image plus a lattice vector. Any other order keeps them all. Without this a group of
// many centrings costs operators x images x centrings lattice tests per position.
int Representative_Operators(const Spg_Type& g, int total) {
  const int nc = std::min<int>(g.Num_Centrings, static_cast<int>(g.Centring_Vectors.size()));
  if (nc <= 1 || total % nc != 0) return total;
  const int m = total / nc;
  for (int k = 1; k < nc; ++k) {
    const Vec3f& c = g.Centring_Vectors[k];
    for (int j = 0; j < m; ++j) {
      const Symmetry_Operator_Type& a = g.Operators[j];
      const Symmetry_Operator_Type& b = g.Operators[k * m + j];
      if (a.Rotation != b.Rotation) return total;
      const Vec3f d = Minus(Minus(b.Translation, a.Translation), c);
      if (!math::Is_Integer_Vector(d)) return total;
    }
  }
  return m;
}

// math::Is_Integer at the multiplicity tolerance, the same arithmetic in line: the pair tests of
// a site's images are most of the time a structure file's atoms take to read.
bool Integer_At_Multiplicity_Tolerance(float x) {
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return false;
  const long nearest = static_cast<long>(static_cast<double>(x) + (x < 0.0f ? -0.5 : 0.5));
  return std::abs(static_cast<float>(nearest) - x) <= Multiplicity_Tolerance;
}

bool Integer_Vector_At_Multiplicity_Tolerance(const Vec3f& v) {
  return Integer_At_Multiplicity_Tolerance(v[0]) && Integer_At_Multiplicity_Tolerance(v[1]) &&
         Integer_At_Multiplicity_Tolerance(v[2]);
}

// The non-zero vectors Is_Lattice_Translation tries for a group (its conventional letter's, or
// its own behind Z), each tried as c - d.
std::span<const Vec3f> Lattice_Vectors_Of(const Spg_Type& g) {
  std::span<const Vec3f> vectors;
  if (Conventional_Lattice_Vectors(Letter_Of(g), vectors)) return vectors;
  if (g.Lattice_Type == 'Z' && g.Centring_Vectors.size() > 1)
    return std::span<const Vec3f>(g.Centring_Vectors).subspan(1);
  return {};
}

// Number of distinct images of x modulo the group's lattice, at the multiplicity tolerance: the
// images are tested as Lattice_Of_Group tests them, difference by difference.
int Count_Distinct_Images(const Vec3f& x, const Spg_Type& g) {
  static std::array<Vec3f, Max_Group_Operators> work;
  const int total = Representative_Operators(g, std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size())));
  const std::span<const Vec3f> lattice = Lattice_Vectors_Of(g);
  const auto lattice_translation = [&](const Vec3f& d) {
    if (Integer_Vector_At_Multiplicity_Tolerance(d)) return true;
    for (const Vec3f& c : lattice)
      if (Integer_Vector_At_Multiplicity_Tolerance(Vec3f{c[0] - d[0], c[1] - d[1], c[2] - d[2]})) return true;
    return false;
  };
  int count = 0;
  if (total > 0) work[count++] = x;
  for (int j = 1; j < total; ++j) {
    const Vec3f y = math::Reduce_Vector_Modulo_One(Apply_Symmetry_Operator(g.Operators[j], x));
    bool known = false;
    for (int i = 0; i < count && !known; ++i) known = lattice_translation(Minus(work[i], y));
    if (!known && count < Max_Group_Operators) work[count++] = y;
  }
  return count;
}

}  // namespace

void Generate_Orbit(const Vec3f& x, const Spg_Type& g, int& n, std::span<Vec3f> orbit, std::span<int> operator_index,
                    bool conventional_lattice, bool centred_box, bool no_reduction) {
  n = 0;
  if (orbit.empty()) return;
  const std::string_view letter = conventional_lattice ? Letter_Of(g) : std::string_view("P");
  n = 1;
  orbit[0] = x;
  if (!operator_index.empty()) operator_index[0] = 0;
  const int total = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  for (int j = 1; j < total; ++j) {
    Vec3f y = Apply_Symmetry_Operator(g.Operators[j], x);
    if (!no_reduction) y = math::Reduce_Vector_Modulo_One(y);
    bool known = false;
    for (int i = 0; i < n && !known; ++i) {
      const Vec3f d = Minus(orbit[i], y);
      known = Lattice_Of_Group(d, Letter_Of(g), g) && Lattice_Of_Group(d, letter, g);
    }
    if (known) continue;
    if (n >= static_cast<int>(orbit.size())) break;
    orbit[n] = y;
    if (static_cast<std::size_t>(n) < operator_index.size()) operator_index[n] = j;
    ++n;
  }
  if (centred_box) {
    for (int i = 0; i < n; ++i)
      for (float& c : orbit[i])
        if (c >= 0.5f) c -= 1.0f;
  }
}

int Get_Site_Multiplicity(const Vec3f& x, const Spg_Type& g) { return Count_Distinct_Images(x, g) * g.Num_Centrings; }

float Get_Occupancy_Factor(const Vec3f& x, const Spg_Type& g) {
  if (g.Multiplicity <= 0) return 0.0f;
  return static_cast<float>(Count_Distinct_Images(x, g) * g.Num_Centrings) / static_cast<float>(g.Multiplicity);
}

void Find_Site_Symmetry(const Vec3f& x, const Spg_Type& g, int& n, std::span<int> operator_index,
                        std::span<Vec3f> translations) {
  std::fill(operator_index.begin(), operator_index.end(), 0);
  std::fill(translations.begin(), translations.end(), Vec3f{0.0f, 0.0f, 0.0f});
  n = 0;
  if (operator_index.empty() || translations.empty()) return;
  n = 1;
  operator_index[0] = 0;
  const std::size_t room = std::min(operator_index.size(), translations.size());
  const int total = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k)
        for (int l = 1; l < total; ++l) {
          const Vec3f y = Apply_Symmetry_Operator(g.Operators[l], x);
          const Vec3f d{y[0] - x[0] + static_cast<float>(i), y[1] - x[1] + static_cast<float>(j),
                        y[2] - x[2] + static_cast<float>(k)};
          if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) > Site_Tolerance) continue;
          if (static_cast<std::size_t>(n) >= room) return;
          operator_index[n] = l;
          translations[n] = {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
          ++n;
        }
}

void Split_Orbit_By_Subgroup(const Vec3f& x, const Spg_Type& g, std::span<const int> subgroup, int& n,
                             std::span<Vec3f> orbit, std::span<int> labels, bool integer_translations_only,
                             bool no_reduction) {
  std::fill(labels.begin(), labels.end(), 0);
  n = 0;
  if (orbit.empty()) return;
  const std::string_view letter = integer_translations_only ? std::string_view("P") : Letter_Of(g);
  n = 1;
  orbit[0] = x;
  const int total = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  for (int j = 1; j < total; ++j) {
    Vec3f y = Apply_Symmetry_Operator(g.Operators[j], x);
    if (!no_reduction) y = math::Reduce_Vector_Modulo_One(y);
    bool known = false;
    for (int i = 0; i < n && !known; ++i) known = Lattice_Of_Group(Minus(orbit[i], y), letter, g);
    if (known) continue;
    if (n >= static_cast<int>(orbit.size())) break;
    orbit[n++] = y;
  }
  const int labelled = std::min<int>(n, static_cast<int>(labels.size()));
  int label = 1;
  for (int p = 0; p < labelled; ++p) {
    if (labels[p] != 0) continue;
    for (std::size_t k = 0; k < subgroup.size() && static_cast<int>(k) < total; ++k) {
      const int op = subgroup[k];
      if (op < 0) break;
      if (op >= total) continue;
      Vec3f y = Apply_Symmetry_Operator(g.Operators[op], orbit[p]);
      if (!no_reduction) y = math::Reduce_Vector_Modulo_One(y);
      for (int q = 0; q < labelled; ++q) {
        if (labels[q] != 0) continue;
        if (Lattice_Of_Group(Minus(orbit[q], y), letter, g)) {
          labels[q] = label;
          break;
        }
      }
    }
    ++label;
  }
}

}  // namespace quellix::spacegroups
