// The reduced cell of a monoclinic or triclinic cell: the three shortest lattice vectors that span
// the lattice, described with all angles on one side of 90 degrees or an obtuse monoclinic beta.
#include <cmath>
#include <utility>

#include "../pravik.h"

namespace pravik {

namespace {

constexpr float TA = 0.15f;  // degrees
constexpr float TL = 0.03f;  // angstroms
constexpr float Pi = 3.14159265f;
constexpr float Deg = 57.295776f;

bool Near_Angle(float x, float y) { return std::fabs(x - y) < TA; }
bool Near_Length(float x, float y) { return std::fabs(x - y) < TL; }

// Returns radians, unlike Near_Angle, which compares degrees. Cosines beyond 1 in size are
// clamped, so rounding cannot produce NaN.
float Arc_Cosine(float x) {
  if (std::fabs(x + 1.0f) < 1e-4f) return Pi;
  if (std::fabs(x - 1.0f) < 1e-4f) return 0.0f;
  return std::acos(std::fmax(-1.0f, std::fmin(1.0f, x)));
}

// Integer coefficients of a lattice vector: m along a, i along b and w along c. Being integers,
// they allow exact tests for linear dependence.
struct Vector3 {
  int m = 0, i = 0, w = 0;
};

}  // namespace

// The cell is taken by value, so the swaps below stay local and the caller may pass the same
// variables for input and output. Angles are in degrees on both sides.
void Reduce_Cell(float a, float b, float c, float alpha, float beta, float gamma, float& a_r, float& b_r, float& c_r,
                 float& alpha_r, float& beta_r, float& gamma_r, float& v_r) {
  // 1. Orientation: the angle away from 90 becomes beta.
  if (Near_Angle(alpha, 90.0f) && Near_Angle(gamma, 90.0f) && !Near_Angle(beta, 90.0f)) {
    // Swapping two edges together with their opposite angles only renames the axes. A lone angle
    // off 90 ends up in gamma: 90, 100, 90 becomes 90, 90, 100. That leaves c upright on the ab
    // plane, so step 2 can keep h = c.
    std::swap(b, c);
    std::swap(beta, gamma);
  } else if (Near_Angle(beta, 90.0f) && Near_Angle(gamma, 90.0f) && !Near_Angle(alpha, 90.0f)) {
    std::swap(a, c);
    std::swap(alpha, gamma);
  }
  // The three edges themselves are no longer than L, so searching up to L is enough to find three
  // independent vectors.
  const float L = std::fmax(a, std::fmax(b, c));
  const float al = alpha / Deg, be = beta / Deg, ga = gamma / Deg;
  const float ca = std::cos(al), cb = std::cos(be), cg = std::cos(ga), sg = std::sin(ga);
  // 2. Height of c above the ab plane and the offsets of its foot.
  float h = c, P1 = 0, P2 = 0;
  if (!(Near_Angle(alpha, 90.0f) && Near_Angle(beta, 90.0f))) {
    const float D = 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg;
    // Volume divided by the area of the ab face. D is cut at 0 because rounding can make it
    // slightly negative for a very flat cell.
    h = c * std::sqrt(std::fmax(D, 0.0f)) / sg;
    const float p = std::sqrt(std::fmax(c * c - h * h, 0.0f));
    if (p > 0.0f) {
      float phi = Arc_Cosine(c * cb / p);
      const float psi = Arc_Cosine(c * ca / p);
      // An arc cosine has no sign. If the foot lies outside the angle between a and b, on the side
      // of a, phi must be negative: with gamma 90, phi 30 and psi 120 add up to 150, so phi
      // becomes -30 degrees.
      if (phi + psi > ga && psi > phi) phi = -phi;
      P1 = p * std::sin(phi);
      P2 = p * std::sin(be - phi);
    }
  }
  // Catches a zero or NaN height, since h is the divisor in the layer count below.
  if (!(h > 0.0f)) h = c;
  // 3-5. Enumeration of the vectors up to the length L.
  const int n = static_cast<int>(L / h);
  // Rounding can make L / h truncate one layer too low. With L = 10 and h = 10/3 the quotient may
  // give 2, although layer 3 lies just at L; the tolerance brings it back. On that layer only the
  // multiple of c itself is tried.
  const bool top_level = L * L - static_cast<float>((n + 1) * (n + 1)) * h * h >= -0.001f;
  const int w_max = top_level ? n + 1 : n;
  auto length2 = [&](const Vector3& v) {
    const float m = static_cast<float>(v.m), i = static_cast<float>(v.i), w = static_cast<float>(v.w);
    return m * m * a * a + i * i * b * b + w * w * c * c + 2.0f * m * i * a * b * cg + 2.0f * i * w * b * c * ca +
           2.0f * m * w * a * c * cb;
  };
  auto dot = [&](const Vector3& u, const Vector3& v) {
    const float m1 = static_cast<float>(u.m), i1 = static_cast<float>(u.i), w1 = static_cast<float>(u.w);
    const float m2 = static_cast<float>(v.m), i2 = static_cast<float>(v.i), w2 = static_cast<float>(v.w);
    return m1 * m2 * a * a + i1 * i2 * b * b + w1 * w2 * c * c + (m1 * i2 + i1 * m2) * a * b * cg +
           (i1 * w2 + w1 * i2) * b * c * ca + (m1 * w2 + w1 * m2) * a * c * cb;
  };
  // Shortest vector accepted by `keep`, in the enumeration order.
  auto shortest = [&](auto keep) {
    // If keep rejects every candidate, the zero vector comes back with length L + 1. On equal
    // lengths the first one met stays, because the comparison is strict, so the loop order decides
    // the result.
    Vector3 best;
    float best_length = L + 1.0f;
    // Negative w is not needed, as a vector and its opposite have the same length.
    for (int w = 0; w <= w_max; ++w) {
      if (top_level && w == n + 1) {
        const Vector3 v{0, 0, w};
        const float len = std::sqrt(std::fmax(length2(v), 0.0f));
        if (keep(v) && len < best_length) {
          best = v;
          best_length = len;
        }
        continue;
      }
      const float fw = static_cast<float>(w);
      // Layer w lies w * h above the ab plane, so a vector of length L has at most this much left
      // within the plane: L = 10, h = 6 and w = 1 leave 8.
      const float r = std::sqrt(std::fmax(L * L - fw * fw * h * h, 0.0f));
      const int m_lo = -(static_cast<int>((r - fw * P2) / (a * sg)) + 1),
                m_hi = static_cast<int>((r + fw * P2) / (a * sg)) + 1;
      const int i_lo = -(static_cast<int>((r - fw * P1) / (b * sg)) + 1),
                i_hi = static_cast<int>((r + fw * P1) / (b * sg)) + 1;
      for (int m = m_lo; m <= m_hi; ++m)
        for (int i = i_lo; i <= i_hi; ++i) {
          if (m == 0 && i == 0 && w == 0) continue;
          const Vector3 v{m, i, w};
          if (!keep(v)) continue;
          const float len = std::sqrt(std::fmax(length2(v), 0.0f));
          if (len < best_length) {
            best = v;
            best_length = len;
          }
        }
    }
    return std::pair<Vector3, float>(best, best_length);
  };
  // 6. Three sweeps.
  const std::pair<Vector3, float> first = shortest([](const Vector3&) { return true; });
  const Vector3 V1 = first.first;
  const float l1 = first.second;
  const std::pair<Vector3, float> second =
      shortest([&](const Vector3& v) { return V1.m * v.i - V1.i * v.m != 0 || V1.w * v.i - V1.i * v.w != 0; });
  const Vector3 V2 = second.first;
  const float l2 = second.second;
  // The expression is the determinant of V1, V2 and v. A nonzero value means v lies outside the
  // plane of the first two, so this sweep can only run after both are known.
  const std::pair<Vector3, float> third = shortest([&](const Vector3& v) {
    return (V1.w * V2.m - V1.m * V2.w) * v.i + (V1.i * V2.w - V1.w * V2.i) * v.m + (V1.m * V2.i - V1.i * V2.m) * v.w !=
           0;
  });
  const Vector3 V3 = third.first;
  const float l3 = third.second;
  // 7. Angles of the new vectors.
  float g1 = Arc_Cosine(dot(V1, V2) / (l1 * l2)) * Deg;  // gamma'
  float a1 = Arc_Cosine(dot(V2, V3) / (l2 * l3)) * Deg;  // alpha'
  float b1 = Arc_Cosine(dot(V1, V3) / (l1 * l3)) * Deg;  // beta'
  auto near90 = [](float x) { return Near_Angle(x, 90.0f); };
  auto near120 = [](float x) { return Near_Angle(x, 120.0f); };
  // Takes the edges, then the angles between edges 2 and 3, 1 and 3, and 1 and 2. A caller that
  // reorders the edges has to reorder the angles to match. The branches below put two equal edges
  // with right angles into a and b.
  auto set = [&](float x, float y, float z, float p, float q, float s) {
    a_r = x;
    b_r = y;
    c_r = z;
    alpha_r = p;
    beta_r = q;
    gamma_r = s;
  };
  // 8. The description.
  if (Near_Length(l1, l2) && near90(a1) && near90(b1) && (near90(g1) || near120(g1))) {
    set(l1, l2, l3, a1, b1, g1);
  } else if (Near_Length(l1, l3) && near90(a1) && near90(b1) && near90(g1)) {
    set(l1, l3, l2, a1, b1, g1);
  } else if (Near_Length(l2, l3) && near90(a1) && near90(b1) && near90(g1)) {
    set(l3, l2, l1, a1, b1, g1);
  } else if (Near_Length(l2, l3) && near90(b1) && near90(g1) && near120(a1)) {
    set(l3, l1, l2, g1, a1 < 90.0f ? 180.0f - a1 : a1, b1);
  } else if (Near_Length(l1, l3) && near90(a1) && near90(g1) && near120(b1)) {
    set(l1, l2, l3, a1, b1, g1);
  } else {
    const bool none_90 = a1 != 90.0f && b1 != 90.0f && g1 != 90.0f;
    const int below = (a1 < 90.0f) + (b1 < 90.0f) + (g1 < 90.0f);
    if (none_90 && below != 0 && below != 3) {
      // The two on the same side go over to the side of the third.
      const bool flip_below = below == 2;
      // Reversing the vector shared by two angles turns both into supplements and keeps the
      // lattice. 80, 85, 100 has two below 90 and becomes 100, 95, 100; 80, 95, 100 has one below
      // and becomes 80, 85, 80.
      for (float* x : {&a1, &b1, &g1})
        if ((*x < 90.0f) == flip_below) *x = 180.0f - *x;
    }
    const int near_count = near90(a1) + near90(b1) + near90(g1);
    auto obtuse = [](float x) { return x < 90.0f ? 180.0f - x : x; };
    // With a single angle off 90 the edges are ordered so that it becomes beta, and it is made
    // obtuse. For a1 = 80 the first two vectors trade places and beta is 100.
    if (near_count == 2 && !near90(a1)) set(l2, l1, l3, b1, obtuse(a1), g1);
    else if (near_count == 2 && !near90(b1)) set(l1, l2, l3, a1, obtuse(b1), g1);
    else if (near_count == 2 && !near90(g1)) set(l1, l3, l2, a1, obtuse(g1), b1);
    else set(l1, l2, l3, a1, b1, g1);
  }
  // 9. Volume.
  const float cA = std::cos(alpha_r / Deg), cB = std::cos(beta_r / Deg), cG = std::cos(gamma_r / Deg);
  // Uses the cell as finally described, so the volume agrees with the returned edges and angles.
  // The lower bound keeps the root real for a degenerate cell.
  v_r = a_r * b_r * c_r * std::sqrt(std::fmax(0.0f, 1.0f - cA * cA - cB * cB - cG * cG + 2.0f * cA * cB * cG));
}

}  // namespace pravik
