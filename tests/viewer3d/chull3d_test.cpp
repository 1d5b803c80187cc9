// The convex hull against an independent hull (vertex sets, volumes, true edges) and its
// failure cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "chull3d.h"

namespace orrimex {
namespace {

struct Hull_Case {
  std::string name;
  std::vector<Vec3f> points;
  std::set<int> vertices;
  double volume = 0;
  int edges = 0;
};

std::vector<Hull_Case> Read_Cases() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/viewer3d/hull_cases.txt");
  std::vector<Hull_Case> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "CASE") {
      out.emplace_back();
      int n = 0;
      s >> out.back().name >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(in, line);
        Vec3f p;
        std::istringstream(line) >> p[0] >> p[1] >> p[2];
        out.back().points.push_back(p);
      }
    } else if (key == "VERTICES") {
      int i;
      while (s >> i) out.back().vertices.insert(i);
    } else if (key == "VOLUME") {
      s >> out.back().volume;
    } else if (key == "EDGES") {
      s >> out.back().edges;
    }
  }
  return out;
}

// Volume enclosed by the triangles, from the divergence theorem; every face must be oriented
// the same way for it to come out right.
double Enclosed_Volume(const Hull_Shape_Type& shape) {
  double v = 0;
  for (const auto& t : shape.faces) {
    const auto &a = t.vertex[0], &b = t.vertex[1], &c = t.vertex[2];
    v += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
         double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
         double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
  }
  return v / 6.0;
}

TEST(ConvexHull, EqualsTheReferenceHulls) {
  const auto cases = Read_Cases();
  ASSERT_GE(cases.size(), 8u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Hull_Shape_Type shape;
    chull3D(c.points, shape);
    EXPECT_FALSE(Hull_Error.flag) << Hull_Error.message;
    std::set<int> used;
    for (const auto& f : Hull_Face_Numbers()) used.insert(f.begin(), f.end());
    EXPECT_EQ(used, c.vertices);
    EXPECT_NEAR(std::fabs(Enclosed_Volume(shape)), c.volume, 1e-4 * c.volume + 1e-5);
    EXPECT_EQ(static_cast<int>(shape.edges.size()), c.edges);
    // A closed triangulated surface: F = 2V - 4.
    EXPECT_EQ(shape.faces.size(), 2 * used.size() - 4);
    // Faces turn their normals consistently: (B - A) x (C - B) points inwards, so the signed
    // volume seen from outside is negative.
    double sign = 0;
    for (const auto& f : shape.faces) {
      Vec3f centre{};
      for (const auto& p : c.points)
        for (int k = 0; k < 3; ++k) centre[k] += p[k] / c.points.size();
      const Vec3f out{f.vertex[0][0] - centre[0], f.vertex[0][1] - centre[1], f.vertex[0][2] - centre[2]};
      const double d = out[0] * f.normal[0] + out[1] * f.normal[1] + out[2] * f.normal[2];
      if (sign == 0) sign = d;
      EXPECT_GT(d * sign, 0);
    }
  }
}

// n points of a unit sphere on a spiral, no two at one place.
std::vector<Vec3f> Sphere_Points(int n) {
  std::vector<Vec3f> points;
  for (int i = 0; i < n; ++i) {
    const double z = 1.0 - 2.0 * (i + 0.5) / n, r = std::sqrt(1.0 - z * z), phi = 2.399963229728653 * i;
    points.push_back({float(r * std::cos(phi)), float(r * std::sin(phi)), float(z)});
  }
  return points;
}

TEST(ConvexHull, FailedChecksSetTheErrorAndGiveNoShape) {
  struct Case {
    std::vector<Vec3f> points;
    const char* message;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, " At least 4 points are required for 3D convex Hull"},
      {{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}}, "All points are colinear."},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 2, 0}}, "The Hull is coplanar."},
      // Points at one place count once: three places are not enough.
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0.000005f}},
       " At least 4 points are required for 3D convex Hull"},
      {Sphere_Points(257), " More than 256 distinct points for a 3D convex Hull"},
  };
  for (const auto& c : cases) {
    Hull_Shape_Type shape;
    shape.faces.resize(3);  // left over from an earlier use
    chull3D(c.points, shape);
    EXPECT_TRUE(Hull_Error.flag);
    EXPECT_EQ(Hull_Error.message, c.message);
    EXPECT_TRUE(shape.faces.empty());
    EXPECT_TRUE(shape.edges.empty());
  }
  const float flat[] = {0, 0, 1, 0, 0, 1, 1, 1};
  Hull_Shape_Type shape;
  chull3D(flat, 2, shape);
  EXPECT_EQ(Hull_Error.message, " Points not of dimension 3");
  // A good call clears the flag but keeps the last message.
  chull3D(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, shape);
  EXPECT_FALSE(Hull_Error.flag);
  EXPECT_EQ(Hull_Error.message, " Points not of dimension 3");
  EXPECT_EQ(shape.faces.size(), 4u);
  EXPECT_EQ(shape.edges.size(), 6u);
}

TEST(ConvexHull, RepeatedAndInnerPointsAreDropped) {
  std::vector<Vec3f> pts{{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}};
  pts.push_back({2, 0, 0});           // repeated
  pts.push_back({0.1f, 0.2f, 0.3f});  // inside
  Hull_Shape_Type shape;
  chull3D(pts, shape);
  ASSERT_FALSE(Hull_Error.flag);
  EXPECT_EQ(shape.faces.size(), 8u);
  EXPECT_EQ(shape.edges.size(), 12u);
  for (const auto& f : Hull_Face_Numbers())
    for (int n : f) EXPECT_LE(n, 6);
  for (const auto& f : shape.faces)
    for (float x : f.normal) EXPECT_FALSE(std::isnan(x));

  // Many copies of few places (a polyhedron whose ligands a search found over and over) give the
  // hull of the places; the most distinct points a hull takes are all on it.
  std::vector<Vec3f> copies;
  for (int k = 0; k < 200; ++k)
    for (int i = 0; i < 6; ++i) copies.push_back(pts[i]);
  chull3D(copies, shape);
  ASSERT_FALSE(Hull_Error.flag) << Hull_Error.message;
  EXPECT_EQ(shape.faces.size(), 8u);
  EXPECT_EQ(shape.edges.size(), 12u);
  for (const auto& f : Hull_Face_Numbers())
    for (int n : f) EXPECT_LE(n, 6);
  chull3D(Sphere_Points(static_cast<int>(Max_Hull_Points)), shape);
  ASSERT_FALSE(Hull_Error.flag) << Hull_Error.message;
  EXPECT_EQ(shape.faces.size(), 2 * Max_Hull_Points - 4);
}

}  // namespace
}  // namespace orrimex
