// Orbits, stabilisers and moment codes on groups of the database.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_orbits.h"
#include "magnetic_test_support.h"
#include "strings/trimming.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace qs = quellix::system;

namespace {

Magnetic_Space_Group_Type Group(const char* symbol) {
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  Magnetic_Space_Group_Type g;
  Lookup_Magnetic_Group(symbol, "", g);
  EXPECT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  return g;
}

using Basis = std::vector<std::array<double, 3>>;

// Reduced echelon rows spanning the given rows.
Basis Echelon_Rows(Basis a) {
  std::size_t rank = 0;
  for (int col = 0; col < 3 && rank < a.size(); ++col) {
    std::size_t p = rank;
    for (std::size_t i = rank; i < a.size(); ++i)
      if (std::fabs(a[i][col]) > std::fabs(a[p][col])) p = i;
    if (std::fabs(a[p][col]) < 1e-9) continue;
    std::swap(a[p], a[rank]);
    const double lead = a[rank][col];
    for (double& v : a[rank]) v /= lead;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i == rank) continue;
      const double f = a[i][col];
      for (int j = 0; j < 3; ++j) a[i][j] -= f * a[rank][j];
    }
    ++rank;
  }
  a.resize(rank);
  return a;
}

// "1,-1,0;0,0,1" (or "0") as rows.
Basis Basis_Of(const std::string& text) {
  Basis rows;
  if (text == "0") return rows;
  std::stringstream all(text);
  for (std::string row; std::getline(all, row, ';');) {
    std::array<double, 3> v{};
    std::stringstream parts(row);
    std::string part;
    for (double& x : v) {
      std::getline(parts, part, ',');
      const std::size_t slash = part.find('/');
      x = slash == std::string::npos ? std::stod(part)
                                     : std::stod(part.substr(0, slash)) / std::stod(part.substr(slash + 1));
    }
    rows.push_back(v);
  }
  return rows;
}

// The directions the codes leave free: one per parameter, the multipliers of the components that
// carry it.
Basis Basis_Of_Codes(const Vec3f& codes) {
  std::map<int, std::array<double, 3>> by_parameter;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(codes[i]) < 0.01f) continue;
    const int n = static_cast<int>(std::fabs(codes[i]) / 10.0f);
    by_parameter[n][i] = std::fmod(codes[i], 10.0f);
  }
  Basis rows;
  for (const auto& [n, v] : by_parameter) rows.push_back(v);
  return rows;
}

}  // namespace

// Every Wyckoff site of a sample of groups of every type (every fifth group of the database and
// 96.145) keeps free exactly the moments that the tables allow there, as pymatgen's database gives
// them (tests/data/magnetic/site_moments.txt, scripts/reference/magnetic_site_moments.py).
TEST(MagneticOrbits, MomentCodesFreeTheMomentsEveryWyckoffSiteAllows) {
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  Load_Magnetic_Database();
  ASSERT_TRUE(MagDB_Loaded) << Err_MagDB_Mess;
  std::map<std::string, int> by_number;
  for (int g = 1; g <= MagDB_Num_Groups; ++g)
    by_number[std::string(strings::Trim_Blanks(MagDB.Groups[g].BNS_Number))] = g;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/magnetic/site_moments.txt");
  ASSERT_TRUE(in) << "site_moments.txt";
  std::map<int, Magnetic_Space_Group_Type> groups;
  std::set<int> types;
  int sites = 0, tied = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string number, basis;
    int site = 0;
    Vec3f x{};
    row >> number >> site >> x[0] >> x[1] >> x[2] >> basis;
    ASSERT_TRUE(row) << line;
    const auto found = by_number.find(number);
    ASSERT_NE(found, by_number.end()) << line;
    auto [at, fresh] = groups.try_emplace(found->second);
    if (fresh) {
      Lookup_Magnetic_Group(std::to_string(found->second), "", at->second);
      ASSERT_FALSE(Err_MagDB) << Err_MagDB_Mess;
    }
    const Magnetic_Space_Group_Type& g = at->second;
    types.insert(g.Mag_Type);
    Vec3f moment{1.3f, 2.1f, 3.7f}, codes{1, 1, 1};
    int count = 0;
    Derive_Moment_Codes(x, moment, g, count, codes);
    const Basis want = Echelon_Rows(Basis_Of(basis)), got = Echelon_Rows(Basis_Of_Codes(codes));
    ++sites;
    ASSERT_EQ(got.size(), want.size()) << line << " codes " << codes[0] << " " << codes[1] << " " << codes[2];
    for (std::size_t r = 0; r < want.size(); ++r)
      for (int c = 0; c < 3; ++c)
        ASSERT_NEAR(got[r][c], want[r][c], 1e-5) << line << " codes " << codes[0] << " " << codes[1] << " " << codes[2];
    // The moment is rewritten into the space it may take.
    Basis with_moment = want;
    with_moment.push_back({moment[0], moment[1], moment[2]});
    EXPECT_EQ(Echelon_Rows(with_moment).size(), want.size()) << line;
    if (want.size() == 2 && std::fabs(want[0][1] + 1) < 1e-9) ++tied;
  }
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
  EXPECT_GT(sites, 2800);
  EXPECT_GT(tied, 20);  // sites of the kind (mx,-mx,mz)
}

TEST(MagneticOrbits, PositionsAndMoments) {
  const Magnetic_Space_Group_Type pnma = Group("Pnma");
  struct Case {
    Vec3f position;
    int count;
  };
  for (const Case& c : std::vector<Case>{{{0.1f, 0.2f, 0.3f}, 8}, {{0.1f, 0.25f, 0.3f}, 4}, {{0, 0, 0}, 4}}) {
    int count = 0;
    std::vector<Vec3f> positions;
    std::vector<int> ops;
    Generate_Magnetic_Position_Orbit(c.position, pnma, count, positions, &ops);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(std::ssize(positions), count);
    EXPECT_EQ(ops[0], 0);
  }
  // A position outside the cell stands unreduced first; its lattice images are not added.
  int count = 0;
  std::vector<Vec3f> positions, moments;
  Generate_Magnetic_Position_Orbit({1.1f, -0.8f, 0.3f}, pnma, count, positions);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(positions[0], (Vec3f{1.1f, -0.8f, 0.3f}));

  // P2_1'/c': the screw axis with time reversal turns (1,2,3) into (1,-2,3).
  const Magnetic_Space_Group_Type g = Group("P2_1'/c'");
  std::vector<int> ops;
  Generate_Magnetic_Orbit({0.1f, 0.2f, 0.3f}, {1, 2, 3}, g, count, positions, moments, &ops);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(moments[0], (Vec3f{1, 2, 3}));
  for (int k = 1; k < count; ++k) {
    const Mat3i& R = g.Symop[ops[k]].Rotation;
    if (R == Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}) {
      EXPECT_EQ(moments[k], (Vec3f{1, -2, 3}));
    }
    if (R == Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}) {
      EXPECT_EQ(moments[k], (Vec3f{1, 2, 3}));
    }
  }
}

TEST(MagneticOrbits, StabilizerOfASpecialPosition) {
  const Magnetic_Space_Group_Type pnma = Group("Pnma");
  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3f> shifts;
  Get_Magnetic_Stabilizer({0.1f, 0.25f, 0.3f}, pnma, order, ops, shifts);
  ASSERT_EQ(order, 2);
  EXPECT_EQ(ops[0], 0);
  EXPECT_EQ(pnma.Symop[ops[1]].Rotation, (Mat3i{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}));
  EXPECT_EQ(shifts[1], (Vec3f{0, 0, 0}));
  Get_Magnetic_Stabilizer({0, 0, 0}, pnma, order, ops, shifts);
  EXPECT_EQ(order, 2);  // the inversion
}

TEST(MagneticOrbits, MomentCodes) {
  struct Case {
    const char* group;
    Vec3f position, moment, codes;
    int count_before, count_after;
    Vec3f want_codes, want_moment;
  };
  const std::vector<Case> cases = {
      // general position: nothing tied, parameters numbered for the codes below 10
      {"Pnma", {0.1f, 0.2f, 0.3f}, {1, 2, 3}, {11, 21, 1}, 3, 4, {11, 21, 41}, {1, 2, 3}},
      // the mirror m_y keeps only the moment along b
      {"Pnma", {0.1f, 0.25f, 0.3f}, {1, 2, 3}, {11, 21, 31}, 3, 3, {0, 21, 0}, {0, 2, 0}},
      // with m_y' only the moment in the plane survives
      {"Pnm'a", {0.1f, 0.25f, 0.3f}, {1, 2, 3}, {11, 21, 31}, 3, 3, {11, 0, 31}, {1, 0, 3}},
      // threefold axis along [111]: one parameter for the three components
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {1, 1, 1}, 5, 8, {61, 61, 61}, {1, 1, 1}},
      // codes 0: nothing changes
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {0, 0, 0}, 5, 5, {0, 0, 0}, {1, 2, 3}},
      // a component not refined keeps code 0 but its value follows the constraint
      {"P23", {0.1f, 0.1f, 0.1f}, {1, 2, 3}, {11, 0, 11}, 1, 1, {11, 0, 11}, {1, 1, 1}},
      // (x,x,0) of P4_3'2_12' keeps (mx,-mx,mz): two parameters, where the rules' test vector, whose
      // images there are (5,-5,5), tied mz to mx as well
      {"P4_3'2_12'", {0.1234f, 0.1234f, 0}, {1.1f, -0.7f, 2.3f}, {1, 1, 1}, 0, 3, {11, -11, 31}, {1.1f, -1.1f, 2.3f}},
      // my follows mx, which is not refined: it stays fixed too
      {"P4_3'2_12'", {0.1234f, 0.1234f, 0}, {1.1f, -0.7f, 2.3f}, {0, 1, 1}, 0, 2, {0, 0, 21}, {1.1f, -1.1f, 2.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " codes " + std::to_string(c.codes[0]));
    const Magnetic_Space_Group_Type g = Group(c.group);
    Vec3f moment = c.moment, codes = c.codes;
    int count = c.count_before;
    Derive_Moment_Codes(c.position, moment, g, count, codes);
    EXPECT_EQ(count, c.count_after);
    EXPECT_EQ(codes, c.want_codes);
    EXPECT_EQ(moment, c.want_moment);
  }
}

TEST(MagneticOrbits, MomentCodeListing) {
  const Magnetic_Space_Group_Type g = Group("Pnma");
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_moment_codes");
  qs::Open_Unit(82, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Vec3f moment{1, 2, 3}, codes{11, 21, 31};
  int count = 3;
  int order = 0;
  std::vector<int> ops;
  std::vector<Vec3f> shifts;
  Get_Magnetic_Stabilizer({0.1f, 0.25f, 0.3f}, g, order, ops, shifts);
  Derive_Moment_Codes({0.1f, 0.25f, 0.3f}, moment, g, count, codes, order, std::span<const int>(ops),
                      std::span<const Vec3f>(shifts), 82);
  qs::Close_Unit(82);
  qs::Open_Unit(82, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  for (std::string line; qs::Read_Record(82, line) == 0;) lines.push_back(line);
  qs::Close_Unit(82, true);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], " => Magnetic stabilizer without identity, order:  2");
  EXPECT_EQ(lines[1].substr(0, 19), "     Operator  2:  ");
  EXPECT_EQ(lines[1].substr(19, 10), "x,-y+1/2,z");
  EXPECT_EQ(lines[1].substr(54), "-u,v,-w   -17.0     7.0    -5.0");
  EXPECT_EQ(lines[2], "     Codes on Moments     :     0.0000   21.0000    0.0000");
  EXPECT_EQ(lines[3], "     Codes and multipliers: 0    b    0      0.000  1.000  0.000");
  EXPECT_EQ(lines[4], "     Moment_TOT vector    :       0.0000     14.0000      0.0000");
}
