// Consistency of a Hermann-Mauguin symbol with the group built from it.
//
// A symbol names, per symmetry direction, a rotation or screw axis (n, n_m), a rotoinversion
// (-n) and/or a plane (m, a, b, c, n, d). The built operators stand for the symbol when they
// close into a group, that group holds every named element and the named elements generate its
// whole point group. An element is recognised by its geometric part, which is independent of
// the origin: the screw part w = (1/n) sum_k R^k t of a rotation, the glide part g = (t + R t)/2
// of a reflection. Adding a lattice translation L to t changes them by P L, with P the projector
// sum_k R^k / n (respectively (I + R)/2); since n P L is itself a lattice vector on the axis (or
// plane), the residues L in {0..n-1}^3 cover every coset representative.
#include "spacegroups/hm_symbol_check.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quellix::spacegroups {

namespace {

constexpr double Tolerance = 1e-4;

struct Operator {
  Mat3i R{};
  Vec3d t{};
};

bool Integral(const Vec3d& v) {
  for (double x : v) {
    // The nearest whole number, by a cast (the numbers here are small): no call into libm.
    const double nearest = static_cast<double>(static_cast<long long>(x + (x >= 0 ? 0.5 : -0.5)));
    if (std::fabs(x - nearest) > Tolerance) return false;
  }
  return true;
}

Vec3d Times(const Mat3i& m, const Vec3d& v) {
  Vec3d out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i] += m[i][j] * v[j];
  return out;
}

Vec3i Times(const Mat3i& m, const Vec3i& v) {
  Vec3i out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i] += m[i][j] * v[j];
  return out;
}

Mat3i Times(const Mat3i& a, const Mat3i& b) {
  Mat3i out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) out[i][j] += a[i][k] * b[k][j];
  return out;
}

Mat3i Negated(Mat3i m) {
  for (auto& row : m)
    for (int& x : row) x = -x;
  return m;
}

constexpr Mat3i Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

int Determinant(const Mat3i& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Order of a proper crystallographic rotation from its trace; 0 for anything else.
int Proper_Order(const Mat3i& m) {
  if (Determinant(m) != 1) return 0;
  switch (m[0][0] + m[1][1] + m[2][2]) {
    case 3: return 1;
    case -1: return 2;
    case 0: return 3;
    case 1: return 4;
    case 2: return 6;
    default: return 0;
  }
}

// The rotation turns counter-clockwise about u: det[u, v, R v] > 0 for a v off the axis.
bool Positive_Sense(const Mat3i& r, const Vec3i& u) {
  for (int k = 0; k < 3; ++k) {
    Vec3i v{};
    v[k] = 1;
    const Vec3i w = Times(r, v);
    const int d =
        u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
    if (d != 0) return d > 0;
  }
  return false;
}

// A symmetry direction: the axis (or plane normal) u and, for the diagonal glides n and d, two
// lattice vectors spanning the plane normal to u (zero when no such glide is defined there).
struct Direction {
  Vec3i u;
  Vec3i v1{};
  Vec3i v2{};
};

// The directions of position `position` (0..2) of the symbol in a crystal system, with their
// equivalents under the principal axis (one of them carries each named element).
std::vector<Direction> Directions_Of(int crystal_system, int position) {
  const Vec3i a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};
  switch (crystal_system) {
    case 1:
    case 2:
    case 3: {
      const Vec3i axes[3] = {a, b, c};
      return {{axes[position], axes[(position + 1) % 3], axes[(position + 2) % 3]}};
    }
    case 4:
      if (position == 0) return {{c, a, b}};
      if (position == 1) return {{a, b, c}, {b, c, a}};
      return {{{1, 1, 0}, {1, -1, 0}, c}, {{1, -1, 0}, {1, 1, 0}, c}};
    case 5:
    case 6:
      if (position == 0) return {{c, a, b}};
      if (position == 1) return {{a}, {b}, {{1, 1, 0}}};
      return {{{1, -1, 0}}, {{1, 2, 0}}, {{2, 1, 0}}};
    default:
      if (position == 0) return {{a, b, c}, {b, c, a}, {c, a, b}};
      if (position == 1) return {{{1, 1, 1}}};
      return {{{1, 1, 0}, {1, -1, 0}, c}, {{1, -1, 0}, {1, 1, 0}, c}, {{0, 1, 1}, {0, 1, -1}, a},
              {{0, 1, -1}, {0, 1, 1}, a}, {{1, 0, 1}, {1, 0, -1}, b}, {{1, 0, -1}, {1, 0, 1}, b}};
  }
}

// One symmetry direction of a symbol read as elements: [-]n[m][/letter] or a plane letter.
struct Word {
  bool bar = false;
  int order = 0;  // 0: no axis
  int screw = 0;
  char plane = 0;  // 0: no plane
};

bool Is_Plane(char ch) { return ch == 'A' || ch == 'B' || ch == 'C' || ch == 'D' || ch == 'M' || ch == 'N'; }
bool Is_Order(int n) { return n == 1 || n == 2 || n == 3 || n == 4 || n == 6; }

bool Read_Word(const std::array<char, 4>& text, Word& word) {
  int n = 4;
  while (n > 0 && text[n - 1] == ' ') --n;
  int p = 0;
  auto digit = [&](int q) { return q < n && text[q] >= '0' && text[q] <= '9'; };
  if (p < n && text[p] == '-') {
    word.bar = true;
    ++p;
  }
  if (digit(p)) {
    word.order = text[p++] - '0';
    if (!Is_Order(word.order)) return false;
    if (digit(p)) {
      word.screw = text[p++] - '0';
      if (word.bar || word.screw < 1 || word.screw >= word.order) return false;
    }
  } else if (word.bar) {
    return false;
  }
  if (word.bar && word.order == 2) return false;  // -2 is written m
  if (p < n && text[p] == '/') {
    if (word.bar || word.order < 2) return false;
    ++p;
    if (p >= n || !Is_Plane(text[p])) return false;
    word.plane = text[p++];
  } else if (p < n && word.order == 0 && Is_Plane(text[p])) {
    word.plane = text[p++];
  }
  return p == n;
}

// The group: the reduced operators with their centring copies.
using Group = std::vector<Operator>;

// The shortest lattice translation along u: u itself or, in a centred lattice, u/2 or u/3
// (the screw of 21 along [110] of a C cell is (1/4,1/4,0)).
Vec3d Shortest_Translation_Along(const Vec3i& u, std::span<const Vec3f> centrings) {
  for (int parts : {3, 2})
    for (const Vec3f& c : centrings.subspan(1)) {
      const Vec3d r = {c[0] - u[0] / double(parts), c[1] - u[1] / double(parts), c[2] - u[2] / double(parts)};
      if (Integral(r)) return {u[0] / double(parts), u[1] / double(parts), u[2] / double(parts)};
    }
  return {double(u[0]), double(u[1]), double(u[2])};
}

// A proper rotation n about u (positive sense for n > 2) whose screw part is m/n of the
// shortest lattice translation `step` along u.
const Operator* Find_Rotation(const Group& group, const Vec3i& u, const Vec3d& step, int n, int m) {
  for (const Operator& op : group) {
    if (Proper_Order(op.R) != n || Times(op.R, u) != u) continue;
    if (n > 2 && !Positive_Sense(op.R, u)) continue;
    Mat3i power = Identity;
    std::array<std::array<double, 3>, 3> p{};
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) p[i][j] += power[i][j] / static_cast<double>(n);
      power = Times(op.R, power);
    }
    Vec3d w{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) w[i] += p[i][j] * op.t[j];
    for (int i = 0; i < 3; ++i) w[i] -= static_cast<double>(m) / n * step[i];
    for (int l1 = 0; l1 < n; ++l1)
      for (int l2 = 0; l2 < n; ++l2)
        for (int l3 = 0; l3 < n; ++l3) {
          Vec3d d = w;
          for (int i = 0; i < 3; ++i) d[i] -= p[i][0] * l1 + p[i][1] * l2 + p[i][2] * l3;
          if (Integral(d)) return &op;
        }
  }
  return nullptr;
}

// A rotoinversion -n about u (the inversion for n = 1).
const Operator* Find_Rotoinversion(const Group& group, const Vec3i& u, int n) {
  for (const Operator& op : group) {
    const Mat3i proper = Negated(op.R);
    if (Proper_Order(proper) != n) continue;
    if (n == 1 || Times(proper, u) == u) return &op;
  }
  return nullptr;
}

// A mirror or glide plane normal to d.u with the glide of the letter.
const Operator* Find_Plane(const Group& group, const Direction& d, char letter) {
  std::vector<Vec3d> glides;
  auto combination = [&](double f1, double f2) {
    Vec3d g{};
    for (int i = 0; i < 3; ++i) g[i] = f1 * d.v1[i] + f2 * d.v2[i];
    return g;
  };
  const bool diagonal_known = d.v1 != Vec3i{} && d.v2 != Vec3i{};
  switch (letter) {
    case 'M': glides.push_back({0, 0, 0}); break;
    case 'A': glides.push_back({0.5, 0, 0}); break;
    case 'B': glides.push_back({0, 0.5, 0}); break;
    case 'C': glides.push_back({0, 0, 0.5}); break;
    case 'N':
      if (diagonal_known) glides.push_back(combination(0.5, 0.5));
      break;
    case 'D':
      if (diagonal_known) {
        glides.push_back(combination(0.25, 0.25));
        glides.push_back(combination(0.25, -0.25));
      }
      break;
    default: break;
  }
  const Vec3i minus_u = {-d.u[0], -d.u[1], -d.u[2]};
  for (const Operator& op : group) {
    if (Determinant(op.R) != -1 || op.R[0][0] + op.R[1][1] + op.R[2][2] != 1) continue;
    if (Times(op.R, d.u) != minus_u) continue;
    std::array<std::array<double, 3>, 3> q{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q[i][j] = ((i == j ? 1 : 0) + op.R[i][j]) / 2.0;
    const Vec3d half = Times(op.R, op.t);
    for (const Vec3d& g0 : glides) {
      // The glide must lie in the plane.
      const Vec3d image = Times(op.R, g0);
      bool in_plane = true;
      for (int i = 0; i < 3; ++i)
        if (std::fabs(image[i] - g0[i]) > Tolerance) in_plane = false;
      if (!in_plane) continue;
      for (int l1 = 0; l1 < 2; ++l1)
        for (int l2 = 0; l2 < 2; ++l2)
          for (int l3 = 0; l3 < 2; ++l3) {
            Vec3d r{};
            for (int i = 0; i < 3; ++i)
              r[i] = (op.t[i] + half[i]) / 2.0 - g0[i] - (q[i][0] * l1 + q[i][1] * l2 + q[i][2] * l3);
            if (Integral(r)) return &op;
          }
    }
  }
  return nullptr;
}

// Translation difference d is a lattice translation of the centring vectors.
bool Is_Lattice_Vector(const Vec3d& d, std::span<const Vec3f> centrings) {
  for (const Vec3f& c : centrings) {
    const Vec3d r = {d[0] - c[0], d[1] - c[1], d[2] - c[2]};
    if (Integral(r)) return true;
  }
  return false;
}

// The base-3 code (0 to 19682) of a rotation whose entries are -1, 0 or 1; -1 for any other.
int Rotation_Code(const Mat3i& m) {
  int code = 0;
  for (const auto& row : m)
    for (const int x : row) {
      if (x < -1 || x > 1) return -1;
      code = 3 * code + x + 1;
    }
  return code;
}

// Number of rotations generated by the given ones (more than 48 means no point group).
std::size_t Generated_Order(std::vector<Mat3i> rotations) {
  std::vector<Mat3i> group{Identity};
  group.reserve(50);
  // Membership by the base-3 code of a rotation with entries -1, 0, 1; searched for any other.
  std::bitset<19683> member;
  const auto add = [&](const Mat3i& r) {
    const int c = Rotation_Code(r);
    if (c >= 0) {
      if (member.test(c)) return;
      member.set(c);
    } else if (std::find(group.begin(), group.end(), r) != group.end()) {
      return;
    }
    group.push_back(r);
  };
  member.set(Rotation_Code(Identity));
  for (const Mat3i& r : rotations) add(r);
  for (std::size_t i = 0; i < group.size() && group.size() <= 48; ++i)
    for (std::size_t j = 0; j < group.size() && group.size() <= 48; ++j) add(Times(group[i], group[j]));
  return group.size();
}

bool Order_Fits_System(std::size_t order, int crystal_system) {
  switch (crystal_system) {
    case 1: return order == 1 || order == 2;
    case 2: return order == 2 || order == 4;
    case 3: return order == 4 || order == 8;
    case 4: return order == 4 || order == 8 || order == 16;
    case 5: return order == 3 || order == 6 || order == 12;
    case 6: return order == 6 || order == 12 || order == 24;
    case 7: return order == 12 || order == 24 || order == 48;
    default: return false;
  }
}

}  // namespace

bool HM_Symbol_Names_Group(const HM_Direction_Table& directions, int crystal_system, int count,
                           std::span<const Symmetry_Operator_Type> ops, bool centric,
                           std::span<const Vec3f> centrings) {
  if (count < 1 || count > std::ssize(ops) || centrings.empty()) return false;

  // The coset representatives: reduced operators and their products with the inversion.
  std::vector<Operator> reps;
  for (int k = 0; k < count; ++k) {
    Operator op{ops[k].Rotation, {ops[k].Translation[0], ops[k].Translation[1], ops[k].Translation[2]}};
    reps.push_back(op);
    if (centric) reps.push_back({Negated(op.R), {-op.t[0], -op.t[1], -op.t[2]}});
  }
  for (std::size_t i = 0; i < reps.size(); ++i)
    for (std::size_t j = i + 1; j < reps.size(); ++j)
      if (reps[i].R == reps[j].R) return false;
  if (!Order_Fits_System(reps.size(), crystal_system)) return false;

  // The centring lattice is kept by every rotation, and the representatives close.
  for (const Operator& a : reps)
    for (const Vec3f& c : centrings)
      if (!Is_Lattice_Vector(Times(a.R, Vec3d{c[0], c[1], c[2]}), centrings)) return false;
  // The representatives by the base-3 codes of their rotations (entries -1, 0, 1), in a table
  // kept between calls and cleared again on the way out: a product's partner is looked up, not
  // searched.
  thread_local std::array<std::int16_t, 19683> place_of = [] {
    std::array<std::int16_t, 19683> a{};
    a.fill(-1);
    return a;
  }();
  struct Clear_Places {
    std::array<std::int16_t, 19683>& places;
    std::vector<int> codes;
    ~Clear_Places() {
      for (const int c : codes) places[c] = -1;
    }
  } clear{place_of, {}};
  bool coded = true;
  for (std::size_t i = 0; i < reps.size() && coded; ++i) {
    const int c = Rotation_Code(reps[i].R);
    if (c < 0) {
      coded = false;
      break;
    }
    place_of[c] = static_cast<std::int16_t>(i);
    clear.codes.push_back(c);
  }
  for (const Operator& a : reps)
    for (const Operator& b : reps) {
      const Mat3i r = Times(a.R, b.R);
      std::vector<Operator>::const_iterator s = reps.end();
      if (coded) {
        const int c = Rotation_Code(r);
        if (c >= 0 && place_of[c] >= 0) s = reps.begin() + place_of[c];
      } else {
        s = std::find_if(reps.begin(), reps.end(), [&](const Operator& o) { return o.R == r; });
      }
      if (s == reps.end()) return false;
      Vec3d d = Times(a.R, b.t);
      for (int i = 0; i < 3; ++i) d[i] += a.t[i] - s->t[i];
      if (!Is_Lattice_Vector(d, centrings)) return false;
    }

  Group group;
  for (const Operator& op : reps)
    for (const Vec3f& c : centrings) group.push_back({op.R, {op.t[0] + c[0], op.t[1] + c[1], op.t[2] + c[2]}});

  // Every named element is present; their rotations generate the point group.
  std::vector<Mat3i> named;
  for (int position = 0; position < 3; ++position) {
    Word word;
    if (!Read_Word(directions[position], word)) return false;
    const std::vector<Direction> candidates = Directions_Of(crystal_system, position);
    if (word.order >= 2 || word.bar) {
      const Operator* found = nullptr;
      for (const Direction& d : candidates) {
        found = word.bar
                    ? Find_Rotoinversion(group, d.u, word.order)
                    : Find_Rotation(group, d.u, Shortest_Translation_Along(d.u, centrings), word.order, word.screw);
        if (found) break;
      }
      if (!found) return false;
      named.push_back(found->R);
    }
    if (word.plane) {
      // A glide letter stands for planes that are no mirrors: where a mirror of the same
      // orientation exists (a glide and a mirror differing by a centring), m is written.
      const Operator* found = nullptr;
      for (const Direction& d : candidates) {
        found = Find_Plane(group, d, word.plane);
        if (found && word.plane != 'M' && Find_Plane(group, d, 'M')) found = nullptr;
        if (found) break;
      }
      if (!found) return false;
      named.push_back(found->R);
    }
  }
  return Generated_Order(named) == reps.size();
}

}  // namespace quellix::spacegroups
