// Ewald energy of point charges against the Madelung constants of simple ionic lattices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bondvalence/bv_energies.h"

namespace bv = quellix::bondvalence;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

Mat3f Cubic(float a) { return Mat3f{{{a, 0, 0}, {0, a, 0}, {0, 0, a}}}; }

bv::Point_Charge_List Charges(const std::vector<Vec3f>& x, const std::vector<float>& q) {
  bv::Point_Charge_List list;
  list.Num_Charges = static_cast<int>(x.size());
  list.X = x;
  list.Q = q;
  return list;
}

constexpr double Coulomb = 14.39963977;

}  // namespace

TEST(EwaldEnergy, MadelungConstantsOfRockSaltCaesiumChlorideAndFluorite) {
  // Energy per charge of a binary lattice of +-1 ions: -M k / (2 r0), r0 the shortest
  // cation-anion distance; fluorite per ion of CaF2 (charges +2, -1, -1): -M k * 2 / (3 r0)
  // with M = 5.03878 referred to r0 and the formula unit.
  struct Case {
    const char* name;
    Mat3f cell;
    float volume;
    std::vector<Vec3f> x;
    std::vector<float> q;
    double expected;
  };
  const float a = 5.64f;
  std::vector<Vec3f> nacl_x, caf2_x;
  std::vector<float> nacl_q, caf2_q;
  const std::vector<Vec3f> fcc = {{0, 0, 0}, {0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}};
  for (const Vec3f& t : fcc) {
    nacl_x.push_back(t);
    nacl_q.push_back(1);
    nacl_x.push_back({t[0] + 0.5f, t[1], t[2]});
    nacl_q.push_back(-1);
    caf2_x.push_back(t);
    caf2_q.push_back(2);
    caf2_x.push_back({t[0] + 0.25f, t[1] + 0.25f, t[2] + 0.25f});
    caf2_q.push_back(-1);
    caf2_x.push_back({t[0] + 0.75f, t[1] + 0.75f, t[2] + 0.75f});
    caf2_q.push_back(-1);
  }
  const double r_nacl = a / 2.0, r_cscl = 4.11 * std::sqrt(3.0) / 2.0, r_caf2 = 5.46 * std::sqrt(3.0) / 4.0;
  const std::vector<Case> cases = {
      {"NaCl", Cubic(a), a * a * a, nacl_x, nacl_q, -1.747565 * Coulomb / (2 * r_nacl)},
      {"CsCl",
       Cubic(4.11f),
       4.11f * 4.11f * 4.11f,
       {{0, 0, 0}, {0.5f, 0.5f, 0.5f}},
       {1, -1},
       -1.762675 * Coulomb / (2 * r_cscl)},
      {"CaF2", Cubic(5.46f), 5.46f * 5.46f * 5.46f, caf2_x, caf2_q, -5.03878 * Coulomb / (3 * r_caf2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double energy = 0;
    bv::Calc_Ewald_Energy(c.cell, c.volume, Charges(c.x, c.q), energy);
    EXPECT_NEAR(energy, c.expected, 2e-4 * std::fabs(c.expected));
  }
}

TEST(EwaldEnergy, InvariantUnderOrderOriginAndCellChoice) {
  // CsCl in its cubic cell, and the same lattice described by an oblique cell a' = a, b' = a+b,
  // c' = a+b+c (volume unchanged) with the charges shifted by an arbitrary origin.
  const float a = 4.11f;
  double reference = 0;
  bv::Calc_Ewald_Energy(Cubic(a), a * a * a, Charges({{0, 0, 0}, {0.5f, 0.5f, 0.5f}}, {1, -1}), reference);

  double swapped = 0;
  bv::Calc_Ewald_Energy(Cubic(a), a * a * a, Charges({{0.5f, 0.5f, 0.5f}, {0, 0, 0}}, {-1, 1}), swapped);
  EXPECT_NEAR(swapped, reference, 1e-5);

  // Columns are the Cartesian cell vectors.
  const Mat3f oblique{{{a, a, a}, {0, a, a}, {0, 0, a}}};
  // Fractional coordinates in the new cell of Cartesian (0.3,0.1,0.2)a and that + (0.5,0.5,0.5)a.
  auto to_fractional = [&](Vec3f r) {
    // r = x a' + y b' + z c'  with a' = (a,0,0), b' = (a,a,0), c' = (a,a,a).
    const float z = r[2] / a, y = r[1] / a - z, x = r[0] / a - y - z;
    return Vec3f{x, y, z};
  };
  const Vec3f o{0.3f * a, 0.1f * a, 0.2f * a};
  const Vec3f p{o[0] + 0.5f * a, o[1] + 0.5f * a, o[2] + 0.5f * a};
  double moved = 0;
  bv::Calc_Ewald_Energy(oblique, a * a * a, Charges({to_fractional(o), to_fractional(p)}, {1, -1}), moved);
  EXPECT_NEAR(moved, reference, 2e-4 * std::fabs(reference));

  double zero = 1;
  bv::Calc_Ewald_Energy(Cubic(a), a * a * a, Charges({{0.1f, 0.2f, 0.3f}}, {0}), zero);
  EXPECT_EQ(zero, 0.0);
  double empty = 1;
  bv::Calc_Ewald_Energy(Cubic(a), a * a * a, bv::Point_Charge_List{}, empty);
  EXPECT_EQ(empty, 0.0);
}
