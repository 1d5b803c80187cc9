// The group of a propagation vector and its star, compared with a computation on gemmi's
// operators; equivalence tests, the little group as a space group, and the listing.
#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/propagation_vector.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::reflections;
using spacegroups::Spg_Type;

namespace {

Spg_Type Group(const std::string& symbol) {
  Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol;
  return g;
}

using Rot = std::array<std::array<int, 3>, 3>;

std::array<double, 3> Times(const std::array<double, 3>& k, const Rot& r) {
  std::array<double, 3> v{};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) v[j] += k[i] * r[i][j];
  return v;
}

// d is a reciprocal-lattice vector of the centred lattice: integer, with an integer product
// with every centring translation.
bool Reciprocal_Lattice_Vector(const std::array<double, 3>& d, const gemmi::GroupOps& ops) {
  for (double c : d)
    if (std::fabs(c - std::round(c)) > 1e-4) return false;
  for (const auto& t : ops.cen_ops) {
    const double p = (d[0] * t[0] + d[1] * t[1] + d[2] * t[2]) / gemmi::Op::DEN;
    if (std::fabs(p - std::round(p)) > 1e-4) return false;
  }
  return true;
}

bool Equivalent(const std::array<double, 3>& a, const std::array<double, 3>& b, const gemmi::GroupOps& ops) {
  return Reciprocal_Lattice_Vector({a[0] - b[0], a[1] - b[1], a[2] - b[2]}, ops);
}

}  // namespace

TEST(PropagationVector, EquivalenceModuloTheReciprocalLattice) {
  struct Case {
    Vec3f k1, k2;
    std::string lattice;
    bool equivalent;
  };
  const std::vector<Case> cases = {
      {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, "C", false},
      {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, "P", true},
      {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, "F", false},
      {{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, "i", false},
      {{0, 0, 1.5f}, {0, 0, -1.5f}, "R", true},
      {{1, 1, 0}, {0, 0, 0}, "c", true},
      {{0, 1, 1}, {0, 0, 0}, "A", true},
      {{1, 0, 1}, {0, 0, 0}, "B", true},
      {{1, 1, 1}, {0, 0, 0}, "I", false},
      {{2, 0, 0}, {0, 0, 0}, "F", true},
      {{1, 1, 0}, {0, 0, 0}, "F", false},
      {{0.3f, 0, 0}, {0.3f, 0, 0}, "X", false},
      {{0.3f, 0, 0}, {0.2f, 0, 0}, "P", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lattice);
    EXPECT_EQ(Is_K_Equivalent(c.k1, c.k2, c.lattice), c.equivalent);
  }
  EXPECT_TRUE(Is_K_Equiv_Minus_K({0.5f, 0, 0}, "P"));
  EXPECT_FALSE(Is_K_Equiv_Minus_K({0.5f, 0, 0}, "I"));
  EXPECT_FALSE(Is_K_Equiv_Minus_K({0.3f, 0, 0}, "P"));
  EXPECT_FALSE(Is_K_Equiv_Minus_K({0.5f, 0.5f, 0.5f}, "I")) << "(1,1,1) is no reciprocal vector of I";
  EXPECT_TRUE(Is_K_Equiv_Minus_K({0.5f, 0.5f, 0}, "I"));
}

// G_k holds exactly the rotations that leave k invariant modulo the reciprocal lattice, and
// the star has one arm per coset, each an image of k and no two equivalent.
TEST(PropagationVector, LittleGroupAndStarAgreeWithGemmi) {
  const std::vector<std::string> groups = {"P 1",       "P -1",      "P 21/c",     "C 2/c",    "P n m a",
                                           "I 4/m m m", "P 43 21 2", "P 63/m m c", "P -3 m 1", "R -3 m",
                                           "R 3",       "P 21 3",    "F m -3 m",   "I m -3 m", "F d -3 m",
                                           "I a -3 d",  "P 31",      "P 6/m m m",  "F d d 2",  "I -4 2 d"};
  const std::vector<Vec3f> ks = {{0, 0, 0},
                                 {0.5f, 0, 0},
                                 {0, 0.5f, 0},
                                 {0, 0, 0.5f},
                                 {0.5f, 0.5f, 0},
                                 {0.5f, 0.5f, 0.5f},
                                 {1, 0, 0},
                                 {0, 0, 1},
                                 {0.3f, 0, 0},
                                 {0, 0, 0.3f},
                                 {0.3f, 0.3f, 0},
                                 {0.25f, 0.25f, 0.25f},
                                 {1.f / 3, 1.f / 3, 0},
                                 {0.1f, 0.2f, 0.3f},
                                 {0.5f, 0, 0.5f},
                                 {1, 1, 1},
                                 {0, 0, 1.5f},
                                 {1.f / 3, 1.f / 3, 1.f / 3},
                                 {0.5f, 0.5f, 1}};
  for (const std::string& symbol : groups) {
    const Spg_Type g = Group(symbol);
    const gemmi::GroupOps ops = gemmi::symops_from_hall(g.Hall_Symbol.c_str());
    std::set<Rot> rotations;
    for (const gemmi::Op& op : ops.sym_ops) {
      Rot r;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = op.rot[i][j] / gemmi::Op::DEN;
      rotations.insert(r);
    }
    for (const Vec3f& kf : ks) {
      SCOPED_TRACE(symbol + " k = " + std::to_string(kf[0]) + " " + std::to_string(kf[1]) + " " +
                   std::to_string(kf[2]));
      const std::array<double, 3> k{kf[0], kf[1], kf[2]};
      std::set<Rot> little;
      std::vector<std::array<double, 3>> star;
      for (const Rot& r : rotations) {
        const auto v = Times(k, r);
        if (Equivalent(v, k, ops)) little.insert(r);
        bool known = false;
        for (const auto& s : star) known = known || Equivalent(v, s, ops);
        if (!known) star.push_back(v);
      }
      Group_K_Type gk;
      Set_Group_K(kf, g, gk);
      std::set<Rot> ours;
      for (int i = 0; i < gk.Ngk; ++i) ours.insert(g.Operators[gk.P[i]].Rotation);
      EXPECT_EQ(static_cast<int>(ours.size()), gk.Ngk) << "one operator per rotation";
      EXPECT_EQ(ours, little);
      ASSERT_EQ(gk.Nk, static_cast<int>(star.size()));
      EXPECT_EQ(gk.Nk * gk.Ngk, static_cast<int>(rotations.size())) << "the cosets fill the group";
      for (int j = 0; j < gk.Nk; ++j) {
        const std::array<double, 3> arm{gk.Stark[j][0], gk.Stark[j][1], gk.Stark[j][2]};
        int matches = 0;
        for (const auto& s : star) matches += Equivalent(arm, s, ops) ? 1 : 0;
        EXPECT_EQ(matches, 1) << "arm " << j;
        // Every operator of the arm's column sends k onto the arm; the first is its representative.
        EXPECT_EQ(gk.Co[j][0] == -1 ? 0 : gk.Co[j][0], j == 0 ? 0 : gk.P[191 - j]);
        for (int i = j == 0 ? 1 : 0; i < Max_Star_Arms && gk.Co[j][i] >= 0; ++i) {
          const Vec3f v = Hkl_Times_Matrix_Real(kf, g.Operators[gk.Co[j][i]].Rotation);
          EXPECT_TRUE(Is_K_Equivalent(v, gk.Stark[j], std::string(1, g.Lattice_Type)));
        }
      }
      // -k belongs to the star in every centric group, and in an acentric one when some
      // operator (the identity included) sends k onto it.
      bool minus = false;
      for (const auto& s : star) minus = minus || Equivalent(s, {-k[0], -k[1], -k[2]}, ops);
      EXPECT_EQ(gk.Minus_K, minus);
      EXPECT_EQ(gk.K_Equiv_Minus_K, g.Centre_Code == 1 ? minus : Equivalent(k, {-k[0], -k[1], -k[2]}, ops));
    }
  }
}

TEST(PropagationVector, ExtensionByMinusKAndMembership) {
  const Spg_Type g = Group("P 4/m");
  Group_K_Type gk;
  Set_Group_K({0.3f, 0.1f, 0}, g, gk, false);
  ASSERT_FALSE(gk.K_Equiv_Minus_K);
  ASSERT_TRUE(gk.Minus_K);
  // G_k of a general k in the plane z = 0: the identity and the mirror normal to c.
  EXPECT_EQ(gk.Ngk, 2);
  EXPECT_EQ(gk.Nk, 4);
  for (int i = gk.Ngk; i < 2 * gk.Ngk; ++i) {
    ASSERT_GE(gk.P[i], 0);
    const Vec3f v = Hkl_Times_Matrix_Real({0.3f, 0.1f, 0}, g.Operators[gk.P[i]].Rotation);
    EXPECT_TRUE(Is_K_Equivalent(v, {-0.3f, -0.1f, 0}, "P"));
  }
  // The arms keep the images as computed, not brought into a cell of k.
  bool unreduced = false;
  for (int j = 0; j < gk.Nk; ++j) unreduced = unreduced || (gk.Stark[j][0] == -0.3f && gk.Stark[j][1] == -0.1f);
  EXPECT_TRUE(unreduced);
  // Membership compares the images by G_k exactly, not modulo the lattice.
  EXPECT_TRUE(Is_K_In_Star({0.3f, 0.1f, 0}, {0.3f, 0.1f, 0}, gk));
  EXPECT_FALSE(Is_K_In_Star({0.3f, 0.1f, 0}, {1.3f, 0.1f, 0}, gk));
  Group_K_Type plain;
  Set_Group_K({0.3f, 0.1f, 0}, g, plain);
  EXPECT_EQ(plain.P[2], -1) << "no extension without the argument";
  // The little group as a space group: P 4/m and k = (1/2,1/2,0) keep the whole group.
  Set_Group_K({0.5f, 0.5f, 0}, g, gk);
  EXPECT_EQ(gk.Ngk, 8);
  Spg_Type gk_group;
  Set_Group_K_SpaceGroup(gk, gk_group);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
  EXPECT_EQ(gk_group.Multiplicity, 8);
  // In I 4/m m m with k = (0.3, 0, 0) the little group is m m 2 along a, with the centring:
  // its mirrors are products with the inversion and stand after it in the group.
  const Spg_Type body = Group("I 4/m m m");
  Set_Group_K({0.3f, 0, 0}, body, gk);
  EXPECT_EQ(gk.Ngk, 4);
  Set_Group_K_SpaceGroup(gk, gk_group);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
  EXPECT_EQ(gk_group.Multiplicity, 8);
  EXPECT_EQ(gk_group.Lattice_Type, 'I');
}

TEST(PropagationVector, Listing) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_group_k");
  Group_K_Type gk;
  Set_Group_K({0.3f, 0.1f, 0.2f}, Group("P -1"), gk);
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Group_K(gk, 85);
  qs::Close_Unit(85);
  const std::vector<std::string> centric = {
      "",
      "      PROPAGATION VECTOR GROUP INFORMATION",
      "      ====================================",
      "",
      " => The input propagation vector is: K=(  0.3000  0.1000  0.2000 )",
      " =>  K .. IS NOT .. equivalent to -K, the extended little group is G(k,-k) ",
      " => The operators following the k-vectors constitute the co-set decomposition G[Gk]",
      "    The list of equivalent k-vectors are also given on the right of operators.     ",
      " => Numerals of the extended little group operators:  {  1,  0 }",
      " => The star of K is formed by the following   2 vectors:",
      "",
      "",
      "           k_1  = (  0.3000  0.1000  0.2000 )    Op: (  1) x,y,z",
      "",
      "  Eqv. -K: k_2  = ( -0.3000 -0.1000 -0.2000 )    Op: (  2) -x,-y,-z",
      "",
      " => G_k has the following symmetry operators: ",
      "",
      "      1 SYMM(  1) = x,y,z",
  };
  EXPECT_EQ(quellix::testing_support::Read_Unit_Lines(path, 85), centric);

  Set_Group_K({0.3f, 0.1f, 0.2f}, Group("P 2"), gk);
  EXPECT_FALSE(gk.Minus_K);
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Group_K(gk, 85);
  qs::Close_Unit(85);
  const std::vector<std::string> lines = quellix::testing_support::Read_Unit_Lines(path, 85);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[5], " => -K .. IS NOT .. in the star of k, the extended little group is G(k,-k)=G(k) ");
  EXPECT_EQ(lines[8], " => Numerals of the extended little group operators:  {  1}");
  EXPECT_EQ(lines[14], "           k_2  = ( -0.3000  0.1000 -0.2000 )    Op: (  2) -x,y,-z");
  EXPECT_EQ(lines[20], " => The original space group is non-centrosymmetric and K is not equivalent to -K");
  EXPECT_EQ(lines[23], "    to be real values.   ");

  // k = 0 in P 4/m m m: one arm, every operator of the group in G_k, their images listed.
  Set_Group_K({0, 0, 0}, Group("P 4/m m m"), gk);
  EXPECT_EQ(gk.Nk, 1);
  EXPECT_EQ(gk.Ngk, 16);
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Group_K(gk, 85);
  qs::Close_Unit(85);
  const std::vector<std::string> zero = quellix::testing_support::Read_Unit_Lines(path, 85);
  EXPECT_EQ(zero[5], " =>  K .. IS .. equivalent to -K, the extended little group is G(k) ");
  EXPECT_EQ(zero[8].substr(0, 59), " => Numerals of the extended little group operators:  {  1,");
  EXPECT_EQ(zero[8].substr(zero[8].size() - 6), ", 16 }");
  EXPECT_EQ(zero[13].substr(0, 54), "                                                 Op: (");
  EXPECT_NE(zero[13].find("  -> ( "), std::string::npos);
}
