// The peak list of `scan n` against an independent search of the map's extrema: six maps of six
// lattices (the P 31 2 1 map whose maximum a scan once left out, P 21, a P 21 21 21 difference
// map, P 43 21 2, I -4 3 d, R -3), each on grids of 32 and 64, and maps on grids of 2, 3, 4 and
// 8 points per period of their largest index (P 21/c and P -1 to 0.625 A, and the P a -3 map of
// Mo data on the automatic grid of 32 whose scan once listed a minimum the map does not have),
// and a P 1 map with two minima within the merging distance whose scan once listed the shallower,
// list the n extrema of the largest |height| of the map, in that order, each once and none
// missing, at the places and heights the direct sum of the map's coefficients gives them. The
// reference lists come from scripts/reference/make_fourier_extrema_reference.py (numpy's FFT and
// Newton's steps on the direct sum; tests/data/fourier/extrema/).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "map_files.h"
#include "spacegroups/set_spacegroup.h"

namespace {

namespace fs = std::filesystem;
using fourier_test::Lines;
using fourier_test::Peak;
using fourier_test::Words;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

struct Reference_Map {
  std::map<std::string, std::string> keys;  // cell, group, four, f000, max
  std::vector<Peak> extrema;                // the independent peak list, largest |height| first
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
};

Reference_Map Load(const std::string& name) {
  Reference_Map m;
  const fs::path file = fs::path(TARNVALE_TEST_DATA) / "fourier" / "extrema" / (name + "_ref.txt");
  for (const auto& line : Lines(Read_Text_File(file))) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    if (w[0] == "extremum" && w.size() == 5)
      m.extrema.push_back({{std::stod(w[1]), std::stod(w[2]), std::stod(w[3])}, std::stod(w[4]), 0});
    else m.keys[w[0]] = line.substr(line.find(' ') + 1);
  }
  const auto c = Words(m.keys["cell"]);
  if (c.size() == 6)
    quellix::metrics::Set_Cell_From_Parameters({std::stof(c[0]), std::stof(c[1]), std::stof(c[2])},
                                               {std::stof(c[3]), std::stof(c[4]), std::stof(c[5])}, m.cell);
  quellix::spacegroups::Set_SpaceGroup(m.keys["group"], m.group);
  return m;
}

// The distance in angstrom from x to the nearest image of y.
double Distance(const Reference_Map& m, const double x[3], const double y[3]) {
  return fourier_test::Distance_To_Images(m.cell, m.group, x, y);
}

// The peaks fourier lists with `scan n` on a grid of `grid` points per axis (the automatic grid
// for 0), with the environment given.
std::vector<Peak> Scan(const std::string& name, const Reference_Map& m, int grid, int n,
                       const std::vector<std::string>& environment = {}) {
  const fs::path dir = Fresh_Tool_Folder("fourier_extrema", name + "_" + std::to_string(grid));
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "fourier" / "extrema" / (name + ".fou"), dir / "map.fou");
  std::ofstream control(dir / "map.inp");
  control << "titl " << name << "\ncell " << m.keys.at("cell") << "\nspgr " << m.keys.at("group") << "\nfour "
          << m.keys.at("four") << "\nf000 " << m.keys.at("f000") << "\n";
  if (grid > 0) control << "grid " << grid << " " << grid << " " << grid << "\n";
  control << "file fou map.fou\nscan " << n << "\nend\n";
  control.close();
  EXPECT_EQ(Run_Tool(dir, FOURIER_EXE, {"map"}, "", environment), 0) << Read_Text_File(dir / "screen.txt");
  return fourier_test::Read_Peaks(dir / "map.pks");
}

// Every entry an extremum of the map (within `place` angstrom of one and `height` of its height,
// relative), in the order of |height|, each once, and every extremum above the last entry listed.
void Expect_The_Largest_Extrema(const Reference_Map& m, const std::vector<Peak>& peaks, int n, double place,
                                double height) {
  ASSERT_EQ(static_cast<int>(peaks.size()), n);
  std::vector<bool> listed(m.extrema.size(), false);
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Peak& p = peaks[i];
    std::size_t nearest = 0;
    double distance = 1e9;
    for (std::size_t j = 0; j < m.extrema.size(); ++j) {
      const double d = Distance(m, p.x, m.extrema[j].x);
      if (d < distance) distance = d, nearest = j;
    }
    const Peak& e = m.extrema[nearest];
    EXPECT_LT(distance, place) << "Pk_" << i + 1 << " is no extremum of the map";
    EXPECT_NEAR(p.height, e.height, height * std::fabs(e.height)) << "Pk_" << i + 1;
    EXPECT_FALSE(listed[nearest]) << "Pk_" << i + 1 << " lists extremum " << nearest + 1 << " again";
    listed[nearest] = true;
    if (i > 0) {
      EXPECT_LE(std::fabs(p.height), std::fabs(peaks[i - 1].height)) << "Pk_" << i + 1;
    }
  }
  // Every extremum of the map above the last one listed is in the list.
  const double last = std::fabs(peaks.back().height);
  for (std::size_t j = 0; j < m.extrema.size(); ++j) {
    if (std::fabs(m.extrema[j].height) <= last * (1 + height)) continue;
    EXPECT_TRUE(listed[j]) << "extremum " << j + 1 << " of height " << m.extrema[j].height << " at "
                           << m.extrema[j].x[0] << " " << m.extrema[j].x[1] << " " << m.extrema[j].x[2]
                           << " is missing";
  }
}

TEST(Extremum_List, ScanListsTheLargestExtremaOfTheMapInOrderEachOnceNoneMissing) {
  for (const std::string name : {"p3121", "p21", "p212121_diff", "p43212", "i-43d", "r-3"}) {
    const Reference_Map m = Load(name);
    ASSERT_GE(m.extrema.size(), 20u) << name;
    ASSERT_FALSE(m.group.Operators.empty()) << name;
    const int n = std::min(40, static_cast<int>(m.extrema.size()));
    for (const int grid : {32, 64}) {
      SCOPED_TRACE(name + " on a grid of " + std::to_string(grid));
      Expect_The_Largest_Extrema(m, Scan(name, m, grid, n), n, 0.02, 0.005);
    }
  }
}

// On every grid, of as few as 2.1 points per period of the largest index or as many as 8, the
// automatic one among them, the list is the map's own: each entry an extremum of the direct sum of
// the map's coefficients, at its place and height there (a part in 10^3), none missing, and no
// extremum of the spline through coarse grid values that the map does not have.
TEST(Extremum_List, EveryGridListsTheExtremaOfTheMapItself) {
  struct Case {
    const char* name;
    int grid;       // 0: the automatic grid
    double points;  // per period of the largest index, along the axis that has fewest
  };
  const Case cases[] = {
      {"p21c_fine", 32, 2.13}, {"p21c_fine", 64, 4.27}, {"p21c_fine", 128, 8.53}, {"p-1_mid", 32, 2.91},
      {"p-1_mid", 64, 5.82},   {"pa-3", 0, 4.0},        {"pa-3", 64, 8.0},
  };
  for (const Case& c : cases) {
    const Reference_Map m = Load(c.name);
    ASSERT_GE(m.extrema.size(), 30u) << c.name;
    SCOPED_TRACE(std::string(c.name) + " on a grid of " + std::to_string(c.grid) + ", " + std::to_string(c.points) +
                 " points per period");
    const int n = std::min(40, static_cast<int>(m.extrema.size()));
    Expect_The_Largest_Extrema(m, Scan(c.name, m, c.grid, n), n, 0.002, 0.001);
  }
}

// Of two extrema within the merging distance the list holds the higher, also where the search
// finds the lower first: a P 1 map whose deepest minimum has a second 0.15 A beside it, a part in
// 10^4 shallower (the one the grid's minimum leads to), with a low saddle point between them.
TEST(Extremum_List, OfTwoExtremaWithinTheMergingDistanceTheHigherIsListed) {
  // The two largest: the maximum and the deeper minimum (the map's third, a maximum of 1.06 on
  // the saddle between the minima, lies less than a grid step across along a, where no grid point
  // curves down, and is not found).
  const Reference_Map m = Load("p1_pair");
  ASSERT_GE(m.extrema.size(), 2u);
  Expect_The_Largest_Extrema(m, Scan("p1_pair", m, 32, 2), 2, 0.002, 0.001);
}

// The list is the same on one thread as on several.
TEST(Extremum_List, TheListIsTheSameOnAnyNumberOfThreads) {
  const Reference_Map m = Load("p21c_fine");
  const auto one = Scan("p21c_fine", m, 64, 40, {"TARNVALE_THREADS=1"});
  const auto three = Scan("p21c_fine", m, 64, 40, {"TARNVALE_THREADS=3"});
  ASSERT_EQ(one.size(), 40u);
  ASSERT_EQ(three.size(), one.size());
  for (std::size_t i = 0; i < one.size(); ++i) {
    for (int a = 0; a < 3; ++a) EXPECT_EQ(one[i].x[a], three[i].x[a]) << "Pk_" << i + 1;
    EXPECT_EQ(one[i].height, three[i].height) << "Pk_" << i + 1;
  }
}

}  // namespace
