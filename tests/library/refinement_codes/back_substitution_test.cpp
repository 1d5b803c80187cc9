// Putting the parameter vector back into an atom list: values, shifts, deviations, errors.
#include <gtest/gtest.h>

#include "fixture.h"
#include "refinement_codes/back_substitution.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Fe1 on x,x,z of P 42/m n m (x and y share one parameter), O1 with an occupancy tied to Fe1's
// Biso by a factor -0.5, O2 left fixed.
atoms::Atom_List_Type Tied_Atoms() {
  // The x,x,z position of Fe1 lets symmetry tie y to x, while O1 sits on a general position and is
  // touched by the EQUAL line alone.
  const auto g = Group("P 42/m n m");
  auto atoms = Make_Atoms({{"Fe1", {0.3f, 0.3f, 0.2f}}, {"O1", {0.11f, 0.23f, 0.37f}}, {"O2", {0.0f, 0.5f, 0.0f}}});
  Read({"VARY xyz Fe1", "VARY B_Fe1", "EQUAL B_Fe1 Occ_O1 -0.5"}, atoms, g);
  EXPECT_FALSE(Refcodes_Error) << Message();
  // Parameter 1 drives x and y of Fe1, 2 its z, and 3 its Biso together with O1's occupancy. The
  // vectors set in the tests below follow this numbering.
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 3);
  return atoms;
}

// The list is numbered from 1, so element k goes to entry k + 1. Only the size of value bounds the
// loop, so shift and sigma need at least as many elements.
void Set_Vectors(std::vector<float> value, std::vector<float> shift, std::vector<float> sigma) {
  auto& l = Refinable_Parameter_List;
  for (std::size_t k = 0; k < value.size(); ++k) {
    l.Param_Value[k + 1] = value[k];
    l.Param_Shift[k + 1] = shift[k];
    l.Param_Sigma[k + 1] = sigma[k];
  }
}

TEST(VectorToAtoms, ValueModeGivesMultiplierTimesParameter) {
  for (const char* mode : {"V", "v", " v"}) {
    SCOPED_TRACE(mode);
    auto atoms = Tied_Atoms();
    const auto fixed = atoms.Atom[2];
    // The shifts of 9 would show in the results if value mode added them.
    Set_Vectors({0.31f, 0.17f, 2.0f}, {9, 9, 9}, {0.01f, 0.02f, 0.4f});
    Vector_To_Atoms(atoms, mode);
    EXPECT_FALSE(Refcodes_Error);
    const auto& fe = atoms.Atom[0];
    EXPECT_FLOAT_EQ(fe.X[0], 0.31f);
    EXPECT_FLOAT_EQ(fe.X[1], 0.31f);
    EXPECT_FLOAT_EQ(fe.X[2], 0.17f);
    EXPECT_FLOAT_EQ(fe.Biso, 2.0f);
    EXPECT_FLOAT_EQ(fe.X_Std[1], 0.01f);
    EXPECT_FLOAT_EQ(atoms.Atom[1].Occ, -1.0f);
    // The deviation is scaled by the signed multiplier and comes out negative: -0.5 * 0.4 = -0.2.
    EXPECT_FLOAT_EQ(atoms.Atom[1].Occ_Std, -0.2f);
    EXPECT_EQ(atoms.Atom[1].X, (Vec3f{0.11f, 0.23f, 0.37f}));  // fixed quantities keep their values
    EXPECT_EQ(atoms.Atom[2].X, fixed.X);
    EXPECT_EQ(atoms.Atom[2].X_Std, fixed.X_Std);
    // A second call in value mode changes nothing.
    const auto once = atoms.Atom[0];
    Vector_To_Atoms(atoms, mode);
    EXPECT_EQ(atoms.Atom[0].X, once.X);
  }
}

TEST(VectorToAtoms, ShiftsAddUpAndOtherModesWriteDeviationsOnly) {
  // Each call resets the global parameter list, but reading the same lines gives the same codes,
  // so one set of vectors fits both atom lists.
  auto twice = Tied_Atoms();
  auto doubled = Tied_Atoms();
  const auto start = twice.Atom;
  Set_Vectors({0, 0, 0}, {0.01f, -0.02f, 0.1f}, {0.001f, 0.002f, 0.03f});
  Vector_To_Atoms(twice);  // no mode: shifts
  Vector_To_Atoms(twice, "s");
  Set_Vectors({0, 0, 0}, {0.02f, -0.04f, 0.2f}, {0.001f, 0.002f, 0.03f});
  Vector_To_Atoms(doubled, "S");
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(twice.Atom[i].X[k], doubled.Atom[i].X[k], 1e-6);
    EXPECT_NEAR(twice.Atom[i].Biso, doubled.Atom[i].Biso, 1e-6);
    EXPECT_NEAR(twice.Atom[i].Occ, doubled.Atom[i].Occ, 1e-6);
  }
  EXPECT_NEAR(doubled.Atom[0].X[1], start[0].X[1] + 0.02f, 1e-6);
  // The occupancy moves by its multiplier times the shift of the Biso parameter: -0.5 * 0.2 =
  // -0.1.
  EXPECT_NEAR(doubled.Atom[1].Occ, start[1].Occ - 0.1f, 1e-6);

  auto other = Tied_Atoms();
  Set_Vectors({5, 5, 5}, {5, 5, 5}, {0.001f, 0.002f, 0.03f});
  Vector_To_Atoms(other, "x");
  EXPECT_EQ(other.Atom[0].X, start[0].X);
  EXPECT_FLOAT_EQ(other.Atom[0].Biso_Std, 0.03f);
}

TEST(VectorToAtoms, CodeBeyondTheListChangesNothing) {
  auto atoms = Tied_Atoms();
  // The list holds three parameters, so code 4 points past its end. Fe1 keeps its values although
  // its own codes are valid, because the codes are checked before anything is written.
  atoms.Atom[1].X_Code[0] = 4;
  atoms.Atom[1].X_Multiplier[0] = 1;
  const auto before = atoms.Atom;
  Set_Vectors({0.5f, 0.5f, 0.5f}, {0, 0, 0}, {0.1f, 0.1f, 0.1f});
  Vector_To_Atoms(atoms, "V");
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Message(), "Number of Refinable parameters is wrong");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(atoms.Atom[i].X, before[i].X);
    EXPECT_EQ(atoms.Atom[i].X_Std, before[i].X_Std);
  }
  // An atom list without atoms is accepted, and the call clears the error left by the one before.
  atoms::Atom_List_Type empty;
  Vector_To_Atoms(empty, "V");
  EXPECT_FALSE(Refcodes_Error);
}

}  // namespace
