// G(r) of every active pattern with its derivatives by the refinable parameters.
#include "pdf_derivatives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pdf_compute.h"
#include "pdf_model.h"
#include "pdf_parameters.h"
#include "pdf_weights.h"
#include "run_state.h"
#include "sharpening.h"
#include "refinement_codes/parameter_list.h"

namespace pelgrin {

namespace rc = quellix::refinement_codes;

namespace {

constexpr double Deg = 3.14159265358979323846 / 180.0;
constexpr double Four_Ln2 = 2.7725887;
constexpr double B_To_Sigma2 = 0.012665148;  // 1 / (8 pi^2)

// One column touched by a pair: the derivative of the pair's Gaussian is
// W (dd gd + dh gh) + dw g, gd and gh the derivatives of g by the distance and by the width.
struct Touch {
  int col;
  double dd, dh, dw;
};

void Add(std::vector<Touch>& t, int code, double mult, double dd, double dh, double dw, const std::vector<bool>& fd) {
  if (code <= 0 || mult == 0.0) return;
  const int col = code - 1;
  if (fd[col]) return;
  for (Touch& x : t)
    if (x.col == col) {
      x.dd += mult * dd;
      x.dh += mult * dh;
      x.dw += mult * dw;
      return;
    }
  t.push_back({col, mult * dd, mult * dh, mult * dw});
}

const rc::NonAtomic_Parameter_Type& Record(int index) { return NonAtomic_Params.Par[index - 1]; }

// Work arrays reused from call to call.
std::vector<double> A, dA, dN, dRho, Gf, Unscaled, dY;
std::vector<float> Dmp, Env, dEnv, Column;
quellix::Slot_Vector<std::vector<double>> Phase_DGE;  // D G E of each phase (from 1) on the grid
std::vector<Touch> Touches;

// What the basic variant leaves out or sets otherwise.
struct Kernel_Options {
  bool envelope = true;    // the particle-size envelope
  bool sharpening = true;  // the sharpening factor
  double window = Window_Widths;
  double margin = -1.0;  // pairs accepted within the grid's range +- margin; < 0: +- the cell's diagonal
};

// The derivatives of a cell's direct metric and of its reciprocal lengths by a, b, c, alpha,
// beta and gamma (angles per degree).
struct Cell_Derivatives {
  double dG[6][3][3] = {};
  double dNs[6][3] = {};
};

Cell_Derivatives Cell_Derivatives_Of(const quellix::metrics::Cell_Type& cell) {
  Cell_Derivatives out;
  auto& dG = out.dG;
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double ca = std::cos(cell.Angles[0] * Deg), cb = std::cos(cell.Angles[1] * Deg),
               cg = std::cos(cell.Angles[2] * Deg);
  const double sa = std::sin(cell.Angles[0] * Deg), sb = std::sin(cell.Angles[1] * Deg),
               sg = std::sin(cell.Angles[2] * Deg);
  dG[0][0][0] = 2 * a;
  dG[0][0][1] = dG[0][1][0] = b * cg;
  dG[0][0][2] = dG[0][2][0] = c * cb;
  dG[1][1][1] = 2 * b;
  dG[1][0][1] = dG[1][1][0] = a * cg;
  dG[1][1][2] = dG[1][2][1] = c * ca;
  dG[2][2][2] = 2 * c;
  dG[2][0][2] = dG[2][2][0] = a * cb;
  dG[2][1][2] = dG[2][2][1] = b * ca;
  dG[3][1][2] = dG[3][2][1] = -b * c * sa * Deg;
  dG[4][0][2] = dG[4][2][0] = -a * c * sb * Deg;
  dG[5][0][1] = dG[5][1][0] = -a * b * sg * Deg;
  // The reciprocal lengths a*, b*, c* by double-precision central differences of their closed form.
  auto recip = [](const double q[6], double r[3]) {
    const double ca2 = std::cos(q[3] * Deg), cb2 = std::cos(q[4] * Deg), cg2 = std::cos(q[5] * Deg);
    const double v = q[0] * q[1] * q[2] * std::sqrt(1.0 - ca2 * ca2 - cb2 * cb2 - cg2 * cg2 + 2.0 * ca2 * cb2 * cg2);
    r[0] = q[1] * q[2] * std::sin(q[3] * Deg) / v;
    r[1] = q[0] * q[2] * std::sin(q[4] * Deg) / v;
    r[2] = q[0] * q[1] * std::sin(q[5] * Deg) / v;
  };
  const double q0[6] = {a, b, c, cell.Angles[0], cell.Angles[1], cell.Angles[2]};
  for (int q = 0; q < 6; ++q) {
    double qp[6], qm[6], rp[3], rm[3];
    std::copy(q0, q0 + 6, qp);
    std::copy(q0, q0 + 6, qm);
    const double e = 1.0e-6 * std::max(std::fabs(q0[q]), 1.0);
    qp[q] += e;
    qm[q] -= e;
    recip(qp, rp);
    recip(qm, rm);
    for (int r = 0; r < 3; ++r) out.dNs[q][r] = (rp[r] - rm[r]) / (2.0 * e);
  }
  return out;
}

// M = GD N* S N* GD: the quadratic form that gives a pair's sigma^2 d^2 from its fractional
// separation, S the sum of the two atoms' U_ij and N* the reciprocal lengths.
void Thermal_Form(const quellix::Mat3f& GD, const double (&nstar)[3], const double (&S)[3][3], double (&M)[3][3]) {
  double C[3][3];
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) {
      double sum = 0;
      for (int q = 0; q < 3; ++q) sum += GD[r][q] * nstar[q] * S[q][s] * nstar[s];
      C[r][s] = sum;
    }
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) {
      double sum = 0;
      for (int q = 0; q < 3; ++q) sum += C[r][q] * GD[q][s];
      M[r][s] = sum;
    }
}

// Adds one pair's Gaussian of width h at distance d, weight W, to the points i1..i2 (from 1) of
// the pattern's sum a and, through the touched columns, to the derivative columns da.
void Add_Pair_Gaussian(const PDF_Pattern_Type& pattern, int i1, int i2, double d, double h, double W,
                       const std::vector<Touch>& touches, std::vector<double>& a, std::vector<double>& da) {
  const std::size_t np = pattern.Npts;
  const double cn = 0.93943727 / h, ex = Four_Ln2 / (h * h);
  for (int mm = i1; mm <= i2; ++mm) {
    const double x = static_cast<double>(pattern.X[mm - 1]) - d;
    const double gv = cn * std::exp(-ex * x * x);
    a[mm - 1] += W * gv;
    if (touches.empty()) continue;
    const double gd = gv * 2.0 * ex * x;                       // dg/dd
    const double gh = gv * (-1.0 / h + 2.0 * ex * x * x / h);  // dg/dh
    for (const Touch& tt : touches)
      da[static_cast<std::size_t>(tt.col) * np + (mm - 1)] += W * (tt.dd * gd + tt.dh * gh) + tt.dw * gv;
  }
}

// The atoms of one unit cell (dn) and the number density (drho) follow the occupancies, and the
// density follows the cell too when no DNS fixes it, cell the phase's (super)cell.
void Add_Density_Derivatives(const PDF_Phase_Type& ph, const quellix::metrics::Cell_Type& cell,
                             const quellix::atoms::Atom_List_Type& asym, double multip, int o,
                             const std::vector<bool>& fd, std::vector<double>& dn, std::vector<double>& drho) {
  const double volume = ph.Unit_Cell.Volume;
  for (const auto& atom : asym.Atom) {
    if (atom.Occ_Code <= 0 || fd[atom.Occ_Code - 1]) continue;
    dn[atom.Occ_Code - 1] += atom.Occ_Multiplier * multip;
    if (ph.Dns < 0.0f) drho[atom.Occ_Code - 1] += atom.Occ_Multiplier * multip / volume;
  }
  if (ph.Dns < 0.0f) {
    const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
    const double ca = std::cos(cell.Angles[0] * Deg), cb = std::cos(cell.Angles[1] * Deg),
                 cg = std::cos(cell.Angles[2] * Deg);
    const double sa = std::sin(cell.Angles[0] * Deg), sb = std::sin(cell.Angles[1] * Deg),
                 sg = std::sin(cell.Angles[2] * Deg);
    const double s2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    const double rel[6] = {1.0 / a,
                           1.0 / b,
                           1.0 / c,
                           sa * (ca - cb * cg) / s2 * Deg,
                           sb * (cb - ca * cg) / s2 * Deg,
                           sg * (cg - ca * cb) / s2 * Deg};
    for (int q = 0; q < 6; ++q) {
      const auto& rec = Record(o + 4 + q);
      if (rec.Code <= 0 || fd[rec.Code - 1]) continue;
      drho[rec.Code - 1] += -rec.Multiplier * ph.Num_Dens * rel[q];
    }
  }
}

// The pair sum of one phase with the derivative columns dA (n columns of npts), dN and dRho.
void Phase_Sum(int i_pattern, int f, const PDF_Pattern_Type& pattern, int n, const std::vector<bool>& fd,
               const Kernel_Options& options) {
  const std::size_t u = f;
  const PDF_Phase_Type& ph = PDF_Phases[u];
  const auto& cell = Phase_Cell[u];
  const auto& asym = Phase_Atoms[u];
  const auto& cat = Supercell_Atoms[u];
  const auto& parents = Supercell_Parent[u];
  const auto& ops = Supercell_Op[u];
  const auto& g = Phase_SpG[u];
  const Pair_Weight_Set& weights = Pair_Weights[i_pattern][u];
  const int npts = pattern.Npts;
  const std::size_t np = npts;
  A.assign(np, 0.0);
  dA.assign(np * static_cast<std::size_t>(n), 0.0);
  dN.assign(n, 0.0);
  dRho.assign(n, 0.0);
  if (npts < 1 || asym.Natoms < 1 || cat.Natoms < 1) return;
  Check_Key_Limits(f);
  float r0 = 0, dr = 0;
  Grid_Of(pattern, r0, dr);
  const float r_last = r0 + dr * static_cast<float>(npts - 1);
  float dmax = 0.0f;
  Set_Phase_Translations(f, cell, r0, r_last, dmax);
  const double margin = options.margin >= 0.0 ? options.margin : dmax;
  const double rlow = std::max(static_cast<double>(r0) - margin, 0.1);
  const double rhigh = static_cast<double>(r_last) + margin;
  const auto& Aorth = cell.Cr_Orth_cel;
  const auto& GD = cell.GD;
  const double nstar[3] = {cell.Rec_Lengths[0], cell.Rec_Lengths[1], cell.Rec_Lengths[2]};
  const double ns[3] = {static_cast<double>(ph.Supcel[0]), static_cast<double>(ph.Supcel[1]),
                        static_cast<double>(ph.Supcel[2])};
  const double multip = g.Multiplicity;
  const int o = Phase_Entry(f, 0, N_Patterns);
  const auto& qb_rec = Record(3 * (i_pattern - 1) + 3);
  const double qb = pattern.Qbroad, qb2 = qb * qb;
  bool any_sharp = false;
  for (int q = 1; q <= N_Phases; ++q) any_sharp = any_sharp || Sharpf_Given[q];
  any_sharp = any_sharp && options.sharpening;
  const Cell_Derivatives cell_derivatives = Cell_Derivatives_Of(cell);
  const auto& dG = cell_derivatives.dG;
  const auto& dNs = cell_derivatives.dNs;
  const auto& unit_rec = ph.Unit_Cell.Rec_Lengths;

  for (int i = 1; i <= asym.Natoms; ++i) {
    const auto& ai = asym.Atom[i - 1];
    const double mocc = ai.Mult / multip;
    const double ci = mocc > 0.0 ? ai.Occ / mocc : 0.0;
    const double xi[3] = {ai.X[0] / ns[0], ai.X[1] / ns[1], ai.X[2] / ns[2]};
    for (int j = 1; j <= cat.Natoms; ++j) {
      const auto& aj = cat.Atom[j - 1];
      const int p = parents[j];
      const auto& ap = asym.Atom[p - 1];
      const auto& R = g.Operators[ops[j] - 1].Rotation;
      const int t = weights.Number(i, p);
      const double w = weights.Pair_Weight[t];
      const double W = ai.Mult * ci * aj.Occ * w;
      const double dW_occ_i = mocc > 0.0 ? ai.Mult / mocc * aj.Occ * w : 0.0;
      const double dW_occ_p = ap.Mult > 0 ? ai.Mult * ci * (multip / ap.Mult) * w : 0.0;
      const bool iso = ai.Thermal_Type == "isotr" && aj.Thermal_Type == "isotr";
      double M[3][3] = {};
      double S[3][3] = {{ai.U[0] + aj.U[0], ai.U[3] + aj.U[3], ai.U[4] + aj.U[4]},
                        {ai.U[3] + aj.U[3], ai.U[1] + aj.U[1], ai.U[5] + aj.U[5]},
                        {ai.U[4] + aj.U[4], ai.U[5] + aj.U[5], ai.U[2] + aj.U[2]}};
      if (!iso) Thermal_Form(GD, nstar, S, M);
      const double sig2_iso = (static_cast<double>(ai.Biso) + aj.Biso) * B_To_Sigma2;
      const double base[3] = {aj.X[0] - xi[0], aj.X[1] - xi[1], aj.X[2] - xi[2]};
      for (int k = 1; k <= N_Translations; ++k) {
        const auto& T = Lattice_Translations[k - 1];
        const double delta[3] = {T[0] + base[0], T[1] + base[1], T[2] + base[2]};
        double v[3];
        for (int r = 0; r < 3; ++r) v[r] = Aorth[r][0] * delta[0] + Aorth[r][1] * delta[1] + Aorth[r][2] * delta[2];
        const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (d2 < rlow * rlow || d2 > rhigh * rhigh) continue;
        const double d = std::sqrt(d2);
        double gdd[3];  // GD delta: d(d)/d(delta) = gdd / d
        for (int r = 0; r < 3; ++r) gdd[r] = GD[r][0] * delta[0] + GD[r][1] * delta[1] + GD[r][2] * delta[2];
        double sig2 = sig2_iso;
        double dsig_ddelta[3] = {0, 0, 0};
        if (!iso) {
          double Md[3];
          for (int r = 0; r < 3; ++r) Md[r] = M[r][0] * delta[0] + M[r][1] * delta[1] + M[r][2] * delta[2];
          sig2 = (delta[0] * Md[0] + delta[1] * Md[1] + delta[2] * Md[2]) / d2;
          for (int r = 0; r < 3; ++r) dsig_ddelta[r] = 2.0 * Md[r] / d2 - 2.0 * sig2 * gdd[r] / d2;
        }
        if (sig2 < 0.0) continue;
        const double L = qb2 * d2 + 1.0 - ph.Delta1 / d - ph.Delta2 / d2;
        if (L < 0.0) continue;
        double Sf = 1.0, dS = 0.0;
        const bool sharpened = k == 1 && any_sharp && ops[j] == 1 && Is_Sharpened(f, j, i);
        if (sharpened) Sf = Sharpening_Factor(f, d, &dS);
        double h = 2.35482 * std::sqrt(Sf * Sf * sig2 * L);
        if (d < ph.Rcut) h *= ph.Sratio;
        if (!(h > 0.0)) continue;
        const double dh_dsig = h / (2.0 * sig2);
        const double dh_dL = h / (2.0 * L);
        double dL_dd = 2.0 * qb2 * d + ph.Delta1 / d2 + 2.0 * ph.Delta2 / (d2 * d);
        // An exponential sharpening factor also moves with the distance: fold dS/dd into the
        // width factor's derivative (h is proportional to S sqrt(L)).
        if (sharpened && Sharp_Model[u] == "EXPONENT") {
          const double ds_dd = PDF_Phases[u].Sharpf * std::exp(-PDF_Phases[u].Sharpf * d);
          dL_dd += 2.0 * L * ds_dd / Sf;
        }

        Touches.clear();
        // The sharpening factor itself.
        if (sharpened) Add(Touches, Record(o + 11).Code, Record(o + 11).Multiplier, 0.0, h * dS / Sf, 0.0, fd);
        // Coordinates of the asymmetric-unit atom i and of the parent of the cell atom j.
        for (int cc = 0; cc < 3; ++cc) {
          double e_i[3] = {0, 0, 0};
          e_i[cc] = -1.0 / ns[cc];
          double e_p[3];
          for (int r = 0; r < 3; ++r) e_p[r] = R[r][cc] / ns[r];
          for (int which = 0; which < 2; ++which) {
            const double* e = which == 0 ? e_i : e_p;
            const auto& atom = which == 0 ? ai : ap;
            const double dd = (gdd[0] * e[0] + gdd[1] * e[1] + gdd[2] * e[2]) / d;
            const double dsig = dsig_ddelta[0] * e[0] + dsig_ddelta[1] * e[1] + dsig_ddelta[2] * e[2];
            Add(Touches, atom.X_Code[cc], atom.X_Multiplier[cc], dd, dh_dL * dL_dd * dd + dh_dsig * dsig, 0.0, fd);
          }
        }
        // Biso of isotropic atoms (their U_ij follow Biso in pairs with anisotropic atoms too).
        if (ai.Thermal_Type == "isotr")
          Add(Touches, ai.Biso_Code, ai.Biso_Multiplier, 0.0, dh_dsig * B_To_Sigma2, 0.0, fd);
        if (ap.Thermal_Type == "isotr")
          Add(Touches, ap.Biso_Code, ap.Biso_Multiplier, 0.0, dh_dsig * B_To_Sigma2, 0.0, fd);
        // Occupancies through the pair weight.
        Add(Touches, ai.Occ_Code, ai.Occ_Multiplier, 0.0, 0.0, dW_occ_i, fd);
        Add(Touches, ap.Occ_Code, ap.Occ_Multiplier, 0.0, 0.0, dW_occ_p, fd);
        // Broadening and the correlated-motion terms through the width factor.
        Add(Touches, qb_rec.Code, qb_rec.Multiplier, 0.0, dh_dL * 2.0 * qb_rec.Value * d2, 0.0, fd);
        Add(Touches, Record(o + 2).Code, Record(o + 2).Multiplier, 0.0, dh_dL * (-1.0 / d), 0.0, fd);
        Add(Touches, Record(o + 3).Code, Record(o + 3).Multiplier, 0.0, dh_dL * (-1.0 / d2), 0.0, fd);
        // sigma^2 = w^T (U_i + U_j) w / d^2 with w = N* GD delta (N* the reciprocal lengths); the
        // cell atom's U_j = N^-1 R N U_p N R^T N^-1 of its parent p, N those of the unit cell.
        double wv[3] = {0, 0, 0}, yv[3] = {0, 0, 0};
        if (!iso) {
          for (int r = 0; r < 3; ++r) wv[r] = nstar[r] * gdd[r];
          double zq[3];
          for (int r = 0; r < 3; ++r) zq[r] = wv[r] / unit_rec[r];
          for (int cc = 0; cc < 3; ++cc)
            yv[cc] = unit_rec[cc] * (R[0][cc] * zq[0] + R[1][cc] * zq[1] + R[2][cc] * zq[2]);
          static const int ua[6] = {0, 1, 2, 0, 0, 1}, ub[6] = {0, 1, 2, 1, 2, 2};
          for (int e = 0; e < 6; ++e) {
            const double f2 = e < 3 ? 1.0 : 2.0;
            if (ai.Thermal_Type == "aniso")
              Add(Touches, ai.U_Code[e], ai.U_Multiplier[e], 0.0, dh_dsig * f2 * wv[ua[e]] * wv[ub[e]] / d2, 0.0, fd);
            if (ap.Thermal_Type == "aniso")
              Add(Touches, ap.U_Code[e], ap.U_Multiplier[e], 0.0, dh_dsig * f2 * yv[ua[e]] * yv[ub[e]] / d2, 0.0, fd);
          }
        }
        // Cell parameters through the distance and, for anisotropic pairs, through sigma^2.
        for (int q = 0; q < 6; ++q) {
          const auto& rec = Record(o + 4 + q);
          if (rec.Code == 0) continue;
          double quad = 0;
          for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) quad += delta[r] * dG[q][r][s] * delta[s];
          const double dd = quad / (2.0 * d);
          double dsig = 0.0;
          if (!iso) {
            double dw[3];
            for (int r = 0; r < 3; ++r) {
              double dg_delta = 0;
              for (int s = 0; s < 3; ++s) dg_delta += dG[q][r][s] * delta[s];
              dw[r] = dNs[q][r] * gdd[r] + nstar[r] * dg_delta;
            }
            double sw = 0;
            for (int r = 0; r < 3; ++r)
              for (int s = 0; s < 3; ++s) sw += wv[r] * S[r][s] * dw[s];
            dsig = 2.0 * sw / d2 - 2.0 * sig2 * dd / d;
          }
          Add(Touches, rec.Code, rec.Multiplier, dd, dh_dL * dL_dd * dd + dh_dsig * dsig, 0.0, fd);
        }

        int i1 = static_cast<int>(std::lround((d - r0 - options.window * h) / dr + 1.0));
        int i2 = static_cast<int>(std::lround((d - r0 + options.window * h) / dr + 1.0));
        i1 = std::max(i1, 1);
        i2 = std::min(i2, npts);
        if (i2 < i1) continue;
        ++N_Gaussians;
        Add_Pair_Gaussian(pattern, i1, i2, d, h, W, Touches, A, dA);
      }
    }
  }
  Add_Density_Derivatives(ph, cell, asym, multip, o, fd, dN, dRho);
}

void Kernel(int m, int n, std::span<float> fjac, const Kernel_Options& options) {
  std::fill(fjac.begin(), fjac.end(), 0.0f);
  // Every column is differentiated in the pair sum; none is left to differences.
  std::vector<bool> fd(std::max(n, 0), false);

  int row0 = 0;
  for (int p = 1; p <= N_Patterns; ++p) {
    if (!Pattern_Active[p]) continue;
    PDF_Pattern_Type& pattern = PDF_Patterns[p];
    const int npts = pattern.Npts;
    // With a Qmax termination the curve and its derivatives are computed on the extended grid,
    // terminated there and cut to the pattern's points.
    const Termination_Range range = Termination_Extent(pattern);
    const PDF_Pattern_Type extended = pattern.Qmax_Large ? Termination_Pattern(pattern, range) : PDF_Pattern_Type{};
    const PDF_Pattern_Type& grid = pattern.Qmax_Large ? extended : pattern;
    const std::size_t np = grid.Npts;
    Unscaled.assign(np, 0.0);
    dY.assign(np * static_cast<std::size_t>(n), 0.0);
    Phase_DGE.Resize(N_Phases, std::vector<double>(np, 0.0));
    for (int f = 1; f <= N_Phases; ++f) {
      const PDF_Phase_Type& ph = PDF_Phases[f];
      Phase_Sum(p, f, grid, n, fd, options);
      Pattern_Envelopes(grid, ph, Dmp, Env);
      dEnv.assign(np, 0.0f);
      if (!options.envelope) std::fill(Env.begin(), Env.end(), 1.0f);
      if (options.envelope && ph.Size > 0.001f)
        Particle_Envelope(std::span<const float>(grid.X.data(), np), ph.Size, ph.Size_N >= 3 ? ph.Size_N : 5, Env,
                          dEnv);
      const double N = Atoms_Per_Unit_Cell(f);
      const double four_pi = 12.566370614359172;
      Gf.assign(np, 0.0);
      for (std::size_t mm = 0; mm < np; ++mm) {
        const double r = grid.X[mm];
        if (r > 0.0 && N > 0.0) Gf[mm] = A[mm] / (N * r) - four_pi * ph.Num_Dens * r;
        Phase_DGE[f][mm] = Dmp[mm] * Gf[mm] * Env[mm];
        Unscaled[mm] += ph.Conc * Phase_DGE[f][mm];
      }
      for (int k = 0; k < n; ++k) {
        if (fd[k]) continue;
        const bool touched = dN[k] != 0.0 || dRho[k] != 0.0 ||
                             std::any_of(dA.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * np),
                                         dA.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k + 1) * np),
                                         [](double v) { return v != 0.0; });
        if (!touched) continue;
        for (std::size_t mm = 0; mm < np; ++mm) {
          const double r = grid.X[mm];
          if (!(r > 0.0) || !(N > 0.0)) continue;
          const double dg =
              dA[static_cast<std::size_t>(k) * np + mm] / (N * r) - A[mm] / (N * N * r) * dN[k] - four_pi * r * dRho[k];
          dY[static_cast<std::size_t>(k) * np + mm] += ph.Conc * Dmp[mm] * Env[mm] * dg;
        }
      }
      // Particle size through the envelope.
      const auto& size = Record(Phase_Entry(f, 10, N_Patterns));
      if (options.envelope && size.Code > 0 && !fd[size.Code - 1] && ph.Size > 0.001f)
        for (std::size_t mm = 0; mm < np; ++mm)
          dY[static_cast<std::size_t>(size.Code - 1) * np + mm] +=
              size.Multiplier * ph.Conc * Dmp[mm] * Gf[mm] * dEnv[mm];
    }
    // Concentrations: each phase but the last, whose fraction is the rest.
    for (int f = 1; f < N_Phases; ++f) {
      const auto& rec = Record(Phase_Entry(f, 1, N_Patterns));
      if (rec.Code <= 0 || fd[rec.Code - 1]) continue;
      for (std::size_t mm = 0; mm < np; ++mm)
        dY[static_cast<std::size_t>(rec.Code - 1) * np + mm] +=
            rec.Multiplier * (Phase_DGE[f][mm] - Phase_DGE[N_Phases][mm]);
    }
    // Damping (the pattern holds |value|).
    const auto& damp = Record(3 * (p - 1) + 2);
    if (damp.Code > 0 && !fd[damp.Code - 1]) {
      const double sign = damp.Value < 0.0f ? -1.0 : 1.0;
      for (std::size_t mm = 0; mm < np; ++mm) {
        const double r = grid.X[mm];
        dY[static_cast<std::size_t>(damp.Code - 1) * np + mm] +=
            damp.Multiplier * sign * (-pattern.Qdamp * r * r) * Unscaled[mm];
      }
    }
    // Everything so far is per unit scale; the scale column is the unscaled curve.
    for (double& v : dY) v *= pattern.Scale;
    const auto& scale = Record(3 * (p - 1) + 1);
    if (scale.Code > 0 && !fd[scale.Code - 1])
      for (std::size_t mm = 0; mm < np; ++mm)
        dY[static_cast<std::size_t>(scale.Code - 1) * np + mm] += scale.Multiplier * Unscaled[mm];

    const std::size_t first = range.below, own = static_cast<std::size_t>(std::max(npts, 0));
    Column.assign(np, 0.0f);
    for (std::size_t mm = 0; mm < np; ++mm) Column[mm] = static_cast<float>(pattern.Scale * Unscaled[mm]);
    if (pattern.Qmax_Large) Band_Limit_Extended(grid, range, Column);
    pattern.Ycalc.assign(std::max(pattern.X.size(), own), 0.0f);
    for (std::size_t mm = 0; mm < own; ++mm) pattern.Ycalc[mm] = Column[first + mm];
    for (int k = 0; k < n; ++k) {
      if (fd[k]) continue;
      for (std::size_t mm = 0; mm < np; ++mm)
        Column[mm] = static_cast<float>(dY[static_cast<std::size_t>(k) * np + mm]);
      if (pattern.Qmax_Large) Band_Limit_Extended(grid, range, Column);
      for (std::size_t mm = 0; mm < own && row0 + static_cast<int>(mm) < m; ++mm)
        fjac[static_cast<std::size_t>(k) * m + row0 + mm] = Column[first + mm];
    }
    row0 += npts;
  }
}

}  // namespace

void Compute_PDF_And_Derivatives(int m, int n, std::span<float> fjac) { Kernel(m, n, fjac, Kernel_Options{}); }

void Compute_PDF_And_Derivatives_Basic(int m, int n, std::span<float> fjac) {
  Kernel_Options basic;
  basic.envelope = false;
  basic.sharpening = false;
  basic.window = 2.12;
  basic.margin = 0.5;
  Kernel(m, n, fjac, basic);
}

}  // namespace pelgrin
