// Inputs far larger than the examples, run within a bound on memory that the old sizing broke at
// once: a structure whose record of neighbours was sized atoms x atoms (the distance search must
// take the memory and the work of the neighbours it finds), and a peak list whose every line was
// given the room of the searches' candidate lists.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace run_failures
