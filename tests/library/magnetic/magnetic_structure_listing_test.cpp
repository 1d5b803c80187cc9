// The listing of a magnetic structure in the propagation-vector description: the lines of the
// symmetry part, the asymmetric unit, the primitive cell and the domains.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/magnetic_structure_listing.h"
#include "metrics/cell.h"
#include "spacegroups/operator_text.h"
#include "system/units.h"

namespace qm = quellix::magnetic;
namespace qs = quellix::system;

namespace {

// The writer works on a unit number, so the text goes through a temporary file and is read back.
// The unit must be closed after writing, because the same number is opened again for reading. Any
// nonzero status from Read_Record ends the loop.
std::vector<std::string> Listing(const qm::Magnetic_Symmetry_K_Type& s, const quellix::atoms::Mag_Atom_List_Type& a,
                                 const qm::Magnetic_Domain_Type* domains = nullptr) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_mag_listing");
  qs::Open_Unit(86, path, {qs::File_Status::Replace, qs::File_Action::Write});
  qm::Write_Magnetic_Structure(86, s, a, domains);
  qs::Close_Unit(86);
  std::vector<std::string> lines;
  qs::Open_Unit(86, path, {qs::File_Status::Old, qs::File_Action::Read});
  for (std::string line; qs::Read_Record(86, line) == 0;) lines.push_back(line);
  qs::Close_Unit(86, true);
  return lines;
}

// The whole line must be equal, blanks included, so expected texts have to carry the exact column
// padding and trailing blanks.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// C-centred, centric, one propagation vector, magnetic matrices: x,y,z and -x,-y,-z with the
// moment matrix of each (the identity for both: a moment is axial).
qm::Magnetic_Symmetry_K_Type Matrix_Model() {
  qm::Magnetic_Symmetry_K_Type s;
  // The record is cleared first, and the fields set below are the ones in which the model differs
  // from the cleared state.
  qm::Clear_Magnetic_Symmetry_K(s);
  s.Lattice = 'C';
  // The count includes the zero translation in Ltr[0], which is why filling starts at Ltr[1] and
  // the listing reports one centring vector.
  s.Num_Lat = 2;
  s.Ltr[1] = {0.5f, 0.5f, 0};
  s.Num_Kv = 1;
  // Twice this vector is (0,0,1), a reciprocal lattice vector, so k and -k are equivalent. That
  // decides whether the asymmetric unit shows the real part alone.
  s.Kv[0] = {0, 0, 0.5f};
  s.Num_Ops = 2;
  s.Num_MSym = 1;
  s.Symop_Symb = {"x,y,z", "-x,-y,-z"};
  s.Symop.resize(2);
  quellix::spacegroups::Parse_Operator_Text("x,y,z", 0, s.Symop[0].Rotation, &s.Symop[0].Translation);
  quellix::spacegroups::Parse_Operator_Text("-x,-y,-z", 0, s.Symop[1].Rotation, &s.Symop[1].Translation);
  // The outer index is the crystallographic operator and the inner one the magnetic operator
  // belonging to it; with Num_MSym at 1 the inner lists have one entry.
  s.MSymop_Symb = {{"mx,my,mz"}, {"mx,my,mz"}};
  const quellix::Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Phases are in fractions of a full turn: 0.25 for the second operator multiplies the Fourier
  // coefficient by i.
  s.MSymop = {{{identity, 0.0f}}, {{identity, 0.25f}}};
  return s;
}

quellix::atoms::Mag_Atom_List_Type One_Atom() {
  quellix::atoms::Mag_Atom_List_Type a;
  // Allocation has to come first, since the lines below write straight into Atom[0].
  quellix::atoms::Allocate_Mag_Atom_List(1, a);
  a.Atom[0].Label = "Fe1";
  a.Atom[0].Sfac_Symbol = "MFE3";
  a.Atom[0].X = {0.1f, 0.2f, 0.3f};
  a.Atom[0].Occ = 1;
  a.Atom[0].N_Sk = 1;
  // Imat holds a number counted from 1, although the array itself is indexed from 0. It names the
  // magnetic matrix or, in the description by basis functions, the representation.
  a.Atom[0].Imat[0] = 1;
  // Rk and Ik together are the complex vector (1, i, 0). Unequal real and imaginary parts make a
  // wrong phase factor visible in the listing.
  a.Atom[0].Rk[0] = {1, 0, 0};
  a.Atom[0].Ik[0] = {0, 1, 0};
  return a;
}

}  // namespace

TEST(MagneticStructureListing, MatrixDescription) {
  qm::Magnetic_Domain_Type domains;
  domains.Num_Domains = 1;
  domains.Population[0] = {0.75f, 0};
  domains.Domain_Matrix[0] = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const std::vector<std::string> lines = Listing(Matrix_Model(), One_Atom(), &domains);
  // The lines are looked up one at a time, so their order is not part of the check. The Latt text
  // has 25 characters, and the 75 blanks fill it up to 100.
  const std::vector<std::string> expected = {
      " => Crystal lattice type: C",
      " => Number of Magnetic operators/Crystallographic operator:  1",
      " => The crystallographic structure is acentric  ",
      " => The magnetic structure is acentric  ",
      " => Propagation vectors # 1 = (  0.0000  0.0000  0.5000 )",
      " => Centring vectors:  1",
      // One vector: its half of a 100-character line.
      std::string(" => Latt( 1): (1/2,1/2,0)") + std::string(75, ' '),
      "    MSYMM( 2, 1): mx,my,mz",
      "   Atom Fe1       MFE3   0.10000   0.20000   0.30000   0.00000   1.00000",
      // 2k is a lattice vector: the real part alone.
      "     Sk( 1) =  (    1.00000    0.00000    0.00000)  -> MagMatrix #   1",
      " =>  Atom Fe1       ( 1) : 0.10000 0.20000 0.30000",
      "     Sk( 1) = 1/2 {(   1.00000   0.00000   0.00000) + i (   0.00000   1.00000   0.00000)}",
      " =>  Atom Fe1       ( 2) :-0.10000-0.20000-0.30000",
      // exp(2 pi i / 4) = i turns (1, i, 0) into (i, -1, 0).
      "     Sk( 1) = 1/2 {(   0.00000  -1.00000   0.00000) + i (   1.00000   0.00000   0.00000)}",
      " => Magnetic S-Domains are present",
      "      Matrix of Magnetic Domain #: 1 -> Population:       0.7500",
      "                      -1   0   0",
  };
  for (const std::string& line : expected) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(Has(lines, line));
  }
  // The operator's symbol always starts in column 50.
  const auto symm =
      std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind(" => SYMM(  2)", 0) == 0; });
  // Must stay an assertion: the next line dereferences the iterator, which would be invalid at the
  // end of the list.
  ASSERT_NE(symm, lines.end());
  // The position counts from 0, so 49 is column 50.
  EXPECT_EQ(symm->find("Symbol: "), 49u);
}

TEST(MagneticStructureListing, BasisFunctionsAndEmptyAtomList) {
  qm::Magnetic_Symmetry_K_Type s = Matrix_Model();
  s.Num_Irreps = 1;
  // A negative count marks complex basis functions, which are listed as a BASR line for the real
  // and a BASI line for the imaginary parts. The size, here 1, is the number of functions.
  s.Num_Basis[0] = -1;
  // Kind 1 makes the coefficient of this function purely imaginary. The coefficient itself is
  // still stored and printed as the real number 2; the factor i enters when Sk is formed.
  s.Basis_Kind[0][0] = 1;
  // The indices are representation, symmetry operator and basis function, followed by the
  // component of the vector.
  s.Basis[0][0][0] = {std::complex<float>(1, 0), std::complex<float>(0, 0.5f), std::complex<float>(0, 0)};
  s.Basis[0][1][0] = {std::complex<float>(-1, 0), std::complex<float>(0, 0), std::complex<float>(0, 0)};
  quellix::atoms::Mag_Atom_List_Type a = One_Atom();
  a.Atom[0].Coef_BasF[0][0] = 2.0f;
  const std::vector<std::string> lines = Listing(s, a);
  EXPECT_TRUE(Has(lines,
                  " => Number of basis functions of Irreducible Representation #  1 : -1  Indicators for "
                  "real(0)/imaginary(1):  1"));
  EXPECT_TRUE(Has(lines, "    BASR( 1, 1):    1.0000   0.0000   0.0000"));
  EXPECT_TRUE(Has(lines, "    BASI( 1, 1):    0.0000   0.5000   0.0000"));
  EXPECT_TRUE(Has(lines, "  Coef_BasF( 1) = 1/2 {(    2.00000)}  exp { -2pi i   0.00000}  -> Irrep #   1"));
  // Coefficient 2 times i (an imaginary basis function) times (1, i/2, 0).
  EXPECT_TRUE(
      Has(lines, "     Sk( 1) = 1/2 {(    0.00000   -1.00000    0.00000) + i (    2.00000    0.00000    0.00000)}"));

  // With no atoms, the line on the magnetic centre and the heading of the asymmetric unit are both
  // left out.
  quellix::atoms::Mag_Atom_List_Type none;
  quellix::atoms::Allocate_Mag_Atom_List(0, none);
  // The domain record is passed without being filled. Its heading still appears, as the last line,
  // with no matrix or population after it.
  qm::Magnetic_Domain_Type domains;
  const std::vector<std::string> empty = Listing(Matrix_Model(), none, &domains);
  EXPECT_FALSE(Has(empty, " => The magnetic structure is acentric  "));
  EXPECT_FALSE(Has(empty, "== Magnetic Asymmetric Unit Data =="));
  EXPECT_EQ(empty.back(), " => Magnetic S-Domains are present");
}

TEST(MagneticStructureListing, FieldInducedMoments) {
  quellix::atoms::Mag_Atom_List_Type a = One_Atom();
  a.Field_Induced = true;
  a.Applied_Field = 2.0f;
  a.Field_Direction = {0, 0, 1};
  // The order is 11, 22, 33, 12, 13, 23, so the third value is the susceptibility along c, the
  // direction of the field.
  a.Atom[0].Chi = {1, 1, 2, 0, 0, 0};
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({4, 4, 4}, {90, 90, 90}, cell);
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_mag_field");
  qs::Open_Unit(87, path, {qs::File_Status::Replace, qs::File_Action::Write});
  // Both listings go into one file before it is closed, so the checks below search the lines of
  // the two together. The cell makes the first one print induced moments.
  qm::Write_Magnetic_Structure(87, Matrix_Model(), a, nullptr, &cell);
  qm::Write_Magnetic_Structure(87, Matrix_Model(), a);  // no cell: matrix form in the primitive cell
  qs::Close_Unit(87);
  std::vector<std::string> lines;
  qs::Open_Unit(87, path, {qs::File_Status::Old, qs::File_Action::Read});
  for (std::string line; qs::Read_Record(87, line) == 0;) lines.push_back(line);
  qs::Close_Unit(87, true);
  // A field of 2 T along c: the induced moment chi H along c, the images reduced into the cell.
  EXPECT_TRUE(Has(lines, "  The magnetic structure is induced by an applied magnetic field of    2.000 Tesla"));
  EXPECT_TRUE(Has(lines,
                  "     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  (   1.00000   1.00000   2.00000"
                  "   0.00000   0.00000   0.00000)"));
  // The inverted position -0.1, -0.2, -0.3 is moved into the cell by adding 1 to each coordinate,
  // giving 0.9, 0.8, 0.7.
  EXPECT_TRUE(Has(lines,
                  " =>  Atom Fe1       ( 2) :    0.90000    0.80000    0.70000   Induced moment: [    0.00000"
                  "    0.00000    1.00000 ]"));
  // The third row of the symmetric matrix built from the six values: Chi13, Chi23, Chi33.
  EXPECT_TRUE(Has(lines, std::string(28, ' ') + "       0.00000       0.00000       2.00000"));
  // The listing without a cell prints the same image unreduced, so both forms of the second
  // position occur in the file.
  EXPECT_TRUE(Has(lines, " =>  Atom Fe1       ( 2) :-0.10000-0.20000-0.30000"));
}
