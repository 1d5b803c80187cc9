// The calculated G(r) of a phase by a direct sum over atom pairs.
#include "pdf_compute.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <ctime>

#include "block_column.h"
#include "fft/mixed_radix_fft.h"
#include "pdf_weights.h"
#include "sharpening.h"
#include "run_state.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace pelgrin {

namespace sys = quellix::system;
namespace mt = quellix::metrics;

namespace {

double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

int Nint(double x) { return static_cast<int>(std::lround(x)); }

// The accepted pairs of the last calculation, in the order they are found. The key packs the
// pair's type, its two atoms and its translation, which the key limits checked before the
// search let it hold whole; the multiplicity is that of the asymmetric-unit atom. So a pair
// takes 16 bytes.
struct Pair_Store {
  Block_Column<Pair_Key> key;
  Block_Column<float> d, h;
  void clear() {
    key.clear();
    d.clear();
    h.clear();
  }
};
Pair_Store Pairs;

// Work arrays of one pattern, reused from call to call.
std::vector<double> Accumulator;
std::vector<float> Damping, Envelope;

}  // namespace

// The grid's first point and step (the grid is uniform, as the readers make sure).
void Grid_Of(const PDF_Pattern_Type& pattern, float& r0, float& dr) {
  r0 = pattern.Npts > 0 ? pattern.X[0] : pattern.Rmin;
  dr = pattern.Npts > 1 ? (pattern.X[pattern.Npts - 1] - pattern.X[0]) / static_cast<float>(pattern.Npts - 1)
                        : pattern.Step;
  if (!(dr > 0.0f)) dr = pattern.Step > 0.0f ? pattern.Step : 0.01f;
}

// Atoms of one unit cell (chemical occupancies summed): the per-atom normalisation of G(r).
double Atoms_Per_Unit_Cell(int phase) {
  const auto& sc = Supercell_Atoms[phase];
  const auto& s = PDF_Phases[phase].Supcel;
  double sum = 0.0;
  for (int m = 0; m < sc.Natoms; ++m) sum += sc.Atom[m].Occ;
  return sum / (static_cast<double>(s[0]) * s[1] * s[2]);
}

void Check_Key_Limits(int phase) {
  const int nat = Phase_Atoms[phase].Natoms;
  const int ncell = Supercell_Atoms[phase].Natoms;
  const int ntypes = nat * (nat + 1) / 2;
  if (nat > Max_Key_Atoms || ncell > Max_Key_Atoms)
    Stop_Program("Phase " + std::to_string(phase) +
                 " has more than 1023 atoms in its asymmetric unit or its (super-)cell: " + std::to_string(nat) +
                 " and " + std::to_string(ncell) + " atoms");
  if (ntypes > Max_Key_Types)
    Stop_Program("Phase " + std::to_string(phase) + " has more than " + std::to_string(Max_Key_Types) +
                 " kinds of pairs");
}

namespace {

// The pair sum of one phase into Accumulator (normalised G(r) of the phase, without scale,
// concentration and envelopes); with store, the accepted pairs go into Pairs.
void Phase_Pair_Sum(int i_pattern, int i_phase, const PDF_Pattern_Type& pattern, bool store) {
  const std::size_t ph_index = i_phase;
  const PDF_Phase_Type& ph = PDF_Phases[ph_index];
  const mt::Cell_Type& cell = Phase_Cell[ph_index];
  const auto& asym = Phase_Atoms[ph_index];
  const auto& cell_atoms = Supercell_Atoms[ph_index];
  const auto& parents = Supercell_Parent[ph_index];
  const Pair_Weight_Set& weights = Pair_Weights[i_pattern][ph_index];
  const int npts = pattern.Npts;
  Accumulator.assign(npts, 0.0);
  if (store) Pairs.clear();
  N_Zero_Width_Pairs = 0;
  if (npts < 1 || asym.Natoms < 1 || cell_atoms.Natoms < 1) return;
  Check_Key_Limits(i_phase);

  float r0 = 0, dr = 0;
  Grid_Of(pattern, r0, dr);
  const float r_last = r0 + dr * static_cast<float>(npts - 1);
  float dmax = 0.0f;
  Set_Phase_Translations(i_phase, cell, r0, r_last, dmax);
  const double rlow = std::max(static_cast<double>(r0) - dmax, 0.1);
  const double rhigh = static_cast<double>(r_last) + dmax;
  const double rlow2 = rlow * rlow, rhigh2 = rhigh * rhigh;

  const auto& A = cell.Cr_Orth_cel;
  const auto& GD = cell.GD;
  const double nstar[3] = {cell.Rec_Lengths[0], cell.Rec_Lengths[1], cell.Rec_Lengths[2]};
  const double multip = Phase_SpG[ph_index].Multiplicity;
  const double qb2 = static_cast<double>(pattern.Qbroad) * pattern.Qbroad;
  bool any_sharp = false;
  for (int f = 1; f <= N_Phases; ++f) any_sharp = any_sharp || Sharpf_Given[f];

  for (int i = 1; i <= asym.Natoms; ++i) {
    const auto& ai = asym.Atom[i - 1];
    const double mocc = ai.Mult / multip;
    const double ci = mocc > 0.0 ? ai.Occ / mocc : 0.0;
    for (int j = 1; j <= cell_atoms.Natoms; ++j) {
      const auto& aj = cell_atoms.Atom[j - 1];
      const int parent = parents[j];
      const int t = weights.Number(i, parent);
      const double W = ai.Mult * ci * aj.Occ * weights.Pair_Weight[t];
      const bool iso = ai.Thermal_Type == "isotr" && aj.Thermal_Type == "isotr";
      double M[3][3] = {};
      if (!iso) {
        // M = GD N (U_i + U_j) N GD: the mean-square displacement along u is u^T M u.
        double S[3][3] = {{ai.U[0] + aj.U[0], ai.U[3] + aj.U[3], ai.U[4] + aj.U[4]},
                          {ai.U[3] + aj.U[3], ai.U[1] + aj.U[1], ai.U[5] + aj.U[5]},
                          {ai.U[4] + aj.U[4], ai.U[5] + aj.U[5], ai.U[2] + aj.U[2]}};
        double B[3][3];
        for (int r = 0; r < 3; ++r)
          for (int s = 0; s < 3; ++s) B[r][s] = nstar[r] * S[r][s] * nstar[s];
        double C[3][3];
        for (int r = 0; r < 3; ++r)
          for (int s = 0; s < 3; ++s) {
            double sum = 0;
            for (int q = 0; q < 3; ++q) sum += GD[r][q] * B[q][s];
            C[r][s] = sum;
          }
        for (int r = 0; r < 3; ++r)
          for (int s = 0; s < 3; ++s) {
            double sum = 0;
            for (int q = 0; q < 3; ++q) sum += C[r][q] * GD[q][s];
            M[r][s] = sum;
          }
      }
      const double sig2_iso = (static_cast<double>(ai.Biso) + aj.Biso) * 0.012665148;
      // The asymmetric-unit position in the fractions of the (super-)cell of the translations.
      const double base[3] = {static_cast<double>(aj.X[0]) - ai.X[0] / static_cast<double>(ph.Supcel[0]),
                              static_cast<double>(aj.X[1]) - ai.X[1] / static_cast<double>(ph.Supcel[1]),
                              static_cast<double>(aj.X[2]) - ai.X[2] / static_cast<double>(ph.Supcel[2])};
      for (int k = 1; k <= N_Translations; ++k) {
        const auto& T = Lattice_Translations[k - 1];
        const double delta[3] = {T[0] + base[0], T[1] + base[1], T[2] + base[2]};
        double v[3];
        for (int r = 0; r < 3; ++r) v[r] = A[r][0] * delta[0] + A[r][1] * delta[1] + A[r][2] * delta[2];
        const double d2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        if (d2 < rlow2 || d2 > rhigh2) continue;
        const double d = std::sqrt(d2);
        double sig2 = sig2_iso;
        if (!iso) {
          const double u[3] = {delta[0] / d, delta[1] / d, delta[2] / d};
          sig2 = 0.0;
          for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s) sig2 += u[r] * M[r][s] * u[s];
        }
        if (sig2 < 0.0) continue;
        const double L = qb2 * d2 + 1.0 - ph.Delta1 / d - ph.Delta2 / d2;
        if (L < 0.0) continue;
        // Sharpened pairs: the zero translation, a cell atom of the identity, a marked pair.
        double S = 1.0;
        if (k == 1 && any_sharp && Supercell_Op[ph_index][j] == 1 && Is_Sharpened(i_phase, j, i))
          S = Sharpening_Factor(i_phase, d);
        double h = 2.35482 * std::sqrt(S * S * sig2 * L);
        if (d < ph.Rcut) h *= ph.Sratio;
        if (!(h > 0.0)) {
          // No Gaussian has a zero width: the pair is left out and counted.
          ++N_Zero_Width_Pairs;
          continue;
        }
        int i1 = Nint((d - r0 - Window_Widths * h) / dr + 1.0);
        int i2 = Nint((d - r0 + Window_Widths * h) / dr + 1.0);
        i1 = std::max(i1, 1);
        i2 = std::min(i2, npts);
        if (i2 >= i1) {
          const double c = 0.93943727 / h, e = 2.7725887 / (h * h);
          for (int m = i1; m <= i2; ++m) {
            const double x = static_cast<double>(pattern.X[m - 1]) - d;
            Accumulator[m - 1] += W * c * std::exp(-e * x * x);
          }
          ++N_Gaussians;
        }
        if (store) {
          Pairs.key.push_back(Pack_Pair_Key(j, i, k, t));
          Pairs.d.push_back(static_cast<float>(d));
          Pairs.h.push_back(static_cast<float>(h));
        }
      }
    }
  }

  // G(r) = A / (N r) - 4 pi rho0 r, N the atoms of one unit cell; G(0) = 0.
  const double n_atoms = Atoms_Per_Unit_Cell(i_phase);
  const double four_pi_rho = 12.566370614359172 * ph.Num_Dens;
  for (int m = 0; m < npts; ++m) {
    const double r = pattern.X[m];
    double& g = Accumulator[m];
    if (!(r > 0.0) || !(n_atoms > 0.0)) g = 0.0;
    else g = g / (n_atoms * r) - four_pi_rho * r;
  }
}

void Envelopes(const PDF_Pattern_Type& pattern, const PDF_Phase_Type& ph) {
  Pattern_Envelopes(pattern, ph, Damping, Envelope);
}

}  // namespace

void Pattern_Envelopes(const PDF_Pattern_Type& pattern, const PDF_Phase_Type& ph, std::vector<float>& Damping,
                       std::vector<float>& Envelope) {
  const int npts = pattern.Npts;
  Damping.assign(npts, 1.0f);
  Envelope.assign(npts, 1.0f);
  if (pattern.Qdamp > 0.0f)
    for (int m = 0; m < npts; ++m) {
      const float q = pattern.Qdamp * pattern.X[m];
      Damping[m] = std::exp(-0.5f * q * q);
    }
  if (ph.Size > 0.001f) {
    const int order = ph.Size_N >= 3 ? ph.Size_N : 5;
    Particle_Envelope(std::span<const float>(pattern.X.data(), npts), ph.Size, order, Envelope);
  }
}

Termination_Range Termination_Extent(const PDF_Pattern_Type& pattern) {
  Termination_Range range;
  if (!pattern.Qmax_Large || pattern.Npts < 2) return range;
  float r0 = 0, dr = 0;
  Grid_Of(pattern, r0, dr);
  // Below, every point of the grid from half a step above 0 (G(r) goes to 0 with r, and 1/r of
  // the pair sum is not taken at r = 0); above, Termination_Ripples periods of the ripple.
  const double below = std::floor(static_cast<double>(r0) / dr - 0.5);
  range.below = static_cast<int>(std::clamp(below, 0.0, 1.0e7));
  const double above = std::ceil(Termination_Ripples * 2.0 * 3.14159265358979323846 / pattern.Qmax / dr);
  range.above = static_cast<int>(std::clamp(above, 0.0, 1.0e7));
  range.taper =
      static_cast<int>(std::clamp(std::ceil(Termination_Taper * 2.0 * 3.14159265358979323846 / pattern.Qmax / dr), 0.0,
                                  static_cast<double>(range.above)));
  return range;
}

PDF_Pattern_Type Termination_Pattern(const PDF_Pattern_Type& pattern, const Termination_Range& range) {
  PDF_Pattern_Type extended = pattern;
  extended.Y.clear();
  extended.Sigma.clear();
  float r0 = 0, dr = 0;
  Grid_Of(pattern, r0, dr);
  const int n = pattern.Npts + range.below + range.above;
  extended.Npts = n;
  extended.X.resize(n);
  for (int m = 0; m < n; ++m)
    extended.X[m] = m >= range.below && m < range.below + pattern.Npts
                        ? pattern.X[m - range.below]
                        : static_cast<float>(static_cast<double>(r0) + static_cast<double>(m - range.below) * dr);
  extended.Ycalc.assign(n, 0.0f);
  return extended;
}

void Band_Limit_Extended(const PDF_Pattern_Type& extended, const Termination_Range& range, std::span<float> values) {
  // The last `taper` points fall to 0 as a cosine, so that the range ends without a step.
  const int n = extended.Npts;
  if (n < 2) return;
  for (int t = 0; t < range.taper && t < n; ++t) {
    const double w = 0.5 * (1.0 - std::cos(3.14159265358979323846 * (t + 1) / (range.taper + 1)));
    values[n - 1 - t] = static_cast<float>(values[n - 1 - t] * w);
  }
  // G(r) is a sine transform, odd in r: the terminated curve is B(r) - B(-r), B the band limit of
  // the curve as computed (0 below its first point). B(-r) lies among the zeros that pad the
  // transform, three times the points long, where the curve's far end does not reach: the band
  // limit shifted by -2 r0 (the phase factor of the shift), read backwards.
  float r0 = 0, dr = 0;
  Grid_Of(extended, r0, dr);
  const int nf = 3 * n;
  std::vector<quellix::fft::Complex> data(nf, {0.0f, 0.0f});
  for (int m = 0; m < n; ++m) data[m] = {values[m], 0.0f};
  std::vector<quellix::fft::Complex> spectrum = quellix::fft::FFT_Array(data);
  // Each frequency of the transform stands for a band of width dq: the band that holds Qmax is
  // kept by the part of it below Qmax, so that the cut lies at Qmax, not at a frequency of the
  // transform up to dq from it, which would take a ripple at Qmax into the curve at every r.
  const double dq = 2.0 * 3.14159265358979323846 / (nf * static_cast<double>(dr));
  std::vector<quellix::fft::Complex> shifted(nf, {0.0f, 0.0f});
  const double shift = 2.0 * r0 / dr;
  for (int j = 0; j < nf; ++j) {
    const int signed_j = j <= nf / 2 ? j : j - nf;
    const double kept = std::clamp((extended.Qmax - (std::abs(signed_j) - 0.5) * dq) / dq, 0.0, 1.0);
    spectrum[j] *= static_cast<float>(kept);
    const double a = -2.0 * 3.14159265358979323846 * signed_j * shift / nf;
    shifted[j] = spectrum[j] * quellix::fft::Complex(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
  }
  const std::vector<quellix::fft::Complex> direct = quellix::fft::FFT_Array(spectrum, std::nullopt, true);
  const std::vector<quellix::fft::Complex> mirror = quellix::fft::FFT_Array(shifted, std::nullopt, true);
  for (int m = 0; m < n; ++m) values[m] = direct[m].real() - mirror[(nf - m) % nf].real();
}

void Gaussian_Profile(std::span<const float> x, float h, std::span<float> g) {
  for (std::size_t m = 0; m < x.size() && m < g.size(); ++m) g[m] = Gaussian_Value(x[m], h);
}

void Particle_Envelope(std::span<const float> r, float size, int n, std::span<float> env, std::span<float> denv) {
  std::fill(env.begin(), env.end(), 0.0f);
  std::fill(denv.begin(), denv.end(), 0.0f);
  std::vector<double> c(std::max(n - 1, 1));
  for (int i = 0; i <= n - 2; ++i)
    c[i] =
        1.0 - (static_cast<double>(i) / n) * (1.5 + (static_cast<double>(i) - 1) * (i - 2) / (2.0 * (n - 1) * (n - 2)));
  for (std::size_t m = 0; m < r.size() && m < env.size(); ++m) {
    const double x = r[m] / size;
    double s = 0.0, p = 0.0, term = 1.0;  // term = x^i / i!
    for (int i = 0; i <= n - 2; ++i) {
      if (i > 0) term *= x / i;
      s += c[i] * term;
      if (i >= 1) p += c[i] * term * i;  // x^i/(i-1)!
    }
    const double e = std::exp(-x);
    env[m] = static_cast<float>(e * s);
    if (m < denv.size()) denv[m] = static_cast<float>((x * e * s - p * e) / size);
  }
}

void CPU_Time_Units(float t, float& f, std::string& u) {
  const long m = std::lround(t);
  if (m >= 60 && m <= 3600) {
    f = 1.0f / 60.0f;
    u = " minutes";
  } else if (m >= 3601) {
    f = 1.0f / 3600.0f;
    u = " hours  ";
  } else {
    f = 1.0f;
    u = " seconds";
  }
}

namespace {

double Cell_Diagonal(const mt::Cell_Type& cell) {
  static const int diagonals[4][3] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, 1}, {1, 1, -1}};
  const auto& A = cell.Cr_Orth_cel;
  double dmax = 0.0;
  for (const auto& v : diagonals) {
    double s = 0;
    for (int r = 0; r < 3; ++r) {
      const double c = A[r][0] * v[0] + A[r][1] * v[1] + A[r][2] * v[2];
      s += c * c;
    }
    dmax = std::max(dmax, std::sqrt(s));
  }
  return dmax;
}

// Half widths of the box along a, b and c; infinite when a length is not positive and finite.
std::array<double, 3> Box_Half_Widths(const mt::Cell_Type& cell, double q) {
  std::array<double, 3> h{};
  for (int r = 0; r < 3; ++r) {
    const double l = cell.Lengths[r];
    h[r] = l > 0.0 && std::isfinite(l) && std::isfinite(q) ? std::round(q / l) + 2.0 : HUGE_VAL;
  }
  return h;
}

double Box_Points(const std::array<double, 3>& h) {
  return (2.0 * h[0] + 1.0) * (2.0 * h[1] + 1.0) * (2.0 * h[2] + 1.0);
}

}  // namespace

double Lattice_Translation_Box(const mt::Cell_Type& cell, float rmax) {
  return Box_Points(Box_Half_Widths(cell, static_cast<double>(rmax) + Cell_Diagonal(cell)));
}

std::string Translation_Box_Message(int phase, float rmax) {
  const auto& l = Phase_Cell[phase].Lengths;
  std::string edges;
  for (int r = 0; r < 3; ++r)
    edges += (r ? ", " : "") + std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(g14.6)", l[r])));
  return "The CELL of phase " + std::to_string(phase) + " (a, b, c = " + edges + ") cannot be searched up to r = " +
         std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(f12.3)", rmax))) + " A: more than " +
         std::to_string(static_cast<long long>(Max_Translation_Box)) + " lattice points";
}

void Set_Phase_Translations(int phase, const mt::Cell_Type& cell, float rmin, float rmax, float& dmax) {
  if (!Set_Lattice_Translations(cell, rmin, rmax, N_Translations, Lattice_Translations, &dmax))
    Stop_Program(Translation_Box_Message(phase, rmax));
  if (N_Translations > Max_Key_Translations)
    Stop_Program("Phase " + std::to_string(phase) + " needs more than 1048575 lattice translations");
}

bool Set_Lattice_Translations(const mt::Cell_Type& cell, float rmin, float rmax, int& n,
                              std::vector<std::array<float, 3>>& translations, float* dmax_out) {
  const auto& A = cell.Cr_Orth_cel;
  const double dmax = Cell_Diagonal(cell);
  if (dmax_out) *dmax_out = static_cast<float>(dmax);
  const double q = static_cast<double>(rmax) + dmax;
  const double rlow = std::max(static_cast<double>(rmin) - dmax, 0.1);
  const std::array<double, 3> half = Box_Half_Widths(cell, q);
  // Checked before the widths become integers: the count bounds each of them too.
  if (!(Box_Points(half) <= Max_Translation_Box)) {
    n = 0;
    translations.clear();
    return false;
  }
  const int na = static_cast<int>(half[0]), nb = static_cast<int>(half[1]), nc = static_cast<int>(half[2]);
  std::vector<std::pair<double, std::array<float, 3>>> list;
  list.push_back({0.0, {0.0f, 0.0f, 0.0f}});
  for (int t1 = -na; t1 <= na; ++t1)
    for (int t2 = -nb; t2 <= nb; ++t2)
      for (int t3 = -nc; t3 <= nc; ++t3) {
        double s = 0;
        for (int r = 0; r < 3; ++r) {
          const double c = A[r][0] * t1 + A[r][1] * t2 + A[r][2] * t3;
          s += c * c;
        }
        if (s >= rlow * rlow && s <= q * q) {
          // Beyond the translations a pair key holds the list is of no use: it stops there,
          // before it takes the memory of the whole box (a cell refined to a tenth of its edge
          // took a gigabyte).
          if (list.size() > static_cast<std::size_t>(Max_Key_Translations)) {
            n = static_cast<int>(list.size());
            translations.clear();
            return true;
          }
          list.push_back({s, {static_cast<float>(t1), static_cast<float>(t2), static_cast<float>(t3)}});
        }
      }
  std::stable_sort(list.begin() + 1, list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  translations.resize(list.size());
  for (std::size_t m = 0; m < list.size(); ++m) translations[m] = list[m].second;
  n = static_cast<int>(list.size());
  return true;
}

Pair_Key Pack_Pair_Key(int j, int i, int k, int t) {
  const auto low = [](int v, int bits) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(v) & ((1u << bits) - 1u));
  };
  return low(j, 10) | (low(i, 10) << 10) | (low(k, 20) << 20) | (low(t, 20) << 40);
}

std::vector<Pair_Key> Pack_Pair_Keys(std::span<const int> a1, std::span<const int> a2, std::span<const int> a3,
                                     std::span<const int> a4) {
  std::vector<Pair_Key> keys(a1.size());
  for (std::size_t m = 0; m < a1.size(); ++m) keys[m] = Pack_Pair_Key(a1[m], a2[m], a3[m], a4[m]);
  return keys;
}

Pair_Key_Fields Unpack_Pair_Key(Pair_Key key) {
  Pair_Key_Fields f;
  f.j = static_cast<int>(key & 0x3FF);
  f.i = static_cast<int>((key >> 10) & 0x3FF);
  f.k = static_cast<int>((key >> 20) & 0xFFFFF);
  f.t = static_cast<int>((key >> 40) & 0xFFFFF);
  return f;
}

std::vector<std::array<int, 4>> Unpack_Pair_Keys(std::span<const Pair_Key> keys) {
  std::vector<std::array<int, 4>> out(keys.size());
  for (std::size_t m = 0; m < keys.size(); ++m) {
    const Pair_Key_Fields f = Unpack_Pair_Key(keys[m]);
    out[m] = {f.j, f.i, f.k, f.t};
  }
  return out;
}

namespace {

// Indices of the distances in ascending order, equal distances in the order they come: a stable
// radix sort on the bits of the distances, which for positive floats (every pair distance is at
// least 0.1 angstrom) order as the values do. Two passes of 16 bits, each reading in sequence:
// the first carries the high digit of each distance along for the second.
std::vector<int> Order_By_Distance(const Block_Column<float>& d) {
  const int n = static_cast<int>(d.size());
  constexpr int Digits = 1 << 16;
  std::vector<int> low_start(Digits + 1, 0), high_start(Digits + 1, 0);
  for (int m = 0; m < n; ++m) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(d[m]);
    ++low_start[(bits & 0xFFFFu) + 1];
    ++high_start[(bits >> 16) + 1];
  }
  for (int c = 1; c <= Digits; ++c) {
    low_start[c] += low_start[c - 1];
    high_start[c] += high_start[c - 1];
  }
  std::vector<int> by_low(n);
  std::vector<std::uint16_t> high(n);
  for (int m = 0; m < n; ++m) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(d[m]);
    const int q = low_start[bits & 0xFFFFu]++;
    by_low[q] = m;
    high[q] = static_cast<std::uint16_t>(bits >> 16);
  }
  std::vector<int> order(n);
  for (int q = 0; q < n; ++q) order[high_start[high[q]]++] = by_low[q];
  return order;
}

// Pairs_PDF from the pairs as found: the pairs of each type, in ascending distance and equal
// distances in the order found (their order in Pair_Keys), are binned while they lie within tol
// (1e-4 angstrom) of their bin's first pair. The pairs of a type come from a few runs of one
// atom pair over the translations, so that a type is sorted and binned where it lies.
void Build_Pair_Histogram(int i_phase, const Pair_Store& pairs, int tol) {
  Pairs_PDF.Resize(N_Pairs_PDF, Pair_Histogram_Type{});
  const auto& asym = Phase_Atoms[i_phase];
  std::vector<int> mult(asym.Natoms + 1, 0);
  for (int i = 1; i <= asym.Natoms; ++i) mult[i] = asym.Atom[i - 1].Mult;
  const int n = static_cast<int>(pairs.key.size());
  const auto type_of = [&pairs](int o) { return Unpack_Pair_Key(pairs.key[o]).t; };
  // The pairs grouped by type, each group in the order found.
  std::vector<std::size_t> start(N_Pairs_PDF + 2, 0);
  for (int o = 0; o < n; ++o) {
    const int t = type_of(o);
    if (t >= 1 && t <= N_Pairs_PDF) ++start[t + 1];
  }
  for (int t = 1; t <= N_Pairs_PDF + 1; ++t) start[t] += start[t - 1];
  std::vector<int> grouped(start[N_Pairs_PDF + 1]);
  {
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (int o = 0; o < n; ++o) {
      const int t = type_of(o);
      if (t >= 1 && t <= N_Pairs_PDF) grouped[next[t]++] = o;
    }
  }
  const auto id_of = [&pairs](int o) { return Nint(static_cast<double>(pairs.d[o]) * 1.0e4); };
  for (int t = 1; t <= N_Pairs_PDF; ++t) {
    Pair_Histogram_Type& rec = Pairs_PDF[t];
    rec.Pair_Type = t;
    const auto first = grouped.begin() + static_cast<std::ptrdiff_t>(start[t]);
    const auto last = grouped.begin() + static_cast<std::ptrdiff_t>(start[t + 1]);
    std::stable_sort(first, last, [&pairs](int a, int b) { return pairs.d[a] < pairs.d[b]; });
    int bins = 0, anchor = 0;
    for (auto q = first; q != last; ++q) {
      const int id = id_of(*q);
      if (bins > 0 && std::abs(id - anchor) < tol) continue;
      ++bins;
      anchor = id;
    }
    rec.Weight.reserve(bins);
    rec.Key.reserve(bins);
    rec.Distance.reserve(bins);
    rec.FWHM.reserve(bins);
    for (auto q = first; q != last; ++q) {
      const int o = *q;
      const int id = id_of(o);
      const Pair_Key_Fields f = Unpack_Pair_Key(pairs.key[o]);
      if (!rec.Weight.empty() && std::abs(id - anchor) < tol) {
        rec.Weight.back() += mult[f.i];
        continue;
      }
      anchor = id;
      rec.Weight.push_back(mult[f.i]);
      // The bin key holds the weight where the pair key holds the type; the weight is set below.
      rec.Key.push_back(Pack_Pair_Key(f.j, f.i, f.k, 0));
      rec.Distance.push_back(static_cast<float>(id / 1.0e4));
      rec.FWHM.push_back(pairs.h[o]);
    }
    rec.N_Bins = static_cast<int>(rec.Weight.size());
    for (int b = 0; b < rec.N_Bins; ++b) {
      const Pair_Key_Fields fld = Unpack_Pair_Key(rec.Key[b]);
      rec.Key[b] = Pack_Pair_Key(fld.j, fld.i, fld.k, rec.Weight[b]);
    }
  }
}

}  // namespace

void Compute_Molecular_PDF(int i_pattern, int i_phase, PDF_Pattern_Type& pattern) {
  const double t0 = Cpu_Seconds();
  const PDF_Phase_Type& ph = PDF_Phases[i_phase];
  const int npts = pattern.Npts;
  pattern.Ycalc.assign(std::max<std::size_t>(pattern.X.size(), npts), 0.0f);
  const Termination_Range range = Termination_Extent(pattern);
  PDF_Pattern_Type extended = pattern.Qmax_Large ? Termination_Pattern(pattern, range) : PDF_Pattern_Type{};
  if (pattern.Qmax_Large) {
    // The curve on the extended grid, terminated there; the pairs below are those of the extended
    // range, so that the curve rebuilt from their histogram terminates as this one.
    Phase_Pair_Sum(i_pattern, i_phase, extended, true);
    Envelopes(extended, ph);
    for (int m = 0; m < extended.Npts; ++m)
      extended.Ycalc[m] = static_cast<float>(pattern.Scale * ph.Conc * Damping[m] * Accumulator[m] * Envelope[m]);
    Band_Limit_Extended(extended, range, extended.Ycalc);
    for (int m = 0; m < npts; ++m) pattern.Ycalc[m] = extended.Ycalc[range.below + m];
  } else {
    Phase_Pair_Sum(i_pattern, i_phase, pattern, true);
    Envelopes(pattern, ph);
    for (int m = 0; m < npts; ++m)
      pattern.Ycalc[m] = static_cast<float>(pattern.Scale * ph.Conc * Damping[m] * Accumulator[m] * Envelope[m]);
  }
  const double t1 = Cpu_Seconds();
  float f = 1;
  std::string u;
  CPU_Time_Units(static_cast<float>(t1 - t0), f, u);
  Screen(sys::Write_Format("(a,f10.2,a)", " => CPU-time used to calculate PDF: ", static_cast<float>(t1 - t0) * f, u));
  if (N_Zero_Width_Pairs > 0)
    Screen(" => Pairs left out because their peak width is zero: " + std::to_string(N_Zero_Width_Pairs));

  // The histogram of each pair type, then the pairs sorted by distance and their keys; each
  // column of the pairs is given back as soon as it has served, so that they are held once.
  N_Pairs = static_cast<int>(Pairs.d.size());
  if (ph.Pairs_Out) {
    N_Pairs_PDF = ph.N_Pairs;
    float r0 = 0, dr = 0;
    Grid_Of(pattern, r0, dr);
    Build_Pair_Histogram(i_phase, Pairs, Nint(5000.0 * dr));
  }
  Pairs.h.clear();
  std::vector<int> order = Order_By_Distance(Pairs.d);
  Pairs.d.clear();
  std::vector<Pair_Key>().swap(Pair_Keys);
  Pair_Keys.resize(N_Pairs);
  for (int m = 0; m < N_Pairs; ++m) Pair_Keys[m] = Pairs.key[order[m]];
  Pairs.clear();
  if (ph.Pairs_Out) {
    const double t2 = Cpu_Seconds();
    CPU_Time_Units(static_cast<float>(t2 - t1), f, u);
    Screen(sys::Write_Format(
        "(a,f10.2,a)", " => CPU-time used to construct Pairs_PDF histogram: ", static_cast<float>(t2 - t1) * f, u));
  }
}

void Compute_PDF_Patterns() {
  for (int p = 1; p <= N_Patterns; ++p) {
    if (!Pattern_Active[p]) continue;
    PDF_Pattern_Type& pattern = PDF_Patterns[p];
    const int npts = pattern.Npts;
    pattern.Ycalc.assign(std::max<std::size_t>(pattern.X.size(), npts), 0.0f);
    // With a Qmax termination the curve is computed on the extended grid and cut.
    const Termination_Range range = Termination_Extent(pattern);
    PDF_Pattern_Type extended = pattern.Qmax_Large ? Termination_Pattern(pattern, range) : PDF_Pattern_Type{};
    const PDF_Pattern_Type& grid = pattern.Qmax_Large ? extended : pattern;
    std::vector<double> sum(grid.Npts, 0.0);
    for (int f = 1; f <= N_Phases; ++f) {
      const PDF_Phase_Type& ph = PDF_Phases[f];
      Phase_Pair_Sum(p, f, grid, false);
      Envelopes(grid, ph);
      for (int m = 0; m < grid.Npts; ++m) sum[m] += ph.Conc * Damping[m] * Accumulator[m] * Envelope[m];
    }
    if (pattern.Qmax_Large) {
      for (int m = 0; m < extended.Npts; ++m) extended.Ycalc[m] = static_cast<float>(pattern.Scale * sum[m]);
      Band_Limit_Extended(extended, range, extended.Ycalc);
      for (int m = 0; m < npts; ++m) pattern.Ycalc[m] = extended.Ycalc[range.below + m];
    } else {
      for (int m = 0; m < npts; ++m) pattern.Ycalc[m] = static_cast<float>(pattern.Scale * sum[m]);
    }
  }
}

}  // namespace pelgrin
