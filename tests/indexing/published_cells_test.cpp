// Lines of published structures (allowed reflections by gemmi, 0.01 degree noise, a zero shift of
// +0.05 degree; scripts/reference/make_pravik_reference.py): the run lists the published lattice (compared
// through reduced cells, so any setting of the cell counts), with M above the required FOM, and corrects the shift.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <regex>

#include "indexing_fixture.h"
#include "../common/sanitized.h"

namespace {

using namespace pravik_test;

struct Published_Cell {
  const char* name;
  const char* system;  // the word of the solution table
  double a, b, c;
  double alpha = 90.0, beta = 90.0, gamma = 90.0;
};

// The three angles folded below 90 degrees and sorted: the same for every setting of the cell.
std::vector<double> Folded_Angles(double x, double y, double z) {
  std::vector<double> out;
  for (double v : {x, y, z}) out.push_back(std::min(v, 180.0 - v));
  std::sort(out.begin(), out.end());
  return out;
}

// Graphite's a = 2.464 A lies below the 2.5 A start of the uniaxial search, which therefore lists
// the hexagonal cell of three times the volume, a = sqrt(3) x 2.464 A, whose lattice holds it.
const Published_Cell Cells[] = {
    {"nacl", "Cubic", 5.6402, 5.6402, 5.6402},
    {"si", "Cubic", 5.43102, 5.43102, 5.43102},
    {"srtio3", "Cubic", 3.905, 3.905, 3.905},
    {"rutile", "Tetrag.", 4.5937, 4.5937, 2.9587},
    {"anatase", "Tetrag.", 3.7845, 3.7845, 9.5143},
    {"batio3", "Tetrag.", 3.9945, 3.9945, 4.0335},
    {"zinc", "Hexag.", 2.6649, 2.6649, 4.9468, 90, 90, 120},
    {"wurtzite", "Hexag.", 3.2498, 3.2498, 5.2066, 90, 90, 120},
    {"graphite", "Hexag.", 4.26778, 4.26778, 6.711, 90, 90, 120},
    {"catio3", "Orthorh.", 5.4423, 7.6401, 5.3796},
    {"baddeleyite", "Monocl.", 5.1505, 5.2116, 5.3173, 90, 99.23, 90},
    {"kyanite", "Tricl.", 7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03},
    {"paracetamol", "Monocl.", 12.872, 9.370, 7.085, 90, 115.9, 90},
    {"paracetamol_methanolate", "Monocl.", 4.5039, 10.5391, 17.048, 90, 96.399, 90},
    {"tei", "Tricl.", 9.958, 7.992, 8.212, 104.37, 90.13, 102.89},
};

struct Row {
  double cell[6];
  std::string system;
  double volume, zero, m, f;
  int n, imp;
};

std::vector<Row> Table_Rows(const std::string& table) {
  std::vector<Row> rows;
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 122 || line[0] != ' ' || line.find("a(A)") != std::string::npos) continue;
    Row r;
    for (int i = 0; i < 3; ++i) r.cell[i] = std::stod(line.substr(8 * i, 8));
    for (int i = 0; i < 3; ++i) r.cell[3 + i] = std::stod(line.substr(24 + 8 * i, 8));
    r.system = line.substr(52, 8);
    r.system.erase(r.system.find_last_not_of(' ') + 1);
    r.volume = std::stod(line.substr(60, 11));
    r.zero = std::stod(line.substr(76, 8));
    r.m = std::stod(line.substr(84, 11));
    r.f = std::stod(line.substr(95, 11));
    r.n = std::stoi(line.substr(106, 8));
    r.imp = std::stoi(line.substr(114, 8));
    rows.push_back(r);
  }
  return rows;
}

// The row of the table that holds the published cell, compared through reduced cells (the edges
// sorted, the angles folded); null when none does.
const Row* Find_Cell(const std::vector<Row>& rows, const Published_Cell& cell) {
  auto reduced = [](double a, double b, double c, double alpha, double beta, double gamma) {
    float r[7];
    pravik::Reduce_Cell(a, b, c, alpha, beta, gamma, r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    std::vector<double> edges{r[0], r[1], r[2]};
    std::sort(edges.begin(), edges.end());
    std::vector<double> out = edges;
    for (double x : Folded_Angles(r[3], r[4], r[5])) out.push_back(x);
    return out;
  };
  const std::vector<double> want = reduced(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma);
  const Row* found = nullptr;
  for (const Row& r : rows) {
    const std::vector<double> got = reduced(r.cell[0], r.cell[1], r.cell[2], r.cell[3], r.cell[4], r.cell[5]);
    bool same = r.system == cell.system;
    const double edge_tolerance = r.system == "Tricl." ? 0.012 : 0.006;
    for (int i = 0; i < 3; ++i) same = same && std::fabs(got[i] - want[i]) < edge_tolerance;
    for (int i = 3; i < 6; ++i) same = same && std::fabs(got[i] - want[i]) < 0.3;
    if (same) found = &r;
  }
  return found;
}

TEST(IndexingPublishedCells, EachListsItsCellWithItsMeritAndShift) {
  const fs::path dir = Fresh_Folder("published");
  for (const Published_Cell& cell : Cells) {
    SCOPED_TRACE(cell.name);
    const std::string file = std::string(cell.name) + ".prv";
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / file, dir / file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(Run_Pravik(dir, {file}), 0);
    const std::vector<Row> rows = Table_Rows(Read(dir / (std::string(cell.name) + ".ucp")));
    const Row* found = Find_Cell(rows, cell);
    ASSERT_NE(found, nullptr) << Read(dir / (std::string(cell.name) + ".ucp"));
    EXPECT_GT(found->m, 10.0);
    EXPECT_EQ(found->imp, 0);
    // The shift found by the zero-point search and the one refined together undo the +0.05, as
    // closely as the 0.01 degree noise lets a zero point correlated with the cell be told apart.
    const std::string listing = Read(dir / (std::string(cell.name) + ".ind"));
    // (alpha-TeI refines its zero point without the search: no search line then.)
    std::smatch match;
    const bool searched = std::regex_search(listing, match, std::regex("ZERO ERROR ON INPUT DATA =\\s*(-?[0-9.]+)"));
    EXPECT_TRUE(searched || std::string(cell.name) == "tei");
    EXPECT_NEAR((searched ? std::stod(match[1]) : 0.0) + found->zero, -0.05, 0.025);
  }
}

}  // namespace

namespace {

using namespace pravik_test;

// Peaks of a measured pattern (objcryst-fox's PbSO4 X-ray example, Cu K-alpha1 and 2), fitted
// by scripts/reference/fit_pattern_peaks.py: the orthorhombic cell of anglesite, a 8.480, b 5.398, c 6.958 A.
TEST(IndexingPublishedCells, MeasuredAnglesitePattern) {
  const fs::path dir = Fresh_Folder("pbso4");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "pbso4_measured.prv", dir / "pbso4.prv");
  ASSERT_EQ(Run_Pravik(dir, {"pbso4.prv"}), 0);
  const std::vector<Row> rows = Table_Rows(Read(dir / "pbso4.ucp"));
  bool found = false;
  for (const Row& r : rows) {
    std::vector<double> got{r.cell[0], r.cell[1], r.cell[2]};
    std::sort(got.begin(), got.end());
    if (r.system == "Orthorh." && std::fabs(got[0] - 5.398) < 0.01 && std::fabs(got[1] - 6.958) < 0.01 &&
        std::fabs(got[2] - 8.480) < 0.01 && r.m > 10.0)
      found = true;
  }
  EXPECT_TRUE(found) << Read(dir / "pbso4.ucp");
}

}  // namespace

namespace {

using namespace pravik_test;

// Peaks of a measured synchrotron pattern of jadarite (0.4135 A), as the plotter's peak search and
// export give them: two monoclinic cells in one window, the first listed (M 14.7, 589.3 A**3) not the
// lattice's (M 511, 594.2 A**3). The table keeps the order of listing; the screen names the row of
// the highest M and its files, the ordered listing puts that block first with its row and file,
// and the file named holds that row's cell and zero.
TEST(IndexingPublishedCells, MeasuredSynchrotronListNamesTheFilesOfItsBestSolution) {
  const fs::path dir = Fresh_Folder("jadarite");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "jadarite_synchrotron.prv", dir / "jad.prv");
  ASSERT_EQ(Run_Pravik(dir, {"jad.prv"}, "y\n1\n"), 0);
  const std::vector<Row> rows = Table_Rows(Read(dir / "jad.ucp"));
  ASSERT_GE(rows.size(), 2u) << Read(dir / "jad.ucp");
  const auto best = std::max_element(rows.begin(), rows.end(), [](const Row& x, const Row& y) { return x.m < y.m; });
  const int row = static_cast<int>(best - rows.begin()) + 1;
  EXPECT_GT(row, 1) << "the case lists a lesser cell first";
  EXPECT_NEAR(best->volume, 594.2, 0.5);
  const std::string n = std::to_string(row), file = "jad_" + n + ".pcr";
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(", is that of solution " + n + " of the table (Monocl.): its files are jad_" + n + ".*\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("Of a higher symmetry"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" ==> " + file + " holds the solution of the highest figure of merit M(N)"), std::string::npos)
      << screen;
  // The ordered listing: each heading names the row whose cell its block holds, the best first.
  const std::string ordered = Read(dir / "jad.ord");
  const std::regex heading(
      "SOLUTION NUMBER +([0-9]+) / +([0-9]+) +\\(SOLUTION +([0-9]+) OF THE TABLE: jad_([0-9]+)\\.pcr\\)");
  int headings = 0;
  for (auto it = std::sregex_iterator(ordered.begin(), ordered.end(), heading); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    ++headings;
    EXPECT_EQ(m[3], m[4]);
    const int r = std::stoi(m[3]);
    ASSERT_TRUE(r >= 1 && r <= static_cast<int>(rows.size())) << m[0];
    if (m[1] == "1") {
      EXPECT_EQ(r, row) << m[0];
    }
    char edge[16];
    std::snprintf(edge, sizeof edge, "A=%7.4f", rows[r - 1].cell[0]);
    const std::size_t block = static_cast<std::size_t>(m.position(0));
    const std::size_t next = ordered.find("SOLUTION NUMBER", block + 1);
    EXPECT_NE(ordered.substr(block, next - block).find(edge), std::string::npos) << m[0] << " " << edge;
  }
  EXPECT_EQ(headings, static_cast<int>(rows.size()));
  // The file named holds the best row's cell, and its zero is the refinement's Zero of that row.
  const std::string pcr = Read(dir / file);
  std::smatch cell;
  ASSERT_TRUE(std::regex_search(pcr, cell, std::regex("\n!     a          b[^\n]*\n([^\n]*)"))) << pcr;
  std::istringstream values(cell[1].str());
  for (int i = 0; i < 6; ++i) {
    double v = 0;
    values >> v;
    EXPECT_NEAR(v, best->cell[i], 1e-4) << i;
  }
  std::smatch zero;
  ASSERT_TRUE(std::regex_search(pcr, zero, std::regex("\n!  Zero   Code[^\n]*\n *([-0-9.]+)"))) << pcr;
  EXPECT_NEAR(std::stod(zero[1]), -best->zero, 1e-4);
}

// Cimetidine, the monoclinic lattice a 6.83, b 18.82, c 10.39 A, beta 106.4 deg that pyobjcryst's
// quick_index finds: from the peaks of objcryst-fox's measured pattern (synchrotron, 1.52904 A)
// fitted by scripts/reference/fit_pattern_peaks.py, and from the 20 measured 1/d values of quick_index's own
// test given as d.
TEST(IndexingPublishedCells, MeasuredCimetidinePattern) {
  for (const std::string file : {"cimetidine_measured.prv", "cimetidine_list.prv"}) {
    SCOPED_TRACE(file);
    const fs::path dir = Fresh_Folder("cimetidine_" + file.substr(11, 4));
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / file, dir / "cime.prv");
    ASSERT_EQ(Run_Pravik(dir, {"cime.prv"}), 0);
    bool found = false;
    for (const Row& r : Table_Rows(Read(dir / "cime.ucp"))) {
      std::vector<double> got{r.cell[0], r.cell[1], r.cell[2]};
      std::sort(got.begin(), got.end());
      if (r.system == "Monocl." && std::fabs(got[0] - 6.83) < 0.02 && std::fabs(got[1] - 10.39) < 0.02 &&
          std::fabs(got[2] - 18.82) < 0.02 && std::fabs(r.cell[4] - 106.4) < 0.2 && r.m > 10.0)
        found = true;
    }
    EXPECT_TRUE(found) << Read(dir / "cime.ucp");
  }
}

// Lines without noise or zero error (low albite's reduced primitive cell, the volume range holding
// only it): the zero-point search proposes a shift from chance near-ratios, which fits no more
// pairs of lines than no shift, so the lines are searched as they are first; that pass lists the
// cell with no zero shift, and the shift's pass does not run.
TEST(IndexingPublishedCells, ExactLinesAreIndexedWithTheZeroSearchOn) {
  const fs::path dir = Fresh_Folder("published_exact");
  const Published_Cell albite{"albite_exact", "Tricl.", 7.159, 7.438, 7.717, 115.04, 107.27, 100.51};
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "albite_exact.prv", dir / "albite_exact.prv");
  ASSERT_EQ(Run_Pravik(dir, {"albite_exact.prv"}), 0);
  const std::vector<Row> rows = Table_Rows(Read(dir / "albite_exact.ucp"));
  const Row* found = Find_Cell(rows, albite);
  ASSERT_NE(found, nullptr) << Read(dir / "albite_exact.ucp");
  EXPECT_NEAR(found->volume, 332.2, 0.5);
  EXPECT_NEAR(found->zero, 0.0, 0.005);
  EXPECT_EQ(found->imp, 0);
  const std::string listing = Read(dir / "albite_exact.ind");
  EXPECT_NE(listing.find("SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("ZERO ERROR ON INPUT DATA"), std::string::npos) << listing;
}

// The same exact lines with the close doublet of the first line split in two (13.851 and 13.880
// degrees, within EPS of each other): the harmonic check sets the second aside at the end of the
// search's lines, and the table's IMP, the lines of the figures of merit left unindexed, is 0 with
// every line indexed (the set-aside line is counted once).
TEST(IndexingPublishedCells, ALineSetAsideByTheHarmonicCheckCountsOnceInTheUnindexedLines) {
  const fs::path dir = Fresh_Folder("published_exact_split");
  const Published_Cell albite{"albite_exact", "Tricl.", 7.159, 7.438, 7.717, 115.04, 107.27, 100.51};
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "albite_exact_split.prv", dir / "split.prv");
  ASSERT_EQ(Run_Pravik(dir, {"split.prv"}), 0);
  const std::vector<Row> rows = Table_Rows(Read(dir / "split.ucp"));
  const Row* found = Find_Cell(rows, albite);
  ASSERT_NE(found, nullptr) << Read(dir / "split.ucp");
  EXPECT_EQ(found->n, 22);
  EXPECT_EQ(found->imp, 0);
  const std::string listing = Read(dir / "split.ind");
  EXPECT_NE(listing.find(".- LINES INPUT      =   22\n               .- LINES INDEXED    =   22"), std::string::npos)
      << listing;
}

}  // namespace

namespace {

using namespace pravik_test;

// Lists of published triclinic cells over the volume range 0-1000 A^3 (make_pravik_reference.py):
// 22 lines with the noise and the zero shift, or with neither. Each run lists the primitive cell,
// of the published volume (a cell of a multiple volume is reduced to it), with every line indexed,
// within seconds (the run's time is shown, not asserted: a loaded machine must not fail it). The
// exact lists are searched with the zero-point search on too: the chance shift their lines
// suggest waits behind the lines as they are. Under the sanitizers, where a run takes minutes,
// only the last list is run; the optimised build runs them all.
TEST(IndexingPublishedCells, TriclinicListsGiveTheirPrimitiveCells) {
  struct Case {
    const char* file;
    bool zero_search;
    Published_Cell cell;
    double volume;
  };
  const Published_Cell albite{"albite", "Tricl.", 7.159, 7.438, 7.717, 115.04, 107.27, 100.51};
  const Published_Cell kyanite{"kyanite", "Tricl.", 7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03};
  const Published_Cell chalcanthite{"chalcanthite", "Tricl.", 6.1130, 10.7121, 5.9576, 97.578, 107.173, 77.560};
  const Case cases[] = {
      {"albite_noisy.prv", true, albite, 332.2},
      {"albite_noisy.prv", false, albite, 332.2},
      {"albite_plain.prv", false, albite, 332.2},
      {"albite_plain.prv", true, albite, 332.2},
      {"kyanite_noisy.prv", true, kyanite, 293.6},
      {"kyanite_noisy.prv", false, kyanite, 293.6},
      {"kyanite_plain.prv", true, kyanite, 293.6},
      {"kyanite_plain.prv", false, kyanite, 293.6},
      {"chalcanthite_noisy.prv", true, chalcanthite, 363.0},
      {"chalcanthite_plain.prv", true, chalcanthite, 363.0},
      {"chalcanthite_plain.prv", false, chalcanthite, 363.0},
  };
  for (const Case& c : cases) {
    if (quellix::testing_support::Sanitized_Build && &c != &cases[std::size(cases) - 1]) continue;
    const fs::path dir = Fresh_Folder("triclinic_lists");
    std::string text = Read(fs::path(TARNVALE_TEST_DATA) / "indexing" / c.file);
    const std::string on = "0.03 10.0 0 1 1 0 0 !";
    ASSERT_NE(text.find(on), std::string::npos);
    if (!c.zero_search) text.replace(text.find(on), on.size(), "0.03 10.0 0 0 1 0 0 !");
    {
      std::ofstream out(dir / "list.prv");
      out << text;
    }
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run_Pravik(dir, {"list.prv"}), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SCOPED_TRACE(std::string(c.file) + (c.zero_search ? ", zero search on, " : ", zero search off, ") +
                 std::to_string(seconds) + " s");
    const std::string table = Read(dir / "list.ucp");
    const std::vector<Row> rows = Table_Rows(table);
    const Row* found = Find_Cell(rows, c.cell);
    ASSERT_NE(found, nullptr) << table;
    EXPECT_NEAR(found->volume, c.volume, 0.005 * c.volume);
    EXPECT_EQ(found->imp, 0);
    EXPECT_EQ(found->n, 22);
    for (const Row& r : rows) EXPECT_GT(r.volume, 0.9 * c.volume) << "a cell smaller than the lattice's";
  }
}

}  // namespace

namespace {

using namespace pravik_test;

// Low albite's lines with the 0.01 degree noise and no zero error, in the volume range 0-340 A**3
// that holds only its primitive cell: the zero-point search proposes the shift of a chance cluster
// (-0.192 degree), whose pass lists nothing, and the pass without a shift that follows lists the
// rows the search with the zero-point search off lists, row for row.
TEST(IndexingPublishedCells, TheSearchWithoutShiftAfterAShiftFindsWhatThePlainSearchFinds) {
  std::string text = Read(fs::path(TARNVALE_TEST_DATA) / "indexing" / "low_albite_noisy_unshifted.prv");
  const std::string volumes = "20 20 20 0 1000 90 125 !", on = "0.03 10.0 0 1 1 0 0 !";
  ASSERT_NE(text.find(volumes), std::string::npos);
  ASSERT_NE(text.find(on), std::string::npos);
  text.replace(text.find(volumes), volumes.size(), "20 20 20 0 340 90 125 !");
  std::string rows[2];
  for (const bool zero_search : {true, false}) {
    SCOPED_TRACE(zero_search ? "zero search on" : "zero search off");
    const fs::path dir = Fresh_Folder(zero_search ? "fallback_on" : "fallback_off");
    std::string list = text;
    if (!zero_search) list.replace(list.find(on), on.size(), "0.03 10.0 0 0 1 0 0 !");
    std::ofstream(dir / "list.prv") << list;
    ASSERT_EQ(Run_Pravik(dir, {"list.prv"}), 0);
    std::istringstream table(Read(dir / "list.ucp"));
    for (std::string line; std::getline(table, line);)
      if (line.find("Tricl.") != std::string::npos) rows[zero_search ? 0 : 1] += line + "\n";
    if (zero_search) {
      const std::string listing = Read(dir / "list.ind");
      EXPECT_NE(listing.find("ZERO ERROR ON INPUT DATA =-0.19"), std::string::npos) << listing;
      EXPECT_NE(listing.find("SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT"), std::string::npos) << listing;
    }
  }
  EXPECT_EQ(rows[0], rows[1]);
  // The primitive cell's volume (its edges within some 0.015 A of the published ones, as the zero
  // point refined with them lets the noise move them), every line indexed.
  const std::vector<Row> found = Table_Rows(rows[1]);
  ASSERT_FALSE(found.empty());
  EXPECT_NEAR(found.front().volume, 332.2, 0.005 * 332.2);
  EXPECT_EQ(found.front().n, 22);
  EXPECT_EQ(found.front().imp, 0);
}

// The same lines over the range 0-1000 A**3: the chance shift's pass would search its triclinic
// windows for minutes without a cell. The passes take turns, so the pass without a shift lists
// the primitive cell within its own share, every line indexed; the shift's pass is set aside in
// its first window and not taken up again. (The run's time is shown, not asserted.)
TEST(IndexingPublishedCells, NoisyLinesWithoutAZeroErrorAreIndexedWithTheZeroSearchOn) {
  if (quellix::testing_support::Sanitized_Build) GTEST_SKIP() << "the search is left to the optimised build";
  const fs::path dir = Fresh_Folder("low_albite_unshifted");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "low_albite_noisy_unshifted.prv", dir / "list.prv");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Run_Pravik(dir, {"list.prv"}), 0);
  SCOPED_TRACE(std::to_string(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()) + " s");
  const Published_Cell albite{"low_albite", "Tricl.", 7.159, 7.43843, 7.71648, 115.037, 107.268, 100.507};
  const std::vector<Row> rows = Table_Rows(Read(dir / "list.ucp"));
  const Row* found = Find_Cell(rows, albite);
  ASSERT_NE(found, nullptr) << Read(dir / "list.ucp");
  EXPECT_NEAR(found->volume, 332.2, 0.5);
  EXPECT_EQ(found->n, 22);
  EXPECT_EQ(found->imp, 0);
  const std::string listing = Read(dir / "list.ind");
  EXPECT_NE(listing.find("  >>>>  SEARCH No. 1 (ZERO SHIFT -0.192 Deg.) SET ASIDE AFTER "), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("SEARCH OF SOLUTIONS WITHOUT ZERO SHIFT\n>>>>                            Search No. 2 (2/2)"),
            std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("(ZERO SHIFT -0.192 Deg.) TAKEN UP AGAIN"), std::string::npos) << listing;
}

// Low albite from its conventional C -1 cell, with the close doublet 0 0 1 / 0 2 0 (13.851 and
// 13.880 degrees) kept as two lines, from exact lines and from lines with the noise and the zero
// shift of +0.05 degree (make_pravik_reference.py), with the zero-point search on and off: the
// first row of the table is the primitive cell (332.2 A^3) with all 22 lines indexed. The exact
// lines hold a pair in exact integer ratio without a shift (0 0 1 and 0 0 2), so the shift of the
// chance cluster (two pairs at -0.185 degree) waits behind the lines as they are; on the noisy
// lines the search's shift and the refined zero together undo the +0.05. The run's time is shown,
// not asserted; under the sanitizers only the noisy list with the search on is run.
TEST(IndexingPublishedCells, LowAlbiteWithItsDoubletSplitGivesItsCellFirst) {
  struct Case {
    const char* file;
    bool zero_search;
    bool shifted;  // the lines carry the +0.05 degree zero error
  };
  const Case cases[] = {
      {"low_albite_plain.prv", true, false},
      {"low_albite_plain.prv", false, false},
      {"low_albite_noisy.prv", false, true},
      {"low_albite_noisy.prv", true, true},
  };
  // The primitive cell of a 8.142, b 12.785, c 7.159 A, alpha 94.19, beta 116.61, gamma 87.68 deg
  // (C -1), Niggli-reduced by gemmi.
  const Published_Cell albite{"low_albite", "Tricl.", 7.159, 7.43843, 7.71648, 115.037, 107.268, 100.507};
  for (const Case& c : cases) {
    if (quellix::testing_support::Sanitized_Build && &c != &cases[std::size(cases) - 1]) continue;
    const fs::path dir = Fresh_Folder("low_albite");
    std::string text = Read(fs::path(TARNVALE_TEST_DATA) / "indexing" / c.file);
    const std::string on = "0.03 10.0 0 1 1 0 0 !";
    ASSERT_NE(text.find(on), std::string::npos);
    if (!c.zero_search) text.replace(text.find(on), on.size(), "0.03 10.0 0 0 1 0 0 !");
    std::ofstream(dir / "list.prv") << text;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Run_Pravik(dir, {"list.prv"}), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    SCOPED_TRACE(std::string(c.file) + (c.zero_search ? ", zero search on, " : ", zero search off, ") +
                 std::to_string(seconds) + " s");
    const std::string table = Read(dir / "list.ucp");
    const std::vector<Row> rows = Table_Rows(table);
    ASSERT_FALSE(rows.empty()) << table;
    const std::vector<Row> first{rows.front()};
    const Row* found = Find_Cell(first, albite);
    ASSERT_NE(found, nullptr) << table;
    EXPECT_NEAR(found->volume, 332.2, 0.5);
    EXPECT_EQ(found->n, 22);
    const std::string listing = Read(dir / "list.ind");
    std::smatch match;
    const bool searched = std::regex_search(listing, match, std::regex("ZERO ERROR ON INPUT DATA =\\s*(-?[0-9.]+)"));
    if (c.shifted) {
      EXPECT_NEAR((searched ? std::stod(match[1]) : 0.0) + found->zero, -0.05, 0.025);
    } else {
      EXPECT_FALSE(searched) << listing;
      EXPECT_NEAR(found->zero, 0.0, 0.005);
    }
    if (c.zero_search && !c.shifted) {
      EXPECT_NE(listing.find("WITHIN 0.0001 Deg. WITHOUT SHIFT: THE LINES CARRY NO ZERO ERROR"), std::string::npos)
          << listing;
    }
  }
}

}  // namespace
