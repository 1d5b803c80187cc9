// Displacement-factor constraints of one operator: every rotation of the tabulated settings
// against the null space of R beta R^T = beta (numpy), and the listed operators.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/six_vector_rank.h"
#include "settings/aniso_constraints.h"
#include "spacegroups/spg_types.h"

using namespace quellix;
using namespace quellix::settings;

namespace {

using Row6 = quellix::testing_support::Six_Vector;
using quellix::testing_support::Rank_Of;

// Code k+1 with multiplier 0: component k is zero; code j+1 (j not k): component k equals the
// multiplier times component j.
std::vector<Row6> Equations(const std::array<int, 6>& codes, const std::array<float, 6>& mult) {
  std::vector<Row6> eqs;
  for (int k = 0; k < 6; ++k) {
    Row6 e{};
    if (codes[k] == k + 1 && mult[k] == 0.0f) {
      e[k] = 1;
    } else if (codes[k] != k + 1) {
      e[k] = 1;
      e[codes[k] - 1] -= mult[k];
    } else {
      continue;
    }
    eqs.push_back(e);
  }
  return eqs;
}

}  // namespace

TEST(AnisoConstraints, EveryRotationOfTheSettingsAgreesWithTheNullSpace) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/settings/rotation_tensor_constraints.txt");
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream s(line);
    Mat3i r{};
    for (auto& row : r)
      for (int& v : row) s >> v;
    std::string bar, setting;
    std::getline(s, bar, '|');
    std::getline(s, setting, '|');
    int dim = 0;
    s >> dim >> bar;
    std::vector<Row6> basis(dim);
    for (Row6& b : basis)
      for (double& c : b) s >> c;
    SCOPED_TRACE(line.substr(0, line.find('|', line.find('|') + 1)));
    std::array<int, 6> codes{};
    std::array<float, 6> mult{};
    Get_Aniso_Constraints(r, codes, mult);
    EXPECT_FALSE(spacegroups::Symmetry_Error_Flag);
    const std::vector<Row6> eqs = Equations(codes, mult);
    EXPECT_EQ(Rank_Of(eqs), 6 - dim);
    for (const Row6& b : basis)
      for (const Row6& e : eqs) {
        double d = 0;
        for (int i = 0; i < 6; ++i) d += e[i] * b[i];
        EXPECT_NEAR(d, 0.0, 1e-5);
      }
    // Every tied component points at a free one.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(codes[codes[k] - 1], codes[k]);
    ++rows;
  }
  EXPECT_GT(rows, 60);
}

TEST(AnisoConstraints, ListedOperators) {
  struct Case {
    std::string op;
    std::array<int, 6> codes;
    std::array<float, 6> mult;
  };
  const std::vector<Case> cases = {
      {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
      {"y,x,-z", {1, 1, 3, 4, 5, 5}, {1, 1, 1, 1, 1, -1}},
      // 33 and 23 tied straight to the free 11 and 12 rather than along a chain.
      {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      // The hexagonal three-fold axis: B12 = +B11/2 (International Tables).
      {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      {"-x+y,-x,z+1/3", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}},
      // Two-fold axis along a and the mirror normal to it in hexagonal axes: B12 = B22/2, B23 = 2 B13.
      {"x-y,-y,-z", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
      {"-x+y,y,z+1/2", {1, 2, 3, 2, 5, 5}, {1, 1, 1, 0.5f, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    std::array<int, 6> codes{};
    std::array<float, 6> mult{};
    Get_Aniso_Constraints_Text(c.op, codes, mult);
    EXPECT_FALSE(spacegroups::Symmetry_Error_Flag);
    EXPECT_EQ(codes, c.codes);
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(mult[k], c.mult[k]) << k;
  }
}

TEST(AnisoConstraints, RelationsBeyondOneTermAreReported) {
  // An integer matrix (no crystallographic rotation) whose invariant tensors tie a component
  // to two others at once.
  const Mat3i r{{{-1, -1, -1}, {-1, -1, 0}, {1, 0, -1}}};
  std::array<int, 6> codes{};
  std::array<float, 6> mult{};
  Get_Aniso_Constraints(r, codes, mult);
  EXPECT_TRUE(spacegroups::Symmetry_Error_Flag);
  EXPECT_EQ(spacegroups::Symmetry_Error_Text, "Symmetry relations in B Factors are wrong!");
  int undetermined = 0;
  for (int k = 0; k < 6; ++k)
    if (codes[k] == -1) {
      ++undetermined;
      EXPECT_EQ(mult[k], 0.0f);
    }
  EXPECT_GT(undetermined, 0);
  // A later call starts clean; a malformed text is not reported.
  Get_Aniso_Constraints_Text("x,y,z", codes, mult);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag);
  Get_Aniso_Constraints_Text("x,y,q", codes, mult);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag);
}
