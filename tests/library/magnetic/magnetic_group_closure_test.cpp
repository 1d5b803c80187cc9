// Closure of magnetic operator lists read from control-file blocks, and their comparison with a
// reference group.
#include "magnetic/magnetic_group_closure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_pcr.h"
#include "magnetic_test_support.h"

using namespace quellix::magnetic;

namespace {

using Lines = std::vector<std::string>;

Magnetic_Space_Group_Type Parse(const Lines& operators, const std::string& counts, const Lines& vectors = {}) {
  Lines b = {"P_Cmca  number:  64.480  <--Magnetic Space Group",
             "Transform to standard: a,b,c;0,0,0",
             "Parent Space Group: Cmca  IT_number:   64",
             "Transform from Parent: a,b,c;0,0,0",
             "!Nsym Cen N_Clat N_Ant",
             counts};
  b.insert(b.end(), vectors.begin(), vectors.end());
  b.push_back("! Symmetry operators");
  b.insert(b.end(), operators.begin(), operators.end());
  Magnetic_Space_Group_Type g;
  Reset_Error_Magnetic();
  Parse_Magnetic_Group_PCR(b, 0, static_cast<int>(b.size()) - 1, g, "pcr");
  EXPECT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  return g;
}

const Lines Cmca = {"1 x,y,z mx,my,mz", "2 -x,-y+1/2,z+1/2 -mx,-my,mz", "3 -x,y+1/2,-z+1/2 mx,-my,mz",
                    "4 x,-y,-z -mx,my,mz"};

}  // namespace

TEST(MagneticGroupClosure, GroupsAndTheFirstMissingProduct) {
  struct Case {
    const char* name;
    Lines operators;
    std::string counts;
    Lines vectors;
    std::string missing;
  };
  const Case cases[] = {
      {"centred and centrosymmetric", Cmca, "4 2 1 0", {"Centring vectors", "0.5 0.5 0.0"}, ""},
      {"anti-centring",
       {"1 x,y,z mx,my,mz", "2 -x,-y,z -mx,-my,mz"},
       "2 1 0 1",
       {"Anti-Centring vectors", "0 0 0.5"},
       ""},
      // The fourth operator with the wrong time reversal: 2 times 3 is no longer in the list.
      {"wrong time reversal",
       {Cmca[0], Cmca[1], Cmca[2], "4 x,-y,-z mx,-my,-mz"},
       "4 2 1 0",
       {"Centring vectors", "0.5 0.5 0.0"},
       "the product of operators 2 and 3, x,-y,-z -mx,my,mz, is not among them"},
      // A twofold whose square is a translation the lattice does not have.
      {"screw without its translation",
       {"1 x,y,z mx,my,mz", "2 -x,-y,z+1/4 -mx,-my,mz"},
       "2 1 0 0",
       {},
       "the product of operators 2 and 2, x,y,z+1/2 mx,my,mz, is not among them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Missing_Product(Parse(c.operators, c.counts, c.vectors)), c.missing);
  }
}

TEST(MagneticGroupClosure, ComparisonWithAReferenceGroup) {
  const Magnetic_Space_Group_Type g = Parse(Cmca, "4 2 1 0", {"Centring vectors", "0.5 0.5 0.0"});
  EXPECT_EQ(Missing_Operator(g, g), "");
  // The same operators with one time reversal changed in the reference.
  Magnetic_Space_Group_Type other = g;
  for (auto& row : other.MSymop[3].Rot)
    for (int& v : row) v = -v;
  EXPECT_EQ(Missing_Operator(g, other), "x,-y,-z mx,-my,-mz is missing");
  // A subgroup: every one of its operators is there, but the group is larger.
  const Magnetic_Space_Group_Type small = Parse({"1 x,y,z mx,my,mz"}, "1 2 0 0");
  EXPECT_EQ(Missing_Operator(g, small), "the group has 2 operators, the list 16");
}
