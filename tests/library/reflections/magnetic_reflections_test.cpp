// Magnetic reflections: the extinction test against the projection of the moment onto the
// site symmetry of h, and the classified lists against the full sphere of indices.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/magnetic_reflections.h"
#include "spacegroups/set_spacegroup.h"

using namespace quellix;
using namespace quellix::reflections;
using spacegroups::Spg_Type;
using spacegroups::Symmetry_Operator_Type;

namespace {

// A magnetic group built from a space group: each operator keeps or reverses time as theta
// says (a sign that multiplies like the operators do), moments transforming as det(R) R; an
// anti-centring translation doubles the operators with time reversal.
struct Mag_Group {
  // Follows the usual numbering of magnetic group types as Make assigns them: 1 without time
  // reversal, 2 grey, 3 with some rotations reversed, 4 with an anti-centring translation.
  int type = 1;
  // Runs parallel to moments: entry i of both vectors describes the same operator, so whatever
  // adds to one must add to the other.
  std::vector<Symmetry_Operator_Type> ops;
  std::vector<Mat3i> moments;
  // Only the first nred operators are used to form equivalents of an index, so they must stay at
  // the front of ops.
  int nred = 0;
  int multiplicity = 0;
  std::vector<Vec3f> centrings;
  std::vector<Vec3f> anti;
  // May be smaller than ops.size(). The oracles loop over all of ops, while the routines under
  // test are told to read only this many.
  int listed = 0;  // operators given to the routines under test
};

// Expansion along the first row. For a symmetry rotation the result is +1 or -1, so it can serve
// directly as a sign.
int Det(const Mat3i& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

Mat3i Scaled(const Mat3i& r, int f) {
  Mat3i m = r;
  for (auto& row : m)
    for (int& v : row) v *= f;
  return m;
}

// With list_anti false the anti-translated copies are left out of the operators (the
// extinction test then adds them from the anti-centring translation).
Mag_Group Make(const std::string& symbol, const std::function<int(const Mat3i&)>& theta,
               const std::vector<Vec3f>& anti = {}, bool grey = false, bool list_anti = true) {
  Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  // Make returns a value, so a fatal ASSERT cannot be used here; a bad symbol is recorded as a
  // failure and the construction goes on.
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol;
  Mag_Group m;
  m.nred = g.Num_Reduced_Ops;
  m.centrings = g.Centring_Vectors;
  m.anti = anti;
  bool reversed = false;
  for (const auto& op : g.Operators) {
    // theta has to give +1 or -1 for each rotation of the group. A 0 would wipe out the moment
    // matrix.
    const int t = theta(op.Rotation);
    reversed = reversed || t < 0;
    m.ops.push_back(op);
    // For the inversion, R = -1 and det = -1, so theta = 1 gives the unit matrix and the moment is
    // unchanged; theta = det gives minus the unit matrix and the moment flips.
    m.moments.push_back(Scaled(op.Rotation, t * Det(op.Rotation)));
  }
  // Taken before any copies are appended, so both loops below run over the original operators only
  // and do not copy the copies they add.
  const std::size_t n = m.ops.size();
  for (const Vec3f& a : anti)
    for (std::size_t i = 0; i < n; ++i) {
      Symmetry_Operator_Type op = m.ops[i];
      // The sum is not reduced into the cell. With integer indices a whole translation changes the
      // phase by a multiple of 2 pi, so the oracles are unaffected.
      for (int c = 0; c < 3; ++c) op.Translation[c] += a[c];
      m.ops.push_back(op);
      m.moments.push_back(Scaled(m.moments[i], -1));
    }
  if (grey)
    for (std::size_t i = 0; i < n; ++i) {
      m.ops.push_back(m.ops[i]);
      m.moments.push_back(Scaled(m.moments[i], -1));
    }
  m.multiplicity = static_cast<int>(m.ops.size());
  // The order of the choices matters: grey wins over an anti-centring, which wins over reversed
  // rotations. A group with theta = 1 everywhere and one anti translation therefore becomes type
  // 4.
  m.type = grey ? 2 : (!anti.empty() ? 4 : (reversed ? 3 : 1));
  if (!list_anti) {
    // The oracle still sees the whole group; the record under test only its first half.
    m.listed = static_cast<int>(n);
  } else {
    m.listed = m.multiplicity;
  }
  return m;
}

// Magnetic scattering at h is the moment's Fourier component, which the operators that keep
// h fix must leave as it is: it lies in the range of sum over them of exp(2 pi i h.t) M.
bool Oracle_Magnetic_Absent(const Vec3i& h, const Mag_Group& m) {
  // Accumulates the unnormalised projector. For P 1 with (0,0,1/2)' and h = 0 0 1, the identity
  // adds +1 and the copy adds exp(i pi) times -1, again +1, so the moment survives; for 0 0 2 the
  // copy's phase is 1 and the two cancel.
  std::array<std::array<std::complex<double>, 3>, 3> p{};
  for (std::size_t i = 0; i < m.ops.size(); ++i) {
    if (!Hkl_Equal(Hkl_Times_Matrix(h, m.ops[i].Rotation), h)) continue;
    const double ph = 2 * std::numbers::pi *
                      (h[0] * double(m.ops[i].Translation[0]) + h[1] * double(m.ops[i].Translation[1]) +
                       h[2] * double(m.ops[i].Translation[2]));
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) p[a][b] += std::polar(1.0, ph) * double(m.moments[i][a][b]);
  }
  // The tolerance only absorbs rounding of the float translations. A nonzero sum is a projector
  // times the number of contributing operators, so its trace is at least that number and some
  // entry lies far above 1e-4.
  for (const auto& row : p)
    for (const auto& v : row)
      if (std::abs(v) > 1e-4) return false;
  return true;
}

// Uses phases alone and ignores the moments, so time-reversed copies count as ordinary operators.
// With (1/2,0,0)' in P 1, h = 1 0 0 gives 1 - 1 = 0: absent for nuclear scattering although the
// moment can scatter there.
bool Oracle_Nuclear_Absent(const Vec3i& h, const Mag_Group& m) {
  std::complex<double> sum = 0;
  for (const auto& op : m.ops) {
    if (!Hkl_Equal(Hkl_Times_Matrix(h, op.Rotation), h)) continue;
    sum += std::polar(1.0, 2 * std::numbers::pi *
                               (h[0] * double(op.Translation[0]) + h[1] * double(op.Translation[1]) +
                                h[2] * double(op.Translation[2])));
  }
  // Phases summed over the operators that fix h either cancel or all equal 1, so the modulus is 0
  // or the number of those operators.
  return std::abs(sum) < 1e-4;
}

// The name is more than a label: Cell_For chooses the unit cell from its first characters, so it
// should start with the space-group symbol.
struct Named {
  std::string name;
  Mag_Group group;
};

std::vector<Named> Groups() {
  auto none = [](const Mat3i&) { return 1; };
  auto det = [](const Mat3i& r) { return Det(r); };
  // A diagonal element is a valid sign only where every operator maps that axis onto plus or minus
  // itself. In a cubic group r[2][2] can be 0, so the cubic entries use other functions.
  auto zz = [](const Mat3i& r) { return r[2][2]; };
  auto xx = [](const Mat3i& r) { return r[0][0]; };
  auto zz_det = [](const Mat3i& r) { return r[2][2] * Det(r); };
  // In the last entry the anti translation is a whole cell edge, so its phase is 1 for integer
  // indices and each operator cancels with its copy: no magnetic scattering is expected anywhere.
  return {
      {"P 21/c", Make("P 21/c", none)},
      {"P 21/c'", Make("P 21/c", det)},
      {"P 21'/c'", Make("P 21/c", [](const Mat3i& r) { return r[1][1]; })},
      {"P n m a, time reversal with -x", Make("P n m a", xx)},
      {"P n m a'", Make("P n m a", det)},
      {"P 41", Make("P 41", none)},
      {"P 41 2 2, reversal with -z", Make("P 41 2 2", zz)},
      {"P 31", Make("P 31", none)},
      {"P 31 2 1, reversal with -z", Make("P 31 2 1", zz)},
      {"P 61 2 2", Make("P 61 2 2", none)},
      {"P 61 2 2, reversal with -z", Make("P 61 2 2", zz)},
      {"P 63/m m c, reversal with -z and det", Make("P 63/m m c", zz_det)},
      {"I 41/a m d, reversal with det", Make("I 41/a m d", det)},
      {"F d -3 m", Make("F d -3 m", none)},
      {"C 2/c, reversal with det", Make("C 2/c", det)},
      {"P 1 with (1/2,0,0)'", Make("P 1", none, {{0.5f, 0, 0}})},
      {"P 21/c with (1/2,0,0)'", Make("P 21/c", none, {{0.5f, 0, 0}})},
      {"P 4/m m m with (1/2,1/2,0)'", Make("P 4/m m m", none, {{0.5f, 0.5f, 0}})},
      {"P m -3 m with (1/2,1/2,1/2)'", Make("P m -3 m", none, {{0.5f, 0.5f, 0.5f}})},
      {"P 61 2 2 with (0,0,1/2)'", Make("P 61 2 2", none, {{0, 0, 0.5f}})},
      {"P n m a grey", Make("P n m a", none, {}, true)},
      {"P 4/m m m with (0,0,1/2)', copies not listed", Make("P 4/m m m", none, {{0, 0, 0.5f}}, false, false)},
      {"I 4/m m m with (0,0,1)', anti-body-centred", Make("I 4/m m m", none, {{0, 0, 1}})},
  };
}

}  // namespace

TEST(MagneticReflections, ExtinctionAgreesWithTheMomentProjection) {
  for (const Named& n : Groups()) {
    SCOPED_TRACE(n.name);
    const Mag_Group& m = n.group;
    // Limits the output to five messages per group. The counter advances only on a disagreement,
    // because the right side of && is skipped otherwise.
    int mismatches = 0;
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          const Vec3i v{h, k, l};
          if (h == 0 && k == 0 && l == 0) continue;
          // Passes listed rather than ops.size(), so the entry whose copies are not listed makes
          // the routine rely on m.anti.
          const bool ours = Is_Mag_Hkl_Absent(v, m.type, m.ops, m.moments, m.listed, m.anti);
          if (ours != Oracle_Magnetic_Absent(v, m) && ++mismatches <= 5)
            ADD_FAILURE() << h << " " << k << " " << l << ": absent " << ours;
        }
  }
}

TEST(MagneticReflections, ListedCases) {
  auto none = [](const Mat3i&) { return 1; };
  const Mag_Group grey = Make("P 1", none, {}, true);
  EXPECT_TRUE(Is_Mag_Hkl_Absent({1, 0, 0}, 2, grey.ops, grey.moments, grey.multiplicity, grey.anti));
  const Mag_Group anti = Make("P 1", none, {{0, 0, 0.5f}});
  EXPECT_FALSE(Is_Mag_Hkl_Absent({0, 0, 1}, 4, anti.ops, anti.moments, anti.multiplicity, anti.anti));
  EXPECT_TRUE(Is_Mag_Hkl_Absent({0, 0, 2}, 4, anti.ops, anti.moments, anti.multiplicity, anti.anti));
  EXPECT_TRUE(Is_Mag_Hkl_Absent({0, 0, 1}, 4, anti.ops, anti.moments, anti.multiplicity, {})) << "no anti-centring";
  const Mag_Group p1 = Make("P 1", none);
  EXPECT_FALSE(Is_Mag_Hkl_Absent({2, -1, 3}, 1, p1.ops, p1.moments, p1.multiplicity, {})) << "T = 3";
  EXPECT_TRUE(Is_Mag_Hkl_Absent({2, -1, 3}, 1, p1.ops, p1.moments, 0, {})) << "no operators";
  // A type outside 1 to 4 is expected to report the reflection as not absent.
  EXPECT_FALSE(Is_Mag_Hkl_Absent({2, -1, 3}, 7, p1.ops, p1.moments, p1.multiplicity, {}));
}

namespace {

metrics::Cell_Type Cell(const Vec3f& lengths, const Vec3f& angles) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}

metrics::Cell_Type Cell_For(const std::string& name) {
  // The first character after the lattice letter and the space, which for the tetragonal, trigonal
  // and hexagonal names is the order of the main axis.
  const char c = name[2];
  if (name.rfind("P 21/c", 0) == 0 || name.rfind("C 2/c", 0) == 0 || name.rfind("P 1", 0) == 0)
    return Cell({5.1f, 6.3f, 7.2f}, {90, 101, 90});
  if (name.rfind("P n m a", 0) == 0) return Cell({5.1f, 6.3f, 7.2f}, {90, 90, 90});
  // The cell must have the symmetry of the group: with a different from b, equivalents such as h k
  // l and -k h l would have different sin(theta)/lambda, and the limit could cut through a class.
  if (c == '4' || name.rfind("I 4", 0) == 0 || name.rfind("P 4", 0) == 0) return Cell({5.1f, 5.1f, 7.2f}, {90, 90, 90});
  if (c == '3' || c == '6') return Cell({5.1f, 5.1f, 7.2f}, {90, 90, 120});
  return Cell({6.1f, 6.1f, 6.1f}, {90, 90, 90});
}

// Tests b and -b, so Friedel mates count as one class even in an acentric group. Translations play
// no part, as they change phases but not indices.
bool Equivalent(const Vec3i& a, const Vec3i& b, const Mag_Group& m) {
  for (int i = 0; i < m.nred; ++i) {
    const Vec3i v = Hkl_Times_Matrix(a, m.ops[i].Rotation);
    if (Hkl_Equal(v, b) || Hkl_Equal(v, {-b[0], -b[1], -b[2]})) return true;
  }
  return false;
}

}  // namespace

// Every reflection of the sphere that scatters belongs to exactly one listed class, whose code
// says what scatters there; the representative has the most positive indices of its class.
TEST(MagneticReflections, ListsCoverTheSphere) {
  const float smax = 0.3f;
  for (const Named& n : Groups()) {
    SCOPED_TRACE(n.name);
    const Mag_Group& m = n.group;
    const metrics::Cell_Type cell = Cell_For(n.name);
    // The count and the list start with wrong contents on purpose, so the checks below fail unless
    // the routine replaces both.
    int num = -1;
    std::vector<Hkl_Record_Type> list(3);
    Generate_Mag_Reflection_List(cell, m.type, m.ops, m.moments, m.nred, m.listed, m.centrings, m.anti, smax, num,
                                 list);
    // Fatal, because the loop below indexes list up to num.
    ASSERT_EQ(static_cast<int>(list.size()), num);
    ASSERT_GT(num, 0);
    for (int i = 0; i < num; ++i) {
      const Hkl_Record_Type& r = list[i];
      EXPECT_GE(r.H[0], 0);
      // h and -h are counted together, so a multiplicity is even.
      EXPECT_EQ(r.Mult % 2, 0);
      if (i > 0) {
        EXPECT_LE(list[i - 1].S, r.S);
      }
      const bool nuclear = !Oracle_Nuclear_Absent(r.H, m), magnetic = !Oracle_Magnetic_Absent(r.H, m);
      // Code is 2 for nuclear and magnetic, 1 for magnetic only and 0 otherwise. As 0 would also
      // result when neither scatters, the next check excludes that case.
      EXPECT_EQ(r.Code, nuclear && magnetic ? 2 : (magnetic ? 1 : 0)) << r.H[0] << " " << r.H[1] << " " << r.H[2];
      EXPECT_TRUE(nuclear || magnetic);
      for (int j = 0; j < i; ++j) EXPECT_FALSE(Equivalent(r.H, list[j].H, m));
    }
    auto positive = [](const Vec3i& v) { return (v[0] > 0) + (v[1] > 0) + (v[2] > 0); };
    std::vector<int> most(list.size(), 0);
    // Large enough for each cell used: an index is at most 2 times the edge times smax, here 2 *
    // 7.2 * 0.3 = 4.32.
    const int hmax = 6;
    for (int h = -hmax; h <= hmax; ++h)
      for (int k = -hmax; k <= hmax; ++k)
        for (int l = -hmax; l <= hmax; ++l) {
          const Vec3i v{h, k, l};
          if ((h == 0 && k == 0 && l == 0) || Get_SinTheta_Lambda(v, cell) > smax) continue;
          int classes = 0;
          for (std::size_t c = 0; c < list.size(); ++c)
            if (Equivalent(v, list[c].H, m)) {
              ++classes;
              most[c] = std::max(most[c], positive(v));
            }
          const bool scatters = !Oracle_Nuclear_Absent(v, m) || !Oracle_Magnetic_Absent(v, m);
          const bool lattice_allowed = !Is_Phase_Half_Integer(v, m.centrings, static_cast<int>(m.centrings.size()));
          EXPECT_EQ(classes, scatters && lattice_allowed ? 1 : 0) << h << " " << k << " " << l;
        }
    // The representative has the most positive indices of its class before a negative h is
    // turned positive by negating all three.
    for (std::size_t c = 0; c < list.size(); ++c) {
      const Vec3i& h = list[c].H;
      // Takes the better of h and -h because the stored index may have been negated. A stored 1 -2
      // -3 has one positive index, but its mate -1 2 3 has two, and two is what the class maximum
      // must equal.
      EXPECT_EQ(most[c], std::max(positive(h), positive({-h[0], -h[1], -h[2]}))) << h[0] << " " << h[1] << " " << h[2];
    }
  }
}

TEST(MagneticReflections, RepresentativeAndEmptySphere) {
  // In P -1 the equivalents of 1 2 3 are itself and -1 -2 -3; the representative is 1 2 3.
  const Mag_Group m = Make("P -1", [](const Mat3i&) { return 1; });
  // With these edges 1 2 3 has sin(theta)/lambda of about 0.29, inside the limit 0.5 of the first
  // call.
  const metrics::Cell_Type cell = Cell({5, 6, 7}, {90, 90, 90});
  int num = 0;
  std::vector<Hkl_Record_Type> list;
  Generate_Mag_Reflection_List(cell, m.type, m.ops, m.moments, m.nred, m.multiplicity, m.centrings, m.anti, 0.5f, num,
                               list);
  bool found = false;
  for (const auto& r : list) {
    EXPECT_FALSE(Hkl_Equal(r.H, {-1, -2, -3}));
    found = found || Hkl_Equal(r.H, {1, 2, 3});
    if (Hkl_Equal(r.H, {1, 2, 3})) {
      EXPECT_EQ(r.Mult, 2);
    }
  }
  EXPECT_TRUE(found);
  // The smallest value in this cell is 1/(2 * 7), about 0.07, so nothing but 0 0 0 lies within
  // 0.01. The list still holds the first call's reflections and has to come back empty.
  Generate_Mag_Reflection_List(cell, m.type, m.ops, m.moments, m.nred, m.multiplicity, m.centrings, m.anti, 0.01f, num,
                               list);
  EXPECT_EQ(num, 0);
  EXPECT_TRUE(list.empty());
}

// The record forms read the same parts from a magnetic space-group record.
TEST(MagneticReflections, RecordFormsAgreeWithTheParts) {
  for (const Named& n : Groups()) {
    SCOPED_TRACE(n.name);
    const Mag_Group& m = n.group;
    magnetic::Magnetic_Space_Group_Type mg;
    mg.Mag_Type = m.type;
    mg.Symop = m.ops;
    for (const Mat3i& r : m.moments) mg.MSymop.push_back({r, 1.0f});
    // The listed count, not the length of Symop, so the record describes the same operators as the
    // separate arguments do.
    mg.Multip = m.listed;
    mg.Num_Ops = m.nred;
    mg.Latt = m.centrings;
    mg.Num_Lat = static_cast<int>(m.centrings.size());
    mg.Anti_Latt = m.anti;
    mg.Num_ALat = static_cast<int>(m.anti.size());
    // The two forms are compared with each other and not with an oracle, so 0 0 0 need not be
    // skipped.
    for (int h = -3; h <= 3; ++h)
      for (int k = -3; k <= 3; ++k)
        for (int l = -3; l <= 3; ++l)
          EXPECT_EQ(Is_Mag_Hkl_Absent({h, k, l}, mg),
                    Is_Mag_Hkl_Absent({h, k, l}, m.type, m.ops, m.moments, m.listed, m.anti));
    const metrics::Cell_Type cell = Cell_For(n.name);
    int n1 = 0, n2 = 0;
    std::vector<Hkl_Record_Type> l1, l2;
    Generate_Mag_Reflection_List(cell, mg, 0.25f, n1, l1);
    Generate_Mag_Reflection_List(cell, m.type, m.ops, m.moments, m.nred, m.listed, m.centrings, m.anti, 0.25f, n2, l2);
    // Fatal, since the loop reads both lists with the one count.
    ASSERT_EQ(n1, n2);
    for (int i = 0; i < n1; ++i) {
      EXPECT_TRUE(Hkl_Equal(l1[i].H, l2[i].H));
      EXPECT_EQ(l1[i].Code, l2[i].Code);
      EXPECT_EQ(l1[i].Mult, l2[i].Mult);
    }
  }
}
