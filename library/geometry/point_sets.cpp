// Point sets, their orbits and their transformation to a new cell.
#include "geometry/point_sets.h"

#include <algorithm>
#include <cmath>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_algebra.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::geometry {

// A count of zero or less sets ier to 1 and leaves the set as it was.
void Allocate_Point_Set(int n, Point_Set_Type& set, int& ier) {
  if (n <= 0) {
    ier = 1;
    return;
  }
  ier = 0;
  const std::size_t room = n;
  // Only an empty array takes the length n. One that already has elements keeps its length and is
  // just cleared below, so Deallocate_Point_Set must come first when another size is wanted.
  if (set.Labels.empty()) set.Labels.resize(room);
  if (set.Tags.empty()) set.Tags.resize(room);
  if (set.Coordinates.empty()) set.Coordinates.resize(room);
  std::fill(set.Labels.begin(), set.Labels.end(), std::string());
  set.Np = 0;
  std::fill(set.Tags.begin(), set.Tags.end(), 0);
  std::fill(set.Coordinates.begin(), set.Coordinates.end(), Vec3f{0, 0, 0});
}

// Empties the arrays so that the next allocation sizes them afresh. Np keeps its value; the orbit
// and transformation routines bound it by the array lengths.
void Deallocate_Point_Set(Point_Set_Type& set) {
  set.Labels = {};
  set.Tags = {};
  set.Coordinates = {};
}

// Points get the same tag when an operator, with a lattice or centring translation, carries one
// onto the other. Orbits are numbered from 1 in the order of their first points, and 0 marks a
// point not yet assigned. As the operators form a group, the images of the first point reach the
// whole orbit.
void Assign_Point_Set_Orbits(const spacegroups::Spg_Type& spg, Point_Set_Type& set) {
  std::fill(set.Tags.begin(), set.Tags.end(), 0);
  const int np = std::min({set.Np, static_cast<int>(set.Tags.size()), static_cast<int>(set.Coordinates.size())});
  const std::string lattice(1, spg.Lattice_Type);
  const int n_ops = std::min(spg.Multiplicity, static_cast<int>(spg.Operators.size()));
  int orbit = 0;
  for (int i = 0; i < np; ++i) {
    if (set.Tags[i] != 0) continue;
    set.Tags[i] = ++orbit;
    for (int j = 0; j < n_ops; ++j) {
      // With the operator -x,-y,-z, a point at (0.1, 0.2, 0.3) gives (0.9, 0.8, 0.7), and a stored
      // point there joins its orbit.
      const Vec3f y =
          math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(spg.Operators[j], set.Coordinates[i]));
      for (int k = 0; k < np; ++k) {
        if (set.Tags[k] != 0) continue;
        const Vec3f& x = set.Coordinates[k];
        if (spacegroups::Is_Lattice_Translation({x[0] - y[0], x[1] - y[1], x[2] - y[2]}, lattice, spg.Centring_Vectors))
          set.Tags[k] = orbit;
      }
    }
  }
}

// The rows of m are the new axes in terms of the old ones. A matrix that cannot be inverted
// returns with ifail set and set_out unchanged. The two sets must be different objects, because
// set_out is written while set_in is still being read.
void Transform_Point_Set(const Mat3f& m, const Vec3f& origin, const Point_Set_Type& set_in, Point_Set_Type& set_out,
                         int& ifail) {
  ifail = 0;
  Mat3f minv{};
  math3d::Invert_Matrix3(m, minv, ifail);
  if (ifail != 0) return;
  // The k-th old coordinate of the corners of the new cell (from the old origin).
  int lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const float c[7] = {m[0][k],
                        m[1][k],
                        m[2][k],
                        m[0][k] + m[1][k],
                        m[0][k] + m[2][k],
                        m[1][k] + m[2][k],
                        m[0][k] + m[1][k] + m[2][k]};
    // These bounds give the old cells to search for points of the new one. For a doubled first
    // axis the corners reach 2 along it, so t1 runs over 0, 1 and 2.
    lo[k] = static_cast<int>(std::lround(std::min(0.0f, *std::min_element(c, c + 7))));
    hi[k] = static_cast<int>(std::lround(std::max(1.0f, *std::max_element(c, c + 7))));
  }
  const int np =
      std::min({set_in.Np, static_cast<int>(set_in.Labels.size()), static_cast<int>(set_in.Coordinates.size())});
  int n = 0;
  for (int j = 0; j < np; ++j) {
    const Vec3f& x = set_in.Coordinates[j];
    for (int t1 = lo[0]; t1 <= hi[0]; ++t1)
      for (int t2 = lo[1]; t2 <= hi[1]; ++t2)
        for (int t3 = lo[2]; t3 <= hi[2]; ++t3) {
          const Vec3f d{x[0] + static_cast<float>(t1) - origin[0], x[1] + static_cast<float>(t2) - origin[1],
                        x[2] + static_cast<float>(t3) - origin[2]};
          Vec3f xn{};
          // A row vector times the inverse matrix, which matches axes held as rows; swapping the
          // indices would apply the transpose.
          for (int c = 0; c < 3; ++c) xn[c] = d[0] * minv[0][c] + d[1] * minv[1][c] + d[2] * minv[2][c];
          xn = math::Reduce_Vector_Modulo_One(xn);
          bool known = false;
          // Only points kept in this call are compared, so earlier contents of set_out do not
          // count. The lattice is "P" so that points related by a centring vector remain separate.
          // With the doubled axis, x = 0.25 gives 0.125, 0.625 and 1.125; the last reduces to
          // 0.125 and is dropped.
          for (int q = n - 1; q >= 0 && !known; --q) {
            const Vec3f& y = set_out.Coordinates[q];
            known = spacegroups::Is_Lattice_Translation({y[0] - xn[0], y[1] - xn[1], y[2] - xn[2]}, "P");
          }
          if (known) continue;
          ++n;
          // The caller's arrays grow when the new cell holds more points than they have room for.
          const std::size_t need = n;
          if (set_out.Coordinates.size() < need) set_out.Coordinates.resize(need);
          if (set_out.Labels.size() < need) set_out.Labels.resize(need);
          if (set_out.Tags.size() < need) set_out.Tags.resize(need, 0);
          set_out.Coordinates[need - 1] = xn;
          // The number runs over the whole new set, not per source point: if the second point kept
          // comes from "Cu", it is labelled "Cu_2".
          const char* number = n < 10 ? "(i1)" : n < 100 ? "(i2)" : "(i3)";
          std::string label(strings::Trim_Right(set_in.Labels[j]));
          label += '_';
          label += system::Write_Format(number, n);
          set_out.Labels[need - 1] = label;
        }
  }
  // Set from the points kept; longer arrays are not shortened, so entries from Np onwards are
  // leftovers.
  set_out.Np = n;
}

}  // namespace quellix::geometry
