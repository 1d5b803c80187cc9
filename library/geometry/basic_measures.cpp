// Distances, angles between vectors, torsion angles and reductions to one turn or one cell.
#include "geometry/basic_measures.h"

#include <cmath>

#include "geometry/geometry_error.h"
#include "geometry/small_vectors.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::geometry {
namespace {

// The angle from the three scalar products u.u, v.v and u.v (each possibly through a metric).
float Angle_From_Products(float uu, float vv, float uv) {
  // Measures distances, angles and torsions, and folds angles and coordinates into one period. The
  // vector-angle overloads differ only in how they form three scalar products, plainly or through
  // a metric; all of them end in Angle_From_Products, which holds the one rule for vectors too
  // short to have a direction. Torsions apply the same length limit to plane normals instead.
  // Apart from the error state set on mismatched sizes, the functions depend on their arguments
  // alone.
  const float nu = std::sqrt(uu);
  const float nv = std::sqrt(vv);
  // Keeps near-zero lengths out of the division. When the products came through a metric, the
  // limit applies to the metric lengths. Example: uu = 4, vv = 9, uv = 3 gives 3 / 2 / 3 = 0.5, so
  // 60 degrees.
  if (nu < Zero_Vector_Length || nv < Zero_Vector_Length) return 0.0f;
  return math::Arccos_Deg(uv / nu / nv);
}

template <class T>
float Angle_Plain(std::span<const T> u, std::span<const T> v) {
  if (u.size() != v.size()) {
    Set_Error_Geometry("Calc_Angle_Vectors_Metric: the two vectors have different dimensions");
    return 0.0f;
  }
  float uu = 0, vv = 0, uv = 0;
  for (std::size_t i = 0; i < u.size(); ++i) {
    // Integer components become float before they are multiplied, so large indices cannot overflow
    // an int product.
    const float a = static_cast<float>(u[i]);
    const float b = static_cast<float>(v[i]);
    uu += a * a;
    vv += b * b;
    uv += a * b;
  }
  return Angle_From_Products(uu, vv, uv);
}

template <class T>
float Angle_Metric(std::span<const T> u, std::span<const T> v, const Matrix<float>& g) {
  const int n = static_cast<int>(u.size());
  // The size of g.data is tested besides rows and cols, so that the element count agrees with the
  // stated shape before g(i, j) is used.
  if (u.size() != v.size() || g.rows != n || g.cols != n || g.data.size() != static_cast<std::size_t>(n) * n) {
    Set_Error_Geometry("Calc_Angle_Vectors_Metric: the vectors and the metric have different dimensions");
    return 0.0f;
  }
  float uu = 0, vv = 0, uv = 0;
  for (int i = 0; i < n; ++i) {
    float gu = 0, gv = 0;
    for (int j = 0; j < n; ++j) {
      // gu and gv are components of g u and g v, so the sums below are u.gu, v.gv and u.gv. With g
      // = diag(4, 9), u = (1, 0) and v = (1, 1) they are 4, 13 and 4, about 56.3 degrees instead
      // of the plain 45.
      gu += g(i, j) * static_cast<float>(u[j]);
      gv += g(i, j) * static_cast<float>(v[j]);
    }
    uu += static_cast<float>(u[i]) * gu;
    vv += static_cast<float>(v[i]) * gv;
    uv += static_cast<float>(u[i]) * gv;
  }
  return Angle_From_Products(uu, vv, uv);
}

// Same sums as Angle_Metric; the argument types fix the sizes, so there is no check and no error
// state.
float Angle_Metric3(const Vec3f& u, const Vec3f& v, const Mat3f& g) {
  Vec3f gu{}, gv{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      gu[i] += g[i][j] * u[j];
      gv[i] += g[i][j] * v[j];
    }
  return Angle_From_Products(Dot(u, gu), Dot(v, gv), Dot(u, gv));
}

Vec3f To_Real(const Vec3i& v) { return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])}; }

}  // namespace

// The positions are taken as given, with no search for a nearer lattice copy: 0.1 and 0.9 along
// one axis are 0.8 of the edge apart, not 0.2.
float Calc_Distance_Cell(const Vec3f& x0, const Vec3f& x1, const metrics::Cell_Type& cell) {
  return Norm(Apply(cell.Cr_Orth_cel, Difference(x1, x0)));
}

// Subtracting in double keeps the digits of close positions; the widened matrix elements gain no
// accuracy.
double Calc_Distance_Cell_Double(const Vec3d& x0, const Vec3d& x1, const metrics::Cell_Type& cell) {
  const Vec3d d{x1[0] - x0[0], x1[1] - x0[1], x1[2] - x0[2]};
  Vec3d c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i] += static_cast<double>(cell.Cr_Orth_cel[i][j]) * d[j];
  return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

float Calc_Distance_Polar(const Vec3f& p0, const Vec3f& p1, std::string_view mode) {
  // Only the first letter counts, and the substitute avoids reading mode[0] of an empty string.
  const char letter = mode.empty() ? 'C' : mode[0];
  if (letter == 'C' || letter == 'c') {
    return Norm(Difference(p1, p0));
  }
  if (letter == 'S' || letter == 's') {
    auto cartesian = [](const Vec3f& p) {
      // theta is measured from the z axis and phi around it from x: (1, 90, 0) becomes (1, 0, 0)
      // and (1, 90, 90) becomes (0, 1, 0), a distance of about 1.414.
      const float st = math::Sin_Deg(p[1]);
      return Vec3f{p[0] * st * math::Cos_Deg(p[2]), p[0] * st * math::Sin_Deg(p[2]), p[0] * math::Cos_Deg(p[1])};
    };
    const Vec3f c0 = cartesian(p0);
    const Vec3f c1 = cartesian(p1);
    return Norm(Difference(c0, c1));
  }
  return 0.0f;
}

float Calc_Angle_Vectors_Metric(std::span<const float> u, std::span<const float> v) { return Angle_Plain(u, v); }
float Calc_Angle_Vectors_Metric(std::span<const float> u, std::span<const float> v, const Matrix<float>& g) {
  return Angle_Metric(u, v, g);
}
float Calc_Angle_Vectors_Metric(const Vec3f& u, const Vec3f& v) {
  return Angle_From_Products(Dot(u, u), Dot(v, v), Dot(u, v));
}
float Calc_Angle_Vectors_Metric(const Vec3f& u, const Vec3f& v, const Mat3f& g) { return Angle_Metric3(u, v, g); }
float Calc_Angle_Int_Vectors_Metric(std::span<const int> u, std::span<const int> v) { return Angle_Plain(u, v); }
float Calc_Angle_Int_Vectors_Metric(std::span<const int> u, std::span<const int> v, const Matrix<float>& g) {
  return Angle_Metric(u, v, g);
}
float Calc_Angle_Int_Vectors_Metric(const Vec3i& u, const Vec3i& v) {
  return Calc_Angle_Vectors_Metric(To_Real(u), To_Real(v));
}
float Calc_Angle_Int_Vectors_Metric(const Vec3i& u, const Vec3i& v, const Mat3f& g) {
  return Angle_Metric3(To_Real(u), To_Real(v), g);
}

float Calc_Torsion_Angle(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4) {
  return Calc_Torsion_Angle_Vectors(Difference(p2, p1), Difference(p3, p2), Difference(p4, p3));
}

float Calc_Torsion_Angle_Vectors(const Vec3f& u1, const Vec3f& u2, const Vec3f& u3) {
  // Normals of the planes (p1, p2, p3) and (p2, p3, p4).
  const Vec3f w1 = math3d::Cross_Product_Real(u1, u2);
  const Vec3f w2 = math3d::Cross_Product_Real(u2, u3);
  const float n1 = Norm(w1);
  const float n2 = Norm(w2);
  // The length of a normal is the product of two bond lengths and the sine between them, so very
  // short bonds fall under the limit as well as collinear ones.
  if (n1 < Zero_Vector_Length || n2 < Zero_Vector_Length) return 0.0f;
  // w1 x w2 equals u2 times the triple product u1.(u2 x u3), so its projection on u2 carries that
  // product's sign. Zero counts as positive, so an exactly flat trans chain yields -180, not 180.
  const float sign = Dot(math3d::Cross_Product_Real(w1, w2), u2) < 0.0f ? -1.0f : 1.0f;
  return -sign * math::Arccos_Deg(Dot(w1, w2) / n1 / n2);
}

float Reduce_Angle_To_Pi(float a) {
  constexpr double Six_Pi = 18.84955592153876;
  constexpr double Two_Pi = 6.283185307179586;
  constexpr double Pi = 3.141592653589793;
  // Three whole turns are added because fmod keeps the sign of its first argument. For a = -1 the
  // remainder is about 5.283, and the next line takes off a turn to give -1 again.
  const float r = static_cast<float>(std::fmod(static_cast<double>(a) + Six_Pi, Two_Pi));
  // The float nearest to pi is slightly larger than Pi, so that input comes out close to -pi.
  if (static_cast<double>(r) > Pi) return static_cast<float>(static_cast<double>(r) - Two_Pi);
  return r;
}

std::vector<float> Reduce_Angle_Array_To_Pi(std::span<const float> a) {
  std::vector<float> out(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) out[i] = Reduce_Angle_To_Pi(a[i]);
  return out;
}

float Reduce_Modulo_One(float x) {
  // The shift makes trunc act as a floor for x >= -10: -0.25 gives 9.75 and then 0.75. It also
  // rounds x to the float spacing near 10, about 1e-6, so a tiny negative x such as -1e-8 gives 0
  // and not 1.
  const float y = x + 10.0f;
  return y - std::trunc(y);
}

std::vector<float> Reduce_Array_Modulo_One(std::span<const float> x) {
  std::vector<float> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) out[i] = Reduce_Modulo_One(x[i]);
  return out;
}

}  // namespace quellix::geometry
