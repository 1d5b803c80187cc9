// Distance, angle and torsion restraints of a phase as weighted residuals of the PDF fit.
#include "restraint_costs.h"

#include <algorithm>
#include <cmath>

#include "geometry/basic_measures.h"
#include "refinement_codes/restraints.h"
#include "spacegroups/operator_text.h"

namespace pelgrin {

namespace rc = quellix::refinement_codes;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

// Turns restraints on distances, angles and torsions into weighted terms of a least-squares fit.
// The distance and angle routines work in one of two passes: a non-empty f asks for residuals, an
// empty f asks for derivatives in fjac. In both passes atoms are first placed by their symmetry
// codes, lengths and angles then come from the metric tensor, and a restraint's row follows from
// its place in the range, so the two passes line up. Torsions give only a sum of squares. The
// restraint lists are shared state, and the calculated values are written back into them.
constexpr double Rad = 180.0 / 3.14159265358979323846;

// R is kept beside the position because the derivative pass needs it to carry a shift of the
// stored atom over to its moved image.
struct Moved {
  std::array<double, 3> x{};
  std::array<std::array<double, 3>, 3> R{};  // rotation of the code's operator
};

// The atom's position moved by a symmetry code: R x + t + T.
Moved Move(const quellix::atoms::Atom_Type& a, const std::string& code, const quellix::spacegroups::Spg_Type& g) {
  int number = 1;
  Vec3f t{};
  quellix::spacegroups::Parse_Symmetry_Code(code, number, t);
  // An operator number outside the list falls back to the first operator, but the translation
  // parsed from the code is still applied.
  if (number < 1 || number > static_cast<int>(g.Operators.size())) number = 1;
  const auto& op = g.Operators[number - 1];
  Moved m;
  for (int r = 0; r < 3; ++r) {
    double s = op.Translation[r] + t[r];
    for (int c = 0; c < 3; ++c) {
      m.R[r][c] = op.Rotation[r][c];
      s += op.Rotation[r][c] * a.X[c];
    }
    m.x[r] = s;
  }
  return m;
}

// Gives an atom that is not moved the same form as a moved one, with the identity as its rotation.
Moved Unmoved(const quellix::atoms::Atom_Type& a) {
  Moved m;
  for (int r = 0; r < 3; ++r) {
    m.x[r] = a.X[r];
    m.R[r][r] = 1.0;
  }
  return m;
}

// The product u.Gv of two vectors in cell fractions; with u = v it is the squared length. With
// g[0][0] = 25 and u = v = (0.1, 0, 0) it gives 0.25, a length of 0.5.
double Dot_G(const std::array<double, 3>& u, const std::array<double, 3>& v, const Mat3f& g) {
  double s = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s += u[r] * g[r][c] * v[c];
  return s;
}

std::array<double, 3> Minus(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// A sigma that cannot divide stands for a restraint that cannot weigh anything.
bool Usable(float sigma) { return sigma > 0.0f && std::isfinite(sigma); }

// Codes count from 1 and 0 or below means no parameter, so nothing is stored. Storage runs column
// by column: code 3, m = 10 and row 4 give element 24. Values are added, not assigned, because
// several coordinates may share one code and their contributions must sum.
void Jacobian_Add(std::span<float> fjac, int m, int row, int code, double value) {
  if (code <= 0 || m <= 0) return;
  const std::size_t at = static_cast<std::size_t>(code - 1) * m + row;
  if (at < fjac.size()) fjac[at] += static_cast<float>(value);
}

// Has to run before Jacobian_Add, which only accumulates. It also leaves a zero row for a
// restraint that is later skipped.
void Clear_Rows(std::span<float> fjac, int m, int row, int count) {
  if (m <= 0) return;
  const int n = static_cast<int>(fjac.size()) / m;
  for (int k = 0; k < n; ++k)
    for (int r = row; r < row + count && r < m; ++r) fjac[static_cast<std::size_t>(k) * m + r] = 0.0f;
}

}  // namespace

float Calc_Angle_Metric_Points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Mat3f& g) {
  const std::array<double, 3> u = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const std::array<double, 3> v = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  const double lu = std::sqrt(Dot_G(u, u, g)), lv = std::sqrt(Dot_G(v, v, g));
  if (lu < 1e-5 || lv < 1e-5) return 0.0f;
  // Rounding can push the cosine of a straight angle just past 1 in size, where acos gives NaN.
  const double c = std::clamp(Dot_G(u, v, g) / (lu * lv), -1.0, 1.0);
  return static_cast<float>(std::acos(c) * Rad);
}

void Distance_Restraints_Cost(int first, int last, int row, const quellix::metrics::Cell_Type& cell,
                              const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& group,
                              std::span<float> f, float* sum, std::span<float> fjac, int m) {
  auto& list = rc::Restraint_Lists.Dist_Restraints;
  if (sum) *sum = 0.0f;
  if (first > last) return;
  const bool residuals = !f.empty();
  if (!residuals) Clear_Rows(fjac, m, row, last - first + 1);
  for (int k = first; k <= last; ++k) {
    if (k < 0 || k > list.Last()) continue;
    auto& r = list[k];
    // The row comes from k and not from a running count, so a skipped restraint does not shift
    // those after it: first = 5 and row = 100 put k = 7 in row 102.
    const int rw = row + (k - first);
    const int i1 = r.Atoms[0], i2 = r.Atoms[1];
    if (i1 < 1 || i2 < 1 || i1 > atoms.Natoms || i2 > atoms.Natoms) continue;
    const auto& a1 = atoms.Atom[i1 - 1];
    const auto& a2 = atoms.Atom[i2 - 1];
    const Moved x1 = Unmoved(a1), x2 = Move(a2, r.Sym_Codes[0], group);
    const std::array<double, 3> delta = Minus(x2.x, x1.x);
    const double d = std::sqrt(std::max(Dot_G(delta, delta, cell.GD), 0.0));
    if (residuals) {
      // The calculated distance is stored even when sigma is unusable; only the residual then
      // becomes 0.
      r.Calc = static_cast<float>(d);
      // Target 1.54, distance 1.50 and sigma 0.02 give a residual of 2.
      const float res = Usable(r.Sigma) ? static_cast<float>((r.Target - d) / r.Sigma) : 0.0f;
      if (rw < static_cast<int>(f.size())) f[rw] = res;
      if (sum) *sum += res * res;
      continue;
    }
    // d(d)/dx = (GD delta) . (d delta / dx) / d; nothing is defined at d = 0.
    if (!(d > 0.0) || !Usable(r.Sigma)) continue;
    std::array<double, 3> gd{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) gd[a] += cell.GD[a][b] * delta[b];
    for (int c = 0; c < 3; ++c) {
      const std::size_t cc = c;
      // The residual is target minus calculated, hence the leading minus. The inner minus is there
      // because delta is x2 - x1, so a shift of the first atom acts on it in reverse.
      Jacobian_Add(fjac, m, rw, a1.X_Code[cc], -a1.X_Multiplier[cc] * (-gd[cc]) / d / r.Sigma);
      double along = 0;
      // Chain rule through the operator: a shift of the stored coordinate cc moves the image along
      // column cc of R. The translation is constant and drops out.
      for (int a = 0; a < 3; ++a) along += gd[a] * x2.R[a][cc];
      Jacobian_Add(fjac, m, rw, a2.X_Code[cc], -a2.X_Multiplier[cc] * along / d / r.Sigma);
    }
  }
}

// The second atom is the vertex. The first stays in place, and the two symmetry codes move the
// vertex and the third atom. The passes and row numbering are those of the distance routine.
void Angle_Restraints_Cost(int first, int last, int row, const quellix::metrics::Cell_Type& cell,
                           const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& group,
                           std::span<float> f, float* sum, std::span<float> fjac, int m) {
  auto& list = rc::Restraint_Lists.Angle_Restraints;
  if (sum) *sum = 0.0f;
  if (first > last) return;
  const bool residuals = !f.empty();
  if (!residuals) Clear_Rows(fjac, m, row, last - first + 1);
  const Mat3f& G = cell.GD;
  for (int k = first; k <= last; ++k) {
    if (k < 0 || k > list.Last()) continue;
    auto& r = list[k];
    const int rw = row + (k - first);
    const int i1 = r.Atoms[0], i2 = r.Atoms[1], i3 = r.Atoms[2];
    if (std::min({i1, i2, i3}) < 1 || std::max({i1, i2, i3}) > atoms.Natoms) continue;
    const auto& a1 = atoms.Atom[i1 - 1];
    const auto& a2 = atoms.Atom[i2 - 1];
    const auto& a3 = atoms.Atom[i3 - 1];
    const Moved x1 = Unmoved(a1), x2 = Move(a2, r.Sym_Codes[0], group), x3 = Move(a3, r.Sym_Codes[1], group);
    const std::array<double, 3> u = Minus(x1.x, x2.x), v = Minus(x3.x, x2.x);
    const double lu = std::sqrt(Dot_G(u, u, G)), lv = std::sqrt(Dot_G(v, v, G));
    const bool defined = lu >= 1e-5 && lv >= 1e-5;
    // An arm too short to have a direction gives an angle of 0, as in Calc_Angle_Metric_Points,
    // and the cosine of 1 agrees with it.
    const double c = defined ? std::clamp(Dot_G(u, v, G) / (lu * lv), -1.0, 1.0) : 1.0;
    const double theta = defined ? std::acos(c) * Rad : 0.0;
    if (residuals) {
      r.Calc = static_cast<float>(theta);
      const float res = Usable(r.Sigma) ? static_cast<float>((r.Target - theta) / r.Sigma) : 0.0f;
      if (rw < static_cast<int>(f.size())) f[rw] = res;
      if (sum) *sum += res * res;
      continue;
    }
    // d(theta)/du and d(theta)/dv of theta = acos(u.Gv / |u||v|), in degrees; nothing is
    // defined for a straight or degenerate angle.
    const double s = std::sqrt(std::max(1.0 - c * c, 0.0));
    // s is the sine of the angle and divides below, so angles at 0 or 180 degrees leave their
    // cleared row at zero.
    if (!defined || s < 1e-7 || !Usable(r.Sigma)) continue;
    std::array<double, 3> Gu{}, Gv{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        Gu[a] += G[a][b] * u[b];
        Gv[a] += G[a][b] * v[b];
      }
    std::array<double, 3> du{}, dv{};
    for (int a = 0; a < 3; ++a) {
      const std::size_t aa = a;
      // The bracket is the derivative of the cosine with respect to u; dividing by -s turns it
      // into that of the angle, and Rad brings it to degrees, the unit of target and sigma.
      du[aa] = -(Gv[aa] / (lu * lv) - c * Gu[aa] / (lu * lu)) / s * Rad;
      dv[aa] = -(Gu[aa] / (lu * lv) - c * Gv[aa] / (lv * lv)) / s * Rad;
    }
    for (int cc = 0; cc < 3; ++cc) {
      const std::size_t ci = cc;
      // u = x1 - x2, v = x3 - x2: x1 moves u, x2 moves both against, x3 moves v.
      Jacobian_Add(fjac, m, rw, a1.X_Code[ci], -a1.X_Multiplier[ci] * du[ci] / r.Sigma);
      double d2 = 0, d3 = 0;
      for (int a = 0; a < 3; ++a) {
        // The vertex is subtracted in both arms, so its derivative is minus the sum of the two,
        // taken through its own rotation.
        d2 -= (du[a] + dv[a]) * x2.R[a][ci];
        d3 += dv[a] * x3.R[a][ci];
      }
      Jacobian_Add(fjac, m, rw, a2.X_Code[ci], -a2.X_Multiplier[ci] * d2 / r.Sigma);
      Jacobian_Add(fjac, m, rw, a3.X_Code[ci], -a3.X_Multiplier[ci] * d3 / r.Sigma);
    }
  }
}

void Torsion_Restraints_Cost(const quellix::metrics::Cell_Type& cell, const quellix::atoms::Atom_List_Type& atoms,
                             const quellix::spacegroups::Spg_Type& group, float& sum) {
  sum = 0.0f;
  auto& list = rc::Restraint_Lists.Torsion_Restraints;
  for (int k = 1; k <= rc::Restraint_Lists.N_Torsion_Restr && k <= list.Last(); ++k) {
    auto& r = list[k];
    bool ok = true;
    for (int i : r.Atoms) ok = ok && i >= 1 && i <= atoms.Natoms;
    if (!ok) continue;
    Vec3f p[4];
    for (int q = 0; q < 4; ++q) {
      const auto& a = atoms.Atom[r.Atoms[q] - 1];
      // Sym_Codes has no entry for the first atom, so atom q uses code q - 1.
      const Moved x = q == 0 ? Unmoved(a) : Move(a, r.Sym_Codes[q - 1], group);
      for (int c = 0; c < 3; ++c) {
        double s = 0;
        // Calc_Torsion_Angle is given no cell, so the fractional positions are made Cartesian
        // first.
        for (int b = 0; b < 3; ++b) s += cell.Cr_Orth_cel[c][b] * x.x[b];
        p[q][c] = static_cast<float>(s);
      }
    }
    r.Calc = quellix::geometry::Calc_Torsion_Angle(p[0], p[1], p[2], p[3]);
    if (!Usable(r.Sigma)) continue;
    // Torsions are periodic: the difference is taken in [-180, 180).
    double diff = std::fmod(static_cast<double>(r.Target) - r.Calc + 180.0, 360.0);
    // fmod keeps the sign of its first argument, so a negative remainder is lifted into [0, 360)
    // before the shift back. Target 170 and calculated -170 give 520, then 160, then -20, not 340.
    if (diff < 0) diff += 360.0;
    diff -= 180.0;
    sum += static_cast<float>(diff * diff / (static_cast<double>(r.Sigma) * r.Sigma));
  }
}

}  // namespace pelgrin
