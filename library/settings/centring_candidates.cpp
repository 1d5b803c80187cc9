// Centring candidates of a new cell.
#include "settings/centring_candidates.h"

#include <algorithm>
#include <cmath>

#include "math/vector_matrix.h"
#include "settings/small_matrix_ops.h"

namespace quellix::settings {
namespace {

float Component_Sum(const Vec3f& v) { return v[0] + v[1] + v[2]; }

bool Append(Centring_Candidates& list, const Vec3f& v) {
  if (list.count >= static_cast<int>(list.vectors.size())) return false;
  list.vectors[list.count++] = v;
  return true;
}

}  // namespace

bool Gather_Centring_Candidates(const Mat3f& q, int cell_points, const spacegroups::Spg_Type& group,
                                Centring_Candidates& list) {
  // Reduced vectors have components in [0, 1): a small component sum means the zero vector.
  const int centrings = std::min(group.Num_Centrings, static_cast<int>(group.Centring_Vectors.size()));
  for (int k = 1; k < centrings; ++k) {
    const Vec3f v = math::Reduce_Vector_Modulo_One(Multiply(q, group.Centring_Vectors[k]));
    if (Component_Sum(v) >= 0.0002f && !Append(list, v)) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const Vec3f v = math::Reduce_Vector_Modulo_One(Vec3f{q[0][i], q[1][i], q[2][i]});
    if (Component_Sum(v) >= 0.0002f && !Append(list, v)) return false;
  }
  if (cell_points <= 1) return true;
  // A cell of N times the volume holds N lattice points of the old cell; N - 1 are new centrings.
  const int target = list.count + cell_points - 1;
  for (int i = 0; i < cell_points; ++i)
    for (int j = 0; j < cell_points; ++j)
      for (int k = 0; k < cell_points; ++k) {
        if (list.count >= target) return true;
        if (i == 0 && j == 0 && k == 0) continue;
        const Vec3f w = math::Reduce_Vector_Modulo_One(
            Multiply(q, Vec3f{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
        if (Component_Sum(w) < 0.0002f) continue;
        bool known = false;
        for (int p = 0; p < list.count && !known; ++p) {
          const Vec3f& u = list.vectors[p];
          known = std::fabs(w[0] - u[0]) + std::fabs(w[1] - u[1]) + std::fabs(w[2] - u[2]) < 0.0002f;
        }
        if (!known && !Append(list, w)) return false;
      }
  return true;
}

}  // namespace quellix::settings
