// Powder spectrum, sharp reflections, lateral-width spreading and instrumental broadening.
#include "powder_spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <vector>

#include "engine_routines.h"
#include "layer_intensity.h"

namespace stavel {

namespace {

// The most rods of reciprocal space (h, k pairs) a powder pattern integrates: far more than a
// layer of a few tens of angstroms has, each rod taking a line of integrals.
constexpr double Max_Rods = 1.0e6;

// Height of a loop whose transitions all exist; false when one of them does not.
bool Loop_Height(const int* cycle, int length, double& height) {
  height = 0.0;
  for (int s = 0; s < length; ++s) {
    const int from = cycle[s], to = cycle[(s + 1) % length];
    if (!Eng.trans_exists[to][from]) return false;
    height += Eng.Rz[to][from];
  }
  return true;
}

void Zero_Loop_Message(const int* cycle, int length) {
  std::string line = " ";
  auto term = [&](int a, int b) { line += quellix::system::Write_Format("('Rz(',I2,',',I2,')')", a, b); };
  if (length == 1) {
    Screen_Line(" L_STEP: Non-physical z-component of stacking vector.");
  } else {
    Screen_Line(" L_STEP:Non-physical z-components of stacking vectors");
  }
  for (int s = 0; s < length; ++s) {
    if (s > 0) line += " + ";
    term(cycle[s], cycle[(s + 1) % length]);
  }
  line += " = 0.0";
  Screen_Line(line);
}

// The cut-off c must lie in [0, 2theta_max); the message names the step.
void Check_Cut_Off(double& c, const char* format, const char* name) {
  if (c < 0.0 || c >= Eng.th2_max) {
    Screen_Format(format, name, c, " is out of bounds. Angle reset to zero.");
    c = 0.0;
  }
}

void Clear_Broadened() { std::fill(Eng.brd_spectrum.begin(), Eng.brd_spectrum.begin() + Eng.n_points + 1, 0.0); }

// One source point of the pseudo-Voigt broadening: its intensity, tan(theta), width H (degrees)
// and, in units of points, the heights and exponents of its Gaussian and Lorentzian.
struct PV_Source {
  int s;
  double value;
  float t, H, AG, AL, gk, lk;
};

// What all the profiles share: the step (degrees), the second wavelength (its shift per unit of
// tan(theta), degrees, and its intensity ratio) and ln 2.
struct PV_Shape {
  float step;
  bool second;
  float shift_per_tan, ratio, ln2;
};

// exp(-x) in single precision is 0 from here on: the Gaussian need not be evaluated.
constexpr float Exp_Underflow = 104.0f;

float Gaussian(float height, float exponent) { return exponent < Exp_Underflow ? height * std::exp(-exponent) : 0.0f; }

// The profile of a source at k points from it, single precision as the broadening has it.
double PV_Value(const PV_Source& p, const PV_Shape& shape, int offset) {
  const float k = static_cast<float>(offset);
  const float k2 = k * k;
  double value = Gaussian(p.AG, p.gk * k2) + p.AL / (1.0f + p.lk * k2);
  if (shape.second) {
    const float delta = p.t * shape.shift_per_tan;
    const float x = (k * shape.step + delta) / p.H;
    value += shape.ratio * (Gaussian(p.AG, 4.0f * shape.ln2 * x * x) + p.AL / (1.0f + 4.0f * x * x));
  }
  return value;
}

// Beyond k = K points from a source the Lorentzian AL / (1 + lk (k + u)^2) (u = 0, or the shift
// of the second wavelength in points) is (AL / lk) times 1 / ((k + u)^2 + b^2), b^2 = 1 / lk,
// = sum over p >= 2 of C_p / k^p with C_(m+1) = (-1)^(m+1) Im(z^m) / b, z = u + i b: a sum of
// convolutions of the points with the kernels 1 / k^p. With K at least Reach_Factor times
// |u| + b for every point the terms fall by 1 / Reach_Factor or more each, and there the
// Gaussians are below 1e-24 of their peaks.
constexpr double Reach_Factor = 9.0;
// Terms of the series kept: their remainder is about 1e-13 of the tail or less.
constexpr int Tail_Terms = 16;

double Shift_In_Points(const PV_Source& p, const PV_Shape& shape) {
  return shape.second ? static_cast<double>(p.t * shape.shift_per_tan) / shape.step : 0.0;
}

int Near_Reach(const std::vector<PV_Source>& sources, const PV_Shape& shape, int span) {
  double widest = 0.0;
  for (const PV_Source& p : sources)
    if (p.value != 0.0) widest = std::max(widest, std::abs(Shift_In_Points(p, shape)) + 0.5 * p.H / shape.step);
  const double reach = std::ceil(Reach_Factor * widest) + 1.0;
  return reach >= span ? span : static_cast<int>(reach);
}

// In-place radix-2 complex FFT of a power-of-two length (inverse unscaled).
void FFT(std::vector<std::complex<double>>& a, bool inverse) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // The roots of unity of the whole length, each from its own cosine and sine.
  std::vector<std::complex<double>> root(n / 2);
  for (std::size_t j = 0; j < n / 2; ++j) {
    const double angle =
        (inverse ? 2.0 : -2.0) * 3.14159265358979323846 * static_cast<double>(j) / static_cast<double>(n);
    root[j] = {std::cos(angle), std::sin(angle)};
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t stride = n / len;
    for (std::size_t i = 0; i < n; i += len)
      for (std::size_t j = 0; j < len / 2; ++j) {
        const std::complex<double> u = a[i + j], v = a[i + j + len / 2] * root[j * stride];
        a[i + j] = u + v;
        a[i + j + len / 2] = u - v;
      }
  }
}

// The transforms of the kernels 1 / k^p, p = 2..Tail_Terms, zero for |k| <= reach, on a circle
// of `size` points; kept for the next broadening of the same reach and length (a fit broadens
// again and again with the same widths).
const std::vector<std::vector<std::complex<double>>>& Tail_Kernels(int reach, int span, std::size_t size) {
  static int kept_reach = -1, kept_span = -1;
  static std::vector<std::vector<std::complex<double>>> kernels;
  if (reach == kept_reach && span == kept_span && !kernels.empty() && kernels[0].size() == size) return kernels;
  kernels.assign(Tail_Terms + 1, {});
  for (int power = 2; power <= Tail_Terms; ++power) {
    std::vector<std::complex<double>>& kernel = kernels[power];
    kernel.assign(size, 0.0);
    for (int k = reach + 1; k < span; ++k) {
      const double g = std::pow(static_cast<double>(k), -power);
      kernel[k] = g;
      kernel[size - k] = power % 2 == 0 ? g : -g;
    }
    FFT(kernel, false);
  }
  kept_reach = reach, kept_span = span;
  return kernels;
}

// Adds to brd[first..last] the Lorentzian tails of every source beyond `reach` points.
void Add_Lorentzian_Tails(const std::vector<PV_Source>& sources, const PV_Shape& shape, int reach, int first, int last,
                          quellix::Slot_Vector<double>& brd) {
  const int span = last - first + 1;
  std::size_t size = 1;
  while (size < static_cast<std::size_t>(2 * span)) size <<= 1;
  std::vector<std::array<double, Tail_Terms + 1>> coefficient(sources.size());
  // C_p of each source, both wavelengths, times its intensity and AL / lk.
  for (std::size_t q = 0; q < sources.size(); ++q) {
    const PV_Source& p = sources[q];
    auto& c = coefficient[q];
    c.fill(0.0);
    if (p.value == 0.0) continue;
    const double b = 1.0 / std::sqrt(static_cast<double>(p.lk));
    const double scale = p.value * p.AL / p.lk;
    auto add = [&](double u, double weight) {
      const std::complex<double> z(u, b);
      std::complex<double> power = z;
      for (int m = 1; m < Tail_Terms; ++m) {
        c[m + 1] += weight * ((m + 1) % 2 == 0 ? 1.0 : -1.0) * power.imag() / b;
        power *= z;
      }
    };
    add(0.0, scale);
    if (shape.second) add(Shift_In_Points(p, shape), shape.ratio * scale);
  }
  // Sum over p of (weights_p * kernel_p), by transforms of length size >= 2 span; the odd powers
  // vanish without a second wavelength.
  const auto& kernels = Tail_Kernels(reach, span, size);
  std::vector<std::complex<double>> sum(size), weights(size);
  for (int power = 2; power <= Tail_Terms; ++power) {
    std::fill(weights.begin(), weights.end(), 0.0);
    bool any = false;
    for (std::size_t q = 0; q < sources.size(); ++q) {
      weights[sources[q].s - first] = coefficient[q][power];
      any = any || coefficient[q][power] != 0.0;
    }
    if (!any) continue;
    FFT(weights, false);
    const std::vector<std::complex<double>>& kernel = kernels[power];
    for (std::size_t f = 0; f < size; ++f) sum[f] += weights[f] * kernel[f];
  }
  FFT(sum, true);
  for (int tgt = first; tgt <= last; ++tgt) brd[tgt] += sum[tgt - first].real() / static_cast<double>(size);
}
// Whether the rod at azimuth phi (P its product of distances to the wedge's edges) is computed.
bool Rod_Computed(double P, double phi, bool origin) {
  bool compute;
  if (P > 0.001) {
    compute = Eng.symm_code == 1;
  } else if (Eng.wedge_edges_full && Eng.phi_max - phi <= 0.001) {
    // The closing edge of a wedge of rotations repeats its opening edge.
    compute = Eng.symm_code == 1;
  } else if (Eng.symm_code == 11) {
    compute = origin;
  } else {
    compute = true;
  }
  return compute;
}

// The width of rod h, k from the layer's finite lateral size.
void Set_Lateral_Width(int h, int k) {
  const double sg = std::sin(Eng.pi - Eng.cell_gamma), cg = std::cos(Eng.pi - Eng.cell_gamma);
  const double x = k / Eng.diameter_b;
  const double y = (h + cg * k) / (Eng.diameter_a * sg);
  Eng.hk_width = 0.25 * Eng.lambda * std::sqrt(Eng.a0 * y * y + Eng.b0 * x * x);
}

// The angle theta0 and the l0 at which a rod (q2_hk its squared distance from the origin) enters
// the range theta_min..theta_max.
void Rod_Start(bool origin, double q2_hk, double theta_min, double theta_max, double q2_min, double two_over_lambda2,
               double& theta0, double& l0) {
  if (origin) {
    theta0 = std::max(theta_min, std::min(theta_max, Eng.d_theta));
    l0 = std::sqrt(std::sin(theta0) * std::sin(theta0) * two_over_lambda2 / Eng.c0);
  } else {
    theta0 = std::asin(std::min(1.0, Eng.lambda * std::sqrt(q2_hk) * 0.5));
    if (theta0 < theta_min) {
      l0 = std::sqrt((q2_min - q2_hk) / Eng.c0);
      theta0 = std::asin(std::min(1.0, Eng.lambda * std::sqrt(Eng.c0 * l0 * l0 + q2_hk) * 0.5));
    } else {
      l0 = 0.0;
    }
  }
}

// The points of the grid from theta_min to theta_max, the step made larger when they would be
// more than the spectrum holds.
int Set_Spectrum_Points(double theta_min, double theta_max) {
  const double span = (theta_max - theta_min) / Eng.d_theta + 1.0;
  long long n_pts = static_cast<long long>(std::clamp(span, 0.0, 1.0e12));
  if (n_pts > Max_Spectrum) {
    Eng.d_theta = (theta_max - theta_min) / (Max_Spectrum - 1);
    n_pts = std::min<long long>(static_cast<long long>((theta_max - theta_min) / Eng.d_theta + 1.0), Max_Spectrum);
    Screen_Format("(1x,a,g12.5)", " d_theta is too small and has been adjusted to ", 2.0 * Eng.d_theta * Eng.rad2deg);
  }
  const int npts = static_cast<int>(n_pts);
  Eng.n_points = npts;
  return npts;
}

}  // namespace

double L_STEP(bool& ok) {
  const int n = Eng.n_layers;
  double base = 0.0;
  bool found = false, commensurate = true;
  auto visit = [&](const int* cycle, int length) -> bool {  // false: stop at once (zero height)
    double height;
    if (!Loop_Height(cycle, length, height)) return true;
    found = true;
    if (height == 0.0) {
      Zero_Loop_Message(cycle, length);
      ok = false;
      return false;
    }
    if (!commensurate) return true;
    bool fine = true;
    if (!Is_Integer_Multiple(base, height, fine)) commensurate = false;
    return true;
  };
  for (int i = 1; i <= n; ++i) {
    int c[1] = {i};
    if (!visit(c, 1)) return 0.0;
  }
  if (!found && n >= 2) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        int c[2] = {i, j};
        if (!visit(c, 2)) return 0.0;
      }
  }
  if (!found && n >= 3) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        for (int m = j + 1; m <= n; ++m) {
          int c1[3] = {i, j, m}, c2[3] = {i, m, j};
          if (!visit(c1, 3) || !visit(c2, 3)) return 0.0;
        }
  }
  if (!found && n >= 4) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j)
        for (int m = j + 1; m <= n; ++m)
          for (int p = m + 1; p <= n; ++p) {
            const int cycles[6][4] = {{i, j, m, p}, {i, j, p, m}, {i, m, j, p},
                                      {i, m, p, j}, {i, p, j, m}, {i, p, m, j}};
            for (const auto& c : cycles)
              if (!visit(c, 4)) return 0.0;
          }
  }
  if (found && commensurate && base != 0.0) {
    Eng.l_step_valid = true;
    return 1.0 / base;
  }
  Eng.l_step_valid = false;
  return 0.0;
}

void Add_Bragg_Position(int h, int k, double l) {
  const double L = std::round(l);
  if (!(std::abs(L - l) < 0.01) || !(std::abs(L) < 1.0e9)) return;
  const int li = static_cast<int>(L);
  for (const auto& e : Eng.bragg)
    if (e.h == h && e.k == k && e.l == li) return;
  if (Eng.bragg.size() >= Eng.bragg_capacity) return;  // the list is full: further ones are not kept
  const double s = 0.5 * Eng.lambda * std::sqrt(std::max(0.0, Q2_At(h, k, L)));
  const double angle = s <= 1.0 ? 2.0 * Eng.rad2deg * std::asin(s) : 180.0;
  Eng.bragg.push_back({h, k, li, static_cast<float>(angle)});
}

void Spread_Lateral_Width(int h, int k, double l0, double l1, double x, int i, int n) {
  auto& spec = Eng.spectrum;
  auto& w = Eng.brd_spectrum;
  if (h == 0 && k == 0 && x > 10.0 * Eng.threshold_intensity) {
    double e = Eng.diameter_a / Eng.diameter_b;
    if (e > 1.0) e = 1.0 / e;
    const double f = (l0 + l1) * Eng.d_theta / (Eng.lambda * Eng.cell_c * Eng.width_factor * Eng.width_factor);
    double S = 0.0;
    int last = 0;
    for (int m = 1; m <= 1000000; ++m) {
      const double D = 1.0 / (f * m + 1.0);
      const double wm = D * (e + (1.0 - e) * D * std::sqrt(static_cast<double>(m)));
      const int j = i + m - 1;
      if (j <= n) {
        w[j] = wm;
        last = j;
      }
      S += wm;
      if (wm < 1.0e-5) break;
    }
    if (S <= 0.0) return;
    for (int j = i; j <= last; ++j) spec[j] += w[j] * x / S;
    return;
  }
  const double l = 0.5 * (l0 + l1);
  const double s = std::sqrt(std::max(0.0, Q2_At(h, k, l)));
  const double e = s > 0.0 ? Eng.hk_width / s : 0.0;
  const double f = (e > 0.0 && Eng.width_table_step > 0.0) ? Eng.d_theta / (e * Eng.width_table_step) : 201.0;
  double weights[101];
  int count = 0;
  double S = 1.0;
  for (int t = 1; t <= 100; ++t) {
    const double u = t * f;
    if (u >= 100.0) break;
    const int j = static_cast<int>(u);
    const double frac = u - j;
    const double wt = (1.0 - frac) * Eng.width_table[100 + j] + frac * Eng.width_table[100 + j + 1];
    weights[t] = wt;
    count = t;
    S += 2.0 * wt;
  }
  if (i >= 1 && i <= n) spec[i] += x / S;
  for (int t = 1; t <= count; ++t) {
    if (i - t >= 1 && i - t <= n) spec[i - t] += weights[t] * x / S;
    if (i + t <= n && i + t >= 1) spec[i + t] += weights[t] * x / S;
  }
}

bool GETSPC(Rod_Integrator integrator, std::string_view) {
  const double theta_min = 0.5 * Eng.th2_min, theta_max = 0.5 * Eng.th2_max;
  if (!(Eng.d_theta > 0.0) || !(theta_max > theta_min)) {
    // No grid: a step of zero or an empty range has no points to compute.
    Screen_Line(" ERROR: Illegal 2theta range or step in GETSPC.");
    return false;
  }
  const int npts = Set_Spectrum_Points(theta_min, theta_max);
  std::fill(Eng.spectrum.begin(), Eng.spectrum.end(), 0.0);
  bool ok = true;
  L_STEP(ok);
  if (!ok) return false;
  const double q_max = 2.0 * std::sin(theta_max) / Eng.lambda;
  const double D = 4.0 * Eng.a0 * Eng.b0 - Eng.d0 * Eng.d0;
  if (!(D > 0.0)) {
    Screen_Line(" Illegal cell parameters in GETSPC.");
    Screen_Format("(a,g12.5)", " 4*a0*b0-d0*d0 = ", D);
    return false;
  }
  // The rods of the range: a count that is computed before it becomes a loop bound.
  const double h_reach = std::sqrt(Eng.b0) * 2.0 * q_max / std::sqrt(D);
  const double k_reach = std::sqrt(Eng.a0) * 2.0 * q_max / std::sqrt(D);
  if (!((2.0 * h_reach + 1.0) * (2.0 * k_reach + 1.0) <= Max_Rods)) {
    Screen_Line(" ERROR: the cell and the 2theta range give more than 1000000 rods of reciprocal space in GETSPC.");
    return false;
  }
  const int h_max = static_cast<int>(h_reach);
  const int k_max = static_cast<int>(k_reach);
  Eng.bragg.clear();
  Eng.bragg_capacity = static_cast<std::size_t>(80) * (2 * h_max + 1) * (2 * k_max + 1);
  Eng.bragg.reserve(std::min<std::size_t>(Eng.bragg_capacity, 1u << 20));
  const double q2_max = q_max * q_max;
  const double q2_min = std::pow(2.0 * std::sin(theta_min) / Eng.lambda, 2);
  const double root = std::sqrt(Eng.a0 * Eng.b0 - 0.25 * Eng.d0 * Eng.d0);
  const double two_over_lambda2 = 4.0 / (Eng.lambda * Eng.lambda);
  const bool xray = Eng.radiation_code == X_Ray;
  if (Eng.radiation_code != X_Ray && Eng.radiation_code != Neutron && Eng.radiation_code != Electron) {
    Screen_Line(" ERROR: Radiation type is undefined in GETSPC");
    return false;
  }
  for (int h = -h_max; h <= h_max; ++h) {
    for (int k = -k_max; k <= k_max; ++k) {
      const double q2_hk = Eng.a0 * h * h + Eng.b0 * k * k + Eng.d0 * h * k;
      if (q2_hk > q2_max) continue;
      const bool origin = h == 0 && k == 0;
      const double phi = origin ? Eng.phi_min : std::atan2(root * k, Eng.a0 * h + 0.5 * Eng.d0 * k);
      const double P = (Eng.phi_min - phi) * (Eng.phi_max - phi);
      if (!Rod_Computed(P, phi, origin)) continue;
      const bool on_edge = std::abs(Eng.phi_min - phi) <= 0.001 || std::abs(Eng.phi_max - phi) <= 0.001;
      Set_HK_Phases(h, k);
      Set_HK_Stacking_Factors(h, k);
      if (Eng.finite_lateral) Set_Lateral_Width(h, k);
      double theta0, l0;
      Rod_Start(origin, q2_hk, theta_min, theta_max, q2_min, two_over_lambda2, theta0, l0);
      Add_Bragg_Position(h, k, l0);
      int i = static_cast<int>((theta0 - theta_min) / Eng.d_theta) + 1;
      const long long n_s = Nint((theta_max - 1.0e-10 - theta0) / Eng.d_theta + 1.0);
      double l_hi = l0;
      for (long long s = 0; s < n_s; ++s) {
        const double theta_s = theta0 + s * Eng.d_theta;
        const double delta = std::min(theta_max - theta_s, Eng.d_theta);
        const double l_lo = l_hi;
        const double sn = std::sin(theta_s + delta);
        l_hi = std::sqrt(std::max(0.0, (sn * sn * two_over_lambda2 - q2_hk) / Eng.c0));
        bool fine = true;
        double x = Eng.l_step_valid ? AGLQ16(h, k, l_lo, l_hi, fine) : integrator(h, k, l_lo, l_hi, fine);
        if (!fine) {
          Screen_Line(" GLQ16 returned error in GETSPC.");
          return false;
        }
        const double tm = theta_s + 0.5 * delta;
        const double c2 = std::cos(2.0 * tm);
        const double lp = 2.0 / (std::sin(tm) * std::sin(2.0 * tm));
        x *= xray ? lp * (1.0 + c2 * c2) : lp;
        if (!origin) {
          x *= Eng.wedge_mult;
          if (on_edge) x *= Eng.wedge_edge_weight;
        }
        Add_Bragg_Position(h, k, l_hi);
        // The last step, shortened to end at 2theta_max, may fall one point past the grid.
        if (i >= 1 && i <= npts) {
          if (Eng.finite_lateral) {
            Spread_Lateral_Width(h, k, l_lo, l_hi, x, i, npts);
          } else {
            Eng.spectrum[i] += x;
          }
        }
        ++i;
      }
    }
  }
  return true;
}

void GAUSSN(double& th2_low) {
  const int n = Eng.n_points;
  if (Eng.FWHM <= 0.0) {
    Screen_Format("(1x,a,g12.5,a)", "Illegal FWHM ", Eng.FWHM, " in GAUSSN.");
    Screen_Line(" => Gaussian instrumental broadening not added");
    Eng.broad_type = 0;
    return;
  }
  Check_Cut_Off(th2_low, "(1x,a,g12.5,a)", "GAUSSN: Cut-off angle ");
  Clear_Broadened();
  const double step = 2.0 * Eng.d_theta * Eng.rad2deg;
  const double sigma = Eng.FWHM / 2.3548200450309493;
  const double norm = step / (sigma * std::sqrt(Eng.two_pi));
  const double Z = 0.5 * (step / sigma) * (step / sigma);
  const int k_max = static_cast<int>(std::min<long long>(Nint(std::min(40.0 * sigma / step, 1.0e9)), n));
  const int Y = static_cast<int>(th2_low / (2.0 * Eng.d_theta));
  std::vector<double> weight(k_max + 1);
  for (int k = 0; k <= k_max; ++k) weight[k] = norm * std::exp(-static_cast<double>(k) * k * Z);
  const auto& spec = Eng.spectrum;
  for (int i = Y + 2; i <= n; ++i) {
    double sum = weight[0] * spec[i];
    for (int k = 1; k <= k_max; ++k) {
      double s = 0.0;
      if (i - k >= Y + 2) s += spec[i - k];
      if (i + k <= n) s += spec[i + k];
      sum += weight[k] * s;
    }
    Eng.brd_spectrum[i] += sum;
  }
}

void LORNZN(double& th2_low) {
  const int n = Eng.n_points;
  if (Eng.FWHM <= 0.0) {
    Screen_Format("(1X,A,G12.5,A)", "Illegal FWHM ", Eng.FWHM, " in LORNZN()");
    Screen_Line(" Lorentzian instrumental broadening not added");
    Eng.broad_type = 0;
    return;
  }
  Check_Cut_Off(th2_low, "(1X,A,G12.5,A)", "LORNZN: Cut-off angle ");
  const int Y = static_cast<int>(0.5 * th2_low / Eng.d_theta);
  const double step = 2.0 * Eng.d_theta * Eng.rad2deg;
  const double A = 2.0 * step / (Eng.pi * Eng.FWHM);
  const double K = (2.0 * step / Eng.FWHM) * (2.0 * step / Eng.FWHM);
  std::vector<double> weight(n + 1);
  for (int m = 0; m <= n; ++m) weight[m] = A / (1.0 + K * static_cast<double>(m) * m);
  Clear_Broadened();
  const auto& spec = Eng.spectrum;
  for (int q = Y + 2; q <= n; ++q) {
    double sum = weight[0] * spec[q];
    for (int p = Y + 2; p <= n; ++p)
      if (p != q) sum += weight[std::abs(p - q)] * spec[p];
    Eng.brd_spectrum[q] = sum;
  }
}

void PV(double& th2_low) {
  const int n = Eng.n_points;
  auto not_added = [] {
    Screen_Line("  pseudo-Voigt instrumental broadening not added");
    Eng.broad_type = 0;
  };
  if (Eng.pv_u == 0.0 && Eng.pv_v == 0.0 && Eng.pv_w == 0.0) {
    Screen_Line("  pseudo-Voigt parameters are zero in PV()");
    not_added();
    return;
  }
  if (Eng.pv_gamma < 0.0f || Eng.pv_gamma > 1.0f) {
    Screen_Line("  Illegal pseudo-Voigt gamma value in PV()");
    not_added();
    return;
  }
  if (!(Eng.pv_dg > 0.0f) || !(Eng.pv_dl > 0.0f)) {
    // The size terms divide by D_g and D_l.
    Screen_Line("  Illegal pseudo-Voigt size parameters Dg, Dl in PV()");
    not_added();
    return;
  }
  Check_Cut_Off(th2_low, "(a,g12.5,a)", "  PV: Cut-off angle ");
  Clear_Broadened();
  const int m0 = static_cast<int>(th2_low / (2.0 * Eng.d_theta));
  const float theta_min = static_cast<float>(0.5 * Eng.th2_min);
  const float step = static_cast<float>(2.0 * Eng.d_theta * Eng.rad2deg);
  const float ln2 = 0.69314718f;
  const float lam = static_cast<float>(Eng.lambda);
  const float r2d = static_cast<float>(Eng.rad2deg);
  const float pi = static_cast<float>(Eng.pi);
  const float delta_scale = static_cast<float>(2.0 * Eng.rad2deg * std::abs(Eng.lambda2 - Eng.lambda) / Eng.lambda);
  const bool second = Eng.lambda2 != 0.0;
  const float ratio = static_cast<float>(Eng.ratio_lambda2);
  const float ag_norm = std::sqrt(4.0f * ln2 / pi);
  // The profile of every source point, up to the first whose widths are illegal.
  std::vector<PV_Source> sources;
  sources.reserve(n > m0 ? n - m0 : 0);
  float eta = 0.0f;
  int last = n;
  for (int s = m0 + 1; s <= n; ++s) {
    const float theta = theta_min + static_cast<float>(s * Eng.d_theta);
    const float t = std::tan(theta), kc = std::cos(theta);
    const float hg2 = static_cast<float>((Eng.pv_u * t + Eng.pv_v) * t + Eng.pv_w) +
                      4.0f * ln2 * lam * lam * r2d * r2d / (pi * Eng.pv_dg * Eng.pv_dg * kc * kc);
    const float hl = Eng.pv_x * t + (2.0f * lam / pi) * r2d / (Eng.pv_dl * kc);
    // A negative Gaussian width squared has no root: illegal widths, not a NaN spread.
    if (!(hg2 >= 0.0f) || !std::isfinite(hl)) {
      last = s - 1;
      break;
    }
    const float hg = std::sqrt(hg2);
    const float H =
        std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl + 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                     4.47163f * hg * hg * hl * hl * hl + 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
                 0.2f);
    if (!(H * H > 0.0f) || !std::isfinite(H)) {
      last = s - 1;
      break;
    }
    const float q = hl / H;
    eta = std::max(1.0e-6f, 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q);
    const float r = step / H;
    sources.push_back({s, Eng.spectrum[s], t, H, ag_norm * (1.0f - eta) * r, (2.0f * eta / pi) * r, 4.0f * ln2 * r * r,
                       4.0f * r * r});
  }
  // Each point's profile in full within `reach` points of it; the Lorentzian tails beyond it, where
  // the Gaussians have vanished, are summed for all points at once.
  const PV_Shape shape{step, second, -delta_scale, ratio, ln2};
  const int reach = Near_Reach(sources, shape, n - m0);
  auto& brd = Eng.brd_spectrum;
  for (const PV_Source& src : sources) {
    if (src.value == 0.0) continue;
    const int first_target = std::max(m0 + 1, src.s - reach), last_target = std::min(n, src.s + reach);
    for (int tgt = first_target; tgt <= last_target; ++tgt) brd[tgt] += src.value * PV_Value(src, shape, tgt - src.s);
  }
  if (reach < n - m0) Add_Lorentzian_Tails(sources, shape, reach, m0 + 1, n, brd);
  if (last < n) {
    Screen_Format("(a,g12.5)", " ERROR: pseudo-Voigt spread function is complex at theta = ", (last + 1) * Eng.d_theta);
    Screen_Line("   u, v, w parameters are illegal.");
    Screen_Line("   pseudo-Voigt instrumental broadening not added");
    Eng.pv_gamma = eta;
    Eng.broad_type = 0;
    return;
  }
  Eng.pv_gamma = eta;
}

void GOSPEC(std::string_view input_name, std::string_view, bool& ok) {
  if (Eng.ref_struct || Eng.n_calls == 0) {
    ok = GETSPC(AGLQ16, input_name);
  } else if (Eng.n_points < 1) {
    ok = GETSPC(AGLQ16, input_name);
  }
  if (!ok) return;
  double c = 0.0;
  if (Eng.th2_min == 0.0 && Eng.trim_origin) Find_First_Rise(c);
  ok = true;
  switch (Eng.broad_type) {
    case 0: break;
    case 1: GAUSSN(c); break;
    case 2: LORNZN(c); break;
    case 3:
    case 4:
    case 5: PV(c); break;
    default: Screen_Line(" Instrumental broadening type is undefined in GOSPEC."); break;
  }
}

}  // namespace stavel
