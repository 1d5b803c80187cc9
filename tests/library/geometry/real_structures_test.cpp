// Distances, angles, coordination numbers and torsion angles of real structures, against the
// reference table made by scripts/reference/make_geometry_reference.py (numpy search, gemmi operators,
// neighbour search and dihedrals).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atoms/cell_atoms.h"
#include "geometry/basic_measures.h"
#include "geometry/cell_distances.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "geometry/uncertainties.h"
#include "metrics/frames.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"

using namespace quellix;
using namespace quellix::geometry;

namespace {

// Per-site vectors run in parallel: entry i of labels, sites, distances, bond_angles and cn
// belongs to the same atom. Nothing checks the index written in the table's rows, so the match
// rests on the rows following the order of the site lines.
struct Reference {
  std::string name;
  Vec3f lengths{}, angles{};
  std::string hall;
  std::vector<std::string> labels;
  std::vector<Vec3f> sites;
  float dmax = 0, amax = 0;
  std::vector<std::vector<float>> distances, bond_angles;
  std::vector<int> cn;
  // Twelve fractional coordinates, three per atom in chain order, followed by the reference
  // torsion in degrees at index 12.
  std::vector<std::array<float, 13>> torsions;
};

// Parses the table line by line: a "structure" line opens a new entry and later keys fill the
// newest one. Unknown keys are passed over. A file that can't be opened gives an empty vector,
// which the tests catch through their size and count checks.
std::vector<Reference> Read_Table() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/geometry/real_structures.txt");
  std::vector<Reference> out;
  std::string line;
  // Reads "index count v1 v2 ..." and returns the values. The index is read just to step past it;
  // the count sizes the vector before the values are filled in.
  auto read_list = [](std::istringstream& s) {
    int i = 0, n = 0;
    s >> i >> n;
    std::vector<float> v(n);
    for (float& x : v) s >> x;
    return v;
  };
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      out.emplace_back();
      s >> out.back().name;
      continue;
    }
    // Keyed lines ahead of the first structure have no entry to go to, and back() on an empty
    // vector is undefined.
    if (out.empty()) continue;
    Reference& r = out.back();
    if (key == "cell") {
      s >> r.lengths[0] >> r.lengths[1] >> r.lengths[2] >> r.angles[0] >> r.angles[1] >> r.angles[2];
    } else if (key == "hall") {
      // A Hall symbol contains blanks, so the rest of the line is taken after skipping leading
      // white space; a plain >> would stop at the first blank.
      std::getline(s >> std::ws, r.hall);
    } else if (key == "site") {
      std::string label;
      Vec3f x{};
      s >> label >> x[0] >> x[1] >> x[2];
      r.labels.push_back(label);
      r.sites.push_back(x);
    } else if (key == "limits") {
      s >> r.dmax >> r.amax;
    } else if (key == "dist") {
      r.distances.push_back(read_list(s));
    } else if (key == "angle") {
      r.bond_angles.push_back(read_list(s));
    } else if (key == "cn") {
      int i = 0, n = 0;
      s >> i >> n;
      r.cn.push_back(n);
    } else if (key == "torsion") {
      std::array<float, 13> t{};
      for (float& x : t) s >> x;
      r.torsions.push_back(t);
    }
  }
  return out;
}

// What the geometry routines need for one structure. The orthogonalisation derivatives in d are
// kept beside the cell they were computed from because Calc_Angle_Sigma takes both.
struct Built {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atoms;
  std::array<Mat3f, 6> d{};
};

// Sets the cell before its derivatives and the space group from the Hall symbol. The symmetry
// check is an EXPECT because a fatal gtest assertion can't be used in a function that returns a
// value; on failure the build goes on and the symbol is reported.
Built Build(const Reference& r) {
  Built b;
  metrics::Set_Cell_From_Parameters(r.lengths, r.angles, b.cell);
  metrics::Get_Orth_Matrix_Derivatives(b.cell, b.d, "A");
  spacegroups::Set_SpaceGroup(r.hall, b.spg, nullptr, -1, "HAL");
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << r.hall << " " << spacegroups::Symmetry_Error_Text;
  atoms::Allocate_Atom_List(static_cast<int>(r.sites.size()), b.atoms);
  for (std::size_t k = 0; k < r.sites.size(); ++k) {
    b.atoms.Atom[k].Label = r.labels[k];
    b.atoms.Atom[k].X = r.sites[k];
  }
  return b;
}

// Rebuilds the fractional position of neighbour k of atom i as operator(x) + translation. It reads
// the shared Coordination_Info, so the latest search must have been run on this same structure;
// otherwise the operator and atom indices point into the wrong lists.
Vec3f Neighbour_Position(const Built& b, int i, int k) {
  const Coordination_Info_Type& c = Coordination_Info;
  const Vec3f y = spacegroups::Apply_Symmetry_Operator(b.spg.Operators[c.Neighbour_Operator(i, k)],
                                                       b.atoms.Atom[c.Neighbour_Atom(i, k)].X);
  const Vec3f t = c.Neighbour_Translation(i, k);
  return {y[0] + t[0], y[1] + t[1], y[2] + t[2]};
}

// Copies the distances of atom i out of the shared record and sorts them, since the searches may
// find the same neighbours in different orders.
std::vector<float> Sorted_Distances(int i) {
  std::vector<float> d;
  for (int k = 0; k < Coordination_Info.Coordination_Number[i]; ++k)
    d.push_back(Coordination_Info.Neighbour_Distance(i, k));
  std::sort(d.begin(), d.end());
  return d;
}

// The size assertion stops the loop from reading past the shorter list. A fatal failure leaves
// this helper alone, so the calling test carries on with its next check.
void Expect_Lists_Near(const std::vector<float>& got, const std::vector<float>& want, float tol, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " " << k;
}

}  // namespace

TEST(RealStructures, DistancesAnglesAndCoordination) {
  const std::vector<Reference> table = Read_Table();
  ASSERT_EQ(table.size(), 12u);
  for (const Reference& r : table) {
    SCOPED_TRACE(r.name);
    const Built b = Build(r);
    // The loops below index the reference lists by site number, so a table with missing rows has
    // to stop here.
    ASSERT_EQ(r.distances.size(), r.sites.size());
    const int n = static_cast<int>(r.sites.size());

    // The listing's search (reduced operators, centring vectors).
    List_Distances_Angles(r.dmax, 0.0f, b.cell, b.spg, b.atoms);
    ASSERT_FALSE(Err_Geometry) << Err_Geometry_Mess;
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(r.labels[i]);
      EXPECT_EQ(Coordination_Info.Coordination_Number[i], r.cn[i]);
      Expect_Lists_Near(Sorted_Distances(i), r.distances[i], 1e-4f, "distances");
      // Angles at the centre between neighbours closer than the angle limit.
      const Vec3f xo = b.atoms.Atom[i].X;
      // Angles use a tighter set than distances: m neighbours within amax give m(m-1)/2 pairs, so
      // 6 give 15 angles.
      std::vector<Vec3f> close;
      for (int k = 0; k < Coordination_Info.Coordination_Number[i]; ++k)
        if (Coordination_Info.Neighbour_Distance(i, k) <= r.amax) close.push_back(Neighbour_Position(b, i, k));
      std::vector<float> with_metric, with_sigma;
      for (std::size_t p = 0; p < close.size(); ++p)
        for (std::size_t q = p + 1; q < close.size(); ++q) {
          // Differences of fractional coordinates, with the centre as origin; the metric tensor GD
          // turns them into a true angle without going through Cartesian axes.
          const Vec3f u{close[p][0] - xo[0], close[p][1] - xo[1], close[p][2] - xo[2]};
          const Vec3f v{close[q][0] - xo[0], close[q][1] - xo[1], close[q][2] - xo[2]};
          with_metric.push_back(Calc_Angle_Vectors_Metric(u, v, b.cell.GD));
          float a = 0, sa = 0;
          // Takes absolute positions with the centre in the middle. Zero uncertainties are passed
          // since just the angle is compared here.
          Calc_Angle_Sigma(b.cell, b.d, close[p], xo, close[q], {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, a, sa);
          with_sigma.push_back(a);
        }
      // Pair order follows neighbour order, which the reference doesn't share, so the angles are
      // compared as sorted lists.
      std::sort(with_metric.begin(), with_metric.end());
      std::sort(with_sigma.begin(), with_sigma.end());
      // Single precision: near 0 and 180 degrees the arc cosine magnifies rounding.
      Expect_Lists_Near(with_metric, r.bond_angles[i], 0.05f, "angles through the metric");
      Expect_Lists_Near(with_sigma, r.bond_angles[i], 0.05f, "angles by the law of cosines");
    }

    // The search with standard uncertainties (every operator, whole translations) and the silent
    // one find the same neighbours.
    List_Distances_Angles_Restraints(r.dmax, 0.0f, b.cell, b.spg, b.atoms);
    ASSERT_FALSE(Err_Geometry) << Err_Geometry_Mess;
    for (int i = 0; i < n; ++i) Expect_Lists_Near(Sorted_Distances(i), r.distances[i], 1e-4f, "with s.u.");
    Set_Coordination_Info(Coordination_Info.Max_Coordination, r.dmax, b.cell, b.spg, b.atoms);
    for (int i = 0; i < n; ++i) Expect_Lists_Near(Sorted_Distances(i), r.distances[i], 1e-4f, "silent");

    // The whole cell content in P1 (primitive set, centring vectors in the search).
    atoms::Atom_List_Type copy = b.atoms;
    atoms::Cell_Atom_List_Type ac;
    atoms::Allocate_Cell_Atom_List(n, b.spg.Multiplicity, r.dmax, ac);
    atoms::Fill_Cell_Atom_List(0, false, false, b.spg, copy, ac);
    // Names in use form a run from the start of the array. The count stops at the first empty name
    // and becomes Natoms before P1_dist runs.
    int filled = 0;
    while (filled < static_cast<int>(ac.Names.size()) && !ac.Names[filled].empty()) ++filled;
    ac.Natoms = filled;
    P1_dist(r.dmax, b.cell, b.spg, ac);
    ASSERT_FALSE(Err_Geometry) << Err_Geometry_Mess;
    for (int k = 0; k < filled; ++k) {
      const std::string& name = ac.Names[k];
      // Cuts at the last underscore, so a label with its own underscore survives: "O_1_3" gives
      // "O_1".
      const std::string stem = name.substr(0, name.rfind('_'));
      const auto at = std::find(r.labels.begin(), r.labels.end(), stem);
      // Must be fatal: end() would turn into an index one past the last entry of cn.
      ASSERT_NE(at, r.labels.end()) << name;
      EXPECT_EQ(ac.N_Neighbours[k], r.cn[at - r.labels.begin()]) << name;
    }
  }
}

// Two routines with opposite sign conventions are held against one reference value.
TEST(RealStructures, TorsionSigns) {
  int checked = 0;
  for (const Reference& r : Read_Table()) {
    SCOPED_TRACE(r.name);
    const Built b = Build(r);
    for (const auto& t : r.torsions) {
      std::array<Vec3f, 4> x{}, c{};
      for (int p = 0; p < 4; ++p) {
        x[p] = {t[3 * p], t[3 * p + 1], t[3 * p + 2]};
        // Calc_Torsion_Angle works on Cartesian points, so the fractional ones go through the
        // orthogonalisation matrix first; Calc_Torsion_Sigma takes them fractional together with
        // the cell.
        for (int i = 0; i < 3; ++i)
          c[p][i] = b.cell.Cr_Orth_cel[i][0] * x[p][0] + b.cell.Cr_Orth_cel[i][1] * x[p][1] +
                    b.cell.Cr_Orth_cel[i][2] * x[p][2];
      }
      const float tau = t[12];
      EXPECT_NEAR(Calc_Torsion_Angle(c[0], c[1], c[2], c[3]), -tau, 0.01f) << "opposite to the IUPAC sign";
      float ts = 0, sts = 0;
      const Vec3f z{0, 0, 0};
      Calc_Torsion_Sigma(b.cell, x[0], x[1], x[2], x[3], z, z, z, z, ts, sts);
      EXPECT_FALSE(Err_Geometry);
      EXPECT_NEAR(ts, tau, 0.01f) << "the IUPAC sign";
      ++checked;
    }
  }
  // Without this count, an empty table or one without torsion rows would pass unnoticed.
  EXPECT_GT(checked, 20);
}
