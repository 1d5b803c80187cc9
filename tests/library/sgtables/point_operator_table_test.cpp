// The Schoenflies and setting-transformation table: loading, field placement, the texts as
// invertible transformations, and the Schoenflies symbols against spglib.
#include "sgtables/point_operator_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sgtables/generator_table.h"
#include "strings/fixed_text.h"
#include "symmetry_helpers.h"

namespace {

using quellix::sgtables::Load_Point_Operator_Table;
using quellix::sgtables::Point_Operator_Entry;
using quellix::sgtables::Point_Operator_Table;
using quellix::sgtables::Remove_Point_Operator_Table;
using quellix::strings::Trim_Right;

// Checks the 230-row table of transformation texts from storage up to crystallographic meaning:
// loading and release, fixed field widths, determinants, and finally whether each text carries its
// standard group into one of the same type. The table is shared global state and one test releases
// it, so each test loads it before reading; rows are indexed by group number minus one. Texts lose
// their blanks through `strip` before parsing, while the width and placement checks read the raw
// padded fields. spglib serves as the outside reference for group numbers and Schoenflies symbols.
std::string strip(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

TEST(PointOperatorTable, LoadAllocatesOnceAndRewrites) {
  Remove_Point_Operator_Table();
  Remove_Point_Operator_Table();  // nothing to release
  EXPECT_TRUE(Point_Operator_Table.empty());
  Load_Point_Operator_Table();
  ASSERT_EQ(Point_Operator_Table.size(), 230u);
  // The address is kept to show that a second load reuses the same storage, so pointers to entries
  // stay valid across loads.
  const Point_Operator_Entry* storage = Point_Operator_Table.data();
  const std::string saved = Point_Operator_Table[69].BC_Transform;
  // Spoiling one field tells a load that rewrites the rows from one that returns early when the
  // table is already filled.
  Point_Operator_Table[69].BC_Transform = "garbage";
  Load_Point_Operator_Table();
  EXPECT_EQ(Point_Operator_Table.data(), storage);
  EXPECT_EQ(Point_Operator_Table[69].BC_Transform, saved);
  Remove_Point_Operator_Table();
  EXPECT_TRUE(Point_Operator_Table.empty());
  Load_Point_Operator_Table();
  EXPECT_EQ(Point_Operator_Table[69].BC_Transform, saved);
}

TEST(PointOperatorTable, DocumentedEntries) {
  Load_Point_Operator_Table();
  const auto& t = Point_Operator_Table;
  EXPECT_EQ(t[0].Schoenflies_Symbol, "C1_1  ");
  for (const std::string* f : {&t[0].ML_Transform, &t[0].KO_Transform, &t[0].BC_Transform, &t[0].ZA_Transform})
    EXPECT_EQ(strip(*f), "x,y,z");
  EXPECT_EQ(Trim_Right(t[229].Schoenflies_Symbol), "O10_h");
  EXPECT_EQ(strip(t[229].BC_Transform), "y+z,x+z,x+y");
  EXPECT_EQ(strip(t[229].ML_Transform), "x,y,z");
  // Entry 70 fills all five fields: 6 + 17 + 18 + 32 + 18 = 91 characters with no trailing blank.
  const auto& e70 = t[69];
  // Joining the raw fields exposes any shift of a column boundary: a character assigned to the
  // wrong neighbour would still join correctly, but the separate check of the symbol and the width
  // checks in the next test would then fail.
  EXPECT_EQ(e70.Schoenflies_Symbol + e70.ML_Transform + e70.KO_Transform + e70.BC_Transform + e70.ZA_Transform,
            "D24_2hx-7/8,y-7/8,z-7/8 x-7/8,y-7/8,z-7/8 x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8 x-7/8,y-7/8,z-7/8");
  EXPECT_EQ(Trim_Right(t[173].Schoenflies_Symbol), "C1_3h");
  EXPECT_EQ(Trim_Right(t[174].Schoenflies_Symbol), "C1_6h");
  EXPECT_EQ(t[37].KO_Transform, " -z,y,x           ");  // blank before a minus sign in rows 38-41, 57
  EXPECT_EQ(t[56].KO_Transform, " -z,-y-1/4,-x     ");
  EXPECT_EQ(t[2].KO_Transform, "-z,x,-y           ");
  EXPECT_EQ(t[2].BC_Transform.substr(0, 7), "-x,z,y ");
  // These seven are the rhombohedral groups, which share one hexagonal-to-other-axes text per
  // field; both texts have determinant 3.
  for (int n : {146, 148, 155, 160, 161, 166, 167}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(strip(t[n - 1].KO_Transform), "-2x+y,-x-y,z");
    EXPECT_EQ(strip(t[n - 1].ZA_Transform), "y,-x+y,3z");
  }
}

// Every text is an affine map of three components, non-singular, with the determinants the
// table is known to have; the Schoenflies symbols follow the series of the crystal classes.
TEST(PointOperatorTable, TextsAreInvertibleTransformations) {
  Load_Point_Operator_Table();
  // Rows whose KO text reverses handedness; they must give exactly -1, so a sign lost in any of
  // them is caught as well as one gained elsewhere.
  const std::set<int> mirrored_ko = {26, 30, 62, 63, 64};
  for (int n = 1; n <= 230; ++n) {
    const auto& e = Point_Operator_Table[n - 1];
    EXPECT_EQ(e.Schoenflies_Symbol.size(), 6u);
    EXPECT_EQ(e.ML_Transform.size(), 17u);
    EXPECT_EQ(e.KO_Transform.size(), 18u);
    EXPECT_EQ(e.BC_Transform.size(), 32u);
    EXPECT_EQ(e.ZA_Transform.size(), 18u);
    EXPECT_NE(e.ML_Transform[0], ' ');
    const std::string* fields[4] = {&e.ML_Transform, &e.KO_Transform, &e.BC_Transform, &e.ZA_Transform};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::to_string(n) + " field " + std::to_string(k) + " '" + *fields[k] + "'");
      const std::string text = strip(*fields[k]);
      EXPECT_EQ(text.find_first_not_of("xyz0123456789+-/,"), std::string::npos);
      sgtest::Op op;
      ASSERT_TRUE(sgtest::parse_triplet(text, op));
      // A component without x, y or z would make the map singular; checking each row first gives a
      // clearer failure than a zero determinant.
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(op.rot[i] != (std::array<int, 3>{0, 0, 0})) << "constant component";
      // The determinant comes from the rotation part alone. Row 70's BC text has rows (1,1,1),
      // (-1,-1,1), (1,-1,-1), giving 1*2 - 1*0 + 1*2 = 4, the upper limit accepted below.
      const int d = sgtest::det(op.rot);
      if (k == 1 && mirrored_ko.count(n)) {
        EXPECT_EQ(d, -1);
      } else EXPECT_TRUE(d >= 1 && d <= 4) << "determinant " << d;
    }
  }
}

// Each transformation, read as an affine change of coordinates in one direction or the other,
// carries the standard group (closed from the generator table) into a group of the same type:
// the rotation parts stay integral and spglib identifies the same number. The translations of
// the standard lattice, in the new coordinates, join the group as centring translations.
TEST(PointOperatorTable, TransformationsPreserveTheGroupType) {
  using Mat = std::array<std::array<double, 3>, 3>;
  using Vec = std::array<double, 3>;
  // Doubles are needed because an inverted transformation can hold halves or thirds, which the
  // integer matrices of sgtest::Op cannot.
  struct DOp {
    Mat rot;
    Vec tran;
  };
  auto mul = [](const Mat& a, const Mat& b) {
    Mat c{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
  };
  auto apply = [](const Mat& a, const Vec& v) {
    Vec r{};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
    return r;
  };
  auto inverse = [](const Mat& m) {
    const double d = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Cyclic indices carry the cofactor sign, so no separate (-1)^(i+j) is needed. With i=0,
        // j=1 they pick rows 2,0 and columns 1,2, giving m21*m02 - m22*m01, already negated. Rows
        // follow j and columns follow i, which supplies the transpose. The caller must pass a
        // non-singular matrix, since d is a divisor.
        const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
        r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / d;
      }
    return r;
  };
  auto reduce = [](Vec v) {
    for (double& x : v) {
      x -= std::floor(x);
      // Rounding can leave a whole translation just below 1; folding it to 0 keeps it from looking
      // like a different value from 0.
      if (x > 1 - 1e-9) x = 0;
    }
    return v;
  };
  auto same = [](const DOp& a, const DOp& b) {
    for (int i = 0; i < 3; ++i) {
      const double d = a.tran[i] - b.tran[i];
      // Translations are compared modulo whole cells, so 0 and 1 match, while rotations must agree
      // entry by entry.
      if (std::fabs(d - std::round(d)) > 1e-7) return false;
      for (int j = 0; j < 3; ++j)
        if (std::fabs(a.rot[i][j] - b.rot[i][j]) > 1e-7) return false;
    }
    return true;
  };

  Load_Point_Operator_Table();
  for (int n = 1; n <= 230; ++n) {
    // The standard group from its generators.
    std::string text(130, ' ');
    quellix::sgtables::Get_Generators_From_Table(std::to_string(n), text);
    std::vector<sgtest::Op> generators;
    std::string_view t = Trim_Right(text);
    // The last piece has no ";" after it: `semi` becomes the text length, `start` then passes it
    // and the loop ends. Trimming beforehand keeps the padding out of that piece.
    for (std::size_t start = 0; start <= t.size();) {
      std::size_t semi = t.find(';', start);
      if (semi == std::string_view::npos) semi = t.size();
      sgtest::Op op;
      ASSERT_TRUE(sgtest::parse_triplet(t.substr(start, semi - start), op));
      generators.push_back(op);
      start = semi + 1;
    }
    const std::vector<sgtest::Op> group = sgtest::close_group(generators);

    const auto& e = Point_Operator_Table[n - 1];
    const std::string* fields[4] = {&e.ML_Transform, &e.KO_Transform, &e.BC_Transform, &e.ZA_Transform};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::to_string(n) + " " + *fields[k]);
      sgtest::Op map;
      ASSERT_TRUE(sgtest::parse_triplet(strip(*fields[k]), map));
      Mat w;
      Vec shift;
      for (int i = 0; i < 3; ++i) {
        shift[i] = map.tran[i] / 24.0;
        for (int j = 0; j < 3; ++j) w[i][j] = map.rot[i][j];
      }
      int identified = 0;
      // The first pass reads the text as x' = w x + shift. The second runs only if that did not
      // identify group n, and takes the text as giving the old coordinates from the new.
      for (int direction = 0; direction < 2 && identified != n; ++direction) {
        Mat a = w;
        Vec s = shift;
        if (direction == 1) {
          // Solving x = w x' + shift for x' gives x' = w^-1 x - w^-1 shift, hence the inverted
          // matrix and the negated, transformed shift.
          a = inverse(w);
          const Vec as = apply(a, shift);
          s = {-as[0], -as[1], -as[2]};
        }
        const Mat a_inv = inverse(a);
        std::vector<DOp> ops;
        bool integral = true;
        auto add = [&](const DOp& op) {
          for (const DOp& o : ops)
            if (same(o, op)) return;
          ops.push_back(op);
        };
        for (const auto& g : group) {
          Mat r;
          Vec tr;
          for (int i = 0; i < 3; ++i) {
            tr[i] = g.tran[i] / 24.0;
            for (int j = 0; j < 3; ++j) r[i][j] = g.rot[i][j];
          }
          DOp c;
          c.rot = mul(a, mul(r, a_inv));
          for (const auto& row : c.rot)
            for (double x : row) integral &= std::fabs(x - std::round(x)) < 1e-9;
          // Putting x = a^-1 (x' - s) into the operator r x + t and mapping back gives rotation R
          // = a r a^-1 and translation a t + s - R s. `ra` is that last term, so it must use the
          // new rotation, not r.
          const Vec at = apply(a, tr), ra = apply(c.rot, s);
          for (int i = 0; i < 3; ++i) c.tran[i] = at[i] + s[i] - ra[i];
          c.tran = reduce(c.tran);
          add(c);
        }
        // A fractional rotation entry means this reading does not map the lattice onto itself;
        // `identified` keeps its value and the other direction gets its turn.
        if (!integral) continue;
        const Mat identity_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        // The columns of `a` are the old cell edges in new coordinates. For "-2x+y,-x-y,z" read
        // backwards, the first column is (-1/3,1/3,0), reduced to the centring (2/3,1/3,0);
        // whole-number columns reduce to the identity and `add` discards them.
        for (int col = 0; col < 3; ++col) add({identity_matrix, reduce({a[0][col], a[1][col], a[2][col]})});
        // Both bounds are read afresh, so appended products are multiplied in turn. Each operator
        // meets at least all the starting ones on its right, which is enough to close a finite
        // group. The limit of 1000 stops the growth if rounding or a wrong text keeps producing
        // new operators.
        for (std::size_t i = 0; i < ops.size() && ops.size() < 1000; ++i)
          for (std::size_t j = 0; j < ops.size() && ops.size() < 1000; ++j) {
            DOp p;
            p.rot = mul(ops[i].rot, ops[j].rot);
            const Vec rt = apply(ops[i].rot, ops[j].tran);
            for (int q = 0; q < 3; ++q) p.tran[q] = rt[q] + ops[i].tran[q];
            p.tran = reduce(p.tran);
            add(p);
          }
        // spglib takes contiguous int[3][3] and double[3] arrays, so operator m starts at rot[9m]
        // and tran[3m], with rows stored one after another.
        std::vector<int> rot(ops.size() * 9);
        std::vector<double> tran(ops.size() * 3);
        for (std::size_t m = 0; m < ops.size(); ++m)
          for (int i = 0; i < 3; ++i) {
            tran[m * 3 + i] = ops[m].tran[i];
            for (int j = 0; j < 3; ++j) rot[m * 9 + i * 3 + j] = static_cast<int>(std::lround(ops[m].rot[i][j]));
          }
        double lattice[3][3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};
        if (n >= 143 && n <= 194) {
          // spglib reads basis vectors from the columns: a = (10,0,0) and b = (-5,8.66,0) have
          // equal length and meet at 120 degrees, the metric that three-fold and six-fold
          // rotations on hexagonal axes need.
          const double hex[3][3] = {{10, -5, 0}, {0, 8.660254037844386, 0}, {0, 0, 12}};
          std::copy(&hex[0][0], &hex[0][0] + 9, &lattice[0][0]);
        }
        identified = spg_get_spacegroup_type_from_symmetry(reinterpret_cast<int(*)[3][3]>(rot.data()),
                                                           reinterpret_cast<double(*)[3]>(tran.data()),
                                                           static_cast<int>(ops.size()), lattice, 1e-5)
                         .number;
      }
      EXPECT_EQ(identified, n);
    }
  }
}

// spglib writes the Schoenflies symbol as "C2h^5"; the table as "C5_2h".
TEST(PointOperatorTable, SchoenfliesSymbolsAgreeWithSpglib) {
  Load_Point_Operator_Table();
  std::vector<std::string> expected(231);
  // spglib numbers its settings 1 to 530 and several share one group number; counting down leaves
  // the entry of the lowest setting. `expected` has 231 places so that the group number is the
  // index.
  for (int h = 530; h >= 1; --h) {
    SpglibSpacegroupType type = spg_get_spacegroup_type(h);
    std::string s = type.schoenflies;
    const std::size_t caret = s.find('^');
    ASSERT_NE(caret, std::string::npos);
    const std::string letter = s.substr(0, 1), sub = s.substr(1, caret - 1), serial = s.substr(caret + 1);
    // "C2h^5" splits into "C", "2h" and "5" and becomes "C5_2h"; with nothing between letter and
    // caret, as in "O^1", the underscore is dropped too, giving "O1".
    expected[type.number] = letter + serial + (sub.empty() ? "" : "_" + sub);
  }
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::string(Trim_Right(Point_Operator_Table[n - 1].Schoenflies_Symbol)), expected[n]);
  }
}

}  // namespace
