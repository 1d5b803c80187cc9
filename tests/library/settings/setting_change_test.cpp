// Change of setting: labels and centres of single cases, then a table of groups and
// transformations checked against gemmi's change of basis and by the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/nonconv_group.h"
#include "settings/setting_change.h"
#include "settings_test_support.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;
using namespace quellix::settings;
using namespace settings_test;

namespace {

const Mat3f Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// The rotations of a new record rounded; false when one is not integral.
bool Rounded_Set_Of(const NonConv_Spg_Type& g, std::set<Op24>& s) {
  // A false return leaves the set with the operators read before the bad entry, so callers must
  // check the result before comparing sets.
  s.clear();
  for (int k = 0; k < g.Multiplicity; ++k) {
    Op24 op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const float r = g.Operators[k].Rotation[i][j];
        // Entries within 1e-4 of a whole number count as integral: -0.99998 becomes -1, while 0.5
        // ends the scan. Without this test the rounding below would hide a fractional entry.
        if (std::fabs(r - std::round(r)) > 1e-4f) return false;
        op.first[i][j] = static_cast<int>(std::round(r));
      }
      op.second[i] = To24(g.Operators[k].Translation[i]);
    }
    // The set drops order and repeated operators, so its size against Multiplicity shows whether
    // an operator is listed twice.
    s.insert(op);
  }
  return true;
}

}  // namespace

TEST(SettingChange, IdentityKeepsTheGroup) {
  const qs::Spg_Type g = Group("P 21/c");
  NonConv_Spg_Type n;
  Setting_Change_NonConv(Unit, {0, 0, 0}, g, n);
  ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
  EXPECT_EQ(n.Setting_Type, "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00");
  // With unchanged axes the symbol gets no "From:" prefix, though its blanks go. The Hall symbol
  // has the prefix even so and is cut to 16 characters, five for the prefix and eleven of the
  // original.
  EXPECT_EQ(n.HM_Symbol, "P21/c");
  EXPECT_EQ(n.Hall_Symbol, ("From:" + g.Hall_Symbol).substr(0, 16));
  EXPECT_EQ(n.Gen_Hall_Symbol, "-P 2(0,1/2,0)");
  EXPECT_EQ(n.Lattice_Type, 'P');
  EXPECT_EQ(n.Lattice_Symbol, "mP");
  EXPECT_EQ(n.Centre_Code, 2);
  EXPECT_EQ(n.Centre_Text, "Centric, -1 at (0,0,0)");
  EXPECT_EQ(n.Multiplicity, g.Multiplicity);
  EXPECT_EQ(n.Num_Reduced_Ops, g.Num_Reduced_Ops);
  EXPECT_EQ(n.Group_Number, 14);
  EXPECT_EQ(n.Laue_Class, g.Laue_Class);
  EXPECT_EQ(n.Crystal_System, g.Crystal_System);
  std::set<Op24> s;
  ASSERT_TRUE(Rounded_Set_Of(n, s));
  EXPECT_EQ(s, Set_Of(g));
  ASSERT_EQ(n.Operator_Texts.size(), 4u);
  EXPECT_EQ(n.Operator_Texts[0], "x,y,z");

  // Copied back, the record is the one it came from, apart from the fields the copy lacks.
  qs::Spg_Type back;
  Copy_NonConv_To_Spg(n, back);
  ASSERT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(Set_Of(back), Set_Of(g));
  EXPECT_EQ(back.Centring_Vectors, g.Centring_Vectors);
  EXPECT_EQ(back.Centre_Code, g.Centre_Code);
  EXPECT_EQ(back.Num_Reduced_Ops, g.Num_Reduced_Ops);
  EXPECT_EQ(back.Point_Group, g.Point_Group);
}

TEST(SettingChange, LabelsOriginsAndCentres) {
  // A centre code of 2 goes with a centre at the origin, 0 with a centre elsewhere and 1 with no
  // centre.
  struct Case {
    const char* name;
    std::string symbol;
    Mat3f matrix;
    Vec3f origin;
    std::optional<std::string> option;
    int group_number;  // -1: as built
    std::string hm, setting, centre_text;
    int centre_code, multiplicity;
    char lattice;
  };
  // Read by rows this gives a'=a-b, b'=a+b; read by columns a'=a+b, b'=-a+b. Either way the
  // determinant is 2, so the new cell holds two old lattice points: the 4 operators of P 1 2/m 1
  // become 8 and the lattice letter becomes C.
  const Mat3f doubled{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  const Mat3f swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};  // left-handed
  // New coordinates are the old ones less the origin shift. P n n n:1 has its centre at
  // (1/4,1/4,1/4), and a shift by that vector brings it to 0, code 2; P n n n has it at 0, and a
  // shift by -1/4 puts it at 1/4, code 0. Changed axes give a "From:" label, a shift alone does
  // not.
  const std::vector<Case> cases = {
      {"doubled cell",
       "P 1 2/m 1",
       doubled,
       {0, 0, 0},
       std::nullopt,
       -1,
       "From:P 1 2/m 1",
       "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0) det:   2.00",
       "Centric, -1 at (0,0,0)",
       2,
       8,
       'C'},
      {"doubled cell by columns",
       "P 1 2/m 1",
       doubled,
       {0, 0, 0},
       "IT",
       -1,
       "From:P 1 2/m 1",
       "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0) det:   2.00",
       "Centric, -1 at (0,0,0)",
       2,
       8,
       'C'},
      {"mixed-case option reads rows",
       "P 1 2/m 1",
       doubled,
       {0, 0, 0},
       "It",
       -1,
       "From:P 1 2/m 1",
       "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0) det:   2.00",
       "Centric, -1 at (0,0,0)",
       2,
       8,
       'C'},
      {"centre moved to the origin",
       "P n n n:1",
       Unit,
       {0.25f, 0.25f, 0.25f},
       std::nullopt,
       -1,
       "Pnnn:1",
       "a'=a, b'=b, c'=c  -> Origin: (1/4,1/4,1/4) det:   1.00",
       "Centric, -1 at (0,0,0)",
       2,
       8,
       'P'},
      {"centre moved off the origin",
       "P n n n",
       Unit,
       {-0.25f, -0.25f, -0.25f},
       std::nullopt,
       -1,
       "Pnnn",
       "a'=a, b'=b, c'=c  -> Origin: (-1/4,-1/4,-1/4) det:   1.00",
       "Centric, -1 at (1/4,1/4,1/4)",
       0,
       8,
       'P'},
      {"negative determinant, no search",
       "P m m m",
       swap,
       {0, 0, 0},
       std::nullopt,
       -1,
       "From:P m m m",
       "a'=b, b'=a, c'=c  -> Origin: (0,0,0) det:  -1.00",
       "Centric, -1 at (0,0,0)",
       2,
       8,
       'P'},
      {"unnumbered group",
       "P 21/c",
       swap,
       {0, 0, 0},
       std::nullopt,
       0,
       "From:P21/c",
       "a'=b, b'=a, c'=c  -> Origin: (0,0,0) det:  -1.00",
       "Centric, -1 at (0,0,0)",
       2,
       4,
       'P'},
      {"acentric",
       "P 21 21 21",
       Unit,
       {0, 0, 0},
       std::nullopt,
       -1,
       "P212121",
       "a'=a, b'=b, c'=c  -> Origin: (0,0,0) det:   1.00",
       "Acentric",
       1,
       4,
       'P'},
      {"long Hall symbol cut",
       "F d -3 m",
       swap,
       {0, 0, 0},
       std::nullopt,
       -1,
       "From:F d -3 m",
       "a'=b, b'=a, c'=c  -> Origin: (0,0,0) det:  -1.00",
       "Centric, -1 at (0,0,0)",
       2,
       192,
       'F'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qs::Spg_Type g = Group(c.symbol);
    // Zero replaces the number Group set, and the label then loses its blanks: "From:P21/c", where
    // P m m m under the same swap keeps them.
    if (c.group_number >= 0) g.Group_Number = c.group_number;
    NonConv_Spg_Type n;
    // The view points into c.option, which outlives the call. No option and the spelling "It" both
    // read the matrix by rows; "IT" reads it by columns.
    const std::optional<std::string_view> option = c.option ? std::optional<std::string_view>(*c.option) : std::nullopt;
    Setting_Change_NonConv(c.matrix, c.origin, g, n, option);
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    EXPECT_EQ(n.HM_Symbol, c.hm);
    EXPECT_EQ(n.Setting_Type, c.setting);
    EXPECT_EQ(n.Centre_Text, c.centre_text);
    EXPECT_EQ(n.Centre_Code, c.centre_code);
    EXPECT_EQ(n.Multiplicity, c.multiplicity);
    EXPECT_EQ(n.Lattice_Type, c.lattice);
    EXPECT_EQ(n.Num_Centrings, static_cast<int>(n.Centring_Vectors.size()));
    EXPECT_EQ(std::ssize(n.Operators), n.Multiplicity);
    EXPECT_EQ(std::ssize(n.Operator_Texts), n.Multiplicity);
    EXPECT_EQ(n.Hall_Symbol, quellix::strings::Trim_Right(("From:" + g.Hall_Symbol).substr(0, 16)));
  }
}

TEST(SettingChange, SingularMatrixAndNonLatticeBasis) {
  const qs::Spg_Type g = Group("P 4/m m m");
  NonConv_Spg_Type n;
  n.HM_Symbol = "stale";
  // Two equal rows make the determinant 0. The failed call must wipe the stale record, yet
  // Num_Centrings ends at 1 although the list of vectors is empty.
  Setting_Change_NonConv(Mat3f{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Symmetry_Error_Text, "Inversion Matrix Failed on: Setting_Change_NonConv");
  EXPECT_TRUE(n.HM_Symbol.empty());
  EXPECT_EQ(n.Num_Centrings, 1);
  EXPECT_TRUE(n.Operators.empty());
  EXPECT_TRUE(n.Centring_Vectors.empty());

  // A cell of half the edge a is no lattice basis: the four-fold axis gets entries 2 and 1/2,
  // and the record cannot be copied into an ordinary one.
  Setting_Change_NonConv(Mat3f{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, g, n);
  // The flag is shared between calls and was set just above, so a successful change has to clear
  // it. The fractional rotations are refused later, by the copy.
  ASSERT_FALSE(qs::Symmetry_Error_Flag);
  bool fractional = false;
  for (const auto& op : n.Operators)
    for (const auto& row : op.Rotation)
      for (float r : row) fractional = fractional || std::fabs(r - std::round(r)) > 0.1f;
  EXPECT_TRUE(fractional);
  qs::Spg_Type copy;
  Copy_NonConv_To_Spg(n, copy);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(copy.Multiplicity, 0);
}

TEST(SettingChange, InverseOfIntegerSettings) {
  Mat3i inverse{};
  Vec3f origin{};
  Invert_Setting_Matrix(Mat3i{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}}, {0.25f, 0, 0.5f}, inverse, origin);
  ASSERT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(inverse, (Mat3i{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}));
  // The inverse of this permutation is its transpose, and the origin is minus that inverse applied
  // to the old one: (1/4,0,1/2) goes to (0,1/2,1/4) and then changes sign.
  EXPECT_EQ(origin, (Vec3f{0, -0.5f, -0.25f}));

  // No integer inverse: a singular matrix, and one of determinant 2 whose rounded inverse would
  // undo nothing.
  for (const Mat3i& m : {Mat3i{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}, Mat3i{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}}) {
    // Nonzero values go in first, so the zeros checked below prove that a failure clears both
    // outputs.
    inverse[0][0] = 7;
    origin = {1, 1, 1};
    Invert_Setting_Matrix(m, {0.5f, 0, 0}, inverse, origin);
    EXPECT_TRUE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(qs::Symmetry_Error_Text, "Inversion Matrix Failed");
    EXPECT_EQ(inverse, Mat3i{});
    EXPECT_EQ(origin, Vec3f{});
  }
}

namespace {

// Carries the group into the cell (axes as rows, origin) and back again, checking both ways
// against gemmi and the original operators.
void Check_Both_Ways(const qs::Spg_Type& g, const Mat3f& matrix, const Vec3f& origin) {
  NonConv_Spg_Type n;
  Setting_Change_NonConv(matrix, origin, g, n);
  // A failed ASSERT returns from this helper alone, so the caller's loop goes on with its next
  // case. A singular matrix stops here, before the division by det below.
  ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
  std::set<Op24> changed;
  ASSERT_TRUE(Rounded_Set_Of(n, changed));
  EXPECT_EQ(std::ssize(changed), n.Multiplicity) << "operators listed once each";
  EXPECT_EQ(changed, Gemmi_Changed(g, matrix, origin));

  // The way back: the old axes in the new basis (by columns) and the old origin.
  qs::Spg_Type copy;
  // The change of setting takes an ordinary record as input, so the new one must be copied first,
  // which needs rotation entries near -1, 0 or 1.
  Copy_NonConv_To_Spg(n, copy);
  ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
  // With the new axes as its columns, the transpose of matrix, p carries new coordinates to old
  // ones, and its inverse q has the old axes as columns.
  const Mat3f p{{{matrix[0][0], matrix[1][0], matrix[2][0]},
                 {matrix[0][1], matrix[1][1], matrix[2][1]},
                 {matrix[0][2], matrix[1][2], matrix[2][2]}}};
  const double det = p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                     p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                     p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
  Mat3f q{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices give each cofactor its sign without a separate factor: for i=0, j=1 the
      // difference is p[2][1]*p[0][2] - p[2][2]*p[0][1]. Taking the rows from j and the columns
      // from i adds the transposition that an inverse needs.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      q[i][j] = static_cast<float>((p[i1][j1] * p[i2][j2] - p[i1][j2] * p[i2][j1]) / det);
    }
  Vec3f back_origin{};
  // The old origin seen from the new cell: for the cell doubled along c with origin (1/4,1/2,0), q
  // is diag(1,1,1/2) and the result is (-1/4,-1/2,0).
  for (int i = 0; i < 3; ++i) back_origin[i] = -(q[i][0] * origin[0] + q[i][1] * origin[1] + q[i][2] * origin[2]);
  NonConv_Spg_Type m;
  // The axes in q stand in columns, so the option must be "IT" in capitals; read by rows, a cyclic
  // permutation would be applied the wrong way round.
  Setting_Change_NonConv(q, back_origin, copy, m, "IT");
  ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
  std::set<Op24> round_trip;
  ASSERT_TRUE(Rounded_Set_Of(m, round_trip));
  EXPECT_EQ(round_trip, Set_Of(g));
  EXPECT_EQ(m.Multiplicity, g.Multiplicity);
  EXPECT_EQ(m.Lattice_Type, g.Lattice_Type);
}

}  // namespace

TEST(SettingChange, AgreesWithGemmiAndComesBack) {
  struct Case {
    std::string symbol;
    Mat3f matrix;  // new axes as rows
    Vec3f origin;
  };
  const float t = 1.0f / 3.0f;
  // The operator count follows the determinant: P 2 2 2 in the 2 by 1 by 3 cell goes from 4 to 24,
  // and F m -3 m in its primitive cell, determinant 1/4, from 192 to 48. The way back must restore
  // the old count.
  const std::vector<Case> cases = {
      {"P 21/c", Unit, {0, 0, 0}},
      {"P 21/c", {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, {0, 0, 0}},
      {"P 21/c", {{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}}, {0.5f, 0, 0.25f}},
      {"P 4/m m m", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
      {"I 4/m m m", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
      {"I 41/a m d", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0.25f, -0.125f}},
      {"P n m a", {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {0.25f, 0, 0.25f}},
      {"C m c m", {{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}}, {0, 0, 0}},
      {"F m -3 m", {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}}, {0, 0, 0}},
      {"F d -3 m:1", {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}}}, {0.125f, 0.125f, 0.125f}},
      {"R -3 m", {{{2 * t, t, t}, {-t, t, t}, {-t, -2 * t, t}}}, {0, 0, 0}},
      {"P 63/m m c", {{{2, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0, 0, 0.25f}},
      {"P 2 2 2", {{{2, 0, 0}, {0, 1, 0}, {0, 0, 3}}}, {0, 0, 0}},
      {"P -1", {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}}, {0.5f, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol + " " + std::to_string(c.matrix[0][0]) + "," + std::to_string(c.matrix[1][0]));
    Check_Both_Ways(Group(c.symbol), c.matrix, c.origin);
  }
}

// Every table group in a cell with permuted axes and a shifted origin, and (but for the cubic
// groups, whose three-fold axes a doubled c does not keep integral) in a cell doubled along c.
TEST(SettingChange, EveryTableGroupBothWays) {
  // The cyclic permutation a'=c, b'=a, c'=b has determinant 1, so it keeps the handedness and the
  // number of operators.
  const Mat3f permuted{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
  const Mat3f doubled_c{{{1, 0, 0}, {0, 1, 0}, {0, 0, 2}}};
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    const qs::Spg_Type g = Group(std::to_string(number));
    Check_Both_Ways(g, permuted, {0.125f, 0.25f, 0.5f});
    // Numbers from 195 on are cubic. Their three-fold operator z,x,y would become 2z,x,y/2 in the
    // doubled cell, and the entry 1/2 would make Rounded_Set_Of return false.
    if (number < 195) Check_Both_Ways(g, doubled_c, {0.25f, 0.5f, 0});
  }
}
