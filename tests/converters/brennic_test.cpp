// The rigid-body converter run as a process: the four descriptions of each molecule on the
// screen and in the template listing, the geometry of the Cartesian form against the Z-matrix it
// came from (measured by numpy), and the stops on bad input with a non-zero status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"

namespace fs = std::filesystem;

namespace {

struct Run_Result {
  int status = -1;
  std::string screen;
};

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the program from an argument vector in `dir`, with `keyboard` as standard input.
Run_Result Run_Program(const std::vector<std::string>& args, const fs::path& dir, const std::string& keyboard = "\n") {
  const fs::path in = dir / "keyboard.in", out = dir / "screen.out";
  std::ofstream(in) << keyboard;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout))
      _exit(99);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(98);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, Read_File(out)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class Brennic : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = quellix::testing_support::Unique_Temp_Path("brennic", "");
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Brennic, ListsEveryDescriptionOnScreenAndInTemplate) {
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/brennic_mol.xtd", dir / "brennic_mol.xtd");
  const Run_Result r = Run_Program({BRENNIC_EXE, "brennic_mol"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  ASSERT_TRUE(fs::exists(dir / "brennic_mol.tpcr"));
  const std::string listing = Read_File(dir / "brennic_mol.tpcr");

  // The screen shows the listing, then the end of the run.
  EXPECT_EQ(r.screen.substr(0, listing.size()), listing);
  EXPECT_EQ(r.screen.substr(listing.size()),
            " => Rigid-body templates written to brennic_mol.tpcr\n\n => Press <enter> to finish \n");

  // Two molecules (a Z-matrix and a Cartesian one), each in all four descriptions.
  for (const char* kind : {"Z-MATRIX", "CARTESIAN COORDINATES", "FRACTIONAL COORDINATES", "SPHERICAL COORDINATES"}) {
    EXPECT_EQ(Count(listing, std::string("Type of Molecular description: ") + kind + "\n"), 2) << kind;
  }
  for (const char* heading :
       {" => Molecule 1 as read", " => Molecule 1 in Cartesian coordinates", " => Molecule 1 in fractional coordinates",
        " => Molecule 1 in spherical coordinates", " => Molecule 2 as read", " => Molecule 2 in fractional coordinates",
        " => Molecule 2 in spherical coordinates", " => Molecule 2 in Z-matrix coordinates"}) {
    EXPECT_EQ(Count(listing, std::string(heading) + "\n"), 1) << heading;
  }
  EXPECT_EQ(Count(listing, "Message Error"), 0);
}

// The Cartesian form of the Z-matrix molecule, measured by numpy, gives back its distances,
// bond angles and torsions (the torsion is the IUPAC dihedral with the sign reversed).
TEST_F(Brennic, CartesianFormKeepsTheZmatrixGeometry) {
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/brennic_mol.xtd", dir / "brennic_mol.xtd");
  const Run_Result r = Run_Program({BRENNIC_EXE, "brennic_mol.xtd"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  const std::vector<std::string> lines = Lines(Read_File(dir / "brennic_mol.tpcr"));

  std::size_t at = 0;
  while (at < lines.size() && lines[at] != " => Molecule 1 in Cartesian coordinates") ++at;
  while (at < lines.size() && lines[at].find("Atom    Type        XC") == std::string::npos) ++at;
  ASSERT_LT(at + 5, lines.size());
  std::ofstream atoms(dir / "atoms.txt");
  for (int i = 1; i <= 5; ++i) {
    std::istringstream s(lines[at + i]);
    std::string label, species, x, y, z, n1, n2, n3;
    s >> label >> species >> x >> y >> z >> n1 >> n2 >> n3;
    atoms << x << ' ' << y << ' ' << z << ' ' << n1 << ' ' << n2 << ' ' << n3 << '\n';
  }
  atoms.close();

  const fs::path script = fs::path(TARNVALE_SOURCE_DIR) / "scripts/oracles/check_zmatrix_geometry.py";
  const Run_Result oracle = Run_Program({"/usr/bin/python3", script.string(), (dir / "atoms.txt").string()}, dir, "");
  ASSERT_EQ(oracle.status, 0) << oracle.screen;
  const std::vector<std::string> measured = Lines(oracle.screen);
  ASSERT_EQ(measured.size(), 5u);

  // The molecule's Z-matrix as the example file gives it.
  const double zmatrix[5][3] = {{0, 0, 0}, {1.54, 0, 0}, {1.52, 111.5, 0}, {1.43, 108.2, 62.5}, {1.47, 109.9, -175.3}};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE("atom " + std::to_string(i + 1));
    std::istringstream s(measured[i]);
    double d = 0, angle = 0, dihedral = 0;
    s >> d >> angle >> dihedral;
    EXPECT_NEAR(d, zmatrix[i][0], 1e-4);
    // The listing gives coordinates to 1e-5 A, which moves an angle by up to about 5e-4 degrees.
    EXPECT_NEAR(angle, zmatrix[i][1], 1e-3);
    EXPECT_NEAR(-dihedral, zmatrix[i][2], 1e-3);
  }
}

// A quaternary carbon on a chain of three, with a methyl, an amine and a carboxyl: the torsion of
// O1 about the bond Cc-Cq turns the carboxyl. Listed with the methyl and the amine after the
// carboxyl and placed from O1 (their N3), that torsion also swings them, and brennic says so,
// naming the atoms; listed before the carboxyl (every atom on the near side of the bond before
// the first atom beyond it), nothing is said. The listing is written in both cases, status 0.
TEST_F(Brennic, SaysWhenATorsionTurnsBothSidesOfItsBond) {
  const std::string head =
      "TITLE A quaternary carbon with a methyl, an amine and a carboxyl\nCELL 10 11 12 90 90 90\nSPGR P 1\n"
      "MOLE 9 Aib Z\nR1 C 0.0 0.0 0.0 0 0 0 1.0 1.0\nR2 C 1.39 0.0 0.0 1 0 0 1.0 1.0\n"
      "R3 C 1.39 120.0 0.0 2 1 0 1.0 1.0\nCq C 1.52 120.0 180.0 1 2 3 1.0 1.0\n";
  const std::string warning =
      " => Warning: the torsion of O1 about Cc-Cq also turns Cm N, on the side of Cq: refined or searched, it moves "
      "both sides of the bond. Put every atom on that side before the first atom beyond the bond (none of them may "
      "take an atom beyond it as N2 or N3)";
  struct Case {
    const char* order;
    std::string atoms;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"carboxyl first",
       "Cc C 1.53 109.5 60.0 4 1 2 1.0 1.0\nO1 O 1.25 118.0 90.0 5 4 1 1.0 1.0\n"
       "O2 O 1.25 118.0 180.0 5 4 6 1.0 1.0\nCm C 1.53 109.5 -60.0 4 5 6 1.0 1.0\nN N 1.47 109.5 60.0 4 5 6 1.0 1.0\n",
       true},
      {"near side first",
       "Cm C 1.53 109.5 -60.0 4 1 2 1.0 1.0\nN N 1.47 109.5 180.0 4 1 2 1.0 1.0\n"
       "Cc C 1.53 109.5 60.0 4 1 2 1.0 1.0\nO1 O 1.25 118.0 90.0 7 4 1 1.0 1.0\nO2 O 1.25 118.0 180.0 7 4 8 1.0 1.0\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    std::ofstream(dir / "aib.xtd") << head << c.atoms;
    const Run_Result r = Run_Program({BRENNIC_EXE, "aib"}, dir);
    EXPECT_EQ(r.status, 0) << r.screen;
    const std::string listing = Read_File(dir / "aib.tpcr");
    EXPECT_EQ(Count(r.screen, warning), c.warned ? 1 : 0) << r.screen;
    EXPECT_EQ(Count(listing, warning + "\n"), c.warned ? 1 : 0) << listing;
    EXPECT_EQ(Count(r.screen, "Warning: the torsion"), c.warned ? 1 : 0) << r.screen;
  }
}

// The molecules before a block that does not read are listed; the block is named with its
// reason after them, and the run ends with status 1.
TEST_F(Brennic, BlockThatDoesNotReadEndsTheList) {
  std::ofstream(dir / "two.xtd") << "MOLE 3 Tri C\nA1 C 0 0 0\nA2 C 1.5 0 0\nA3 C 2 1.4 0\n"
                                    "MOLE 2 Bad Q\nB1 C 0 0 0\nB2 C 1 0 0\n";
  const Run_Result r = Run_Program({BRENNIC_EXE, "two"}, dir);
  EXPECT_EQ(r.status, 1) << r.screen;
  const std::string listing = Read_File(dir / "two.tpcr");
  EXPECT_EQ(Count(listing, " => Molecule 1 as read\n"), 1);
  EXPECT_EQ(Count(listing, "Molecule 2"), 1);
  EXPECT_EQ(Count(listing, " => Message Error: Molecule 2 is not read: "), 1) << listing;
  EXPECT_EQ(Count(r.screen, "read_molecule"), 0);
  // Not placed in a crystal, the molecule has no fractional form: the reason stands in its place.
  EXPECT_EQ(Count(listing, " => Molecule 1 in fractional coordinates\n => Message Error: "), 1);
  EXPECT_EQ(Count(listing, "Type of Molecular description: "), 3);
}

struct Failure_Case {
  const char* name;
  const char* file_text;  // nullptr: no input file
  const char* message;
};

TEST_F(Brennic, BadInputStopsWithMessageAndNonZeroStatus) {
  const Failure_Case cases[] = {
      {"missing file", nullptr, " => Message Error: The file bad.xtd cannot be opened\n"},
      {"no molecule block", "CELL 5 5 5 90 90 90\nATOM O1 O 0 0 0\n",
       " => Message Error: No molecule block (MOLE or MOLEX) in bad.xtd\n"},
      {"first block unreadable", "CELL 5 5 5 90 90 90\nMOLE 2 Pair Q\nA1 C 0 0 0\nA2 C 1 0 0\n",
       " => Message Error:   Error in read_molecule: "},
      // The atom count of a header is checked against the lines of the file before the
      // molecule is sized: no gigabytes for a long run of digits.
      {"atom count beyond the file", "CELL 5 5 5 90 90 90\nMOLE 33333333 Pair C\nA1 C 0 0 0\nA2 C 1 0 0\n",
       " => Message Error:   Error in read_molecule: The molecule at line 2 gives 33333333 atoms but only 2 lines "
       "follow\n"},
  };
  for (const Failure_Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "bad.xtd");
    if (c.file_text) std::ofstream(dir / "bad.xtd") << c.file_text;
    const Run_Result r = Run_Program({BRENNIC_EXE, "bad"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.screen.rfind(c.message, 0), 0u) << r.screen;
    EXPECT_NE(r.screen.find("\n => Press <enter> to finish \n"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "bad.tpcr"));
  }
  const Run_Result none = Run_Program({BRENNIC_EXE}, dir, "");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.screen.rfind(" => Message Error: Usage: brennic code", 0), 0u);
}

// A number of the example far too large for a conversion: the run names the molecule, lists
// no description with coordinates that are not numbers, and ends with status 1.
TEST_F(Brennic, ConversionsThatGiveNoFiniteCoordinatesEndInError) {
  struct Case {
    const char *from, *to;
    int molecule;
  };
  const Case cases[] = {
      {"N5 N 1.47", "N5 N 1e30", 1},
      {"O2 O 0.5 1.8 2.3", "O2 O 0.5 1e30 2.3", 2},
      {"H2 H -0.2399 0.9266", "H2 H -0.2399 1e30", 2},
  };
  const std::string example = Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/brennic_mol.xtd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    std::string text = example;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::ofstream(dir / "big.xtd") << text;
    const Run_Result r = Run_Program({BRENNIC_EXE, "big"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.screen.find(" => Message Error: Molecule " + std::to_string(c.molecule) +
                            ": the conversion gives coordinates that are not finite numbers"),
              std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find(" => Message Error: The templates of big.tpcr are incomplete"), std::string::npos);
    EXPECT_EQ(r.screen.find("Rigid-body templates written"), std::string::npos);
    const std::string listing = Read_File(dir / "big.tpcr");
    for (const char* word : {"NaN", "Infinity", "nan", "inf "}) EXPECT_EQ(Count(listing, word), 0) << word;
    EXPECT_EQ(Read_File(dir / "big.xtd"), text);
  }
}

// A Z-matrix whose partners cannot place an atom is refused, as a block that does not read (a
// partner that is not an earlier atom) or as descriptions that cannot be made from it (partners
// that coincide): the reason is given, the molecules before it are listed, and the run ends
// with status 1, where it ended with 0 and the templates incomplete (a later block that did not
// read was passed over without a word).
TEST_F(Brennic, ARefusedZmatrixEndsTheRunNonZero) {
  const std::string good = "MOLE 3 Tri C\nB1 C 0 0 0 0 0 0 1 1\nB2 C 1.5 0 0 0 0 0 1 1\nB3 C 2 1.4 0 0 0 0 1 1\n";
  const struct {
    const char* name;
    const char* fourth;  // the fourth atom of the Z-matrix block
    const char* reason;  // on the screen and in the listing
    const char* why;     // the run's last error
    int descriptions;    // listed in the template
  } cases[] = {
      {"partners that coincide", "A4 C 1.5 109 60 3 3 1 1 1",
       "Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: A4",
       "2 description(s) refused, the reasons in their places", 4},
      {"a partner still to be placed", "A4 C 1.5 109 60 5 2 1 1 1",
       "Molecule 2 is not read: The Z-matrix connectivity is wrong: 1.5 109 60 5 2 1 1 1",
       "a molecule block does not read", 3},
      {"the atom its own partner", "A4 C 1.5 109 60 4 2 1 1 1",
       "Molecule 2 is not read: The Z-matrix connectivity is wrong: 1.5 109 60 4 2 1 1 1",
       "a molecule block does not read", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "zm.tpcr");
    std::ofstream(dir / "zm.xtd") << "CELL 5 5 5 90 90 90\n"
                                  << good << "MOLE 4 Bad Z\nA1 C 0 0 0 0 0 0 1 1\nA2 C 1.5 0 0 1 0 0 1 1\n"
                                  << "A3 C 1.5 109 0 2 1 0 1 1\n"
                                  << c.fourth << "\n";
    const Run_Result r = Run_Program({BRENNIC_EXE, "zm"}, dir);
    EXPECT_EQ(r.status, 1) << r.screen;
    EXPECT_NE(r.screen.find(std::string(" => Message Error: ") + c.reason + "\n"), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find(std::string(" => Message Error: The templates of zm.tpcr are incomplete: ") + c.why + "\n"),
              std::string::npos)
        << r.screen;
    EXPECT_EQ(r.screen.find("Rigid-body templates written"), std::string::npos);
    const std::string listing = Read_File(dir / "zm.tpcr");
    EXPECT_EQ(Count(listing, "Type of Molecular description: "), c.descriptions) << listing;
    EXPECT_NE(listing.find(std::string(" => Message Error: ") + c.reason), std::string::npos) << listing;
  }
}

// A CELL line that gives no cell is no file without a cell: the fractional form of each
// molecule is refused with the reader's reason and the line, the other forms are listed and the
// run ends with status 1, where it said "No CELL line" and ended with 0.
TEST_F(Brennic, ACellLineThatGivesNoCellRefusesTheFractionalForms) {
  const struct {
    const char* cell;
    const char* reason;
  } cases[] = {
      {"CELL 0 11.000 12.000 90.0 100.0 90.0", "the cell edge a of 0 angstroms is not a positive length (line 3)"},
      {"CELL 10.000 -5 12.000 90.0 100.0 90.0", "the cell edge b of -5 angstroms is not a positive length (line 3)"},
      {"CELL 10.000 11.000 1e7 90.0 100.0 90.0", "the cell edge c is not a length within 1.0E+06 angstroms (line 3)"},
      {"CELL 10.000 11.000 12.000 90.0 100.0 200", "the three cell angles cannot form a cell (line 3)"},
      {"CELL 10.000 11.000 12.000 60 60 150", "the three cell angles cannot form a cell (line 3)"},
      {"CELL 10.000 11.000 12.000 90.0 100.0", " (line 3)"},
  };
  const std::string example = Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/brennic_mol.xtd");
  const std::string shipped = "CELL 10.000 11.000 12.000 90.0 100.0 90.0";
  const std::size_t at = example.find(shipped);
  ASSERT_NE(at, std::string::npos);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    std::string text = example;
    text.replace(at, shipped.size(), c.cell);
    std::ofstream(dir / "cell.xtd") << text;
    const Run_Result r = Run_Program({BRENNIC_EXE, "cell"}, dir);
    EXPECT_EQ(r.status, 1) << r.screen;
    const std::string refusal = " => Message Error: The CELL line of cell.xtd gives no cell: Bad Cell Parameters...";
    EXPECT_EQ(Count(r.screen, refusal), 2) << r.screen;
    EXPECT_NE(r.screen.find(std::string(c.reason) + ": no fractional coordinates\n"), std::string::npos) << r.screen;
    EXPECT_EQ(Count(r.screen, "No CELL line"), 0);
    EXPECT_NE(r.screen.find(" => Message Error: The templates of cell.tpcr are incomplete: 2 description(s) refused"),
              std::string::npos);
    // Two molecules, each as read and in the two other forms that need no cell.
    const std::string listing = Read_File(dir / "cell.tpcr");
    EXPECT_EQ(Count(listing, "Type of Molecular description: "), 6) << listing;
    EXPECT_EQ(Count(listing, refusal), 2);
  }
}

// The tensor lines of a placed molecule: a value that is no number stops the run before any
// template is written; a huge one is kept as given and gives no NaN.
TEST_F(Brennic, TensorLinesOfThePlacedMolecule) {
  struct Case {
    const char *from, *to;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {" 0.01 0.02 0.03 0.0 0.0 0.0\n 0 0 0", " 0.01 nan 0.03 0.0 0.0 0.0\n 0 0 0", 1,
       "Error in read_molecule: Error reading the tensor T of the molecule: Chain"},
      {" 0.001 0.002 0.003", " 0.001 0.002 -inf", 1,
       "Error in read_molecule: Error reading the tensor L of the molecule: Chain"},
      {" 0.01 0.02 0.03 0.0 0.0 0.0\n 0 0 0", " 0.01 1e30 0.03 0.0 0.0 0.0\n 0 0 0", 0, "Rigid-body templates written"},
      {" 0.001 0.002 0.003", " 0.001 2147483648 0.003", 0, "Rigid-body templates written"},
  };
  const std::string example = Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/brennic_mol.xtd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    fs::remove(dir / "tl.tpcr");
    std::string text = example;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to);
    std::ofstream(dir / "tl.xtd") << text;
    const Run_Result r = Run_Program({BRENNIC_EXE, "tl"}, dir);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
    EXPECT_EQ(fs::exists(dir / "tl.tpcr"), c.status == 0);
    const std::string listing = Read_File(dir / "tl.tpcr");
    for (const char* word : {"NaN", "Infinity", "nan", "inf "}) EXPECT_EQ(Count(listing, word), 0) << word;
    EXPECT_EQ(Read_File(dir / "tl.xtd"), text);
  }
}

}  // namespace
