// The coordination record and the silent searches, checked against the plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "metrics/cell.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {

struct Structure {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atoms;
};

Structure Make(Vec3f lengths, Vec3f angles, const char* group, const std::vector<Vec3f>& positions) {
  Structure s;
  metrics::Set_Cell_From_Parameters(lengths, angles, s.cell);
  spacegroups::Set_SpaceGroup(group, s.spg);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << group;
  atoms::Allocate_Atom_List(static_cast<int>(positions.size()), s.atoms);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    s.atoms.Atom[k].X = positions[k];
    s.atoms.Atom[k].Label.assign(1, 'A');
    s.atoms.Atom[k].Label += std::to_string(k + 1);
  }
  return s;
}

struct Neighbour {
  int atom, op;
  float distance;
  Vec3f t;
};

// The plain loops over atoms, operators and a box of translations, as the searches define them.
// The box holds every image within dmax of the centre: the sphere reaches dmax a* cells along a
// (more than dmax / a in an oblique cell), and the operator images of sites written anywhere in
// the box of the sites lie a few cells further. (The box of trunc(dmax / a) + 1 translations
// around the written images lost the neighbours beyond it.)
std::vector<Neighbour> Plain_Sphere(const Structure& s, int i, float dmax) {
  std::vector<Neighbour> out;
  const Vec3f xo = s.atoms.Atom[i].X;
  Vec3i n{};
  Vec3f q{};
  float farthest = 0;
  for (const atoms::Atom_Type& a : s.atoms.Atom)
    for (float x : a.X) farthest = std::max(farthest, std::abs(x));
  for (int m = 0; m < 3; ++m) {
    n[m] = static_cast<int>(std::ceil(dmax * s.cell.Rec_Lengths[m] + 2.0f * farthest)) + 2;
    q[m] = 1.0f / s.cell.Rec_Lengths[m];
  }
  for (int j = 0; j < s.atoms.Natoms; ++j) {
    std::vector<Vec3f> store{xo};
    for (int k = 0; k < s.spg.Multiplicity; ++k) {
      const Vec3f y = spacegroups::Apply_Symmetry_Operator(s.spg.Operators[k], s.atoms.Atom[j].X);
      for (int t1 = -n[0]; t1 <= n[0]; ++t1)
        for (int t2 = -n[1]; t2 <= n[1]; ++t2)
          for (int t3 = -n[2]; t3 <= n[2]; ++t3) {
            const Vec3f t{static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)};
            const Vec3f z{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
            bool out_box = false;
            for (int m = 0; m < 3; ++m)
              if (std::abs(z[m] - xo[m]) * q[m] > dmax) out_box = true;
            if (out_box) continue;
            bool dup = false;
            for (const Vec3f& u : store)
              if (std::abs(u[0] - z[0]) + std::abs(u[1] - z[1]) + std::abs(u[2] - z[2]) <= 0.001f) dup = true;
            if (dup) continue;
            const Vec3f d{z[0] - xo[0], z[1] - xo[1], z[2] - xo[2]};
            Vec3f v{};
            for (int r = 0; r < 3; ++r)
              for (int c = 0; c < 3; ++c) v[r] += s.cell.Cr_Orth_cel[r][c] * d[c];
            const float dist = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (dist > dmax || dist < 0.001f) continue;
            store.push_back(z);
            out.push_back({j, k, dist, t});
          }
    }
  }
  return out;
}

void Expect_Sphere(const Structure& s, int i, float dmax) {
  const std::vector<Neighbour> plain = Plain_Sphere(s, i, dmax);
  const Coordination_Info_Type& c = Coordination_Info;
  ASSERT_EQ(c.Coordination_Number[i], static_cast<int>(plain.size())) << "atom " << i;
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_EQ(c.Neighbour_Atom(i, static_cast<int>(k)), plain[k].atom);
    EXPECT_EQ(c.Neighbour_Operator(i, static_cast<int>(k)), plain[k].op);
    EXPECT_EQ(c.Neighbour_Distance(i, static_cast<int>(k)), plain[k].distance);
  }
}

}  // namespace

TEST(CoordinationRecord, SizingRule) {
  struct Case {
    int atoms, ops;
    float dmax;
    int expected;
  };
  const std::vector<Case> cases = {
      {10, 4, 2.0f, 125}, {10, 4, 3.0f, 421}, {50, 48, 3.0f, 2400}, {1, 1, 1.2f, 27}, {0, 4, 0.3f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    int max_coord = -1;
    Allocate_Coordination_Info(c.atoms, c.ops, c.dmax, max_coord);
    EXPECT_EQ(max_coord, c.expected);
    EXPECT_EQ(Coordination_Info.Max_Coordination, c.expected);
    EXPECT_EQ(Coordination_Info.Atom_Count, c.atoms);
    EXPECT_EQ(std::ssize(Coordination_Info.Coordination_Number), c.atoms);
    // A row per atom, and no memory for the bound: the rows grow with the neighbours stored.
    EXPECT_EQ(std::ssize(Coordination_Info.Neighbour_Distance.rows), c.atoms);
    EXPECT_EQ(Coordination_Info.Neighbour_Distance.Stored(), 0u);
  }
  // A second allocation leaves nothing of the first.
  int mc = 0;
  Allocate_Coordination_Info(2, 1, 2.0f, mc);
  Coordination_Info.Coordination_Number[1] = 5;
  Coordination_Info.Neighbour_Distance(1, 3) = 2.5f;
  Allocate_Coordination_Info(2, 1, 2.0f, mc);
  EXPECT_EQ(Coordination_Info.Coordination_Number[1], 0);
  EXPECT_EQ(Coordination_Info.Neighbour_Distance(1, 3), 0.0f);
  Deallocate_Coordination_Info();
  EXPECT_EQ(Coordination_Info.Atom_Count, 0);
  EXPECT_EQ(Coordination_Info.Max_Coordination, 0);
  EXPECT_TRUE(Coordination_Info.Coordination_Number.empty());
}

// A distance limit that is not a number or lies beyond the search's largest, and counts whose
// product the record cannot count, leave the record empty with the module's error state set,
// before any count becomes an int; the largest limit itself is taken.
TEST(CoordinationRecord, LimitsBeyondTheRecordAreRefused) {
  struct Case {
    const char* what;
    int atoms, ops;
    float dmax;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"distance not a number", 10, 4, std::nanf(""),
       " => The distance limit NaN of the search lies beyond its largest, 500"},
      {"distance 1e30", 10, 4, 1e30f, "of the search lies beyond its largest, 500"},
      {"distance infinite", 10, 4, INFINITY, "of the search lies beyond its largest, 500"},
      {"distance just beyond", 10, 4, 500.5f, "of the search lies beyond its largest, 500"},
      {"atoms by operators", 50000, 48000, 3.0f,
       " => The coordination record cannot count the 50000 atoms by 48000 operators"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset_Error_Geometry();
    int max_coord = -1;
    Allocate_Coordination_Info(c.atoms, c.ops, c.dmax, max_coord);
    EXPECT_EQ(max_coord, 0);
    EXPECT_EQ(Coordination_Info.Atom_Count, 0);
    EXPECT_TRUE(Coordination_Info.Coordination_Number.empty());
    EXPECT_TRUE(Err_Geometry);
    EXPECT_NE(Err_Geometry_Mess.find(c.message), std::string::npos) << Err_Geometry_Mess;
  }
  Reset_Error_Geometry();
  int max_coord = 0;
  Allocate_Coordination_Info(1, 1, Max_Search_Distance, max_coord);
  EXPECT_FALSE(Err_Geometry) << Err_Geometry_Mess;
  EXPECT_EQ(max_coord, 1953125000);  // trunc((500 / 0.4)^3)
  // A search with a limit beyond the largest finds nothing and says why.
  Structure s = Make({5, 5, 5}, {90, 90, 90}, "P 1", {{0.1f, 0.2f, 0.3f}});
  Set_Coordination_Info(max_coord, 1e30f, s.cell, s.spg, s.atoms);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_NE(Err_Geometry_Mess.find("lies beyond its largest"), std::string::npos) << Err_Geometry_Mess;
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 0);
  Reset_Error_Geometry();
}

// Ten thousand atoms of a P 1 cell, each with a few neighbours: the record takes the neighbours
// found, not the bound of 10,000 per atom (a dense record of that bound is 2.8 GB).
TEST(CoordinationRecord, RowsHoldTheNeighboursFoundOnly) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Vec3f> x;
  for (int k = 0; k < 10000; ++k) x.push_back({u(rng), u(rng), u(rng)});
  // 10 atoms per 1000 A^3: some four neighbours within 4.5 A on average.
  const Structure s = Make({100, 100, 100}, {90, 90, 90}, "P 1", x);
  int mc = 0;
  Allocate_Coordination_Info(s.atoms.Natoms, s.spg.Multiplicity, 4.5f, mc);
  EXPECT_EQ(mc, 10000);
  Reset_Error_Geometry();
  Set_Coordination_Info(mc, 4.5f, s.cell, s.spg, s.atoms);
  EXPECT_FALSE(Err_Geometry) << Err_Geometry_Mess;
  std::size_t found = 0;
  for (int n : Coordination_Info.Coordination_Number) found += static_cast<std::size_t>(n);
  EXPECT_GT(found, 10000u);
  EXPECT_EQ(Coordination_Info.Neighbour_Distance.Stored(), found);
  EXPECT_EQ(Coordination_Info.Neighbour_Translation.Stored(), found);
  for (int i = 0; i < 50; ++i) Expect_Sphere(s, i, 4.5f);
}

TEST(CoordinationSearch, AgreesWithThePlainLoops) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-0.2f, 1.2f);
  struct Case {
    const char* group;
    Vec3f lengths, angles;
    int n_atoms;
    float dmax;
  };
  const std::vector<Case> cases = {{"P 21/c", {5.1f, 7.3f, 6.2f}, {90, 103, 90}, 4, 3.2f},
                                   {"F m -3 m", {11.0f, 11.0f, 11.0f}, {90, 90, 90}, 2, 3.0f},
                                   {"P 63/m m c", {3.2f, 3.2f, 5.2f}, {90, 90, 120}, 3, 5.0f},
                                   {"P -1", {2.5f, 3.0f, 4.0f}, {80, 95, 105}, 3, 4.5f},
                                   {"I a -3 d", {12.0f, 12.0f, 12.0f}, {90, 90, 90}, 2, 3.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    std::vector<Vec3f> x;
    for (int k = 0; k < c.n_atoms; ++k) x.push_back({u(rng), u(rng), u(rng)});
    x.push_back({0, 0, 0});  // a special position with coinciding images
    const Structure s = Make(c.lengths, c.angles, c.group, x);
    int mc = 0;
    Allocate_Coordination_Info(s.atoms.Natoms, s.spg.Multiplicity, c.dmax, mc);
    Reset_Error_Geometry();
    Set_Coordination_Info(mc, c.dmax, s.cell, s.spg, s.atoms);
    EXPECT_FALSE(Err_Geometry);
    for (int i = 0; i < s.atoms.Natoms; ++i) Expect_Sphere(s, i, c.dmax);
  }
}

// A site written cells away from the origin cell has the neighbours of the same site in it, and
// is the same neighbour of the others: SrTiO3 with Sr at y = 0.5, 3.5 and 4.5 (and z = -2.5).
TEST(CoordinationSearch, SitesWrittenCellsAwayHaveTheNeighboursOfTheirCellSites) {
  const float a = 3.905f;
  std::vector<std::vector<float>> reference;
  for (const Vec3f sr : {Vec3f{0.5f, 0.5f, 0.5f}, Vec3f{0.5f, 3.5f, 0.5f}, Vec3f{0.5f, 4.5f, -2.5f}}) {
    SCOPED_TRACE(sr[1]);
    const Structure s = Make({a, a, a}, {90, 90, 90}, "P m -3 m", {sr, {0, 0, 0}, {0.5f, 0, 0}});
    int mc = 0;
    Allocate_Coordination_Info(3, s.spg.Multiplicity, 3.0f, mc);
    Reset_Error_Geometry();
    Set_Coordination_Info(mc, 3.0f, s.cell, s.spg, s.atoms);
    ASSERT_FALSE(Err_Geometry) << Err_Geometry_Mess;
    std::vector<std::vector<float>> spheres(3);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < Coordination_Info.Coordination_Number[i]; ++k)
        spheres[i].push_back(Coordination_Info.Neighbour_Distance(i, k));
      std::sort(spheres[i].begin(), spheres[i].end());
      Expect_Sphere(s, i, 3.0f);
    }
    // Within 3 A: Sr has 12 O at a / sqrt 2, Ti 6 O at a / 2, O its 2 Ti, 4 Sr and 8 O (Ti-Sr
    // is a sqrt 3 / 2 = 3.38 A).
    EXPECT_EQ(std::count_if(spheres[0].begin(), spheres[0].end(),
                            [a](float d) { return std::abs(d - a / std::sqrt(2.0f)) < 1e-4f; }),
              12);
    EXPECT_EQ(spheres[0].size(), 12u);
    EXPECT_EQ(spheres[1].size(), 6u);
    EXPECT_EQ(spheres[2].size(), 14u);
    std::vector<float> all;
    for (const auto& sphere : spheres) all.insert(all.end(), sphere.begin(), sphere.end());
    if (reference.empty()) reference.push_back(all);
    else EXPECT_EQ(all, reference[0]);
  }
}

// A cell edge far below the distance (1e-6 A against 3.2 A) would give billions of images around
// each atom: every search refuses it, with its count, before it collects one.
TEST(CoordinationSearch, ASearchBeyondItsBoundIsRefusedBeforeItStarts) {
  const Structure s = Make({1e-6f, 5.4f, 5.4f}, {90, 90, 90}, "P m -3 m", {{0, 0, 0}, {0.5f, 0.5f, 0.5f}});
  ASSERT_FALSE(metrics::Metrics_Error_State.Flag);
  const std::string message = " => Distance search to 3.2000 A: ";
  int mc = 0;
  Allocate_Coordination_Info(2, s.spg.Multiplicity, 3.2f, mc);
  Reset_Error_Geometry();
  Set_Coordination_Info(mc, 3.2f, s.cell, s.spg, s.atoms);
  ASSERT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess.substr(0, message.size()), message);
  EXPECT_NE(Err_Geometry_Mess.find("images around each atom, more than the 2.1E+06 it may examine"), std::string::npos)
      << Err_Geometry_Mess;
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 0);
  Reset_Error_Geometry();
  List_Distances_Angles(3.2f, 0.0f, s.cell, s.spg, s.atoms);
  ASSERT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess.substr(0, message.size()), message);
  Reset_Error_Geometry();
  List_Distances_Angles_Restraints(3.2f, 0.0f, s.cell, s.spg, s.atoms);
  ASSERT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess.substr(0, message.size()), message);
}

TEST(CoordinationSearch, EdgeCases) {
  // One atom in a cubic P1 cell of 5: six neighbours at exactly dmax = 5 (only d > dmax rejects).
  Structure s = Make({5, 5, 5}, {90, 90, 90}, "P 1", {{0.1f, 0.2f, 0.3f}});
  int mc = 0;
  Allocate_Coordination_Info(1, 1, 5.0f, mc);
  Set_Coordination_Info(mc, 5.0f, s.cell, s.spg, s.atoms);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 6);
  EXPECT_EQ(Coordination_Info.Neighbour_Atom(0, 0), 0) << "an atom is its own neighbour through a translation";
  EXPECT_EQ(Coordination_Info.Neighbour_Translation(0, 0), (Vec3f{-1, 0, 0}));
  Set_Coordination_Info(mc, 0.0005f, s.cell, s.spg, s.atoms);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 0);

  // Two atoms on one place are both neighbours of a third.
  s = Make({5, 5, 5}, {90, 90, 90}, "P 1", {{0, 0, 0}, {0.3f, 0, 0}, {0.3f, 0, 0}});
  Allocate_Coordination_Info(3, 1, 2.0f, mc);
  Set_Coordination_Info(mc, 2.0f, s.cell, s.spg, s.atoms);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 2);

  // An atom 1e30 cells away (a position no reader takes) is the neighbour of no one, and
  // its own sphere is empty: its images are placed in no cell of a search box.
  s = Make({5, 5, 5}, {90, 90, 90}, "P 1", {{0, 0, 0}, {1e30f, 0.5f, 0.5f}});
  Allocate_Coordination_Info(2, 1, 5.0f, mc);
  Set_Coordination_Info(mc, 5.0f, s.cell, s.spg, s.atoms);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(Coordination_Info.Neighbour_Atom(0, k), 0);
  EXPECT_EQ(Coordination_Info.Coordination_Number[1], 0);

  // More neighbours than the record holds: the first ones are kept and the failure is reported.
  s = Make({2, 2, 2}, {90, 90, 90}, "P 1", {{0, 0, 0}});
  Allocate_Coordination_Info(1, 1, 1.0f, mc);  // room for 15
  Reset_Error_Geometry();
  Set_Coordination_Info(mc, 4.1f, s.cell, s.spg, s.atoms);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], mc);
  Reset_Error_Geometry();
}

TEST(CoordinationSearch, UpdateAfterOneAtomMoves) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  std::vector<Vec3f> x;
  for (int k = 0; k < 12; ++k) x.push_back({u(rng), u(rng), u(rng)});
  Structure s = Make({9.0f, 10.0f, 11.0f}, {90, 90, 90}, "P 21 21 21", x);
  const float dmax = 3.0f;
  int mc = 0;
  Allocate_Coordination_Info(s.atoms.Natoms, s.spg.Multiplicity, dmax, mc);
  Set_Coordination_Info(mc, dmax, s.cell, s.spg, s.atoms);
  for (int step = 0; step < 6; ++step) {
    const int iat = step * 2 % s.atoms.Natoms;
    s.atoms.Atom[iat].X = {u(rng), u(rng), u(rng)};
    Update_Coordination_Info_Atom(iat, mc, dmax, s.cell, s.spg, s.atoms);
    const Coordination_Info_Type updated = Coordination_Info;
    Set_Coordination_Info(mc, dmax, s.cell, s.spg, s.atoms);
    for (int i = 0; i < s.atoms.Natoms; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(updated.Coordination_Number[i], Coordination_Info.Coordination_Number[i]);
      for (int k = 0; k < updated.Coordination_Number[i]; ++k) {
        EXPECT_EQ(updated.Neighbour_Atom(i, k), Coordination_Info.Neighbour_Atom(i, k));
        EXPECT_EQ(updated.Neighbour_Operator(i, k), Coordination_Info.Neighbour_Operator(i, k));
        EXPECT_EQ(updated.Neighbour_Distance(i, k), Coordination_Info.Neighbour_Distance(i, k));
      }
    }
  }
}
