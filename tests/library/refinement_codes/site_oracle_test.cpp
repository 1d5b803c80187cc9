// VARY xyz and VARY bani on special positions compared with an independent computation of the
// site-symmetry constraints (scripts/reference/gen_refcodes_site_reference.py, with gemmi's operators): the
// codes and multipliers must span exactly the subspace of allowed shifts and tensors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "strings/trimming.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

using Matrix = std::vector<std::vector<double>>;

// Reads a decimal number or a fraction. The sign goes with the numerator, so -1/2 gives -0.5.
double Fraction_Value(const std::string& word) {
  const std::size_t bar = word.find('/');
  if (bar == std::string::npos) return std::stod(word);
  return std::stod(word.substr(0, bar)) / std::stod(word.substr(bar + 1));
}

// Bars separate the rows, commas or blanks the components: "1,0,0|0,1,0" gives two rows of three.
// A blank text gives no rows at all, which stands for a site without free parameters.
Matrix Rows(const std::string& text) {
  Matrix m;
  std::stringstream rows(text);
  std::string row;
  while (std::getline(rows, row, '|')) {
    std::replace(row.begin(), row.end(), ',', ' ');  // the components of a vector
    std::stringstream words(row);
    std::vector<double> r;
    for (std::string w; words >> w;) r.push_back(Fraction_Value(w));
    if (!r.empty()) m.push_back(r);
  }
  return m;
}

// Reduced row-echelon form (unique for a subspace), rows that vanish dropped.
Matrix Rref(Matrix m, std::size_t n) {
  // r counts the finished rows while lead walks over the columns. A column without a usable pivot
  // advances lead only.
  std::size_t lead = 0, r = 0;
  for (; r < m.size() && lead < n; ++lead) {
    // Takes the largest entry as pivot; one below 1e-6 counts as zero, so that rounding in the
    // float multipliers does not add a row.
    std::size_t p = r;
    for (std::size_t k = r; k < m.size(); ++k)
      if (std::abs(m[k][lead]) > std::abs(m[p][lead])) p = k;
    if (std::abs(m[p][lead]) < 1e-6) continue;
    std::swap(m[r], m[p]);
    const double pivot = m[r][lead];
    for (double& v : m[r]) v /= pivot;
    // Clears the column above the pivot as well as below: (1,-1,0) and (0,2,1) end as (1,0,0.5)
    // and (0,1,0.5).
    for (std::size_t k = 0; k < m.size(); ++k)
      if (k != r) {
        const double f = m[k][lead];
        for (std::size_t j = 0; j < n; ++j) m[k][j] -= f * m[r][j];
      }
    ++r;
  }
  m.resize(r);
  return m;
}

// One row per parameter: the multipliers of the components that follow it.
template <std::size_t N>
Matrix Spanned(const std::array<int, N>& codes, const std::array<float, N>& multipliers) {
  // Codes 1,1,2 with multipliers 1,-1,1 give the rows (1,-1,0) and (0,0,1). Code 0 marks a fixed
  // component and makes no row.
  Matrix m;
  std::vector<int> seen;
  for (std::size_t i = 0; i < N; ++i) {
    if (codes[i] == 0 || std::find(seen.begin(), seen.end(), codes[i]) != seen.end()) continue;
    seen.push_back(codes[i]);
    std::vector<double> row(N, 0.0);
    for (std::size_t j = 0; j < N; ++j)
      if (codes[j] == codes[i]) row[j] = multipliers[j];
    m.push_back(row);
  }
  return m;
}

void Expect_Same(const Matrix& a, const Matrix& b, const char* what) {
  // A fatal failure leaves the function here, before the loops could index rows that b does not
  // have.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < a[i].size(); ++j) EXPECT_NEAR(a[i][j], b[i][j], 1e-5) << what << " row " << i;
}

TEST(SiteSymmetryReference, ParametersSpanTheSiteSymmetryOfTheReference) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_codes/site_symmetry_reference.txt");
  ASSERT_TRUE(in.good());
  int sites = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string s; std::getline(fields, s, ';');) f.push_back(std::string(quellix::strings::Trim_Blanks(s)));
    ASSERT_EQ(f.size(), 5u) << line;
    SCOPED_TRACE(f[0] + " " + f[1]);
    const Matrix position = Rows(f[2]);
    ASSERT_EQ(position.size(), 1u);
    ASSERT_EQ(position[0].size(), 3u);
    const Vec3f x{static_cast<float>(position[0][0]), static_cast<float>(position[0][1]),
                  static_cast<float>(position[0][2])};
    const auto g = Group(f[0]);
    auto atoms = Make_Atoms({{"Sp", x}});
    Read({"VARY xyz Sp", "VARY bani Sp"}, atoms, g);
    ASSERT_FALSE(Refcodes_Error) << Message();
    const auto& a = atoms.Atom[0];
    const Matrix coordinates = Rows(f[3]), adp = Rows(f[4]);
    // Copied into std::array because Spanned deduces its size from that type; the tensor codes
    // already have it.
    std::array<int, 3> xc{a.X_Code[0], a.X_Code[1], a.X_Code[2]};
    std::array<float, 3> xm{a.X_Multiplier[0], a.X_Multiplier[1], a.X_Multiplier[2]};
    // Only the computed side is reduced, so the reference file must hold its rows in reduced form
    // already.
    Expect_Same(Rref(Spanned(xc, xm), 3), coordinates, "coordinates");
    Expect_Same(Rref(Spanned(a.U_Code, a.U_Multiplier), 6), adp, "anisotropic components");
    // Dependent parameters would vanish in the reduction; the plain count catches them.
    EXPECT_EQ(Refinable_Parameter_List.Param_Count, static_cast<int>(coordinates.size() + adp.size()));
    ++sites;
  }
  // Guards against a reference file that is cut short; the number must follow when sites are added
  // or removed.
  EXPECT_EQ(sites, 10);
}

}  // namespace
