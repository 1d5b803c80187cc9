// Stacking factors, layer form factors, wavefunction solvers and point intensities.
#include "layer_intensity.h"

#include <algorithm>
#include <cmath>

#include "engine_linear.h"
#include "engine_routines.h"
#include "system/one_based.h"

namespace stavel {

namespace {
// These two buffers are shared by successive calls: PNTINT fills point_f, and INTENS solves in
// psi_work. Together with the matrices in Eng they allow one intensity calculation at a time.
Layer_Vector<Complex> psi_work;
Layer_Vector<Complex> point_f;

// The in-plane Gaussian damping of an uncertainty tensor at (h, k).
inline double In_Plane_Damping(double c11, double c22, double c12, int h, int k) {
  return std::exp(-(0.25 * (c11 * Eng.a0 * h * h + c22 * Eng.b0 * k * k) + 0.5 * c12 * Eng.a0b0_root * h * k));
}

// With second set, head is not used, which is why GET_S2 may pass a null pointer. A failure inside
// GET_S2 prints two reports, first the one of GET_S and then this one.
void Write_Singular(const char* head, const Complex* f, int h, int k, double l, bool second) {
  if (second) {
    Screen_Format("(1X,'GET_S2:',A)", "Solving for sequence produces a singular matrix.");
    Screen_Format("(1X,'h = ',I3,' k = ',I3,' l = ',G12.5)", h, k, l);
    for (int i = 1; i <= Eng.n_layers; ++i)
      Screen_Format("(5X,'f(',I2,') = (',G12.5,',',G12.5,')')", i, f[i - 1].real(), f[i - 1].imag());
    return;
  }
  Screen_Format("(1X,A)", head);
  Screen_Format("(1X,A,I3,A,I3,A,G12.5)", "h = ", h, " k = ", k, " l = ", l);
  for (int i = 1; i <= Eng.n_layers; ++i)
    Screen_Format("(5X,A,I2,A,G12.5,A,G12.5,A)", "f(", i, ") = (", f[i - 1].real(), ",", f[i - 1].imag(), ")");
}
}  // namespace

// Prepares the part of the stacking matrix that does not depend on l, so Calc_Stacking_Matrix can
// be called for many l on one rod. It has to run again whenever h, k, the probabilities or the
// stacking vectors change.
void Set_HK_Stacking_Factors(int h, int k) {
  const int n = Eng.n_layers;
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // The phase of every pair is kept current, so that a sequence never meets a stale one.
      const double phi = Eng.two_pi * (h * Eng.Rx[j][i] + k * Eng.Ry[j][i]);
      const Complex phase(std::cos(phi), std::sin(phi));
      // INTEN2 reads this phase for the neighbours in its sequence, including pairs whose
      // transition has no probability, so it is stored before the test below.
      Eng.hk_pair_phase(i, j) = phase;
      if (!Eng.trans_exists[j][i]) {
        Eng.stack_mat_hk(i, j) = Complex{};
        continue;
      }
      // The pair factor keeps a certain repeat finite. With alpha 1, zero phase and the 0.999 of
      // Set_Layer_Pair_Factors, T - 1 is -0.001 and not 0, so the infinite sum comes to 1000 f.
      Complex m = Eng.alpha_ij[j][i] * Eng.pair_factor[j][i] * phase;
      // When all pairs share one tensor, the damping is left out here because Calc_Stacking_Matrix
      // applies it once through fw_hk_factor; multiplying here too would count it twice.
      if (!(Eng.fw_zero[j][i] || Eng.same_FW))
        m *= In_Plane_Damping(Eng.FW11[j][i], Eng.FW22[j][i], Eng.FW12[j][i], h, k);
      Eng.stack_mat_hk(i, j) = m;
    }
  }
  if (Eng.same_FW)
    Eng.fw_hk_factor = Eng.all_FW_zero ? 1.0 : In_Plane_Damping(Eng.FW11_all, Eng.FW22_all, Eng.FW12_all, h, k);
}

void Calc_Layer_Form_Factors(Complex* f, double s2, double l) {
  // With s2 = 1/d^2 this is (sin theta / lambda)^2, the variable in which the Gaussian
  // coefficients and the B factors are expressed.
  const double q = s2 * 0.25;
  switch (Eng.radiation_code) {
    case X_Ray:
    case Electron:
      for (int t = 1; t <= Eng.n_atom_types; ++t) {
        const auto& c = Eng.xray_coef[t];
        double fx = c[8];
        for (int g = 0; g < 4; ++g) fx += c[2 * g] * std::exp(-c[2 * g + 1] * q);
        if (Eng.radiation_code == Electron) {
          if (q > 0.0) {
            fx = 0.023934 * (Eng.atomic_number[t] - fx) / q;
          } else {
            // Mott-Bethe at the origin: the limit of (Z - f_X)/q as q tends to 0.
            double slope = 0.0;
            // For small q, exp(-b q) is about 1 - b q, so f_X falls by q times the sum of a * b.
            // Dividing by q leaves that sum, and the 0/0 of the general formula is avoided.
            for (int g = 0; g < 4; ++g) slope += c[2 * g] * c[2 * g + 1];
            fx = 0.023934 * slope;
          }
        }
        Eng.atom_sf[t] = fx;
      }
      break;
    case Neutron:
      for (int t = 1; t <= Eng.n_atom_types; ++t) Eng.atom_sf[t] = Eng.neutron_length[t];
      break;
    default: break;
  }
  Layer_Vector<Complex> layer_f;
  quellix::Slots<Complex, Max_Atom_Types> by_type;
  for (int u = 1; u <= Eng.n_fundamental; ++u) {
    const int count = Eng.layer_atom_count[u];
    for (int t = 1; t <= Eng.n_atom_types; ++t) by_type[t] = Complex{};
    const bool centro = Eng.layer_sym_code[u] == Centrosym;
    // If all atoms of the layer share one B, its exponential is left out of the atom loop and
    // applied once to the total, taken from atom 1.
    const bool uniform = Eng.uniform_B[u];
    const auto& z = Eng.atom_z[u];
    const auto& ph = Eng.atom_hk_phase[u];
    const auto& occ = Eng.atom_occ[u];
    const auto& biso = Eng.atom_biso[u];
    const auto& type = Eng.atom_type_of[u];
    for (int n = 1; n <= count; ++n) {
      // z must already carry the factor two pi, and ph the in-plane part of the phase for the
      // current h and k.
      const double phi = z[n] * l + ph[n];
      double w = occ[n];
      if (!uniform) w *= std::exp(-biso[n] * q);
      // An atom and its inverted partner have opposite phases, so their sines cancel and their
      // cosines add. Half the pair is summed here and doubled at the end: occupancy 0.5 at phase 0
      // gives 2 * 0.5 = 1 scattering factor.
      if (centro) {
        by_type[type[n]] += Complex(w * std::cos(phi), 0.0);
      } else {
        by_type[type[n]] += Complex(w * std::cos(phi), w * std::sin(phi));
      }
    }
    Complex F{};
    for (int t = 1; t <= Eng.n_atom_types; ++t) F += Eng.atom_sf[t] * by_type[t];
    if (uniform && count > 0) F *= std::exp(-biso[1] * q);
    if (centro) F = Complex(2.0 * F.real(), 0.0);
    layer_f[u] = F;
  }
  // Layer types that share a unique layer receive the same factor. The output counts from 0, while
  // layer numbers count from 1.
  for (int i = 1; i <= Eng.n_layers; ++i) f[i - 1] = layer_f[Eng.fundamental_of[i]];
}

// Adds the phase and damping that depend on l to stack_mat_hk and writes a fresh stack_mat. This
// is needed before each solve, since GET_S overwrites the matrix.
void Calc_Stacking_Matrix(int h, int k, double l) {
  const int n = Eng.n_layers;
  if (n < 1) return;
  const double tl = Eng.two_pi * l;
  if (Eng.same_FW) {
    // A single damping factor serves all pairs here: the in-plane part prepared for the rod times
    // the part with l.
    double w = 1.0;
    if (!Eng.all_FW_zero)
      w = Eng.fw_hk_factor *
          std::exp(-l * (0.5 * (Eng.FW13_all * Eng.c0a0_root * h + Eng.FW23_all * Eng.b0c0_root * k) +
                         0.25 * Eng.FW33_all * Eng.c0 * l));
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        if (!Eng.trans_exists[j][i]) {
          Eng.stack_mat(i, j) = Complex{};
          continue;
        }
        const double phi = tl * Eng.Rz[j][i];
        Eng.stack_mat(i, j) = w * Eng.stack_mat_hk(i, j) * Complex(std::cos(phi), std::sin(phi));
      }
    }
    return;
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (!Eng.trans_exists[j][i]) {
        Eng.stack_mat(i, j) = Complex{};
        continue;
      }
      const double phi = tl * Eng.Rz[j][i];
      Complex t = Eng.stack_mat_hk(i, j) * Complex(std::cos(phi), std::sin(phi));
      // The in-plane terms are already in stack_mat_hk, so just the C33, C23 and C13 terms are
      // applied.
      if (!Eng.fw_zero[j][i])
        t *= std::exp(-l * (0.25 * Eng.c0 * l * Eng.FW33[j][i] +
                            0.5 * (Eng.b0c0_root * k * Eng.FW23[j][i] + Eng.c0a0_root * h * Eng.FW13[j][i])));
      Eng.stack_mat(i, j) = t;
    }
  }
}

bool GET_S(const Complex* f, Complex* psi, int h, int k, double l) {
  const int n = Eng.n_layers;
  if (n <= 0) return true;
  auto& T = Eng.stack_mat;
  for (int i = 1; i <= n; ++i) T(i, i) -= Complex(1.0, 0.0);
  const char* head = "GET_S: Solving for sequence produces a singular matrix.";
  if (n == 1) {
    // A layer type that follows itself with certainty and zero phase has no finite sum.
    if (Complex_Size(T(1, 1)) == 0.0) {
      Write_Singular(head, f, h, k, l, false);
      return false;
    }
    psi[0] /= T(1, 1);
    return true;
  }
  if (n == 2) {
    const Complex det = T(1, 1) * T(2, 2) - T(1, 2) * T(2, 1);
    if (det.real() == 0.0 && det.imag() == 0.0) {
      Write_Singular(head, f, h, k, l, false);
      return false;
    }
    // Both right-hand sides are copied because psi[0] is overwritten before psi[1] is computed
    // from it.
    const Complex b1 = psi[0], b2 = psi[1];
    psi[0] = (T(2, 2) * b1 - T(1, 2) * b2) / det;
    psi[1] = (T(1, 1) * b2 - T(2, 1) * b1) / det;
    return true;
  }
  int info = 0;
  Factor_Complex_LU(T.data(), Max_Layers, n, Eng.pivot_index.data(), info);
  if (info != 0) {
    Write_Singular(head, f, h, k, l, false);
    return false;
  }
  Solve_Complex_LU(T.data(), Max_Layers, n, Eng.pivot_index.data(), psi, 0);
  return true;
}

bool GET_S2(const Complex* f, Complex* psi, int h, int k, double l) {
  const int n = Eng.n_layers;
  // Written as a negated comparison so that a NaN count is refused as well.
  if (!(Eng.l_cnt >= 1.0f)) {
    // The finite sum is defined for one layer or more only.
    Screen_Line(" GET_S2: the crystal must hold at least one layer.");
    return false;
  }
  // The formula needs pow_acc = T^(N+1). Solving (T - I) X = (T^(N+1) - I) f gives X = f + T f +
  // ... + T^N f without summing term by term.
  Power_Complex_Matrix(Eng.pow_acc);
  Eng.stack_mat_save = Eng.stack_mat;
  for (int i = 1; i <= n; ++i) Eng.pow_acc(i, i) -= Complex(1.0, 0.0);
  for (int i = 1; i <= n; ++i) {
    Complex sum{};
    for (int j = 1; j <= n; ++j) sum += Eng.pow_acc(i, j) * f[j - 1];
    psi[i - 1] = sum;
  }
  if (!GET_S(f, psi, h, k, l)) {
    Write_Singular(nullptr, f, h, k, l, true);
    return false;
  }
  const float n_plus = Eng.l_cnt + 1.0f;
  const double N = Eng.l_cnt;
  // X - (N+1) f equals (T - I) times the sum of (N - p) T^p f, so a second solve after division by
  // N gives the weights 1 - p/N. For N = 1, X = f + T f, the right side is (T - I) f, and psi = f.
  for (int i = 1; i <= n; ++i) psi[i - 1] = (psi[i - 1] - static_cast<double>(n_plus) * f[i - 1]) / N;
  // The first solve destroyed the matrix, so it is restored before the second.
  Eng.stack_mat = Eng.stack_mat_save;
  if (!GET_S(f, psi, h, k, l)) {
    Write_Singular(nullptr, f, h, k, l, true);
    return false;
  }
  return true;
}

double INTENS(const Complex* f, int h, int k, double l, bool& ok) {
  const int n = Eng.n_layers;
  Calc_Stacking_Matrix(h, k, l);
  Complex* psi = psi_work.data();
  if (Eng.infinite_stack) {
    // The sign is turned because GET_S solves with T - I, whereas the infinite sum is the inverse
    // of I - T. For one type with T = 0.5 this yields psi = 2 f.
    for (int i = 0; i < n; ++i) psi[i] = -f[i];
    ok = GET_S(f, psi, h, k, l);
  } else {
    ok = GET_S2(f, psi, h, k, l);
  }
  if (!ok) return 0.0;
  double x = 0.0, sq = 0.0;
  if (Eng.real_factors_only) {
    for (int i = 0; i < n; ++i) {
      const double p = Eng.layer_prob[i + 1];
      x += p * f[i].real() * psi[i].real();
      sq += p * f[i].real() * f[i].real();
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const double p = Eng.layer_prob[i + 1];
      x += p * (f[i].real() * psi[i].real() + f[i].imag() * psi[i].imag());
      sq += p * std::norm(f[i]);
    }
  }
  // x is the real part of conj(f) * psi, weighted by existence probability. Doubling it covers
  // neighbours on both sides but counts a layer's term with itself twice, so sq is removed once.
  // With T = 0, psi = f and the result is the plain average of |f|^2.
  return 2.0 * x - sq;
}

double INTEN2(const Complex* f, int h, int k, double l, bool& ok) {
  ok = true;
  const long long N = Nint(std::clamp(static_cast<double>(Eng.l_cnt), -1.0, 1.0e9));
  if (N < 1 || N > Max_Sequence) {
    // No crystal to sum over (or more layers than a sequence holds).
    Screen_Line(" ERROR: INTEN2: the layer count lies outside 1 to 5000.");
    ok = false;
    return 0.0;
  }
  const auto& S = Eng.stack_sequence;
  const int s1 = S[1];
  Complex psi;
  if (N == 1) {
    psi = f[s1 - 1];
  } else if (Eng.explicit_one_type) {
    const double phi = Eng.two_pi * (h * Eng.Rx[s1][s1] + k * Eng.Ry[s1][s1] + l * Eng.Rz[s1][s1]);
    const double cycles = phi / Eng.two_pi;
    // Near a whole number of cycles the geometric series below would divide by almost zero; all
    // layers are then in phase and simply add up.
    if (std::abs(cycles - std::round(cycles)) <= 1.0e-5) {
      psi = static_cast<double>(Eng.l_cnt) * f[s1 - 1];
    } else {
      const double nphi = static_cast<double>(Eng.l_cnt) * phi;
      // Closed form of 1 + e^(i phi) + ... over all layers. Two layers with phi = pi give (1 - 1)
      // / (1 + 1) = 0, complete cancellation.
      psi = f[s1 - 1] * (Complex(1.0 - std::cos(nphi), -std::sin(nphi)) / Complex(1.0 - std::cos(phi), -std::sin(phi)));
    }
  } else {
    const int n = Eng.n_layers;
    Complex_Matrix& P = Eng.pow_tmp;
    const double tl = Eng.two_pi * l;
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) {
        const double phi = tl * Eng.Rz[j][i];
        P(i, j) = Eng.hk_pair_phase(i, j) * Complex(std::cos(phi), std::sin(phi));
      }
    psi = f[S[N] - 1];
    // Sums from the last layer back to the first, so each step needs one product: three layers
    // give f1 + P12 (f2 + P23 f3), with f and P taken for the layer types in the sequence.
    for (long long m = N - 1; m >= 1; --m) psi = f[S[m] - 1] + P(S[m], S[m + 1]) * psi;
  }
  Eng.psi_crystal = psi;
  // The squared amplitude is divided by the layer count to be comparable with INTENS: three layers
  // in phase give |3f|^2 / 3 = 3 |f|^2.
  return std::norm(psi) / static_cast<double>(Eng.l_cnt);
}

double PNTINT(int h, int k, double l, bool& ok) {
  // The order matters: the form factors read the atom phases set here, and both intensity routines
  // read what Set_HK_Stacking_Factors leaves behind.
  Set_HK_Phases(h, k);
  Set_HK_Stacking_Factors(h, k);
  const double q2 = Q2_At(h, k, l);
  Calc_Layer_Form_Factors(point_f.data(), q2, l);
  double x;
  if (Eng.recursive) {
    x = INTENS(point_f.data(), h, k, l, ok);
  } else {
    x = INTEN2(point_f.data(), h, k, l, ok);
  }
  if (!ok) {
    Screen_Format("(1x,a,a,a)", "ERROR returned from ", Eng.recursive ? "INTENS" : "INTEN2", " in subroutine PNTINT");
    Screen_Format("(1x,a,i3,a,i3,a,g12.5)", "h,k,l = ", h, ",", k, ",", l);
    return 0.0;
  }
  if (Eng.radiation_code == X_Ray) {
    // This is sin(theta) = lambda / (2d). The bound keeps asin defined for points that the
    // wavelength cannot reach; they are treated as theta = 90 degrees.
    const double s = std::clamp(Eng.lambda * std::sqrt(std::max(q2, 0.0)) * 0.5, -1.0, 1.0);
    const double theta = std::asin(s);
    const double c = std::cos(2.0 * theta);
    x *= 0.5 * (1.0 + c * c);
  }
  return x;
}

}  // namespace stavel
