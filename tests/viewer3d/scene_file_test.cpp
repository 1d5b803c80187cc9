// The scene file: every keyword of the reader, the writer's layout, and write-read-write round
// trips through both.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "../common/temp_path.h"
#include "atoms.h"
#include "bonds.h"
#include "element_table.h"
#include "magnetic.h"
#include "scene_geometry.h"
#include "scene_reader.h"
#include "scene_writer.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/xtd_writer.h"
#include "strings/string_utilities.h"
#include "system/units.h"

namespace orrimex {
namespace {

using quellix::testing_support::Unique_Temp_Path;

// The reader and writer work on one scene shared by the whole program, so the fixture empties it
// before and after a test. Otherwise a cell or atom list left by one test would be found by the
// next. Input goes to a temporary file through Write, output goes to a name from Path, and Slurp
// fetches a file's text for comparison.
class SceneFile : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override {
    Reset_Scene();
    // The result of the removal is ignored, so a name that Path handed out but nothing was written
    // to does no harm here.
    for (const auto& f : files_) std::remove(f.c_str());
  }
  // The number of files so far goes into the name, so two calls with the same stem in one test
  // give different names (scene0, then scene1). The stream is a temporary that closes at the end
  // of its statement, so the text is on disk before the path is returned.
  std::string Write(const std::string& text, const std::string& stem = "scene") {
    const std::string path = Unique_Temp_Path(stem + std::to_string(files_.size()), ".orx");
    std::ofstream(path) << text;
    files_.push_back(path);
    return path;
  }
  // Reserves a name without creating the file, for tests in which the writer has to create it. The
  // name is listed at once, so TearDown removes the file even when an ASSERT ends the test early.
  std::string Path(const std::string& stem) {
    files_.push_back(Unique_Temp_Path(stem + std::to_string(files_.size()), ".orx"));
    return files_.back();
  }
  // A file that cannot be opened gives an empty string, not an error.
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Holds the paths to remove in TearDown; its size also numbers the next file name.
  std::vector<std::string> files_;
};

// Uses EXPECT and not ASSERT, so a wrong vector reports each component that differs. The tolerance
// is needed because positions pass through decimal text and through the wrap into the cell.
void Expect_Near3(const Vec3f& a, const Vec3f& b, float tol = 1e-4f) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

// A closed group is overwritten by as many blanks as it has characters, so the text keeps its
// length and later columns stay in place. In the first case "(2)" becomes three blanks, which with
// the blank already there make four before 90.
TEST(SceneFileText, BlankParenthesisedBlanksEachGroupAndLeavesUnmatchedOnes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"5.4309(2) 90", "5.4309    90"},
      {"1(2)3(45)", "1   3    "},
      {"a(b", "a(b"},
      {"a)b(c", "a)b(c"},
      {"(x) (y", "    (y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Blank_Parenthesised(c.in), c.out) << c.in;
}

// A file that cannot be opened must be noticed before the old scene is cleared; the atom added
// first would be gone otherwise. The second call shows that the two further arguments do not
// change this.
TEST_F(SceneFile, MissingFileGivesOpenStatusAndKeepsTheScene) {
  Add_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 1.0f, false);
  EXPECT_NE(Read_Scene_File("/nonexistent/dir/none.orx"), 0);
  EXPECT_NE(Read_Scene_File("/nonexistent/dir/none.orx", nullptr, true), 0);
  EXPECT_EQ(Scene_Atoms.size(), 1u);
}

// Covers comment lines, lower-case keywords and standard deviations in parentheses, then the
// keywords that may follow the coordinates. Fe1 carries such keywords and Fe2 none, so the pair
// shows given values against those from the element table.
TEST_F(SceneFile, AtomRecordsAndTheirLineKeywords) {
  const auto path = Write(
      "! a comment\n"
      "   ! an indented comment\n"
      "# another\n"
      "TITLE Atom list\n"
      "CELL 5.4309(2) 5.4309 5.4309 90 90 90\n"
      "atom o1 o 0.1 0.2 0.3\n"
      "ATOM Fe1 Fe 0.125(3) 0.25 1.25 COLOR 1 0 0 1 RADIUS 0.5 NODISPLAY\n"
      "ATOM Fe2 Fe 0.5 0.5 0.5\n"
      "ATOM O2 O-2 0.5 0.5 0\n");
  ASSERT_EQ(Read_Scene_File(path), 0);
  ASSERT_EQ(Scene_Atoms.size(), 4u);
  EXPECT_EQ(Scene_Atoms[0].label, "o1");
  // A species with a charge names its element.
  EXPECT_EQ(Scene_Atoms[3].species, "O");
  EXPECT_EQ(Scene_Atoms[3].colour, Element_Colour("O"));
  // The species is stored in the case the file gives, here a small o, and not rewritten as the
  // element symbol.
  EXPECT_EQ(Scene_Atoms[0].species, "o");
  const auto& fe1 = Scene_Atoms[1];
  // The "(3)" after 0.125 is dropped and z = 1.25 is brought back into the cell as 0.25.
  Expect_Near3(fe1.position, {0.125f, 0.25f, 0.25f});
  EXPECT_TRUE(fe1.hidden);
  EXPECT_FALSE(fe1.colour_from_table);
  EXPECT_FLOAT_EQ(fe1.radius, 0.5f);
  EXPECT_EQ(fe1.colour, (Colour{1, 0, 0, 1}));
  const auto& fe2 = Scene_Atoms[2];
  EXPECT_TRUE(fe2.colour_from_table);
  EXPECT_FALSE(fe2.hidden);
  EXPECT_FLOAT_EQ(fe2.radius, Element_Radius("Fe"));
  EXPECT_EQ(fe2.colour, Element_Colour("Fe"));
  ASSERT_TRUE(Scene_Cell);
  EXPECT_FLOAT_EQ(Scene_Cell->a, 5.4309f);
  ASSERT_TRUE(Scene_Box);
  // No BOX line was given, so the box reaches 0.15 beyond the cell on either side along the three
  // axes.
  EXPECT_EQ(*Scene_Box, (std::array<float, 6>{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f}));
}

// One value that is not a number spoils its whole record: the reader takes the fallback for the
// entire line, not just for the bad value.
TEST_F(SceneFile, CellBoxAndBackgroundWithTheirFallbacks) {
  const auto path = Write(
      "BKG 0.1 0.2 0.3 1.0\n"
      "CELL 4 5 6 90 100 90 COLOR 0.2 0.3 0.4 1 MULTIPLE NODISPLAY\n"
      "BOX 0 1 0 2 0 x\n");
  ASSERT_EQ(Read_Scene_File(path), 0);
  EXPECT_EQ(Background_Colour, (Colour{0.1f, 0.2f, 0.3f, 1.0f}));
  ASSERT_TRUE(Scene_Cell);
  EXPECT_FLOAT_EQ(Scene_Cell->beta, 100.0f);
  EXPECT_TRUE(Scene_Cell->multiple);
  EXPECT_TRUE(Scene_Cell->hidden);
  EXPECT_EQ(Scene_Cell->colour, (Colour{0.2f, 0.3f, 0.4f, 1.0f}));
  // Five of the six limits are readable, yet the 2 given for y is not kept; the full default box
  // takes the place of the record.
  EXPECT_EQ(*Scene_Box, (std::array<float, 6>{-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f}));

  // An unreadable cell falls back to 10 10 10 90 90 90; a file without CELL keeps it.
  ASSERT_EQ(Read_Scene_File(Write("CELL 4 5 x 90 90 90\nBOX 0 1 0 2 0 3\n")), 0);
  EXPECT_FLOAT_EQ(Scene_Cell->a, 10.0f);
  EXPECT_EQ(*Scene_Box, (std::array<float, 6>{0, 1, 0, 2, 0, 3}));
  ASSERT_EQ(Read_Scene_File(Write("ATOM O1 O 0 0 0\n")), 0);
  ASSERT_TRUE(Scene_Cell);
  EXPECT_FLOAT_EQ(Scene_Cell->a, 10.0f);
}

// The general position 0.1 0.2 0.3 is mapped onto itself by the identity alone, so the
// multiplicity of O1 equals that of the group, 4 for P 21/c.
TEST_F(SceneFile, GroupFromSymbolGeneratorsOrOperatorList) {
  ASSERT_EQ(Read_Scene_File(Write("SPACEG P 21/c\nATOM O1 O 0.1 0.2 0.3\n")), 0);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 4);
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 4);

  // A symbol given before GENR: the generators are not used.
  ASSERT_EQ(Read_Scene_File(Write("SPGR P -1\nGENR x,y+1/2,z+1/2\nGENR -x,y,z\nATOM O1 O 0.1 0.2 0.3\n")), 0);
  // P -1 has two operators. The two GENR lines, a centring and a mirror, would give four by
  // themselves, so 2 shows that the symbol won.
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 2);

  // Inversion (2) times the C centring (2) makes 4. The second keyword is in small letters and
  // must count as well.
  ASSERT_EQ(Read_Scene_File(Write("GENR -x,-y,-z\ngenr x+1/2,y+1/2,z\nATOM O1 O 0.1 0.2 0.3\n")), 0);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 4);

  // Only the first SYMM list builds the group.
  ASSERT_EQ(Read_Scene_File(Write("SYMM x,y,z\nSYMM -x,-y,z\nATOM O1 O 0.1 0.2 0.3\nSYMM -x,-y,-z\n")), 0);
  // The first list holds the identity and a twofold axis, which makes 2. Had the inversion after
  // the ATOM line joined them, the group would have 4 operators.
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 2);
}

// Ti at the corner and O at the middle of an edge of a 4 angstrom cube are 2 angstroms apart. The
// first CONN limit of 1.5 stops short of that distance and the second of 3.0 passes it.
TEST_F(SceneFile, BondsPolyhedraAndTheConnectionSearchDistance) {
  const std::string head = "CELL 4 4 4 90 90 90\nSPACEG P m -3 m\nATOM Ti1 Ti 0 0 0\nATOM O1 O 0.5 0 0\n";
  ASSERT_EQ(Read_Scene_File(Write(head + "CONN Ti O 0 1.5\n")), 0);
  // A longest CONN limit of 1.5 leaves the search distance at 1.9, while the limit of 3.0 in the
  // next file becomes the distance itself.
  EXPECT_FLOAT_EQ(Conn_Search_Distance, 1.9f);
  ASSERT_EQ(Read_Scene_File(Write(head + "CONN Ti O 0 3.0 RADIUS 0.2\n"
                                         "BOND Ti1 O1 1.5 2.5 COLOR 1 0 0 1 NODISPLAY\n"
                                         "POLY Ti1 COLOR 0 0 1 0.5 EDGE EDGECOL 1 1 0 RADIUS 2\n")),
            0);
  EXPECT_FLOAT_EQ(Conn_Search_Distance, 3.0f);
  // CONN and BOND lines share one list in file order; by_species tells them apart, true for the
  // CONN entry and false for the BOND entry.
  ASSERT_EQ(Scene_Bonds.size(), 2u);
  EXPECT_TRUE(Scene_Bonds[0].by_species);
  EXPECT_FALSE(Scene_Bonds[0].own_colour);
  EXPECT_FLOAT_EQ(Scene_Bonds[0].radius, 0.2f);
  EXPECT_FALSE(Scene_Bonds[1].by_species);
  EXPECT_TRUE(Scene_Bonds[1].hidden);
  EXPECT_EQ(Scene_Bonds[1].colour, (Colour{1, 0, 0, 1}));
  // This BOND line has no RADIUS, so it gets 1.0. The 0.2 of the CONN line before it does not
  // carry over.
  EXPECT_FLOAT_EQ(Scene_Bonds[1].radius, 1.0f);
  ASSERT_EQ(Scene_Polyhedra.size(), 1u);
  // The access through at() throws when no polyhedron was built around Ti1, and the test then
  // fails instead of reading past the end.
  const auto& p = Scene_Polyhedra[0].polyhedra.at(0);
  EXPECT_EQ(p.colour, (Colour{0, 0, 1, 0.5f}));
  EXPECT_TRUE(p.draw_edges);
  EXPECT_EQ(p.edge_colour, (Colour3{1, 1, 0}));
  // On a POLY line RADIUS sets the width of the edges, and EDGECOL takes three numbers, without
  // the alpha that COLOR has.
  EXPECT_FLOAT_EQ(p.edge_width, 2.0f);
  // Six O atoms lie 2 angstroms from Ti1, along plus and minus each axis. The next ones are at
  // about 4.47 angstroms, beyond the limit of 3.0.
  EXPECT_GE(p.ligand_count, 6);
}

// The expected quaternions have the cosine of half the angle first and the axis part after it. A
// turn of 90 degrees about z thus gives cos 45, 0, 0, sin 45. ROTAX and ROTXYZ describe that same
// turn in two ways, as VIEW 1 0 0 and SPHER 90 0 do for a turn about y.
TEST_F(SceneFile, ViewRecordsOnlyWhenAnOrientationIsAsked) {
  struct Case {
    const char* line;
    std::array<float, 4> q;
  } cases[] = {
      {"ROTAX 90 0 0 1", {std::cos(float(M_PI) / 4), 0, 0, std::sin(float(M_PI) / 4)}},
      {"VIEW 0 0 1", {1, 0, 0, 0}},
      {"VIEW 1 0 0", {std::cos(float(M_PI) / 4), 0, std::sin(float(M_PI) / 4), 0}},
      {"ROTXYZ 0 0 90", {std::cos(float(M_PI) / 4), 0, 0, std::sin(float(M_PI) / 4)}},
      {"SPHER 90 0", {std::cos(float(M_PI) / 4), 0, std::sin(float(M_PI) / 4), 0}},
  };
  for (const auto& c : cases) {
    // Starts from values that no case expects, so a record that is skipped cannot pass by leaving
    // the array as it was. This matters most for VIEW 0 0 1, whose answer is the identity.
    std::array<float, 4> q{0.3f, 0.3f, 0.3f, 0.3f};
    ASSERT_EQ(Read_Scene_File(Write(std::string(c.line) + "\n"), &q), 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], c.q[i], 1e-5f) << c.line << " component " << i;
  }
  View_Orientation = {1, 0, 0, 0};
  // Without a pointer for the orientation the ROTAX line is accepted, since the status is 0, but
  // the current view must stay at the identity set just before.
  ASSERT_EQ(Read_Scene_File(Write("ROTAX 90 0 0 1\n")), 0);
  EXPECT_EQ(View_Orientation, (std::array<float, 4>{1, 0, 0, 0}));
}

// In this mode coordinates are not wrapped into a cell: x = 3.4 stays 3.4. The box runs from the
// smallest to the largest coordinate along each axis, so z goes from 0.25 (C2) to 0.5 (C1),
// whatever the order of the atoms.
TEST_F(SceneFile, MoleculeModeSetsTheBoxToTheAtoms) {
  ASSERT_EQ(Read_Scene_File(Write("MOLECULE\nATOM C1 C -1.2 0 0.5\nATOM C2 C 3.4 1 0.25\n")), 0);
  EXPECT_TRUE(Molecule_Mode);
  EXPECT_EQ(*Scene_Box, (std::array<float, 6>{-1.2f, 3.4f, 0, 1, 0.25f, 0.5f}));
  Expect_Near3(Scene_Atoms[1].position, {3.4f, 1, 0.25f});
}

// Write gives this file the same .orx ending as the scene files, so the ending does not mark it as
// another kind. Ti at the origin and O at x, x, 0 are special positions, hence 2 and 4 where a
// general position of the group has 16.
TEST_F(SceneFile, XtdFileOpensWithCellGroupAndAtoms) {
  const auto path = Write(
      "Title  Rutile\n"
      "Spgr  P 42/m n m\n"
      "Cell  4.5937 4.5937 2.9587 90 90 90\n"
      "Atom  Ti1  Ti  0.0  0.0  0.0  0.4  1.0\n"
      "Atom  O1   O   0.3048  0.3048  0.0  0.6  1.0\n");
  ASSERT_EQ(Read_Scene_File(path), 0);
  EXPECT_FLOAT_EQ(Scene_Cell->c, 2.9587f);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 16);
  ASSERT_EQ(Scene_Atoms.size(), 2u);
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 2);
  EXPECT_EQ(Scene_Atoms[1].multiplicity, 4);
}

// A keyword structure file written by the library's own writer opens with its cell, group and
// atoms (Biso and occupancy after z are not read as positions).
TEST_F(SceneFile, XtdFromTheLibraryWriterOpensWithItsCellGroupAndAtoms) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.4f, 5.5f, 7.7f}, {90, 90, 90}, cell);
  quellix::spacegroups::Spg_Type group;
  quellix::spacegroups::Set_SpaceGroup("P n m a", group);
  quellix::atoms::Atom_List_Type atoms;
  quellix::atoms::Allocate_Atom_List(2, atoms);
  atoms.Atom[0].Label = "Ca1";
  atoms.Atom[0].Chem = "Ca";
  atoms.Atom[0].X = {0.0f, 0.0f, 0.5f};
  atoms.Atom[1].Label = "O1";
  atoms.Atom[1].Chem = "O";
  atoms.Atom[1].X = {0.3f, 0.25f, 0.1f};
  const std::string path = Path("library");
  int unit = -1;
  quellix::strings::Get_Free_Logical_Unit(unit);
  namespace sys = quellix::system;
  ASSERT_EQ(sys::Open_Unit(unit, path, {sys::File_Status::Replace, sys::File_Action::Write}), 0);
  quellix::structures::Write_XTD(unit, cell, group, atoms, "Perovskite-like");
  // The unit has to be closed before the reader opens the same path, or part of the text could
  // still be waiting in a buffer.
  sys::Close_Unit(unit);
  ASSERT_EQ(Read_Scene_File(path), 0) << Slurp(path);
  ASSERT_TRUE(Scene_Cell);
  EXPECT_FLOAT_EQ(Scene_Cell->b, 5.5f);
  EXPECT_FLOAT_EQ(Scene_Cell->c, 7.7f);
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 8) << Slurp(path);
  ASSERT_EQ(Scene_Atoms.size(), 2u) << Slurp(path);
  EXPECT_EQ(Scene_Atoms[0].label, "Ca1");
  // Both atoms are on special positions of P n m a, Ca1 on an inversion centre and O1 on the
  // mirror at y = 1/4, so each has 4 of the 8 positions.
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 4);
  Expect_Near3(Scene_Atoms[1].position, {0.3f, 0.25f, 0.1f});
  EXPECT_EQ(Scene_Atoms[1].multiplicity, 4);
}

// Shared by the magnetic block test and the round trip, so a change here affects both. After SKP
// come the number of the propagation vector and of the operator set, both counted from 1, then
// three real parts, three imaginary parts and the phase. Each SYMM is followed by its own MSYM
// lines, one for each operator set.
const char* const Helix_Block =
    "CELL 5 5 5 90 90 90\n"
    "{\n"
    "LATTICE P\n"
    "K 0.5 0 0\n"
    "K 0 0 0.25\n"
    "SYMM x,y,z\n"
    "MSYM u,v,w,0.0\n"
    "MSYM -u,-v,-w,0.0\n"
    "SYMM -x,-y,-z\n"
    "MSYM u,v,w,0.0\n"
    "MSYM u,v,w,0.5\n"
    "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 2 GROUP\n"
    "SKP 1 1 1 0 0 0 0 0 0.0 COLOR 1 0 0 1\n"
    "SKP 2 2 1 0 0 0 1 0 0.25\n"
    "MATOM Fe2 Fe 1.25 0 0 ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 EDGE EDGECOL 0.5 0.6 0.7 RADIUS 3\n"
    "SKP 1 2 1 0 0 0 1 0 0.0\n"
    "}\n";

TEST_F(SceneFile, MagneticBlockBuildsSetupAtomsAndComponents) {
  ASSERT_EQ(Read_Scene_File(Write(Helix_Block)), 0);
  EXPECT_TRUE(Scene_Read_Messages.empty());
  ASSERT_TRUE(Magnetic_Setup);
  EXPECT_EQ(Magnetic_Setup->lattice_symbol, 'P');
  ASSERT_EQ(Magnetic_Setup->propagation_vectors.size(), 2u);
  ASSERT_EQ(Magnetic_Setup->symmetry_operator_texts.size(), 2u);
  ASSERT_EQ(Magnetic_Setup->magnetic_operator_texts[1].size(), 2u);
  // The stored operator texts are padded with blanks. Comparing the text plus two blanks shows
  // that nothing follows 0.5, which a comparison of nine characters would miss.
  EXPECT_EQ(Magnetic_Setup->magnetic_operator_texts[1][1].substr(0, 11), "u,v,w,0.5  ");
  ASSERT_EQ(Scene_Mag_Atoms.size(), 2u);
  // Without ATOM records the magnetic atoms are atoms too.
  EXPECT_EQ(Scene_Atoms.size(), 2u);
  const auto& fe1 = Scene_Mag_Atoms[0];
  EXPECT_TRUE(fe1.group);
  EXPECT_FLOAT_EQ(fe1.scale, 2.0f);
  ASSERT_EQ(fe1.fourier.size(), 2u);
  EXPECT_EQ(fe1.fourier[0].colour, (Colour{1, 0, 0, 1}));
  EXPECT_EQ(fe1.fourier[1].colour, (Colour{1, 0, 0, 1}));  // the current colour carries on
  EXPECT_FLOAT_EQ(fe1.fourier[1].phase, 0.25f);
  // From "SKP 2 2 1 0 0 0 1 0 0.25": the real parts are 1 0 0 and the imaginary parts 0 1 0, so
  // the first component is 1 and the second is i.
  EXPECT_EQ(fe1.fourier[1].Sk[0], std::complex<float>(1, 0));
  EXPECT_EQ(fe1.fourier[1].Sk[1], std::complex<float>(0, 1));
  // The identity and the inversion take the general position of Fe1 to two different places.
  EXPECT_EQ(fe1.images.size(), 2u);
  const auto& fe2 = Scene_Mag_Atoms[1];
  // Fe2 gives neither GROUP nor SCALE, and the values of Fe1 before it must not carry over.
  EXPECT_FALSE(fe2.group);
  EXPECT_FLOAT_EQ(fe2.scale, 1.0f);
  Expect_Near3(fe2.position, {0.25f, 0, 0});
  EXPECT_FLOAT_EQ(fe2.fourier[0].phase, -0.5f);  // k = (1/2, 0, 0), the position moved by -1 along a
  EXPECT_TRUE(fe2.envelope);
  EXPECT_EQ(fe2.envelope_colour, (Colour{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_TRUE(fe2.edge);
  // EDGECOL gives three numbers here; the fourth, alpha, is filled in as 1.
  EXPECT_EQ(fe2.edge_colour, (Colour{0.5f, 0.6f, 0.7f, 1.0f}));
  EXPECT_FLOAT_EQ(fe2.radius, 3.0f);
  EXPECT_EQ(Magnetic_List_Count(fe2), 2 * 2 + 1);
}

// The inversion can be asked for by the minus sign in the lattice symbol or by MAGCENT, and both
// must lead to the same operators. Each given operator gets a partner combined with the inversion.
TEST_F(SceneFile, CentrosymmetricLatticeDoublesTheOperators) {
  for (const char* head : {"LATTICE -P\n", "LATTICE P\nMAGCENT\n"}) {
    ASSERT_EQ(Read_Scene_File(Write(std::string("{\n") + head +
                                    "K 0 0 0\nSYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.0\nMATOM Fe1 Fe 0.1 0.2 0.3\n"
                                    "SKP 1 1 1 0 0 0 0 0 0\n}\n")),
              0);
    ASSERT_TRUE(Magnetic_Setup) << head;
    ASSERT_EQ(Magnetic_Setup->symmetry_operator_texts.size(), 2u) << head;
    // The inversion changes the sign of the whole operator, translation included: -x,y+1/2,-z
    // becomes x,-y-1/2,z.
    EXPECT_EQ(Magnetic_Setup->symmetry_operator_texts[1].substr(0, 12), "x,-y-1/2,z  ") << head;
    // The moment part keeps its signs, because a magnetic moment is an axial vector and an
    // inversion does not turn it.
    EXPECT_EQ(Magnetic_Setup->magnetic_operator_texts[1][0].substr(0, 11), "-u,v,-w,0.0") << head;
    EXPECT_EQ(Scene_Mag_Atoms.at(0).images.size(), 2u) << head;
  }
}

// The three lists state one pair of operators with moments as u,v,w, as mx,my,mz, and as a bare
// time-reversal sign. In the last form the moment part has to be worked out: the twofold axis
// along z with sign 1 turns u,v,w into -u,-v,w. The texts are left open, and the loop adds the
// component and the closing brace.
TEST_F(SceneFile, OperatorListFormsGiveTheSameMagneticOperators) {
  const char* forms[] = {
      "{\nLATTICE P\nK 0 0 0\nSHUB\n 1 x,y,z u,v,w\n 2 -x,-y,z -u,-v,w ! a comment\nMATOM Fe1 Fe 0.1 0.2 0.3\n",
      "{\nLATTICE P\nK 0 0 0\nMX,MY,MZ\n 1 x,y,z mx,my,mz\n 2 -x,-y,z -mx,-my,mz\nMATOM Fe1 Fe 0.1 0.2 0.3\n",
      "{\nLATTICE P\nK 0 0 0\nSHUB\n 1 x,y,z 1\n 2 -x,-y,z 1\nMATOM Fe1 Fe 0.1 0.2 0.3\n",
  };
  for (const char* f : forms) {
    ASSERT_EQ(Read_Scene_File(Write(std::string(f) + "SKP 1 1 1 0 0 0 0 0 0\n}\n")), 0);
    ASSERT_TRUE(Magnetic_Setup) << f;
    ASSERT_EQ(Magnetic_Setup->symmetry_operator_texts.size(), 2u) << f;
    // None of the lists gives a phase; the stored text has 0.0 added as its fourth item.
    EXPECT_EQ(Magnetic_Setup->magnetic_operator_texts[1][0].substr(0, 11), "-u,-v,w,0.0") << f;
    // No ATOM before the list: the list builds the group.
    EXPECT_EQ(Scene_Space_Group->Multiplicity, 2) << f;
  }
}

// Found by fuzzing: an operator list of lines without operators ended at the MATOM line, which
// started the list again, for ever.
TEST_F(SceneFile, OperatorListWithoutOperatorsEndsAtItsMagneticAtom) {
  ASSERT_EQ(Read_Scene_File(Write("{\nL u,v,w,0.0\nMSYM -u,-v,-w,0.0\nSYMM -x,-y,z\n"
                                  "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 2 GROUP\nSKP 1 1 0 0 0 0 0 0 0\n}\n")),
            0);
  ASSERT_TRUE(Magnetic_Setup);
  EXPECT_TRUE(Magnetic_Setup->symmetry_operator_texts.empty());
  EXPECT_EQ(Scene_Atoms.size(), 1u);          // the magnetic atom, as an atom
  EXPECT_EQ(Scene_Read_Messages.size(), 1u);  // its component names no vector
}

// Found by fuzzing: a block start after a SYMM line empties the operators; an MSYM on the line
// of that start was stored for an operator that no longer existed.
TEST_F(SceneFile, BlockStartForgetsTheOperatorJustGiven) {
  ASSERT_EQ(Read_Scene_File(Write("{\nSYMM x,y,z\nMAG_STRUCTURE MSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,w,0.5\n"
                                  "K 0 0 0\nMATOM Fe1 Fe 0 0 0\nSKP 1 1 1 0 0 0 0 0 0\n}\n")),
            0);
  ASSERT_TRUE(Magnetic_Setup);
  ASSERT_EQ(Magnetic_Setup->symmetry_operator_texts.size(), 1u);
  EXPECT_EQ(Magnetic_Setup->magnetic_operator_texts[0][0].substr(0, 9), "u,v,w,0.5");
}

TEST_F(SceneFile, ListsLongerThanTheReaderTakesAreRefusedWithAMessage) {
  // Each case: a file that holds more than the reader takes, the messages it gives, and what
  // is left of the lists.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> messages;  // empty texts: only the count is checked
    // Runs after the read and looks at the shared scene, which is why the lambdas need no
    // captures.
    std::function<void()> check;
  };
  std::string vectors_and_components = "{\nLATTICE P\n";
  // Thirty different vectors, from 0 0 0 to 0 0 0.29, of which six are beyond the 24 that are
  // kept. They give one message together, not six.
  for (int i = 0; i < 30; ++i) vectors_and_components += "K 0 0 " + std::to_string(i / 100.0) + "\n";
  vectors_and_components += "SYMM x,y,z\nMSYM u,v,w,0\n";
  vectors_and_components += "MATOM Fe1 Fe 0.1 0.2 0.3\n";
  for (int i = 0; i < 30; ++i) vectors_and_components += "SKP 1 1 1 0 0 0 0 0 0\n";
  // Vector 25 stood in the file but was skipped, and operator set 2 was not given at all. Each of
  // these components is refused with a message of its own, the two empty texts in the case below.
  vectors_and_components += "SKP 25 1 1 0 0 0 0 0 0\nSKP 1 2 1 0 0 0 0 0 0\n}\n";

  std::string generators;
  // The same inversion 400 times still makes a group of 2, so it is the number of lines that meets
  // the limit of 384, not the size of the group.
  for (int i = 0; i < 400; ++i) generators += "GENR -x,-y,-z\n";
  generators += "ATOM O1 O 0.1 0.2 0.3\n";

  // 30 magnetic operators of one operator, each turning the moment its own way: the 24 first
  // are kept in order, the list ends at the first line without MSYM.
  std::string magnetic_operators = "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\n";
  for (int i = 0; i < 30; ++i) magnetic_operators += "MSYM u,v,w," + std::to_string(i) + ".0\n";
  // Set 24 is the last one kept and set 25 the first one skipped, so the two components test both
  // sides of the limit.
  magnetic_operators += "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 24 1 0 0 0 0 0 0\nSKP 1 25 1 0 0 0 0 0 0\n}\n";

  // An ATOM or MATOM line split into more than ten words: the first five name the atom, the
  // words beyond the tenth are not kept, and the keywords after them are still read.
  const std::string filler = " w6 w7 w8 w9 w10 w11 w12 w13 w14 w15";
  const std::string long_atom = "ATOM O1 O 0.1 0.2 0.3" + filler + " COLOR 1 0 0 1 RADIUS 0.4 NODISPLAY\n";
  const std::string long_magnetic_atom = "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0.4 0.5 0.6" +
                                         filler + " SCALE 2\nSKP 1 1 1 0 0 0 0 0 0\n}\n";
  // The operator list's lines too: words 2 and 3 of a line of fifteen.
  const std::string long_list_line = "{\nLATTICE P\nK 0 0 0\nSHUB\n 1 x,y,z u,v,w\n 2 -x,-y,z -u,-v,w" + filler +
                                     "\nMATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0\n}\n";

  const std::vector<Case> cases = {
      {"30 vectors, 30 components, a vector and a set beyond those given",
       vectors_and_components,
       {"More than 24 propagation vectors: the vectors beyond are skipped",
        "More than 24 Fourier components of Fe1: the components beyond are skipped", "", ""},
       [] {
         ASSERT_TRUE(Magnetic_Setup);
         EXPECT_EQ(Magnetic_Setup->propagation_vectors.size(), 24u);
         ASSERT_EQ(Scene_Mag_Atoms.size(), 1u);
         EXPECT_EQ(Scene_Mag_Atoms[0].fourier.size(), 24u);
       }},
      {"400 generators",
       generators,
       {"More than 384 GENR lines: the lines beyond are skipped"},
       [] { EXPECT_EQ(Scene_Space_Group->Multiplicity, 2); }},
      {"30 magnetic operators of one operator",
       magnetic_operators,
       {"More than 24 MSYM lines: the lines beyond are skipped",
        "Fourier component with propagation vector 1 and operator set 25 beyond those given (1, 24): skipped"},
       [] {
         ASSERT_TRUE(Magnetic_Setup);
         ASSERT_EQ(Magnetic_Setup->magnetic_operator_texts.size(), 1u);
         const auto& texts = Magnetic_Setup->magnetic_operator_texts[0];
         ASSERT_EQ(texts.size(), 24u);
         EXPECT_EQ(texts[0].substr(0, 9), "u,v,w,0.0");
         // The phase in the text is the line's own index, so 23.0 at place 23 proves that the
         // first 24 lines were kept in file order.
         EXPECT_EQ(texts[23].substr(0, 10), "u,v,w,23.0");
         // The MATOM line that ended the list is read, with its component of set 24.
         ASSERT_EQ(Scene_Mag_Atoms.size(), 1u);
         ASSERT_EQ(Scene_Mag_Atoms[0].fourier.size(), 1u);
         EXPECT_EQ(Scene_Mag_Atoms[0].fourier[0].operator_set, 24);
       }},
      {"an ATOM line of more than ten words",
       long_atom,
       {},
       [] {
         ASSERT_EQ(Scene_Atoms.size(), 1u);
         EXPECT_EQ(Scene_Atoms[0].label, "O1");
         EXPECT_EQ(Scene_Atoms[0].species, "O");
         Expect_Near3(Scene_Atoms[0].position, {0.1f, 0.2f, 0.3f});
         EXPECT_EQ(Scene_Atoms[0].colour, (Colour{1, 0, 0, 1}));
         EXPECT_FLOAT_EQ(Scene_Atoms[0].radius, 0.4f);
         EXPECT_TRUE(Scene_Atoms[0].hidden);
       }},
      {"a MATOM line of more than ten words",
       long_magnetic_atom,
       {},
       [] {
         ASSERT_EQ(Scene_Mag_Atoms.size(), 1u);
         EXPECT_EQ(Scene_Mag_Atoms[0].label, "Fe1");
         EXPECT_EQ(Scene_Mag_Atoms[0].species, "Fe");
         Expect_Near3(Scene_Mag_Atoms[0].position, {0.4f, 0.5f, 0.6f});
         EXPECT_FLOAT_EQ(Scene_Mag_Atoms[0].scale, 2.0f);
         EXPECT_EQ(Scene_Mag_Atoms[0].fourier.size(), 1u);
       }},
      {"an operator-list line of more than ten words",
       long_list_line,
       {},
       [] {
         ASSERT_TRUE(Magnetic_Setup);
         ASSERT_EQ(Magnetic_Setup->symmetry_operator_texts.size(), 2u);
         EXPECT_EQ(Magnetic_Setup->symmetry_operator_texts[1].substr(0, 9), "-x,-y,z  ");
         // The eleven characters of the operator and one blank: none of the surplus words of the
         // line may end up in the moment part.
         EXPECT_EQ(Magnetic_Setup->magnetic_operator_texts[1][0].substr(0, 12), "-u,-v,w,0.0 ");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so the scene is emptied by hand between them; a cell or group
    // from the case before could otherwise decide the outcome.
    Reset_Scene();
    ASSERT_EQ(Read_Scene_File(Write(c.text)), 0);
    // Must be an ASSERT: the loop below indexes the reader's messages by the expected count.
    ASSERT_EQ(Scene_Read_Messages.size(), c.messages.size());
    for (std::size_t i = 0; i < c.messages.size(); ++i)
      if (!c.messages[i].empty()) {
        EXPECT_EQ(Scene_Read_Messages[i], c.messages[i]);
      }
    // A failed ASSERT inside the lambda leaves the lambda and not the test, so the remaining cases
    // still run.
    c.check();
  }
}

// A CELL line whose edges or angles make no cell is named among the lines the read could not
// take, where the cube drawn instead was shown without a word as if it were the file's.
TEST_F(SceneFile, ACellThatMakesNoCellIsNamed) {
  const char* const cells[] = {"CELL 5 5 5 60 60 150", "CELL 0 5 5 90 90 90", "CELL 5 -5 5 90 90 90",
                               "CELL 5 5 5 90 90 200"};
  for (const char* cell : cells) {
    SCOPED_TRACE(cell);
    Reset_Scene();
    ASSERT_EQ(Read_Scene_File(Write(std::string(cell) + "\nATOM O1 O 0.1 0.2 0.3\n")), 0);
    ASSERT_EQ(Scene_Read_Messages.size(), 1u);
    // The message ends with the CELL line as it stands in the file, so the user can find it.
    EXPECT_EQ(Scene_Read_Messages[0], std::string("Cell not read, a cube of 10 angstroms drawn: ") + cell);
    ASSERT_TRUE(Scene_Cell);
    // The fallback replaces the cell as a whole: b was a proper 5 in the second line and becomes
    // 10 as well.
    EXPECT_FLOAT_EQ(Scene_Cell->b, 10.0f);
    EXPECT_FLOAT_EQ(Scene_Cell->gamma, 90.0f);
    EXPECT_EQ(Scene_Atoms.size(), 1u);
  }
  Reset_Scene();
  // The counterpart: an oblique cell that can exist must pass without a message, and its b of 6
  // cannot be mistaken for the fallback.
  ASSERT_EQ(Read_Scene_File(Write("CELL 5 6 7 90 100 90\n")), 0);
  EXPECT_TRUE(Scene_Read_Messages.empty());
  ASSERT_TRUE(Scene_Cell);
  EXPECT_FLOAT_EQ(Scene_Cell->b, 6.0f);
}

// A cell stays in the scene when the next file has none, so the reader cannot take the presence of
// Scene_Cell as proof that this file gave one. The components 2.0 0.0 90.0 are a length, an angle
// around z and an angle from z, which gives 2 along x and 0 along y and z.
TEST_F(SceneFile, SphericalComponentsUseOnlyThisFilesCell) {
  const std::string block =
      "{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0 0 0\n"
      "SKP 1 1 2.0 0.0 90.0 0 0 0 0.0\n}\n";
  ASSERT_EQ(Read_Scene_File(Write("SPHERICAL\nCELL 4 4 4 90 90 90\n" + block)), 0);
  ASSERT_EQ(Scene_Mag_Atoms.at(0).fourier.size(), 1u);
  const auto& s = Scene_Mag_Atoms[0].fourier[0].Sk;
  EXPECT_NEAR(s[0].real(), 2.0f, 1e-5f);
  EXPECT_NEAR(s[1].real(), 0.0f, 1e-5f);
  EXPECT_NEAR(s[2].real(), 0.0f, 1e-5f);
  // The next file has no CELL: its spherical components are refused, not read with the old cell.
  ASSERT_EQ(Read_Scene_File(Write("SPHERICAL\n" + block)), 0);
  // The magnetic atom itself is still read; just its component is refused.
  EXPECT_TRUE(Scene_Mag_Atoms.at(0).fourier.empty());
  EXPECT_EQ(Scene_Read_Messages.size(), 1u);
}

// ---- The writer --------------------------------------------------------------------------------

TEST_F(SceneFile, EmptySceneWritesBackgroundOrientationAndEmptyBlock) {
  const auto lines = Scene_File_Lines({1, 0, 0, 0});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "BKG  0.900  0.900  0.900  1.000");
  EXPECT_EQ(lines[1], "ROTAX     0.000  0.00000  0.00000  0.00000");
  EXPECT_EQ(lines[2], "{");
  EXPECT_EQ(lines[3], "}");
}

// Compares whole lines, so column widths and trailing blanks are part of the contract. A visible
// atom or bond ends in ten blanks where a hidden one has NODISPLAY with its leading blank.
TEST_F(SceneFile, WriterLayoutOfEachRecord) {
  Set_Cell(5, 5, 5, 90, 90, 90);
  Scene_Cell->multiple = true;
  Scene_Cell->hidden = true;
  Set_Box_Limits(0, 1, 0, 1, 0, 1);
  Set_Group_From_Symbol("P m -3 m");
  // The ten-character label fills its field completely, and x = 1.25 must come out as 0.25000. No
  // colour is passed, so its line has no COLOR, unlike that of O1.
  Add_Atom("ABCDEFGHIJ", "Fe", {1.25f, 0, 0}, 0.5f, false);
  Add_Atom("O1", "O", {0.5f, 0, 0}, 0.6f, true, Colour{1, 0, 0, 1});
  // A bond between labels is written as BOND and one between species as CONN, with different
  // spacing and a different order of the optional parts.
  Add_Bond_By_Labels("ABCDEFGHIJ", "O1", 0, 3, 0.2f, false, Colour{0, 1, 0, 1});
  Add_Bond_By_Species("Fe", "O", 0, 3, 0.2f, true);
  const auto lines = Scene_File_Lines({1, 0, 0, 0});
  const std::vector<std::string> expected = {
      "BKG  0.900  0.900  0.900  1.000",
      "CELL     5.0000    5.0000    5.0000   90.0000   90.0000   90.0000 COLOR  0.500  0.500  0.500  1.000 MULTIPLE NODISPLAY",
      "BOX   0.000   1.000   0.000   1.000   0.000   1.000",
      "ROTAX     0.000  0.00000  0.00000  0.00000",
      "SPACEG P m -3 m            ",
      "ATOM ABCDEFGHIJ Fe  0.25000  0.00000  0.00000 RADIUS 0.500          ",
      "ATOM O1         O   0.50000  0.00000  0.00000 COLOR 1.000 0.000 0.000 1.000 RADIUS 0.600 NODISPLAY",
      "BOND ABCDEFGHIJ O1          0.000  3.000 RADIUS  0.200 COLOR 0.000 1.000 0.000 1.000          ",
      "CONN Fe         O          0.000 3.000 RADIUS 0.200 NODISPLAY",
      "{",
      "}",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(SceneFile, WriterRefusesAFileOpenInTheEditorAndAnUnwritablePath) {
  const auto path = Write("ATOM O1 O 0 0 0\n");
  std::string message;
  Files_Being_Edited = {path};
  EXPECT_FALSE(Write_Scene_File(path, {1, 0, 0, 0}, message));
  EXPECT_EQ(message, " The file is being edited! Please close the file before saving!");
  // The refusal has to come before the file is opened for writing, as opening it would already
  // have emptied it.
  EXPECT_EQ(Slurp(path), "ATOM O1 O 0 0 0\n");
  // Emptied so that the next refusal comes from the path that cannot be opened and not from this
  // list.
  Files_Being_Edited.clear();
  EXPECT_FALSE(Write_Scene_File("/nonexistent/dir/x.orx", {1, 0, 0, 0}, message));
  EXPECT_EQ(message, " Error opening the file /nonexistent/dir/x.orx");
}

// Write, read and write again gives the same file; the scene read back is the one written.
TEST_F(SceneFile, RoundTripOfCrystalMoleculeMagneticAndPolyhedra) {
  const char* scenes[] = {
      "BKG 0.1 0.2 0.3 1\nCELL 4 4 4 90 90 90 COLOR 0.1 0.1 0.1 1 MULTIPLE\nSPACEG P m -3 m\n"
      "ATOM Ti1 Ti 0 0 0\nATOM O1 O 0.5 0 0 COLOR 1 0 0 1 RADIUS 0.4 NODISPLAY\n"
      "CONN Ti O 0 2.5 RADIUS 0.2\nBOND Ti1 O1 1.5 2.5 COLOR 0 1 0 1\n"
      "POLY Ti1 COLOR 0 0 1 0.5 EDGE EDGECOL 1 1 0 RADIUS 2\nPOLY O1 COLOR 1 0 1 0.5\nROTAX 30 1 1 0\n",
      "MOLECULE\nARROW_DISP\nATOM C1 C -1.2 0 0.5\nATOM C2 C 3.4 1 0.25\nBOND C1 C1 0 2\n",
      // Coordinates too wide for their fields are written in full.
      "MOLECULE\nATOM C1 C -100.5 0 12345.25\nATOM C2 C -101.5 0 12345.5\n",
      Helix_Block,
      "CELL 5 6 7 90 95 90\nGENR x+1/2,y,z+1/4\nGENR -x,y,-z\nATOM O1 O 0.1 0.2 0.3\n",
  };
  for (const char* scene : scenes) {
    std::array<float, 4> q{};
    ASSERT_EQ(Read_Scene_File(Write(scene), &q), 0) << scene;
    // A copy, because the next read replaces the shared atom list.
    const auto atoms = Scene_Atoms;
    const auto first = Path("first"), second = Path("second");
    std::string message;
    ASSERT_TRUE(Write_Scene_File(first, q, message)) << message;
    const bool molecule = Molecule_Mode;
    const float arrow = Arrow_Displacement;
    const int multiplicity = Scene_Space_Group->Multiplicity;
    const std::size_t bonds = Scene_Bonds.size(), polyhedra = Scene_Polyhedra.size(), mag = Scene_Mag_Atoms.size();
    // There is no reset before this read, so it must replace the scene by itself; if it added to
    // the lists, the counts below would come out too large.
    ASSERT_EQ(Read_Scene_File(first, &q), 0);
    ASSERT_TRUE(Write_Scene_File(second, q, message)) << message;
    EXPECT_EQ(Slurp(first), Slurp(second)) << scene;
    EXPECT_EQ(Molecule_Mode, molecule) << scene;
    EXPECT_EQ(Arrow_Displacement, arrow) << scene;
    EXPECT_EQ(Scene_Space_Group->Multiplicity, multiplicity) << scene;
    EXPECT_EQ(Scene_Bonds.size(), bonds) << scene;
    EXPECT_EQ(Scene_Polyhedra.size(), polyhedra) << scene;
    EXPECT_EQ(Scene_Mag_Atoms.size(), mag) << scene;
    ASSERT_EQ(Scene_Atoms.size(), atoms.size()) << scene;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      EXPECT_EQ(Scene_Atoms[i].label, atoms[i].label);
      EXPECT_EQ(Scene_Atoms[i].colour_from_table, atoms[i].colour_from_table);
      EXPECT_EQ(Scene_Atoms[i].hidden, atoms[i].hidden);
      Expect_Near3(Scene_Atoms[i].position, atoms[i].position, 1e-5f);
    }
  }
}

// The values a scene file gives with more decimals than their fields show read back to a millionth
// of themselves and save again unchanged: a cell edge of 5.43102 was saved 5.4310 and an angle of
// 105.125 kept, a k of 0.12345 was saved 0.1235, bond limits of 2.4125 and a radius of 0.1875 lost
// their last digit, a box edge of -0.0625 and a moment scale of 1.125 theirs.
TEST_F(SceneFile, ValuesWithMoreDecimalsThanTheirFieldsSaveUnchanged) {
  const char* scene =
      "CELL 5.43102 5.43102 123.456789 90 90 105.125\n"
      "BOX -0.0625 1.0625 -0.0625 1.0625 0 0.5\n"
      "ATOM Fe1 Fe 0.1 0.2 0.3\n"
      "ATOM O1 O 0.5 0 0\n"
      "CONN Fe O 1.0125 2.4125 RADIUS 0.1875\n"
      "BOND Fe1 O1 0 10.25 RADIUS 0.0625 COLOR 0 1 0 1\n"
      "{\n"
      "LATTICE P\n"
      "K 0.12345 0 0.33333\n"
      "SYMM x,y,z\n"
      "MSYM u,v,w,0.0\n"
      "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 1.125 GROUP\n"
      "SKP 1 1 1 0 0 0 0 0 0.0\n"
      "}\n";
  std::array<float, 4> q{};
  ASSERT_EQ(Read_Scene_File(Write(scene), &q), 0);
  const auto first = Path("first"), second = Path("second");
  std::string message;
  ASSERT_TRUE(Write_Scene_File(first, q, message)) << message;
  // Empties the scene so that the values checked below can come from the saved file alone.
  Reset_Scene();
  ASSERT_EQ(Read_Scene_File(first, &q), 0);
  ASSERT_TRUE(Scene_Cell);
  // The tolerance is relative. For 5.43102 it is about 0.0000054, while rounding to 5.4310 is off
  // by 0.00002 and would fail.
  const auto near = [](float got, float want) { EXPECT_NEAR(got, want, 1.0e-6f * std::fabs(want)) << want; };
  near(Scene_Cell->a, 5.43102f);
  near(Scene_Cell->c, 123.456789f);
  near(Scene_Cell->gamma, 105.125f);
  ASSERT_TRUE(Scene_Box);
  near((*Scene_Box)[0], -0.0625f);
  near((*Scene_Box)[1], 1.0625f);
  ASSERT_EQ(Scene_Bonds.size(), 2u);
  // Tells the two bonds apart by kind and not by place, so the order in which they are saved does
  // not matter here.
  for (const auto& b : Scene_Bonds) {
    if (b.by_species) {
      near(b.minimum, 1.0125f);
      near(b.maximum, 2.4125f);
      near(b.radius, 0.1875f);
    } else {
      near(b.maximum, 10.25f);
      near(b.radius, 0.0625f);
    }
  }
  ASSERT_TRUE(Magnetic_Setup);
  ASSERT_EQ(Magnetic_Setup->propagation_vectors.size(), 1u);
  near(Magnetic_Setup->propagation_vectors[0][0], 0.12345f);
  near(Magnetic_Setup->propagation_vectors[0][2], 0.33333f);
  ASSERT_EQ(Scene_Mag_Atoms.size(), 1u);
  near(Scene_Mag_Atoms[0].scale, 1.125f);
  ASSERT_TRUE(Write_Scene_File(second, q, message)) << message;
  EXPECT_EQ(Slurp(second), Slurp(first));
}

}  // namespace
}  // namespace orrimex
