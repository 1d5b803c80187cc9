// Site-symmetry constraints of a second-rank tensor: every Wyckoff position of the tabulated
// settings against the null space of the invariance equations (numpy), and the listed cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/six_vector_rank.h"
#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "atoms/tensor_constraints.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::atoms;
using spacegroups::Spg_Type;

namespace {

using Row6 = quellix::testing_support::Six_Vector;
using quellix::testing_support::Rank_Of;

// The linear equations that codes and multipliers state: a component with code 0 is zero, and
// components sharing a code keep the ratios of their multipliers.
std::vector<Row6> Equations(const std::array<int, 6>& codes, const std::array<float, 6>& mult) {
  // Each zero or tied component gives one equation, so the rank is 6 minus the number of different
  // nonzero codes. Codes 1 1 3 1 0 0 with multipliers 1 1 1 0.5 0 0 give v1 = v0, v3 = 0.5 v0, v4
  // = 0 and v5 = 0: rank 4, with two values free.
  std::vector<Row6> eqs;
  for (int i = 0; i < 6; ++i) {
    if (codes[i] == 0) {
      Row6 e{};
      e[i] = 1;
      eqs.push_back(e);
      continue;
    }
    for (int j = 0; j < i; ++j)
      if (codes[j] == codes[i]) {
        Row6 e{};
        // States mult[j] * v[i] = mult[i] * v[j], which keeps the ratio without dividing by a
        // multiplier.
        e[i] = mult[j];
        e[j] = -mult[i];
        eqs.push_back(e);
        // One link to the first component with this code is enough, as links to later ones would
        // follow from it.
        break;
      }
  }
  return eqs;
}

// One row of the reference table: group, operator text, a point of the site, the order of its site
// symmetry, and vectors spanning the tensors allowed there.
struct Site_Row {
  std::string symbol, text;
  Vec3f x{};
  int order = 0;
  std::vector<Row6> basis;
};

// Cuts the line at the separator and strips blanks on both sides of each part. Nothing is returned
// for an empty piece after a final separator.
std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, sep)) {
    strings::Adjust_Left(part);
    parts.emplace_back(strings::Trim_Right(part));
  }
  return parts;
}

std::vector<Site_Row> Read_Site_Table() {
  // The directory comes from a macro set by the build. A file that cannot be opened gives no rows,
  // which the caller notices by the row count.
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/atoms/site_tensor_constraints.txt");
  std::vector<Site_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto parts = Split(line, '|');
    if (parts.size() != 6) continue;
    Site_Row r;
    r.symbol = parts[0];
    r.text = parts[1];
    std::stringstream(parts[2]) >> r.x[0] >> r.x[1] >> r.x[2];
    r.order = std::stoi(parts[3]);
    // The fifth field says how many vectors follow, and the sixth holds 6 x dim numbers in a row.
    const int dim = std::stoi(parts[4]);
    std::stringstream b(parts[5]);
    for (int k = 0; k < dim; ++k) {
      Row6 v{};
      for (double& c : v) b >> c;
      r.basis.push_back(v);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// Returns the 0-based place of an operator in the group's own order, which is what the site
// operator list expects. An unknown text records a failure and returns 0, so the test goes on to
// its end.
int Operator_Index(const Spg_Type& g, const std::string& text) {
  for (std::size_t i = 0; i < g.Operator_Texts.size(); ++i)
    if (strings::Trim_Right(g.Operator_Texts[i]) == text) return static_cast<int>(i);
  ADD_FAILURE() << "no operator " << text;
  return 0;
}

Spg_Type Group(const std::string& symbol) {
  Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  // EXPECT is used because the ASSERT macros cannot leave a function that returns a value.
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol;
  return g;
}

}  // namespace

TEST(TensorConstraints, EveryWyckoffPositionAgreesWithTheNullSpace) {
  const std::vector<Site_Row> rows = Read_Site_Table();
  // Keeps an absent or shortened table from passing as a loop over nothing.
  ASSERT_GT(rows.size(), 2000u);
  std::string built;
  Spg_Type g;
  int failures = 0;
  for (const Site_Row& r : rows) {
    SCOPED_TRACE(r.symbol + " " + r.text);
    // The group is set up again only when the symbol changes, so rows of one group are best kept
    // together in the table.
    if (r.symbol != built) {
      g = Group(r.symbol);
      built = r.symbol;
    }
    // 192 is the largest number of operators a space group has in its conventional cell, so the
    // buffers hold the result for any point.
    std::vector<int> ops(192);
    std::vector<Vec3f> tr(192);
    int n = 0;
    spacegroups::Find_Site_Symmetry(r.x, g, n, ops, tr);
    ASSERT_EQ(n, r.order) << "the site symmetry of the library and of gemmi's operators";
    // Six different values, so that a tie the library fails to apply shows up in the result.
    std::array<float, 6> v = {1.1f, 1.3f, 1.7f, 0.23f, 0.29f, 0.31f};
    std::array<int, 6> codes{};
    std::array<float, 6> mult = {1, 1, 1, 1, 1, 1};
    int count = 0;
    Set_Tensor_Symmetry_Constraints(r.x, v, g, count, codes, mult);
    // All six components receive a code before any is tied or zeroed, so the count is 6 even where
    // fewer codes survive.
    EXPECT_EQ(count, 6);
    const std::vector<Row6> eqs = Equations(codes, mult);
    // Equal dimension here and the zero products below together prove that both spaces are the
    // same. At a site of cubic symmetry the basis has one vector, so the rank must be 5.
    bool ok = Rank_Of(eqs) == 6 - static_cast<int>(r.basis.size());
    for (const Row6& b : r.basis)
      for (const Row6& e : eqs) {
        double s = 0;
        for (int i = 0; i < 6; ++i) s += e[i] * b[i];
        // The tolerance leaves room for the rounded decimals of the table and for float
        // multipliers.
        ok = ok && std::fabs(s) < 1e-5;
      }
    // The tied values lie in the allowed space too.
    std::vector<Row6> with_value = r.basis;
    // A tensor outside the allowed space would raise the rank by one.
    with_value.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    ok = ok && Rank_Of(with_value) == static_cast<int>(r.basis.size());
    EXPECT_TRUE(ok) << "codes " << codes[0] << codes[1] << codes[2] << codes[3] << codes[4] << codes[5];
    // Gives up at the 21st failing row, so that a general fault does not flood the output.
    if (!ok && ++failures > 20) break;
  }
}

TEST(TensorConstraints, ListedSites) {
  struct Case {
    std::string symbol;
    Vec3f x;
    std::vector<std::string> ops;  // explicit site operators, identity first; empty: searched
    std::array<int, 6> codes;      // from codes 0 with Code_Count 0
    std::array<float, 6> mult;
  };
  const std::vector<Case> cases = {
      {"P 1", {0.1f, 0.2f, 0.3f}, {}, {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
      {"P m m m", {0, 0, 0}, {}, {1, 2, 3, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {"P 4", {0, 0, 0.3f}, {}, {1, 1, 3, 0, 0, 0}, {1, 1, 1, 0, 0, 0}},
      {"P 6", {0, 0, 0.3f}, {}, {1, 1, 3, 1, 0, 0}, {1, 1, 1, 0.5f, 0, 0}},
      {"P 3", {1.0f / 3, 2.0f / 3, 0.2f}, {}, {1, 1, 3, 1, 0, 0}, {1, 1, 1, 0.5f, 0, 0}},
      {"P 2 3", {0.2f, 0.2f, 0.2f}, {"x,y,z", "z,x,y", "y,z,x"}, {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
      {"P 2 3", {0.2f, -0.2f, -0.2f}, {"x,y,z", "-z,-x,y", "-y,z,-x"}, {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, -1}},
      {"P 42/m n m", {0.3f, 0.3f, 0}, {}, {1, 1, 3, 4, 0, 0}, {1, 1, 1, 1, 0, 0}},
      {"P 2/m", {0.3f, 0, 0.2f}, {}, {1, 2, 3, 0, 5, 0}, {1, 1, 1, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Spg_Type g = Group(c.symbol);
    std::array<float, 6> v = {1.1f, 1.3f, 1.7f, 0.23f, 0.29f, 0.31f};
    std::array<int, 6> codes{};
    std::array<float, 6> mult = {1, 1, 1, 1, 1, 1};
    int count = 0;
    // With no operators listed the library finds the site symmetry from the point. Otherwise it
    // takes the given indices, whose number must agree with the span.
    if (c.ops.empty()) {
      Set_Tensor_Symmetry_Constraints(c.x, v, g, count, codes, mult);
    } else {
      std::vector<int> ops;
      for (const auto& t : c.ops) ops.push_back(Operator_Index(g, t));
      Set_Tensor_Symmetry_Constraints(c.x, v, g, count, codes, mult, static_cast<int>(ops.size()),
                                      std::span<const int>(ops));
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(mult, c.mult);
    for (int i = 0; i < 6; ++i) {
      // As codes start from 0 here, code k belongs to component k - 1, whose starting value leads
      // the tie. For P 6 the fourth component has code 1 and multiplier 0.5, so it becomes 0.5 x
      // 1.1 = 0.55.
      const float lead =
          c.codes[i] == 0 ? 0.0f : std::array<float, 6>{1.1f, 1.3f, 1.7f, 0.23f, 0.29f, 0.31f}[c.codes[i] - 1];
      EXPECT_FLOAT_EQ(v[i], c.mult[i] * lead) << "component " << i;
    }
  }
}

TEST(TensorConstraints, CodesHandedOutAndListing) {
  const Spg_Type g = Group("P 4/m m m");
  // Codes 0 with Code_Count 5: codes 6 to 11 are handed out before the tying, so the tied 22
  // ends with the code of 11 and code 7 stays unused.
  std::array<float, 6> v = {2, 3, 4, 5, 6, 7};
  std::array<int, 6> codes{};
  std::array<float, 6> mult = {1, 1, 1, 1, 1, 1};
  int count = 5;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_tensor_constraints");
  namespace qs = quellix::system;
  qs::Open_Unit(84, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Set_Tensor_Symmetry_Constraints({0, 0, 0}, v, g, count, codes, mult, std::nullopt, std::nullopt, 84);
  qs::Close_Unit(84);
  EXPECT_EQ(count, 11);
  // The components first get 6 to 11. The fourfold axis ties the second to the first, so 7 gives
  // way to 6, and the symmetry sets the three off-diagonal ones to 0. The values follow: the
  // second changes from 3 to 2.
  EXPECT_EQ(codes, (std::array<int, 6>{6, 6, 8, 0, 0, 0}));
  EXPECT_EQ(v, (std::array<float, 6>{2, 2, 4, 0, 0, 0}));
  const std::vector<std::string> lines = quellix::testing_support::Read_Unit_Lines(path, 84);
  const std::vector<std::string> expected = {
      "     Codes on TensVal       :      6    6    8    0    0    0",
      "     Codes and multipliers:  a a c 0 0 0   1.000  1.000  1.000  0.000  0.000  0.000",
      "     Tensor_TOT matrix:  ",
      "                          240.0000      0.0000      0.0000",
      "                            0.0000    240.0000      0.0000",
      "                            0.0000      0.0000    176.0000",
  };
  EXPECT_EQ(lines, expected);
  // Codes of 1 or more on entry stay; a multiplier of 0 on entry hands out no code.
  codes = {3, 0, 9, 2, 0, 0};
  mult = {1, 1, 1, 0, 1, 0};
  count = 20;
  v = {2, 3, 4, 5, 6, 7};
  Set_Tensor_Symmetry_Constraints({0.1f, 0.2f, 0.3f}, v, Group("P 1"), count, codes, mult);
  // A general position in P 1 ties nothing, so only the handing out is seen: the second component
  // gets 21 and the fifth 22. The fourth keeps its code 2 despite its multiplier of 0, and the
  // sixth, with neither code nor multiplier, stays at 0.
  EXPECT_EQ(count, 22);
  EXPECT_EQ(codes, (std::array<int, 6>{3, 21, 9, 2, 22, 0}));
  // Multipliers are set anew on return, so the zeros passed in come back as 1, even for the sixth
  // component, which has no code.
  EXPECT_EQ(mult, (std::array<float, 6>{1, 1, 1, 1, 1, 1}));
}
