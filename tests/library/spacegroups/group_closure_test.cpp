// Closure of generators: lattice, centre, crystal system, reduced list, and whole groups
// compared with gemmi's.
#include "spacegroups/group_closure.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "strings/fixed_text.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

struct Closure_Result {
  int system = 0, centre_code = 0, index = 0, count = 0, generators = 0;
  std::string symbol, letter;
  Vec3f centre{};
  std::vector<Mat3i> rot;
  std::vector<Vec3f> tra;
  bool error = false;
  std::string message;
};

Closure_Result Close(const std::vector<Mat3i>& rot, const std::vector<Vec3f>& tra) {
  Closure_Result r;
  r.rot.assign(qs::Max_Work_Operators, Mat3i{});
  r.tra.assign(qs::Max_Work_Operators, Vec3f{});
  std::copy(rot.begin(), rot.end(), r.rot.begin());
  std::copy(tra.begin(), tra.end(), r.tra.begin());
  r.count = static_cast<int>(rot.size());
  qs::Reset_Error_Symmetry();
  qs::Generate_Group_From_Generators(r.system, r.centre_code, r.index, r.count, r.rot, r.tra, r.symbol, r.centre,
                                     r.generators, r.letter);
  r.error = qs::Symmetry_Error_Flag;
  r.message = qs::Symmetry_Error_Text;
  return r;
}

Closure_Result Close_Texts(const std::vector<std::string>& texts) {
  std::vector<Mat3i> rot;
  std::vector<Vec3f> tra;
  for (const auto& t : texts) {
    Mat3i r{};
    Vec3f v{};
    qs::Parse_Operator_Text(t, 0, r, &v);
    EXPECT_FALSE(qs::Symmetry_Error_Flag) << t;
    rot.push_back(r);
    tra.push_back(v);
  }
  return Close(rot, tra);
}

std::vector<oracle::Op24> Whole_Group(const Closure_Result& r) {
  return oracle::Expand(r.rot, r.tra, r.count, r.centre_code, r.centre, oracle::Current_Centrings());
}

}  // namespace

TEST(GroupClosure, TableOfCases) {
  struct Case {
    std::vector<std::string> gens;
    int index, centre_code, count, system, generators;
    std::string symbol;
  };
  const std::vector<Case> cases = {
      {{"x,y,z"}, 1, 1, 1, 1, 0, "aP"},
      {{}, 1, 1, 1, 1, 0, "aP"},
      {{"-x,-y,-z"}, 1, 2, 1, 1, 0, "aP"},
      {{"-x,-y,z", "-x,-y,z"}, 1, 1, 2, 2, 1, "mP"},
      {{"-x,-y,z+1/2", "-x,-y,z-1/2"}, 1, 1, 2, 2, 1, "mP"},
      {{"-x,-y,z", "x,y,-z"}, 1, 2, 2, 2, 1, "mP"},
      {{"x+1/2,y+1/2,z"}, 4, 1, 1, 1, 0, "aC"},
      {{"x+1/2,y+1/2,z", "x,y+1/2,z+1/2"}, 7, 1, 1, 1, 0, "aF"},
      {{"x+1/2,y,z+1/2"}, 3, 1, 1, 1, 0, "aB"},
      {{"x+2/3,y+1/3,z+1/3"}, 6, 1, 1, 1, 0, "aR"},
      {{"x+1/2,y+1/2,z", "x+2/3,y+1/3,z+1/3"}, 8, 1, 1, 1, 0, "aZ"},
      {{"x,y-1/2,z+1/2"}, 8, 1, 1, 1, 0, "aZ"},
      {{"-y,x,z"}, 1, 1, 4, 4, 1, "tP"},
      {{"-y,x,z", "-x,-y,-z"}, 1, 2, 4, 4, 1, "tP"},
      {{"x+1/2,y+1/2,z", "-x,y,-z+1/2", "-x,-y,-z"}, 4, 2, 2, 2, 1, "mC"},
      {{"x+1/3,y+2/3,z+2/3", "-y,x-y,z", "y,x,-z", "-x,-y,-z"}, 6, 2, 6, 5, 2, "hR"},
      {{"-y,x-y,z", "-x,-y,z+1/2", "y,x,-z", "-x,-y,-z"}, 1, 2, 12, 6, 3, "hP"},
      {{"-y,x-y,z+1/3", "-x,-y,z+1/2", "y,x,-z+1/3"}, 1, 1, 12, 6, 3, "hP"},
      {{"x,y+1/2,z+1/2", "x+1/2,y,z+1/2", "-x+3/4,-y+1/4,z+1/2", "-x+1/4,y+1/2,-z+3/4", "z,x,y", "y+3/4,x+1/4,-z+1/2",
        "-x,-y,-z"},
       7,
       2,
       24,
       7,
       4,
       "cF"},
      // Inversion only through products: P4/m from a fourfold axis and the mirror.
      {{"-y,x,z", "x,y,-z"}, 1, 2, 4, 4, 2, "tP"},
      {{"-y,x,z", "x,y,-z", "-x,-y,-z"}, 1, 2, 4, 4, 2, "tP"},
      // m-3m from the mirror, the threefold and the fourfold: 48 operators modulo nothing.
      {{"x,y,-z", "z,x,y", "-y,x,z"}, 1, 2, 24, 7, 3, "cP"},
      // Translations that differ by a third: their quotient is a centring along c.
      {{"-y,x-y,z+1/3", "-y,x-y,z+2/3"}, 8, 1, 3, 5, 1, "hZ"},
      // Translations that span more than the letter their flags name.
      {{"x+1/2,y+1/2,z+1/2", "x,y+1/2,z+1/2"}, 8, 1, 1, 1, 0, "aZ"},
      // A twofold screw of a quarter: its square is a centring.
      {{"-x,-y,z+1/4"}, 8, 1, 2, 2, 1, "mZ"},
      // Two inversion centres make a centring.
      {{"-x,-y,-z", "-x+1/2,-y+1/2,-z+1/2"}, 5, 2, 1, 1, 0, "aI"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& g : c.gens) label += g + "; ";
    SCOPED_TRACE(label);
    const Closure_Result r = Close_Texts(c.gens);
    EXPECT_FALSE(r.error) << r.message;
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.centre_code, c.centre_code);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.system, c.system);
    EXPECT_EQ(r.generators, c.generators);
    EXPECT_EQ(r.symbol, c.symbol);
    // The reduced list, its inversion products and centring copies never coincide.
    const auto all = Whole_Group(r);
    EXPECT_EQ(oracle::Distinct(all).size(), all.size());
  }
}

TEST(GroupClosure, ListOrderAndTranslations) {
  {
    const Closure_Result r = Close_Texts({"-y,x,z"});
    ASSERT_EQ(r.count, 4);
    EXPECT_EQ(qs::Format_Operator_Text(r.rot[0], r.tra[0]), "x,y,z");
    EXPECT_EQ(qs::Format_Operator_Text(r.rot[1], r.tra[1]), "-y,x,z");
    EXPECT_EQ(qs::Format_Operator_Text(r.rot[2], r.tra[2]), "-x,-y,z");
    EXPECT_EQ(qs::Format_Operator_Text(r.rot[3], r.tra[3]), "y,-x,z");
  }
  {
    const Closure_Result r = Close_Texts({"x-y,x,z+1/6"});
    ASSERT_EQ(r.count, 6);
    std::vector<int> twelfths;
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(r.tra[k][0], 0.0f);
      EXPECT_GE(r.tra[k][2], 0.0f);
      EXPECT_LT(r.tra[k][2], 1.0f);
      twelfths.push_back(static_cast<int>(std::lround(12 * r.tra[k][2])));
    }
    std::sort(twelfths.begin(), twelfths.end());
    EXPECT_EQ(twelfths, (std::vector<int>{0, 2, 4, 6, 8, 10}));
  }
  {
    // The inversion with a translation puts the centre at half of it.
    const Closure_Result r = Close_Texts({"-x+1/2,-y+1/2,-z+1/2"});
    EXPECT_EQ(r.centre_code, 0);
    EXPECT_FLOAT_EQ(r.centre[0], 0.25f);
    EXPECT_FLOAT_EQ(r.centre[2], 0.25f);
    EXPECT_EQ(r.count, 1);
  }
}

namespace {

// Every product of the generators, modulo whole translations, until no new one comes: the
// group they generate, pure translations included, made without the closure under test.
std::vector<oracle::Op24> Every_Product(const std::vector<std::string>& texts) {
  std::vector<oracle::Op24> gens;
  for (const std::string& t : texts) {
    Mat3i r{};
    Vec3f v{};
    qs::Parse_Operator_Text(t, 0, r, &v);
    gens.push_back(oracle::Make(r, v));
  }
  std::set<oracle::Op24> group{oracle::Make(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Vec3f{})};
  std::vector<oracle::Op24> fresh(group.begin(), group.end());
  while (!fresh.empty()) {
    std::vector<oracle::Op24> next;
    for (const auto& a : fresh)
      for (const auto& g : gens)
        if (const auto p = oracle::Multiply(a, g); group.insert(p).second) next.push_back(p);
    fresh = std::move(next);
  }
  return std::vector<oracle::Op24>(group.begin(), group.end());
}

}  // namespace

// Translations in odd 24ths (a mirror at z = 1/16, a glide of c/8, an inversion at a/16) keep
// their grid through the closure: the group is that of every product of the generators.
TEST(GroupClosure, TranslationsInTwentyFourthsKeepTheirGrid) {
  const std::vector<std::vector<std::string>> cases = {
      {"x,y,-z+1/8"},
      {"x,y,-z+0.125"},
      {"x,y,-z+3/8"},
      {"x,y,-z+1/24"},
      {"x,y,-z+5/24"},
      {"x,y,-z+7/8"},
      {"x,y,1/8-z"},
      {"x,y,-z-1/8"},
      {"-x+1/8,-y,-z"},
      {"-x,-y,-z+1/24"},
      {"-x+1/8,-y+1/8,-z+1/8"},
      {"-x+1/8,y,-z"},
      {"-x,y+1/8,-z"},
      {"-y+1/8,x,z"},
      {"x,-y+1/8,z"},
      {"x,-y,z+1/8"},
      {"x+1/8,-y,z"},
      {"x+1/8,y,z"},
      {"-y+7/8,x+1/8,z", "-x+3/4,-y,z"},
      {"x,y,-z+1/12"},
      {"-x+1/4,-y+1/4,-z+1/4"},
  };
  for (const auto& gens : cases) {
    SCOPED_TRACE(gens.front());
    const Closure_Result r = Close_Texts(gens);
    ASSERT_FALSE(r.error) << r.message;
    const auto all = Whole_Group(r);
    EXPECT_EQ(oracle::Distinct(all).size(), all.size());
    EXPECT_EQ(oracle::Distinct(all), Every_Product(gens));
  }
}

TEST(GroupClosure, Failures) {
  // A shear has no finite order: it is refused as no operation of a crystal, named (its table
  // overflowed with " Dimension of Table exceeded (II):    49", which did not say why).
  const Mat3i shear{{{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Closure_Result r = Close({shear}, {Vec3f{0, 0, 0}});
  EXPECT_TRUE(r.error);
  EXPECT_EQ(r.message,
            " The operator x+y,y,z is no crystallographic operation: no power of its rotation part is the identity");
  // Powers of this rotation grow as Fibonacci numbers: no finite order either (a SHELX file with
  // the operators -y,x-y,z and -x+y,x,-z reached it as their product).
  const Mat3i golden{{{-1, 1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const Mat3i three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  for (const auto& gens : std::vector<std::vector<Mat3i>>{{golden}, {three, golden}}) {
    const Closure_Result g = Close(gens, std::vector<Vec3f>(gens.size(), Vec3f{0, 0, 0}));
    EXPECT_TRUE(g.error);
    EXPECT_EQ(g.message.rfind(" The operator -x+y,x,-z is no crystallographic operation", 0), 0u) << g.message;
  }
  // Operators of finite order whose products are not: the overflow says so.
  const Mat3i four{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Closure_Result p = Close({three, four}, {Vec3f{0, 0, 0}, Vec3f{0, 0, 0}});
  EXPECT_TRUE(p.error);
  EXPECT_EQ(p.message.rfind(" Dimension of Table exceeded (II):", 0), 0u) << p.message;
  EXPECT_NE(p.message.find("the products of the operators hold more rotations than any space group"), std::string::npos)
      << p.message;
  // Generators whose products need more than 191 centring vectors.
  const Closure_Result t = Close_Texts({"x+1/12,y,z", "x,y+1/12,z", "x,y,z+1/12"});
  EXPECT_TRUE(t.error);
  EXPECT_LE(qs::Current_Num_Centrings, qs::Max_Centring_Vectors);
}

TEST(GroupClosure, InversionFromProductsGivesP4OverM) {
  const auto group = oracle::Gemmi_Group("-P 4");
  for (const auto& gens : std::vector<std::vector<std::string>>{
           {"-y,x,z", "x,y,-z"}, {"-y,x,z", "x,y,-z", "-x,-y,-z"}, {"x,y,-z", "-y,x,z"}, {"y,-x,-z", "x,y,-z"}}) {
    const Closure_Result r = Close_Texts(gens);
    const auto all = Whole_Group(r);
    EXPECT_EQ(all.size(), 8u);
    EXPECT_TRUE(oracle::Distinct(all) == group);
  }
}

// Generating sets of every tabulated group, scrambled (products of generators in place of
// generators, whole-cell and centring shifts, extra elements, shuffled), close to the group.
TEST(GroupClosure, ScrambledGeneratorsGiveTheGroup) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  std::mt19937 random(20261219);
  for (const auto& entry : quellix::sgtables::Space_Group_Info_Table) {
    const std::string hall(quellix::strings::Trim_Right(entry.Hall_Symbol));
    SCOPED_TRACE(hall);
    const auto group = oracle::Gemmi_Group(hall);
    std::vector<oracle::Op24> gens;
    std::vector<std::array<int, 3>> cen;
    oracle::Gemmi_Generators(hall, gens, cen);
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<oracle::Op24> set = gens;
      for (std::size_t k = 1; k < cen.size(); ++k) {
        oracle::Op24 t;
        t.rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        t.tran = cen[k];
        set.push_back(t);
      }
      std::uniform_int_distribution<std::size_t> pick(0, set.size() - 1);
      for (int mix = 0; mix < 4 && set.size() > 1; ++mix) {
        const std::size_t i = pick(random), j = pick(random);
        if (i != j) set[j] = oracle::Multiply(set[j], set[i]);
      }
      std::uniform_int_distribution<std::size_t> any(0, group.size() - 1);
      for (int extra = 0; extra < trial; ++extra) set.push_back(group[any(random)]);
      std::shuffle(set.begin(), set.end(), random);
      std::vector<Mat3i> rot;
      std::vector<Vec3f> tra;
      for (const auto& op : set) {
        rot.push_back(op.rot);
        tra.push_back({static_cast<float>(op.tran[0]) / 24, static_cast<float>(op.tran[1]) / 24 - 1.0f,
                       static_cast<float>(op.tran[2]) / 24});
      }
      std::string given;
      for (std::size_t k = 0; k < rot.size(); ++k) given += qs::Format_Operator_Text(rot[k], tra[k]) + "  ";
      SCOPED_TRACE(given);
      const Closure_Result r = Close(rot, tra);
      ASSERT_FALSE(r.error) << r.message;
      const auto all = Whole_Group(r);
      EXPECT_EQ(all.size(), group.size());
      EXPECT_TRUE(oracle::Distinct(all) == group);
    }
  }
}
