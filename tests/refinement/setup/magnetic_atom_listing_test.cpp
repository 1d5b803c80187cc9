// The initial-parameter listing of the atoms of magnetic phases and of the form-factor models of
// nuclear-and-magnetic phases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/magnetic_atom_listing.h"
#include "setup/prepare_refinement.h"
#include "setup/rigid_bodies.h"
#include "base/setup_state.h"

namespace tarnvale::testing {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Index of the first line at or after `from` that begins with the text, or -1.
int Find(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[i].rfind(start, 0) == 0) return i;
  return -1;
}

int Count(const std::vector<std::string>& lines, const std::string& start) {
  int n = 0;
  for (const std::string& l : lines) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

class Magnetic_Atoms_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90, 90, 90);
    PCR_Phases[1].Nat = 1;
    // Parameter k holds 0.01 k (moments, betas, form-factor coefficients, waves); codes 10 k.
    for (int k = 6; k < PCR_Max_Atom_Parameters; ++k) A().Atom_Par[k] = 0.01f * k, A().Atom_Codes[k] = 10.0f * k;
    A().Atom = "Mn1";
    A().Typ = "MMN2";
    A().Mag = 1;
    A().Vek = 2;
    A().Atom_Par[1] = 0.125f, A().Atom_Par[2] = 0.25f, A().Atom_Par[3] = 0.5f, A().Atom_Par[4] = 0.3f,
    A().Atom_Par[5] = 0.5f;
    A().Atom_Codes[1] = 11.0f;
  }
  static PCR_Atom_Type& A() { return PCR_Atoms[Atom_Offset(1) + 1]; }
};

// Each moment model gets its heading and the label of the atom's third line; the first two lines
// hold the position, B, occupancy and P6-P8 with their codes.
TEST_F(Magnetic_Atoms_Test, MomentModelsHeadingsAndLabels) {
  struct Case {
    int jbt, isy, hel;
    const char* second_heading;
    const char* label;
  };
  const Case cases[] = {
      {5, 0, 0,
       " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
       "P9-15->"},
      {-5, 0, 0,
       " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ",
       "P9-15->"},
      {-1, 0, 2,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi",
       "       "},
      {-1, 0, 0,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr",
       " Imm-> "},
      {1, -2, 0,
       " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ",
       "       "},
      {1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr",
       " Imm-> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    PCR_Phases[1].Jbt = c.jbt, PCR_Phases[1].Isy = c.isy, PCR_Phases[1].Hel = c.hel;
    Run_Files files;
    List_Magnetic_Atoms(1);
    const std::vector<std::string> out = Lines(files.Text(7));
    const int head = Find(out, c.second_heading);
    ASSERT_GE(head, 2) << files.Text(7);
    EXPECT_EQ(out[head - 1].rfind(" => Initial parameters", 0), 0u);
    ASSERT_GE(static_cast<int>(out.size()), head + 6);
    EXPECT_EQ(
        out[head + 2],
        " Mn1    MMN2      1   2    0.12500   0.25000   0.50000   0.30000   0.50000   0.06000   0.07000   0.08000");
    EXPECT_EQ(
        out[head + 3],
        "                 Codes:      11.00      0.00      0.00      0.00      0.00     60.00     70.00     80.00");
    // P9, P10, P11, the betas 13-15, then the magnetic phase (12).
    EXPECT_EQ(out[head + 4], std::string(17, ' ') + c.label +
                                 "   0.09000   0.10000   0.11000   0.13000   0.14000   0.15000   0.12000");
    EXPECT_EQ(out[head + 5].substr(0, 24), "                 Codes: ");
  }
  // An atom's vector is marked as used by a magnetic atom only when the atom is magnetic.
  EXPECT_EQ(PCR_Phases[1].Magnetic.Mag_K_Used[2], 1);
  PCR_Phases[1].Magnetic.Mag_K_Used[2] = 0;
  A().Mag = 0;
  {
    Run_Files files;
    List_Magnetic_Atoms(1);
  }
  EXPECT_EQ(PCR_Phases[1].Magnetic.Mag_K_Used[2], 0);
  // Without a vector number the atom uses the first vector.
  A().Mag = 1;
  A().Vek = 0;
  Run_Files files;
  List_Magnetic_Atoms(1);
  EXPECT_EQ(PCR_Phases[1].Magnetic.Mag_K_Used[1], 1);
}

// A nuclear-and-magnetic atom with betas and a multipolar form factor: its lines in order, the
// model's description and frame, and the frame's source listed once when the rotations follow.
TEST_F(Magnetic_Atoms_Test, MultipolarAtomOfANuclearAndMagneticPhase) {
  PCR_Phases[1].Jbt = 10;
  A().Typ = "MULT";
  A().N_t = 5;
  A().Spc = 1;
  PCR_Phases[1].Nat = 3;
  auto other = [](int i, const char* label, float x) {
    PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(1) + i];
    a.Atom = label, a.Typ = "O", a.Atom_Par[1] = x, a.Atom_Par[2] = 0.25f, a.Atom_Par[3] = 0.5f, a.Atom_Par[5] = 1.0f;
  };
  other(2, "O1", 0.125f);
  PCR_Atoms[Atom_Offset(1) + 2].Atom_Par[2] = 0.5f;  // Mn1 -> O1 along b
  other(3, "O2", 0.4f);                              // Mn1 -> O2 along a
  Form_Factor_Records.Multipole_Records[1] = Multipole_Record{};
  Form_Factor_Records.Multipole_Records[1].Neighbour_Frame = true;
  Form_Factor_Records.Multipole_Records[1].Neighbour_Line = "1 2 Mn1 O1 Mn1 O2   ";
  Form_Factor_Records.Multipole_Records[1].Exponents = {0, 4, 4, 4, 4, 4, 6};
  Run_Files files;
  List_Magnetic_Atoms(1);
  Set_Local_Axes_Rotations(1);
  const std::vector<std::string> out = Lines(files.Text(7));
  EXPECT_EQ(Find(out, " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult"),
            2);
  const int first =
      Find(out, " Mn1    MULT      1   2    0.12500   0.25000   0.50000   0.30000   0.50000       5    1");
  ASSERT_GE(first, 0);
  EXPECT_EQ(out[first].size(), 92u);          // I8, 2I5: Icod, Spc, the multiplicity
  EXPECT_EQ(out[first].substr(87), "   24");  // (1/8, 1/4, 1/2): on a mirror of P m -3 m
  const int betas =
      Find(out, "                 Betas:    0.13000   0.14000   0.15000   0.16000   0.17000   0.18000", first);
  EXPECT_EQ(betas, first + 2);
  EXPECT_EQ(Find(out, "                Mag Par "), -1);  // Icod 5: no moment lines
  EXPECT_EQ(Count(out, "                 Formf: "), 5);
  EXPECT_EQ(out[betas + 2],
            "                 Formf:    0.19000   0.20000   0.21000   0.22000   0.23000   0.24000   0.25000");
  const int last_block = Find(out, "                 Formf:    0.47000", betas);
  EXPECT_EQ(last_block, betas + 10);
  EXPECT_EQ(out[last_block + 2], "   Scattering density approximated by multipolar development ");
  const int slater = Find(out, "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):", last_block);
  EXPECT_EQ(slater, last_block + 9);
  EXPECT_EQ(out[slater], "   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  4  4  4  4  4  6");
  EXPECT_EQ(out[slater + 1], "   Local cartesian axes obtained from the following info: ");
  EXPECT_EQ(out[slater + 2], "   -> V1 V2  Atoms 1->4 : 1 2 Mn1 O1 Mn1 O2");
  // The rotations list the matrix, not the frame's source again.
  EXPECT_EQ(Count(out, "   Local cartesian axes obtained"), 1);
  EXPECT_EQ(Count(out, " Local cartesian axes obtained"), 0);
  EXPECT_EQ(Count(out, " => Rotation matrix to local cartesian axis for atom: Mn1     MULT"), 1);
  // Mn1 -> O1 along +y: the first local axis.
  EXPECT_NEAR(Form_Factor_Records.Multipole_Records[1].Rotation[1][0], 1.0f, 1e-6f);
}

// The orbital models and the axis-and-angle frame.
TEST_F(Magnetic_Atoms_Test, OrbitalModelsAndAxisFrames) {
  PCR_Phases[1].Jbt = -10;
  A().N_t = 4;
  A().Spc = 2;
  Form_Factor_Records.Multipole_Records[2] = Multipole_Record{};
  Form_Factor_Records.Multipole_Records[2].Local_Angle = 30.0f;
  Form_Factor_Records.Multipole_Records[2].Local_Axis = {0.0f, 0.0f, 1.0f};
  Form_Factor_Records.Multipole_Records[2].Exponents = {0, 3, 2, 0, 0, 0, 0};
  struct Case {
    const char* key;
    const char* title;
    const char* radial;
  };
  const Case cases[] = {
      {"DIPO", "   Scattering density from a p-orbital (l=1) ", "   Radial Model (n):  3"},
      {"QUAD", "   Scattering density from a d-orbital (l=2) ", "   Radial Model (n):  3"},
      {"HXAP", "   Scattering density from a f-orbital (l=3) ", "   Radial Model (n):  3"},
      {"DISP", "   Scattering density from a hybrid sp-orbital ", "   Radial Model (np, ns):  3  2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    A().Typ = c.key;
    Run_Files files;
    List_Magnetic_Atoms(1);
    const std::vector<std::string> out = Lines(files.Text(7));
    EXPECT_EQ(Count(out, "                 Formf: "), 2);
    EXPECT_EQ(Find(out, "                 Betas: "), -1);
    const int title = Find(out, c.title);
    ASSERT_GE(title, 0);
    const int radial = Find(out, c.radial, title);
    ASSERT_GT(radial, title);
    EXPECT_EQ(out[radial + 1], "   Rotation to local cartesian axes: ");
    EXPECT_EQ(out[radial + 2], "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000");
  }
}

// Symmetry-adapted spherical harmonics: the matrix by rows and the indices of either kind.
TEST_F(Magnetic_Atoms_Test, SphericalHarmonicsBlocks) {
  PCR_Phases[1].Jbt = 10;
  A().Typ = "SASH";
  A().N_t = 4;
  A().Spc = 1;
  SASH_Record& r = Form_Factor_Records.SASH_Records[1];
  r = SASH_Record{};
  r.N_Terms = 2;
  r.Indices[1] = {2, 0, 1};
  r.Indices[2] = {4, 3, -1};
  r.Rotation = {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
  struct Case {
    const char* type;
    const char* indices;
  };
  const Case cases[] = {{"ylmp", "  Indices of ylmp (l,m,p):   2  0  1    4  3 -1"},
                        {"klj ", "  Indices of Klj (l,j):   2  0    4  3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    r.SASH_Type = c.type;
    Run_Files files;
    List_Magnetic_Atoms(1);
    const std::vector<std::string> out = Lines(files.Text(7));
    const int head = Find(out, "  Symmetry Adapted Spherical Harmonics: ");
    ASSERT_GE(head, 0);
    EXPECT_NE(out[head].find("   Number of coefficients:   2"), std::string::npos);
    EXPECT_EQ(out[head + 1], "  Transformation matrix to local cartesian axes: ");
    EXPECT_EQ(out[head + 3], std::string(15, ' ') + "    0.0000    0.0000   -1.0000");
    EXPECT_EQ(out[head + 5], c.indices);
  }
  // No rotation for a SASH atom.
  Run_Files files;
  Set_Local_Axes_Rotations(1);
  EXPECT_EQ(files.Text(7), "");
}

// Atoms with displacement waves: the first matching kind of extra lines, then each wave.
TEST_F(Magnetic_Atoms_Test, DisplacementWaveAtoms) {
  PCR_Phases[1].Jbt = 15;
  A().N_t = 3;
  A().Nki = 2;
  A().Dep[1] = 1, A().Dvek[1] = 1, A().Dep[2] = 2, A().Dvek[2] = 3;
  Run_Files files;
  List_Magnetic_Atoms(1);
  const std::vector<std::string> out = Lines(files.Text(7));
  EXPECT_EQ(Find(out, " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult "),
            2);
  const int first =
      Find(out, " Mn1    MMN2      1   2    0.12500   0.25000   0.50000   0.30000   0.50000   3   2   24");
  ASSERT_GE(first, 0) << ::testing::PrintToString(out);
  EXPECT_EQ(out[first + 2],
            "                Mag Par    0.06000   0.07000   0.08000   0.09000   0.10000   0.11000   0.12000");
  EXPECT_EQ(Find(out, "                 Betas: "), -1);  // Icod 3 takes the moment lines only
  EXPECT_EQ(out[first + 4],
            "                 depla:    0.19000   0.20000   0.21000   0.22000   0.23000   0.24000   0.25000   1   1");
  EXPECT_EQ(out[first + 6].substr(0, 34), "                 depla:    0.26000");
  EXPECT_EQ(out[first + 6].substr(94), "   2   3");
  EXPECT_EQ(Setup_State.Site_Multiplicity[Atom_Offset(1) + 1], 24);
  EXPECT_NEAR(Setup_State.Site_Occupation[Atom_Offset(1) + 1], 0.5f * 48.0f / 24.0f, 1e-5f);
}

// The structural listing of a nuclear phase: betas after the codes of an atom with betas, the two
// form-factor blocks and the spherical-harmonics block after those of a SASH atom, nothing more
// for a plain atom.
TEST_F(Magnetic_Atoms_Test, NuclearAtomsWithBetasAndFormFactors) {
  PCR_Phases[1].Jbt = 0;
  PCR_Phases[1].Nat = 3;
  A().Typ = "SASH";
  A().N_t = -4;
  A().Spc = 1;
  Form_Factor_Records.SASH_Records[1] = SASH_Record{};
  Form_Factor_Records.SASH_Records[1].SASH_Type = "ylmp";
  Form_Factor_Records.SASH_Records[1].N_Terms = 1;
  Form_Factor_Records.SASH_Records[1].Indices[1] = {0, 0, 1};
  for (int i : {2, 3}) {
    PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(1) + i];
    a = A();
    a.Atom = i == 2 ? "O1" : "O2";
    a.Typ = "O";
    a.N_t = i == 2 ? 2 : 0;
  }
  Run_Files files;
  List_Phase_Atoms(1);
  const std::vector<std::string> out = Lines(files.Text(7));
  const int mn = Find(out, " Mn1    SASH");
  const int o1 = Find(out, " O1     O   ");
  const int o2 = Find(out, " O2     O   ");
  ASSERT_GE(mn, 0);
  ASSERT_EQ(o1, mn + 2 + 4 + 6);  // two form-factor pairs, then the head, matrix and indices lines
  EXPECT_EQ(out[mn + 2].substr(0, 34), "                 Formf:    0.19000");
  EXPECT_EQ(out[mn + 6].substr(0, 40), "  Symmetry Adapted Spherical Harmonics: ");
  EXPECT_EQ(out[mn + 11], "  Indices of ylmp (l,m,p):   0  0  1");
  EXPECT_EQ(out[o1 + 2], "                 Betas:    0.13000   0.14000   0.15000   0.16000   0.17000   0.18000");
  EXPECT_EQ(o2, o1 + 4);
  EXPECT_EQ(static_cast<int>(out.size()), o2 + 2);
}

// A phase without atoms gets its heading only.
TEST_F(Magnetic_Atoms_Test, PhaseWithoutAtoms) {
  PCR_Phases[1].Jbt = 1;
  PCR_Phases[1].Nat = 0;
  Run_Files files;
  List_Magnetic_Atoms(1);
  EXPECT_EQ(Lines(files.Text(7)).size(), 4u);  // the blank line and the three heading lines
}

}  // namespace
}  // namespace tarnvale::testing
