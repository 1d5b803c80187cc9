// Frames of vectors, cell transformations, zone bases and frame derivatives.
#include "metrics/frames.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "math/comparisons.h"
#include "math/trigonometry.h"
#include "strings/fixed_text.h"

namespace quellix::metrics {
namespace {

using math::Arccos_Deg;
using math::Cos_Deg;
using math::Sin_Deg;

Vec3f Apply(const Mat3f& m, const Vec3f& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

enum class Vector_Mode { Direct, Reciprocal, Busing_Levy, Busing_Levy_Direct, Unknown };

// Only the spellings listed match, so a mixed-case "Bl" is Unknown.
Vector_Mode Parse_Mode(std::string_view mode) {
  const std::string_view m = strings::Trim_Right(mode);
  if (m == "d" || m == "D") return Vector_Mode::Direct;
  if (m == "r" || m == "R") return Vector_Mode::Reciprocal;
  if (m == "bl" || m == "BL") return Vector_Mode::Busing_Levy;
  if (m == "bld" || m == "BLD") return Vector_Mode::Busing_Levy_Direct;
  return Vector_Mode::Unknown;
}

// Halves move away from zero: 2.5 gives 3.
int Round_Half_Away(float x) { return static_cast<int>(std::lround(x)); }

}  // namespace

Vec3f Get_Cartesian_Vector(std::string_view mode, const Vec3f& v, const Cell_Type& cell) {
  Reset_Metrics_Error();
  switch (Parse_Mode(mode)) {
    case Vector_Mode::Direct: return Apply(cell.Cr_Orth_cel, v);
    // GR first turns reciprocal components into direct ones, because Cr_Orth_cel acts on direct
    // components; the bld mode goes the other way through GD before BL_M.
    case Vector_Mode::Reciprocal: return Apply(cell.Cr_Orth_cel, Apply(cell.GR, v));
    case Vector_Mode::Busing_Levy: return Apply(cell.BL_M, v);
    case Vector_Mode::Busing_Levy_Direct: return Apply(cell.BL_M, Apply(cell.GD, v));
    case Vector_Mode::Unknown: break;
  }
  Set_Metrics_Error("Get_Cartesian_Vector: unknown vector mode \"" + std::string(mode) +
                    "\" (d, r, bl or bld expected)");
  return {0, 0, 0};
}

Vec3f Convert_Vector_To_Cartesian(std::string_view mode, const Vec3f& v, const Cell_Type& cell) {
  const Vec3f w = Get_Cartesian_Vector(mode, v, cell);
  const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
  // The test avoids dividing by zero, and also lets the zero vector of an unknown mode through
  // with the error state still set.
  if (len > 0.0f) return {w[0] / len, w[1] / len, w[2] / len};
  return w;
}

// Rodrigues' formula on a unit Cartesian axis. The matrix acts on Cartesian column vectors even
// when the axis is given in crystal components: 90 degrees about z has the rows (0, -1, 0), (1, 0,
// 0), (0, 0, 1) and takes x to y.
Mat3f Get_Axis_Rotation_Matrix(const Vec3f& axis, float angle, const Cell_Type* cell) {
  Vec3f u = cell != nullptr ? Apply(cell->Cr_Orth_cel, axis) : axis;
  const float len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // An axis with no usable length is replaced by z, so a zero axis gives a rotation about z and no
  // error.
  if (len < 1.17549435e-38f) {
    u = {0, 0, 1};
  } else {
    for (float& x : u) x /= len;
  }
  const float c = Cos_Deg(angle), s = Sin_Deg(angle), t = 1.0f - c;
  const float x = u[0], y = u[1], z = u[2];
  return Mat3f{{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

void Transform_Cell_By_Matrix(const Cell_Type& cell, const Mat3f& m, Cell_Type& new_cell, std::string_view convention) {
  const bool it = convention.size() >= 2 && (convention.substr(0, 2) == "it" || convention.substr(0, 2) == "IT");
  Mat3f t = m;
  if (it)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  // The new metric holds the dot products of the new basis vectors: the row (1, 1, 0) on a cubic
  // cell of edge 5 gives 25 + 25 = 50, an edge of about 7.07. The rows of t must be non-zero,
  // since the lengths taken from this diagonal are divisors below.
  Mat3f g{};  // T GD T^T
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) g[i][j] += t[i][k] * cell.GD[k][l] * t[j][l];
  const Vec3f lengths{std::sqrt(g[0][0]), std::sqrt(g[1][1]), std::sqrt(g[2][2])};
  const Vec3f angles{Arccos_Deg(g[1][2] / (lengths[1] * lengths[2])), Arccos_Deg(g[0][2] / (lengths[2] * lengths[0])),
                     Arccos_Deg(g[0][1] / (lengths[0] * lengths[1]))};
  Set_Cell_From_Parameters(lengths, angles, new_cell);
}

void Get_Basis_Vectors_In_Plane(float limit, const Vec3i& n, const Cell_Type& cell, Zone_Basis_Type& result, bool& ok,
                                bool direct) {
  Reset_Metrics_Error();
  result.Layer = 0;
  result.Direction = n;
  ok = false;
  if (n[0] == 0 && n[1] == 0 && n[2] == 0) {
    Set_Metrics_Error("Get_Basis_Vectors_In_Plane: the zone direction is the zero vector");
    return;
  }
  // Written as a negation so that a NaN limit is refused too.
  if (!(limit > 0.0f)) {
    Set_Metrics_Error("Get_Basis_Vectors_In_Plane: the length limit must be positive");
    return;
  }
  // The pivot p is the component of n largest in magnitude. It cannot be zero here, so the search
  // can run over the other two indices and solve for the third by dividing by it.
  int p = 0;
  for (int i = 1; i < 3; ++i)
    if (std::abs(n[i]) > std::abs(n[p])) p = i;
  const int j = p == 0 ? 1 : 0;
  const int k = p == 2 ? 1 : 2;
  Vec3i m = n;
  if (m[p] < 0)
    for (int& x : m) x = -x;
  const int n0 = 3 * std::abs(n[p]);
  const Mat3f& g = direct ? cell.GD : cell.GR;
  // Both lattices are searched by squared length. In the reciprocal one, limit is a smallest
  // d-spacing, so the greatest squared length is 1 / limit^2.
  const float big_l = direct ? limit * limit : 1.0f / (limit * limit);
  const float lj = cell.Lengths[j], lk = cell.Lengths[k];
  // Search range for the first free index, capped at three times the pivot: in reciprocal mode an
  // edge of 10 and a limit of 2 give 6, or 3 when the pivot is 1.
  const int nj = std::min(direct ? Round_Half_Away(limit / lj + 1.0f) : Round_Half_Away(lj / limit + 1.0f), n0);
  const int nk = std::min(direct ? Round_Half_Away(limit / lk + 1.0f) : Round_Half_Away(lk / limit + 1.0f), n0);

  // Starting values, not lattice vectors found by the search. One or both stay in the result when
  // too few vectors are found, so the basis has meaning only with ok true.
  Vec3i b1{71, 121, 113}, b2{117, 91, -111};
  float q1 = 100000.0f, q2 = 100000.0f;
  int c1 = 0, c2 = 0;
  for (int hj = nj; hj >= -nj; --hj)
    for (int hk = nk; hk >= -nk; --hk) {
      if (hj == 0 && hk == 0) continue;
      // Solves n . h = 0 for the pivot component and skips pairs that give no integer. For n = (1,
      // 1, 2) the pair 1, 1 gives -2 / 2 = -1 and so h = (1, 1, -1), while the pair 1, 0 gives -1
      // and is skipped.
      const int kk = -(hk * m[k]) - (hj * m[j]);
      if (kk % m[p] != 0) continue;
      Vec3i h{};
      h[p] = kk / m[p];
      h[j] = hj;
      h[k] = hk;
      float q = 0;
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) q += static_cast<float>(h[r]) * g[r][s] * static_cast<float>(h[s]);
      if (q < 1.0e-20f || q > big_l) continue;
      if (q < q1) {
        // The former shortest vector becomes the second only if it is not parallel to the new one;
        // otherwise b2 stays, as it is still independent of b1. The starting b1 is moved down as
        // well, but is not counted in c2.
        if (!math::Proportional_Integer_Vectors(h, b1, 3)) {
          b2 = b1;
          q2 = q1;
          if (c1 > 0) ++c2;
        }
        b1 = h;
        q1 = q;
        ++c1;
      } else if (q < q2 && !math::Proportional_Integer_Vectors(h, b1, 3)) {
        b2 = h;
        q2 = q;
        ++c2;
      }
    }
  // Finding fewer than two independent vectors is reported by ok alone, without setting the error
  // state.
  ok = c1 > 0 && c2 > 0;
  // Prefer the sign with fewer negative components.
  auto sign_rule = [](Vec3i& v) {
    int negative = 0, zero = 0;
    for (int x : v) {
      negative += x < 0;
      zero += x == 0;
    }
    // Turns (-1, -1, 1) into (1, 1, -1) and (-1, 0, 0) into (1, 0, 0), but leaves (1, -1, 0)
    // alone. Reversing a vector changes neither its length nor its zone.
    if (negative >= 2 || (negative == 1 && zero == 2))
      for (int& x : v) x = -x;
  };
  sign_rule(b1);
  sign_rule(b2);
  result.Basis_1 = b1;
  result.Basis_2 = b2;
}

void Get_Orth_Matrix_Derivatives(const Cell_Type& cell, std::array<Mat3f, 6>& d, std::string_view frame) {
  // Elements not assigned below stay zero because they do not depend on that parameter.
  for (Mat3f& m : d) m = Mat3f{};
  const float a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const float ca = Cos_Deg(cell.Angles[0]), cb = Cos_Deg(cell.Angles[1]), cg = Cos_Deg(cell.Angles[2]);
  const float sa = Sin_Deg(cell.Angles[0]), sb = Sin_Deg(cell.Angles[1]), sg = Sin_Deg(cell.Angles[2]);
  enum { A = 0, B, C, Alpha, Beta, Gamma };
  if (!frame.empty() && (frame[0] == 'A' || frame[0] == 'a')) {
    // In this frame a lies along x and b in the xy plane; p and s are the y and z components of c
    // per unit length. Both sg and s are divisors, so the angles must describe a cell with volume.
    const float p = (ca - cb * cg) / sg;
    const float s = std::sqrt(sb * sb - p * p);
    d[A][0][0] = 1;
    d[B][0][1] = cg;
    d[B][1][1] = sg;
    d[C][0][2] = cb;
    d[C][1][2] = p;
    d[C][2][2] = s;
    d[Alpha][1][2] = -c * sa / sg;
    d[Alpha][2][2] = c * p * sa / (sg * s);
    d[Beta][0][2] = -c * sb;
    d[Beta][1][2] = c * sb * cg / sg;
    d[Beta][2][2] = c * (sb * cb - p * sb * cg / sg) / s;
    d[Gamma][0][1] = -b * sg;
    d[Gamma][1][1] = b * cg;
    d[Gamma][1][2] = c * (cb - ca * cg) / (sg * sg);
    d[Gamma][2][2] = -c * p * (cb - ca * cg) / (sg * sg * s);
  } else {
    // Here c lies along z and b in the yz plane; t and q are the x and y components of a per unit
    // length. The angle derivatives follow from the chain rule through q, and sa and t must not be
    // zero.
    const float q = (cg - ca * cb) / sa;
    const float t = std::sqrt(sb * sb - q * q);
    d[A][0][0] = t;
    d[A][1][0] = q;
    d[A][2][0] = cb;
    d[B][1][1] = sa;
    d[B][2][1] = ca;
    d[C][2][2] = 1;
    d[Alpha][0][0] = -a * q * (cb - ca * cg) / (sa * sa * t);
    d[Alpha][1][0] = a * (cb - ca * cg) / (sa * sa);
    d[Alpha][1][1] = b * ca;
    d[Alpha][2][1] = -b * sa;
    d[Beta][0][0] = a * (sb * cb - q * ca * sb / sa) / t;
    d[Beta][1][0] = a * ca * sb / sa;
    d[Beta][2][0] = -a * sb;
    d[Gamma][0][0] = a * q * sg / (sa * t);
    d[Gamma][1][0] = -a * sg / sa;
  }
}

}  // namespace quellix::metrics
