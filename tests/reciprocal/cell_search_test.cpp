// Cell classification from three indexed reciprocal vectors: triclinic lattices give their
// Niggli cell (reference cells reduced by spglib), lattices with two-fold axes their
// conventional cell, and vectors or indices that span no cell are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cell_search.h"
#include "math/vector_matrix.h"
#include "metrics/cell.h"

namespace qm = quellix::metrics;
using quellix::Mat3f;
using quellix::Vec3f;
using quellix::Vec3i;

namespace {

constexpr double Rad = 57.29577951308232;

qm::Cell_Type make_cell(const std::vector<float>& p) {
  qm::Cell_Type cell;
  qm::Set_Cell_From_Parameters({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, cell);
  return cell;
}

struct Classified {
  qm::Cell_Type cell;
  Mat3f trans{};
  bool ok = false;
  std::string type;
};

// The lengths and angles the search measures for the reciprocal vectors h1, h2, h3 of a cell:
// q1 along x, q2 in the xy plane, q3 given by its direction cosines with x and y.
Classified classify(const qm::Cell_Type& cell, const Vec3i& h1, const Vec3i& h2, const Vec3i& h3) {
  auto dot = [&](const Vec3i& u, const Vec3i& v) {
    return quellix::math::Metric_Scalar_Product_Integer(u, v, cell.GR);
  };
  const double l1 = std::sqrt(dot(h1, h1)), l2 = std::sqrt(dot(h2, h2)), l3 = std::sqrt(dot(h3, h3));
  const double c12 = dot(h1, h2) / (l1 * l2), c13 = dot(h1, h3) / (l1 * l3), c23 = dot(h2, h3) / (l2 * l3);
  const double s12 = std::sqrt(1 - c12 * c12);
  const double cy = (c23 - c12 * c13) / s12;
  Classified r;
  reciprocal::Classify_Cell_From_Basis(
      static_cast<float>(l1), static_cast<float>(l2), static_cast<float>(l3), static_cast<float>(std::acos(c13) * Rad),
      static_cast<float>(std::acos(cy) * Rad), static_cast<float>(std::acos(c12) * Rad), h1, h2, h3, r.cell, r.trans,
      r.ok, r.type);
  return r;
}

}  // namespace

TEST(ClassifyCellFromBasis, TriclinicLatticesGiveTheirNiggliCell) {
  std::ifstream file(std::string(TARNVALE_TEST_DATA) + "/reciprocal_niggli_cells.txt");
  ASSERT_TRUE(file) << "reference table missing";
  std::string line;
  int cases = 0;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::vector<float> input(6), reduced(6);
    for (float& v : input) in >> v;
    for (float& v : reduced) in >> v;
    const qm::Cell_Type cell = make_cell(input);
    // Bases of the same lattice, reduced and not.
    for (const auto& basis : std::vector<std::array<Vec3i, 3>>{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
                                                               {{{1, 0, 0}, {1, 1, 0}, {0, 1, 1}}},
                                                               {{{0, 1, 0}, {1, 0, -1}, {2, 1, -1}}}}) {
      const Classified r = classify(cell, basis[0], basis[1], basis[2]);
      SCOPED_TRACE(line);
      ASSERT_TRUE(r.ok) << r.type;
      EXPECT_EQ(r.type, "Triclinic cell (Niggli Cell)");
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r.cell.Lengths[i], reduced[i], 2e-3f) << "length " << i;
        EXPECT_NEAR(r.cell.Angles[i], reduced[3 + i], 2e-2f) << "angle " << i;
      }
      // trans turns the indices of any vector on the input cell into its indices on the
      // reduced cell: its length stays.
      for (const Vec3f& h : {Vec3f{1, 2, -1}, Vec3f{0, 3, 1}, Vec3f{-2, 1, 4}}) {
        Vec3f hc{};
        for (int i = 0; i < 3; ++i) hc[i] = r.trans[i][0] * h[0] + r.trans[i][1] * h[1] + r.trans[i][2] * h[2];
        EXPECT_NEAR(quellix::math::Metric_Length(hc, r.cell.GR), quellix::math::Metric_Length(h, cell.GR), 1e-4f);
      }
      ++cases;
    }
  }
  EXPECT_EQ(cases, 12);
}

TEST(ClassifyCellFromBasis, LatticesWithTwofoldAxesGiveTheirConventionalCell) {
  // Hexagonal, given by a non-reduced reciprocal basis.
  const qm::Cell_Type hexagonal = make_cell({3.2f, 3.2f, 5.2f, 90, 90, 120});
  Classified r = classify(hexagonal, {1, 1, 0}, {0, 1, 0}, {1, 0, 1});
  ASSERT_TRUE(r.ok) << r.type;
  EXPECT_NE(r.type.find("Hexagonal"), std::string::npos) << r.type;
  EXPECT_NEAR(r.cell.Lengths[0], 3.2f, 2e-3f);
  EXPECT_NEAR(r.cell.Lengths[1], 3.2f, 2e-3f);
  EXPECT_NEAR(r.cell.Lengths[2], 5.2f, 2e-3f);
  EXPECT_NEAR(r.cell.Angles[2], 120.0f, 2e-2f);

  // Monoclinic: the unique axis b and the volume come back.
  const qm::Cell_Type monoclinic = make_cell({6.1f, 8.3f, 9.7f, 90, 117.4f, 90});
  r = classify(monoclinic, {1, 0, 1}, {0, 1, 0}, {0, 1, 1});
  ASSERT_TRUE(r.ok) << r.type;
  EXPECT_NE(r.type.find("Monoclinic"), std::string::npos) << r.type;
  EXPECT_NEAR(r.cell.Lengths[1], 8.3f, 2e-3f);
  EXPECT_NEAR(r.cell.Angles[0], 90.0f, 2e-2f);
  EXPECT_NEAR(r.cell.Angles[2], 90.0f, 2e-2f);
  EXPECT_NEAR(r.cell.Volume, monoclinic.Volume, 1e-3f * monoclinic.Volume);
}

TEST(ClassifyCellFromBasis, VectorsOrIndicesThatSpanNoCellAreRefused) {
  const qm::Cell_Type cell = make_cell({5.1f, 6.3f, 7.4f, 103.2f, 96.7f, 111.9f});
  Classified r;
  r.cell = cell;
  r.trans[0][0] = 7.0f;
  // Coplanar index triples.
  reciprocal::Classify_Cell_From_Basis(0.2f, 0.18f, 0.15f, 80.0f, 70.0f, 95.0f, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, r.cell,
                                       r.trans, r.ok, r.type);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.type.empty());
  EXPECT_EQ(r.trans[0][0], 7.0f);
  EXPECT_EQ(r.cell.Lengths, cell.Lengths);
  // A third vector in the plane of the first two (cos^2 ang31 + cos^2 ang32 = 1).
  reciprocal::Classify_Cell_From_Basis(0.2f, 0.18f, 0.15f, 60.0f, 30.0f, 95.0f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, r.cell,
                                       r.trans, r.ok, r.type);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.trans[0][0], 7.0f);
}
