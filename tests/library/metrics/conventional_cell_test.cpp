// Conventional cells from the two-fold axes of lattices, from Niggli cells of
// primitive and centred lattices of every crystal system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "metrics/cell.h"
#include "metrics/cell_matching.h"
#include "metrics/conventional_cell.h"
#include "metrics/niggli.h"
#include "metrics/twofold_axes.h"

using namespace quellix;
using namespace quellix::metrics;

namespace {

Cell_Type Make(const Vec3f& l, const Vec3f& a) {
  Cell_Type c;
  Set_Cell_From_Parameters(l, a, c);
  return c;
}

// The Niggli cell of the lattice of a conventional cell with the given centring.
Cell_Type Niggli_Of(const Vec3f& l, const Vec3f& a, const char* centring) {
  Cell_Type primitive;
  Mat3f m{};
  Primitive_Cell_From_Centring(centring, Make(l, a), primitive, m);
  Cell_Parameters p{primitive.Lengths[0], primitive.Lengths[1], primitive.Lengths[2],
                    primitive.Angles[0],  primitive.Angles[1],  primitive.Angles[2]};
  Cell_Type reduced;
  Niggli_Cell_From_Cell(p, nullptr, &reduced);
  return reduced;
}

}  // namespace

TEST(ConventionalCell, EveryCrystalSystemFromItsNiggliCell) {
  struct Case {
    const char* name;
    Vec3f lengths, angles;
    const char* centring;
    const char* message;
    Vec3f conventional;  // expected a, b, c
    float beta;          // expected beta, 0 when not checked
    int points;          // lattice points in the conventional cell
  };
  const std::vector<Case> cases = {
      {"cubic P", {5, 5, 5}, {90, 90, 90}, "P", "Cubic, Primitive cell", {5, 5, 5}, 90, 1},
      {"cubic F", {5, 5, 5}, {90, 90, 90}, "F", "Cubic, F-centred cell", {5, 5, 5}, 90, 4},
      {"cubic I", {5, 5, 5}, {90, 90, 90}, "I", "Cubic, I-centred cell", {5, 5, 5}, 90, 2},
      {"hexagonal", {4, 4, 7}, {90, 90, 120}, "P", "Hexagonal, Primitive cell", {4, 4, 7}, 90, 1},
      {"tetragonal P", {4, 4, 7}, {90, 90, 90}, "P", "Tetragonal, Primitive cell", {4, 4, 7}, 90, 1},
      {"tetragonal I", {4, 4, 7}, {90, 90, 90}, "I", "Tetragonal, I-centred cell", {4, 4, 7}, 90, 2},
      {"orthorhombic P", {4, 6, 7}, {90, 90, 90}, "P", "Orthorhombic, Primitive cell", {4, 6, 7}, 90, 1},
      {"orthorhombic C", {4, 6, 7}, {90, 90, 90}, "C", "Orthorhombic, C-centred cell", {4, 6, 7}, 90, 2},
      {"orthorhombic I", {4, 6, 7}, {90, 90, 90}, "I", "Orthorhombic, I-centred cell", {4, 6, 7}, 90, 2},
      {"orthorhombic F", {4, 6, 7}, {90, 90, 90}, "F", "Orthorhombic, F-centred cell", {4, 6, 7}, 90, 4},
      {"rhombohedral",
       {5, 5, 5},
       {80, 80, 80},
       "P",
       "Rhombohedral, obverse setting cell",
       {6.4279f, 6.4279f, 10.0522f},
       90,
       3},
      {"monoclinic P", {4, 5, 7}, {90, 100, 90}, "P", "Monoclinic, primitive cell", {4, 5, 7}, 100, 1},
      {"monoclinic C", {6, 4, 7}, {90, 100, 90}, "C", "Monoclinic, C-centred cell", {6, 4, 7}, 100, 2},
      // Rhombohedral within the tolerance of 60 degrees looks face-centred cubic.
      {"pseudo-cubic R", {5, 5, 12}, {90, 90, 120}, "R", "Cubic, F-centred cell", {}, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Cell_Type niggli = Niggli_Of(c.lengths, c.angles, c.centring);
    ASSERT_FALSE(Metrics_Error_State.Flag);
    Twofold_Search_Type axes;
    Search_Twofold_Axes(niggli, 3.0f, axes);
    Cell_Type conventional;
    Mat3i m{};
    std::string message = "stale";
    bool ok = false;
    Get_Conventional_Cell(axes, conventional, m, message, ok, 0.2f);
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(ok);
    EXPECT_EQ(math3d::Determinant_Int3(m), c.points);
    if (c.conventional[0] != 0) {
      for (int q = 0; q < 3; ++q) EXPECT_NEAR(conventional.Lengths[q], c.conventional[q], 2e-3f) << q;
    }
    if (c.beta != 0) {
      EXPECT_NEAR(conventional.Angles[1], c.beta, 0.05f);
    }
    // The conventional cell is the Niggli cell's lattice in the basis of the rows of m.
    Mat3f mf{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mf[i][j] = float(m[i][j]);
    const Cell_Parameters p = Transformed_Cell_Parameters(niggli.GD, mf);
    for (int q = 0; q < 3; ++q) {
      EXPECT_NEAR(p[q], conventional.Lengths[q], 1e-3f);
      EXPECT_NEAR(p[3 + q], conventional.Angles[q], 0.01f);
    }
  }
}

TEST(ConventionalCell, FailuresAndDoubtfulResults) {
  Cell_Type cell;
  Mat3i m{};
  std::string message;
  bool ok = true;
  Twofold_Search_Type none;
  Search_Twofold_Axes(Make({5, 6, 7}, {80, 95, 110}), 3.0f, none);
  Get_Conventional_Cell(none, cell, m, message, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Wrong number of two-fold axes!   0");
  EXPECT_EQ(m, (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));

  // Seven hexagonal axes with the long ones first: the first 120-degree pair spans a cell of
  // three lattice points, which is no conventional cell and is not reported as a success.
  Twofold_Search_Type hex;
  Search_Twofold_Axes(Make({4, 4, 7}, {90, 90, 120}), 3.0f, hex);
  ASSERT_EQ(hex.N_Axes, 7);
  Twofold_Search_Type reordered = hex;
  for (int q = 0; q < 3; ++q) {
    std::swap(reordered.Direct_Axes[q], reordered.Direct_Axes[q + 3]);
    std::swap(reordered.Cart_Axes[q], reordered.Cart_Axes[q + 3]);
    std::swap(reordered.Axis_Length[q], reordered.Axis_Length[q + 3]);
  }
  Cell_Type cell_written = Make({1, 1, 1}, {90, 90, 90});
  Get_Conventional_Cell(reordered, cell_written, m, message, ok);
  EXPECT_EQ(message, "Hexagonal, centred cell? possible mistake");
  EXPECT_FALSE(ok);
  EXPECT_EQ(math3d::Determinant_Int3(m), 3);
  EXPECT_NEAR(cell_written.Lengths[0], 6.9282f, 1e-3f);

  // A 120-degree pair of unequal lengths: failure, and the message stays as it was.
  message = "kept";
  Get_Conventional_Cell(hex, cell, m, message, ok, 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "kept");

  // A cubic set with too tight a length tolerance.
  Twofold_Search_Type cubic;
  Search_Twofold_Axes(Make({5, 5, 5}, {90, 90, 90}), 3.0f, cubic);
  Get_Conventional_Cell(cubic, cell, m, message, ok, 0.0f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(message, "Pseudo-cubic but tolerance too small ... ");

  // One axis along the cube diagonal: the lattice plane perpendicular to it has three points
  // per monoclinic cell; the cell is still written but the result is an error.
  Twofold_Search_Type diagonal;
  diagonal.N_Axes = 1;
  diagonal.Direct_Axes[0] = {1, 1, 1};
  diagonal.Cart_Axes[0] = {5, 5, 5};
  diagonal.Axis_Length[0] = std::sqrt(75.0f);
  diagonal.Cart_A = {5, 0, 0};
  diagonal.Cart_B = {0, 5, 0};
  diagonal.Cart_C = {0, 0, 5};
  cell_written = Make({1, 1, 1}, {90, 90, 90});
  Get_Conventional_Cell(diagonal, cell_written, m, message, ok);
  EXPECT_EQ(message, "Error in monoclinic cell");
  EXPECT_FALSE(ok);
  EXPECT_NEAR(cell_written.Lengths[1], std::sqrt(75.0f), 1e-4f);
  EXPECT_GT(cell_written.Angles[1], 90.0f);
}
