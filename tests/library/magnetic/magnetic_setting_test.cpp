// Change of setting of database groups, compared with the operator set transformed
// independently: every old operator combined with every old lattice point of the new cell.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "magnetic/magnetic_lookup.h"
#include "magnetic_test_support.h"
#include "strings/setting_transformations.h"

using namespace quellix;
using namespace quellix::magnetic;

namespace {

using Op_Key = std::tuple<std::vector<int>, std::vector<int>, int>;  // rotation, 48ths, sign

// Turns a translation into whole 48ths within one cell, so float and double results that differ by
// rounding noise give the same key. Whole cells drop out: 1.0 gives 48, then 0.
std::vector<int> Forty_Eighths(const double t[3]) {
  std::vector<int> q(3);
  for (int c = 0; c < 3; ++c) {
    long n = std::lround(t[c] * 48.0) % 48;
    // The remainder keeps the sign of its dividend, so a negative one is lifted by a cell: -1/4
    // gives -12 and then 36, the same key as 3/4.
    q[c] = static_cast<int>(n < 0 ? n + 48 : n);
  }
  return q;
}

// Reduces a group to keys that compare exactly. The nine rotation elements are flattened row by
// row, in the same order as r[3 * i + j] in Transformed_Independently; the two must stay alike or
// equal operators would no longer match. Being a set, the result does not depend on the order of
// Symop.
std::set<Op_Key> Set_Of(const Magnetic_Space_Group_Type& g) {
  std::set<Op_Key> s;
  for (int k = 0; k < g.Multip; ++k) {
    std::vector<int> r;
    for (const auto& row : g.Symop[k].Rotation) r.insert(r.end(), row.begin(), row.end());
    const double t[3] = {g.Symop[k].Translation[0], g.Symop[k].Translation[1], g.Symop[k].Translation[2]};
    // Symop and MSymop run in parallel, so index k must mean the same operator in both. Of the
    // phase, just the sign enters the key.
    s.insert({r, Forty_Eighths(t), g.MSymop[k].Phase < 0 ? -1 : 1});
  }
  return s;
}

// x_old = P x_new + p: (R, t) -> (P^-1 R P, P^-1 (t + n + R p - p)) for all old lattice points n.
std::set<Op_Key> Transformed_Independently(const Magnetic_Space_Group_Type& g, const double P[3][3], const double p[3],
                                           int range = 3) {
  // The determinant divides the cofactors below, so P must not be singular. It is also the volume
  // ratio of the cells: 2 for "2a,b,c", 1/2 for "a/2+b/2,-a/2+b/2,c".
  double det = P[0][0] * (P[1][1] * P[2][2] - P[1][2] * P[2][1]) - P[0][1] * (P[1][0] * P[2][2] - P[1][2] * P[2][0]) +
               P[0][2] * (P[1][0] * P[2][1] - P[1][1] * P[2][0]);
  double Pi[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Cyclic indices build the cofactor signs in, so no (-1)^(i+j) is needed. The rows come from
      // j and the columns from i, which is the transposition of the adjugate. For P = diag(2,1,1),
      // Pi[0][0] is (1 * 1 - 0) / 2 = 0.5.
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      Pi[i][j] = (P[i1][j1] * P[i2][j2] - P[i1][j2] * P[i2][j1]) / det;
    }
  std::set<Op_Key> s;
  for (int k = 0; k < g.Multip; ++k) {
    const auto& R = g.Symop[k].Rotation;
    std::vector<int> r(9);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double v = 0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) v += Pi[i][a] * R[a][b] * P[b][j];
        // The settings used below keep P^-1 R P whole-numbered, so rounding just removes floating
        // error.
        r[3 * i + j] = static_cast<int>(std::lround(v));
      }
    // A larger cell holds several old lattice points, and each must give its own translation.
    // Points beyond the new cell do no harm, since Forty_Eighths folds them back and the set drops
    // repeats. With the default range of 3 there are 343 points per operator.
    for (int n0 = -range; n0 <= range; ++n0)
      for (int n1 = -range; n1 <= range; ++n1)
        for (int n2 = -range; n2 <= range; ++n2) {
          const double n[3] = {double(n0), double(n1), double(n2)};
          double u[3], t[3];
          for (int i = 0; i < 3; ++i) {
            // Builds t + n + R p - p. For the inversion with p = 1/4 along an axis and n = 0, this
            // is -1/4 - 1/4 = -1/2, which becomes 24 in 48ths.
            u[i] = g.Symop[k].Translation[i] + n[i] - p[i];
            for (int j = 0; j < 3; ++j) u[i] += R[i][j] * p[j];
          }
          for (int i = 0; i < 3; ++i) t[i] = Pi[i][0] * u[0] + Pi[i][1] * u[1] + Pi[i][2] * u[2];
          s.insert({r, Forty_Eighths(t), g.MSymop[k].Phase < 0 ? -1 : 1});
        }
  }
  return s;
}

class MagneticSetting : public ::testing::Test {
 protected:
  // Runs once before the first test of this fixture, not before each one.
  static void SetUpTestSuite() { quellix::testing_support::Point_Tarnvale_At_Build_Suite(); }
};

}  // namespace

TEST_F(MagneticSetting, AgreesWithIndependentTransformation) {
  struct Case {
    std::string group, setting;
    int num_lat;
    char letter;
  };
  // Num_Lat follows from the volume ratio times the centring of the old cell. "C2'/m" with
  // a-b,a+b,c has determinant 2 and two old lattice points, hence 4; "Fm-3m" in its primitive cell
  // has 1/4 * 4 = 1.
  const std::vector<Case> cases = {
      {"Pnma", "b,c,a;0,0,0", 1, 'P'},
      {"Pn'ma'", "c,a,b;1/4,0,1/4", 1, 'P'},
      {"P2_1/c", "2a,b,c;0,0,0", 2, 'Z'},
      {"P2_1'/c'", "a,2b,2c;0,0,0", 4, 'Z'},
      {"P_a2_1/c", "a,b,2c;0,0,0", 2, 'Z'},
      {"C2/m", "a/2+b/2,-a/2+b/2,c;0,0,0", 1, 'P'},
      {"C2'/m", "a-b,a+b,c;0,0,0", 4, 'Z'},
      {"P-1", "a,b,c;1/4,1/4,1/4", 1, 'P'},
      {"Fm-3m", "a/2+b/2,b/2+c/2,a/2+c/2;0,0,0", 1, 'P'},
      {"P4/mmm1'", "a+b,-a+b,c;0,0,0", 2, 'C'},
      {"P6_3/mmc", "a,b,2c;0,0,0", 2, 'Z'},
  };
  Magnetic_Space_Group_Type standard, changed;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + " to " + c.setting);
    Lookup_Magnetic_Group(c.group, "", standard);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    Lookup_Magnetic_Group(c.group, c.setting, changed);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    Mat3f M{};
    Vec3f origin{};
    strings::Parse_Setting_Transformation(c.setting, M, origin);
    double P[3][3], p[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = origin[i];
      // The formula x_old = P x_new + p needs the new axes as columns, while M carries them as
      // rows, hence the swapped indices. Without the swap a cyclic change such as "b,c,a" would be
      // compared with its inverse.
      for (int j = 0; j < 3; ++j) P[i][j] = M[j][i];
    }
    EXPECT_EQ(Set_Of(changed), Transformed_Independently(standard, P, p));
    EXPECT_EQ(changed.Num_Lat, c.num_lat);
    EXPECT_EQ(changed.Lattice_Symbol, std::string(1, c.letter));
    EXPECT_EQ(changed.Shubnikov_Number, standard.Shubnikov_Number);
    EXPECT_EQ(changed.BNS_Symbol, standard.BNS_Symbol);
    EXPECT_FALSE(changed.Standard_Setting);
    EXPECT_EQ(static_cast<int>(changed.Symop.size()), changed.Multip);
    // Num_Ops leaves out the centring translations and, when Centred is 2, the operators made by
    // the centre. An inversion off the origin has Centred 1 and stays among the counted operators:
    // the shifted P-1 gives 2 * 1 * 1 = 2.
    EXPECT_EQ(changed.Num_Ops * changed.Num_Lat * (changed.Centred == 2 ? 2 : 1), changed.Multip);
    EXPECT_EQ(changed.Symop_Symb[0], "x,y,z");
    for (int k = 0; k < changed.Multip; ++k) {
      const bool identity = changed.Symop[k].Rotation == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      // The identity rotation with time reversal is an anti-translation, so its vector must also
      // be listed in Anti_Latt. The search compares the vectors exactly, without a tolerance.
      if (identity && changed.MSymop[k].Phase < 0) {
        EXPECT_NE(std::find(changed.Anti_Latt.begin(), changed.Anti_Latt.end(), changed.Symop[k].Translation),
                  changed.Anti_Latt.end());
      }
    }
  }
}

// Every group of the database in a cyclic exchange of the axes with an origin shift, in a
// sheared basis, and (up to the orthorhombic groups) in a cell doubled along b.
TEST_F(MagneticSetting, EveryGroupInOtherSettings) {
  struct Setting {
    std::string text;
    int last_group, range;
  };
  // The first two settings have determinant 1, so old and new lattice points coincide and range 0
  // is enough; the doubled cell needs the neighbours as well. Doubling b stops at group 660
  // because a fourfold axis that exchanges a and b would get elements of 1/2 and 2 in that cell.
  const std::vector<Setting> settings = {
      {"c,a,b;1/8,1/4,3/8", 1651, 0}, {"a+b,b,c;0,0,0", 1651, 0}, {"a,2b,c;0,1/2,0", 660, 1}};
  Magnetic_Space_Group_Type standard, changed;
  for (const Setting& s : settings) {
    Mat3f M{};
    Vec3f origin{};
    strings::Parse_Setting_Transformation(s.text, M, origin);
    double P[3][3], p[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = origin[i];
      for (int j = 0; j < 3; ++j) P[i][j] = M[j][i];
    }
    for (int number = 1; number <= s.last_group; ++number) {
      std::string trace = s.text;
      trace.append(" group ").append(std::to_string(number));
      SCOPED_TRACE(trace);
      Lookup_Magnetic_Group(std::to_string(number), "", standard);
      // Starts from the group already looked up, whereas the first test passes the setting to
      // Lookup_Magnetic_Group.
      Set_Magnetic_Space_Group(s.text, standard, changed);
      ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
      // An assertion rather than an expectation, so the run ends at the first group that differs
      // instead of printing thousands of large sets.
      ASSERT_EQ(Set_Of(changed), Transformed_Independently(standard, P, p, s.range));
      ASSERT_EQ(static_cast<int>(changed.Symop.size()), changed.Multip);
    }
  }
}

TEST_F(MagneticSetting, TextsFlagAndFailures) {
  Magnetic_Space_Group_Type standard, out, back;
  Lookup_Magnetic_Group("Pnma", "", standard);
  // The last argument has three states: false takes the setting as coming from the standard and
  // fills the texts, true takes it as leading back to the standard, and leaving it out gives a
  // forward change with Trn_From_Standard empty.
  Set_Magnetic_Space_Group("b,c,a;0,0,0", standard, out, false);
  EXPECT_EQ(out.Trn_From_Standard, "b,c,a;0,0,0 -> det:   1.0000");
  // The new axes are a' = b, b' = c, c' = a, so the old ones are a = c', b = a', c = b', which
  // reads "c,a,b".
  EXPECT_EQ(out.Trn_To_Standard, "c,a,b;0,0,0 -> det:   1.0000");
  EXPECT_EQ(out.Multip, standard.Multip);
  Set_Magnetic_Space_Group("b,c,a;0,0,0", standard, out);
  EXPECT_TRUE(out.Trn_From_Standard.empty());

  // Doubling given as the way back to the standard equals the forward doubling.
  Lookup_Magnetic_Group("P2_1/c", "", standard);
  Set_Magnetic_Space_Group("2a,b,c;0,0,0", standard, out);
  Set_Magnetic_Space_Group("a/2,b,c;0,0,0", standard, back, true);
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(Set_Of(out), Set_Of(back));
  EXPECT_EQ(back.Multip, 2 * standard.Multip);
  EXPECT_EQ(back.Trn_To_Standard, "a/2,b,c;0,0,0 -> det:   0.5000");

  // An origin shift moves the inversion centre off the origin.
  Lookup_Magnetic_Group("P-1", "a,b,c;1/4,1/4,1/4", out);
  // Centred is 1 although the group has an inversion: that operator now carries a translation of
  // 1/2, which puts the centre at half of it, 1/4.
  EXPECT_EQ(out.Centred, 1);
  EXPECT_EQ(out.Centre_Text, "Centrosymmetric, -1 not @the origin");
  EXPECT_NEAR(out.Centre_Coord[0], 0.25f, 1e-6f);

  struct Case {
    std::string setting, message;
  };
  // Three blanks count as empty. A determinant of -1 and a singular matrix, here with a given
  // twice, have separate messages.
  const std::vector<Case> cases = {
      {"   ", " => The string containing the setting change is empty!"},
      {"a,b,-c;0,0,0", " => The transformation matrix should have a positive determinant!"},
      {"a,b,a;0,0,0", " => Wrong setting! Inversion Matrix Failed in Set_Magnetic_Space_Group!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    Set_Magnetic_Space_Group(c.setting, standard, out);
    EXPECT_TRUE(Err_Magnetic);
    EXPECT_EQ(Err_Magnetic_Mess, c.message);
    // The record still held the shifted P-1 before the first failing call, so a multiplicity of 0
    // shows that a failure clears the output.
    EXPECT_EQ(out.Multip, 0);
  }
}
