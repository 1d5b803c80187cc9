// Site multiplicities, site point groups and orbits of atoms against gemmi's operators, the
// operator lines of phases whose operators come from the control file, with the basis vectors
// and the displacement and moment matrices of magnetic phases, and the closing lines of the
// symmetry listing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "setup/site_symmetry.h"
#include "setup_fixture.h"
#include "system/units.h"

#include <gemmi/symmetry.hpp>

namespace tarnvale {
namespace {

std::string Written_To(int unit, const std::string& path) {
  quellix::system::Close_Unit(unit);
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Number of distinct images of x in the cell under gemmi's whole group.
int Gemmi_Multiplicity(const std::string& hm, const std::array<double, 3>& x) {
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(hm);
  std::set<std::array<long, 3>> images;
  for (const gemmi::Op& op : sg->operations()) {
    const std::array<double, 3> y = op.apply_to_xyz(x);
    std::array<long, 3> key{};
    for (int i = 0; i < 3; ++i) {
      double f = y[i] - std::floor(y[i]);
      if (f > 0.99995) f = 0.0;
      key[i] = std::lround(f * 10000.0) % 10000;
    }
    images.insert(key);
  }
  return static_cast<int>(images.size());
}

int Gemmi_Order(const std::string& hm) {
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(hm);
  const gemmi::GroupOps ops = sg->operations();
  return static_cast<int>(ops.sym_ops.size() * ops.cen_ops.size());
}

TEST(SiteSymmetry, MultiplicitiesSiteGroupsAndOrbitsAgreeWithGemmi) {
  struct Case {
    const char* ours;   // our symbol
    const char* gemmi;  // gemmi's name of the same setting
    float x, y, z;
  };
  const Case cases[] = {{"P m -3 m", "P m -3 m", 0, 0, 0},
                        {"P m -3 m", "P m -3 m", 0.5f, 0.5f, 0},
                        {"P m -3 m", "P m -3 m", 0.2f, 0.2f, 0.2f},
                        {"F m -3 m", "F m -3 m", 0.25f, 0.25f, 0.25f},
                        {"I m -3 m", "I m -3 m", 0.25f, 0, 0.5f},
                        {"P 63/m m c", "P 63/m m c", 1.0f / 3, 2.0f / 3, 0.25f},
                        {"P 6/m m m", "P 6/m m m", 0.5f, 0, 0.5f},
                        {"P 21/c", "P 1 21/c 1", 0.1f, 0.2f, 0.3f},
                        {"C 2/m", "C 1 2/m 1", 0, 0.3f, 0},
                        {"P -1", "P -1", 0, 0, 0},
                        {"P -1", "P -1", -0.25f, 0.1f, 0.4f},
                        {"R -3 m", "R -3 m:H", 0, 0, 0.3f},
                        {"F d -3 m", "F d -3 m:2", 0.125f, 0.125f, 0.125f}};
  for (const Case& c : cases) {
    testing::Make_Small_Run();
    PCR.Sym = 1;
    testing::Set_Phase_Symmetry(1, c.ours, 5, 5, 5, 90, 90, 90);
    PCR_Phases[1].Nat = 1;
    PCR_Atom_Type& a = PCR_Atoms[1];
    a = PCR_Atom_Type{};
    a.Atom = "A1";
    a.Atom_Par = {};
    a.Atom_Par[1] = c.x;
    a.Atom_Par[2] = c.y;
    a.Atom_Par[3] = c.z;
    a.Atom_Par[5] = 1.0f;
    const std::string path = quellix::testing_support::Unique_Temp_Path("setup_sym");
    quellix::system::Open_Unit(3, path, {quellix::system::File_Status::Replace});
    List_Site_Symmetry(1, 1);
    const std::string text = Written_To(3, path);
    std::remove(path.c_str());

    const int m = Gemmi_Multiplicity(c.gemmi, {c.x, c.y, c.z});
    const int order = Gemmi_Order(c.gemmi);
    EXPECT_EQ(Setup_State.Site_Multiplicity[1], m) << c.ours << " " << c.x;
    EXPECT_NEAR(Setup_State.Site_Occupation[1], static_cast<float>(order) / static_cast<float>(m), 1e-4f);
    // The site point group lists every operator but the identity; the orbit every image.
    const int site_order = order / m;
    EXPECT_EQ(Count(text, "     Operator "), site_order > 1 ? site_order - 1 : 0) << c.ours << "\n" << text;
    EXPECT_EQ(Count(text, "         A1("), m) << c.ours;
    EXPECT_EQ(Count(text, "general position"), site_order < 2 ? 1 : 0);
    const std::string mult = std::to_string(m);
    EXPECT_NE(text.find("  Multiplicity: " + std::string(3 - mult.size(), ' ') + mult), std::string::npos) << text;
  }
}

TEST(SiteSymmetry, OriginOfTriclinicListsTheInversion) {
  testing::Make_Small_Run();
  PCR.Sym = 1;
  testing::Set_Phase_Symmetry(1, "P -1", 5, 6, 7, 80, 85, 95);
  PCR_Atoms[1] = PCR_Atom_Type{};
  PCR_Atoms[1].Atom = "O1";
  const std::string path = quellix::testing_support::Unique_Temp_Path("setup_sym");
  quellix::system::Open_Unit(3, path, {quellix::system::File_Status::Replace});
  List_Site_Symmetry(1, 1);
  const std::string text = Written_To(3, path);
  std::remove(path.c_str());
  EXPECT_NE(
      text.find("  -> Information on Atom: O1     at position:    0.00000   0.00000   0.00000  Multiplicity:   1"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("     Operator  2:  -x,-y,-z                      -1 0,0,0"), std::string::npos) << text;
  // Sym 0 writes nothing but still keeps the multiplicity.
  PCR.Sym = 0;
  Setup_State.Site_Multiplicity[1] = 0;
  List_Site_Symmetry(1, 1);
  EXPECT_EQ(Setup_State.Site_Multiplicity[1], 1);
}

TEST(SiteSymmetry, OperatorLinesFromTheTwoTables) {
  testing::Make_Small_Run();
  auto& mag = PCR_Phases[1].Magnetic;
  mag.Nsym = 3;
  mag.Sym_Index[1] = 1;
  mag.Sym_Index[2] = -2;
  mag.Sym_Index[3] = 3;
  mag.Sym_Trans[2] = {0.5f, 0, 0.25f};
  const std::string path = quellix::testing_support::Unique_Temp_Path("setup_ops");
  quellix::system::Open_Unit(7, path, {quellix::system::File_Status::Replace});
  mag.Laue = 14;  // cubic table
  Write_Operator_Lines(1, 7);
  mag.Laue = 11;  // hexagonal table: cubic codes give no line
  mag.Sym_Index[1] = 25;
  mag.Sym_Index[2] = -26;
  Write_Operator_Lines(1, 7);
  const std::string text = Written_To(7, path);
  std::remove(path.c_str());
  EXPECT_NE(text.find("   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   2: (26)   m ( x, y, 0) -->     ( x, y,-z) + {  0.5000  0.0000  0.2500}"), std::string::npos)
      << text;
  EXPECT_NE(text.find("   2: (14) -3+ ( 0, 0, z) --> (   y,-x+y,-z)"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "\n"), 5);
}

// The listing of a phase written on unit 7 to a file of the test's own.
std::string Symmetry_Listing(int phase) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("setup_symmetry");
  quellix::system::Open_Unit(7, path, {quellix::system::File_Status::Replace});
  Write_Phase_Symmetry_Info(phase, 7);
  const std::string text = Written_To(7, path);
  std::remove(path.c_str());
  return text;
}

// A magnetic phase given by complex basis functions on hexagonal axes: after each operator the
// real and the imaginary basis vectors of its representation (the phase's representations
// follow those of the phase before it), then the kind of each coefficient.
TEST(SiteSymmetry, BasisFunctionsFollowTheirOperatorWithTheKindOfEachCoefficient) {
  testing::Make_Small_Run();
  PCR.Nph = 2;
  PCR_Phases[1].Magnetic.MagMat = 2;  // two representations of an earlier phase
  PCR_Phase_Type& ph = PCR_Phases[2];
  ph.Jbt = Jbt_Magnetic;
  ph.Isy = Isy_Basis_Functions;
  auto& mag = ph.Magnetic;
  mag.Laue = 11;
  mag.Nsym = 2;
  mag.Cen = 1;
  mag.Sym_Index[1] = 25;
  mag.Sym_Index[2] = 26;
  mag.MagMat = -1;  // one representation, complex
  mag.N_Bas = 2;
  mag.Ci_Imag[1] = 0;
  mag.Ci_Imag[2] = 1;
  Irrep_Basis.Bas_Real(3, 1)[1] = {1.0f, 0.0f, 0.0f};
  Irrep_Basis.Bas_Real(3, 1)[2] = {0.0f, 1.0f, 0.0f};
  Irrep_Basis.Bas_Imag(3, 1)[2] = {0.0f, 0.0f, 0.5f};
  Irrep_Basis.Bas_Real(3, 2)[1] = {-1.0f, 1.0f, 0.0f};
  const std::string text = Symmetry_Listing(2);
  EXPECT_NE(text.find("   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}\n"
                      "   Basis Vectors (Real) : (  1.0000  0.0000  0.0000) (  0.0000  1.0000  0.0000) \n"
                      "   Basis Vectors (Imag) : (  0.0000  0.0000  0.0000) (  0.0000  0.0000  0.5000) \n"
                      "   2: ( 2)  3+ ( 0, 0, z) --> (  -y, x-y, z)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("   Basis Vectors (Real) : ( -1.0000  1.0000  0.0000) (  0.0000  0.0000  0.0000) \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\n\n => Real(0)-Imaginary(1) indicators of basis functions coefficients\n      C1:0    C2:1"),
            std::string::npos)
      << text;
  EXPECT_EQ(Count(text, "Basis Vectors"), 4);
  EXPECT_EQ(text.find("magnetic structure"), std::string::npos) << text;
}

// A modulated phase: after each operator its displacement matrix (" DPhas: ") and its moment
// matrix (" MPhas: ") with their phases; the cubic listing takes the cubic table, the hexagonal
// listing the table a code names (above 24 the hexagonal one) in fields of 19 characters.
TEST(SiteSymmetry, ModulatedPhasesListTheDisplacementAndMomentMatricesOfEachOperator) {
  struct Case {
    int laue, op, displacement, moment;
    const char* lines;
  };
  const Case cases[] = {
      {14, 1, -1, 2,
       "   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
       "      ( 1): (-Dx,-Dy,-Dz) DPhas:       0.2500\n"
       "      ( 1): (-Mx,-My, Mz) MPhas:       0.5000\n"},
      {11, 25, 26, 2,
       "   1: ( 1)   1            --> ( x  ,   y, z) + {  0.0000  0.0000  0.0000}\n"
       "      ( 1): (   -Dy, Dx-Dy, Dz) DPhas:       0.2500\n"
       "      ( 1): (-Mx,-My, Mz)       MPhas:       0.5000\n"},
  };
  for (const Case& c : cases) {
    testing::Make_Small_Run();
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Jbt = Jbt_Modulated;
    ph.Isy = Isy_Operators;
    auto& mag = ph.Magnetic;
    mag.Laue = c.laue;
    mag.Nsym = 1;
    mag.Cen = 1;
    mag.Sym_Index[1] = c.op;
    mag.DepMat = 1;
    mag.MagMat = 1;
    mag.DepMat_Index(1, 1) = c.displacement;
    mag.DepMat_Phase(1, 1) = 0.25f;
    mag.MagMat_Index(1, 1) = c.moment;
    mag.MagMat_Phase(1, 1) = 0.5f;
    const std::string text = Symmetry_Listing(1);
    EXPECT_NE(text.find(c.lines), std::string::npos) << text;
    EXPECT_EQ(text.find("indicators"), std::string::npos);
  }
}

// A centric magnetic group from its symbol with the time reversal of its operators and of its
// centre: the centre's sign says whether the magnetic structure is centrosymmetric; without
// signs nothing is said.
TEST(SiteSymmetry, TheCentresTimeReversalSaysWhetherTheMagneticStructureIsCentrosymmetric) {
  struct Case {
    int centre;
    const char* line;
  };
  for (const Case& c : {Case{-1, "\n\n => The magnetic structure is non-centrosymmetric\n\n"},
                        Case{1, "\n\n => The magnetic structure is centrosymmetric\n\n"}, Case{0, nullptr}}) {
    testing::Make_Small_Run();
    testing::Set_Phase_Symmetry(1, "P -1", 5, 6, 7, 80, 85, 95);
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Jbt = Jbt_Nuclear_Magnetic;
    ph.Isy = Isy_Symbol;
    auto& mag = ph.Magnetic;
    mag.MagMat = 1;
    mag.Time_Rev[1] = c.centre != 0 ? 1 : 0;
    mag.Time_Rev[2] = c.centre;
    mag.MagMat_Index(1, 1) = 1;
    const std::string text = Symmetry_Listing(1);
    EXPECT_NE(text.find("   1: ( 1)   1            -->     ( x, y, z) + {  0.0000  0.0000  0.0000}\n"
                        "      ( 1): ( Mx, My, Mz) MPhas:       0.0000\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(Count(text, "magnetic structure"), c.line != nullptr ? 1 : 0) << text;
    if (c.line != nullptr) {
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace tarnvale
