// Fourier maps of acentric structures against an independent calculation: the structure factors of
// P 21 21 21 (X-rays), I 21 3 (neutrons) and P n 21 a (X-rays with f', and with f'' too), one
// reflection of each class, and the direct sum of the same F's at grid points
// (scripts/reference/make_fourier_acentric_reference.py, tests/data/fourier/acentric). The map of
// the file's A and B columns is the map of the same F's as Fo and phase, and the direct sum, and
// keeps the group's symmetry, reflections of phase +-90 degrees (A = 0) and centric reflections
// with anomalous terms included.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "map_files.h"
#include "spacegroups/set_spacegroup.h"

namespace {

namespace fs = std::filesystem;
using fourier_test::Lines;
using fourier_test::Read_Grid;
using fourier_test::Words;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

struct Reference {
  std::string cell, group, grid, f000;
  double top = 0;
  std::vector<std::array<double, 4>> points;  // i, j, k and the direct sum there
};

Reference Read_Reference(const fs::path& file) {
  Reference r;
  for (const auto& line : Lines(Read_Text_File(file))) {
    const auto w = Words(line);
    if (w.empty() || w[0][0] == '#') continue;
    const std::string rest = line.substr(line.find(' ') + 1);
    if (w[0] == "cell") r.cell = rest;
    else if (w[0] == "group") r.group = rest;
    else if (w[0] == "grid") r.grid = rest;
    else if (w[0] == "f000") r.f000 = rest;
    else if (w[0] == "max") r.top = std::stod(w[1]);
    else if (w[0] == "point" && w.size() == 5)
      r.points.push_back({std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), std::stod(w[4])});
  }
  return r;
}

// Runs fourier on the reflection file `fou` with the column layout `form`; its map and listing.
std::vector<float> Fobs_Map(const fs::path& dir, const Reference& r, const std::string& code, const std::string& fou,
                            const std::string& form, std::array<int, 3>& n, std::string& listing) {
  std::ofstream(dir / (code + ".inp")) << "titl " << code << "\ncell " << r.cell << "\nspgr " << r.group
                                       << "\nfour fobs\nf000 " << r.f000 << "\ngrid " << r.grid << "\nfile fou " << fou
                                       << "\nform " << form << "\nend\n";
  EXPECT_EQ(Run_Tool(dir, FOURIER_EXE, {code}), 0) << Read_Text_File(dir / "screen.txt");
  listing = Read_Text_File(dir / (code + ".fout"));
  return Read_Grid(dir / (code + ".pgrid"), n);
}

TEST(AcentricMaps, ABColumnsGiveTheMapOfFoAndPhaseAndTheDirectSumWithTheGroupsSymmetry) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "fourier" / "acentric";
  for (const std::string name : {"p212121", "i213", "pn21a", "pn21a_fdp"}) {
    SCOPED_TRACE(name);
    const fs::path dir = Fresh_Tool_Folder("fourier_acentric", name);
    for (const std::string& file : {name + "_ab.fou", name + "_fp.fou"}) fs::copy_file(data / file, dir / file);
    const Reference r = Read_Reference(data / (name + "_ref.txt"));
    ASSERT_EQ(r.points.size(), 300u);
    ASSERT_GT(r.top, 1.0);
    std::array<int, 3> n{}, n_fp{};
    std::string listing, listing_fp;
    const auto ab = Fobs_Map(dir, r, "ab", name + "_ab.fou", "h k l a b fo", n, listing);
    const auto fp = Fobs_Map(dir, r, "fp", name + "_fp.fou", "h k l fo ph", n_fp, listing_fp);
    ASSERT_FALSE(ab.empty());
    ASSERT_EQ(n, n_fp);
    ASSERT_EQ(ab.size(), fp.size());
    const double tolerance = 1e-5 * r.top;
    double apart = 0, off = 0;
    for (std::size_t i = 0; i < ab.size(); ++i) apart = std::max(apart, std::fabs(double{ab[i]} - fp[i]));
    for (const auto& p : r.points) {
      const std::size_t at = static_cast<std::size_t>(p[0]) + n[0] * (static_cast<std::size_t>(p[1]) + n[1] * p[2]);
      off = std::max(off, std::fabs(ab[at] - p[3]));
    }
    EXPECT_LT(apart, tolerance);
    EXPECT_LT(off, tolerance);
    quellix::spacegroups::Spg_Type group;
    quellix::spacegroups::Set_SpaceGroup(r.group, group);
    EXPECT_LT(fourier_test::Symmetry_Break(ab, n, group), tolerance);
    EXPECT_LT(fourier_test::Symmetry_Break(fp, n, group), tolerance);
    // The listing names the reflections whose f'' the symmetry takes out, and only then.
    const bool anomalous = name == "pn21a_fdp";
    for (const auto* text : {&listing, &listing_fp})
      EXPECT_EQ(text->find("that the group's symmetry does not give them") != std::string::npos, anomalous);
  }
}

}  // namespace
