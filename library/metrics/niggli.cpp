// Niggli reduction by the eight steps of Krivy and Gruber (Acta Cryst. A32 (1976) 297), with a
// tolerance scaled to the cell, and its four entries.
#include "metrics/niggli.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::metrics {
namespace {

using math::Arccos_Deg;
using math::Cos_Deg;

constexpr int Pass_Limit = 100;

// The integer change of basis that the reduction steps make, followed alongside the working
// values so that a transformation is known however far the reduced basis lies from the given
// one. Row i: reduced vector i on the given basis.
struct Tracked_Basis {
  std::array<std::array<std::int64_t, 3>, 3> t{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  bool exact = true;  // false once an element grows beyond the range kept exactly in a float

  void Check() {
    for (const auto& row : t)
      for (std::int64_t x : row)
        if (std::llabs(x) > (std::int64_t{1} << 24)) exact = false;
  }
  // a' = -b, b' = -a, c' = -c: exchanges A with B and xi with eta.
  void Exchange_A_B() {
    std::swap(t[0], t[1]);
    for (auto& row : t)
      for (auto& x : row) x = -x;
  }
  // a' = -a, b' = -c, c' = -b: exchanges B with C and eta with zeta.
  void Exchange_B_C() {
    std::swap(t[1], t[2]);
    for (auto& row : t)
      for (auto& x : row) x = -x;
  }
  // Signs of the basis vectors that give xi, eta, zeta the wanted signs (all >= 0 or all <= 0)
  // with determinant +1: diag(i, j, k) multiplies xi by jk, eta by ik, zeta by ij, so with
  // ijk = 1 the multipliers are i, j, k themselves. When their product would be -1, the term
  // of smallest magnitude (one within the tolerance of zero) keeps the wrong sign.
  void Make_Signs(float xi, float eta, float zeta, bool positive) {
    const float v[3] = {xi, eta, zeta};
    int m[3];
    for (int q = 0; q < 3; ++q) m[q] = positive ? (v[q] < 0 ? -1 : 1) : (v[q] > 0 ? -1 : 1);
    if (m[0] * m[1] * m[2] < 0) {
      int smallest = 0;
      for (int q = 1; q < 3; ++q)
        if (std::abs(v[q]) < std::abs(v[smallest])) smallest = q;
      m[smallest] = -m[smallest];
    }
    for (int q = 0; q < 3; ++q)
      for (auto& x : t[q]) x *= m[q];
  }
  // Basis vector `row` += factor * basis vector `other`.
  void Add_Row(int row, int other, int factor) {
    for (int j = 0; j < 3; ++j) t[row][j] += factor * t[other][j];
    Check();
  }
  Mat3f As_Real() const {
    Mat3f m{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = static_cast<float>(t[i][j]);
    return m;
  }
};

// The metric of a Niggli matrix in double precision.
Mat3d Metric_Of(const Niggli_Matrix& m) {
  return Mat3d{{{m[0][0], m[1][2], m[1][1]}, {m[1][2], m[0][1], m[1][0]}, {m[1][1], m[1][0], m[0][2]}}};
}

// True when the six numbers are finite and form a positive definite metric.
bool Describes_A_Lattice(const Niggli_Matrix& m) {
  for (const auto& row : m)
    for (float x : row)
      if (!std::isfinite(x)) return false;
  if (!(m[0][0] > 0 && m[0][1] > 0 && m[0][2] > 0)) return false;
  const Mat3d g = Metric_Of(m);
  const double minor = g[0][0] * g[1][1] - g[0][1] * g[0][1];
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[1][2]) -
                     g[0][1] * (g[0][1] * g[2][2] - g[1][2] * g[0][2]) +
                     g[0][2] * (g[0][1] * g[1][2] - g[1][1] * g[0][2]);
  return minor > 0 && det > 0;
}

// True when t G t^T reproduces the reduced metric within `tolerance` in every element.
bool Reproduces_Metric(const Mat3f& t, const Mat3d& given, const Mat3d& reduced, double tolerance) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double g = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) g += double(t[i][k]) * given[k][l] * double(t[j][l]);
      if (!(std::abs(g - reduced[i][j]) <= tolerance)) return false;
    }
  return true;
}

// Cell parameters of A, B, C and the full off-diagonal terms xi, eta, zeta.
void Build_Cell(float big_a, float big_b, float big_c, float xi, float eta, float zeta, Cell_Type& cell) {
  const float a = std::sqrt(big_a), b = std::sqrt(big_b), c = std::sqrt(big_c);
  Set_Cell_From_Parameters(
      {a, b, c}, {Arccos_Deg(xi / (2.0f * b * c)), Arccos_Deg(eta / (2.0f * c * a)), Arccos_Deg(zeta / (2.0f * a * b))},
      cell);
}

Niggli_Matrix Matrix_Of_Metric(const Mat3f& gd) {
  return Niggli_Matrix{{{gd[0][0], gd[1][1], gd[2][2]}, {gd[1][2], gd[0][2], gd[0][1]}}};
}

}  // namespace

void Niggli_Cell_NiggliMat(Niggli_Matrix& matrix, Niggli_Point* point, Cell_Type* cell, Mat3f* transformation) {
  if (!Describes_A_Lattice(matrix)) {
    Set_Metrics_Error(" The Niggli matrix does not describe a lattice!");
    return;
  }
  const Niggli_Matrix given_matrix = matrix;
  float big_a = matrix[0][0], big_b = matrix[0][1], big_c = matrix[0][2];
  float xi = 2.0f * matrix[1][0], eta = 2.0f * matrix[1][1], zeta = 2.0f * matrix[1][2];
  const float eps = static_cast<float>(1.0e-4 * std::pow(double(big_a) * big_b * big_c, 1.0 / 6.0));
  const auto approx = [eps](float x, float y) { return !(x - eps > y) && !(y - eps > x); };
  const auto eps_sign = [eps](float x) { return x < -eps ? -1 : (std::abs(x) < eps ? 0 : 1); };
  const auto step_sign = [eps](float x) { return x < -eps ? -1.0f : 1.0f; };

  const bool want_transformation = cell != nullptr && transformation != nullptr;
  Cell_Type given;
  bool given_built = false;
  if (want_transformation) {
    Build_Cell(big_a, big_b, big_c, xi, eta, zeta, given);
    given_built = !Metrics_Error_State.Flag;
  }

  Tracked_Basis track;
  int pass = 0;
  while (true) {
    if (++pass > Pass_Limit) {
      matrix = Niggli_Matrix{{{big_a, big_b, big_c}, {xi / 2.0f, eta / 2.0f, zeta / 2.0f}}};
      Set_Metrics_Error(" The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
      return;
    }
    // Steps 1 and 2: order the edges, A <= B <= C.
    if (big_a - eps > big_b || (approx(big_a, big_b) && std::abs(xi) - eps > std::abs(eta))) {
      std::swap(big_a, big_b);
      std::swap(xi, eta);
      track.Exchange_A_B();
    }
    if (big_b - eps > big_c || (approx(big_b, big_c) && std::abs(eta) - eps > std::abs(zeta))) {
      std::swap(big_b, big_c);
      std::swap(eta, zeta);
      track.Exchange_B_C();
      continue;
    }
    // Steps 3 and 4: all three angles acute (type I) or all non-acute (type II).
    if (eps_sign(xi) * eps_sign(eta) * eps_sign(zeta) > 0) {
      track.Make_Signs(xi, eta, zeta, true);
      xi = std::abs(xi);
      eta = std::abs(eta);
      zeta = std::abs(zeta);
    } else {
      track.Make_Signs(xi, eta, zeta, false);
      xi = -std::abs(xi);
      eta = -std::abs(eta);
      zeta = -std::abs(zeta);
    }
    // Step 5: c' = c - s b.
    if (std::abs(xi) - eps > big_b || (approx(xi, big_b) && zeta - eps > 2.0f * eta) ||
        (approx(xi, -big_b) && zeta < -eps)) {
      const float s = step_sign(xi);
      big_c = (big_c + big_b) - xi * s;
      eta = eta - zeta * s;
      xi = xi - 2.0f * big_b * s;
      track.Add_Row(2, 1, -static_cast<int>(s));
      continue;
    }
    // Step 6: c' = c - s a.
    if (std::abs(eta) - eps > big_a || (approx(eta, big_a) && zeta - eps > 2.0f * xi) ||
        (approx(eta, -big_a) && zeta < -eps)) {
      const float s = step_sign(eta);
      big_c = (big_c + big_a) - eta * s;
      xi = xi - zeta * s;
      eta = eta - 2.0f * big_a * s;
      track.Add_Row(2, 0, -static_cast<int>(s));
      continue;
    }
    // Step 7: b' = b - s a.
    if (std::abs(zeta) - eps > big_a || (approx(zeta, big_a) && eta - eps > 2.0f * xi) ||
        (approx(zeta, -big_a) && eta < -eps)) {
      const float s = step_sign(zeta);
      big_b = (big_b + big_a) - zeta * s;
      xi = xi - eta * s;
      zeta = zeta - 2.0f * big_a * s;
      track.Add_Row(1, 0, -static_cast<int>(s));
      continue;
    }
    // Step 8: c' = c + a + b.
    const float sum = big_b + xi + eta + zeta + big_a;
    if (sum < -eps || (std::abs(sum) < eps && 2.0f * (big_a + eta) + zeta > eps)) {
      big_c = big_c + big_b + xi + eta + zeta + big_a;
      eta = eta + zeta + 2.0f * big_a;
      xi = 2.0f * big_b + xi + zeta;
      track.Add_Row(2, 0, 1);
      track.Add_Row(2, 1, 1);
      continue;
    }
    break;
  }

  matrix = Niggli_Matrix{{{big_a, big_b, big_c}, {xi / 2.0f, eta / 2.0f, zeta / 2.0f}}};
  if (point != nullptr) *point = {big_a / big_c, big_b / big_c, xi / big_c, eta / big_c, zeta / big_c};
  if (cell == nullptr) return;
  Build_Cell(big_a, big_b, big_c, xi, eta, zeta, *cell);
  if (transformation == nullptr) return;

  // The first small matrix whose cell matches the reduced parameters is the transformation,
  // provided it really gives the reduced metric: in a pseudo-symmetric lattice a different
  // basis can come within the parameter tolerance. Otherwise the basis followed through the
  // steps is taken.
  const Mat3d given_metric = Metric_Of(given_matrix);
  const Mat3d reduced_metric = Metric_Of(matrix);
  const double tolerance =
      1.0e-4 * (double(given_matrix[0][0]) + given_matrix[0][1] + given_matrix[0][2]) + 2.0 * double(eps);
  Mat3f t{};
  bool found = false;
  if (given_built) {
    Find_Cell_Transformation(
        given,
        {cell->Lengths[0], cell->Lengths[1], cell->Lengths[2], cell->Angles[0], cell->Angles[1], cell->Angles[2]}, t,
        found);
    found = found && Reproduces_Metric(t, given_metric, reduced_metric, tolerance);
  }
  if (!found && track.exact) {
    t = track.As_Real();
    found = Reproduces_Metric(t, given_metric, reduced_metric, tolerance);
  }
  if (!found) {
    Set_Metrics_Error(" No integer transformation to the Niggli cell reproduces its metric!");
    return;
  }
  *transformation = t;
}

void Niggli_Cell_From_Cell(Cell_Parameters& parameters, Niggli_Point* point, Cell_Type* cell, Mat3f* transformation) {
  const float a = parameters[0], b = parameters[1], c = parameters[2];
  Niggli_Matrix matrix{
      {{a * a, b * b, c * c},
       {(b * c) * Cos_Deg(parameters[3]), (c * a) * Cos_Deg(parameters[4]), (a * b) * Cos_Deg(parameters[5])}}};
  Cell_Type reduced;
  Niggli_Cell_NiggliMat(matrix, point, &reduced, transformation);
  if (Metrics_Error_State.Flag) return;
  if (cell != nullptr) *cell = reduced;
  const float ra = std::sqrt(matrix[0][0]), rb = std::sqrt(matrix[0][1]), rc = std::sqrt(matrix[0][2]);
  parameters = {ra,
                rb,
                rc,
                Arccos_Deg(matrix[1][0] / (rb * rc)),
                Arccos_Deg(matrix[1][1] / (rc * ra)),
                Arccos_Deg(matrix[1][2] / (ra * rb))};
}

void Niggli_Cell_From_Scalars(float& a, float& b, float& c, float& alpha, float& beta, float& gamma,
                              Niggli_Point* point, Cell_Type* cell, Mat3f* transformation) {
  Reset_Metrics_Error();
  // Each angle must stay at least one degree below the sum of the other two.
  if (gamma + 1.0f > alpha + beta || beta + 1.0f > alpha + gamma || alpha + 1.0f > beta + gamma) {
    Set_Metrics_Error(" The provided angles cannot set a unit cell!");
    return;
  }
  Cell_Type own;
  Set_Cell_From_Parameters({a, b, c}, {alpha, beta, gamma}, own);
  if (Metrics_Error_State.Flag) return;
  Niggli_Matrix matrix = Matrix_Of_Metric(own.GD);
  Niggli_Cell_NiggliMat(matrix, point, &own, transformation);
  if (Metrics_Error_State.Flag) return;
  if (cell != nullptr) {
    *cell = own;
    return;
  }
  a = own.Lengths[0];
  b = own.Lengths[1];
  c = own.Lengths[2];
  alpha = own.Angles[0];
  beta = own.Angles[1];
  gamma = own.Angles[2];
}

void Niggli_Cell_From_Record(Cell_Type& cell, Niggli_Point* point, Cell_Type* reduced, Mat3f* transformation) {
  Reset_Metrics_Error();
  Cell_Type own = cell;
  Niggli_Matrix matrix = Matrix_Of_Metric(own.GD);
  Niggli_Cell_NiggliMat(matrix, point, &own, transformation);
  if (Metrics_Error_State.Flag) return;
  if (reduced != nullptr) *reduced = own;
  else cell = own;
}

void Niggli_Cell_From_Vectors(const Vec3f& u, const Vec3f& v, const Vec3f& w, Niggli_Point* point, Cell_Type* cell,
                              Mat3f* transformation) {
  if (std::abs(math3d::Triple_Product(u, v, w)) < 1.0e-4f) {
    Set_Metrics_Error(" The three input vectors are nor linearly independent!");
    return;
  }
  const auto dot = [](const Vec3f& x, const Vec3f& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  Niggli_Matrix matrix{{{dot(u, u), dot(v, v), dot(w, w)}, {dot(v, w), dot(u, w), dot(u, v)}}};
  Cell_Type own;
  Niggli_Cell_NiggliMat(matrix, point, &own, transformation);
  if (!Metrics_Error_State.Flag && cell != nullptr) *cell = own;
}

}  // namespace quellix::metrics
