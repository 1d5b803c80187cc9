// The conversions between Cartesian, fractional, spherical and Z-matrix molecules: their
// checks and messages, the records they leave, and their arithmetic on small cases.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "molecules/molecule_conversions.h"
#include "molecules/orientation.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

// A molecule of the given kind whose atom k (from 1) is labelled "Ak", species "C".
Molecule_Type Make(char kind, const std::vector<Vec3f>& coords, bool placed = false) {
  Molecule_Type m;
  // Sizing comes first because the loop below indexes the per-atom arrays. The name and the labels
  // are then written over the leading characters with replace, so whatever padding the allocation
  // gave them stays behind the text.
  Allocate_Molecule_Arrays(m, static_cast<int>(coords.size()));
  m.Name.replace(0, 4, "test");
  m.Coordinates_Type.assign(1, kind);
  m.Angles_Type.assign(1, 'P');
  m.In_Crystal = placed;
  // Centre is filled whether or not the molecule is placed. Later tests rely on this: an unplaced
  // molecule must be refused although it has a centre, and an unplaced conversion must leave these
  // 0.5 values as they are.
  m.Centre = {0.5f, 0.5f, 0.5f};
  for (std::size_t i = 0; i < coords.size(); ++i) {
    const std::string label = std::string(1, 'A').append(std::to_string(i + 1));
    m.Atom_Label[i].replace(0, label.size(), label);
    m.Atom_Species[i][0] = 'C';
    m.Atom_Coord[i] = coords[i];
    m.Atom_Biso[i] = 1.5f;
    m.Atom_Aux_4[i][3] = static_cast<int>(i) + 7;
  }
  return m;
}

// Returns the filled cell by value, so that callers can hold it in a const or static variable
// although the library fills it through an output argument.
metrics::Cell_Type Cell(const Vec3f& lengths, const Vec3f& angles) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}

// The cell is built on the first call and lives until the program ends. The lambdas of
// All_Conversions keep a reference to it after that function has returned, so a cell local to that
// function would leave them dangling. With edges of 10 and right angles a Cartesian offset of 1 is
// a fractional offset of 0.1, which lets expected values be worked out by hand.
const metrics::Cell_Type& Cubic10() {
  static const metrics::Cell_Type cell = Cell({10, 10, 10}, {90, 90, 90});
  return cell;
}

// The tolerance is absolute and applies to one component at a time. The non-fatal check lets all
// three components report, so a swapped pair of axes shows up as two failures.
void Expect_Near(const Vec3f& got, const Vec3f& want, float tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], tol) << "component " << k;
}

// Floats are compared exactly, which suits records that were copied or computed twice by the same
// steps, but not a round trip through another kind. Atom_Biso, In_Crystal and Angles_Type are
// among the fields left out; a test that cares about those has to compare them itself.
bool Same_Record(const Molecule_Type& a, const Molecule_Type& b) {
  return a.Name == b.Name && a.N_Atoms == b.N_Atoms && a.Coordinates_Type == b.Coordinates_Type &&
         a.Atom_Coord == b.Atom_Coord && a.Atom_Conn == b.Atom_Conn && a.Atom_Label == b.Atom_Label &&
         a.Euler_Matrix == b.Euler_Matrix && a.Euler_Matrix_Set == b.Euler_Matrix_Set && a.Centre == b.Centre &&
         a.Connectivity_Set == b.Connectivity_Set && a.Orient_Angles == b.Orient_Angles;
}

// An emptied record has no name as well as no atoms. Make writes "test" into Name, so a record it
// built cannot pass here, even one made with no coordinates.
bool Is_Default(const Molecule_Type& m) { return m.N_Atoms == 0 && m.Atom_Coord.empty() && m.Name.empty(); }

using Conversion = std::function<void(Molecule_Type&, Molecule_Type*)>;

// Gives the conversions one call shape, with or without a cell. A null second argument asks for
// conversion in place. The last character of name is the letter of the kind produced, which a test
// reads back, so a new entry has to keep the "X->Y" form.
struct Named_Conversion {
  std::string name;
  char from;
  Conversion run;
  std::string wrong_kind, no_atoms;
};

// Lists the twelve ordered pairs of the four kinds C, F, S and Z. The expected messages are
// compared whole, and their wording differs from one conversion to the next ("No atoms are
// defined", "Not atoms are defined", "No atoms found"), so they cannot be built from the name.
std::vector<Named_Conversion> All_Conversions() {
  const metrics::Cell_Type& cell = Cubic10();
  return {
      {"F->C", 'F', [&](Molecule_Type& m, Molecule_Type* r) { Fractional_to_Cartesian(m, cell, r); },
       "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
       "Error in Fractional_to_Cartesian: No atoms are defined"},
      {"S->C", 'S', [](Molecule_Type& m, Molecule_Type* r) { Spherical_to_Cartesian(m, r); },
       "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Cartesian: No atoms are defined"},
      {"Z->C", 'Z', [](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Cartesian(m, r); },
       "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
       "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
      {"C->F", 'C', [&](Molecule_Type& m, Molecule_Type* r) { Cartesian_to_Fractional(m, cell, r); },
       "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
      {"S->F", 'S', [&](Molecule_Type& m, Molecule_Type* r) { Spherical_to_Fractional(m, cell, r); },
       "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_Fractional: No atoms are defined"},
      {"Z->F", 'Z', [&](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Fractional(m, cell, r); },
       "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Fractional: No atoms found"},
      {"C->S", 'C', [](Molecule_Type& m, Molecule_Type* r) { Cartesian_to_Spherical(m, r); },
       "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Spherical: No atoms are defined"},
      {"F->S", 'F', [&](Molecule_Type& m, Molecule_Type* r) { Fractional_to_Spherical(m, cell, r); },
       "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Spherical: No atoms are defined"},
      {"Z->S", 'Z', [](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Spherical(m, r); },
       "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
       "Error in Zmatrix_to_Spherical: No atoms found"},
      {"C->Z", 'C', [](Molecule_Type& m, Molecule_Type* r) { Cartesian_to_Zmatrix(m, r); },
       "Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates",
       "Error in Cartesian_to_Zmatrix: Not atoms are defined"},
      {"F->Z", 'F', [&](Molecule_Type& m, Molecule_Type* r) { Fractional_to_Zmatrix(m, cell, r); },
       "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
       "Error in Fractional_to_Zmatrix: No atoms are defined"},
      {"S->Z", 'S', [](Molecule_Type& m, Molecule_Type* r) { Spherical_to_ZMatrix(m, r); },
       "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
       "Error in Spherical_to_ZMatrix: No atoms are defined"},
  };
}

// Four atoms that every kind reads as a sound molecule: as Cartesian or fractional positions,
// as spherical triples and as a Z-matrix with the partners set below.
Molecule_Type Sound(char kind) {
  // The last branch also takes any letter other than C, F or S. The spherical triples are the
  // origin and points 1.5 along x, y and z: (1.5, 90, 90), for example, is (0, 1.5, 0). In all
  // four sets the first three atoms are not on one line, which a Z-matrix frame needs.
  const std::vector<Vec3f> coords =
      kind == 'C' ? std::vector<Vec3f>{{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.4f, 0}, {0.2f, 1.6f, 1.0f}}
      : kind == 'F'
          ? std::vector<Vec3f>{{0.1f, 0.1f, 0.1f}, {0.25f, 0.1f, 0.1f}, {0.25f, 0.24f, 0.1f}, {0.12f, 0.26f, 0.2f}}
      : kind == 'S' ? std::vector<Vec3f>{{0, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, 90}, {1.5f, 0, 0}}
                    : std::vector<Vec3f>{{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 100, 0}, {1.5f, 110, 60}};
  // Placed in the crystal, because the step from Cartesian to fractional refuses a molecule that
  // is not; the composite conversions to F go through that step.
  Molecule_Type m = Make(kind, coords, true);
  // Partners are atom numbers from 1, with 0 for none. The row {1, 2, 3} of atom 4 reads: distance
  // to atom 1, angle at atom 1 towards atom 2, torsion about 1-2 measured from atom 3.
  if (kind == 'Z' || kind == 'S') m.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}};
  // The spherical molecule carries the same partners but is not marked, so the flag, and not the
  // mere presence of numbers, tells whether the connectivity is set.
  m.Connectivity_Set = kind == 'Z';
  return m;
}

}  // namespace

TEST(MoleculeConversions, RefuseWrongKindsAndEmptyMolecules) {
  for (const Named_Conversion& c : All_Conversions()) {
    SCOPED_TRACE(c.name);
    // The lower-case letter and another kind are refused alike; the result record is emptied.
    for (char wrong : {static_cast<char>(c.from + ('a' - 'A')), c.from == 'C' ? 'F' : 'C'}) {
      Molecule_Type m = Sound(c.from);
      m.Coordinates_Type.assign(1, wrong);
      // Copied after the wrong letter was put in, so the later comparison also shows that the
      // refusal left that letter alone.
      const Molecule_Type before = m;
      // Starts as a full molecule. A refusal that merely returned early would leave these four
      // atoms in place and fail the Is_Default check.
      Molecule_Type result = Sound('C');
      c.run(m, &result);
      EXPECT_TRUE(Molecule_Error);
      EXPECT_EQ(Molecule_Error_Message, c.wrong_kind);
      EXPECT_TRUE(Same_Record(m, before));
      EXPECT_TRUE(Is_Default(result));
    }
    Molecule_Type empty;
    Allocate_Molecule_Arrays(empty);
    // The kind is the right one here, so the conversion gets past its test of the letter and
    // reaches the test of the atom count.
    empty.Coordinates_Type.assign(1, c.from);
    // Not placed either, yet C->F must still answer with its message about atoms: the count is
    // tested before the crystal information.
    empty.In_Crystal = false;
    c.run(empty, nullptr);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.no_atoms);
  }
}

TEST(MoleculeConversions, AnEarlierErrorDoesNotSpoilASuccess) {
  for (const Named_Conversion& c : All_Conversions()) {
    SCOPED_TRACE(c.name);
    Molecule_Type m = Sound(c.from);
    const Molecule_Type before = m;
    // Molecule_Error and its message are shared by all the calls. A conversion has to reset them
    // itself, since a caller that tests the flag after a success would otherwise see this old
    // error.
    Set_Molecule_Error("left over from an earlier call");
    Molecule_Type result;
    c.run(m, &result);
    EXPECT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_TRUE(Molecule_Error_Message.empty());
    EXPECT_EQ(result.N_Atoms, 4);
    // The target letter is the end of the name: "S->F" gives "F".
    EXPECT_EQ(result.Coordinates_Type, std::string(1, c.name.back()));
    // Fields no conversion recomputes travel with the record.
    EXPECT_EQ(result.Name, before.Name);
    EXPECT_EQ(result.Atom_Biso, before.Atom_Biso);
    // The input is untouched when a result record is given (a Cartesian input may gain its
    // connectivity on the way to a Z-matrix, nothing else).
    EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
    EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
  }
}

TEST(MoleculeConversions, SphericalAndCartesianTriples) {
  struct Case {
    // A spherical triple is distance, theta from the z axis, phi from the x axis, with angles in
    // degrees. For (2, 60, 30): x = 2 sin 60 cos 30 = 1.5, y = 2 sin 60 sin 30 = 0.866, z = 2 cos
    // 60 = 1.
    Vec3f spherical, cartesian;
  };
  const std::vector<Case> cases = {
      {{2, 60, 30}, {1.5f, 0.8660254f, 1.0f}},
      {{3, 0, 0}, {0, 0, 3}},
      {{2, 180, 0}, {0, 0, -2}},
      {{1, 90, 0}, {1, 0, 0}},
      {{1, 90, 90}, {0, 1, 0}},
      {{1, 90, 180}, {-1, 0, 0}},
      {{1, 90, -90}, {0, -1, 0}},
      {{2, 45, 45}, {1, 1, std::sqrt(2.0f)}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.spherical[0]) + " " + std::to_string(c.spherical[1]) + " " +
                 std::to_string(c.spherical[2]));
    // Converted in place: with no result record, the molecule itself changes its coordinates and
    // its kind letter.
    Molecule_Type s = Make('S', {c.spherical});
    Spherical_to_Cartesian(s);
    ASSERT_FALSE(Molecule_Error);
    EXPECT_EQ(s.Coordinates_Type, "C");
    Expect_Near(s.Atom_Coord[0], c.cartesian, 2e-6f);
    Molecule_Type x = Make('C', {c.cartesian});
    Cartesian_to_Spherical(x);
    ASSERT_FALSE(Molecule_Error);
    EXPECT_EQ(x.Coordinates_Type, "S");
    // The tolerance is wider than on the way out because two of the components are degrees: an
    // error of 1e-6 radian is already about 6e-5 degree. The cases hold triples the inverse can
    // return, with phi 0 on the z axis and all zeros at the origin.
    Expect_Near(x.Atom_Coord[0], c.spherical, 2e-4f);
  }
  // A negative distance mirrors the point through the origin; on the z axis phi does not count.
  Molecule_Type s = Make('S', {{-2, 60, 30}, {3, 0, 77}});
  Spherical_to_Cartesian(s);
  Expect_Near(s.Atom_Coord[0], {-1.5f, -0.8660254f, -1.0f}, 2e-6f);
  Expect_Near(s.Atom_Coord[1], {0, 0, 3}, 2e-6f);
}

TEST(MoleculeConversions, CartesianAndFractionalPlacement) {
  struct Case {
    std::string what;
    char angles_kind;
    Vec3f angles;
    Vec3f cartesian, fractional;
  };
  // Expected values follow from centre + turned position / 10. In "x turned onto y" phi = 90 takes
  // (1, 0, 0) to (0, 1, 0), giving (0.5, 0.6, 0.5). In "z turned onto x" theta = 90 takes (0, 0,
  // 1) to (1, 0, 0), giving (0.6, 0.5, 0.5).
  const std::vector<Case> cases = {
      {"polar identity", 'P', {0, 0, 0}, {1, 2, 3}, {0.6f, 0.7f, 0.8f}},
      {"Euler identity", 'E', {0, 0, 0}, {1, 2, 3}, {0.6f, 0.7f, 0.8f}},
      {"x turned onto y", 'P', {90, 0, 0}, {1, 0, 0}, {0.5f, 0.6f, 0.5f}},
      {"z turned onto x", 'P', {0, 90, 0}, {0, 0, 1}, {0.6f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = Make('C', {c.cartesian}, true);
    m.Angles_Type.assign(1, c.angles_kind);
    m.Orient_Angles = c.angles;
    Molecule_Type f;
    Cartesian_to_Fractional(m, Cubic10(), &f);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    Expect_Near(f.Atom_Coord[0], c.fractional, 1e-6f);
    EXPECT_TRUE(f.Euler_Matrix_Set);
    EXPECT_FALSE(m.Euler_Matrix_Set);  // the input keeps its own flag
    Fractional_to_Cartesian(f, Cubic10());
    ASSERT_FALSE(Molecule_Error);
    // Going back multiplies by the cell edge, so the rounding of a fractional value near 0.6 grows
    // tenfold; hence the wider tolerance than for the fractional result.
    Expect_Near(f.Atom_Coord[0], c.cartesian, 2e-6f);
    EXPECT_EQ(f.Centre, m.Centre);
    EXPECT_EQ(f.Orient_Angles, m.Orient_Angles);
  }
  // A stored matrix marked set is used even when the angles say otherwise.
  Molecule_Type m = Make('C', {{1, 0, 0}}, true);
  // These angles would turn x onto y and give (0.5, 0.6, 0.5). The identity matrix stored below
  // gives (0.6, 0.5, 0.5), so the expected value tells which of the two was used. Code that
  // changes the angles must therefore also renew the matrix or clear its flag.
  m.Orient_Angles = {90, 0, 0};
  m.Euler_Matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Euler_Matrix_Set = true;
  Cartesian_to_Fractional(m, Cubic10());
  Expect_Near(m.Atom_Coord[0], {0.6f, 0.5f, 0.5f}, 1e-6f);

  // Make has filled Centre here too, so a centre alone does not count as crystal information;
  // In_Crystal has to be set.
  Molecule_Type unplaced = Make('C', {{1, 0, 0}}, false);
  Cartesian_to_Fractional(unplaced, Cubic10());
  EXPECT_EQ(Molecule_Error_Message, "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
}

TEST(MoleculeConversions, UnplacedFractionalMoleculeTakesTheFrameOfItsFirstAtoms) {
  Molecule_Type m = Make('F', {{0.2f, 0.2f, 0.2f}, {0.3f, 0.25f, 0.2f}, {0.25f, 0.3f, 0.3f}, {0.1f, 0.1f, 0.15f}});
  // No angle of this cell is 90 degrees and no two edges are equal, so a conversion that scaled
  // the axes without regard to the angles would get the distances below wrong.
  const metrics::Cell_Type cell = Cell({6, 7, 8}, {80, 100, 110});
  Molecule_Type c;
  Fractional_to_Cartesian(m, cell, &c);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  // The frame is fixed by three atoms: atom 1 is the origin, atom 2 lies on the positive x axis,
  // and atom 3 lies in the xy-plane on the side of positive y. The signs matter as much as the
  // zeros, since without them the frame could still be turned by 180 degrees about an axis.
  Expect_Near(c.Atom_Coord[0], {0, 0, 0}, 1e-6f);
  EXPECT_GT(c.Atom_Coord[1][0], 0.0f);
  EXPECT_NEAR(c.Atom_Coord[1][1], 0.0f, 1e-6f);
  EXPECT_NEAR(c.Atom_Coord[1][2], 0.0f, 1e-6f);
  EXPECT_GT(c.Atom_Coord[2][1], 0.0f);
  EXPECT_NEAR(c.Atom_Coord[2][2], 0.0f, 1e-6f);
  EXPECT_EQ(c.Centre, m.Centre);
  // Distances are those of the crystal.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < i; ++j) {
      Vec3f df{}, dc{};
      for (int k = 0; k < 3; ++k) df[k] = m.Atom_Coord[i][k] - m.Atom_Coord[j][k];
      // Both sums are squared lengths until the roots are taken in the comparison. The crystal one
      // turns the fractional difference into orthogonal components with Cr_Orth_cel, row k giving
      // component k; the molecular one uses the converted coordinates directly. The matching
      // lengths show that the change of frame did not stretch the molecule.
      float crystal = 0, molecule = 0;
      for (int k = 0; k < 3; ++k) {
        float s = 0;
        for (int l = 0; l < 3; ++l) s += cell.Cr_Orth_cel[k][l] * df[l];
        crystal += s * s;
        dc[k] = c.Atom_Coord[i][k] - c.Atom_Coord[j][k];
        molecule += dc[k] * dc[k];
      }
      EXPECT_NEAR(std::sqrt(molecule), std::sqrt(crystal), 2e-6f);
    }
  // Coincident first atoms have no frame: refused, the input kept.
  Molecule_Type same = Make('F', {{0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, {0.25f, 0.3f, 0.3f}});
  Fractional_to_Cartesian(same, cell);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(same.Coordinates_Type, "F");
}

TEST(MoleculeConversions, ZmatrixToCartesian) {
  struct Case {
    std::string what;
    std::vector<Vec3f> z;
    std::vector<Vec3i> conn;
    std::vector<Vec3f> x;
  };
  // Atom 1 is the origin, atom 2 lies at its distance along x, and atom 3 lies in the xy-plane, so
  // the entries they do not need are ignored; the 9s, 5s and 7s in the first case are filler to
  // show it. An atom 3 at distance 1.5 and angle 90 lands on (0, 1.5, 0) from atom 1, but on (1,
  // 1.5, 0) from atom 2.
  const std::vector<Case> cases = {
      {"atom 3 on atom 1",
       {{9, 9, 9}, {1, 9, 9}, {1.5f, 90, 9}},
       {{5, 5, 5}, {7, 7, 7}, {1, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {0, 1.5f, 0}}},
      {"atom 3 on atom 2",
       {{0, 0, 0}, {1, 0, 0}, {1.5f, 90, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1.5f, 0}}},
      {"any other partner of atom 3 means atom 2",
       {{0, 0, 0}, {1, 0, 0}, {1.5f, 90, 0}},
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1.5f, 0}}},
      {"torsions about 1-2",
       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, 90}, {1, 90, -90}, {1, 90, 0}, {1, 90, 180}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}}},
      {"two atoms", {{0, 0, 0}, {1.2f, 50, 60}}, {{0, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {1.2f, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = Make('Z', c.z);
    m.Atom_Conn = c.conn;
    Molecule_Type x;
    Zmatrix_to_Cartesian(m, &x);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(m.Coordinates_Type, "Z");
    EXPECT_EQ(x.Coordinates_Type, "C");
    for (std::size_t i = 0; i < c.x.size(); ++i) Expect_Near(x.Atom_Coord[i], c.x[i], 2e-6f);
    // Starts at the fourth atom, because the rows of the first three may hold filler and are not
    // promised to come through unchanged.
    for (std::size_t i = 3; i < c.conn.size(); ++i) EXPECT_EQ(x.Atom_Conn[i], c.conn[i]);
  }
}

TEST(MoleculeConversions, ZmatrixPartnersMustBePlacedAtomsAndSpanAFrame) {
  struct Case {
    std::string what;
    Vec3i conn4;
    Vec3f z4;
    std::string message;
  };
  // Two different refusals: the first is for a partner number that cannot be used at all, the
  // second for partners that are usable but whose positions give no plane to measure a torsion
  // from.
  const std::string wrong = "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4";
  const std::string flat = "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4";
  const std::vector<Case> cases = {
      {"partner is the atom itself", {4, 2, 1}, {1, 90, 90}, wrong},
      {"partner comes later and is still to be placed", {1, 2, 5}, {1, 90, 90}, wrong},
      {"partner beyond the molecule", {1, 2, 9}, {1, 90, 90}, wrong},
      {"negative partner", {1, -2, 3}, {1, 90, 90}, wrong},
      {"N1 equals N2", {2, 2, 1}, {1, 90, 90}, flat},
      {"collinear partners", {1, 2, 3}, {1, 90, 90}, flat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Atom 3 lies on the x axis beyond atom 2, so atoms 1, 2, 3 are collinear.
    Molecule_Type m = Make('Z', {{0, 0, 0}, {1, 0, 0}, {1, 180, 0}, c.z4, {1, 90, 0}});
    // Atom 5 has all its partners, so it still waits to be placed when atom 4 asks for it. A later
    // atom with a zero partner would be acceptable, since its position is known from the start. In
    // the collinear case atom 5 has the same partners as atom 4, but the message names the first
    // atom that fails.
    m.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, c.conn4, {1, 2, 3}};
    const Molecule_Type before = m;
    Molecule_Type x = Make('C', {{1, 1, 1}});
    Zmatrix_to_Cartesian(m, &x);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.message);
    EXPECT_TRUE(Same_Record(m, before));
    EXPECT_TRUE(Is_Default(x));
    // The same call in place: the molecule is its own output here, so positions already worked out
    // for atoms 1 to 3 must not have been written into it when atom 4 fails.
    Zmatrix_to_Cartesian(m);
    EXPECT_TRUE(Same_Record(m, before));
  }
}

// From the fourth atom on, a zero partner leaves the atom where its stored triple puts it, with
// its partners; such an atom, earlier or later in the list, is a partner like a placed one.
TEST(MoleculeConversions, ZmatrixAtomsWithAZeroPartnerKeepTheirTriple) {
  struct Case {
    std::string what;
    std::vector<Vec3f> z;
    std::vector<Vec3i> conn;
    // For an atom with a zero partner the expected position equals its row of z, number by number:
    // (1, 90, 90) stays the point x = 1, y = 90, z = 90 and is not read as a distance and two
    // angles.
    std::vector<Vec3f> x;
  };
  // Atoms 1 to 3 at (0, 0, 0), (1, 0, 0), (1, 1, 0).
  const std::vector<Case> cases = {
      {"zero third partner",
       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, 90}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 90, 90}}},
      {"all partners zero",
       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {0.5f, -2, 3}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 0, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, -2, 3}}},
      // Atom 5 keeps (0, 0, 2): atom 4 bonded to atom 1, at 90 degrees to 1-2, cis to atom 5.
      {"a later atom that keeps its triple",
       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {1, 90, 0}, {0, 0, 2}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 5}, {0, 3, 1}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1}, {0, 0, 2}}},
      // Atom 4 kept at (0, 0, 3) is the third partner of atom 5: trans to it, 1 from atom 1.
      {"an earlier atom that keeps its triple",
       {{0, 0, 0}, {1, 0, 0}, {1, 90, 0}, {0, 0, 3}, {1, 90, 180}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}, {1, 2, 4}},
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 3}, {0, 0, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = Make('Z', c.z);
    m.Atom_Conn = c.conn;
    Molecule_Type x;
    Zmatrix_to_Cartesian(m, &x);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(x.Coordinates_Type, "C");
    for (std::size_t i = 0; i < c.x.size(); ++i) Expect_Near(x.Atom_Coord[i], c.x[i], 2e-6f);
    for (std::size_t i = 3; i < c.conn.size(); ++i) EXPECT_EQ(x.Atom_Conn[i], c.conn[i]);
  }
}

TEST(MoleculeConversions, CartesianToZmatrixExamples) {
  struct Case {
    std::string what;
    std::vector<Vec3f> x;
    std::vector<Vec3i> conn;
    std::vector<Vec3f> z;
  };
  // No connectivity is given, so the conversion picks the partners. In the second case atom 3 is
  // 1.2 from atom 1 and about 1.56 from atom 2, hence the row {1, 2, 0}; in the square chain it is
  // nearer to atom 2 and gets {2, 1, 0}. The coordinates already stand in the frame of their first
  // three atoms, which is why the way back can be compared with them directly.
  const std::vector<Case> cases = {
      {"square chain",
       {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 1.5f}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}},
       {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 90, 0}, {1.5f, 90, -90}}},
      {"atom 3 nearer to atom 1",
       {{0, 0, 0}, {1, 0, 0}, {0, 1.2f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}},
       {{0, 0, 0}, {1, 0, 0}, {1.2f, 90, 0}}},
      {"planar zig-zag: 180, never -180",
       {{0, 0, 0}, {1.5f, 0, 0}, {2.25f, 1.299038f, 0}, {3.75f, 1.299038f, 0}},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}},
       {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 120, 0}, {1.5f, 120, 180}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = Make('C', c.x);
    Molecule_Type z;
    Cartesian_to_Zmatrix(m, &z);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_TRUE(m.Connectivity_Set);  // built on the input
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_EQ(z.Coordinates_Type, "Z");
    EXPECT_EQ(z.Atom_Conn, c.conn);
    for (std::size_t i = 0; i < c.z.size(); ++i) Expect_Near(z.Atom_Coord[i], c.z[i], 2e-4f);
    // And back: the molecule in its own frame.
    Zmatrix_to_Cartesian(z);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    for (std::size_t i = 0; i < c.x.size(); ++i) Expect_Near(z.Atom_Coord[i], c.x[i], 4e-6f);
  }
}

TEST(MoleculeConversions, CartesianToZmatrixFailures) {
  struct Case {
    std::string what;
    Molecule_Type m;
    std::string message;
  };
  Molecule_Type two = Make('C', {{0, 0, 0}, {1, 0, 0}});
  Molecule_Type far = Make('C', {{0.01f, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}}, true);
  // Atom 1 is off the origin by 0.002 at most in a component and is accepted, while the 0.01 of
  // the molecule before it is refused. The limit for a placed molecule without a cell lies between
  // the two.
  Molecule_Type near = Make('C', {{0.002f, 0.001f, 0.0015f}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}}, true);
  Molecule_Type zero_partner = Make('C', {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {1.5f, 1.5f, 1.5f}, {0, 0, 1.5f}});
  // With the flag set the conversion takes the partners as given and does not work them out. The
  // zero in the row of atom 5 is then an error, unlike in the opposite direction, where such an
  // atom keeps its triple.
  zero_partner.Connectivity_Set = true;
  zero_partner.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {1, 0, 3}};
  Molecule_Type coincident = Make('C', {{1, 1, 1}, {1, 1, 1}, {1.5f, 1.5f, 0}});
  // Atoms 1 and 2 at the same point leave no direction for the x axis, so the message names atom 2
  // and not atom 3, whose partners they are.
  coincident.Connectivity_Set = true;
  coincident.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}};
  // The origin test comes before the test of the partners.
  Molecule_Type bad_far = Make('C', {{0.01f, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3, 3, 3}}, true);
  bad_far.Connectivity_Set = true;
  bad_far.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {0, 0, 0}};
  const std::vector<Case> cases = {
      {"two atoms", two, "Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"placed, no cell, atom 1 away from the origin", far,
       "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided"},
      {"origin test first", bad_far,
       "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided"},
      {"zero partner", zero_partner, "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: A5"},
      {"atoms 1 and 2 coincide", coincident,
       "Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: A2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy, because the conversion takes its input by non-const reference and may write the
    // connectivity into it. That is also why the kind and the coordinates are compared below and
    // not the whole record.
    Molecule_Type m = c.m;
    Molecule_Type z = Make('S', {{1, 1, 1}});
    Cartesian_to_Zmatrix(m, &z);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.message);
    EXPECT_TRUE(Is_Default(z));
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_EQ(m.Atom_Coord, c.m.Atom_Coord);
  }
  // Unplaced, atom 1 anywhere, no cell: converted, placement fields untouched.
  Molecule_Type loose = Make('C', {{5, 6, 7}, {6.5f, 6, 7}, {6.5f, 7.5f, 7}});
  loose.Orient_Angles = {1, 2, 3};
  Cartesian_to_Zmatrix(loose);
  EXPECT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(loose.Centre, (Vec3f{0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(loose.Orient_Angles, (Vec3f{1, 2, 3}));
  EXPECT_FALSE(loose.Euler_Matrix_Set);
  // Within the tolerance of the origin: accepted, Centre unchanged.
  Cartesian_to_Zmatrix(near);
  EXPECT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(near.Centre, (Vec3f{0.5f, 0.5f, 0.5f}));
}

TEST(MoleculeConversions, PlacedZmatrixKeepsItsPlaceInTheCrystal) {
  // Atom 2 lies at -30 degrees in the xy-plane: the Z-matrix frame is Rz(-30), whose polar
  // angles fix only phi + chi, and that as an arc cosine without its sign.
  const metrics::Cell_Type cell = Cell({7.1f, 8.3f, 9.2f}, {88, 104, 95});
  struct Case {
    std::string what;
    char angles_kind;
    Vec3f angles;
    std::vector<Vec3f> x;
  };
  const float c30 = 0.8660254f;
  const std::vector<Case> cases = {
      {"frame about z, polar",
       'P',
       {0, 0, 0},
       {{0.4f, 0.3f, 0}, {0.4f + 1.5f * c30, 0.3f - 0.75f, 0}, {0.4f, 1.8f, 0}, {0, 0, 1.2f}}},
      {"Euler angles",
       'E',
       {25, 40, -70},
       {{1, 0.5f, -0.2f}, {2.2f, 1.1f, 0.3f}, {1.3f, 2.1f, 0.9f}, {0.2f, 1.5f, 1.1f}}},
      {"general polar",
       'P',
       {-130, 150, 20},
       {{-0.5f, 0.2f, 0.1f}, {0.9f, 0.4f, -0.4f}, {1.4f, 1.7f, 0.2f}, {2.5f, 2.2f, -0.6f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule_Type m = Make('C', c.x, true);
    m.Angles_Type.assign(1, c.angles_kind);
    m.Orient_Angles = c.angles;
    m.Centre = {0.31f, 0.62f, 0.13f};
    m.Connectivity_Set = true;
    // Fixed partners, all atoms hanging on atom 1, keep the case independent of how partners would
    // be picked from the distances.
    m.Atom_Conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {1, 2, 3}};
    Molecule_Type before;
    // The fractional positions before the change of frame are the reference. The Z-matrix puts
    // atom 1 at its origin, so the centre and the orientation have to change together for the
    // atoms to stay where they are in the crystal.
    Cartesian_to_Fractional(m, cell, &before);
    Molecule_Type z;
    // The cell is needed since atom 1 is away from the origin in these cases: moving the centre
    // onto it means turning a Cartesian shift into a fractional one.
    Cartesian_to_Zmatrix(m, &z, &cell);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    // The new orientation is written as polar angles even when the molecule came with Euler
    // angles, so the letter has to change along with the three numbers.
    EXPECT_EQ(z.Angles_Type, "P");
    EXPECT_TRUE(z.Euler_Matrix_Set);
    // Away from theta = 0 and 180 the polar angles written give the stored matrix back.
    if (std::fabs(z.Orient_Angles[1]) > 1.0f && std::fabs(z.Orient_Angles[1] - 180.0f) > 1.0f) {
      Mat3f rebuilt{};
      Build_Orientation_Matrix("P", z.Orient_Angles[0], z.Orient_Angles[1], z.Orient_Angles[2], rebuilt);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(rebuilt[i][j], z.Euler_Matrix[i][j], 1e-5f);
    }
    // Converts with the stored matrix, which is marked set. This check therefore holds also for
    // the orientations skipped above, where the angles alone would not give the matrix back.
    Zmatrix_to_Fractional(z, cell);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    for (int i = 0; i < 4; ++i) Expect_Near(z.Atom_Coord[i], before.Atom_Coord[i], 1e-6f);
  }
}

TEST(MoleculeConversions, CompositeFailuresLeaveTheInputAlone) {
  const metrics::Cell_Type& cell = Cubic10();
  struct Case {
    std::string what;
    Molecule_Type m;
    std::function<void(Molecule_Type&, Molecule_Type*)> run;
    std::string message;
  };
  // These molecules are chosen by the step at which they fail. The unplaced ones and those of two
  // atoms pass the first step to Cartesian and fail in the second, while z_bad, whose atom 4 names
  // itself as a partner, fails in the first. Zmatrix_to_Fractional passes on the message of the
  // step that failed; the others put their own text with (I) or (II) in its place.
  Molecule_Type z_unplaced = Sound('Z');
  z_unplaced.In_Crystal = false;
  Molecule_Type s_unplaced = Sound('S');
  s_unplaced.In_Crystal = false;
  Molecule_Type s_two = Make('S', {{0, 0, 0}, {1.5f, 90, 0}});
  Molecule_Type f_two = Make('F', {{0.1f, 0.1f, 0.1f}, {0.2f, 0.1f, 0.1f}}, true);
  Molecule_Type z_bad = Sound('Z');
  z_bad.Atom_Conn[3] = {1, 2, 4};
  const std::vector<Case> cases = {
      {"Z->F unplaced", z_unplaced, [&](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Fractional(m, cell, r); },
       "Error in Cartesian_to_Fractional: the input molecule haven't crystal information"},
      {"Z->F own partner", z_bad, [&](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Fractional(m, cell, r); },
       "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
      {"S->F unplaced", s_unplaced, [&](Molecule_Type& m, Molecule_Type* r) { Spherical_to_Fractional(m, cell, r); },
       "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!"},
      {"S->Z two atoms", s_two, [](Molecule_Type& m, Molecule_Type* r) { Spherical_to_ZMatrix(m, r); },
       "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!"},
      {"F->Z two atoms", f_two, [&](Molecule_Type& m, Molecule_Type* r) { Fractional_to_Zmatrix(m, cell, r); },
       "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!"},
      {"Z->S own partner", z_bad, [](Molecule_Type& m, Molecule_Type* r) { Zmatrix_to_Spherical(m, r); },
       "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool with_result : {false, true}) {
      Molecule_Type m = c.m;
      Molecule_Type result = Make('C', {{1, 1, 1}});
      c.run(m, with_result ? &result : nullptr);
      EXPECT_TRUE(Molecule_Error);
      EXPECT_EQ(Molecule_Error_Message, c.message);
      // With failures in the second step a Cartesian form already exists. It must not have been
      // stored in m, or an in-place call would leave the caller with a molecule of another kind
      // along with the error.
      EXPECT_TRUE(Same_Record(m, c.m));
      if (with_result) {
        EXPECT_TRUE(Is_Default(result));
      }
    }
  }
}

TEST(MoleculeConversions, DispatcherPicksTheConversion) {
  const metrics::Cell_Type& cell = Cubic10();
  struct Case {
    char from;
    std::string kind;
    bool with_cell;
    std::string message;  // empty: success
  };
  // A cell is needed when just one side of the conversion is fractional; F to F and Z to Z succeed
  // without one. The first letter of the kind decides, so "Zmatrix" works like "Z", but the case
  // counts: "f" is unknown, as is an empty text.
  const std::vector<Case> cases = {
      {'C', "F", true, ""},
      {'C', "S", false, ""},
      {'C', "Z", false, ""},
      {'F', "C", true, ""},
      {'F', "S", true, ""},
      {'F', "Zmatrix", true, ""},
      {'S', "C", false, ""},
      {'S', "F", true, ""},
      {'S', "Z", false, ""},
      {'Z', "C", false, ""},
      {'Z', "F", true, ""},
      {'Z', "S", false, ""},
      {'Z', "Z", false, ""},
      {'F', "F", false, ""},
      {'C', "F", false, "You need the Cell_Type on this routine"},
      {'Z', "F", false, "You need the Cell_Type on this routine"},
      {'F', "S", false, "You need the Cell_Type on this routine"},
      {'C', "f", true, "Error in Change_Molecule_Coordinates: unknown coordinate kind \"f\""},
      {'C', "", true, "Error in Change_Molecule_Coordinates: unknown coordinate kind \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.from) + " -> " + c.kind + (c.with_cell ? " with cell" : ""));
    Molecule_Type m = Sound(c.from);
    const Molecule_Type before = m;
    Molecule_Type result = Make('C', {{1, 1, 1}});
    Set_Molecule_Error("left over");
    Change_Molecule_Coordinates(m, c.kind, c.with_cell ? &cell : nullptr, &result);
    // Same_Record compares the connectivity too. The direct Cartesian_to_Zmatrix may add it to its
    // input, so for C to Z this asks more of the dispatcher: the input has to come out exactly as
    // it went in.
    EXPECT_TRUE(Same_Record(m, before));
    if (c.message.empty()) {
      ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
      EXPECT_EQ(result.Coordinates_Type, c.kind.substr(0, 1));
      EXPECT_EQ(result.N_Atoms, 4);
      // In place gives the same record.
      Change_Molecule_Coordinates(m, c.kind, c.with_cell ? &cell : nullptr);
      ASSERT_FALSE(Molecule_Error);
      // Exact equality is fair here, since both calls start from the same untouched molecule and
      // go through the same arithmetic.
      EXPECT_TRUE(Same_Record(m, result));
    } else {
      EXPECT_TRUE(Molecule_Error);
      EXPECT_EQ(Molecule_Error_Message, c.message);
      EXPECT_TRUE(Is_Default(result));
    }
  }
}

TEST(MoleculeConversions, ResultRecordThatIsTheMoleculeMeansInPlace) {
  for (const Named_Conversion& c : All_Conversions()) {
    SCOPED_TRACE(c.name);
    Molecule_Type m = Sound(c.from);
    Molecule_Type expected = m;
    c.run(expected, nullptr);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    // Input and result are the same object. A conversion that emptied its result record before
    // reading the input would wipe out the molecule, so the two addresses have to be told apart
    // first or the work done on a separate copy.
    c.run(m, &m);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_TRUE(Same_Record(m, expected));
  }
}
