// Polyhedron volumes, centroids, baricentres and planes through points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math3d/planes.h"
#include "math3d/polyhedra.h"
#include "math3d/primitives.h"

using namespace quellix;
using namespace quellix::math3d;

namespace {
// Checks polyhedron volumes, sphere centres, vertex means and fitted planes against values that
// can be worked out by hand. Failures show up in the shared Math3D_Error_State, which later calls
// overwrite, so its Flag and Message are read straight after the call under test. Outputs are
// checked as well, because a failed call has to leave zeros and not stale numbers. Several failure
// cases reuse valid point sets with a smaller count, or a solid where a plane is wanted.
const std::vector<Vec3f> octahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Builds the eight corners with coordinates of -1 or 1, z changing fastest, so the edge is 2 and
// the volume 8.
std::vector<Vec3f> Cube() {
  std::vector<Vec3f> v;
  for (float x : {-1.f, 1.f})
    for (float y : {-1.f, 1.f})
      for (float z : {-1.f, 1.f}) v.push_back({x, y, z});
  return v;
}
}  // namespace

// The octahedron is two pyramids over a square of area 2 with height 1, so its volume is 2 * (2 *
// 1 / 3) = 4/3. Shifting vertices and centre together by (2, 2, 1) must not change that.
TEST(Polyhedra, Volumes) {
  struct Case {
    std::string name;
    std::vector<Vec3f> vertices;
    // Passed in by the caller, not derived from the vertices. The tetrahedron uses (0.2, 0.2,
    // 0.2), an inner point that differs from its vertex mean of 0.25, and still has to give 1/6.
    Vec3f centre;
    float volume;
  };
  const std::vector<Case> cases = {
      {"octahedron", octahedron, {0, 0, 0}, 4.0f / 3.0f},
      {"cube of edge 2", Cube(), {0, 0, 0}, 8.0f},
      {"tetrahedron", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.2f, 0.2f, 0.2f}, 1.0f / 6.0f},
      {"shifted octahedron",
       {{3, 2, 1}, {1, 2, 1}, {2, 3, 1}, {2, 1, 1}, {2, 2, 2}, {2, 2, 0}},
       {2, 2, 1},
       4.0f / 3.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(Get_Polyhedron_Volume(static_cast<int>(c.vertices.size()), c.vertices, c.centre), c.volume, 1e-5f);
    EXPECT_FALSE(Math3D_Error_State.Flag);
  }
  // The count argument decides, not the vector size: six vertices are supplied, but a count of 3
  // is refused with a volume of exactly 0.
  EXPECT_EQ(Get_Polyhedron_Volume(3, octahedron, {0, 0, 0}), 0.0f);
  EXPECT_EQ(Math3D_Error_State.Message, "The number of vertices for polyhedron volume is less than 4");
}

// The centroid here is the point equally far from the given points, while the baricentre is their
// plain mean. Symmetric input cannot tell them apart, so uneven sets follow the octahedron.
TEST(Polyhedra, CentroidAndBaricentre) {
  Vec3f centroid{}, bari{};
  Get_Centroid_And_Plane(6, octahedron, centroid, bari);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(centroid[k], 0.0f, 1e-6f);
    EXPECT_NEAR(bari[k], 0.0f, 1e-6f);
  }
  // Points on a sphere of radius 2 about (1, -1, 0.5), unevenly spread.
  const std::vector<Vec3f> sphere = {{3, -1, 0.5f}, {1, 1, 0.5f}, {1, -1, 2.5f}, {-1, -1, 0.5f}, {1, -1, -1.5f}};
  Get_Centroid_And_Plane(5, sphere, centroid, bari);
  EXPECT_NEAR(centroid[0], 1.0f, 1e-4f);
  EXPECT_NEAR(centroid[1], -1.0f, 1e-4f);
  EXPECT_NEAR(centroid[2], 0.5f, 1e-4f);
  // The y values are -1, 1, -1, -1, -1, so the mean is -3/5 = -0.6, whereas the sphere's centre
  // has y = -1.
  EXPECT_NEAR(bari[1], -0.6f, 1e-5f);

  // Three points fix a circle in their plane. These lie on the unit circle about the origin, so
  // the centroid is 0 while the mean y is 1/3.
  Get_Centroid_And_Plane(3, {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, centroid, bari);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(centroid[k], 0.0f, 1e-6f);
  EXPECT_NEAR(bari[1], 1.0f / 3.0f, 1e-6f);

  struct Failure {
    std::string name;
    std::vector<Vec3f> points;
    std::string message;
  };
  // Texts are compared letter for letter, spelling included. The four coplanar points fail because
  // they all lie in z = 0, which leaves the height of a sphere's centre open.
  const std::vector<Failure> failures = {
      {"two points", {{0, 0, 0}, {1, 0, 0}}, "Centroid calculation needs 3 vertives as minimum"},
      {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "Imposible to define a Plane with the three given points"},
      {"two equal", {{1, 1, 1}, {1, 1, 1}, {2, 0, 0}}, "Imposible to define a Plane with the three given points"},
      {"coplanar four",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
       "Determinant is singular to calculate Centroid point"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    // Non-zero values are put in first, so the zeros expected below can only come from the failing
    // call.
    centroid = bari = {9, 9, 9};
    Get_Centroid_And_Plane(static_cast<int>(f.points.size()), f.points, centroid, bari);
    EXPECT_TRUE(Math3D_Error_State.Flag);
    EXPECT_EQ(Math3D_Error_State.Message, f.message);
    EXPECT_EQ(centroid, (Vec3f{0, 0, 0}));
    EXPECT_EQ(bari, (Vec3f{0, 0, 0}));
  }
  // A good call after the failures must clear both the flag and the text left by the last one.
  Get_Centroid_And_Plane(6, octahedron, centroid, bari);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_TRUE(Math3D_Error_State.Message.empty());

  Vec3f mean_dev{};
  Get_Baricenter(0, {}, bari, nullptr, &mean_dev);
  EXPECT_EQ(Math3D_Error_State.Message, "Number of Points for Baricenter calculations was zero or negative!");
  const std::vector<Vec3f> dev = {{-0.1f, 0.2f, 0}, {0.3f, 0, 0}};
  // Deviations are averaged by magnitude: x gives (0.1 + 0.3) / 2 = 0.2, where a signed mean would
  // give 0.1.
  Get_Baricenter(2, {{1, 2, 3}, {3, 4, 5}}, bari, &dev, &mean_dev);
  EXPECT_EQ(bari, (Vec3f{2, 3, 4}));
  EXPECT_NEAR(mean_dev[0], 0.2f, 1e-7f);
  EXPECT_NEAR(mean_dev[1], 0.1f, 1e-7f);
  EXPECT_EQ(mean_dev[2], 0.0f);
}

// Planes are held as A, B, C, D with Ax + By + Cz + D = 0, so the plane z = 2 comes out as (0, 0,
// 1, -2).
TEST(Planes, ExactPlanesAndFailures) {
  std::array<float, 4> plane{}, dev{};
  const std::vector<Vec3f> three = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
  const std::vector<Vec3f> sig3(3, {0.01f, 0.01f, 0.01f});
  Get_Plane_From_Points(3, three, sig3, plane, &dev);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_NEAR(plane[2], 1.0f, 1e-6f);
  EXPECT_NEAR(plane[3], -2.0f, 1e-6f);
  float a, b, c, d;
  Get_Plane_From_Three_Points(three[0], three[1], three[2], a, b, c, d);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(d, -2.0f);
  Get_Plane_From_Three_Points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, a, b, c, d);
  EXPECT_EQ(a, 0.0f) << "collinear points give no plane, not NaN";
  EXPECT_EQ(d, 0.0f);

  const std::vector<Vec3f> sq = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const std::vector<Vec3f> sig4(4, {0.1f, 0.1f, 0.1f});
  Get_Plane_From_Points(4, sq, sig4, plane, &dev);
  EXPECT_FALSE(Math3D_Error_State.Flag);
  EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 1, 0}));
  // All points have x = 3. The exact comparison also fixes the sign of the normal: (1, 0, 0, -3),
  // not its negative. The deviations argument is left out here.
  const std::vector<Vec3f> wall = {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}, {3, 1, 1}};
  Get_Plane_From_Points(4, wall, sig4, plane);
  EXPECT_EQ(plane, (std::array<float, 4>{1, 0, 0, -3}));

  // The plane still holds the wall from the previous call, so the zeros show that a refused call
  // clears it.
  Get_Plane_From_Points(2, sq, sig4, plane, &dev);
  EXPECT_EQ(Math3D_Error_State.Message, "The number of Points is less than 3!");
  EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 0, 0}));
  // Leading blanks and a lower-case letter still select fractional coordinates, which cannot be
  // converted without a metric.
  Get_Plane_From_Points(4, sq, sig4, plane, &dev, "   f");
  EXPECT_EQ(Math3D_Error_State.Message,
            "You need pass the Metric array to convert Fractional to Orthogonal coordinates!");
  // A cube's corners spread equally in every direction, so no plane through the centre fits better
  // than another and the fit must report an error.
  std::vector<Vec3f> cube = Cube();
  Get_Plane_From_Points(8, cube, std::vector<Vec3f>(8, {0.1f, 0.1f, 0.1f}), plane, &dev);
  EXPECT_EQ(Math3D_Error_State.Message, "Error in Get_Plane_From_Points Procedure!");
  EXPECT_EQ(plane, (std::array<float, 4>{0, 0, 0, 0}));
}

TEST(Planes, TiltedPlaneFractionalCoordinatesAndDeviations) {
  // Points near the plane x + 2y + 2z = 3 (unit normal (1,2,2)/3, D = -1), slightly scattered.
  const std::vector<Vec3f> pts = {{1, 1, 0.0f}, {3, 0, 0.001f}, {0, 0, 1.5f}, {1, 0, 1.0f}, {0, 1.5f, -0.001f}};
  const std::vector<Vec3f> sig(5, {0.01f, 0.01f, 0.01f});
  std::array<float, 4> plane{}, dev{};
  Get_Plane_From_Points(5, pts, sig, plane, &dev);
  ASSERT_FALSE(Math3D_Error_State.Flag);
  // A normal and its negative describe the same plane, so the sign is evened out before comparing.
  const float s = plane[0] > 0 ? 1.0f : -1.0f;
  EXPECT_NEAR(s * plane[0], 1.0f / 3, 2e-3f);
  EXPECT_NEAR(s * plane[1], 2.0f / 3, 2e-3f);
  EXPECT_NEAR(s * plane[2], 2.0f / 3, 2e-3f);
  EXPECT_NEAR(s * plane[3], -1.0f, 2e-3f);
  // Only the sign of the deviations is checked here; no values are expected of them.
  for (float v : dev) EXPECT_GE(v, 0.0f);
  std::array<float, 4> again{}, dev2{};
  Get_Plane_From_Points(5, pts, sig, again, &dev2);
  EXPECT_EQ(plane, again) << "the fit itself does not depend on the shifts";

  // The same points as fractional coordinates of a cell with edges 2, 2, 2.
  const Mat3f metric{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}};
  std::vector<Vec3f> frac;
  for (const Vec3f& p : pts) frac.push_back({p[0] / 2, p[1] / 2, p[2] / 2});
  // The uncertainties are halved like the coordinates, so on edges of 2 they stand for the same
  // 0.01 as before.
  const std::vector<Vec3f> fsig(5, {0.005f, 0.005f, 0.005f});
  std::array<float, 4> fplane{};
  Get_Plane_From_Points(5, frac, fsig, fplane, nullptr, "F", &metric);
  ASSERT_FALSE(Math3D_Error_State.Flag);
  // Compared without evening out the sign: both calls must choose the same direction for the
  // normal.
  for (int q = 0; q < 4; ++q) EXPECT_NEAR(fplane[q], plane[q], 1e-4f);

  // Points without uncertainty give finite weights, not NaN.
  Get_Plane_From_Points(5, pts, std::vector<Vec3f>(5, {0, 0, 0}), fplane, &dev);
  ASSERT_FALSE(Math3D_Error_State.Flag);
  for (float v : fplane) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR(std::fabs(fplane[0]), 1.0f / 3, 2e-3f);
  for (float v : dev) EXPECT_EQ(v, 0.0f) << "no shifts without uncertainties";
}
