// Gaussian broadening of pair distances on the module's work pattern.
#include "gaussian_broadening.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "math/vector_matrix.h"
#include "pdf_compute.h"
#include "run_state.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {
// Lays the Gaussian peaks of atom pairs on the uniform grid of Work_Pattern, either from lists of
// distances and widths or from the bins of Pairs_PDF. The list route adds to Ycalc and leaves
// clearing it to the caller, while the histogram route replaces Ycalc. The histogram holds keys
// and weights, not coordinates, so Work_Phase, both atom lists, the matrix, the pair weights and
// tensors and Lattice_Translations must match its keys before the rebuild. Pairs_Curve works on
// the grid it is handed, which lets one routine serve the plain and the extended range.
double Now() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }
}  // namespace

void Gaussian_Profile_Alloc(const std::vector<float>& x, float h, std::vector<float>& result) {
  result.assign(x.size(), 0.0f);
  // Written as a negated comparison so that a NaN width also leaves the zeros set above.
  if (!(h > 0.0f)) return;  // no Gaussian has a zero width
  Gaussian_Profile(x, h, result);
}

void Calc_All_Gaussians(const quellix::Matrix<float>& D, const quellix::Matrix<float>& H, const std::vector<float>& w,
                        const quellix::Matrix<int>& M, const std::vector<int>& n) {
  const double t0 = Now();
  PDF_Pattern_Type& p = Work_Pattern;
  const int npts = std::min<int>(p.Npts, static_cast<int>(p.X.size()));
  if (npts < 1) return;
  // The array only grows and its values are kept, because the loop below adds to them.
  p.Ycalc.resize(std::max(p.Ycalc.size(), static_cast<std::size_t>(npts)), 0.0f);
  const std::span<const float> r(p.X.data(), npts);
  for (int k = 0; k < D.cols; ++k) {
    const int count = k < static_cast<int>(n.size()) ? std::min(n[k], D.rows) : 0;
    for (int j = 0; j < count; ++j) {
      const float d = D(j, k), h = H(j, k);
      if (!(h > 0.0f)) continue;
      const float a = static_cast<float>(M(j, k)) * (k < static_cast<int>(w.size()) ? w[k] : 0.0f);
      // At 5 H from its centre a Gaussian of FWHM H has fallen to exp(-69) of its peak, so nothing
      // visible is lost. Both indices count from 1.
      const int i1 = std::max(quellix::math::Locate_In_Sorted_Array(r, npts, d - 5.0f * h) + 1, 1);
      const int i2 = std::min(quellix::math::Locate_In_Sorted_Array(r, npts, d + 5.0f * h) + 1, npts);
      for (int i = i1; i <= i2; ++i) p.Ycalc[i - 1] += a * Gaussian_Value(r[i - 1] - d, h);
    }
  }
  if (Work_Phase.Debug) {
    const double t = Now() - t0;
    float f = 1;
    std::string u;
    CPU_Time_Units(static_cast<float>(t), f, u);
    Screen(" => CPU-time used to calculate all gaussians:  " + sys::List_Directed_Real_Text(static_cast<float>(t) * f) +
           " " + u);
  }
}

namespace {

// The G(r) of the histogram Pairs_PDF at the points of `grid` into values: the pairs' Gaussians,
// the normalisation to G(r) (G(0) = 0) and the damping.
void Pairs_Curve(const PDF_Pattern_Type& grid, int npts, std::vector<float>& values) {
  values.assign(static_cast<std::size_t>(npts), 0.0f);
  float r0 = 0, dr = 0;
  Grid_Of(grid, r0, dr);
  std::vector<double> g(npts, 0.0);
  const auto& A = Work_Cart_Matrix;
  for (int t = 1; t <= Work_Phase.N_Pairs && t < static_cast<int>(Pairs_PDF.size()); ++t) {
    const Pair_Histogram_Type& rec = Pairs_PDF[t];
    if (rec.N_Bins < 1) continue;
    const double w = t < static_cast<int>(Work_Pair_Weights.size()) ? Work_Pair_Weights[t] : 0.0;
    const std::array<float, 6> R =
        t < static_cast<int>(Work_Pair_Tensors.size()) ? Work_Pair_Tensors[t] : std::array<float, 6>{};
    for (int b = 0; b < rec.N_Bins; ++b) {
      // The field t of a bin key holds the low 20 bits of the weight, not the type; the whole
      // weight is taken from rec.Weight.
      const Pair_Key_Fields key = Unpack_Pair_Key(rec.Key[b]);
      if (key.j < 1 || key.j > Work_Cell_Atoms.Natoms || key.i < 1 || key.i > Work_Asym_Atoms.Natoms || key.k < 1 ||
          key.k > static_cast<int>(Lattice_Translations.size()))
        continue;
      const auto& T = Lattice_Translations[key.k - 1];
      const auto& xj = Work_Cell_Atoms.Atom[key.j - 1].X;
      const auto& xo = Work_Asym_Atoms.Atom[key.i - 1].X;
      double delta[3], c[3];
      for (int q = 0; q < 3; ++q) delta[q] = T[q] + xj[q] - xo[q];
      for (int q = 0; q < 3; ++q) c[q] = A[q][0] * delta[0] + A[q][1] * delta[1] + A[q][2] * delta[2];
      const double d = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      if (!(d > 0.0)) continue;
      const double u[3] = {delta[0] / d, delta[1] / d, delta[2] / d};
      // u is in fractions of the cell per unit length, not a Cartesian unit vector: along a in an
      // orthogonal cell with a = 4, u[0] = 1/4. The off-diagonal terms count twice since the
      // tensor is symmetric.
      const double sig2 = u[0] * u[0] * R[0] + u[1] * u[1] * R[1] + u[2] * u[2] * R[2] +
                          2.0 * (u[0] * u[1] * R[3] + u[0] * u[2] * R[4] + u[1] * u[2] * R[5]);
      const double L = 1.0 - Work_Phase.Delta1 / d - Work_Phase.Delta2 / (d * d) +
                       static_cast<double>(grid.Qbroad) * grid.Qbroad * d * d;
      if (sig2 * L < 0.0) continue;
      // 2.35482 is 2 sqrt(2 ln 2), which turns a standard deviation into a FWHM.
      double h = std::sqrt(sig2 * L) * 2.35482;
      if (d <= Work_Phase.Rcut) h *= Work_Phase.Sratio;
      if (!(h > 0.0)) continue;
      // Points are numbered from 1. With r0 = 0, dr = 0.01, d = 3 and h = 0.1 the window runs from
      // 280 to 322; at its ends the Gaussian is about 4e-6 of its peak.
      const int i1 = std::max(static_cast<int>(std::lround((d - r0 - 2.12 * h) / dr + 1.0)), 1);
      const int i2 = std::min(static_cast<int>(std::lround((d - r0 + 2.12 * h) / dr + 1.0)), npts);
      const double amp = rec.Weight[b] * w;
      for (int i = i1; i <= i2; ++i) {
        const double x = grid.X[i - 1] - d;
        g[i - 1] += amp * (0.93943727 / h) * std::exp(-2.7725887 * x * x / (h * h));
      }
    }
  }
  const double n_atoms = Work_Cell_Atoms.Natoms;
  for (int i = 0; i < npts; ++i) {
    const double r = grid.X[i];
    double v = 0.0;
    if (r > 0.0 && n_atoms > 0.0) v = (g[i] / n_atoms / r - 12.566370614359172 * Work_Phase.Num_Dens * r) * grid.Scale;
    // With Qdamp = 0.05 the factor at r = 20 is exp(-0.5), about 0.61.
    if (grid.Qdamp > 0.0f) v *= std::exp(-0.5 * (grid.Qdamp * r) * (grid.Qdamp * r));
    values[i] = static_cast<float>(v);
  }
}

}  // namespace

void Update_PDF_From_Pairs() {
  const double t0 = Now();
  PDF_Pattern_Type& p = Work_Pattern;
  const int npts = std::min<int>(p.Npts, static_cast<int>(p.X.size()));
  p.Ycalc.assign(std::max(p.X.size(), static_cast<std::size_t>(std::max(npts, 0))), 0.0f);
  if (npts < 1) return;
  std::vector<float> values;
  if (p.Qmax_Large) {
    // As the direct calculation: on the grid extended by the termination's range, terminated
    // there and cut to the pattern's points, so that the value at an r does not depend on the
    // range asked for.
    PDF_Pattern_Type own = p;
    // Termination_Pattern copies X up to Npts, so the count must not exceed the points X holds.
    own.Npts = npts;
    const Termination_Range range = Termination_Extent(own);
    const PDF_Pattern_Type extended = Termination_Pattern(own, range);
    Pairs_Curve(extended, extended.Npts, values);
    Band_Limit_Extended(extended, range, values);
    // The range.below points added under the first r are dropped here: with r0 = 0.1 and dr = 0.01
    // there are 9, and the pattern's first value is values[9].
    for (int i = 0; i < npts; ++i) p.Ycalc[i] = values[range.below + i];
  } else {
    Pairs_Curve(p, npts, values);
    std::copy(values.begin(), values.end(), p.Ycalc.begin());
  }
  const double t = Now() - t0;
  float f = 1;
  std::string u;
  CPU_Time_Units(static_cast<float>(t), f, u);
  Screen(sys::Write_Format("(a,f10.2,a)", " => CPU-time used to update PDF: ", static_cast<float>(t) * f, u));
}

}  // namespace pelgrin
