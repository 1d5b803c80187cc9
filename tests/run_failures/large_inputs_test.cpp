// Inputs far larger than the examples, run within a bound on memory that the old sizing broke at
// once: a structure whose record of neighbours was sized atoms x atoms (the distance search must
// take the memory and the work of the neighbours it finds), and a peak list whose every line was
// given the room of the searches' candidate lists; and the pairs of a molecular PDF calculation,
// which once were held three times over (in the order found, their keys twice, the sort's pairs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

// Rutile in P 1, n x n x n cells of six atoms, with its bond-valence parameters.
std::string Rutile_Supercell(int n) {
  const double a = 4.5937, c = 2.9587, x = 0.3048;
  const struct {
    const char* name;
    const char* species;
    double u, v, w;
  } base[] = {{"Ti", "Ti4+", 0, 0, 0},       {"Ti", "Ti4+", 0.5, 0.5, 0.5},       {"O", "O2-", x, x, 0},
              {"O", "O2-", 1 - x, 1 - x, 0}, {"O", "O2-", 0.5 + x, 0.5 - x, 0.5}, {"O", "O2-", 0.5 - x, 0.5 + x, 0.5}};
  std::ostringstream s;
  char line[160];
  std::snprintf(line, sizeof line, "TITLE rutile %dx%dx%d in P 1\nCELL %.4f %.4f %.4f 90 90 90\nSPGR P 1\n", n, n, n,
                a * n, a * n, c * n);
  s << line;
  int k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int l = 0; l < n; ++l)
        for (const auto& b : base) {
          std::snprintf(line, sizeof line, "ATOM %s%d %s %.6f %.6f %.6f 0.5 1.0\n", b.name, ++k, b.species,
                        (b.u + i) / n, (b.v + j) / n, (b.w + l) / n);
          s << line;
        }
  s << "DMAX 2.50\nBVPAR Ti+4 O-2 1.81438 0.31\n";
  return s.str();
}

TEST(Large_Inputs, BondValenceSumsOfTenThousandAtomsWithinTheirMemory) {
#ifndef DRASKEL_EXE
  GTEST_SKIP() << "draskel is not built";
#else
  const fs::path dir = Fresh_Folder("rutile_supercell");
  const std::string structure = Rutile_Supercell(12);  // 10,368 atoms, 500 KB
  Write(dir / "big.xtd", structure);
  const Process_Result r = Run_Program(dir, DRASKEL_EXE, {"big"}, 0, "\n", 1024);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000) << r.err.substr(0, 2000);
  // Every atom as in the example's rutile cell: Ti six-fold with its sum 3.767, O three-fold
  // with 1.883 or 1.884 (the sums of docs/examples/draskel/rutile.xtd).
  std::istringstream summary(Read(dir / "big_sum.bvs"));
  std::string line;
  int titanium = 0, oxygen = 0;
  while (std::getline(summary, line)) {
    // "    Ti1       6.00  1.9590(   0)         0.577       4.000       3.767(  0)"
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string w; fields >> w;) words.push_back(w);
    if (words.size() != 8 || words[0] == "Title:" || (words[0].rfind("Ti", 0) != 0 && words[0].rfind("O", 0) != 0))
      continue;
    const std::string& label = words[0];
    const double coordination = std::stod(words[1]), sum = std::stod(words[6]);
    const bool ti = label.rfind("Ti", 0) == 0;
    (ti ? titanium : oxygen) += 1;
    EXPECT_EQ(coordination, ti ? 6.0 : 3.0) << line;
    EXPECT_NEAR(sum, ti ? 3.767 : 1.8835, ti ? 0.0005 : 0.001) << line;
  }
  EXPECT_EQ(titanium, 3456);
  EXPECT_EQ(oxygen, 6912);
  EXPECT_EQ(Read(dir / "big.xtd"), structure);
#endif
}

// 100,000 lines of a 900 KB list, N_IMP 20 of 15 searched lines: the run ends after the lines
// are prepared, with the tolerance refused, its listing and tables written.
TEST(Large_Inputs, APeakListOfManyLinesWithinItsMemory) {
#ifndef PRAVIK06_EXE
  GTEST_SKIP() << "pravik06 is not built";
#else
  const fs::path dir = Fresh_Folder("many_lines");
  std::string list =
      "# many lines\n! DATA FILE: many.dat\n! INSTRM:  0\n! WAVE: 1.540598 1.544390 0.5\nmany lines\n"
      "15 2 1 1 1 1 0 0\n25 25 25 0 1500 90 125\n1.540598 0 0 0\n0.03 10.0 20 0 0 0 0\n";
  for (int k = 0; k < 100000; ++k) list += std::to_string(20.0 + 150.0 * k / 100000.0) + "\n";
  Write(dir / "many.prv", list);
  const Process_Result r = Run_Program(dir, PRAVIK06_EXE, {"many.prv"}, 0, "\n", 512);
  EXPECT_EQ(r.status, 1) << r.out.substr(0, 2000) << r.err.substr(0, 2000);
  EXPECT_TRUE(Contains(r.out, " The number of tolerated lines is equal or greater than")) << r.out.substr(0, 3000);
  EXPECT_TRUE(Contains(Read(dir / "many.ind"), " the number of input lines !!"));
  EXPECT_EQ(Read(dir / "many.prv"), list);
#endif
}

// A phase of n carbon atoms in P 1 (about 11 A^3 an atom), one near the centre of each cell of
// a grid, moved by up to a fifth of it, its G(r) from 0.5 to 20 A with a pairs list.
std::string Carbon_Phase(int n) {
  int side = 1;
  while (side * side * side < n) ++side;
  std::ostringstream s;
  char line[160];
  std::snprintf(line, sizeof line,
                "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.50 0.01 20.00\nDAMP 0.03\nPHASE_1 1.0\nTITLE carbon\n"
                "CELL %.4f %.4f %.4f 90 90 90\nSPGR P 1\n",
                std::cbrt(11.0 * n), std::cbrt(11.0 * n), std::cbrt(11.0 * n));
  s << line;
  for (int k = 0; k < n; ++k) {
    const int cell[3] = {k % side, (k / side) % side, k / (side * side)};
    double x[3];
    for (int c = 0; c < 3; ++c) {
      // A fixed, irregular shift of each coordinate, so that few distances coincide.
      const double shift = std::fmod((k + 1) * (0.6180339887 + 0.1 * c), 1.0) - 0.5;
      x[c] = (cell[c] + 0.5 + 0.4 * shift) / side;
    }
    std::snprintf(line, sizeof line, "ATOM C%d C %.5f %.5f %.5f 0.5 1.0\n", k + 1, x[0], x[1], x[2]);
    s << line;
  }
  s << "PAIRFILE\n";
  return s.str();
}

// 180 atoms to 20 A: 4.5 million pairs, 2.2 million lines of the pairs list. The calculation fits
// within 288 MB of address space (it needs about 220); 64 MB ends it with the failed-allocation
// message, its status, and no pairs list.
TEST(Large_Inputs, ThePairsOfAMolecularPdfWithinTheirMemory) {
#ifndef PELGRIN_EXE
  GTEST_SKIP() << "pelgrin is not built";
#else
  if (Address_Sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than any cap";
  const fs::path dir = Fresh_Folder("pelgrin_pairs");
  Write(dir / "carbon.xtd", Carbon_Phase(180));
  const Process_Result tight = Run_Program(dir, PELGRIN_EXE, {"carbon", "calc"}, 0, "\n", 64);
  EXPECT_EQ(tight.status, 1) << tight.out.substr(0, 2000) << tight.err.substr(0, 2000);
  EXPECT_TRUE(Contains(tight.out + tight.err, " => Not enough memory for this run: an allocation failed"))
      << tight.out.substr(0, 3000) << tight.err.substr(0, 2000);
  EXPECT_FALSE(fs::exists(dir / "carbon_pairs.lst"));
  const Process_Result r = Run_Program(dir, PELGRIN_EXE, {"carbon", "calc"}, 0, "\n", 288);
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 2000) << r.err.substr(0, 2000);
  const std::string pairs = Read(dir / "carbon_pairs.lst");
  EXPECT_TRUE(Contains(pairs, "# Number of different kind of pairs: 16290\n")) << pairs.substr(0, 300);
  EXPECT_GT(pairs.size(), 60u << 20);
#endif
}

}  // namespace
}  // namespace run_failures
