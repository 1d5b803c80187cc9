// The peak list of `scan n` against an independent search of the map's extrema: six maps of six
// lattices (the P 31 2 1 map whose maximum a scan once left out, P 21, a P 21 21 21 difference
// map, P 43 21 2, I -4 3 d, R -3), each on grids of 32 and 64, list the n extrema of the largest
// |height| of the map, in that order, each once and none missing, at the places and heights the
// direct sum of the map's coefficients gives them. The reference lists come from
// scripts/reference/make_fourier_extrema_reference.py (numpy's FFT and Newton's steps on the
// direct sum; tests/data/fourier/extrema/).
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

// The peaks fourier lists with `scan n` on a grid of `grid` points per axis.
std::vector<Peak> Scan(const std::string& name, const Reference_Map& m, int grid, int n) {
  const fs::path dir = Fresh_Tool_Folder("fourier_extrema", name + "_" + std::to_string(grid));
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "fourier" / "extrema" / (name + ".fou"), dir / "map.fou");
  std::ofstream(dir / "map.inp") << "titl " << name << "\ncell " << m.keys.at("cell") << "\nspgr " << m.keys.at("group")
                                 << "\nfour " << m.keys.at("four") << "\nf000 " << m.keys.at("f000") << "\ngrid "
                                 << grid << " " << grid << " " << grid << "\nfile fou map.fou\nscan " << n << "\nend\n";
  EXPECT_EQ(Run_Tool(dir, FOURIER_EXE, {"map"}), 0) << Read_Text_File(dir / "screen.txt");
  return fourier_test::Read_Peaks(dir / "map.pks");
}

TEST(Extremum_List, ScanListsTheLargestExtremaOfTheMapInOrderEachOnceNoneMissing) {
  for (const std::string name : {"p3121", "p21", "p212121_diff", "p43212", "i-43d", "r-3"}) {
    const Reference_Map m = Load(name);
    ASSERT_GE(m.extrema.size(), 20u) << name;
    ASSERT_FALSE(m.group.Operators.empty()) << name;
    const int n = std::min(40, static_cast<int>(m.extrema.size()));
    for (const int grid : {32, 64}) {
      SCOPED_TRACE(name + " on a grid of " + std::to_string(grid));
      const auto peaks = Scan(name, m, grid, n);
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
        EXPECT_LT(distance, 0.02) << "Pk_" << i + 1 << " is no extremum of the map";
        EXPECT_NEAR(p.height, e.height, 0.005 * std::fabs(e.height)) << "Pk_" << i + 1;
        EXPECT_FALSE(listed[nearest]) << "Pk_" << i + 1 << " lists extremum " << nearest + 1 << " again";
        listed[nearest] = true;
        if (i > 0) {
          EXPECT_LE(std::fabs(p.height), std::fabs(peaks[i - 1].height)) << "Pk_" << i + 1;
        }
      }
      // Every extremum of the map above the last one listed is in the list.
      const double last = std::fabs(peaks.back().height);
      for (std::size_t j = 0; j < m.extrema.size(); ++j) {
        if (std::fabs(m.extrema[j].height) <= last * 1.005) continue;
        EXPECT_TRUE(listed[j]) << "extremum " << j + 1 << " of height " << m.extrema[j].height << " at "
                               << m.extrema[j].x[0] << " " << m.extrema[j].x[1] << " " << m.extrema[j].x[2]
                               << " is missing";
      }
    }
  }
}

}  // namespace
