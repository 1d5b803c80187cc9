// The viewer's point generators: node counts of cubic and oblique lattices and planes against a
// brute-force count, the ED spot nets with their basis spot numbers, the spots of the observed
// reflections, and refused capacities.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math/vector_matrix.h"
#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "point_generators.h"

namespace qm = quellix::metrics;
using quellix::Vec3f;

namespace {

// Runs the generators on the shared Viewer_Model and reads their results back from its
// Plane_Reflections, Plane_Coords and Spots. Two brute-force helpers give independent counts by
// walking a fixed box of indices and counting the nodes inside the resolution sphere. The model
// outlives a test, so the fields a generator relies on are set before the call, and the
// observed-spot and refusal tests put their special settings back. The refusal test also swaps the
// message backend to collect box texts.
qm::Cell_Type make_cell(Vec3f l, Vec3f a) {
  qm::Cell_Type c;
  qm::Set_Cell_From_Parameters(l, a, c);
  return c;
}

// Nodes layer + i u + j v (or h k l) within 1/d_min, the origin aside, counted over a box far
// larger than needed.
int brute_plane(const qm::Cell_Type& cell, const Vec3f& u, const Vec3f& v, float d_min, const Vec3f& layer = {}) {
  int n = 0;
  for (int i = -60; i <= 60; ++i)
    for (int j = -60; j <= 60; ++j) {
      const Vec3f w{layer[0] + i * u[0] + j * v[0], layer[1] + i * u[1] + j * v[1], layer[2] + i * u[2] + j * v[2]};
      // The test is on w, not on i = j = 0, so on a shifted layer the node right at the layer
      // offset still counts. Skipping the zero vector also avoids dividing by a zero length in the
      // next line.
      if (w[0] == 0 && w[1] == 0 && w[2] == 0) continue;
      n += 1.0f / quellix::math::Metric_Length(w, cell.GR) >= d_min;
    }
  return n;
}
int brute_lattice(const qm::Cell_Type& cell, float d_min) {
  int n = 0;
  for (int h = -25; h <= 25; ++h)
    for (int k = -25; k <= 25; ++k)
      for (int l = -25; l <= 25; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        n += 1.0f / quellix::math::Metric_Length(Vec3f{float(h), float(k), float(l)}, cell.GR) >= d_min;
      }
  return n;
}

std::vector<std::string> boxes;
void capture_boxes() {
  auto backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
    boxes.emplace_back(text);
  };
  quellix::messages::Set_Message_Backend(backend);
}

}  // namespace

TEST(PointGenerators, PlaneAndLatticeNodes) {
  auto& m = reciprocal::Viewer_Model;
  m.Cells[0] = make_cell({4, 4, 4}, {90, 90, 90});
  m.D_Min = 1.0f;
  reciprocal::Generate_Lattice_Nodes();
  // With a 4 angstrom cube and d_min 1 the condition is h*h + k*k + l*l <= 16: 257 lattice points
  // less the origin.
  EXPECT_EQ(m.Plane_Reflections.Nref, 256);
  // Here S is the reciprocal length 1/d, whereas Generate_Plane_Nodes below stores d itself in the
  // same field: (3, 0, 0) gives 0.75 from one and 1.333 from the other.
  EXPECT_NEAR(
      m.Plane_Reflections.Ref[0].S,
      quellix::math::Metric_Length(Vec3f{float(m.Plane_Reflections.Ref[0].H[0]), float(m.Plane_Reflections.Ref[0].H[1]),
                                         float(m.Plane_Reflections.Ref[0].H[2])},
                                   m.Cells[0].GR),
      1e-6f);
  // h*h + k*k <= 16 holds for 49 points of the square net, 48 without the origin.
  EXPECT_EQ(reciprocal::Generate_Plane_Nodes({1, 0, 0}, {0, 1, 0}, 1.0f), 48);
  for (int n = 0; n < 48; ++n) {
    const auto& r = m.Plane_Reflections.Ref[n];
    EXPECT_EQ(r.H[2], 0);
    EXPECT_NEAR(r.S, 4.0f / std::sqrt(float(r.H[0] * r.H[0] + r.H[1] * r.H[1])), 1e-5f);
    EXPECT_NEAR(m.Plane_Coords[n][2], 0.0f, 1e-6f);
  }
  // Oblique cells and planes keep every node within the resolution, and so do the layers above
  // the plane through the origin (their node on the viewing axis included).
  struct Case {
    Vec3f lengths, angles, u, v;
    float d_min;
    Vec3f layer;
  };
  for (const Case& c : {Case{{3.0f, 3.0f, 5.0f}, {90, 90, 120}, {1, 0, 0}, {0, 1, 0}, 0.8f, {}},
                        Case{{5.1f, 6.3f, 7.4f}, {103.2f, 96.7f, 111.9f}, {1, 1, 0}, {0, 1, 1}, 0.9f, {}},
                        Case{{4.0f, 9.0f, 5.0f}, {60, 70, 50}, {1, 0, 0}, {1, 1, 0}, 1.1f, {}},
                        Case{{5.1f, 6.2f, 7.3f}, {90, 104.5f, 90}, {1, 0, 0}, {0, 1, 0}, 1.0f, {0, 0, 2}},
                        Case{{5.1f, 6.3f, 7.4f}, {103.2f, 96.7f, 111.9f}, {1, 0, 0}, {0, 0, 1}, 0.9f, {0, -3, 0}}}) {
    m.Cells[0] = make_cell(c.lengths, c.angles);
    m.D_Min = c.d_min;
    EXPECT_EQ(reciprocal::Generate_Plane_Nodes(c.u, c.v, c.d_min, c.layer),
              brute_plane(m.Cells[0], c.u, c.v, c.d_min, c.layer));
    for (int n = 0; n < m.Plane_Reflections.Nref; ++n) {
      const auto& r = m.Plane_Reflections.Ref[n];
      const Vec3f h{float(r.H[0]), float(r.H[1]), float(r.H[2])};
      // Its own spacing, and the place of its part in the plane through the origin.
      EXPECT_NEAR(r.S, 1.0f / quellix::math::Metric_Length(h, m.Cells[0].GR), 1e-5f);
      EXPECT_NEAR(m.Plane_Coords[n][2], 0.0f, 1e-5f);
    }
    reciprocal::Generate_Lattice_Nodes();
    EXPECT_EQ(m.Plane_Reflections.Nref, brute_lattice(m.Cells[0], c.d_min));
  }
}

TEST(PointGenerators, ObservedReflectionSpots) {
  auto& m = reciprocal::Viewer_Model;
  m.Cells[0] = make_cell({4, 5, 6}, {90, 90, 90});
  m.D_Min = 1.0f;
  m.Intensity_Kind = 1;
  quellix::reflections::Init_Reflection_List(m.Obs_Reflections, 100);
  for (int n = 0; n < 100; ++n) {
    auto& r = m.Obs_Reflections.Ref[n];
    // The indices count up like digits, so the 100 triples are distinct: n = 37 gives (2, 3, 1).
    // Some lie past 1/D_Min, such as (4, 3, 4) with length about 1.34, and are still expected as
    // spots inside.
    r.H = {n % 5, n / 5 % 4, n / 20};
    // S is half the reciprocal length, 1/(2d): (2, 0, 0) has length 0.5, S = 0.25 and d = 0.5 /
    // 0.25 = 2.
    r.S = 0.5f * quellix::math::Metric_Length(Vec3f{float(r.H[0]), float(r.H[1]), float(r.H[2])}, m.Cells[0].GR);
    r.Fc = 3.0f + n;
    r.Fo = -1.0f;
  }
  const quellix::Mat3f swap{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  reciprocal::Generate_Lattice_Nodes(&swap);
  ASSERT_EQ(m.N_Spots, 100);
  // Starts at 1 because n = 0 is (0, 0, 0), whose S of zero has no finite d-spacing.
  for (int n = 1; n < 100; ++n) {
    const auto& s = m.Spots[n];
    EXPECT_FLOAT_EQ(s.Value, 3.0f + n);
    EXPECT_TRUE(s.Inside);
    EXPECT_NEAR(s.D, 0.5f / m.Obs_Reflections.Ref[n].S, 1e-5f);        // the d-spacing
    EXPECT_NEAR(s.X[1], m.Obs_Reflections.Ref[n].H[0] / 4.0f, 1e-5f);  // a* along x, then swapped
  }
  m.Obs_Reflections = {};
  m.Intensity_Kind = 0;
}

TEST(PointGenerators, EDPlaneSpots) {
  auto& m = reciprocal::Viewer_Model;
  m.XYZ_Limits = {-1, -1, -1, 1, 1, 1};
  std::array<reciprocal::ED_Plane_Type, reciprocal::Max_ED_Planes> planes{};
  planes[0] = {0.5f, 0.5f, 90.0f, 0.0f};
  planes[0].Shown = true;
  reciprocal::Generate_ED_Points(planes, 1, 1.0f);
  // Perpendicular steps of 0.5 within radius 1 need j*j + k*k <= 4: 13 points less the origin.
  ASSERT_EQ(m.N_Spots, 12);
  for (const auto& s : m.Spots) EXPECT_EQ(s.X[2], 0.0f);
  // Spot numbers count from 1, and a 0 would index before the list in the next lines, hence the
  // ASSERT.
  ASSERT_GT(planes[0].Spot_U1, 0);
  EXPECT_NEAR(m.Spots[planes[0].Spot_U1 - 1].X[0], 0.5f, 1e-6f);
  EXPECT_NEAR(m.Spots[planes[0].Spot_U2 - 1].X[1], 0.5f, 1e-6f);
  EXPECT_FLOAT_EQ(m.Spots[0].Value, 10.0f);

  // Two planes sharing the x axis; an oblique net keeps every spot within the resolution.
  planes[1] = {0.5f, 0.5f, 90.0f, 90.0f};
  planes[1].Shown = true;
  planes[2] = {0.3f, 0.4f, 35.0f, 45.0f};
  planes[2].Shown = true;
  reciprocal::Generate_ED_Points(planes, 3, 1.0f);
  int oblique = 0;
  const float c = std::cos(35.0f * 3.14159265f / 180.0f), s = std::sin(35.0f * 3.14159265f / 180.0f);
  for (int j = -50; j <= 50; ++j)
    for (int k = -50; k <= 50; ++k) {
      if (j == 0 && k == 0) continue;
      // Counted in the net's own plane with the first vector along x; the 45 degree tilt changes
      // no length and can be left out.
      const float x = 0.3f * j + 0.4f * k * c, y = 0.4f * k * s;
      oblique += x * x + y * y <= 1.0f;
    }
  // Spots on the shared x axis are kept once per plane, not merged, so the two square nets give
  // 24.
  ASSERT_EQ(m.N_Spots, 24 + oblique);
  for (int n = 12; n < 24; ++n) EXPECT_NEAR(m.Spots[n].X[1], 0.0f, 1e-6f);  // the xz plane
  EXPECT_NEAR(m.Spots[planes[1].Spot_U2 - 1].X[2], 0.5f, 1e-6f);
  // The first plane holds numbers 1 to 12, so the same place in the second plane is 12 higher.
  EXPECT_EQ(planes[1].Spot_U1, 13 + (planes[0].Spot_U1 - 1));
}

TEST(PointGenerators, RefusedCapacities) {
  capture_boxes();
  auto& m = reciprocal::Viewer_Model;
  m.Cells[0] = make_cell({4, 4, 4}, {90, 90, 90});
  m.D_Min = 1.0f;
  reciprocal::Generate_Lattice_Nodes();
  const int before = m.Plane_Reflections.Nref;
  m.Read_Status = 0;
  boxes.clear();
  m.D_Min = 1.0e-4f;  // far beyond what one list takes
  reciprocal::Generate_Lattice_Nodes();
  EXPECT_EQ(m.Read_Status, -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Number of estimated reflections is too large!");
  EXPECT_EQ(m.Plane_Reflections.Nref, before);
  m.Read_Status = 0;
  EXPECT_EQ(reciprocal::Generate_Plane_Nodes({1, 0, 0}, {2, 0, 0}, 1.0f), 0);  // parallel: no plane
  EXPECT_EQ(m.Read_Status, -1);
  EXPECT_EQ(boxes.back(), "Number of estimated reflections was zero!");
  m.D_Min = 1.0f;
  m.Read_Status = 0;
  quellix::messages::Set_Message_Backend(quellix::messages::Console_Backend());
  // The drawing-area hook.
  int cleared = 0;
  reciprocal::Clear_Plot_Area_Hook = [&cleared] { ++cleared; };
  reciprocal::Clear_Plot_Area();
  // The hook holds a reference to the local counter, so it is emptied before the test ends; the
  // call after that must do nothing and leave the count at 1.
  reciprocal::Clear_Plot_Area_Hook = nullptr;
  reciprocal::Clear_Plot_Area();
  EXPECT_EQ(cleared, 1);
}
