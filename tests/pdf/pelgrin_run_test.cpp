// Pelgrin run as a process: the calculation of the shipped nickel example, the command line,
// and keyword files that stop the run with their message and a failure status.
#include <gtest/gtest.h>

#include "pelgrin_fixture.h"

namespace {

using namespace pelgrin_test;

const char* const Ni_Phase =
    "PHASE_1  1.0\n"
    "TITLE  Ni fcc\n"
    "CELL  3.5240  3.5240  3.5240  90.0  90.0  90.0\n"
    "SPGR  F m -3 m\n"
    "ATOM  Ni1  Ni  0.00000  0.00000  0.00000  0.4000  1.0000\n";

TEST(PelgrinRun, CalculationOfTheShippedNickelWritesProfilePairsAndCalculatedFiles) {
  const fs::path dir = Fresh_Folder("calcp");
  fs::copy_file(Example("ni.xtd"), dir / "ni.xtd");
  ASSERT_EQ(Run_Pelgrin(dir, {"ni", "calcp"}, "\n"), 0) << Read(dir / "screen.txt");
  for (const char* f : {"ni.prf", "ni_pairs.lst", "ni_cmp_gr.dat", "ni_pdf.out"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  const std::string prf = Read(dir / "ni.prf");
  EXPECT_NE(prf.find("NPOINTS:   1951"), std::string::npos);
  const std::string pairs = Read(dir / "ni_pairs.lst");
  EXPECT_NE(pairs.find("# Number of different kind of pairs:     1"), std::string::npos);
  // The first shell of fcc Ni at a / sqrt(2), twelve neighbours of each of the four atoms.
  EXPECT_NE(pairs.find("     1    2.491800"), std::string::npos) << pairs.substr(0, 600);
  EXPECT_NE(pairs.find("   48\n"), std::string::npos);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Pelgrin Finished! "), std::string::npos);
  EXPECT_NE(screen.find(" => The Number Density of the compound is  0.091401"), std::string::npos);
  // The example's PAIRFILE names no file: the screen names the one the run writes, and only it.
  EXPECT_NE(screen.find("in 'ni_pairs.lst' file"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("pdf_pairs.dat"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir / "pdf_pairs.dat"));
}

TEST(PelgrinRun, CommandLineCodes) {
  // The file name's own extension is cut: sample.old.xtd reads sample.old.xtd; a "." in a
  // directory name is not an extension.
  const fs::path dir = Fresh_Folder("codes");
  fs::create_directories(dir / "set.v1");
  const std::string file = std::string("PDF_RANGE 1.0 0.05 6.0\n") + Ni_Phase;
  Write(dir / "sample.old.xtd", file);
  Write(dir / "set.v1" / "ni", "not the keyword file");
  Write(dir / "set.v1" / "ni.xtd", file);
  EXPECT_EQ(Run_Pelgrin(dir, {"sample.old.xtd", "calc"}), 0) << Read(dir / "screen.txt");
  EXPECT_TRUE(fs::exists(dir / "sample.old_pdf.out"));
  EXPECT_EQ(Run_Pelgrin(dir, {"set.v1/ni", "calc"}), 0) << Read(dir / "screen.txt");
  EXPECT_TRUE(fs::exists(dir / "set.v1" / "ni_pairs.lst"));
  // The code abc_new names its results from abc.
  Write(dir / "abc_new.xtd", file);
  EXPECT_EQ(Run_Pelgrin(dir, {"abc_new", "recalc"}), 0);
  EXPECT_TRUE(fs::exists(dir / "abc_pdf.out"));
  EXPECT_TRUE(fs::exists(dir / "abc.prf"));
  // An empty answer at the prompt ends the run quietly; the end of the input gives no code, a
  // failure.
  EXPECT_EQ(Run_Pelgrin(dir, {}, "\n"), 0);
  EXPECT_EQ(Read(dir / "screen.txt").find("Pelgrin Finished"), std::string::npos);
  EXPECT_EQ(Run_Pelgrin(dir, {}, ""), 1);
  EXPECT_NE(Read(dir / "screen.txt").find(" => No code given: the input ended at the prompt"), std::string::npos);
  // A typed code is taken as typed.
  EXPECT_EQ(Run_Pelgrin(dir, {}, "sample.old.xtd\n"), 1);
  EXPECT_NE(Read(dir / "screen.txt").find(" File: sample.old.xtd.xtd doesn't exist!"), std::string::npos);
}

struct Broken_Case {
  const char* name;
  std::string file;  // the keyword file; empty for no file
  std::vector<std::string> args;
  const char* message;
};

TEST(PelgrinRun, BrokenInputStopsWithItsMessageAndAFailureStatus) {
  const std::string phase = Ni_Phase;
  std::string many_phases;
  for (int i = 0; i < 21; ++i) many_phases += phase;
  // The nickel phase with a cell whose lattice points within the range are beyond any search.
  const auto with_cell = [&phase](const std::string& edges) {
    std::string p = phase;
    p.replace(p.find("3.5240  3.5240  3.5240"), 22, edges);
    return "PDF_RANGE 0.5 0.01 20.0\n" + p;
  };
  const char* const cell_box = "The CELL of phase 1 (a, b, c =";
  std::string many_atoms = phase;
  for (int i = 0; i < 1100; ++i) many_atoms += "ATOM Ni" + std::to_string(i + 2) + " Ni 0.1 0.2 0.3 0.4 1.0\n";
  const std::vector<Broken_Case> cases = {
      {"reversed_range",
       "PDF_RANGE 5.0 0.01 1.0\n" + phase,
       {"x", "calc"},
       "PDF_RANGE needs Rmin < Rmax and a positive step"},
      {"zero_step",
       "PDF_RANGE 1.0 0.0 5.0\n" + phase,
       {"x", "calc"},
       "PDF_RANGE needs Rmin < Rmax and a positive step"},
      {"infinite_step",
       "PDF_RANGE 1.0 inf 5.0\n" + phase,
       {"x", "calc"},
       "PDF_RANGE needs Rmin < Rmax and a positive step"},
      // A step beyond the range left a pattern of one point, and status 0.
      {"step_beyond_range",
       "PDF_RANGE 1.0 5.0 3.0\n" + phase,
       {"x", "calc"},
       "PDF_RANGE gives a single point: the step must not exceed Rmax - Rmin. Line read as: PDF_RANGE 1.0 5.0 3.0"},
      {"qmax_infinite",
       "QMAX inf\n" + phase,
       {"x", "calc"},
       "QMAX must be a finite number from 0 to 1000 (1/angstrom)"},
      {"qmax_huge", "QMAX 1e30\n" + phase, {"x", "calc"}, "QMAX must be a finite number from 0 to 1000 (1/angstrom)"},
      {"qmax_negative", "QMAX -1\n" + phase, {"x", "calc"}, "QMAX must be a finite number from 0 to 1000 (1/angstrom)"},
      {"radiation", "RADIATION Q-rays\n" + phase, {"x", "calc"}, "Unknown radiation type: Q-rays"},
      {"scale", "SCALE_FACTOR 1.0(\n" + phase, {"x", "calc"}, " Line read as: SCALE_FACTOR 1.0("},
      {"sphsize",
       phase + "SPHSIZE 40\n",
       {"x", "calc"},
       "The instruction SPHSIZE should be given as: SPHSIZE  n  D Given as: SPHSIZE 40"},
      {"phase_conc",
       "PHASE_1 0.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\nATOM Ni1 Ni 0 0 0 0.4 1.0\n",
       {"x", "calc"},
       "concentrations of the phases"},
      {"pattern_weight", "PATTERN_1 0.0\n" + phase, {"x", "calc"}, "weights of the patterns"},
      {"species", phase + "CHEM_FORM NiO\n", {"x", "calc"}, "discrepancy in the number of different chemical species"},
      {"formula", phase + "CHEM_FORM Ni)2\n", {"x", "calc"}, "cannot be decoded"},
      {"restraints", phase + "RESTR_FILE missing.rst\n", {"x", "calc"}, "Restraint file: missing.rst Not Found!"},
      {"supcel", phase + "SUPCEL 0 1 1 y\n", {"x", "calc"}, "SUPCEL needs three whole multipliers"},
      {"keyword", phase, {"x", "CALC"}, "=> ERROR! the keyword is wrong. Try again.\n"},
      {"arguments",
       phase,
       {"x", "calc", "more"},
       "You need 0, 1 (xtd file) or 2 (xtd file and 'calc' keyword) variables"},
      {"missing", "", {"nothing"}, " File: nothing.xtd doesn't exist!"},
      {"phases", many_phases, {"x", "calc"}, "Too many phases in this file"},
      // Refused before the pair tables, which grow with the square of the atoms, are sized.
      {"atoms", many_atoms, {"x", "calc"}, "Phase 1 would have 105604 atoms in its (super-)cell: at most 1023 can be"},
      // Edges beyond a million angstroms are refused by the structure reader, with the line.
      {"cell_edge_2e31",
       with_cell("2147483648 3.524 3.524"),
       {"x", "calc"},
       "the cell edge a is not a length within 1.0E+06 angstroms (line 4)"},
      {"cell_edge_1e15",
       with_cell("3.524 3.524 1e15"),
       {"x", "calc"},
       "the cell edge c is not a length within 1.0E+06 angstroms (line 4)"},
      {"cell_edge_tiny", with_cell("0.00001 3.524 3.524"), {"x", "calc"}, cell_box},
      // A box the reading takes that holds more translations than a pair key: refused as the
      // list reaches them, before it takes the memory of the whole box.
      {"cell_translations",
       with_cell("0.3000  0.3000  0.3000"),
       {"x", "calc"},
       " => Phase 1 needs more than 1048575 lattice translations"},
      {"scale_huge",
       "SCALE_FACTOR 1e30\n" + phase,
       {"x", "calc"},
       "SCALE_FACTOR must be a finite number within 1.0E+06"},
      {"viewer_nan",
       phase + "ORX_CMD CONN Ni Ni nan 2.6\n",
       {"x", "calc"},
       "The viewer commands (ORX_CMD) hold a number that is not finite: nan"},
      {"no_data",
       "PDFGETFILE absent.gr\nPDFFORMAT xysigma\n" + phase,
       {"x"},
       "Error opening the file: absent.gr (No such file or directory)"},
  };
  for (const Broken_Case& c : cases) {
    const fs::path dir = Fresh_Folder(std::string("broken_") + c.name);
    if (!c.file.empty()) Write(dir / "x.xtd", c.file);
    EXPECT_EQ(Run_Pelgrin(dir, c.args), 1) << c.name;
    if (!c.file.empty()) {
      EXPECT_EQ(Read(dir / "x.xtd"), c.file) << c.name;
    }
    const std::string screen = Read(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.name << "\n" << screen;
    EXPECT_EQ(screen.find("Pelgrin Finished"), std::string::npos) << c.name;
  }
}

// A fit of an atom whose displacement leaves the G(r) no peak (pairs 41.6 A wide in a range of
// 18.5 A) is refused with its line before the first iteration: it once walked the cell below a
// tenth of its edge for 113 s and a gigabyte before the lattice translations ran out.
TEST(PelgrinRun, AFitOfPeaksWiderThanTheRangeIsRefusedBeforeItsIterations) {
  const fs::path dir = Fresh_Folder("wide_peaks");
  std::string text = Read(Example("ni_fit.xtd"));
  const std::string atom = "ATOM  Ni1  Ni  0.00000  0.00000  0.00000  0.4000  1.0000";
  const std::size_t at = text.find(atom);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, atom.size(), "ATOM  Ni1  Ni  0.00000  0.00000  0.00000  12345.6789  1.0000");
  Write(dir / "x.xtd", text);
  fs::copy_file(Example("ni_obs.gr"), dir / "ni_obs.gr");
  EXPECT_EQ(Run_Pelgrin(dir, {"x"}), 1);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => The displacement of atom Ni1 of phase 1 gives its pairs peaks 41.6 A wide, more than "
                        "the 18.5 A range of the G(r): there is no peak to fit. Line read as: ATOM  Ni1  Ni  0.00000  "
                        "0.00000  0.00000  12345.6789  1.0000"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Iteration:"), std::string::npos) << screen;
}

// An XYSIGMA file keeps the points of PDF_RANGE, as the other formats do: a range beyond the
// file's points leaves none to fit, where every point of the file was fitted.
TEST(PelgrinRun, AnXYSigmaFileWithNoPointInTheRangeIsRefused) {
  const fs::path dir = Fresh_Folder("xysigma_range");
  std::string text = Read(Example("ni_fit.xtd"));
  const std::string range = "PDF_RANGE  1.50  0.01  20.00";
  const std::size_t at = text.find(range);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, range.size(), "PDF_RANGE  21.00  0.01  30.00");
  Write(dir / "x.xtd", text);
  fs::copy_file(Example("ni_obs.gr"), dir / "ni_obs.gr");
  EXPECT_EQ(Run_Pelgrin(dir, {"x"}), 1);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => No point of the G(r) file lies in the range of refinement"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Error reading the PDF experimental data file: ni_obs.gr"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Iteration:"), std::string::npos) << screen;
}

// A standard deviation whose weight 1/sigma^2 leaves the numbers stops the reading of the G(r)
// file (a sigma of 1e-40 once gave a Chi2 of NaN, status 0).
TEST(PelgrinRun, AWeightBeyondTheNumbersStopsTheReading) {
  const fs::path dir = Fresh_Folder("tiny_sigma");
  fs::copy_file(Example("ni_fit.xtd"), dir / "ni_fit.xtd");
  std::string data = Read(Example("ni_obs.gr"));
  const std::string point = "   1.500      -1.399569     0.0200";
  const std::size_t at = data.find(point);
  ASSERT_NE(at, std::string::npos);
  data.replace(at, point.size(), "   1.500      -1.399569     1e-40");
  Write(dir / "ni_obs.gr", data);
  EXPECT_EQ(Run_Pelgrin(dir, {"ni_fit"}), 1);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => The standard deviation of G(r) at r =     1.50000 is below 1.0E-15: its weight "
                        "1/sigma^2 leaves the numbers"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Iteration:"), std::string::npos);
}

// A '/' before a number ends a keyword line's numbers ("6.0/2" was a range to 6, "25/2" a QMAX
// of 25): the keyword takes what it takes for numbers it cannot read, and the screen says so
// with the line. A '/' in a comment after the numbers is no such end.
TEST(PelgrinRun, AKeywordLineWhoseNumbersASlashEndsTakesItsDefaultsWithAMessage) {
  const std::string range = "PDF_RANGE 1.0 0.05 6.0\n";
  struct Case {
    const char* name;
    std::string file;
    const char* message;  // empty: none of this kind
    const char* points;   // NPOINTS of the profile file
  } cases[] = {
      {"range", "PDF_RANGE 1.0 0.05 6.0/2\n" + std::string(Ni_Phase),
       " => A '/' ends the numbers of PDF_RANGE: the range is 0.1 to 20 in steps of 0.01. Line read as: "
       "PDF_RANGE 1.0 0.05 6.0/2",
       "NPOINTS:   1991"},
      {"qmax", range + "QMAX 25/2\n" + Ni_Phase,
       " => A '/' ends the numbers of QMAX: QMAX is 0. Line read as: QMAX 25/2", "NPOINTS:    101"},
      {"supcel", range + Ni_Phase + "SUPCEL 2 2 2/2 y\n",
       " => A '/' ends the numbers of SUPCEL: the cell is not multiplied. Line read as: SUPCEL 2 2 2/2 y",
       "NPOINTS:    101"},
      {"comment", range + "QMAX 25 # in 1/2 A\n" + Ni_Phase, "", "NPOINTS:    101"},
      // Numbers that cannot be read at all take the same, which the screen now says as well.
      {"range_word", "PDF_RANGE 1.0 0.05 six\n" + std::string(Ni_Phase),
       " => The numbers of PDF_RANGE cannot be read: the range is 0.1 to 20 in steps of 0.01. Line read as: "
       "PDF_RANGE 1.0 0.05 six",
       "NPOINTS:   1991"},
      {"qmax_word", range + "QMAX high\n" + Ni_Phase,
       " => The numbers of QMAX cannot be read: QMAX is 0. Line read as: QMAX high", "NPOINTS:    101"},
      {"supcel_word", range + Ni_Phase + "SUPCEL 2 two 2 y\n",
       " => The numbers of SUPCEL cannot be read: the cell is not multiplied. Line read as: SUPCEL 2 two 2 y",
       "NPOINTS:    101"},
  };
  for (const Case& c : cases) {
    const fs::path dir = Fresh_Folder(std::string("slash_") + c.name);
    Write(dir / "x.xtd", c.file);
    EXPECT_EQ(Run_Pelgrin(dir, {"x", "calc"}), 0) << c.name;
    const std::string screen = Read(dir / "screen.txt");
    if (*c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << c.name << "\n" << screen;
      EXPECT_NE(Read(dir / "x_pdf.out").find(c.message), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(screen.find("ends the numbers"), std::string::npos) << c.name << "\n" << screen;
      EXPECT_EQ(screen.find("cannot be read"), std::string::npos) << c.name << "\n" << screen;
    }
    EXPECT_NE(Read(dir / "x.prf").find(c.points), std::string::npos) << c.name;
  }
}

// A '/' ends a fit condition's number ("maxfun 20/2" was 20 cycles): the fit stops before its
// first iteration, naming the condition and its line.
TEST(PelgrinRun, AConditionWhoseNumberASlashEndsStopsTheFit) {
  const fs::path dir = Fresh_Folder("condition_slash");
  Write(dir / "ni_fit.xtd", "lsq_conditions\nmaxfun 20/2\nend\n" + Read(Example("ni_fit.xtd")));
  fs::copy_file(Example("ni_obs.gr"), dir / "ni_obs.gr");
  EXPECT_EQ(Run_Pelgrin(dir, {"ni_fit"}), 1);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find("The value of \"maxfun\" cannot be read in the lsq_conditions line: a '/' ends its number: "
                        "maxfun 20/2"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Iteration:"), std::string::npos);
}

// A result file that cannot be opened is named with the system's reason, whatever it is: here a
// folder stands where the listing or the profile file goes.
TEST(PelgrinRun, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason) {
  const std::string file = std::string("PDF_RANGE 1.0 0.05 6.0\n") + Ni_Phase;
  for (const char* in_the_way : {"x_pdf.out", "x.prf"}) {
    SCOPED_TRACE(in_the_way);
    const fs::path dir = Fresh_Folder(std::string("unopened_") + in_the_way);
    Write(dir / "x.xtd", file);
    fs::create_directories(dir / in_the_way);
    EXPECT_EQ(Run_Pelgrin(dir, {"x", "calc"}), 1);
    const std::string screen = Read(dir / "screen.txt");
    EXPECT_NE(screen.find(std::string("Error opening the file: ") + in_the_way + " (Is a directory)"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("another process"), std::string::npos) << screen;
    EXPECT_EQ(Read(dir / "x.xtd"), file);
  }
}

}  // namespace
