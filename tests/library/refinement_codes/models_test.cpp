// The reset of codes for every kind of model, and the binding that lets a deletion renumber every
// model sharing the list.
#include <gtest/gtest.h>

#include "fixture.h"
#include "refinement_codes/magnetic_codes.h"
#include "refinement_codes/models.h"
#include "refinement_codes/molecule_codes.h"
#include "refinement_codes/nonatomic_codes.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

struct Models {
  atoms::Atom_List_Type atoms = Make_Atoms({{"O1", {0.1f, 0.2f, 0.3f}}});
  atoms::Mag_Atom_List_Type magnetic;
  magnetic::Magnetic_Domain_Type domains;
  molecules::Molecular_Crystal_Type crystal;
  molecules::Molecule_Type molecule;
  NonAtomic_Parameter_List_Type nonatomic;
  Models() {
    atoms.Atom[0].X_Code = {1, 2, 3}, atoms.Atom[0].X_Multiplier = {1, 1, 1}, atoms.Atom[0].U_Code[5] = 4;
    magnetic.Natoms = 1;
    magnetic.Atom.resize(1);
    magnetic.Atom[0].N_Sk = 1;
    magnetic.Atom[0].Rk_Code[3] = {5, 0, 0};  // a code of a propagation vector beyond N_Sk is cleared too
    magnetic.Atom[0].Coef_BasF_Code[11][0] = 6, magnetic.Atom[0].Coef_BasF_Multiplier[11][0] = 1;
    magnetic.Atom[0].X_Code = {7, 0, 0};  // not a magnetic quantity: left alone
    domains.Num_Domains = 1;
    domains.Pop_Code[0] = {8, 9};  // chirality off: both entries are cleared
    domains.Pop_Multiplier[0] = {1, 1};
    crystal.N_Mol = 1;
    crystal.Mol.resize(1);
    molecules::Allocate_Molecule_Arrays(crystal.Mol[0], 1);
    crystal.Mol[0].S_Code[2][1] = 10, crystal.Mol[0].Atom_Occ_Code[0] = 11;
    molecules::Allocate_Molecule_Arrays(molecule, 2);
    molecule.Centre_Code = {12, 0, 0}, molecule.Atom_Coord_Code[1] = {0, 13, 0}, molecule.L_Code[0] = 14;
    nonatomic.NPar = 1;
    nonatomic.Par.resize(1);
    nonatomic.Par[0].Code = 15, nonatomic.Par[0].Multiplier = 1, nonatomic.Par[0].Value = 3;
  }
};

TEST(ResetRefinementCodes, EachModelGivenIsClearedAndNoOther) {
  Allocate_Refinable_Parameters(4);
  Add_Refinable_Parameter(0, "kept", 0, 0, 0, 0, 0);
  {
    Models m;
    Reset_Refinement_Codes();
    EXPECT_EQ(m.atoms.Atom[0].X_Code, (Vec3i{1, 2, 3}));
  }
  {
    Models m;
    Reset_Refinement_Codes(nullptr, &m.magnetic, &m.domains, nullptr, &m.molecule);
    EXPECT_EQ(m.atoms.Atom[0].X_Code, (Vec3i{1, 2, 3}));
    EXPECT_EQ(m.magnetic.Atom[0].Rk_Code[3], (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.magnetic.Atom[0].Coef_BasF_Code[11][0], 0);
    EXPECT_EQ(m.magnetic.Atom[0].Coef_BasF_Multiplier[11][0], 0);
    EXPECT_EQ(m.magnetic.Atom[0].X_Code[0], 7);
    EXPECT_EQ(m.domains.Pop_Code[0], (std::array<int, 2>{0, 0}));
    EXPECT_EQ(m.domains.Pop_Multiplier[0], (std::array<float, 2>{0, 0}));
    EXPECT_EQ(m.molecule.Centre_Code[0], 0);
    EXPECT_EQ(m.molecule.Atom_Coord_Code[1], (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.molecule.L_Code[0], 0);
    EXPECT_EQ(m.crystal.Mol[0].S_Code[2][1], 10);
    EXPECT_EQ(m.nonatomic.Par[0].Code, 15);
    Release_Bound_Models();
  }
  {
    // A crystal without free atoms has its molecules reset; values stay as they were.
    Models m;
    Reset_Refinement_Codes(&m.atoms, nullptr, nullptr, &m.crystal, nullptr, &m.nonatomic);
    EXPECT_EQ(m.atoms.Atom[0].X_Code, (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.atoms.Atom[0].X_Multiplier, (Vec3f{0, 0, 0}));
    EXPECT_EQ(m.atoms.Atom[0].U_Code[5], 0);
    EXPECT_FLOAT_EQ(m.atoms.Atom[0].X[1], 0.2f);
    EXPECT_EQ(m.crystal.Mol[0].S_Code[2][1], 0);
    EXPECT_EQ(m.crystal.Mol[0].Atom_Occ_Code[0], 0);
    EXPECT_EQ(m.nonatomic.Par[0].Code, 0);
    EXPECT_FLOAT_EQ(m.nonatomic.Par[0].Value, 3);
    Release_Bound_Models();
  }
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 1);
  EXPECT_EQ(Name(1), "kept");
}

TEST(BoundModels, EveryKindFollowsADeletionAndAllocationReleasesThem) {
  Models m;
  Allocate_Refinable_Parameters(20);
  for (int k = 1; k <= 15; ++k) Add_Refinable_Parameter(0, "p" + std::to_string(k), 0, 0, 0, 0, 0);
  Bind_Model(m.atoms), Bind_Model(m.magnetic), Bind_Model(m.domains), Bind_Model(m.crystal), Bind_Model(m.molecule),
      Bind_Model(m.nonatomic);
  // The atoms give up parameter 2: every code above it, in every model, moves down.
  Delete_Code_Atoms(2, m.atoms);
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 14);
  EXPECT_EQ(m.atoms.Atom[0].X_Code, (Vec3i{1, 0, 2}));
  EXPECT_EQ(m.magnetic.Atom[0].Coef_BasF_Code[11][0], 5);
  EXPECT_EQ(m.domains.Pop_Code[0][0], 7);
  EXPECT_EQ(m.crystal.Mol[0].S_Code[2][1], 9);
  EXPECT_EQ(m.molecule.Centre_Code[0], 11);
  EXPECT_EQ(m.nonatomic.Par[0].Code, 14);
  // A model that does not hold the code changes nothing elsewhere.
  Delete_Code_Molecule(1, m.molecule);
  EXPECT_EQ(m.atoms.Atom[0].X_Code[0], 1);
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 14);
  Allocate_Refinable_Parameters(20);
  for (const char* n : {"a", "b", "c"}) Add_Refinable_Parameter(0, n, 0, 0, 0, 0, 0);
  m.atoms.Atom[0].X_Code = {1, 3, 0};
  m.nonatomic.Par[0].Code = 2;
  Delete_Code_NonAtomic(2, m.nonatomic);  // the atoms are no longer bound: they keep their codes
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 2);
  EXPECT_EQ(m.atoms.Atom[0].X_Code, (Vec3i{1, 3, 0}));
}

}  // namespace
