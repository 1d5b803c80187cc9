// Magnetic records: declared defaults, the clearing routines and the error state.
#include <gtest/gtest.h>

#include "magnetic/magnetic_types.h"

using namespace quellix;
using namespace quellix::magnetic;

namespace {

// Checks the starting values of the magnetic records, what the clearing routines reset or keep,
// and the shared error flag with its message. Filled_Group supplies a record with values set, so
// that a field that was reset can be told from one left alone. The error state outlives a single
// test, so the last test resets it before it ends.
Magnetic_Space_Group_Type Filled_Group() {
  Magnetic_Space_Group_Type g;
  g.Shubnikov_Number = 7;
  g.BNS_Number = "2.7";
  g.OG_Number = "2.3.7";
  g.BNS_Symbol = "P-1'";
  g.OG_Symbol = "P-1'";
  g.PG_Symbol = "-1'";
  g.Mag_Type = 3;
  g.Parent_Number = 2;
  g.Parent_Symbol = "P-1";
  g.Standard_Setting = true;
  g.Magnetic_Cell = true;
  g.Moment_Constraints = true;
  g.Parent_Transform = g.Trn_From_Parent = g.Trn_To_Standard = g.Trn_From_Standard = "a,b,c;0,0,0";
  g.Crystal_System = "Triclinic";
  g.Lattice_Symbol = "P";
  g.Num_Lat = 1;
  g.Latt = {Vec3f{}};
  g.Centred = 2;
  g.Num_Ops = 1;
  g.Multip = 2;
  g.Num_Kv = 1;
  g.Kv = {Vec3f{0.5f, 0, 0}};
  g.Symop.resize(2);
  g.MSymop.resize(2);
  g.Symop_Symb = {"x,y,z", "-x,-y,-z"};
  g.MSymop_Symb = {"mx,my,mz", "-mx,-my,-mz"};
  return g;
}

}  // namespace

TEST(MagneticRecords, DeclaredDefaultsAndClearedValuesDiffer) {
  const Magnetic_Space_Group_Type fresh;
  // A fresh record and a cleared one disagree on two flags: Magnetic_Cell starts true but is
  // cleared to false, and MxMyMz_Notation starts false but is cleared to true. Clearing is
  // therefore not the same as assigning a new record.
  EXPECT_TRUE(fresh.Magnetic_Cell);
  EXPECT_FALSE(fresh.MxMyMz_Notation);
  EXPECT_FALSE(fresh.Standard_Setting);
  EXPECT_EQ(fresh.Multip, 0);
  EXPECT_TRUE(fresh.Symop.empty());

  Magnetic_Space_Group_Type g = Filled_Group();
  Clear_Magnetic_Group(g);
  EXPECT_EQ(g.Shubnikov_Number, 0);
  EXPECT_TRUE(g.BNS_Number.empty() && g.OG_Number.empty() && g.BNS_Symbol.empty());
  EXPECT_TRUE(g.OG_Symbol.empty() && g.Parent_Symbol.empty());
  EXPECT_EQ(g.Mag_Type, 0);
  EXPECT_EQ(g.Parent_Number, 0);
  EXPECT_FALSE(g.Standard_Setting);
  EXPECT_TRUE(g.MxMyMz_Notation);
  EXPECT_FALSE(g.Magnetic_Cell);
  EXPECT_FALSE(g.Moment_Constraints);
  EXPECT_TRUE(g.Parent_Transform.empty() && g.Trn_From_Parent.empty());
  EXPECT_TRUE(g.Trn_To_Standard.empty() && g.Trn_From_Standard.empty());
  EXPECT_EQ(g.Multip, 0);
  EXPECT_EQ(g.Num_Kv, 0);
  // What the routine leaves alone: the caller refills these.
  EXPECT_EQ(g.PG_Symbol, "-1'");
  EXPECT_EQ(g.Crystal_System, "Triclinic");
  EXPECT_EQ(g.Num_Lat, 1);
  EXPECT_EQ(g.Num_Ops, 1);
  EXPECT_EQ(g.Centred, 2);
  // Multip is now 0 while the operator list still holds two entries, so code that walks a cleared
  // group must go by the count and not by the size of the list.
  EXPECT_EQ(g.Symop.size(), 2u);
  EXPECT_EQ(g.MSymop_Symb[1], "-mx,-my,-mz");
  EXPECT_EQ(g.Kv.size(), 1u);
}

TEST(MagneticRecords, ClearedKRecordIsAcentricWithOneNullTranslation) {
  Magnetic_Symmetry_K_Type k;
  k.Model_Name = "old";
  k.Num_Irreps = 2;
  k.Irrep_Id[1] = "mGM1";
  k.Num_Lat = 3;
  k.Ltr[0] = {0.5f, 0.5f, 0};
  k.Centred = 2;
  k.MCentred = 2;
  k.Num_Kv = 1;
  k.Kv[0] = {0, 0, 0.5f};
  k.Num_Basis[3] = -2;
  k.Basis_Kind[3][11] = 1;
  // An element deep inside the array, so that a routine clearing just the leading entries would be
  // caught.
  k.Basis[3][47][11][2] = {1, 1};
  k.Symop_Symb = {"x,y,z"};
  Clear_Magnetic_Symmetry_K(k);
  EXPECT_EQ(k.Model_Name, "Unnamed Model");
  EXPECT_EQ(k.Moment_Frame, "Crystal_Frame");
  EXPECT_EQ(k.Lattice, 'P');
  EXPECT_EQ(k.Num_Irreps, 0);
  EXPECT_TRUE(k.Irrep_Id[1].empty());
  // The count falls to 1 and not 0, because the null translation in Ltr[0] counts as a lattice
  // translation.
  EXPECT_EQ(k.Num_Lat, 1);
  EXPECT_EQ(k.Ltr[0], (Vec3f{0, 0, 0}));
  EXPECT_EQ(k.Centred, 1);
  EXPECT_EQ(k.MCentred, 1);
  EXPECT_EQ(k.Num_Kv, 0);
  EXPECT_EQ(k.Kv[0], (Vec3f{0, 0, 0}));
  EXPECT_EQ(k.Num_Basis[3], 0);
  EXPECT_EQ(k.Basis_Kind[3][11], 0);
  EXPECT_EQ(k.Basis[3][47][11][2], std::complex<float>{});
  EXPECT_EQ(k.Symop_Symb.size(), 1u);  // lists stay
}

TEST(MagneticRecords, ErrorStateCutsAtTheBufferLength) {
  // Of the 200 characters the first 150 are kept; the overlong message is cut and the flag is
  // still raised.
  Set_Error_Magnetic(std::string(200, 'x'));
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_EQ(Err_Magnetic_Mess.size(), 150u);
  Reset_Error_Magnetic();
  EXPECT_FALSE(Err_Magnetic);
  EXPECT_TRUE(Err_Magnetic_Mess.empty());
}
