// Seeded random structures in the tabulated settings whose centre of symmetry lies away from the
// origin, and gemmi's structure factors of them as the oracle: a cell whose metric the group
// keeps, atoms on general positions and on special ones (an inversion centre, a site on an axis
// or a mirror), isotropic and anisotropic displacements (betas averaged over the site's
// stabiliser), and the reflections of a box of indices without the lattice absences.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <gemmi/it92.hpp>
#include <gemmi/neutron92.hpp>
#include <gemmi/sfcalc.hpp>
#include <gemmi/small.hpp>
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"

namespace off_origin {

using Mat3 = std::array<std::array<double, 3>, 3>;

struct Site {
  std::string element;
  std::array<double, 3> x{};
  double occ = 1.0;
  double biso = 0.0;  // zero for an anisotropic site
  bool aniso = false;
  std::array<double, 6> beta{};  // b11 b22 b33 b12 b13 b23: Q = h beta h^T
  bool special = false;
};

struct Structure {
  std::string hall;
  gemmi::GroupOps ops;
  std::array<double, 3> lengths{}, angles{};
  std::vector<Site> sites;
};

// splitmix64: the same numbers on every platform.
struct Random {
  std::uint64_t state;
  double next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

inline Mat3 rotation_of(const gemmi::Op& op) {
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<double>(op.rot[i][j]) / gemmi::Op::DEN;
  return r;
}
inline std::array<double, 3> translation_of(const gemmi::Op& op) {
  return {static_cast<double>(op.tran[0]) / gemmi::Op::DEN, static_cast<double>(op.tran[1]) / gemmi::Op::DEN,
          static_cast<double>(op.tran[2]) / gemmi::Op::DEN};
}
inline std::array<double, 3> apply_op(const gemmi::Op& op, const std::array<double, 3>& x) {
  const Mat3 r = rotation_of(op);
  const std::array<double, 3> t = translation_of(op);
  std::array<double, 3> y{};
  for (int i = 0; i < 3; ++i) y[i] = r[i][0] * x[0] + r[i][1] * x[1] + r[i][2] * x[2] + t[i];
  return y;
}
inline bool same_modulo_one(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  for (int i = 0; i < 3; ++i) {
    const double d = a[i] - b[i];
    if (std::abs(d - std::round(d)) > 1e-9) return false;
  }
  return true;
}
inline bool is_identity_rotation(const Mat3& r, double sign = 1.0) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (r[i][j] != (i == j ? sign : 0.0)) return false;
  return true;
}

// Betas made invariant under the rotations R of the site's stabiliser: beta = mean R beta R^T.
inline std::array<double, 6> symmetrised_beta(const std::array<double, 6>& b, const std::vector<Mat3>& rotations) {
  const Mat3 m{{{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}}};
  Mat3 sum{};
  for (const Mat3& r : rotations)
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) sum[i][j] += r[i][k] * m[k][l] * r[j][l];
  const double n = static_cast<double>(rotations.size());
  return {sum[0][0] / n, sum[1][1] / n, sum[2][2] / n, sum[0][1] / n, sum[0][2] / n, sum[1][2] / n};
}

inline std::vector<Mat3> stabiliser(const gemmi::GroupOps& ops, const std::array<double, 3>& x) {
  std::vector<Mat3> out;
  for (const gemmi::Op& op : ops)
    if (same_modulo_one(apply_op(op, x), x)) out.push_back(rotation_of(op));
  return out;
}

inline std::array<double, 6> random_beta(Random& rng) {
  std::array<double, 6> b{};
  for (int i = 0; i < 3; ++i) b[i] = rng.in(0.003, 0.012);
  b[3] = rng.in(-0.3, 0.3) * std::sqrt(b[0] * b[1]);
  b[4] = rng.in(-0.3, 0.3) * std::sqrt(b[0] * b[2]);
  b[5] = rng.in(-0.3, 0.3) * std::sqrt(b[1] * b[2]);
  return b;
}

// A point that an operator other than the identity and the inversion keeps: the mean of the
// images of a random point under the powers of the operator, when that mean is truly fixed.
inline bool axis_or_mirror_site(const gemmi::GroupOps& ops, Random& rng, std::array<double, 3>& site) {
  std::vector<gemmi::Op> candidates;
  for (const gemmi::Op& op : ops) {
    const Mat3 r = rotation_of(op);
    if (!is_identity_rotation(r) && !is_identity_rotation(r, -1.0)) candidates.push_back(op);
  }
  for (int attempt = 0; attempt < 400 && !candidates.empty(); ++attempt) {
    const gemmi::Op& op = candidates[static_cast<std::size_t>(rng.next() * candidates.size()) % candidates.size()];
    const std::array<double, 3> start{rng.next(), rng.next(), rng.next()};
    std::array<double, 3> sum = start, y = start;
    int order = 1;
    Mat3 power = rotation_of(op);
    y = apply_op(op, y);
    while (!is_identity_rotation(power) && order < 6) {
      for (int i = 0; i < 3; ++i) sum[i] += y[i];
      y = apply_op(op, y);
      ++order;
      Mat3 next{};
      const Mat3 r = rotation_of(op);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int k = 0; k < 3; ++k) next[i][j] += r[i][k] * power[k][j];
      power = next;
    }
    for (double& v : sum) v /= order;
    if (same_modulo_one(apply_op(op, sum), sum)) {
      site = sum;
      return true;
    }
  }
  return false;
}

// The structure for a Hall symbol: a cell that the group's rotations keep (a random metric
// averaged over them), two general atoms (one isotropic, one anisotropic), an isotropic atom on
// an inversion centre and an anisotropic one on an axis or mirror.
inline Structure Random_Structure(const std::string& hall, std::uint64_t seed) {
  static const char* const elements[] = {"Fe", "O", "S", "Cl", "Na", "C", "N"};
  Random rng{seed};
  Structure s;
  s.hall = hall;
  s.ops = gemmi::symops_from_hall(hall.c_str());
  // Metric: G0 from random lengths and angles, averaged as R^T G0 R over the rotations.
  const double a = rng.in(5, 11), b = rng.in(5, 11), c = rng.in(5, 11);
  const double al = rng.in(80, 100) * M_PI / 180, be = rng.in(80, 100) * M_PI / 180, ga = rng.in(80, 100) * M_PI / 180;
  const Mat3 g0{{{a * a, a * b * std::cos(ga), a * c * std::cos(be)},
                 {a * b * std::cos(ga), b * b, b * c * std::cos(al)},
                 {a * c * std::cos(be), b * c * std::cos(al), c * c}}};
  Mat3 g{};
  for (const gemmi::Op& op : s.ops.sym_ops) {
    const Mat3 r = rotation_of(op);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) g[i][j] += r[k][i] * g0[k][l] * r[l][j] / s.ops.sym_ops.size();
  }
  // Rounded to single precision, as the library's cell holds them.
  auto single = [](double v) { return static_cast<double>(static_cast<float>(v)); };
  for (int i = 0; i < 3; ++i) s.lengths[i] = single(std::sqrt(g[i][i]));
  s.angles[0] = single(std::acos(g[1][2] / (s.lengths[1] * s.lengths[2])) * 180 / M_PI);
  s.angles[1] = single(std::acos(g[0][2] / (s.lengths[0] * s.lengths[2])) * 180 / M_PI);
  s.angles[2] = single(std::acos(g[0][1] / (s.lengths[0] * s.lengths[1])) * 180 / M_PI);
  for (double& v : s.angles)
    if (std::abs(v - std::round(v)) < 1e-4) v = std::round(v);
  auto element = [&] { return std::string(elements[static_cast<std::size_t>(rng.next() * 7) % 7]); };
  auto single3 = [&](std::array<double, 3> x) {
    for (double& v : x) v = single(v - std::floor(v));
    return x;
  };
  // Two general atoms.
  for (int n = 0; n < 2; ++n) {
    Site site;
    site.element = element();
    site.x = single3({rng.next(), rng.next(), rng.next()});
    site.occ = single(rng.in(0.4, 1.0));
    if (n == 0) {
      site.biso = single(rng.in(0.3, 1.5));
    } else {
      site.aniso = true;
      site.beta = random_beta(rng);
      for (double& v : site.beta) v = single(v);
    }
    s.sites.push_back(site);
  }
  // An atom on an inversion centre: half the translation of an inversion.
  for (const gemmi::Op& op : s.ops)
    if (is_identity_rotation(rotation_of(op), -1.0)) {
      Site site;
      site.element = element();
      const std::array<double, 3> t = translation_of(op);
      site.x = single3({t[0] / 2, t[1] / 2, t[2] / 2});
      site.occ = single(rng.in(0.4, 1.0));
      site.biso = single(rng.in(0.3, 1.5));
      site.special = true;
      s.sites.push_back(site);
      break;
    }
  // An anisotropic atom on an axis or a mirror, its betas kept by the site symmetry.
  std::array<double, 3> x{};
  if (axis_or_mirror_site(s.ops, rng, x)) {
    Site site;
    site.element = element();
    site.x = single3(x);
    site.occ = single(rng.in(0.4, 1.0));
    site.aniso = true;
    site.special = true;
    site.beta = symmetrised_beta(random_beta(rng), stabiliser(s.ops, site.x));
    for (double& v : site.beta) v = single(v);
    s.sites.push_back(site);
  }
  return s;
}

// The indices |h|, |k|, |l| <= n but 000 and, unless lattice_absent_too, those that the lattice
// centring extinguishes (a generated list never holds them); absences of glides and screws stay.
inline std::vector<std::array<int, 3>> Reflections(const Structure& s, int n = 4, bool lattice_absent_too = false) {
  std::vector<std::array<int, 3>> out;
  for (int h = -n; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        bool allowed = true;
        for (const auto& c : s.ops.cen_ops) allowed = allowed && (h * c[0] + k * c[1] + l * c[2]) % gemmi::Op::DEN == 0;
        if (allowed || lattice_absent_too) out.push_back({h, k, l});
      }
  return out;
}

// gemmi's F(h) of the whole cell: IT92 form factors for X-rays, Neutron92 lengths (10^-12 cm)
// for neutrons.
inline std::complex<double> Gemmi_F(const Structure& s, bool neutron, const std::array<int, 3>& hkl) {
  gemmi::UnitCell cell(s.lengths[0], s.lengths[1], s.lengths[2], s.angles[0], s.angles[1], s.angles[2]);
  for (const gemmi::Op& op : s.ops) {
    if (op == gemmi::Op::identity()) continue;
    cell.images.push_back(gemmi::FTransform(gemmi::Transform{gemmi::rot_as_mat33(op), gemmi::tran_as_vec3(op)}));
  }
  const double ar[3] = {cell.ar, cell.br, cell.cr};
  const int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  std::vector<gemmi::SmallStructure::Site> sites;
  for (const Site& in : s.sites) {
    gemmi::SmallStructure::Site site;
    site.element = gemmi::Element(in.element);
    site.fract = gemmi::Fractional(in.x[0], in.x[1], in.x[2]);
    site.occ = in.occ;
    site.u_iso = in.biso / (8 * M_PI * M_PI);
    if (in.aniso) {
      double u[6];
      for (int p = 0; p < 6; ++p) u[p] = in.beta[p] / (2 * M_PI * M_PI * ar[pairs[p][0]] * ar[pairs[p][1]]);
      site.aniso = {u[0], u[1], u[2], u[3], u[4], u[5]};
    }
    sites.push_back(site);
  }
  const gemmi::Miller m{{hkl[0], hkl[1], hkl[2]}};
  std::complex<double> f = 0.0;
  if (neutron) {
    gemmi::StructureFactorCalculator<gemmi::Neutron92<double>> calc(cell);
    calc.set_stol2_and_scattering_factors(m);
    for (const auto& site : sites) f += calc.calculate_sf_from_atom(site.fract, site, m);
    return f / 10.0;  // fm to 10^-12 cm
  }
  gemmi::StructureFactorCalculator<gemmi::IT92<double>> calc(cell);
  calc.set_stol2_and_scattering_factors(m);
  for (const auto& site : sites) f += calc.calculate_sf_from_atom(site.fract, site, m);
  return f;
}

// The library's cell, atoms and reflection list of a structure and a list of indices.
struct Library_Structure {
  quellix::metrics::Cell_Type cell;
  quellix::atoms::Atom_List_Type atoms;
  quellix::reflections::Reflection_List_Type reflections;
};

inline Library_Structure Library_Of(const Structure& s, const std::vector<std::array<int, 3>>& hkl) {
  Library_Structure out;
  quellix::metrics::Set_Cell_From_Parameters(
      quellix::Vec3f{float(s.lengths[0]), float(s.lengths[1]), float(s.lengths[2])},
      quellix::Vec3f{float(s.angles[0]), float(s.angles[1]), float(s.angles[2])}, out.cell);
  for (const Site& site : s.sites) {
    quellix::atoms::Atom_Type a;
    a.Label = a.Chem = a.Sfac_Symbol = site.element;
    a.X = {float(site.x[0]), float(site.x[1]), float(site.x[2])};
    a.Occ = float(site.occ);
    a.Biso = float(site.biso);
    if (site.aniso) {
      a.Thermal_Type = "aniso";
      for (int p = 0; p < 6; ++p) a.U[p] = float(site.beta[p]);
    }
    out.atoms.Atom.push_back(a);
  }
  out.atoms.Natoms = static_cast<int>(out.atoms.Atom.size());
  for (const auto& h : hkl) {
    quellix::reflections::Reflection_Type r;
    r.H = {h[0], h[1], h[2]};
    r.Mult = 1;
    r.S = quellix::reflections::Get_SinTheta_Lambda(r.H, out.cell);
    out.reflections.Ref.push_back(r);
  }
  out.reflections.Nref = static_cast<int>(out.reflections.Ref.size());
  return out;
}

}  // namespace off_origin
