// The crystal family of magnetic groups read from control-file blocks, and the description fields
// such a block leaves blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_group_family.h"
#include "magnetic/magnetic_pcr.h"

using namespace quellix::magnetic;

namespace {

using Lines = std::vector<std::string>;

// The counts line must agree with what follows: for "12 1 0 1" the rest opens with a heading and
// one anti-centring vector, then come twelve operators. The parser takes the first and last line
// as inclusive indices, hence size minus 1. The error flag is global and is reset before each
// parse.
Magnetic_Space_Group_Type Parse(const std::string& symbol, const std::string& counts, const Lines& rest) {
  Lines b = {symbol + "  <--Magnetic Space Group",
             "Transform to standard: a,b,c;0,0,0",
             "Parent Space Group: P1  IT_number:   1",
             "Transform from Parent: a,b,c;0,0,0",
             "!Nsym Cen N_Clat N_Ant",
             counts};
  b.insert(b.end(), rest.begin(), rest.end());
  Magnetic_Space_Group_Type g;
  Reset_Error_Magnetic();
  Parse_Magnetic_Group_PCR(b, 0, static_cast<int>(b.size()) - 1, g, "pcr", "uvw");
  return g;
}

}  // namespace

// The classes come from the rotation parts alone. Primes, glides and screws drop out, so Pn'ma'
// has point group mmm and P2_1'/c has 2/m. The Laue class adds the inversion, which takes -6m2 to
// 6/mmm and leaves the two centrosymmetric classes as they are.
TEST(MagneticGroupFamily, ClassesOfTheRotationsAndTheBlanksFilled) {
  const struct {
    const char* name;
    Magnetic_Space_Group_Type group;
    const char* crystal_system;
    const char* laue;
    const char* point_group;
    bool hexagonal;
    const char* lattice;
    int type;
  } cases[] = {
      {"Pn'ma'",
       Parse("Pn'ma'  number:  62.448", "4 2 0 0",
             {"1 x,y,z mx,my,mz", "2 -x+1/2,y+1/2,z+1/2 -mx,my,mz", "3 x,-y+1/2,z -mx,my,-mz",
              "4 -x+1/2,-y,z+1/2 mx,my,-mz"}),
       "Orthorhombic", "mmm", "mmm", false, "P", 0},
      {"P_c-6c2",
       Parse("P_c-6c2  number:  188.220", "12 1 0 1",
             {"Anti-Centring vectors", "0 0 0.5", "1 x,y,z mx,my,mz", "2 -y,x-y,z -my,mx-my,mz",
              "3 -x+y,-x,z -mx+my,-mx,mz", "4 x,y,-z+1/2 -mx,-my,mz", "5 -y,x-y,-z+1/2 my,-mx+my,mz",
              "6 -x+y,-x,-z+1/2 mx-my,mx,mz", "7 -y,-x,z+1/2 my,mx,-mz", "8 -x+y,y,z+1/2 mx-my,-my,-mz",
              "9 x,x-y,z+1/2 -mx,-mx+my,-mz", "10 -y,-x,-z -my,-mx,-mz", "11 -x+y,y,-z -mx+my,my,-mz",
              "12 x,x-y,-z mx,mx-my,-mz"}),
       "Hexagonal", "6/mmm", "-6m2", true, "P_c", 4},
      {"P2_1'/c", Parse("P2_1'/c  number:  14.77", "2 2 0 0", {"1 x,y,z mx,my,mz", "2 -x,y+1/2,-z+1/2 mx,-my,mz"}),
       "Monoclinic", "2/m", "2/m", false, "P", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    const Magnetic_Group_Family f = Family_Of_Magnetic_Group(c.group);
    EXPECT_EQ(f.Crystal_System, c.crystal_system);
    EXPECT_EQ(f.Laue_Class, c.laue);
    EXPECT_EQ(f.Point_Group, c.point_group);
    EXPECT_EQ(f.Hexagonal_Axes, c.hexagonal);
    // Completion writes into its argument and the cases are const, so it works on a copy. The
    // blank Crystal_System checked next shows that the value found afterwards was filled in by the
    // completion and not by the parser.
    Magnetic_Space_Group_Type g = c.group;
    EXPECT_TRUE(g.Crystal_System.empty());
    Complete_Magnetic_Group_Description(g);
    EXPECT_EQ(g.Crystal_System, c.crystal_system);
    EXPECT_EQ(g.Lattice_Symbol, c.lattice);
    // The lattice type is the symbol followed by one blank: "P" gives "P " and "P_c" gives "P_c ".
    EXPECT_EQ(g.Lattice_Type, std::string(c.lattice) + " ");
    EXPECT_EQ(g.Mag_Type, c.type);  // as the block gave it
  }
  // The unique axis of the monoclinic group.
  EXPECT_EQ(Family_Of_Magnetic_Group(cases[2].group).Setting_Choice.substr(0, 1), "b");
  // No operators: nothing to tell.
  const Magnetic_Group_Family empty = Family_Of_Magnetic_Group(Magnetic_Space_Group_Type{});
  // A group without operators must leave the fields blank instead of passing for the lowest
  // symmetry.
  EXPECT_TRUE(empty.Crystal_System.empty());
  EXPECT_TRUE(empty.Laue_Class.empty());
}
