// Niggli reduction: reduced cells against an independent reduction, the transformations to
// them, the reduction's limits and failures, and its four entries.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "metrics/niggli.h"

#include <spglib.h>

using namespace quellix;
using namespace quellix::metrics;

namespace {

struct Reference_Niggli {
  std::string name;
  Cell_Parameters given, reduced;
};

std::vector<Reference_Niggli> Load_References() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/metrics/niggli_cells.tsv");
  std::vector<Reference_Niggli> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference_Niggli r;
    std::getline(s, r.name, '\t');
    for (float& x : r.given) s >> x;
    for (float& x : r.reduced) s >> x;
    rows.push_back(r);
  }
  return rows;
}

Cell_Type Make(const Vec3f& l, const Vec3f& a, std::string_view frame = "") {
  Cell_Type c;
  Set_Cell_From_Parameters(l, a, c, frame);
  return c;
}

double Det(const Mat3f& m) {
  return double(m[0][0]) * (double(m[1][1]) * m[2][2] - double(m[1][2]) * m[2][1]) -
         double(m[0][1]) * (double(m[1][0]) * m[2][2] - double(m[1][2]) * m[2][0]) +
         double(m[0][2]) * (double(m[1][0]) * m[2][1] - double(m[1][1]) * m[2][0]);
}

// T must be integral with determinant +1 and turn the given metric into the reduced one.
void Expect_Transformation(const Mat3f& t, const Mat3f& given_gd, const Mat3f& reduced_gd) {
  for (const auto& row : t)
    for (float x : row) EXPECT_EQ(x, std::round(x));
  EXPECT_EQ(Det(t), 1.0);
  double scale = 0;
  for (int i = 0; i < 3; ++i) scale = std::max(scale, double(reduced_gd[i][i]));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double g = 0;
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) g += double(t[i][k]) * given_gd[k][l] * t[j][l];
      EXPECT_NEAR(g, reduced_gd[i][j], 2e-4 * scale) << "element " << i << "," << j;
    }
}

void Expect_Parameters(const Cell_Parameters& p, const Cell_Parameters& want) {
  for (int q = 0; q < 3; ++q) EXPECT_NEAR(p[q], want[q], 2e-4f * want[q]) << "length " << q;
  for (int q = 3; q < 6; ++q) EXPECT_NEAR(p[q], want[q], 0.01f) << "angle " << q;
}

Mat3f Rows(std::initializer_list<std::initializer_list<float>> r) {
  Mat3f m{};
  int i = 0;
  for (const auto& row : r) {
    int j = 0;
    for (float x : row) m[i][j++] = x;
    ++i;
  }
  return m;
}

}  // namespace

// The table holds cubic, rhombohedral, hexagonal, tetragonal, orthorhombic and monoclinic
// lattices in their own and in centred or skewed bases, angles at 60, 90 and 120 degrees and
// equal edges; the reference cells come from a separate reduction.
TEST(Niggli, AgreesWithReferenceReduction) {
  const auto rows = Load_References();
  ASSERT_GE(rows.size(), 30u);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Cell_Parameters p = r.given;
    Cell_Type reduced;
    Mat3f t{};
    Niggli_Point point{};
    Niggli_Cell_From_Cell(p, &point, &reduced, &t);
    ASSERT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;
    Expect_Parameters(p, r.reduced);
    for (int q = 0; q < 3; ++q) EXPECT_EQ(reduced.Lengths[q], p[q]);
    const Cell_Type given = Make({r.given[0], r.given[1], r.given[2]}, {r.given[3], r.given[4], r.given[5]});
    Expect_Transformation(t, given.GD, reduced.GD);
    EXPECT_NEAR(point[0], reduced.GD[0][0] / reduced.GD[2][2], 1e-5f);
    EXPECT_NEAR(point[4], 2 * reduced.GD[0][1] / reduced.GD[2][2], 1e-4f);

    // The same lattice from its basis vectors.
    const Mat3f& o = given.Cr_Orth_cel;
    Cell_Type from_vectors;
    Niggli_Cell_From_Vectors({o[0][0], o[1][0], o[2][0]}, {o[0][1], o[1][1], o[2][1]}, {o[0][2], o[1][2], o[2][2]},
                             nullptr, &from_vectors);
    ASSERT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;
    Expect_Parameters({from_vectors.Lengths[0], from_vectors.Lengths[1], from_vectors.Lengths[2],
                       from_vectors.Angles[0], from_vectors.Angles[1], from_vectors.Angles[2]},
                      r.reduced);
  }
}

TEST(Niggli, AgreesWithSpglibLibrary) {
  for (const auto& r : Load_References()) {
    SCOPED_TRACE(r.name);
    const Cell_Type given = Make({r.given[0], r.given[1], r.given[2]}, {r.given[3], r.given[4], r.given[5]});
    // Columns are the basis vectors; the tolerance covers the single-precision rounding of the
    // basis, which puts right angles a few 1e-5 off in the dot products.
    double lattice[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) lattice[i][j] = given.Cr_Orth_cel[i][j];
    ASSERT_NE(spg_niggli_reduce(lattice, 1e-4), 0);
    Cell_Parameters want{};
    double v[3][3];
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) v[j][i] = lattice[i][j];
    const auto dot = [&](int p, int q) { return v[p][0] * v[q][0] + v[p][1] * v[q][1] + v[p][2] * v[q][2]; };
    for (int q = 0; q < 3; ++q) want[q] = float(std::sqrt(dot(q, q)));
    const int pair[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    for (int q = 0; q < 3; ++q)
      want[3 + q] =
          float(std::acos(dot(pair[q][0], pair[q][1]) / (want[pair[q][0]] * want[pair[q][1]])) * 57.29577951308232);
    Cell_Parameters p = r.given;
    Niggli_Cell_From_Cell(p);
    ASSERT_FALSE(Metrics_Error_State.Flag);
    Expect_Parameters(p, want);
  }
}

TEST(Niggli, TransformationsOfTheSmallSearch) {
  struct Case {
    const char* name;
    Cell_Parameters cell;
    Cell_Parameters reduced;
    Mat3f t;
  };
  const std::vector<Case> cases = {
      // An already reduced cube: the search meets diag(-1,-1,1) before the identity.
      {"cube", {5, 5, 5, 90, 90, 90}, {5, 5, 5, 90, 90, 90}, Rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}})},
      {"rhombohedral 60", {4, 4, 4, 60, 60, 60}, {4, 4, 4, 60, 60, 60}, Rows({{-1, 0, 0}, {-1, 0, 1}, {-1, 1, 0}})},
      {"triclinic",
       {3, 4, 5, 100, 110, 120},
       {3, 3.6056f, 4.5600f, 105.511f, 98.959f, 106.102f},
       Rows({{-1, 0, 0}, {1, 1, 0}, {-1, -1, -1}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell_Parameters p = c.cell;
    Mat3f t{};
    Niggli_Cell_From_Cell(p, nullptr, nullptr, &t);
    ASSERT_FALSE(Metrics_Error_State.Flag);
    Expect_Parameters(p, c.reduced);
    EXPECT_EQ(t, c.t);
  }
}

// Far from the reduced basis no matrix with elements within +-2 matches: the basis followed
// through the reduction steps is returned instead of a silent identity.
TEST(Niggli, TransformationBeyondTheSmallSearch) {
  Niggli_Matrix m{{{1.0f, 40.3f * 40.3f + 1.0f, 2.25f}, {0.0f, 0.0f, 40.3f}}};
  const Niggli_Matrix given = m;
  Cell_Type reduced;
  Mat3f t{};
  Niggli_Cell_NiggliMat(m, nullptr, &reduced, &t);
  ASSERT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;
  EXPECT_NEAR(m[0][1], 0.3f * 0.3f + 1.0f, 1e-3f);
  const Mat3f given_gd{{{given[0][0], given[1][2], given[1][1]},
                        {given[1][2], given[0][1], given[1][0]},
                        {given[1][1], given[1][0], given[0][2]}}};
  Expect_Transformation(t, given_gd, reduced.GD);
  float largest = 0;
  for (const auto& row : t)
    for (float x : row) largest = std::max(largest, std::abs(x));
  EXPECT_EQ(largest, 40.0f);
}

// A pseudo-hexagonal cell: a basis one permutation away matches the reduced parameters within
// the search tolerance; the transformation must still give the reduced metric itself.
TEST(Niggli, PseudoSymmetricCellKeepsTheExactTransformation) {
  for (const Cell_Parameters& cell :
       {Cell_Parameters{5, 5.05f, 5.2f, 90, 90, 60.3f}, Cell_Parameters{5, 5.02f, 5.1f, 90.1f, 89.95f, 90.05f}}) {
    Cell_Parameters p = cell;
    Cell_Type reduced;
    Mat3f t{};
    Niggli_Cell_From_Cell(p, nullptr, &reduced, &t);
    ASSERT_FALSE(Metrics_Error_State.Flag);
    const Cell_Type given = Make({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]});
    Expect_Transformation(t, given.GD, reduced.GD);
  }
}

TEST(Niggli, SignNormalisationAndOptionalOutputs) {
  // alpha = 90 puts xi within the tolerance of zero: the product of the signs is zero and all
  // three terms become non-positive.
  Cell_Parameters p{4, 5, 6, 90, 80, 70};
  Niggli_Cell_From_Cell(p);
  ASSERT_FALSE(Metrics_Error_State.Flag);
  Expect_Parameters(p, {4, 5, 6, 90, 100, 110});

  // A transformation without a cell record is left as passed.
  Niggli_Matrix m{{{9, 16, 25}, {-3.4202f, -4.1042f, -6.0f}}};
  Mat3f t = Rows({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
  Niggli_Point point{};
  Niggli_Cell_NiggliMat(m, &point, nullptr, &t);
  EXPECT_EQ(t, Rows({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}));
  EXPECT_NEAR(point[0], m[0][0] / m[0][2], 1e-6f);
  EXPECT_NEAR(point[2], 2 * m[1][0] / m[0][2], 1e-6f);
}

TEST(Niggli, PassLimitAndInvalidInput) {
  Reset_Metrics_Error();
  // b = 150.3 a + (0, 1, 0) needs one pass per removed a.
  Niggli_Matrix m{{{1.0f, 150.3f * 150.3f + 1.0f, 2.0f}, {0.0f, 0.0f, 150.3f}}};
  const Niggli_Matrix given = m;
  Cell_Type cell;
  Mat3f t = Rows({{7, 0, 0}, {0, 7, 0}, {0, 0, 7}});
  Niggli_Cell_NiggliMat(m, nullptr, &cell, &t);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(Metrics_Error_State.Message, " The limit of iterations in Niggli_Cell_NiggliMat has been reached!");
  EXPECT_NE(m, given) << "the matrix holds the last pass";
  EXPECT_EQ(t, Rows({{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}));

  Cell_Parameters p{1.0f,    std::sqrt(150.3f * 150.3f + 1.0f),
                    1.4142f, 90,
                    90,      float(std::acos(150.3 / std::sqrt(150.3 * 150.3 + 1.0)) * 57.29577951308232)};
  const Cell_Parameters before = p;
  Niggli_Cell_From_Cell(p);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(p, before);

  // Numbers that belong to no lattice are refused rather than reduced into NaN.
  struct Bad {
    const char* name;
    Niggli_Matrix m;
  };
  for (const Bad& b : {Bad{"negative A", {{{-4, 9, 16}, {0, 0, 0}}}}, Bad{"flat", {{{1, 1, 1}, {-0.5f, 0.5f, 0.5f}}}},
                       Bad{"NaN", {{{1, 1, NAN}, {0, 0, 0}}}}}) {
    SCOPED_TRACE(b.name);
    Reset_Metrics_Error();
    Niggli_Matrix bad = b.m;
    Cell_Type out;
    Niggli_Cell_NiggliMat(bad, nullptr, &out, nullptr);
    EXPECT_TRUE(Metrics_Error_State.Flag);
    EXPECT_EQ(Metrics_Error_State.Message, " The Niggli matrix does not describe a lattice!");
  }
  Cell_Parameters flat{4, 4, 4, 60, 60, 120};
  Niggli_Cell_From_Cell(flat);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(flat, (Cell_Parameters{4, 4, 4, 60, 60, 120}));
}

TEST(NiggliEntries, FromScalars) {
  float a = 4, b = 4, c = 4, al = 60, be = 60, ga = 120;
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(Metrics_Error_State.Message, " The provided angles cannot set a unit cell!");
  EXPECT_EQ(ga, 120.0f);

  al = be = 60.5f;
  Niggli_Cell_From_Scalars(a, b, c, al, be, ga);
  EXPECT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;

  // With a record the reduced cell goes there and the scalars stay; without it they change.
  float x = 3, y = 4, z = 5, xa = 100, xb = 110, xg = 120;
  Cell_Type reduced;
  Mat3f t{};
  Niggli_Cell_From_Scalars(x, y, z, xa, xb, xg, nullptr, &reduced, &t);
  ASSERT_FALSE(Metrics_Error_State.Flag);
  EXPECT_EQ(y, 4.0f);
  EXPECT_NEAR(reduced.Lengths[1], 3.6056f, 1e-4f);
  EXPECT_EQ(t, Rows({{-1, 0, 0}, {1, 1, 0}, {-1, -1, -1}}));
  Niggli_Cell_From_Scalars(x, y, z, xa, xb, xg);
  EXPECT_NEAR(y, 3.6056f, 1e-4f);
  EXPECT_NEAR(z, 4.5600f, 1e-4f);
  EXPECT_NEAR(xa, 105.511f, 0.01f);
}

TEST(NiggliEntries, FromRecord) {
  const Vec3f su{0.01f, 0.01f, 0.01f};
  Cell_Type cell;
  Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 60}, cell, "A", &su, &su);
  const Cell_Type original = cell;
  Cell_Type reduced;
  Niggli_Cell_From_Record(cell, nullptr, &reduced);
  ASSERT_FALSE(Metrics_Error_State.Flag);
  EXPECT_EQ(reduced.Cart_Frame, 'C');
  EXPECT_EQ(reduced.Lengths_Sigma, (Vec3f{0, 0, 0}));
  EXPECT_NEAR(reduced.Angles[2], 120.0f, 1e-3f);
  EXPECT_EQ(cell.Angles, original.Angles);
  Niggli_Cell_From_Record(cell);
  EXPECT_NEAR(cell.Angles[2], 120.0f, 1e-3f);
  EXPECT_EQ(cell.Cart_Frame, 'C');
}

TEST(NiggliEntries, FromVectors) {
  Cell_Type cell;
  Niggli_Cell_From_Vectors({1, 0, 0}, {0, 1, 0}, {1, 1, 0}, nullptr, &cell);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(Metrics_Error_State.Message, " The three input vectors are nor linearly independent!");

  Niggli_Cell_From_Vectors({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr, &cell);
  ASSERT_FALSE(Metrics_Error_State.Flag);
  for (int q = 0; q < 3; ++q) {
    EXPECT_NEAR(cell.Lengths[q], 1.0f, 1e-6f);
    EXPECT_NEAR(cell.Angles[q], 90.0f, 1e-4f);
  }
  // A triple product of 5e-5 is refused although the vectors span a lattice.
  Niggli_Cell_From_Vectors({0.05f, 0, 0}, {0, 0.05f, 0}, {0, 0, 0.02f}, nullptr, &cell);
  EXPECT_TRUE(Metrics_Error_State.Flag);
}
