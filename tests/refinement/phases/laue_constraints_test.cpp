// The cell of a phase made to obey its Laue class, and the reciprocal coefficients A..F that
// replace it: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk against an independent metric
// (gemmi's UnitCell) for every Laue class.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "phase_fixture.h"
#include "phase_texts.h"

#include <gemmi/unitcell.hpp>

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

struct Laue_Case {
  const char* symbol;
  int laue;
  std::array<float, 6> written;      // the cell line of the file
  std::array<float, 6> constrained;  // the cell the class leaves
  std::array<float, 6> codes;        // the codes of slots 6..11 after the constraints
};

// Codes written on the cell-code line of every case.
const std::array<float, 6> Written_Codes = {11, 21, 31, 41, 51, 61};

const std::vector<Laue_Case> Cases = {
    {"P -1", 1, {5, 6, 7, 80, 85, 95}, {5, 6, 7, 80, 85, 95}, {11, 21, 31, 41, 51, 61}},
    {"P 1 21/c 1", 2, {5, 6, 7, 88, 105, 92}, {5, 6, 7, 90, 105, 90}, {11, 21, 31, 0, 51, 0}},
    {"P 1 1 21/b", 2, {5, 6, 7, 88, 92, 115}, {5, 6, 7, 90, 90, 115}, {11, 21, 31, 0, 0, 61}},
    {"P 21/b 1 1", 2, {5, 6, 7, 100, 92, 93}, {5, 6, 7, 100, 90, 90}, {11, 21, 31, 41, 0, 0}},
    {"P n m a", 3, {5, 6, 7, 89, 91, 92}, {5, 6, 7, 90, 90, 90}, {11, 21, 31, 0, 0, 0}},
    {"P 4/m", 4, {5, 5.1f, 7, 89, 91, 92}, {5, 5, 7, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
    {"P 4/m m m", 5, {5, 5.1f, 7, 89, 91, 92}, {5, 5, 7, 90, 90, 90}, {11, 11, 31, 0, 0, 0}},
    {"R -3:R", 6, {5, 5.2f, 5.3f, 70, 71, 72}, {5, 5, 5, 70, 70, 70}, {11, 11, 11, 41, 41, 41}},
    {"R -3 m:R", 7, {5, 5.2f, 5.3f, 60, 61, 62}, {5, 5, 5, 60, 60, 60}, {11, 11, 11, 41, 41, 41}},
    {"P -3", 8, {5, 5.1f, 7, 89, 91, 119}, {5, 5, 7, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
    {"P -3 m 1", 9, {5, 5.1f, 7, 89, 91, 119}, {5, 5, 7, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
    {"P -3 1 m", 10, {5, 5.1f, 7, 89, 91, 119}, {5, 5, 7, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
    {"P 6/m", 11, {3, 3, 5, 90, 90, 120}, {3, 3, 5, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
    {"P 6/m m m", 12, {5, 5.1f, 7, 89, 91, 119}, {5, 5, 7, 90, 90, 120}, {11, 11, 31, 0, 0, 11}},
    {"P m -3", 13, {5.4f, 5.5f, 5.6f, 89, 91, 92}, {5.4f, 5.4f, 5.4f, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
    {"P m -3 m", 14, {5.4f, 5.5f, 5.6f, 89, 91, 92}, {5.4f, 5.4f, 5.4f, 90, 90, 90}, {11, 11, 11, 0, 0, 0}},
};

std::string Numbers(const std::array<float, 6>& v) {
  std::string s;
  for (float x : v) s += " " + std::to_string(x);
  return s;
}

class Laue_Constraints : public Phase_Blocks {};

TEST_F(Laue_Constraints, EveryClassGivesTheMetricOfItsConstrainedCell) {
  for (const Laue_Case& c : Cases) {
    SCOPED_TRACE(c.symbol);
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 0;
    const std::string symbol =
        std::string(c.symbol) + std::string(21 - std::string(c.symbol).size(), ' ') + "<--Space group\n";
    const std::string text =
        "phase\n" + Phase_Line(0, 2, 0) + symbol + Profile_Block(Numbers(c.written), Numbers(Written_Codes));
    ASSERT_EQ(Read_Phases(text), 0) << Messages();
    const PCR_Phase_Type& f = PCR_Phases[1];
    ASSERT_EQ(f.Magnetic.Laue, c.laue);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(f.Cell_Pattern(k + 1, 1), c.constrained[k], 1e-4) << "cell " << k + 1;
      EXPECT_FLOAT_EQ(f.PAR_Code(6 + k, 1), c.codes[k]) << "code of slot " << 6 + k;
    }
    const auto& w = c.constrained;
    const gemmi::UnitCell cell(w[0], w[1], w[2], w[3], w[4], w[5]);
    const double A = f.PAR(6, 1), B = f.PAR(7, 1), C = f.PAR(8, 1), D = f.PAR(9, 1), E = f.PAR(10, 1), F = f.PAR(11, 1);
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l) {
          const double expected = cell.calculate_1_d2_double(h, k, l);
          const double got = A * h * h + B * k * k + C * l * l + D * k * l + E * h * l + F * h * k;
          EXPECT_NEAR(got, expected, 2e-6 * std::max(1.0, expected)) << h << " " << k << " " << l;
        }
  }
}

TEST_F(Laue_Constraints, HexagonalCoefficientsAndTheMagneticSwitchToMinus31m) {
  // Laue 11 with a = 3, c = 5: A = B = F = 4/27, C = 1/25, D = E = 0.
  Init_PCR_Defaults();
  PCR_Patterns[1].Job = 0;
  ASSERT_EQ(Read_Phases("hexagonal\n" + Phase_Line(0, 2, 0) + "P 6/m                <--\n" +
                        Profile_Block("3 3 5 90 90 120")),
            0)
      << Messages();
  EXPECT_NEAR(PAR(1, 6, 1), 4.0 / 27.0, 1e-7);
  EXPECT_NEAR(PAR(1, 7, 1), 4.0 / 27.0, 1e-7);
  EXPECT_NEAR(PAR(1, 11, 1), 4.0 / 27.0, 1e-7);
  EXPECT_NEAR(PAR(1, 8, 1), 1.0 / 25.0, 1e-8);
  EXPECT_NEAR(PAR(1, 9, 1), 0.0, 1e-9);

  // A magnetic phase in P 1 whose cell is hexagonal and whose gamma slot is refined takes the
  // class -31m for what follows; without that code it keeps its class.
  for (const float gamma_code : {61.0f, 0.0f}) {
    Init_PCR_Defaults();
    PCR_Patterns[1].Job = 1;
    ASSERT_EQ(Read_Phases("magnetic\n" + Phase_Line(0, 1, 0) + "P 1                  <--\n" +
                          Profile_Block("4 4 6 90 90 120", "0 0 0 0 0 " + std::to_string(gamma_code))),
              0)
        << Messages();
    EXPECT_EQ(PCR_Phases[1].Magnetic.Laue, gamma_code > 0.5f ? 10 : 1);
  }
}

}  // namespace
}  // namespace tarnvale
