// Reciprocal-space volume, its cuts and projections, frame images and sections of the 2-D
// viewer, against the numpy and scipy reference of a numor with one Gaussian spot and on the
// single-crystal fixtures of the instrument readers.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <cstdint>

#include "detector_fixture.h"
#include "detector_volume.h"
#include "math/trigonometry.h"

namespace detector2d_test {
namespace {

class Spot_Volume_Test : public Detector2D_Test {
 protected:
  void SetUp() override {
    Detector2D_Test::SetUp();
    ref = Read_Spot_Reference();
    ASSERT_FALSE(ref.volume.empty());
    Set_Detector(488.0f, 2.0f, 2.0f, 32, 32, 2);
    Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
    d2::Detector_State().Det_Columns = d2::Detector_State().Det_Rows = 32;
  }
  Spot_Reference ref;
};

TEST_F(Spot_Volume_Test, GridAndAveragedVolumeEqualTheHistogramOfTheFramePoints) {
  const d2::Volume_Report report = d2::Build_Reciprocal_Volume();
  ASSERT_TRUE(report.built) << report.message;
  const d2::Detector2D_State& d = d2::Detector_State();
  const auto& div = ref["divisions"];
  ASSERT_EQ(d.N_Div_H, div[0]);
  ASSERT_EQ(d.N_Div_K, div[1]);
  ASSERT_EQ(d.N_Div_L, div[2]);
  const auto& lo = ref["min"];
  const auto& step = ref["steps"];
  const d2::Grid_Axis* grids[3] = {&d.Grid_H, &d.Grid_K, &d.Grid_L};
  for (int a = 0; a < 3; ++a) {
    const int n = static_cast<int>(div[a]);
    EXPECT_NEAR((*grids[a])[1], lo[a], 1e-4);
    EXPECT_NEAR((*grids[a])[n], lo[a] + (n - 1) * step[a], 1e-3);
  }
  ASSERT_EQ(d.Volume.values.size(), ref.volume.size());
  // Points within 1e-4 of a step from a bin edge may fall either side in single precision; each
  // moves two voxels and, through the filling, their neighbours.
  const int allowed = 14 * static_cast<int>(ref["near_edge_points"][0]);
  int differ = 0;
  for (std::size_t p = 0; p < ref.volume.size(); ++p)
    if (std::fabs(d.Volume.values[p] - ref.volume[p]) > 1e-3 * std::max(1.0, std::fabs(ref.volume[p]))) ++differ;
  EXPECT_LE(differ, allowed);
  const double sum = std::accumulate(d.Volume.values.begin(), d.Volume.values.end(), 0.0);
  const double ref_sum = std::accumulate(ref.volume.begin(), ref.volume.end(), 0.0);
  EXPECT_NEAR(sum, ref_sum, 1e-3 * ref_sum);

  // The six listing lines: the initial divisions before the rescaling.
  ASSERT_EQ(report.listing.size(), 6u);
  EXPECT_EQ(report.listing[0].substr(0, 23), "       h-min(r.l.u.) : ");
  EXPECT_EQ(report.listing[3].substr(0, 23), "   Initial divisions : ");
  std::istringstream initial(report.listing[3].substr(23));
  for (double expected : ref["initial"]) {
    int v = 0;
    initial >> v;
    EXPECT_EQ(v, expected);
  }
  EXPECT_EQ(report.listing[5].substr(0, 23), "   h-steps(1/angstr) : ");
}

TEST_F(Spot_Volume_Test, BrightestVoxelIsTheSpotsHklAndPlanesAreSumsOfTheVolume) {
  ASSERT_TRUE(d2::Build_Reciprocal_Volume().built);
  d2::Detector2D_State& d = d2::Detector_State();
  const auto best = d2::Find_Brightest_Voxel();
  const auto& hkl0 = ref["hkl0"];
  const auto& step = ref["steps"];
  EXPECT_NEAR(d.Grid_H[best[0]], hkl0[0], step[0]);
  EXPECT_NEAR(d.Grid_K[best[1]], hkl0[1], step[1]);
  EXPECT_NEAR(d.Grid_L[best[2]], hkl0[2], step[2]);

  // Each view's cut and projection against sums over the reference volume.
  const int nh = d.N_Div_H, nk = d.N_Div_K, nl = d.N_Div_L;
  auto ref_at = [&](int i, int j, int m) {
    return ref.volume[i - 1 + static_cast<std::size_t>(nh) * ((j - 1) + static_cast<std::size_t>(nk) * (m - 1))];
  };
  struct View_Case {
    bool h, k, l;
    int nx, ny;
  };
  for (const View_Case& v : {View_Case{false, false, true, nh, nk}, View_Case{false, true, false, nh, nl},
                             View_Case{true, false, false, nk, nl}}) {
    d.View_H = v.h, d.View_K = v.k, d.View_L = v.l;
    for (bool projection : {false, true}) {
      d.Projection_On = projection;
      d.Current_Frame = 3;
      d2::Build_Reciprocal_Plane();
      ASSERT_EQ(d.Image.n1, v.nx);
      ASSERT_EQ(d.Image.n2, v.ny);
      int differ = 0;
      for (int y = 1; y <= v.ny; ++y)
        for (int x = 1; x <= v.nx; ++x) {
          double expected = 0.0;
          const int n = v.l ? nl : (v.k ? nk : nh);
          for (int f = projection ? 1 : 3; f <= (projection ? n : 3); ++f)
            expected += v.l ? ref_at(x, y, f) : (v.k ? ref_at(x, f, y) : ref_at(f, x, y));
          if (std::fabs(d.Image(x, y) - expected) > 1e-3 * std::max(1.0, expected)) ++differ;
        }
      EXPECT_LE(differ, 14 * static_cast<int>(ref["near_edge_points"][0])) << v.l << v.k << projection;
      EXPECT_EQ(d.Zoom_X_Min, d2::View_X_Grid()[1]);
      EXPECT_EQ(d.Zoom_Y_Max, d2::View_Y_Grid()[d2::View_Y_Grid().Last()]);
    }
  }
}

TEST_F(Spot_Volume_Test, FramesProjectionAndSectionEqualNumpyAndMapCoordinates) {
  d2::Detector2D_State& d = d2::Detector_State();
  const auto& totals = ref["frame_totals"];
  for (int f = 1; f <= 11; ++f) {
    d.Current_Frame = f;
    d2::Build_Frame_Image();
    const double sum = std::accumulate(d.Image.values.begin(), d.Image.values.end(), 0.0);
    EXPECT_EQ(sum, totals[f - 1]);
  }
  d.Projection_On = true;
  d2::Build_Frame_Image();
  const auto& columns = ref["projection_columns"];
  const auto& rows = ref["projection_rows"];
  for (int c = 1; c <= 32; ++c) {
    double s = 0.0;
    for (int r = 1; r <= 32; ++r) s += d.Image(c, r);
    EXPECT_EQ(s, columns[c - 1]);
  }
  for (int r = 1; r <= 32; ++r) {
    double s = 0.0;
    for (int c = 1; c <= 32; ++c) s += d.Image(c, r);
    EXPECT_EQ(s, rows[r - 1]);
  }
  // The frame scan: the frame totals.
  d.View_Mode = 1;
  d2::Compute_Section_Data();
  for (int f = 1; f <= 11; ++f) EXPECT_EQ(d.Scan_Intensity[f], totals[f - 1]);

  // Section of the spot's frame along the line of the reference.
  d.View_Mode = 0;
  d.Projection_On = false;
  d.Current_Frame = static_cast<int>(ref["spot_pixel"][2]);
  d.Image_X.Resize(32, 0.0f);
  d.Image_Y.Resize(32, 0.0f);
  for (int i = 1; i <= 32; ++i) d.Image_X[i] = d.Image_Y[i] = static_cast<float>(i);
  d2::Build_Frame_Image();
  const auto& ends = ref["section_points"];
  quellix::Matrix<float> points;
  quellix::math::Get_Points_On_Segment({static_cast<float>(ends[0]), static_cast<float>(ends[1])},
                                       {static_cast<float>(ends[2]), static_cast<float>(ends[3])}, 50, points);
  for (int i = 1; i <= 50; ++i) d.Section_Points[i] = {points(0, i - 1), points(1, i - 1)};
  d2::Compute_Section_Data();
  const auto& section = ref["section"];
  for (int i = 1; i <= 50; ++i) EXPECT_NEAR(d.Section_Intensity[i], section[i - 1], 2e-3) << i;
  for (int i = 51; i <= 59; ++i) EXPECT_EQ(d.Section_Intensity[i], 0.0f);
}

// The volume of the readers' fixtures: every binned pixel is counted once, and every voxel
// mean lies within the counts of its frames.
TEST_F(Detector2D_Test, FixtureNumorsGiveAVolumeHoldingTheirCounts) {
  struct Fixture_Case {
    const char* file;
    const char* instrument;
    int columns, rows;
  };
  for (const Fixture_Case& c : {Fixture_Case{"ke7_066006", "KE7", 4, 4}, Fixture_Case{"kf7_077007", "KF7", 4, 4},
                                Fixture_Case{"kj7_099009", "KJ7", 4, 3}}) {
    SCOPED_TRACE(c.file);
    d2::Reset_Detector_State();
    Load_Single_Numor(Numor_Fixture(c.file), c.instrument);
    const auto& num = d2::Detector_State().SXTAL_Numors[0];
    ASSERT_EQ(c.columns * c.rows, num.n_pixels);
    // The fixtures' header reals make a singular UB (refused above): the built-in orientation.
    qi::Combine_UB_Setting_Matrices(1.2f, qi::Default_UB, nullptr);
    Set_Detector(760.0f, 2.5f, 1.56f, c.columns, c.rows, 3);
    const d2::Volume_Report report = d2::Build_Reciprocal_Volume();
    ASSERT_TRUE(report.built) << report.message;
    const d2::Detector2D_State& d = d2::Detector_State();
    ASSERT_GT(d.Volume.values.size(), 0u);
    const auto [lo, hi] = std::minmax_element(num.counts.values.begin(), num.counts.values.end());
    for (float v : d.Volume.values) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, std::trunc(*hi) + 1e-3f);
      EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_GT(*std::max_element(d.Volume.values.begin(), d.Volume.values.end()), std::trunc(*lo) - 1e-3f);
  }
}

TEST_F(Detector2D_Test, VolumeIsRefusedWithAMessageWhereItCannotBeBuilt) {
  d2::Detector2D_State& d = d2::Detector_State();
  d2::Volume_Report r = d2::Build_Reciprocal_Volume();
  EXPECT_FALSE(r.built);
  EXPECT_NE(r.message.find("No numor"), std::string::npos);

  Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
  // The 128-pixel detector of the KE7new entry against 32 x 32 frames.
  Set_Detector(488.0f, 1.0f, 1.0f, 128, 128, 2);
  r = d2::Build_Reciprocal_Volume();
  EXPECT_FALSE(r.built);
  EXPECT_NE(r.message.find("does not match"), std::string::npos);
  EXPECT_EQ(d.N_Div_H, 0);
  EXPECT_TRUE(d.Volume.values.empty());

  Set_Detector(488.0f, 2.0f, 2.0f, 32, 32, 2);
  qi::Current_Orientation.ub = {};
  r = d2::Build_Reciprocal_Volume();
  EXPECT_FALSE(r.built);
  EXPECT_NE(r.message.find("Singular"), std::string::npos);

  // One frame: the steps come from the pixels of frame 1.
  Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
  d.SXTAL_Numors[0].n_frames = 1;
  r = d2::Build_Reciprocal_Volume();
  EXPECT_TRUE(r.built) << r.message;
  EXPECT_GT(d.N_Div_H * d.N_Div_K * d.N_Div_L, 0);
}

TEST_F(Detector2D_Test, VolumeStepsZeroRangesTooWideAndSizesPastThirtyTwoBits) {
  d2::Detector2D_State& d = d2::Detector_State();
  // One frame on pixels of no size: neighbouring pixels give the same hkl.
  Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
  Set_Detector(488.0f, 0.0f, 0.0f, 32, 32, 2);
  d.SXTAL_Numors[0].n_frames = 1;
  d2::Volume_Report r = d2::Build_Reciprocal_Volume();
  EXPECT_FALSE(r.built);
  EXPECT_EQ(r.message,
            "A zero step along h, k or l (no change between neighbouring pixels and frames): "
            "no reciprocal space volume!");
  EXPECT_TRUE(d.Volume.values.empty());

  struct Case {
    float half_range;  // the numor's hkl limits, r.l.u. about 0
    bool built;
  } cases[] = {
      {1.0e3f, true},   // initial divisions multiply past 2^31: rescaled to about the measured pixels
      {1.0e8f, false},  // divisions past any size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.half_range);
    Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
    Set_Detector(488.0f, 2.0f, 2.0f, 32, 32, 2);
    auto& num = d.SXTAL_Numors[0];
    num.hkl_min = {-c.half_range, -c.half_range, -c.half_range};
    num.hkl_max = {c.half_range, c.half_range, c.half_range};
    r = d2::Build_Reciprocal_Volume();
    EXPECT_EQ(r.built, c.built) << r.message;
    if (c.built) {
      const std::int64_t measured = std::int64_t{32} * 32 * num.n_frames;
      const std::int64_t voxels = std::int64_t{d.N_Div_H} * d.N_Div_K * d.N_Div_L;
      EXPECT_GT(voxels, measured / 4);
      EXPECT_LT(voxels, measured * 4);
      EXPECT_EQ(std::ssize(d.Volume.values), voxels);
    } else {
      EXPECT_EQ(r.message, "The reciprocal space range is too large for its steps: no reciprocal space volume!");
      EXPECT_TRUE(d.Volume.values.empty());
    }
  }
}

TEST_F(Detector2D_Test, VolumeListingGivesStepsInReciprocalAngstrom) {
  Load_Single_Numor(Data_Dir() + "/numors/040123", "KE7");
  Set_Detector(488.0f, 2.0f, 2.0f, 32, 32, 2);
  // An oblique orientation: UB's columns (a*, b*, c*) differ in length from its rows.
  qi::Combine_UB_Setting_Matrices(
      1.2f, quellix::Mat3f{{{0.20f, 0.05f, 0.0f}, {0.0f, 0.10f, 0.03f}, {0.01f, 0.0f, 0.25f}}}, nullptr);
  const d2::Volume_Report r = d2::Build_Reciprocal_Volume();
  ASSERT_TRUE(r.built) << r.message;
  ASSERT_EQ(r.listing.size(), 6u);
  auto values = [](const std::string& line) {
    std::istringstream in(line.substr(line.find(':') + 1));
    std::vector<double> v(3);
    in >> v[0] >> v[1] >> v[2];
    return v;
  };
  ASSERT_EQ(r.listing[4].substr(0, 22), "     h-steps(r.l.u.) :");
  ASSERT_EQ(r.listing[5].substr(0, 22), "   h-steps(1/angstr) :");
  const std::vector<double> rlu = values(r.listing[4]), inverse = values(r.listing[5]);
  const double star[3] = {std::hypot(0.20, 0.0, 0.01), std::hypot(0.05, 0.10, 0.0), std::hypot(0.0, 0.03, 0.25)};
  for (int a = 0; a < 3; ++a) {
    ASSERT_GT(rlu[a], 0.0);
    EXPECT_NEAR(inverse[a] / rlu[a], star[a], 1e-4 * star[a]) << a;
  }
}

TEST(Detector2D_Volume, FillingUsesTheSixNeighboursOfTheUnchangedCopyOnly) {
  d2::Real_Volume v;
  v.Resize(3, 3, 3);
  const float neighbours[6] = {1, 2, 3, 4, 5, 6};
  v(1, 2, 2) = neighbours[0], v(3, 2, 2) = neighbours[1], v(2, 1, 2) = neighbours[2];
  v(2, 3, 2) = neighbours[3], v(2, 2, 1) = neighbours[4], v(2, 2, 3) = neighbours[5];
  std::vector<float> scratch;
  d2::Fill_Empty_Voxels(v, scratch);
  EXPECT_FLOAT_EQ(v(2, 2, 2), 3.5f);
  EXPECT_EQ(v(1, 1, 1), 0.0f);  // a face voxel is never filled
  v(2, 2, 2) = 0.0005f;         // below 0.001 counts as empty
  d2::Fill_Empty_Voxels(v, scratch);
  EXPECT_FLOAT_EQ(v(2, 2, 2), 3.5f);
  d2::Real_Volume flat;
  flat.Resize(2, 3, 3);
  flat(1, 2, 2) = 6.0f;
  d2::Fill_Empty_Voxels(flat, scratch);
  EXPECT_EQ(flat(2, 2, 2), 0.0f);  // two points along h: nothing filled
}

TEST_F(Detector2D_Test, PlanesKeepTheCutInsideTheAxisAndScaleIntensities) {
  d2::Detector2D_State& d = d2::Detector_State();
  d.Volume.Resize(2, 3, 4);
  for (std::size_t p = 0; p < d.Volume.values.size(); ++p) d.Volume.values[p] = static_cast<float>(p) - 3.0f;
  d.N_Div_H = 2, d.N_Div_K = 3, d.N_Div_L = 4;
  d.Grid_H.values = {0, 1, 2}, d.Grid_K.values = {0, 1, 2, 3}, d.Grid_L.values = {0, 1, 2, 3, 4};
  d.View_L = true, d.View_K = true;  // L wins
  d.Current_Frame = 9;               // past the 4 cuts: the last one
  d2::Build_Reciprocal_Plane();
  ASSERT_EQ(d.Image.n1, 2);
  ASSERT_EQ(d.Image.n2, 3);
  EXPECT_EQ(d.Image(2, 3), d.Volume(2, 3, 4));
  d.Intensity_Scale = 2;
  d2::Build_Reciprocal_Plane();
  EXPECT_FLOAT_EQ(d.Image(2, 3), std::sqrt(d.Volume(2, 3, 4)));
  d.Current_Frame = 1;
  d2::Build_Reciprocal_Plane();
  EXPECT_EQ(d.Image(1, 1), 0.0f);  // a negative voxel shows 0
  struct Scale_Case {
    int scale;
    float in, out;
  };
  for (const Scale_Case& c : {Scale_Case{1, 0.5f, 0.0f}, Scale_Case{1, 1.0f, 0.0f}, Scale_Case{1, std::exp(2.0f), 2.0f},
                              Scale_Case{2, 4.0f, 2.0f}, Scale_Case{2, -4.0f, 0.0f}, Scale_Case{0, -4.0f, -4.0f}}) {
    std::vector<float> v{c.in};
    d2::Apply_Intensity_Scale(v, c.scale);
    EXPECT_NEAR(v[0], c.out, 1e-5) << c.scale << " " << c.in;
  }
  // No grid: an empty plane, no cut read.
  d.Volume = {};
  d2::Build_Reciprocal_Plane();
  EXPECT_TRUE(d.Image.values.empty());
}

TEST_F(Detector2D_Test, SectionsUseTheImageExtentsAndTheFractionInTheCellFound) {
  d2::Detector2D_State& d = d2::Detector_State();
  // A reciprocal plane of 3 x 2 cells with axes in r.l.u. (steps 0.5 and 0.25).
  d.Image.Resize(3, 2);
  const float values[6] = {1, 2, 4, 10, 20, 40};
  std::copy(values, values + 6, d.Image.values.begin());
  d.Image_X.values = {0, -1.0f, -0.5f, 0.0f};
  d.Image_Y.values = {0, 2.0f, 2.25f};
  d.Det_Columns = 640, d.Det_Rows = 256;  // the detector's size plays no part
  for (auto& p : d.Section_Points) p = {-0.75f, 2.125f};
  d.Section_Points[2] = {0.7f, 2.0f};   // past the last column: its value
  d.Section_Points[3] = {-0.5f, 3.0f};  // on an interior boundary, past the last row
  d2::Compute_Section_Data();
  // (-0.75, 2.125): half way in cell (1, 1): mean of 1, 2, 10, 20.
  EXPECT_FLOAT_EQ(d.Section_Intensity[1], 8.25f);
  EXPECT_FLOAT_EQ(d.Section_Intensity[2], 4.0f);
  EXPECT_FLOAT_EQ(d.Section_Intensity[3], 20.0f);
  // A KJ7 numor's frame scan is computed as any single-crystal numor's.
  d.Instrm_Name = "KJ7         ";
  Load_Single_Numor(Numor_Fixture("kj7_099009"), "KJ7");
  d.View_Mode = 1;
  d.Intensity_Scale = 2;
  d2::Compute_Section_Data();
  const auto& tmc = d.SXTAL_Numors[0].tmc_angles;
  ASSERT_EQ(static_cast<int>(d.Scan_Intensity.size()), d.Last_Frame + 1);
  for (int f = 1; f <= d.Last_Frame; ++f)
    EXPECT_FLOAT_EQ(d.Scan_Intensity[f], std::sqrt(std::max(tmc(2, f - 1), 0.0f)));
}

TEST_F(Detector2D_Test, BrightestFrameAndNumorLookUp) {
  d2::Detector2D_State& d = d2::Detector_State();
  EXPECT_EQ(d2::Find_Brightest_Frame(), std::make_pair(1, 1));
  EXPECT_EQ(d2::Find_Numor_In_List(66006), 0);
  Load_Single_Numor(Numor_Fixture("ke7_066006"), "KE7");
  auto& counts = d.SXTAL_Numors[0].counts;
  counts(5, 1) = 900.0f;
  counts(2, 2) = 900.0f;  // equal, later: the first wins
  EXPECT_EQ(d2::Find_Brightest_Frame(), std::make_pair(6, 2));
  EXPECT_EQ(d.Current_Frame, 2);
  EXPECT_EQ(d2::Find_Numor_In_List(66006), 1);
  EXPECT_EQ(d.Current_Frame, 1);
  EXPECT_EQ(d.Last_Frame, d.SXTAL_Numors[0].n_frames);
  // Without a numor on show the frame image is zeros.
  d.Current_Numor_Index = 0;
  d.Det_Columns = d.Det_Rows = 4;
  d2::Build_Frame_Image();
  EXPECT_EQ(std::count(d.Image.values.begin(), d.Image.values.end(), 0.0f), 16);
}

}  // namespace
}  // namespace detector2d_test
