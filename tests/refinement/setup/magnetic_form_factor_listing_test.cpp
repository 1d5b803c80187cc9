// The listing of the starting form factors of MPOL and orbital atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "setup/magnetic_form_factor_listing.h"
#include "setup_fixture.h"
#include "sfac/magnetic_form_factors.h"

namespace tarnvale::testing {
namespace {

// Puts three atoms in one phase, a plain O, an MPOL and a DIPO, reads the listing back from unit 7
// and compares the printed numbers with values worked out here from the same coefficients.
TEST(InitialMagneticFormFactors, ListsMpolAndOrbitalAtomsOnly) {
  Make_Small_Run();
  Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90, 90, 90);
  PCR_Phases[1].Nat = 3;
  // The records are global, so each one is reset before record 1 is filled below.
  for (auto& r : Form_Factor_Records.Multipole_Records) r = Multipole_Record{};
  PCR_Atoms[1] = PCR_Atom_Type{};
  PCR_Atoms[1].Atom = "O1";
  PCR_Atoms[1].Typ = "O";
  PCR_Atoms[2] = PCR_Atom_Type{};
  PCR_Atoms[2].Atom = "Fe1";
  PCR_Atoms[2].Typ = "MPOL";
  // Parameters 19 and 20 weight the two radial terms: the expected value below is 1.2 <j0> plus
  // 0.3 s2 <j2>.
  PCR_Atoms[2].Atom_Par[19] = 1.2f;
  PCR_Atoms[2].Atom_Par[20] = 0.3f;
  PCR_Atoms[3] = PCR_Atom_Type{};
  PCR_Atoms[3].Atom = "Cu2";
  PCR_Atoms[3].Typ = "DIPO";
  // Spc is the index of the atom's multipole record, here record 1, filled next.
  PCR_Atoms[3].Spc = 1;
  Form_Factor_Records.Multipole_Records[1].Exponents[2] = 2;  // hydrogen-like 2p
  Form_Factor_Records.Multipole_Records[1].Rotation = quellix::Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  PCR_Atoms[3].Atom_Par[19] = 1.0f;
  PCR_Atoms[3].Atom_Par[23] = 1.0f;  // p_z
  PCR_Atoms[3].Atom_Par[25] = 3.0f;
  // The magnetic species of the MPOL atom: <j0> and <j2> coefficients.
  Species_List_Type& list = Setup_State.Species_Lists[1];
  list.N = 1;
  const float j0[7] = {0.4f, 12.f, 0.5f, 4.f, 0.1f, 1.f, -0.01f}, j2[7] = {1.1f, 9.f, 0.7f, 3.f, 0.2f, 1.f, 0.01f};
  // Coeff counts from 1: <j0> takes places 1 to 7 and <j2> places 8 to 14.
  for (int i = 0; i < 7; ++i) {
    list.Species[1].Coeff[1 + i] = j0[i];
    list.Species[1].Coeff[8 + i] = j2[i];
  }
  // The index -1 leads to Species[1] of the list filled above.
  Mag_Species_Of_Atom(2, 1) = -1;
  Species_Of_Atom(2, 1) = -1;
  Species_Of_Atom(3, 1) = -1;
  Run_Files files;
  List_Initial_Magnetic_Form_Factors(1, 1);
  const std::string text = files.Text(7);
  EXPECT_EQ(text.find("O1"), std::string::npos);
  ASSERT_TRUE(Has_Line(text, " => Initial magnetic form-factor for atom: Fe1     MPOL")) << text;
  ASSERT_TRUE(Has_Line(text, " => Initial magnetic form-factor for atom: Cu2     DIPO")) << text;
  ASSERT_TRUE(Has_Line(
      text, "    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): "));
  // The ten lines of the MPOL atom follow its heading and a blank line.
  std::istringstream in(text.substr(text.find("Fe1     MPOL")));
  std::string line;
  // The search starts inside the heading, so the first read takes the rest of it, the second the
  // line on the 100 values, and the third must be the blank line.
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line, "");
  std::vector<double> values;
  for (int r = 0; r < 10; ++r) {
    std::getline(in, line);
    // Ten rows of 120 characters for 100 values come to twelve characters a value.
    EXPECT_EQ(line.size(), 120u) << line;
    std::istringstream row(line);
    for (double v; row >> v;) values.push_back(v);
  }
  ASSERT_EQ(values.size(), 100u);
  // Three Gaussians in s2, the square of sinTheta/Lambda, plus a constant, taking the seven
  // coefficients in the order they were stored.
  auto J = [](const float* c, double s2) {
    return c[0] * std::exp(-c[1] * s2) + c[2] * std::exp(-c[3] * s2) + c[4] * std::exp(-c[5] * s2) + c[6];
  };
  // Both ends and one inner point: value i belongs to sinTheta/Lambda = 0.01 i, so i = 37 is
  // values[36] with s2 = 0.1369.
  for (int i : {1, 37, 100}) {
    const double s2 = (0.01 * i) * (0.01 * i);
    EXPECT_NEAR(values[i - 1], 0.269542 * (1.2 * J(j0, s2) + 0.3 * s2 * J(j2, s2)), 1e-5) << i;
  }
  // The p_z orbital along its own z axis: Occ (<j0> - 2 <j2>) in magnetic units.
  std::istringstream in2(text.substr(text.find("Cu2     DIPO")));
  // The fourth line is the first row of numbers, whose first value belongs to sinTheta/Lambda =
  // 0.01.
  for (int r = 0; r < 4; ++r) std::getline(in2, line);
  std::istringstream row(line);
  double first = 0;
  row >> first;
  std::array<float, 2> jl{}, djl{};
  // The integrals take 4 pi sinTheta/Lambda, about 0.1257 here, and the 3.0 that the atom holds in
  // parameter 25.
  Radial_Bessel_Integral(2, 1, 2, 3.0f, 4.0f * 3.14159265f * 0.01f, jl, djl);
  EXPECT_NEAR(first, 0.269542 * (jl[0] - 2 * jl[1]), 1e-5);
}

}  // namespace
}  // namespace tarnvale::testing
