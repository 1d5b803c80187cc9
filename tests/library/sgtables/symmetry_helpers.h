// Test-side symmetry arithmetic: operator triplets in 24ths, closure of generators, orbits,
// and the independent oracles (gemmi's Hall-symbol parser, spglib's group identification).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gemmi/symmetry.hpp>

#include <spglib.h>

namespace sgtest {

// Translations are kept in 24ths of a cell edge, enough for every fraction of the tables.
inline constexpr int DEN = 24;

inline int mod_den(int t) { return ((t % DEN) + DEN) % DEN; }

// An affine operator x' = R x + t/24; for a triplet with free letters R holds their
// coefficients (it need not be invertible).
struct Op {
  std::array<std::array<int, 3>, 3> rot{};
  std::array<int, 3> tran{};
  bool operator==(const Op&) const = default;
  auto operator<=>(const Op&) const = default;
};

inline Op identity() {
  Op op;
  for (int i = 0; i < 3; ++i) op.rot[i][i] = 1;
  return op;
}

inline Op wrapped(Op op) {
  for (int& t : op.tran) t = mod_den(t);
  return op;
}

inline Op compose(const Op& a, const Op& b) {  // a after b
  Op c;
  for (int i = 0; i < 3; ++i) {
    c.tran[i] = a.tran[i];
    for (int j = 0; j < 3; ++j) {
      c.tran[i] += a.rot[i][j] * b.tran[j];
      for (int k = 0; k < 3; ++k) c.rot[i][j] += a.rot[i][k] * b.rot[k][j];
    }
  }
  return c;
}

inline int det(const std::array<std::array<int, 3>, 3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Parses one component: signed sum of terms in x, y, z (integer factor allowed before the
// letter) and fractions or integers. Returns false on any other character.
inline bool parse_component(std::string_view s, std::array<int, 3>& coef, int& tran) {
  coef = {0, 0, 0};
  tran = 0;
  std::size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    int sign = 1;
    if (s[i] == '+' || s[i] == '-') {
      sign = s[i] == '-' ? -1 : 1;
      ++i;
    } else if (any) {
      return false;
    }
    int num = -1;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num = (num < 0 ? 0 : num * 10) + (s[i++] - '0');
    if (i < s.size() && (s[i] == 'x' || s[i] == 'y' || s[i] == 'z')) {
      coef[s[i] - 'x'] += sign * (num < 0 ? 1 : num);
      ++i;
    } else if (num >= 0) {
      int den = 1;
      if (i < s.size() && s[i] == '/') {
        ++i;
        den = 0;
        bool digits = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') den = den * 10 + (s[i++] - '0'), digits = true;
        if (!digits || den == 0 || (num * DEN) % den != 0) return false;
      }
      tran += sign * num * DEN / den;
    } else {
      return false;
    }
    any = true;
  }
  return any;
}

// Parses "a,b,c" (blanks ignored) into an operator; false when malformed.
inline bool parse_triplet(std::string_view text, Op& op) {
  std::string s;
  for (char c : text)
    if (c != ' ') s += c;
  std::size_t c1 = s.find(','), c2 = c1 == std::string::npos ? c1 : s.find(',', c1 + 1);
  if (c2 == std::string::npos || s.find(',', c2 + 1) != std::string::npos) return false;
  std::string_view v(s);
  std::string_view parts[3] = {v.substr(0, c1), v.substr(c1 + 1, c2 - c1 - 1), v.substr(c2 + 1)};
  for (int i = 0; i < 3; ++i) {
    std::array<int, 3> coef;
    if (!parse_component(parts[i], coef, op.tran[i])) return false;
    op.rot[i] = coef;
  }
  return true;
}

// The closure of the generators under composition, translations reduced modulo 1; stops at
// `limit` operators (a sign of generators that do not close).
inline std::vector<Op> close_group(const std::vector<Op>& generators, std::size_t limit = 400) {
  std::vector<Op> group{identity()};
  for (const Op& g : generators) {
    Op w = wrapped(g);
    if (std::find(group.begin(), group.end(), w) == group.end()) group.push_back(w);
  }
  for (std::size_t i = 0; i < group.size() && group.size() <= limit; ++i)
    for (std::size_t j = 0; j < group.size() && group.size() <= limit; ++j) {
      Op p = wrapped(compose(group[i], group[j]));
      if (std::find(group.begin(), group.end(), p) == group.end()) group.push_back(p);
    }
  std::sort(group.begin(), group.end());
  return group;
}

// The distinct centring vectors (pure translations) of a closed group, in 24ths.
inline std::vector<std::array<int, 3>> centrings(const std::vector<Op>& group) {
  std::vector<std::array<int, 3>> out;
  for (const Op& op : group)
    if (op.rot == identity().rot) out.push_back(op.tran);
  return out;
}

// Image of a point in double precision.
inline std::array<double, 3> apply(const Op& op, const std::array<double, 3>& p) {
  std::array<double, 3> q{};
  for (int i = 0; i < 3; ++i) {
    q[i] = op.tran[i] / double(DEN);
    for (int j = 0; j < 3; ++j) q[i] += op.rot[i][j] * p[j];
  }
  return q;
}

// True when a and b differ by an integer vector (within a tolerance).
inline bool same_mod_lattice(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol = 1e-7) {
  for (int i = 0; i < 3; ++i) {
    double d = a[i] - b[i];
    if (std::fabs(d - std::round(d)) > tol) return false;
  }
  return true;
}

// Number of operators of the closed group (centring included) leaving p fixed modulo Z^3.
inline int stabilizer_order(const std::vector<Op>& group, const std::array<double, 3>& p) {
  int n = 0;
  for (const Op& op : group)
    if (same_mod_lattice(apply(op, p), p)) ++n;
  return n;
}

// The full operator list (centring included) that gemmi derives from a Hall symbol.
inline std::vector<Op> group_from_hall(const std::string& hall) {
  gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
  std::vector<Op> out;
  for (const gemmi::Op& g : ops.all_ops_sorted()) {
    Op op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.rot[i][j] = g.rot[i][j] / (gemmi::Op::DEN);
      op.tran[i] = mod_den(g.tran[i] * DEN / gemmi::Op::DEN);
    }
    out.push_back(op);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// spglib's identification of the group type of an operator list, given a lattice compatible
// with it (cubic metric, or hexagonal / rhombohedral where the operators need one).
inline SpglibSpacegroupType identify(const std::vector<Op>& group, bool hexagonal, bool rhombohedral) {
  std::vector<int> rot(group.size() * 9);
  std::vector<double> tran(group.size() * 3);
  for (std::size_t n = 0; n < group.size(); ++n)
    for (int i = 0; i < 3; ++i) {
      tran[n * 3 + i] = group[n].tran[i] / double(DEN);
      for (int j = 0; j < 3; ++j) rot[n * 9 + i * 3 + j] = group[n].rot[i][j];
    }
  double lattice[3][3] = {{10, 0, 0}, {0, 10, 0}, {0, 0, 10}};  // basis vectors as columns
  if (hexagonal) {
    double hex[3][3] = {{10, -5, 0}, {0, 8.660254037844386, 0}, {0, 0, 12}};
    std::copy(&hex[0][0], &hex[0][0] + 9, &lattice[0][0]);
  } else if (rhombohedral) {
    // a = 10, alpha = 70 degrees: the three vectors as columns.
    const double ca = std::cos(70.0 * 3.14159265358979323846 / 180.0);
    const double sa = std::sqrt(1 - ca * ca);
    const double cx = (ca - ca * ca) / sa;
    const double cz = std::sqrt(1 - ca * ca - cx * cx);
    double rh[3][3] = {{10, 10 * ca, 10 * ca}, {0, 10 * sa, 10 * cx}, {0, 0, 10 * cz}};
    std::copy(&rh[0][0], &rh[0][0] + 9, &lattice[0][0]);
  }
  return spg_get_spacegroup_type_from_symmetry(reinterpret_cast<int(*)[3][3]>(rot.data()),
                                               reinterpret_cast<double(*)[3]>(tran.data()),
                                               static_cast<int>(group.size()), lattice, 1e-5);
}

}  // namespace sgtest
