// Similar groups: the operators of a group that stay crystallographic in a new cell.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/setting_text.h"
#include "settings/similar_groups.h"
#include "settings_test_support.h"
#include "spacegroups/operator_text.h"
#include "strings/string_utilities.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3f;
using quellix::Vec3f;
using quellix::settings::similar_SG;
using namespace settings_test;

namespace {

const Mat3f Unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

std::optional<std::string_view> View(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

std::set<std::string> Texts_Of(const qs::Spg_Type& g) {
  std::set<std::string> s;
  for (int k = 0; k < g.Multiplicity; ++k)
    s.insert(qs::Format_Operator_Text(g.Operators[k].Rotation, g.Operators[k].Translation));
  return s;
}

}  // namespace

TEST(SimilarGroups, SingularMatrixLeavesAnEmptyGroup) {
  const qs::Spg_Type g = Group("P 21/c");
  qs::Spg_Type n = g;
  similar_SG(Mat3f{}, {0, 0, 0}, g, n);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Symmetry_Error_Text, "Inversion Matrix Failed on: similar_SG");
  EXPECT_TRUE(n.HM_Symbol.empty());
  EXPECT_EQ(n.Group_Number, 0);
  EXPECT_EQ(n.Multiplicity, 0);
  EXPECT_TRUE(n.Operators.empty());
}

TEST(SimilarGroups, OperatorsKeptInTheNewCell) {
  struct Case {
    const char* name;
    std::string symbol;
    Mat3f matrix;
    Vec3f origin;
    std::optional<std::string> option, lattice;
    std::string crystal_system;  // "-": as built
    int multiplicity;
    char lattice_type;
    std::string hm;  // after identification
  };
  const Mat3f half_a{{{0.5f, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3f primitive_of_c{{{0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {0, 0, 1}}};
  const std::vector<Case> cases = {
      {"identity", "P 21/c", Unit, {0, 0, 0}, std::nullopt, std::nullopt, "-", 4, 'P', "P 1 21/C 1"},
      // The screw carries a translation 1/4 after the shift: out of the monoclinic band
      // 1/2..1/2. The inversion (at 0,0,3/8 of the new cell) stays: no generator is left to
      // make the group monoclinic, and a triclinic one admits any translation.
      {"monoclinic band", "P 21/c", Unit, {0, 0, 0.125f}, std::nullopt, std::nullopt, "-", 2, 'P', "Unknown"},
      // Half the edge a: the four-fold gets entries 2 and 1/2 and is dropped; the axial
      // operations of mmm stay.
      {"entries 2 and 1/2 dropped", "P 4/m m m", half_a, {0, 0, 0}, std::nullopt, std::nullopt, "-", 8, 'P', "P M M M"},
      {"given centring", "P m m m", Unit, {0, 0, 0}, std::nullopt, "I", "-", 16, 'I', "I M M M"},
      {"lower-case centring adds none", "P m m m", Unit, {0, 0, 0}, std::nullopt, "c", "-", 8, 'P', "P M M M"},
      // Without a known crystal system only translations 0 and 1/2 pass: the 41 screw goes,
      // its square, the 21 screw, stays.
      {"unknown crystal system", "P 41", Unit, {0, 0, 0}, std::nullopt, std::nullopt, "", 2, 'P', "P 1 1 21"},
      {"tetragonal band", "P 41", Unit, {0, 0, 0}, std::nullopt, std::nullopt, "-", 4, 'P', "P 41"},
      // In the primitive cell of C 2/m the two-fold exchanges a' and b': a monoclinic generator
      // must keep each axis on itself, so only the inversion is left.
      {"axes exchanged", "C 1 2/m 1", primitive_of_c, {0, 0, 0}, std::nullopt, std::nullopt, "-", 2, 'P', "P -1"},
      {"by columns", "C 1 2/m 1", primitive_of_c, {0, 0, 0}, "IT", std::nullopt, "-", 2, 'P', "P -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qs::Spg_Type g = Group(c.symbol);
    if (c.crystal_system != "-") g.Crystal_System = c.crystal_system;
    qs::Spg_Type n;
    similar_SG(c.matrix, c.origin, g, n, View(c.option), View(c.lattice));
    EXPECT_EQ(n.Multiplicity, c.multiplicity);
    EXPECT_EQ(n.Lattice_Type, c.lattice_type);
    EXPECT_EQ(n.HM_Symbol, c.hm);
    EXPECT_EQ(n.Setting_Type, quellix::settings::Get_Setting_Text(c.matrix, c.origin, View(c.option)));
    if (std::string(c.name) == "monoclinic band") {
      EXPECT_EQ(Texts_Of(n), (std::set<std::string>{"x,y,z", "-x,-y,-z+3/4"}));
    }
  }
}

// A given letter Z names no centrings: the centrings of a group built before do not make the
// inversion's translation a lattice translation.
TEST(SimilarGroups, GivenLetterZUsesWholeCellsOnly) {
  const qs::Spg_Type g = Group("P -1");
  Group("I m m m");  // leaves the body-centring as the module's current lattice
  qs::Spg_Type n;
  similar_SG(Unit, {0.25f, 0.25f, 0.25f}, g, n, std::nullopt, "Z");
  EXPECT_EQ(Texts_Of(n), (std::set<std::string>{"x,y,z", "-x+1/2,-y+1/2,-z+1/2"}));
}

TEST(SimilarGroups, OptionSelectsRowsOrColumns) {
  const qs::Spg_Type g = Group("P 4/m m m");
  const Mat3f m{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  const Mat3f mt{{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}};
  qs::Spg_Type by_columns, by_rows, mixed, lower;
  similar_SG(m, {0, 0, 0}, g, by_columns, "IT");
  similar_SG(m, {0, 0, 0}, g, lower, "it");
  similar_SG(mt, {0, 0, 0}, g, by_rows);
  similar_SG(mt, {0, 0, 0}, g, mixed, "It");
  EXPECT_EQ(Texts_Of(by_columns), Texts_Of(by_rows));
  EXPECT_EQ(Texts_Of(lower), Texts_Of(by_rows));
  EXPECT_EQ(Texts_Of(mixed), Texts_Of(by_rows));
  EXPECT_EQ(by_rows.Lattice_Type, 'C');
}

// Where every operator stays crystallographic in the new cell, the new group is the whole group
// carried into it.
TEST(SimilarGroups, WholeGroupsAgreeWithGemmi) {
  struct Case {
    std::string symbol;
    Mat3f matrix;
    Vec3f origin;
    char lattice;
  };
  const std::vector<Case> cases = {
      {"P 21/c", Unit, {0, 0, 0}, 'P'},
      {"P 21/c", {{{1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}, {0, 0, 0}, 'P'},
      {"P 4/m m m", {{{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'C'},
      {"P n m a", {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}}, {0, 0, 0}, 'P'},
      {"P m -3 m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.5f, 0.5f, 0.5f}, 'P'},
      {"I 4/m m m", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, 'I'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const qs::Spg_Type g = Group(c.symbol);
    qs::Spg_Type n;
    similar_SG(c.matrix, c.origin, g, n);
    EXPECT_EQ(n.Lattice_Type, c.lattice);
    EXPECT_EQ(Set_Of(n), Gemmi_Changed(g, c.matrix, c.origin));
    EXPECT_EQ(std::ssize(Set_Of(n)), n.Multiplicity);
  }
}

// With the identity every operator of a table group passes: the group is built anew from its
// own generators and identified as itself.
TEST(SimilarGroups, IdentityRebuildsEveryTableGroup) {
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    const qs::Spg_Type g = Group(std::to_string(number));
    qs::Spg_Type n;
    similar_SG(Unit, {0, 0, 0}, g, n);
    EXPECT_EQ(Set_Of(n), Set_Of(g));
    EXPECT_EQ(n.Group_Number, number);
    EXPECT_EQ(n.HM_Symbol, quellix::strings::Make_Upper_Case(g.HM_Symbol));
  }
}
