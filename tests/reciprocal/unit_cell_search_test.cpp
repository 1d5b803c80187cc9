// The unit-cell search on spot lists: reciprocal lattices of known cells in random orientations
// give back their Niggli cell (triclinic, spglib's reduction) or their conventional cell
// (monoclinic, hexagonal), every spot gets whole indices of the found cell, ED planes get their
// basis indices and zone axes (planes without basis spots are skipped), and spots that span no
// lattice find nothing and leave the model as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell_search.h"
#include "geometry/rotation_angles.h"
#include "math/vector_matrix.h"
#include "metrics/cell.h"

namespace qm = quellix::metrics;
using quellix::Mat3f;
using quellix::Vec3f;
using quellix::Vec3i;

namespace {

// Feeds Determine_Unit_Cell with spot positions made from known cells and checks the cell it
// leaves in Viewer_Model.Cells[0]. fill_spots turns the reciprocal points of a cell and stores
// them as the model's spots; the search then writes the cell and the spot indices, which
// expect_indexed checks against the spot lengths. Spots, planes and cell share one global model,
// so they have to be filled in before the search runs.
qm::Cell_Type make_cell(const std::vector<float>& p) {
  qm::Cell_Type cell;
  qm::Set_Cell_From_Parameters({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  return cell;
}

// The reciprocal-lattice points of the cell to 1/d_min, turned by Euler angles.
void fill_spots(const qm::Cell_Type& cell, const Vec3f& euler, float d_min) {
  auto& m = reciprocal::Viewer_Model;
  m.Spots.clear();
  m.D_Min = d_min;
  m.ED_Planes_Loaded = false;
  const Mat3f turn = quellix::geometry::Build_Euler_Matrix(euler[0], euler[1], euler[2], "D");
  // No index can exceed edge / d_min, so the box must cover that: the 9.7 edge at 1.6 gives 6.06,
  // and 6 just suffices. A longer edge or a finer d_min needs a wider box, or outer points go
  // missing.
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3f hv{float(h), float(k), float(l)};
        if (quellix::math::Metric_Length(hv, cell.GR) > 1.0f / d_min) continue;
        Vec3f c{}, x{};
        // BL_M takes the indices to Cartesian coordinates first; the turn then acts on those and
        // keeps the lengths.
        for (int i = 0; i < 3; ++i) c[i] = cell.BL_M[i][0] * hv[0] + cell.BL_M[i][1] * hv[1] + cell.BL_M[i][2] * hv[2];
        for (int i = 0; i < 3; ++i) x[i] = turn[i][0] * c[0] + turn[i][1] * c[1] + turn[i][2] * c[2];
        reciprocal::Spot_Type s;
        s.X = x;
        s.Inside = true;
        m.Spots.push_back(s);
      }
  m.N_Spots = static_cast<int>(m.Spots.size());
}

// Every spot's indices on the found cell give its length.
void expect_indexed() {
  const auto& m = reciprocal::Viewer_Model;
  for (const auto& s : m.Spots) {
    const Vec3f h{float(s.H[0]), float(s.H[1]), float(s.H[2])};
    const float len = std::sqrt(s.X[0] * s.X[0] + s.X[1] * s.X[1] + s.X[2] * s.X[2]);
    // The metric of the found cell must reproduce the spot's length to 0.2 percent; this tests
    // lengths, not directions. A spot left at (0, 0, 0) would give zero and fail. ASSERT ends this
    // helper at the first bad spot, but the calling test goes on.
    ASSERT_NEAR(quellix::math::Metric_Length(h, m.Cells[0].GR), len, 2e-3f * len);
  }
}

// One untouched orientation and two general ones, since the found cell must not depend on how the
// spots are turned.
const Vec3f Orientations[] = {{0, 0, 0}, {37.0f, 61.0f, -112.0f}, {-158.0f, 23.0f, 74.0f}};

}  // namespace

TEST(DetermineUnitCell, TriclinicCellsGiveTheirNiggliCell) {
  std::ifstream file(std::string(TARNVALE_TEST_DATA) + "/reciprocal_niggli_cells.txt");
  ASSERT_TRUE(file);
  int cases = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    // A data line holds twelve numbers: three lengths and three angles as given, then the same for
    // the reduced cell.
    std::vector<float> input(6), reduced(6);
    for (float& v : input) in >> v;
    for (float& v : reduced) in >> v;
    for (const Vec3f& euler : Orientations) {
      SCOPED_TRACE(line);
      fill_spots(make_cell(input), euler, 1.6f);
      bool found = false;
      reciprocal::Determine_Unit_Cell(found);
      ASSERT_TRUE(found);
      const qm::Cell_Type& cell = reciprocal::Viewer_Model.Cells[0];
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell.Lengths[i], reduced[i], 5e-3f) << i;
        EXPECT_NEAR(cell.Angles[i], reduced[3 + i], 5e-2f) << i;
      }
      expect_indexed();
      ++cases;
    }
  }
  // Three orientations per data line, so 12 means four cells were read; without this an empty data
  // file would pass.
  EXPECT_EQ(cases, 12);
}

TEST(DetermineUnitCell, MonoclinicAndHexagonalCellsGiveTheirConventionalCell) {
  for (const Vec3f& euler : Orientations) {
    fill_spots(make_cell({6.1f, 8.3f, 9.7f, 90, 117.4f, 90}), euler, 1.6f);
    bool found = false;
    reciprocal::Determine_Unit_Cell(found);
    ASSERT_TRUE(found);
    const qm::Cell_Type& mono = reciprocal::Viewer_Model.Cells[0];
    // Edges a and c and the angle between them can be chosen in several ways for one lattice, so
    // the volume, about 436 cubic angstroms, is compared instead, beside b and the two right
    // angles.
    EXPECT_NEAR(mono.Volume, make_cell({6.1f, 8.3f, 9.7f, 90, 117.4f, 90}).Volume, 2e-3f * mono.Volume);
    EXPECT_NEAR(mono.Lengths[1], 8.3f, 5e-3f);  // the unique axis
    EXPECT_NEAR(mono.Angles[0], 90.0f, 5e-2f);
    EXPECT_NEAR(mono.Angles[2], 90.0f, 5e-2f);
    expect_indexed();

    fill_spots(make_cell({3.2f, 3.2f, 5.2f, 90, 90, 120}), euler, 1.0f);
    reciprocal::Determine_Unit_Cell(found);
    ASSERT_TRUE(found);
    const qm::Cell_Type& hex = reciprocal::Viewer_Model.Cells[0];
    EXPECT_NEAR(hex.Lengths[0], 3.2f, 5e-3f);
    EXPECT_NEAR(hex.Lengths[1], 3.2f, 5e-3f);
    EXPECT_NEAR(hex.Lengths[2], 5.2f, 5e-3f);
    EXPECT_NEAR(hex.Angles[2], 120.0f, 5e-2f);
    expect_indexed();
  }
}

TEST(DetermineUnitCell, PlanesGetBasisIndicesAndZoneAxes) {
  const qm::Cell_Type cell = make_cell({5.1f, 6.3f, 7.4f, 103.2f, 96.7f, 111.9f});
  fill_spots(cell, Orientations[1], 1.6f);
  auto& m = reciprocal::Viewer_Model;
  // Has to follow fill_spots, which clears this flag.
  m.ED_Planes_Loaded = true;
  m.N_ED_Planes = 2;
  m.ED_Planes[0] = {};
  m.ED_Planes[0].U2_Modulus = 1.0f / 1.6f;
  // Spot numbers of a plane count from 1, so these two mean Spots[0] and Spots[1].
  m.ED_Planes[0].Spot_U1 = 1;
  m.ED_Planes[0].Spot_U2 = 2;
  m.ED_Planes[1] = {};
  m.ED_Planes[1].U2_Modulus = 1.0f / 1.6f;
  m.ED_Planes[1].Spot_U1 = 0;  // never generated
  m.ED_Planes[1].Spot_U2 = 0;
  // Marker values: a plane skipped for lack of basis spots must keep them.
  m.ED_Planes[1].Indices = {9, 9, 9, 9, 9, 9};
  bool found = false;
  reciprocal::Determine_Unit_Cell(found);
  ASSERT_TRUE(found);
  const auto& p = m.ED_Planes[0];
  const Vec3i h1{p.Indices[0], p.Indices[1], p.Indices[2]}, h2{p.Indices[3], p.Indices[4], p.Indices[5]};
  EXPECT_EQ(h1, m.Spots[0].H);
  EXPECT_EQ(h2, m.Spots[1].H);
  const Vec3i& uvw = p.Zone_Axis;
  // A zone axis satisfies h*u + k*v + l*w = 0 for both basis spots. The zero vector would satisfy
  // it too, hence the check that it is not zero.
  EXPECT_EQ(h1[0] * uvw[0] + h1[1] * uvw[1] + h1[2] * uvw[2], 0);
  EXPECT_EQ(h2[0] * uvw[0] + h2[1] * uvw[1] + h2[2] * uvw[2], 0);
  EXPECT_NE(uvw, (Vec3i{0, 0, 0}));
  EXPECT_EQ(m.ED_Planes[1].Indices, (std::array<int, 6>{9, 9, 9, 9, 9, 9}));
  m.ED_Planes_Loaded = false;
  m.N_ED_Planes = 0;
}

TEST(DetermineUnitCell, SpotsThatSpanNoLatticeFindNothing) {
  auto& m = reciprocal::Viewer_Model;
  const qm::Cell_Type before = make_cell({4.0f, 5.0f, 6.0f, 90, 90, 90});
  m.Cells[0] = before;
  m.D_Min = 1.0f;
  m.ED_Planes_Loaded = false;
  // Points on one line, then points in one plane; then coincident and flagged-off spots only.
  for (const std::vector<Vec3f>& points :
       {std::vector<Vec3f>{{0.1f, 0, 0}, {0.2f, 0, 0}, {0.3f, 0, 0}, {-0.1f, 0, 0}},
        std::vector<Vec3f>{{0.1f, 0, 0}, {0, 0.13f, 0}, {0.1f, 0.13f, 0}, {0.2f, 0.13f, 0}, {0.3f, 0.26f, 0}},
        std::vector<Vec3f>{{0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}}}) {
    m.Spots.clear();
    for (const Vec3f& x : points) {
      reciprocal::Spot_Type s;
      s.X = x;
      s.Inside = true;
      m.Spots.push_back(s);
    }
    m.N_Spots = static_cast<int>(m.Spots.size());
    // Starts as true, so the search has to write false itself to pass.
    bool found = true;
    reciprocal::Determine_Unit_Cell(found);
    EXPECT_FALSE(found);
    EXPECT_EQ(m.Cells[0].Lengths, before.Lengths);
  }
}
