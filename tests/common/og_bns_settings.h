// Whether a change of setting relates the OG and the BNS description of a type-4 group of the
// magnetic database: the OG operators and lattice translations taken to the new setting must be
// operations of the BNS group, and the BNS ones taken back operations of the OG group.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "magnetic/magnetic_database.h"
#include "math/small_types.h"

namespace quellix::testing_support {

namespace og_bns_detail {

using Matrix = std::array<std::array<double, 3>, 3>;
using Vector = std::array<double, 3>;

struct Operation {
  Matrix R{};
  Vector t{};
  int reversal = 1;
};

inline Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

inline Vector Apply(const Matrix& a, const Vector& v) {
  Vector w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += a[i][k] * v[k];
  return w;
}

inline bool Inverse(const Matrix& a, Matrix& inv) {
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (std::fabs(det) < 1e-9) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / det;
    }
  return true;
}

inline bool Integral(double x) { return std::fabs(x - std::round(x)) < 1e-4; }

// One setting of the group: its listed operations and its lattice (basis translations and
// centrings, in the setting's own coordinates).
struct Setting {
  std::vector<Operation> operations;
  Matrix basis{};  // columns: the three basis translations
  Matrix basis_inverse{};
  std::vector<Vector> centrings;  // the null translation first
};

// v is a lattice translation: basis^-1 (v - c) integral for a centring c.
inline bool In_Lattice(const Setting& s, const Vector& v) {
  for (const Vector& c : s.centrings) {
    const Vector w = Apply(s.basis_inverse, Vector{v[0] - c[0], v[1] - c[1], v[2] - c[2]});
    if (Integral(w[0]) && Integral(w[1]) && Integral(w[2])) return true;
  }
  return false;
}

inline bool In_Group(const Setting& s, const Operation& op) {
  for (const Operation& listed : s.operations) {
    if (listed.reversal != op.reversal) continue;
    bool same = true;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) same = same && std::fabs(listed.R[i][j] - op.R[i][j]) < 1e-6;
    if (same && In_Lattice(s, Vector{op.t[0] - listed.t[0], op.t[1] - listed.t[1], op.t[2] - listed.t[2]})) return true;
  }
  return false;
}

inline Setting Setting_Of(const magnetic::Magnetic_Database_Tables& db, const magnetic::DB_Group& g, bool og) {
  const bool hexagonal = g.BNS_Parts[0] >= 143 && g.BNS_Parts[0] <= 194;
  Setting s;
  for (const magnetic::DB_Operator& op : og ? g.OG_Ops : g.BNS_Ops) {
    Operation o;
    const Mat3i& m = hexagonal ? db.Hex_Point_Op[op.Point - 1].Matrix : db.Point_Op[op.Point - 1].Matrix;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) o.R[i][j] = m[i][j];
      o.t[i] = static_cast<double>(op.Shift[i]) / op.Denom;
    }
    o.reversal = op.Reversal;
    s.operations.push_back(o);
  }
  const std::vector<magnetic::DB_Translation>& lattice = og ? g.OG_Lat : g.BNS_Lat;
  s.centrings.push_back(Vector{});
  for (std::size_t k = 0; k < lattice.size(); ++k) {
    Vector v{};
    for (int i = 0; i < 3; ++i) v[i] = static_cast<double>(lattice[k].Shift[i]) / lattice[k].Denom;
    if (k < 3) {
      for (int i = 0; i < 3; ++i) s.basis[i][k] = v[i];
    } else {
      s.centrings.push_back(v);
    }
  }
  Inverse(s.basis, s.basis_inverse);
  return s;
}

}  // namespace og_bns_detail

// Empty when the setting change of `rows` (the new basis vectors in terms of the OG ones) and
// `origin` (in OG coordinates) takes the OG description of group g onto its BNS description;
// otherwise what fails.
inline std::string OG_BNS_Mismatch(const magnetic::Magnetic_Database_Tables& db, const magnetic::DB_Group& g,
                                   const Mat3f& rows, const Vec3f& origin) {
  using namespace og_bns_detail;
  Matrix P{}, Pinv{};
  Vector p{};
  for (int i = 0; i < 3; ++i) {
    p[i] = origin[i];
    for (int j = 0; j < 3; ++j) P[i][j] = rows[j][i];  // the new basis vectors as columns
  }
  if (!Inverse(P, Pinv)) return "a singular matrix";
  const Setting og = Setting_Of(db, g, true), bns = Setting_Of(db, g, false);
  // x_BNS = P^-1 (x_OG - p): (W, w) becomes (P^-1 W P, P^-1 (w + W p - p)), and back.
  auto forward = [&](const Operation& o) {
    Operation n{Product(Pinv, Product(o.R, P)), {}, o.reversal};
    const Vector wp = Apply(o.R, p);
    n.t = Apply(Pinv, Vector{o.t[0] + wp[0] - p[0], o.t[1] + wp[1] - p[1], o.t[2] + wp[2] - p[2]});
    return n;
  };
  auto backward = [&](const Operation& o) {
    Operation n{Product(P, Product(o.R, Pinv)), {}, o.reversal};
    const Vector pt = Apply(P, o.t), wp = Apply(n.R, p);
    n.t = Vector{pt[0] + p[0] - wp[0], pt[1] + p[1] - wp[1], pt[2] + p[2] - wp[2]};
    return n;
  };
  for (std::size_t k = 0; k < og.operations.size(); ++k)
    if (!In_Group(bns, forward(og.operations[k]))) return "OG operator " + std::to_string(k + 1) + " is not in BNS";
  for (std::size_t k = 0; k < bns.operations.size(); ++k)
    if (!In_Group(og, backward(bns.operations[k]))) return "BNS operator " + std::to_string(k + 1) + " is not in OG";
  for (int k = 0; k < 3; ++k) {
    const Vector a{og.basis[0][k], og.basis[1][k], og.basis[2][k]};
    const Vector b{bns.basis[0][k], bns.basis[1][k], bns.basis[2][k]};
    if (!In_Lattice(bns, Apply(Pinv, a))) return "an OG lattice translation is not in BNS";
    if (!In_Lattice(og, Apply(P, b))) return "a BNS lattice translation is not in OG";
  }
  for (const Vector& c : og.centrings)
    if (!In_Lattice(bns, Apply(Pinv, c))) return "an OG centring is not in BNS";
  for (const Vector& c : bns.centrings)
    if (!In_Lattice(og, Apply(P, c))) return "a BNS centring is not in OG";
  return {};
}

}  // namespace quellix::testing_support
