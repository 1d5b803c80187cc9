// Conventional cell from the two-fold axes of a lattice: 9 axes cubic, 7 hexagonal, 5
// tetragonal, 3 orthorhombic or trigonal, 1 monoclinic. The determinant of the integer matrix
// from the searched (primitive) cell to the conventional one is the number of lattice points in
// the conventional cell, and which sums of its rows are divisible tells the centring.
#include "metrics/conventional_cell.h"

#include <cmath>
#include <cstdlib>

#include "math/comparisons.h"
#include "math/integer_arithmetic.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "system/format_engine.h"

namespace quellix::metrics {
namespace {

using math::Arccos_Deg;

float Norm(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float Dot(const Vec3f& u, const Vec3f& v) { return u[0] * v[0] + u[1] * v[1] + u[2] * v[2]; }
Vec3f Scaled(const Vec3f& v, float f) { return {v[0] * f, v[1] * f, v[2] * f}; }
Vec3i Negated(const Vec3i& v) { return {-v[0], -v[1], -v[2]}; }
Vec3i Sum(const Vec3i& u, const Vec3i& v) { return {u[0] + v[0], u[1] + v[1], u[2] + v[2]}; }

// A lattice vector whose indices share the factor 2 or 3 marks a centring.
bool Non_Primitive(const Vec3i& x) { return !math::Is_Coprime_Vector(x, 3); }

// The working state: the rows of m, their Cartesian vectors and lengths.
struct Basis {
  // A reference to the caller's matrix: each row set here is at once visible outside, also when
  // the search fails afterwards.
  Mat3i& m;
  std::array<Vec3f, 3> e{};
  std::array<float, 3> l{};

  // Row, vector and length are replaced together, because Build reads only e and l while the
  // determinant and the centring read only m.
  void Set(int row, const Vec3i& indices, const Vec3f& cartesian, float length) {
    m[row] = indices;
    e[row] = cartesian;
    l[row] = length;
  }
  // Makes the determinant positive by turning row `row` over; returns |det|.
  int Positive_Determinant(int row) {
    // Changing the sign of one row changes the sign of the determinant and nothing else. The
    // length l[row] stays valid, but the angles of that row with the other two become their
    // supplements.
    int d = math3d::Determinant_Int3(m);
    if (d < 0) {
      m[row] = Negated(m[row]);
      e[row] = Scaled(e[row], -1.0f);
      d = -d;
    }
    return d;
  }
  // The centring of an index-2 sublattice, by the first sum of rows that is divisible.
  char Centring() const {
    // Example: rows (0,1,1), (1,0,1), (1,1,0) have determinant 2. Rows 1 and 2 add up to (2,1,1),
    // which shares no factor, and all three to (2,2,2), which shares 2, so the answer is I.
    if (Non_Primitive(Sum(m[1], m[2]))) return 'A';
    if (Non_Primitive(Sum(Sum(m[0], m[1]), m[2]))) return 'I';
    if (Non_Primitive(Sum(m[0], m[1]))) return 'C';
    if (Non_Primitive(Sum(m[0], m[2]))) return 'B';
    // A blank means that no sum is divisible; Cubic and Three_Axes turn it into a failure.
    return ' ';
  }
  // Only lengths and angles are handed on, so the new cell gets the constructor's default frame C
  // and not the orientation of the axes in e.
  void Build(Cell_Type& cell) const {
    std::array<Vec3f, 3> u;
    for (int i = 0; i < 3; ++i) u[i] = Scaled(e[i], 1.0f / l[i]);
    Set_Cell_From_Parameters({l[0], l[1], l[2]},
                             {Arccos_Deg(Dot(u[1], u[2])), Arccos_Deg(Dot(u[0], u[2])), Arccos_Deg(Dot(u[0], u[1]))},
                             cell);
  }
};

struct Axes_View {
  // Held by reference: the search record must outlive the view.
  const Twofold_Search_Type& t;
  // Relies on Axis_Length[p] being the length of Cart_Axes[p]; otherwise the dot products are no
  // cosines.
  Vec3f Unit(int p) const { return Scaled(t.Cart_Axes[p], 1.0f / t.Axis_Length[p]); }
  // Lies between 0 and 180 degrees and depends on which way each axis happens to point, so the
  // same pair of lines may give 45 or 135, 60 or 120.
  float Angle(int p, int q) const { return Arccos_Deg(Dot(Unit(p), Unit(q))); }
  Vec3f Lattice_Vector(const Vec3i& x) const {
    Vec3f w;
    for (int i = 0; i < 3; ++i)
      w[i] = float(x[0]) * t.Cart_A[i] + float(x[1]) * t.Cart_B[i] + float(x[2]) * t.Cart_C[i];
    return w;
  }
};

// Outcome of one crystal system: the message, whether it succeeded, whether to build the cell.
struct Outcome {
  // The defaults describe success, so a return with just a message means that the cell is to be
  // built.
  std::string message;
  bool ok = true;
  bool build = true;
  bool keep_message = false;  // leave the caller's message as it was
};

// Leaves the cell record untouched, but the message is still passed to the caller.
Outcome Failure(std::string text) { return {std::move(text), false, false, false}; }

// A determinant that no consistent set of axes gives (for instance 0, when axes of a
// hand-made record are coplanar).
Outcome Unexpected_Determinant(int d) {
  return Failure("Unexpected determinant of the transformation:" + system::Write_Format("(i3)", d));
}

// Looks for three mutually perpendicular axes of equal length, the cube edges. Cubic axes also run
// along face diagonals, and two of these with one edge are perpendicular too. The length test
// rejects that triple: in a primitive cell with edge 4 the lengths are 4 and 5.66, further apart
// than the default 0.2.
Outcome Cubic(const Axes_View& ax, Basis& basis, float t, float delta) {
  const auto& len = ax.t.Axis_Length;
  for (int i = 0; i < 7; ++i)
    for (int j = i + 1; j < 8; ++j)
      for (int k = j + 1; k < 9; ++k) {
        // Written as a negated "all within tolerance", so that an angle that is not a number
        // rejects the triple as well.
        if (!(std::abs(ax.Angle(i, j) - 90.0f) < t && std::abs(ax.Angle(i, k) - 90.0f) < t &&
              std::abs(ax.Angle(j, k) - 90.0f) < t))
          continue;
        if (!(std::abs(len[i] - len[j]) < delta && std::abs(len[i] - len[k]) < delta &&
              std::abs(len[j] - len[k]) < delta))
          continue;
        const int p[3] = {i, j, k};
        for (int r = 0; r < 3; ++r) basis.Set(r, ax.t.Direct_Axes[p[r]], ax.t.Cart_Axes[p[r]], len[p[r]]);
        // The first triple that passes decides the result: every path from here returns.
        const int d = basis.Positive_Determinant(2);
        if (d == 1) return {"Cubic, Primitive cell"};
        if (d == 2) {
          switch (basis.Centring()) {
            case 'A': return {"Cubic, A-centred cell"};
            case 'I': return {"Cubic, I-centred cell"};
            case 'C': return {"Cubic, C-centred cell"};
            case 'B': return {"Cubic, B-centred cell"};
            default: return Unexpected_Determinant(d);
          }
        }
        // A face-centred cell has four lattice points; any determinant from 3 up is reported as F.
        if (d >= 3) return {"Cubic, F-centred cell"};
        return Unexpected_Determinant(d);
      }
  return Failure("Pseudo-cubic but tolerance too small ... ");
}

// Takes two equally long axes at 120 degrees as a and b, then the axis perpendicular to both as c.
Outcome Hexagonal(const Axes_View& ax, Basis& basis, float t, float delta) {
  const auto& len = ax.t.Axis_Length;
  int pi = -1, pj = -1;
  // The inner break leaves only the j loop; the test on pi ends the outer one.
  for (int i = 0; i < 6 && pi < 0; ++i)
    for (int j = i + 1; j < 7; ++j)
      if (std::abs(ax.Angle(i, j) - 120.0f) < t && std::abs(len[i] - len[j]) < delta) {
        pi = i;
        pj = j;
        break;
      }
  // With no such pair the caller's message stays as it was, ok becomes false and the cell is not
  // built.
  if (pi < 0) return {"", false, false, true};
  int pk = -1;
  // The loop need not skip pi and pj: each makes an angle of about 0 with itself and fails the
  // test.
  for (int k = 0; k < 7; ++k)
    if (std::abs(ax.Angle(k, pi) - 90.0f) < t && std::abs(ax.Angle(k, pj) - 90.0f) < t) {
      pk = k;
      break;
    }
  if (pk < 0) return Failure("The c-axis of a hexagonal cell was not found!");
  const int p[3] = {pi, pj, pk};
  for (int r = 0; r < 3; ++r) basis.Set(r, ax.t.Direct_Axes[p[r]], ax.t.Cart_Axes[p[r]], len[p[r]]);
  const int d = basis.Positive_Determinant(2);
  if (d == 1) return {"Hexagonal, Primitive cell"};
  // A hexagonal lattice has no centring of its own (the rhombohedral one shows three axes,
  // not seven): the basis chosen is a supercell, so the result is not the conventional cell.
  if (d >= 2) return {"Hexagonal, centred cell? possible mistake", false, true};
  return Unexpected_Determinant(d);
}

// Four of the five axes lie in the plane perpendicular to c, in steps of 45 degrees: a, b and
// their two diagonals. Each pair at 45 or 135 degrees joins an edge and a diagonal, and the
// shorter one is the edge.
Outcome Tetragonal(const Axes_View& ax, Basis& basis, float t) {
  const auto& len = ax.t.Axis_Length;
  bool in_pair[5] = {};
  int pa = -1, pb = -1;
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 5; ++j) {
      const float angle = ax.Angle(i, j);
      if (!(std::abs(angle - 45.0f) < t || std::abs(angle - 135.0f) < t)) continue;
      in_pair[i] = in_pair[j] = true;
      const int shorter = len[i] <= len[j] ? i : j;
      // The first pair fixes a, and each later one overwrites b. With the axes stored as a, b,
      // a+b, a-b the pairs give a, a, b, b, so pb passes through a and ends at b.
      if (pa < 0) pa = shorter;
      else pb = shorter;
    }
  // The c axis is perpendicular to the other four, so it is the one left out of all pairs.
  int pc = -1;
  for (int q = 0; q < 5 && pc < 0; ++q)
    if (!in_pair[q]) pc = q;
  if (pa < 0 || pb < 0) return Failure("Basis vectors a-b not found!");
  if (pc < 0) return Failure("The c-axis of a tetragonal cell was not found!");
  const int p[3] = {pa, pb, pc};
  for (int r = 0; r < 3; ++r) basis.Set(r, ax.t.Direct_Axes[p[r]], ax.t.Cart_Axes[p[r]], len[p[r]]);
  const int d = basis.Positive_Determinant(2);
  if (d == 1) return {"Tetragonal, Primitive cell"};
  // No row sums are tested: with the shorter in-plane axes as a and b, a tetragonal lattice is
  // either primitive or body-centred.
  if (d == 2) return {"Tetragonal, I-centred cell"};
  if (d >= 3) return Failure("Error in tetragonal cell");
  return Unexpected_Determinant(d);
}

// Three perpendicular axes make an orthorhombic cell, with a the shortest and c the longest.
// Otherwise they are tried as the axes in the hexagonal plane of a trigonal lattice.
Outcome Three_Axes(const Axes_View& ax, Basis& basis, float t, float s_bound) {
  const auto& len = ax.t.Axis_Length;
  int pa = 0, pc = 0;
  for (int q = 1; q < 3; ++q) {
    if (len[q] < len[pa]) pa = q;
    if (len[q] > len[pc]) pc = q;
  }
  if (pa == pc) pc = 2;  // all three of one length: stored order
  // The three indices add up to 3, which gives the remaining one: lengths 5, 7, 6 give pa = 0, pc
  // = 1 and pb = 2.
  const int pb = 3 - pa - pc;
  const int p[3] = {pa, pb, pc};
  for (int r = 0; r < 3; ++r) basis.Set(r, ax.t.Direct_Axes[p[r]], ax.t.Cart_Axes[p[r]], len[p[r]]);

  const Vec3f ua = ax.Unit(pa), ub = ax.Unit(pb), uc = ax.Unit(pc);
  if (std::abs(Dot(ub, uc)) < s_bound && std::abs(Dot(ua, uc)) < s_bound && std::abs(Dot(ua, ub)) < s_bound) {
    const int d = basis.Positive_Determinant(2);
    if (d == 1) return {"Orthorhombic, Primitive cell"};
    if (d == 2) {
      switch (basis.Centring()) {
        case 'A': return {"Orthorhombic, A-centred cell"};
        case 'I': return {"Orthorhombic, I-centred cell"};
        case 'C': return {"Orthorhombic, C-centred cell"};
        case 'B': return {"Orthorhombic, B-centred cell"};
        default: return Unexpected_Determinant(d);
      }
    }
    if (d >= 3) return {"Orthorhombic, F-centred cell"};
    return Unexpected_Determinant(d);
  }

  // Trigonal: the three axes lie in the hexagonal plane, at 120 (or 60) degrees.
  const char* const failed = "Trigonal/Rhombohedral test failed! Supply only one two-fold axis";
  // Entry q is the angle between the two axes other than the q-th of pa, pb, pc; first and second
  // below list the same pairs.
  const float theta[3] = {ax.Angle(pb, pc), ax.Angle(pa, pc), ax.Angle(pa, pb)};
  int k = -1;
  int s = 1;
  for (int q = 0; q < 3 && k < 0; ++q)
    if (std::abs(theta[q] - 120.0f) < t) k = q;
  if (k < 0) {
    // With only 60 degrees to be found, the second axis is turned over, which makes the angle 120.
    s = -1;
    for (int q = 0; q < 3 && k < 0; ++q)
      if (std::abs(theta[q] - 60.0f) < t) k = q;
  }
  if (k < 0) return Failure(failed);
  const int first[3] = {pb, pa, pa}, second[3] = {pc, pc, pb};
  const Vec3i& d1 = ax.t.Direct_Axes[first[k]];
  const Vec3i& d2 = ax.t.Direct_Axes[second[k]];
  const Vec3f e1 = ax.t.Cart_Axes[first[k]], e2 = Scaled(ax.t.Cart_Axes[second[k]], float(s));
  basis.Set(0, d1, e1, Norm(e1));
  // The sign goes into the indices and the vector alike, so that m and e describe the same basis
  // vector.
  basis.Set(1, {s * d2[0], s * d2[1], s * d2[2]}, e2, Norm(e2));
  const Vec3f u1 = Scaled(e1, 1.0f / basis.l[0]), u2 = Scaled(e2, 1.0f / basis.l[1]);
  bool found = false;
  // Searches small index triples for a lattice vector perpendicular to both in-plane axes, to
  // serve as c. Half the range is enough for kk, since a vector and its opposite span the same
  // line.
  for (int i = -3; i <= 3 && !found; ++i)
    for (int j = -3; j <= 3 && !found; ++j)
      for (int kk = 0; kk <= 3 && !found; ++kk) {
        const Vec3i x{i, j, kk};
        if (!math::Is_Coprime_Vector(x, 3)) continue;
        const Vec3f w = ax.Lattice_Vector(x);
        const Vec3f uw = Scaled(w, 1.0f / Norm(w));
        if (std::abs(Dot(u1, uw)) < s_bound && std::abs(Dot(u2, uw)) < s_bound) {
          basis.m[2] = x;
          found = true;
        }
      }
  if (!found) return Failure(failed);
  // Positive_Determinant is not used, because e[2] and l[2] are still unset: the sign is settled
  // on the indices first and the vector derived from them afterwards.
  int d = math3d::Determinant_Int3(basis.m);
  if (d < 0) {
    basis.m[2] = Negated(basis.m[2]);
    d = -d;
  }
  basis.e[2] = ax.Lattice_Vector(basis.m[2]);
  basis.l[2] = Norm(basis.e[2]);
  if (d == 1) return {"Primitive hexagonal cell"};
  if (d == 3) {
    // In the obverse setting (2a + b + c)/3 is a lattice point, so the indices of this sum share
    // the factor 3.
    const Vec3i x = Sum(Sum(Sum(basis.m[0], basis.m[0]), basis.m[1]), basis.m[2]);
    return {Non_Primitive(x) ? "Rhombohedral, obverse setting cell" : "Rhombohedral, reverse setting cell"};
  }
  return Unexpected_Determinant(d);
}

// The single axis becomes b, and a and c are the two shortest lattice vectors found perpendicular
// to it.
Outcome Monoclinic(const Axes_View& ax, Basis& basis, float s_bound) {
  const Vec3f e2 = ax.t.Cart_Axes[0];
  basis.Set(1, ax.t.Direct_Axes[0], e2, Norm(e2));
  const Vec3f ub = Scaled(e2, 1.0f / basis.l[1]);
  // Lattice vectors perpendicular to the axis, one per direction (at most 7 x 7 x 4 triples).
  std::array<Vec3i, 196> kept{};
  std::array<float, 196> kept_length{};
  int n = 0;
  for (int i = -3; i <= 3; ++i)
    for (int j = -3; j <= 3; ++j)
      for (int k = 0; k <= 3; ++k) {
        const Vec3i x{i, j, k};
        if (!math::Is_Coprime_Vector(x, 3)) continue;
        const Vec3f w = ax.Lattice_Vector(x);
        const float lw = Norm(w);
        if (!(std::abs(Dot(ub, Scaled(w, 1.0f / lw))) < s_bound)) continue;
        bool repeat = false;
        // Two parallel vectors taken as a and c would give a zero determinant, so a direction
        // already kept is passed over.
        for (int q = 0; q < n && !repeat; ++q) repeat = math::Proportional_Integer_Vectors(x, kept[q], 3);
        if (repeat) continue;
        kept[n] = x;
        kept_length[n] = lw;
        ++n;
      }
  if (n < 2) return Failure("Basis vectors a-c of a monoclinic cell not found!");
  int first = 0;
  for (int q = 1; q < n; ++q)
    if (kept_length[q] < kept_length[first]) first = q;
  // Starts from an index other than `first`; the test for n < 2 above guarantees that there is
  // one.
  int third = first == 0 ? 1 : 0;
  for (int q = 0; q < n; ++q)
    if (q != first && kept_length[q] < kept_length[third]) third = q;
  basis.Set(0, kept[first], ax.Lattice_Vector(kept[first]), kept_length[first]);
  basis.Set(2, kept[third], ax.Lattice_Vector(kept[third]), kept_length[third]);
  // Row 1 is the one turned over, so a and c keep their signs for the test of beta that follows.
  const int d = basis.Positive_Determinant(1);
  // beta obtuse: turning b and c over keeps the determinant.
  if (Dot(basis.e[0], basis.e[2]) > 0) {
    // Reversing c alone would make the determinant negative again, so b goes with it; a beta of 80
    // degrees becomes 100.
    for (int r = 1; r < 3; ++r) {
      basis.m[r] = Negated(basis.m[r]);
      basis.e[r] = Scaled(basis.e[r], -1.0f);
    }
  }
  if (d == 1) return {"Monoclinic, primitive cell"};
  if (d == 2) {
    // B is not tested: (a + c)/2 would be a lattice vector shorter than c in the same plane, and
    // would have been chosen instead.
    if (Non_Primitive(Sum(basis.m[1], basis.m[2]))) return {"Monoclinic, A-centred cell"};
    if (Non_Primitive(Sum(Sum(basis.m[0], basis.m[1]), basis.m[2]))) return {"Monoclinic, I-centred cell"};
    if (Non_Primitive(Sum(basis.m[0], basis.m[1]))) return {"Monoclinic, C-centred cell"};
    return Unexpected_Determinant(d);
  }
  // The cell is built although ok is false, as for the centred hexagonal case.
  if (d >= 3) return {"Error in monoclinic cell", false, true};
  return Unexpected_Determinant(d);
}

}  // namespace

void Get_Conventional_Cell(const Twofold_Search_Type& twofold, Cell_Type& cell, Mat3i& m, std::string& message,
                           bool& ok, std::optional<float> length_tolerance) {
  // The identity stands when the number of axes is not handled, since no row is set then.
  m = Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  ok = true;
  const float t = twofold.Angle_Tol;
  // The cosine of 90 - t bounds the dot product of two unit vectors that are perpendicular within
  // t degrees: 0.052 for t = 3.
  const float s_bound = math::Cos_Deg(90.0f - t);
  // Only the cubic and hexagonal cases compare lengths, so the tolerance has no effect on the
  // others.
  const float delta = length_tolerance.value_or(0.2f);
  const Axes_View ax{twofold};
  Basis basis{m};
  Outcome out;
  switch (twofold.N_Axes) {
    case 9: out = Cubic(ax, basis, t, delta); break;
    case 7: out = Hexagonal(ax, basis, t, delta); break;
    case 5: out = Tetragonal(ax, basis, t); break;
    case 3: out = Three_Axes(ax, basis, t, s_bound); break;
    case 1: out = Monoclinic(ax, basis, s_bound); break;
    default: out = Failure("Wrong number of two-fold axes! " + system::Write_Format("(i3)", twofold.N_Axes));
  }
  if (!out.keep_message) message = out.message;
  ok = out.ok;
  // Comes last because it needs the final signs of the rows. Its own errors go to
  // Metrics_Error_State and do not change ok, so a caller has both to look at.
  if (out.build) basis.Build(cell);
}

}  // namespace quellix::metrics
