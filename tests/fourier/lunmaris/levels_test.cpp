// Contour levels: the range in density or sigma units as the dialog shows and keeps it, the
// levels of a drawing, and the isosurface level.
#include <gtest/gtest.h>

#include "density_map.h"
#include "levels.h"

namespace {

using namespace lunmaris;

void Ramp_Map(float sigma) {
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Grid = {4, 4, 4};
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Allocate_Density_Arrays();
  for (std::size_t i = 0; i < Map.Rho.values.size(); ++i) Map.Rho.values[i] = static_cast<float>(i % 11);  // 0..10
  Build_Extended_Map();
  Map.Rho_Sigma = sigma;
}

TEST(Levels, SigmaRangeIsKeptInDensityUnits) {
  Ramp_Map(0.5f);
  std::array<float, 2> shown{};
  // Before a range was confirmed: the map's own extremes.
  EXPECT_TRUE(Level_Range_Shown(false, shown));
  EXPECT_EQ(shown, (std::array<float, 2>{0, 10}));
  ASSERT_TRUE(Confirm_Level_Range(4, true, {1, 3}));
  EXPECT_EQ(View.Sigma_Range, (std::array<float, 2>{0.5f, 1.5f}));
  EXPECT_TRUE(Level_Range_Shown(true, shown));
  EXPECT_EQ(shown, (std::array<float, 2>{1, 3}));
  // A density OK keeps the sigma pair: shown again as the same multiples.
  ASSERT_TRUE(Confirm_Level_Range(4, false, {0, 10}));
  EXPECT_EQ(View.Sigma_Range, (std::array<float, 2>{0.5f, 1.5f}));
  EXPECT_TRUE(Level_Range_Shown(true, shown));
  EXPECT_EQ(shown, (std::array<float, 2>{1, 3}));
  // Four levels in 0..10 are 2, 4, 6 and 8.
  std::vector<float> levels;
  Drawing_Levels(levels);
  EXPECT_EQ(levels, (std::vector<float>{2, 4, 6, 8}));
  // A map without spread has no sigma units.
  Ramp_Map(0);
  EXPECT_FALSE(Confirm_Level_Range(5, true, {1, 2}));
  EXPECT_FALSE(View.User_Levels);
  EXPECT_FALSE(Level_Range_Shown(true, shown));
  EXPECT_EQ(shown, (std::array<float, 2>{0, 10}));
}

TEST(Levels, IsosurfaceLevelWithinRoundingChangesNothing) {
  Ramp_Map(1);
  quellix::metrics::Set_Cell_From_Parameters({4, 4, 4}, {90, 90, 90}, Input.Inp_Cell);
  Map.Rho_Ave = 5;
  EXPECT_FALSE(Set_Isosurface_Level(1.50005f));
  EXPECT_TRUE(Set_Isosurface_Level(2));
  EXPECT_FLOAT_EQ(View.Sigma_Level, 2);
  EXPECT_GT(View.Isosurface_Count, 0);
}

}  // namespace
