// Reading MOLE and MOLEX blocks from a unit and from lines in memory.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "molecules/molecule_blocks.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::molecules;
namespace qs = quellix::system;

namespace {

constexpr int Unit = 83;

std::string Temp_File(const std::string& text) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_molecule_blocks", ".xtd");
  std::ofstream(path) << text;
  return path;
}

// Reads `calls` blocks one after another from a file holding the text; the last record read.
Molecule_Type Read_From_File(const std::string& text, int calls = 1) {
  const std::string path = Temp_File(text);
  qs::Open_Unit(Unit, path, {qs::File_Status::Old, qs::File_Action::Read});
  Molecule_Type m;
  for (int k = 0; k < calls; ++k) read_molecule(Unit, m);
  qs::Close_Unit(Unit);
  std::filesystem::remove(path);
  return m;
}

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Molecule_Type Read_From_Lines(const std::string& text, int* index_out = nullptr) {
  const auto lines = Lines_Of(text);
  int index = 0;
  Molecule_Type m;
  Read_Molecule_Lines(lines, index, static_cast<int>(lines.size()) - 1, m);
  if (index_out) *index_out = index;
  return m;
}

const std::string Water =
    "! a water molecule\n"
    "MOLE 3 water Cartesian\n"
    "O1 O 0 0 0\n"
    "H1 H 0.96 0 0 1\n"
    "H2 H -0.24 0.93 0 1 2\n";

}  // namespace

// Malformed blocks: each is refused by both readers with its message.
TEST(MoleculeBlocks, MalformedBlocksAreReported) {
  struct Case {
    const char* what;
    std::string text;
    std::string file_message;   // read_molecule
    std::string lines_message;  // Read_Molecule_Lines, when it differs
  };
  const std::string molex_head = "MOLEX 1 mol C\n";
  const std::string place = "0.1 0.2 0.3 10 20 30 E TLS\n0 0 0 0 0 0\n";
  const std::string six = "1 2 3 4 5 6\n", nine = "1 2 3 4 5 6 7 8 9\n";
  const std::string atom = "C1 C 0 0 0\n";
  const std::vector<Case> cases = {
      {"no header", "ATOM 2\nfoo bar\n", "Molecule not found in file!", "Not found Molecule"},
      {"title taken as header", "Molecular crystal title\nMOLE 1 a C\nC1 C\n",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!"},
      {"three words", "MOLE 1 a\nC1 C\n",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file!",
       "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found!"},
      {"zero atoms", "  MOLE 0 a C  ! none\n", "Error reading the number of atoms in a molecule: MOLE 0 a C", ""},
      {"count a letter", "MOLE n a C\n", "Error reading the number of atoms in a molecule: MOLE n a C", ""},
      {"count not an integer", "MOLE 3.5 a C\n", "Error reading the number of atoms in a molecule: MOLE 3.5 a C", ""},
      {"unknown kind", "MOLE 1 a xyz\nC1 C\n", "Coordinates Type for Molecule Unknown!", ""},
      {"no placement line", molex_head, "The molecule at line 1 gives 1 atom but only 0 lines follow", ""},
      {"blank placement line", molex_head + "\n", "Error reading the position and angles of the molecule: mol", ""},
      {"placement word not a number", molex_head + "0.1 0.2 z 10 20 30 E TLS\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"placement of seven words", molex_head + "0.1 0.2 0.3 10 20 30 E\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"placement codes begin with text", molex_head + "0.1 0.2 0.3 10 20 30 E TLS\ncodes 0 0 0 0 0 0\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"T line short", molex_head + place + "1 2 3 4 5\n", "Error reading the tensor T of the molecule: mol", ""},
      {"T codes short", molex_head + place + six + "1\n", "Error reading the codes of tensor T of the molecule: mol",
       ""},
      {"L line long", molex_head + place + six + six + "1 2 3 4 5 6 7\n",
       "Error reading the tensor L of the molecule: mol", ""},
      {"L codes short", molex_head + place + six + six + six + "\n",
       "Error reading the codes of the tensor L of the molecule: mol", ""},
      {"S line short", molex_head + place + six + six + six + six + six,
       "Error reading the tensor S of the molecule: mol", ""},
      {"S codes long", molex_head + place + six + six + six + six + nine + "1 2 3 4 5 6 7 8 9 10 11 12\n",
       "Error reading the code of tensor S of the molecule: mol", ""},
      {"VARY alone", "MOLE 1 a C\nC1 C VARY\n", "Error reading Molecule information (II)!", ""},
      {"nine numbers", "MOLE 1 a C\nC1 C 1 2 3 0 0 0 0.5 1 9\n", "Error reading the atoms in the molecule: a", ""},
      {"codes of two numbers", "MOLE 1 a C\nC1 C 1 2 3 vary\n1 1\n",
       "Error reading the refinement codes of atoms in the molecule: a", ""},
      {"codes of four numbers", "MOLE 1 a C\nC1 C 1 2 3 VARY\n1 1 1 1\n",
       "Error reading the refinement codes of atoms in the molecule: a", ""},
      {"codes line missing", "MOLE 1 a C\nC1 C 1 2 3 VARY\n",
       "Error reading the refinement codes of atoms in the molecule: a", ""},
      // A count beyond the lines that follow is refused before anything is sized for it.
      {"end of atoms", "MOLE 3 a C\n" + atom + atom, "The molecule at line 1 gives 3 atoms but only 2 lines follow",
       ""},
      {"count of a long run of digits", "! a comment\nMOLE 333333333 a C\n" + atom,
       "The molecule at line 2 gives 333333333 atoms but only 1 line follows", ""},
      {"end of atoms after a codes line", "MOLE 2 a C\nC1 C 0 0 0 VARY\n1 1 1\n", "Error reading Molecule information!",
       ""},
      {"Z atom 3 without N2", "MOLE 3 z Z\nA X\nB X 1 0 0\nC X 1 90 0 1 0 0\n",
       "The Z-matrix connectivity is wrong: 1 90 0 1 0 0", ""},
      {"Z atom 4 without N3", "MOLE 4 z Z\nA X\nB X 1\nC X 1 90 0 1 2\nD X 1 90 60 3 2 0 VARY\n1 1 1\n",
       "The Z-matrix connectivity is wrong: 1 90 60 3 2 0", ""},
      {"Z atom 2 on itself", "MOLE 2 z Z\nA X\nB X 1 0 0 2\n", "The Z-matrix connectivity is wrong: 1 0 0 2", ""},
      // NaN and infinities are no numbers, in every line of a block.
      {"centre infinite", molex_head + "0.1 inf 0.3 10 20 30 E TLS\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"angle NaN", molex_head + "0.1 0.2 0.3 10 nan 30 E TLS\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"placement code infinite", molex_head + "0.1 0.2 0.3 10 20 30 E TLS\n0 0 0 0 0 inf\n",
       "Error reading the position and angles of the molecule: mol", ""},
      {"T element NaN", molex_head + place + "1 2 nan 4 5 6\n", "Error reading the tensor T of the molecule: mol", ""},
      {"L element NaN", molex_head + place + six + six + "1 2 3 NaN 5 6\n",
       "Error reading the tensor L of the molecule: mol", ""},
      {"S code infinite", molex_head + place + six + six + six + six + nine + "1 2 3 4 5 6 7 8 -inf\n",
       "Error reading the code of tensor S of the molecule: mol", ""},
      {"atom word not a number", "MOLE 1 a C\nC1 C 1 x 3\n", "Error reading the atoms in the molecule: a", ""},
      {"atom distance infinite", "MOLE 1 a C\nC1 C +inf 2 3\n", "Error reading the atoms in the molecule: a", ""},
      {"atom occupancy NaN", "MOLE 1 a C\nC1 C 1 2 3 0 0 0 0.5 nan\n", "Error reading the atoms in the molecule: a",
       ""},
      {"atom code infinite", "MOLE 1 a C\nC1 C 1 2 3 VARY\n1 inf 1\n",
       "Error reading the refinement codes of atoms in the molecule: a", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Read_From_File(c.text);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.file_message);
    Read_From_Lines(c.text);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.lines_message.empty() ? c.file_message : c.lines_message);
  }
}

TEST(MoleculeBlocks, MolexBlockFillsPlacementTensorsAndCodes) {
  const std::string text =
      "title line\n"
      "  molex 4 \"long name of a molecule\" cart  ! comment words\n"
      "! placement follows\n"
      "0.25 0.5 -0.125 10 20 30 euler tls\n"
      "1 2 3 4 5 6 ! codes\n"
      "0.01 0.02 0.03 0.001 0.002 0.003\n"
      "1 1 1 0 0 0\n"
      "0.1 0.2 0.3 0.4 0.5 0.6\n"
      "0 0 0 1 1 1\n"
      "1 2 3 4 5 6 7 8 9\n"
      "9 8 7 6 5 4 3 2 1\n"
      "C1  C   1.5 -2 3e-1 0 0 0 0.7 0.9 VARYING\n"
      "1 0 1 0.5 0.25\n"
      "! between atoms\n"
      "N1 N 1 2 3 1 0 0 2.5 vary\n"
      "! before codes\n"
      "1 1 1\n"
      "\n"
      "O1 O 4\n";
  for (int reader = 0; reader < 2; ++reader) {
    SCOPED_TRACE(reader == 0 ? "file" : "lines");
    const Molecule_Type m = reader == 0 ? Read_From_File(text) : Read_From_Lines(text);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(m.Name, std::string("long name of a molec") + std::string(60, ' '));
    EXPECT_EQ(m.N_Atoms, 4);
    EXPECT_EQ(m.Coordinates_Type, "C");
    EXPECT_TRUE(m.In_Crystal && m.Euler_Matrix_Set);
    EXPECT_FALSE(m.Connectivity_Set);  // the blank third atom has no partners
    EXPECT_EQ(m.Angles_Type, "E");
    EXPECT_EQ(m.Thermal_Type, "TLS");
    EXPECT_EQ(m.Centre, (Vec3f{0.25f, 0.5f, -0.125f}));
    EXPECT_EQ(m.Orient_Angles, (Vec3f{10, 20, 30}));
    EXPECT_EQ(m.Centre_Mult, (Vec3f{1, 2, 3}));
    EXPECT_EQ(m.Orient_Mult, (Vec3f{4, 5, 6}));
    EXPECT_FLOAT_EQ(m.T_Tensor[5], 0.003f);
    EXPECT_EQ(m.T_Mult[2], 1.0f);
    EXPECT_FLOAT_EQ(m.L_Tensor[3], 0.4f);
    EXPECT_EQ(m.L_Mult[5], 1.0f);
    EXPECT_EQ(m.S_Tensor[0][1], 2.0f);  // row by row: S12
    EXPECT_EQ(m.S_Tensor[1][0], 4.0f);  // S21
    EXPECT_EQ(m.S_Mult[2][2], 1.0f);
    // Euler (10, 20, 30) is polar (100, 20, -60); the third column has theta 20, phi 100.
    EXPECT_NEAR(m.Euler_Matrix[2][2], std::cos(20 * M_PI / 180), 1e-6);
    EXPECT_NEAR(m.Euler_Matrix[0][2], std::cos(100 * M_PI / 180) * std::sin(20 * M_PI / 180), 1e-6);

    EXPECT_EQ(m.Atom_Label[0], "C1" + std::string(18, ' '));
    EXPECT_EQ(m.Atom_Species[0], "C   ");
    EXPECT_EQ(m.Atom_Coord[0], (Vec3f{1.5f, -2, 0.3f}));
    EXPECT_FLOAT_EQ(m.Atom_Biso[0], 0.7f);
    EXPECT_FLOAT_EQ(m.Atom_Occ[0], 0.9f);
    EXPECT_EQ(m.Atom_Coord_Mult[0], (Vec3f{1, 0, 1}));
    EXPECT_EQ(m.Atom_Biso_Mult[0], 0.5f);
    EXPECT_EQ(m.Atom_Occ_Mult[0], 0.25f);
    // Seven numbers: Biso given, occupancy by default; three codes leave Biso and Occ codes 0.
    EXPECT_EQ(m.Atom_Conn[1], (Vec3i{1, 0, 0}));
    EXPECT_EQ(m.Atom_Biso[1], 2.5f);
    EXPECT_EQ(m.Atom_Occ[1], 1.0f);
    EXPECT_EQ(m.Atom_Coord_Mult[1], (Vec3f{1, 1, 1}));
    EXPECT_EQ(m.Atom_Biso_Mult[1], 0.0f);
    // The blank line is an atom with blank label and the defaults.
    EXPECT_EQ(m.Atom_Label[2], std::string(20, ' '));
    EXPECT_EQ(m.Atom_Coord[2], Vec3f{});
    EXPECT_EQ(m.Atom_Biso[2], 0.5f);
    EXPECT_EQ(m.Atom_Occ[2], 1.0f);
    EXPECT_EQ(m.Atom_Coord[3], (Vec3f{4, 0, 0}));
    EXPECT_EQ(m.Atom_Coord_Code[0], Vec3i{});
  }
}

TEST(MoleculeBlocks, HeaderWordsAndThermalTexts) {
  const std::string six = "1 2 3 4 5 6\n", nine = "1 2 3 4 5 6 7 8 9\n";
  struct Case {
    std::string block;  // header, placement and tensor lines
    std::string kind, angles, thermal;
  };
  const std::vector<Case> cases = {
      {"MOLECULE 1 m Zmatrix\n", "Z", " ", "   "},
      {"Molex 1 m s\n0 0 0 1 2 3 polar tl\n0 0 0 0 0 0\n" + six + six + six + six, "S", "P", "TL "},
      {"MOLEXYZ 1 m F\n0 0 0 1 2 3 x LS\n0 0 0 0 0 0\n", "F", "P", "LS "},
      {"molex 1 m f\n0 0 0 1 2 3 E T\n0 0 0 0 0 0\n" + six + six, "F", "E", "T  "},
      {"MOLEX 1 m c\n0 0 0 1 2 3 e txs\n0 0 0 0 0 0\n" + six + six + nine + nine, "C", "E", "TXS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const Molecule_Type m = Read_From_Lines(c.block + "A1 A 1 2 3\n");
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(m.Coordinates_Type, c.kind);
    EXPECT_EQ(m.Angles_Type, c.angles);
    EXPECT_EQ(m.Thermal_Type, c.thermal);
    EXPECT_EQ(m.Atom_Coord[0], (Vec3f{1, 2, 3}));
    EXPECT_EQ(m.In_Crystal, c.block[4] == 'X' || c.block[4] == 'x');
  }
}

TEST(MoleculeBlocks, ZmatrixPartnersAndTorsions) {
  const std::string text =
      "MOLE 5 zm z\n"
      "A X\n"
      "B X 1.2\n"
      "C X 1.3 100 0 2 1\n"
      "D X 1.4 110 190 3 2 1\n"
      "E X 1.5 110 -200 3 2 1\n";
  const Molecule_Type f = Read_From_File(text);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(f.Atom_Conn[1], (Vec3i{1, 0, 0}));  // automatic partner of atom 2
  EXPECT_EQ(f.Atom_Conn[2], (Vec3i{2, 1, 0}));
  EXPECT_FLOAT_EQ(f.Atom_Coord[3][2], -170.0f);
  EXPECT_FLOAT_EQ(f.Atom_Coord[4][2], 160.0f);
  EXPECT_TRUE(f.Connectivity_Set);
  const Molecule_Type l = Read_From_Lines(text);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  // The same block from lines gives the same molecule.
  EXPECT_FLOAT_EQ(l.Atom_Coord[3][2], -170.0f);
  EXPECT_FLOAT_EQ(l.Atom_Coord[4][2], 160.0f);
  EXPECT_EQ(l.Atom_Conn[1], (Vec3i{1, 0, 0}));

  // Into (-180, 180] however far outside, and alike from both readers.
  const std::string far = "MOLE 5 zm Z\nA X\nB X 1\nC X 1 90 0 1 2\nD X 1 90 600 3 2 1\nE X 1 90 -180 3 2 1\n";
  for (const Molecule_Type& m : {Read_From_File(far), Read_From_Lines(far)}) {
    EXPECT_FLOAT_EQ(m.Atom_Coord[3][2], -120.0f);
    EXPECT_FLOAT_EQ(m.Atom_Coord[4][2], 180.0f);
  }

  // The same partners in a Cartesian block only mark the connectivity unusable.
  const Molecule_Type c = Read_From_File("MOLE 3 cm C\nA X\nB X 1 0 0 2\nC X 1 1 0 1 0 0\n");
  ASSERT_FALSE(Molecule_Error);
  EXPECT_FALSE(c.Connectivity_Set);
  EXPECT_EQ(c.Atom_Conn[1], (Vec3i{2, 0, 0}));
}

TEST(MoleculeBlocks, SuccessiveBlocksOfAFile) {
  const std::string text = Water + "XYZ_FRAME 0 0 0 1 0 0 0 1 0\n" + "MOLE 1 second F\nX1 X 0.5 0.5 0.5 VARY\n1 1 1\n";
  EXPECT_EQ(Read_From_File(text, 2).Name.substr(0, 6), "second");
  EXPECT_FALSE(Molecule_Error);
  const Molecule_Type third = Read_From_File(text, 3);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(Molecule_Error_Message, "Molecule not found in file!");
  EXPECT_EQ(third.N_Atoms, 0);
  EXPECT_TRUE(third.Name.empty());

  // In memory the index is left on the last line taken; a second call goes on from there.
  const auto lines = Lines_Of(text);
  const int last = static_cast<int>(lines.size()) - 1;
  int index = 0;
  Molecule_Type m;
  Read_Molecule_Lines(lines, index, last, m);
  ASSERT_FALSE(Molecule_Error);
  EXPECT_EQ(index, 4);  // the last water atom
  EXPECT_EQ(m.Name.substr(0, 6), "water ");
  Read_Molecule_Lines(lines, index, last, m);  // starts on the atom line it already took
  ASSERT_FALSE(Molecule_Error);
  EXPECT_EQ(m.Name.substr(0, 6), "second");
  EXPECT_EQ(index, last);  // the codes line
  EXPECT_EQ(m.Atom_Coord_Mult[0], (Vec3f{1, 1, 1}));
}

TEST(MoleculeBlocks, LineIndexAtTheEdges) {
  const auto lines = Lines_Of(Water);
  Molecule_Type m;
  // Start beyond the last line: nothing looked at, index kept.
  int index = 3;
  Read_Molecule_Lines(lines, index, 2, m);
  EXPECT_EQ(Molecule_Error_Message, "Not found Molecule");
  EXPECT_EQ(index, 3);
  // More atoms than the lines of the block hold: refused at the header, nothing sized.
  index = 0;
  Read_Molecule_Lines(lines, index, 3, m);
  EXPECT_EQ(Molecule_Error_Message, "The molecule at line 2 gives 3 atoms but only 2 lines follow");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(m.N_Atoms, 0);
  // Lines run out inside the block, its codes line taking the place of an atom: index one past
  // the last line.
  const auto coded = Lines_Of("! coded\nMOLE 2 a C\nC1 C 0 0 0 VARY\n1 1 1\n");
  index = 0;
  Read_Molecule_Lines(coded, index, 3, m);
  EXPECT_EQ(Molecule_Error_Message, "Error reading Molecule information!");
  EXPECT_EQ(index, 4);
  EXPECT_EQ(m.N_Atoms, 2);
  // A last line beyond the array reads only what the array holds; a start before the first
  // line finds nothing there.
  index = 0;
  Read_Molecule_Lines(lines, index, 1000, m);
  EXPECT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(index, 4);
  index = 2;
  Read_Molecule_Lines(lines, index, 1000, m);
  EXPECT_EQ(Molecule_Error_Message, "Not found Molecule");
  EXPECT_EQ(index, 5);
  index = -5;
  Read_Molecule_Lines(lines, index, 4, m);
  EXPECT_EQ(Molecule_Error_Message, "Not found Molecule");
  EXPECT_EQ(index, -5);
  // A molecule record left over from before is emptied also when no block is found.
  EXPECT_EQ(m.N_Atoms, 0);
}

TEST(MoleculeBlocks, OnlyTheFirst150CharactersCount) {
  // The occupancy ends in column 153 of the raw line, three columns past the 150 seen.
  std::string core = "C1 C 1 2 3 0 0 0 0.7";
  const std::string atom = "   " + core + std::string(147 - core.size(), ' ') + "0.3";
  // The file reader cuts the record before moving it left: the number is not seen.
  const Molecule_Type f = Read_From_File("MOLE 1 a C\n" + atom + "\n");
  ASSERT_FALSE(Molecule_Error);
  EXPECT_EQ(f.Atom_Occ[0], 1.0f);
  // The line reader moves it left first: the number ends in column 150 and is seen.
  const Molecule_Type l = Read_From_Lines("MOLE 1 a C\n" + atom + "\n");
  ASSERT_FALSE(Molecule_Error);
  EXPECT_FLOAT_EQ(l.Atom_Occ[0], 0.3f);
}

TEST(MoleculeBlocks, PlacementCodesFollowedByText) {
  const Molecule_Type m = Read_From_File("MOLEX 1 m C\n0 0 0 0 0 0 P ISO\n1 1 1 0 0 0 centre only\nA1 A\n");
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(m.Centre_Mult, (Vec3f{1, 1, 1}));
  EXPECT_EQ(m.Thermal_Type, "ISO");
  EXPECT_EQ(m.Euler_Matrix[0][0], 1.0f);
  EXPECT_EQ(m.Atom_Biso[0], 0.5f);
}
