// The propagation-vector description of a magnetic space group: every group of the database in
// its magnetic cell turned into the description and back keeps its operators; the modes, their
// refusals and the operator texts.
#include <gtest/gtest.h>

#include <string>

#include "magnetic/magnetic_group_from_k.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_symmetry_from_group.h"
#include "magnetic_test_support.h"

namespace quellix::magnetic {
namespace {

// Sends magnetic groups through the propagation-vector description and back, and checks what each
// conversion mode accepts. The fixture sets TARNVALE once, before the first test, so that lookups
// by number can find the database. One test compares looked-up groups with their round-trip copies
// operator by operator, in the same order. The other builds a two-operator group by hand and
// reuses one output record through successive calls, so the order of those calls matters.
class MagneticSymmetryFromGroup : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quellix::testing_support::Point_Tarnvale_At_Build_Suite(); }
};

TEST_F(MagneticSymmetryFromGroup, EveryDatabaseGroupComesBackWithItsOperators) {
  Magnetic_Space_Group_Type g, back;
  Magnetic_Symmetry_K_Type sym;
  int compared = 0;
  for (int number = 1; number <= 1651; ++number) {
    SCOPED_TRACE("group " + std::to_string(number));
    Lookup_Magnetic_Group(std::to_string(number), "", g);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    // The "mc" mode refuses a group without its magnetic cell, so such groups are passed over
    // instead of failing.
    if (!g.Magnetic_Cell) continue;
    Set_Magnetic_Symmetry_From_Group(g, "mc", sym);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    ASSERT_EQ(sym.Num_Ops, g.Multip);
    EXPECT_EQ(sym.BNS_Symbol, g.BNS_Symbol);
    EXPECT_EQ(sym.Model_Name, "Using the magnetic cell");
    for (int i = 0; i < sym.Num_Ops; ++i) {
      ASSERT_FALSE(sym.Symop_Symb[i].empty()) << i;
      ASSERT_FALSE(sym.MSymop_Symb[i][0].empty()) << i;
    }
    Set_Magnetic_Group_From_Symmetry_K(sym, back);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    ASSERT_EQ(back.Multip, g.Multip);
    for (std::size_t i = 0; i < g.Symop.size(); ++i) {
      EXPECT_EQ(back.Symop[i].Rotation, g.Symop[i].Rotation) << i;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(back.Symop[i].Translation[k], g.Symop[i].Translation[k], 1e-5) << i;
      EXPECT_EQ(back.MSymop[i].Rot, g.MSymop[i].Rot) << i;
    }
    ++compared;
  }
  // Guards the skip above: if lookups stopped giving magnetic cells, the loop would compare
  // nothing and still pass.
  EXPECT_GT(compared, 1000);
}

TEST_F(MagneticSymmetryFromGroup, ModesRefusalsAndMomentTexts) {
  Magnetic_Space_Group_Type g;
  g.Multip = 2;
  g.Symop.resize(2);
  g.Symop[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  g.Symop[1].Rotation = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  g.Symop[1].Translation = {0.0f, 0.5f, 0.0f};
  g.MSymop.resize(2);
  g.MSymop[0].Rot = g.Symop[0].Rotation;
  g.MSymop[1].Rot = g.Symop[1].Rotation;
  g.MSymop_Symb = {"mx,my,mz", "-mx,my,-mz"};
  g.MxMyMz_Notation = true;
  g.Parent_Symbol = "C 2/m";
  g.Trn_From_Parent = "a,b,c;0,0,0";
  Magnetic_Symmetry_K_Type sym;
  // An earlier failure does not stay.
  Set_Error_Magnetic("earlier");
  Set_Magnetic_Symmetry_From_Group(g, "CC", sym);
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(sym.Model_Name, "Using the crystal cell and k-ve");
  EXPECT_EQ(sym.Lattice, 'C');
  EXPECT_EQ(sym.Symop_Symb[1], "-x,y+1/2,-z");
  // The group's "-mx,my,-mz" is rewritten in u,v,w, followed by the phase of the operator.
  EXPECT_EQ(sym.MSymop_Symb[1][0], "-u,v,-w, 0.0");
  EXPECT_EQ(sym.Num_Kv, 1);
  EXPECT_EQ(sym.Num_Lat, 1);

  g.Magnetic_Cell = false;
  // sym still holds the operators of the "CC" call, so a count of 0 afterwards shows that a
  // refusal empties the record.
  Set_Magnetic_Symmetry_From_Group(g, "mc", sym);
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_EQ(Err_Magnetic_Mess, " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!");
  EXPECT_EQ(sym.Num_Ops, 0);
  g.Trn_From_Parent.clear();
  // Without the transformation from the parent this mode is refused too. The mixed case is still
  // recognised, since an unknown mode such as "xx" below raises no error.
  Set_Magnetic_Symmetry_From_Group(g, "cC", sym);
  EXPECT_TRUE(Err_Magnetic);
  // An unknown mode clears the error of the previous call and returns a record without operators.
  Set_Magnetic_Symmetry_From_Group(g, "xx", sym);
  EXPECT_FALSE(Err_Magnetic);
  EXPECT_EQ(sym.Num_Ops, 0);
}

}  // namespace
}  // namespace quellix::magnetic
