// Flipping ratios with multipolar form factors and extinction.
#include "sfac/flipping_ratio.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <unordered_set>
#include <vector>

#include "data/integrated_intensities.h"
#include "messages/message_boxes.h"
#include "sfac/magnetic_form_factors.h"
#include "sfac/sf_common.h"
#include "base/setup_output.h"
#include "base/run_dimensions.h"
#include "base/run_units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

using CD = std::complex<double>;

constexpr int Ext_Slot(int k) { return par::Ext1 - 1 + k; }  // Ext1..Ext6

// The scales already reported, and the derivatives of the form factors kept between calls.
struct Flipping_Ratio_Kept {
  std::unordered_set<long long> Scale_Reported;

  // Per form-factor parameter k = 0..64 (19..64 used) and atom j of the phase: d(FM_j)/dP(k),
  // unscaled, and whether atom j has them. Grown once to the largest phase met, never per call.
  quellix::Table2<CD, 0, 1> Atom_FM_Derivatives;
  quellix::Slot_Vector<int> Atom_Has_Derivatives;
};
Flipping_Ratio_Kept Kept;

bool Is_Orbital_Keyword(const PCR_Atom_Type& a) {
  const std::string_view t(a.Typ);
  const std::string_view k = t.substr(0, std::min<std::size_t>(4, t.size()));
  return k == "DIPO" || k == "QUAD" || k == "HXAP" || k == "OCTU" || k == "DISP" || k == "MULT";
}
bool Is_Mpol(const PCR_Atom_Type& a) { return std::string_view(a.Typ).substr(0, 4) == "MPOL"; }

// Nuclear scattering length b' + i b'' of a species row (0 for row 0 and rows out of range).
CD Scattering_Length(int pattern, int row, float s2) {
  if (row < 1 || row > SF_Max_Species) return 0.0;
  const SF_Pattern_Tables& t = SF_Data.Patterns[pattern];
  const auto& c = t.FF_Val[row];
  double f = c[9] + t.Dfp[row];
  for (int i = 0; i < 4; ++i) f += c[1 + 2 * i] * std::exp(-c[2 + 2 * i] * s2);
  return {f, t.Dfpp[row]};
}

int Code_Number(int phase, int slot, int pattern) {
  return static_cast<int>(std::lround(PAR_Aux(phase, slot, pattern)));
}
float Code_Mult_Sign(int phase, int slot, int pattern) { return Code_Sign(PAR_Code(phase, slot, pattern)); }

}  // namespace

void Reset_Flipping_Ratio_Reports() { Kept.Scale_Reported.clear(); }

// ---- Becker-Coppens ----------------------------------------------------------------------------------

void Calc_Becker_Coppens_Extinction(float I, const std::array<float, 4>& G, float c, float d, int model, float& y,
                                    float* dydc, float* dydd, float* dydi) {
  const double g0 = G[0], g1 = G[1], A = G[2], B = G[3];
  const double f = g1 != 0.0 ? 1.5 * c / g1 : 0.0;
  // h and its derivatives with respect to f and d, in forms that hold at f = 0 and d = 0.
  double h = 0.0, dh_dd = 0.0, dh_df = 0.0;
  if (model == 1) {
    if (f == 0.0) h = 1.0;
    else {
      const double r = 2.0 * d * d + f * f;  // h = sqrt(2) d / sqrt(2 d^2 + f^2)
      h = std::sqrt(2.0) * std::fabs(d) / std::sqrt(r);
      dh_dd = std::sqrt(2.0) * f * f / (r * std::sqrt(r)) * (d < 0 ? -1.0 : 1.0);
      dh_df = -std::sqrt(2.0) * std::fabs(d) * f / (r * std::sqrt(r));
    }
  } else if (model == 2) {
    const double e = 1.5 * d + f;  // h = 1.5 d / (1.5 d + f)
    if (e == 0.0) h = 1.0;
    else {
      h = 1.5 * d / e;
      dh_dd = 1.5 * f / (e * e);
      dh_df = -1.5 * d / (e * e);
    }
  }
  // x = g0 I f h / 1.5 = g0 I c h / g1.
  const double k = g1 != 0.0 ? g0 * I / g1 : 0.0;
  const double x = model == 1 || model == 2 ? k * c * h : 0.0;
  const double t = 1.0 + 2.0 * x + A * x * x / (1.0 + B * x);
  y = static_cast<float>(1.0 / std::sqrt(t));
  if (!dydc && !dydd && !dydi) return;
  const double yy = y;
  const double dy_dx = -yy * yy * yy * (1.0 + A * x * (1.0 + B * x / 2.0) / ((1.0 + B * x) * (1.0 + B * x)));
  const bool active = model == 1 || model == 2;
  // dx/dc = k (h + c dh/df df/dc), df/dc = 1.5/g1; dx/dd = k c dh/dd; dx/dI = g0 c h / g1.
  const double dx_dc = active ? k * (h + c * dh_df * (g1 != 0.0 ? 1.5 / g1 : 0.0)) : 0.0;
  const double dx_dd = active ? k * c * dh_dd : 0.0;
  const double dx_di = active && g1 != 0.0 ? g0 * c * h / g1 : 0.0;
  if (dydc) *dydc = static_cast<float>(dy_dx * dx_dc);
  if (dydd) *dydd = static_cast<float>(dy_dx * dx_dd);
  if (dydi) *dydi = static_cast<float>(dy_dx * dx_di);
}

// ---- Extinction factors --------------------------------------------------------------------------------

void Calc_Multipolar_Extinction_Factors(int pattern, int reflection, int phase, const Vec3f& h, float s2, float FNr,
                                        float FNi, float FMr, float FMi, float& yp, float& ym, float& ys,
                                        std::span<float> dyp, std::span<float> dym, std::span<float> dys,
                                        std::span<float> dyf) {
  for (std::span<float> s : {dyp, dym, dys, dyf}) std::fill(s.begin(), s.end(), 0.0f);
  yp = ym = ys = 1.0f;
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  if (std::lround(std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2])) == 0) return;
  if (std::abs(ph.ipow[pattern]) > 1) return;
  const int model = PCR_Phases[phase].Ext_Model;
  if (model < 1 || model > 4) return;
  const Integrated_Data_Type& file = Integrated_Data[phase][pattern];
  const double lambda = file.Read ? file.Lambda : PCR_Settings.SX_Lambda;
  const double q2 = Refl_Arrays.GAM(reflection, pattern);
  const double sl = s2 * lambda * lambda;
  const double sin2t = 2.0 * std::sqrt(std::max(0.0, sl * (1.0 - sl)));
  if (!(sin2t > 1e-6)) return;  // 2theta of 0 or 180 degrees: no correction
  const double P = FNr * FMr + FNi * FMi, N2 = FNr * FNr + FNi * FNi, M2 = FMr * FMr + FMi * FMi;
  const double I[3] = {N2 + q2 * (M2 + 2 * P), N2 + q2 * (M2 - 2 * P), q2 * (1 - q2) * M2};
  // dI/dFMr and dI/dFMi of the three components.
  const double dIr[3] = {2 * q2 * (FMr + FNr), 2 * q2 * (FMr - FNr), 2 * q2 * (1 - q2) * FMr};
  const double dIi[3] = {2 * q2 * (FMi + FNi), 2 * q2 * (FMi - FNi), 2 * q2 * (1 - q2) * FMi};
  float* y[3] = {&yp, &ym, &ys};
  std::span<float> dy[3] = {dyp, dym, dys};
  auto ext = [&](int k) { return static_cast<double>(PAR(phase, Ext_Slot(k), pattern)); };
  auto put = [](std::span<float> s, std::size_t i, double v) {
    if (i < s.size()) s[i] = static_cast<float>(v);
  };
  for (int c = 0; c < 3; ++c) {
    double yc = 1.0, dydI = 0.0;
    if (model == 1) {
      const double kx = 0.001 * lambda * lambda * lambda / sin2t, x = kx * I[c];
      yc = 1.0 / std::sqrt(1.0 + ext(1) * x);
      put(dy[c], 0, -x * yc * yc * yc / 2.0);
      dydI = -ext(1) * kx * yc * yc * yc / 2.0;
    } else if (model == 4) {
      const double X = ext(1) * h[0] * h[0] + ext(2) * h[1] * h[1] + ext(3) * h[2] * h[2] + ext(4) * h[0] * h[1] +
                       ext(5) * h[0] * h[2] + ext(6) * h[1] * h[2];
      const double kw = 0.001 * lambda * lambda * lambda / (4.0 * s2 * sin2t), w = kw * I[c];
      yc = 1.0 / std::sqrt(1.0 + X * w);
      const double m[6] = {h[0] * h[0], h[1] * h[1], h[2] * h[2], h[0] * h[1], h[0] * h[2], h[1] * h[2]};
      for (int k = 0; k < 6; ++k) put(dy[c], static_cast<std::size_t>(k), -w * yc * yc * yc * m[k] / 2.0);
      dydI = -X * kw * yc * yc * yc / 2.0;
    } else {
      const std::array<float, 4> G = {Refl_Arrays.REFS(reflection, 1, pattern), static_cast<float>(lambda / sin2t),
                                      Refl_Arrays.REFS(reflection, 2, pattern),
                                      Refl_Arrays.REFS(reflection, 3, pattern)};
      float yf = 1.0f, dc = 0.0f, dd = 0.0f, di = 0.0f;
      const bool wanted =
          Code_Number(phase, Ext_Slot(1), pattern) != 0 || Code_Number(phase, Ext_Slot(2), pattern) != 0;
      Calc_Becker_Coppens_Extinction(static_cast<float>(I[c]), G, static_cast<float>(ext(1)),
                                     static_cast<float>(ext(2)), model - 1, yf, wanted ? &dc : nullptr,
                                     wanted ? &dd : nullptr, &di);
      yc = yf;
      if (wanted) {
        put(dy[c], 0, dc);
        put(dy[c], 1, dd);
      }
      dydI = di;
    }
    *y[c] = static_cast<float>(yc);
    put(dyf, static_cast<std::size_t>(2 * c), dydI * dIr[c]);
    put(dyf, static_cast<std::size_t>(2 * c + 1), dydI * dIi[c]);
  }
}

namespace {

// What the flipping ratio of a reflection is made of: the scaled magnetic structure factor and
// its squared modulus, q^2, the extinction factor ys and the weights a and g of the two
// polarisation states (p for up, m for down).
struct Ratio_Terms {
  double FMr = 0, FMi = 0, M2 = 0, q2 = 0;
  float ys = 0;
  double ap = 0, gp = 0, am = 0, gm = 0;
};

// Stores the phase of the magnetic structure factor of a reflection for a Fourier output (with
// a maximum-entropy output of a centric group, the magnetic amplitudes that reproduce the
// observed ratio instead).
void Store_Magnetic_Phase(int pattern, int reflection, int icent, const Ratio_Terms& t) {
  const int fou = PCR_Patterns[pattern].Fou;
  const double FMr = t.FMr, FMi = t.FMi, M2 = t.M2, q2 = t.q2;
  const float ys = t.ys;
  const double ap = t.ap, gp = t.gp, am = t.am, gm = t.gm;
  if (icent == 1) {
    const double C = M2;
    const double sine = C >= 1e-5 ? std::clamp(FMi / std::sqrt(C), -1.0, 1.0) : 0.0;
    double angle = C >= 1e-6 ? std::asin(sine) : 0.0;
    if (FMr < 0) angle = 3.141592653589793 - angle;
    if (angle < 0) angle += 2.0 * 3.141592653589793;
    Refl_Arrays.FHASEN(reflection, pattern) = static_cast<float>(angle);
  } else {
    Refl_Arrays.FHASEN(reflection, pattern) = FMr < 0 ? 3.1415927f : 0.0f;
    if (std::abs(fou) == Fou_Maximum_Entropy) {
      // The magnetic amplitude that reproduces the observed ratio. With g = FM/FN (real for a
      // centric group), N = Ro D reads q2 c g^2 + q2 e g + b = 0; each root gives a candidate
      // |g GGI| / 0.269542, and the one nearer the model's |ASFA| is kept, with the standard
      // deviation from dg/dRo. Nothing is stored when the equation degenerates.
      const double Ro = Refl_Arrays.FOBS(reflection, pattern), s = Refl_Arrays.SIGM(reflection, pattern);
      const double bb = Ro * am - ap, e = 2 * (Ro * gm - gp), c = (1 - q2) * ys * (Ro - 1) + bb;
      const double ggi = Refl_Arrays.GGI(reflection, pattern);
      float& alfi = Refl_Arrays.ALFI(reflection, pattern);
      float& beti = Refl_Arrays.BETI(reflection, pattern);
      auto& aux = Refl_Arrays.Aux_Arr;
      const bool aux_ok = reflection >= 1 && reflection <= aux.n2;
      const double D2 = q2 != 0.0 ? e * e - 4 * c * bb / q2 : -1.0;
      const double W = D2 > 0 ? std::sqrt(D2) : 0.0;
      if (c == 0.0 || W == 0.0 || q2 == 0.0) {
        alfi = beti = 0.0f;
        if (aux_ok) aux(2, reflection) = aux(3, reflection) = 0.0f;
      } else {
        const double r1 = (W - e) / (2 * c), r2 = -(e + W) / (2 * c);
        const double m1 = std::fabs(r1 * ggi) / Magnetic_Scattering_Length,
                     m2 = std::fabs(r2 * ggi) / Magnetic_Scattering_Length;
        if (aux_ok) {
          aux(2, reflection) = static_cast<float>(m1);
          aux(3, reflection) = static_cast<float>(m2);
        }
        const double m = std::fabs(Refl_Arrays.ASFA(reflection, pattern));
        const bool first_root = std::fabs(m - m2) >= std::fabs(m - m1);
        const double g = first_root ? r1 : r2;
        alfi = static_cast<float>(first_root ? m1 : m2);
        // dg/dRo = -(dF/dRo)/(dF/dg) of F = q2 c g^2 + q2 e g + b; dF/dg = +-q2 c W, never 0 here.
        const double dF_dRo = q2 * g * g * (am + (1 - q2) * ys) + 2 * q2 * g * gm + am;
        const double dF_dg = q2 * (2 * c * g + e);
        beti =
            dF_dg != 0.0 ? static_cast<float>(std::fabs(s * ggi * dF_dRo / dF_dg) / Magnetic_Scattering_Length) : 0.0f;
      }
    } else {
      Refl_Arrays.ALFI(reflection, pattern) = Refl_Arrays.ASFA(reflection, pattern);
      Refl_Arrays.BETI(reflection, pattern) = 0.0f;
    }
  }
}

}  // namespace

// ---- The flipping ratio ----------------------------------------------------------------------------------

void Calc_Multipolar_Magnetic_SF(int pattern, int reflection, int phase, int nops, int natoms, int first, int icent,
                                 const Vec3f& h, float s2, float& R) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const bool derivatives = PCR.Num_Refined != 0 && std::abs(PCR.Cry) <= 1;
  // A phase whose ratios were read from its own file takes the file's polarisations and
  // nuclear-structure-factor switch; a simulation those of the control file.
  const Integrated_Data_Type& file = Integrated_Data[phase][pattern];
  const bool given = file.Read ? file.Nuc_SF != 0 : Nuclear_SF_Given;
  const double n = icent * static_cast<double>(ph.Nlat) / ph.Phase_SF_Norm;
  if (derivatives && Kept.Atom_Has_Derivatives.Last() < natoms) {
    Kept.Atom_Has_Derivatives.Resize(natoms, 0);
    Kept.Atom_FM_Derivatives.Resize(SF_Atom_Parameters + 1, natoms, CD{});
  }
  CD FN = 0.0, FM = 0.0;
  quellix::Slots<float, SF_Atom_Parameters> dgr{}, dgi{}, dF1{}, dF2{};
  quellix::Slots<CD, SF_Atom_Parameters> dS{};
  for (int j = 1; j <= natoms; ++j) {
    const int a = first + j;
    PCR_Atom_Type& at = PCR_Atoms[a];
    const bool orbital = Is_Orbital_Keyword(at), mpol = Is_Mpol(at);
    const double tiso = std::exp(-static_cast<double>(xl(at, apar::Biso)) * s2);
    const int X1 = SF_Data.Atom_Species(a, 1, pattern), X2 = SF_Data.Atom_Species(a, 2, pattern);
    const bool atom_derivatives = derivatives && at.N_t >= 4;
    CD b = Scattering_Length(pattern, X1 >= 1 ? X1 : -X1, s2);
    CD F = 0.0;  // F1 + i F2, the atom's magnetic factor
    bool per_operator = false;
    bool mpol_derivatives = false;
    if (X1 >= 1) {
      F = 0.0;
    } else if (mpol) {
      float f1 = 0.0f, f2 = 0.0f;
      Calc_Magnetic_Form_Factor_Expansion(pattern, -X2, a, s2, f1, f2, atom_derivatives ? dF1.data() : nullptr,
                                          atom_derivatives ? dF2.data() : nullptr);
      F = CD(f1, f2);
      mpol_derivatives = atom_derivatives;
    } else {
      F = 1.0;
      per_operator = X1 < 0 && orbital;
    }
    CD SN = 0.0, SM = 0.0;  // sums over operators of o exp(i phi) and g exp(i phi)
    if (atom_derivatives) std::fill(dS.begin(), dS.end(), CD{});
    for (int i = 1; i <= nops; ++i) {
      const auto& op = ph.Ops[i];
      const Vec3f hr = Row_Times(h, op.Rotation);
      const double phi =
          2.0 * 3.141592653589793 *
          (hr[0] * xl(at, apar::X) + hr[1] * xl(at, apar::Y) + hr[2] * xl(at, apar::Z) + Dot(h, op.Translation));
      const double ta = Anisotropic_Factor(at, hr);
      const CD e(std::cos(phi), icent == 1 ? std::sin(phi) : 0.0);
      CD o = 1.0;
      if (X1 < 0 && !given) {
        float fr = 1.0f, fi = 0.0f;
        Get_Object_Form_Factor(pattern, phase, X1, a, s2, hr, fr, fi, nullptr, nullptr);
        o = CD(fr, fi);
      }
      CD g = mpol ? CD(1.0) : CD(0.0);
      if (per_operator) {
        float gr = 0.0f, gi = 0.0f;
        const Vec3f d = Orbital_Direction(pattern, phase, a, h, op.Rotation);
        if (atom_derivatives) {
          Select_Form_Factor_Model(pattern, a, s2, d, gr, gi, dgr.data(), dgi.data());
          for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) dS[k] += ta * CD(dgr[k], dgi[k]) * e;
        } else {
          Select_Form_Factor_Model_Plain(pattern, a, s2, d, gr, gi);
        }
        g = CD(gr, gi);
      }
      if (!given) SN += ta * o * e;
      SM += ta * g * e;
    }
    const double w = tiso * xl(at, apar::Occ);
    if (!given) FN += w * b * SN;
    const CD wM = w * F;
    FM += wM * SM;
    if (atom_derivatives) {
      for (int k = 0; k <= SF_Atom_Parameters; ++k) {
        CD v = wM * dS[k];
        // MPOL: the weight's derivative w (dF1 + i dF2), formed without dividing by F.
        if (mpol_derivatives) v += w * CD(dF1[k], dF2[k]) * SM;
        Kept.Atom_FM_Derivatives(k, j) = v;
      }
      Kept.Atom_Has_Derivatives[j] = 1;
    } else if (derivatives) {
      Kept.Atom_Has_Derivatives[j] = 0;
    }
  }
  if (given) FN = CD(Refl_Arrays.REFS(reflection, 5, pattern), Refl_Arrays.REFS(reflection, 6, pattern));

  // Magnetic scale.
  const int kc = std::abs(Refl_Arrays.ICOD(reflection, pattern));
  double Sc = 0.0;
  const bool scale_selected = kc >= 1 && kc <= 6;
  if (scale_selected) {
    Sc = PAR(phase, par::Scale_Slots[kc], pattern);
  } else {
    const long long key = static_cast<long long>(pattern) * 100000000LL + reflection;
    if (Kept.Scale_Reported.insert(key).second)
      quellix::messages::Show_Error_Box(
          "  Warning!!, Integer identifying scale factor larger than 6. A zero is assumed.", Listing_Unit);
  }
  const CD FM0 = FM;  // unscaled
  FM *= Sc;
  const double FNr = FN.real(), FNi = FN.imag(), FMr = FM.real(), FMi = FM.imag();
  const double q2 = Refl_Arrays.GAM(reflection, pattern);
  const double P = FNr * FMr + FNi * FMi, M2 = FMr * FMr + FMi * FMi;
  const double S = FNr * FNr + FNi * FNi + q2 * M2, Q = q2 * (1.0 - q2) * M2;
  Refl_Arrays.GGI(reflection, pattern) = static_cast<float>(n * FNr);
  Refl_Arrays.CCI(reflection, pattern) = static_cast<float>(n * FNi);
  Refl_Arrays.ASFA(reflection, pattern) = static_cast<float>(n * FMr / Magnetic_Scattering_Length);
  Refl_Arrays.BSFA(reflection, pattern) = static_cast<float>(n * FMi / Magnetic_Scattering_Length);
  {
    auto& bk = Pattern_Arrays.BK;
    const std::int64_t row = static_cast<std::int64_t>(Run_Dimensions.MaxPOINT) - Run_Dimensions.MaxREFLX + reflection;
    if (!bk.values.empty() && row >= 1 && row <= bk.n1) bk(row, pattern) = static_cast<float>(n * n * M2);
  }
  const double Pp = file.Read ? file.polarp : PCR_Settings.Polarp, Pm = file.Read ? file.polarm : PCR_Settings.Polarm;
  const int ext_model = PCR_Phases[phase].Ext_Model;
  const bool extinction = ext_model != 0;
  // Without an extinction model the factors are y+ = y- = 1 and ys = 0.
  float yp = 1.0f, ym = 1.0f, ys = 0.0f;
  std::array<float, 6> dyp{}, dym{}, dys{}, dyf{};
  if (extinction) {
    Calc_Multipolar_Extinction_Factors(pattern, reflection, phase, h, s2, static_cast<float>(FNr),
                                       static_cast<float>(FNi), static_cast<float>(FMr), static_cast<float>(FMi), yp,
                                       ym, ys, dyp, dym, dys, dyf);
    Refl_Arrays.HALFL(reflection, pattern) = yp;
    Refl_Arrays.HALFG(reflection, pattern) = ym;
    Refl_Arrays.CORR(reflection, pattern) = ys;
  }
  const double ap = (yp * (1 + Pp) + ym * (1 - Pp)) / 2, gp = (yp * (1 + Pp) - ym * (1 - Pp)) / 2;
  const double am = (yp * (1 - Pm) + ym * (1 + Pm)) / 2, gm = (yp * (1 - Pm) - ym * (1 + Pm)) / 2;
  const double Nn = S * ap + 2 * q2 * gp * P + ys * Q, Dd = S * am + 2 * q2 * gm * P + ys * Q;
  const bool defined = Dd != 0.0;
  R = defined ? static_cast<float>(Nn / Dd) : 1.0f;

  if (PCR_Patterns[pattern].Fou != Fou_None)
    Store_Magnetic_Phase(pattern, reflection, icent, Ratio_Terms{FMr, FMi, M2, q2, ys, ap, gp, am, gm});

  if (!derivatives || !defined) return;
  // dR/dFM (scaled FM), through S, P, Q and the extinction factors.
  const double dN_dyp = (1 + Pp) * (S + 2 * q2 * P) / 2, dD_dyp = (1 - Pm) * (S + 2 * q2 * P) / 2;
  const double dN_dym = (1 - Pp) * (S - 2 * q2 * P) / 2, dD_dym = (1 + Pm) * (S - 2 * q2 * P) / 2;
  const double dR_dyp = (dN_dyp - R * dD_dyp) / Dd, dR_dym = (dN_dym - R * dD_dym) / Dd, dR_dys = (Q - R * Q) / Dd;
  auto dR_dF = [&](double dS_, double dP_, double dQ_, double dyp_, double dym_, double dys_) {
    const double dN = dS_ * ap + 2 * q2 * gp * dP_ + ys * dQ_, dD = dS_ * am + 2 * q2 * gm * dP_ + ys * dQ_;
    return (dN - R * dD) / Dd + (extinction ? dR_dyp * dyp_ + dR_dym * dym_ + dR_dys * dys_ : 0.0);
  };
  const double dRr = dR_dF(2 * q2 * FMr, FNr, 2 * q2 * (1 - q2) * FMr, dyf[0], dyf[2], dyf[4]);
  const double dRi = dR_dF(2 * q2 * FMi, FNi, 2 * q2 * (1 - q2) * FMi, dyf[1], dyf[3], dyf[5]);
  // Scale: dR/dSc = dR/dFM . FM_unscaled.
  if (scale_selected) {
    const int np = Code_Number(phase, par::Scale_Slots[kc], pattern);
    if (np != 0)
      Add_Derivative(np, static_cast<float>(Code_Mult_Sign(phase, par::Scale_Slots[kc], pattern) *
                                            (dRr * FM0.real() + dRi * FM0.imag())));
  }
  if (extinction)
    for (int k = 1; k <= 6; ++k) {
      const int np = Code_Number(phase, Ext_Slot(k), pattern);
      if (np == 0) continue;
      const std::size_t i = k - 1;
      Add_Derivative(np, static_cast<float>(Code_Mult_Sign(phase, Ext_Slot(k), pattern) *
                                            (dR_dyp * dyp[i] + dR_dym * dym[i] + dR_dys * dys[i])));
    }
  for (int j = 1; j <= natoms; ++j) {
    if (!Kept.Atom_Has_Derivatives[j]) continue;
    const PCR_Atom_Type& at = PCR_Atoms[first + j];
    for (int k = apar::FF1; k <= SF_Atom_Parameters; ++k) {
      const int np = Npar(at, k);
      if (np == 0) continue;
      const CD& dfm = Kept.Atom_FM_Derivatives(k, j);
      Add_Derivative(np, static_cast<float>(Code_Sign(Mult(at, k)) * Sc * (dRr * dfm.real() + dRi * dfm.imag())));
    }
  }
}

}  // namespace tarnvale
