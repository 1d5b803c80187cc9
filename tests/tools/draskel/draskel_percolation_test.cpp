// Percolation of energy landscapes: synthetic periodic landscapes whose saddle energies are
// known analytically, and the stored grid files read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "draskel.h"
#include "export/grid_export.h"
#include "metrics/cell.h"
#include "system/units.h"
#include "../../common/temp_path.h"

namespace {

namespace dk = draskel;
using quellix::densitymaps::Rho_Grid;

// E = sum over the axes of barrier_axis (1 - cos 2 pi x_axis) / 2: minimum 0 at the origin, and
// a path along an axis must cross that axis's barrier, the saddle energy.
Rho_Grid Landscape(int n, float ea, float eb, float ec) {
  Rho_Grid E(n, n, n);
  const double two_pi = 2.0 * M_PI;
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double x = (i - 1.0) / n, y = (j - 1.0) / n, z = (k - 1.0) / n;
        E(i, j, k) = static_cast<float>(ea * (1 - std::cos(two_pi * x)) / 2 + eb * (1 - std::cos(two_pi * y)) / 2 +
                                        ec * (1 - std::cos(two_pi * z)) / 2);
      }
  return E;
}

TEST(DraskelPercolation, LandscapeOpenAlongOneAxisPercolatesAtItsSaddle) {
  struct Case {
    float ea, eb, ec;
    int open_axis;  // 1..3
  } cases[] = {{1.0f, 5.0f, 5.0f, 1}, {5.0f, 0.7f, 5.0f, 2}, {4.0f, 4.0f, 1.5f, 3}};
  for (const auto& c : cases) {
    const Rho_Grid E = Landscape(20, c.ea, c.eb, c.ec);
    const float saddle = c.open_axis == 1 ? c.ea : c.open_axis == 2 ? c.eb : c.ec;
    // The coarse scan over all axes up to 3 eV: only the open axis percolates, within one step
    // above its saddle; the others keep the value the caller set.
    std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
    dk::PERCOL_ANALYSIS(E, 0.0f, 0.0f, 3.0f, 0.1f, energy);
    for (int a = 1; a <= 3; ++a) {
      if (a == c.open_axis) {
        EXPECT_GT(energy[a - 1], saddle - 1e-4f) << a;
        EXPECT_LE(energy[a - 1], saddle + 0.1f + 1e-4f) << a;
        EXPECT_TRUE(dk::Percolates[a - 1]);
      } else {
        EXPECT_FLOAT_EQ(energy[a - 1], -1.0f) << a;
        EXPECT_FALSE(dk::Percolates[a - 1]);
      }
    }
    // A fine scan along the open axis alone; the energy is reported above the reference 0.25.
    std::array<float, 3> fine{0, 0, 0};
    dk::PERCOL_ANALYSIS(E, 0.25f, saddle - 0.1f, saddle + 0.1f, 0.01f, fine, c.open_axis);
    EXPECT_GT(fine[c.open_axis - 1], saddle - 0.25f - 1e-3f);
    EXPECT_LE(fine[c.open_axis - 1], saddle - 0.25f + 0.02f);
  }
}

TEST(DraskelPercolation, ClosedLandscapeAndEmptyLevelsNeverPercolate) {
  const Rho_Grid E = Landscape(16, 4.0f, 4.0f, 4.0f);
  std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
  dk::PERCOL_ANALYSIS(E, 0.0f, -1.0f, 3.0f, 0.5f, energy);  // the first levels have no surface
  EXPECT_EQ(energy, (std::array<float, 3>{-1.0f, -1.0f, -1.0f}));
  // Below the saddle: one pocket around the origin, cut by the cell faces into pieces that the
  // periodic conditions join into one component.
  EXPECT_GT(dk::Last_Level_Counts.components, 1);
  EXPECT_EQ(dk::Last_Level_Counts.final_components, 1);
  EXPECT_GT(dk::Last_Level_Counts.exterior_bonds, 0);
  // Above every saddle all three axes percolate and the scan stops there.
  std::array<float, 3> all{-1.0f, -1.0f, -1.0f};
  dk::PERCOL_ANALYSIS(E, 0.0f, 3.0f, 10.0f, 1.0f, all);
  for (float e : all) EXPECT_FLOAT_EQ(e, 5.0f);
}

TEST(DraskelPercolation, ListingOnAUnitAndNothingWithout) {
  const Rho_Grid E = Landscape(12, 1.0f, 5.0f, 5.0f);
  const std::string path = quellix::testing_support::Unique_Temp_Path("percolation_listing");
  namespace sys = quellix::system;
  ASSERT_EQ(sys::Open_Unit(41, path, {sys::File_Status::Replace, sys::File_Action::Write}), 0);
  std::array<float, 3> energy{-1.0f, -1.0f, -1.0f};
  dk::PERCOL_ANALYSIS(E, 0.0f, 0.5f, 1.5f, 0.5f, energy, 0, 41);
  sys::Close_Unit(41);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("======== PERCOL_ANALYSIS ========"), std::string::npos);
  EXPECT_NE(text.find("    Energy above the minimum =   0.50 eV"), std::string::npos);
  EXPECT_NE(text.find("            Percolation along a: Yes, Percolation energy:   1.50 eV"), std::string::npos);
  EXPECT_NE(text.find("            Percolation along b: No"), std::string::npos);
  EXPECT_NE(text.find("Number of connected components found after  applying boundary conditions: "), std::string::npos);
  std::filesystem::remove(path);
}

TEST(DraskelPercolation, StoredGridReadsBackAndBadFilesAreRefused) {
  const Rho_Grid E = Landscape(6, 1.0f, 2.0f, 3.0f);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, cell);
  const std::string code = quellix::testing_support::Unique_Temp_Path("percolation_grid", "");
  const auto view = quellix::exports::Grid_View<float>::Column_Major(E.values, E.n1, E.n2, E.n3);
  ASSERT_TRUE(quellix::exports::Export_Grid_Binary(view, cell, "landscape", code, "P"));
  Rho_Grid back;
  ASSERT_TRUE(dk::Read_Binary_Grid(code + ".pgrid", 42, back));
  EXPECT_EQ(back.n1, 6);
  EXPECT_EQ(back.n3, 6);
  EXPECT_EQ(back.values, E.values);
  EXPECT_EQ(dk::Grid_Header.head, (std::array<int, 4>{3, 0, 0, 0}));
  EXPECT_FLOAT_EQ(dk::Grid_Header.cell[1], 5.0f);
  EXPECT_FLOAT_EQ(dk::Grid_Header.cell[4], 100.0f);
  // Cut short, or missing: refused, no grid.
  std::filesystem::resize_file(code + ".pgrid", 152 + 4 * 100);
  EXPECT_FALSE(dk::Read_Binary_Grid(code + ".pgrid", 42, back));
  EXPECT_TRUE(back.values.empty());
  std::filesystem::remove(code + ".pgrid");
  EXPECT_FALSE(dk::Read_Binary_Grid(code + ".pgrid", 42, back));
}

}  // namespace
