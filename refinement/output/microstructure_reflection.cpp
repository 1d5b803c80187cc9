// The microstructure line of one reflection: observed and instrumental widths, sample integral
// breadths, apparent size and maximum strain, with the running sums of the averages.
#include <cmath>
#include <cstdlib>

#include "profile/microstructure.h"
#include "profile/peak_shapes.h"
#include "data/resolution_file.h"
#include "math/trigonometry.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

constexpr float Pi = 3.1415927f;
constexpr float Gauss_Lorentz_Ratio = 2.1289341f;  // sqrt(pi / ln 2)

// Integral breadth of a pseudo-Voigt with FWHM w and Lorentzian fraction eta: eta 0 gives 1.0645 w
// and eta 1 gives 1.5708 w.
float PV_Breadth(float w, float eta) { return 0.5f * w / (eta / Pi + (1.0f - eta) / Gauss_Lorentz_Ratio); }

}  // namespace

// Observed less instrumental widths give the sample breadths and decide whether the reflection is
// resolution limited; size and strain come instead from the phase's profile parameters. The early
// returns leave sums untouched, so such reflections do not enter the averages.
Microstructure_Line List_Microstructure_Per_Reflection(int ipat, int irf, float icalc, float iobs,
                                                       Microstructure_Sums& sums) {
  namespace qy = quellix::system;
  Refl_Arrays_Type& ra = Refl_Arrays;
  const PCR_Pattern_Type& pat = PCR_Patterns[ipat];
  Microstructure_Line out;
  const int code = ra.IREFS(irf, ipat);
  const int a = std::abs(code);
  // The code holds phase * 2^27 and h, k, l, each plus 128, in one byte apiece: 142704766 gives
  // phase 1 and (1, 0, -2). A negative code adds 8 to the phase, so -142704766 belongs to phase 9.
  const int phase = code >= 0 ? a / 134217728 : 8 + a / 134217728;
  const int h = (a / 65536) % 256 - 128, k = (a / 256) % 256 - 128, l = a % 256 - 128;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const int ivk = ra.IHKL(irf, ipat);
  float hr = static_cast<float>(h), kr = static_cast<float>(k), lr = static_cast<float>(l);
  const bool satellite = ph.Nvk != 0 && ivk >= 1 && ivk <= Max_Vector_Slots;
  if (satellite) {
    const auto& kv = ph.Magnetic.Kvec[ivk];
    hr += kv[0];
    kr += kv[1];
    lr += kv[2];
  }
  const auto par = [&](int s) { return ph.PAR(s, ipat); };
  quellix::Mat3f metric{};
  metric[0][0] = par(par::Cell_A);
  metric[1][1] = par(par::Cell_B);
  metric[2][2] = par(par::Cell_C);
  metric[1][2] = metric[2][1] = par(par::Cell_D);
  metric[0][2] = metric[2][0] = par(par::Cell_E);
  metric[0][1] = metric[1][0] = par(par::Cell_F);

  const float d = ra.REFS(irf, 4, ipat);
  const float s = 1.0f / d;
  const float s2 = s * s;
  float hgo = ra.HALFG(irf, ipat), hlo = ra.HALFL(irf, ipat), hgi = 0.0f, hli = 0.0f;
  // A resolution file whose Gaussian FWHM^2 (or variance) is negative at the reflection (U tan^2
  // + V tan + W with U = 0 and V < 0, say) gives it no instrumental Gaussian width: the width is
  // written 0 and the reflection is marked, without a size or a strain, instead of NaN.
  bool no_instrument_width = false;
  const auto width = [&](float square) {
    if (square >= 0.0f) return std::sqrt(square);
    no_instrument_width = true;
    return 0.0f;
  };
  if (pat.Uni == Uni_Angle) {
    hgi = width(ra.GGI(irf, ipat));
    hli = ra.CCI(irf, ipat);
  } else if (pat.Uni == Uni_TOF) {
    const IRF_Type& r = IRF[ipat];
    // For time of flight HALFG is taken as a variance, so its root times 2.35482, sqrt(8 ln 2),
    // gives the FWHM: a variance of 4 becomes 4.70964.
    hgo = 2.35482f * std::sqrt(std::fabs(ra.HALFG(irf, ipat)));
    hgi = 2.35482f * width(r.Sig2_i * d * d * d * d + r.Sig1_i * d * d + r.Sig0_i);
    hli = r.Gamma0_i + r.Gamma1_i * d + r.Gamma2_i * d * d;
  }
  // Gaussian widths subtract as squares, Lorentzian ones directly: 0.5 observed and 0.3
  // instrumental leave hg2 = 0.16, a sample width of 0.4.
  const float hg2 = hgo * hgo - hgi * hgi;
  const float hl = hlo - hli;
  const float hpvo = ra.REFS(irf, 1, ipat), eta = ra.GAM(irf, ipat);
  float beta_vo = PV_Breadth(hpvo, eta);
  float ht = 0.0f, etat = 0.0f;
  Calc_TCH_Width_Eta(std::sqrt(std::fabs(hg2)), hl, ht, etat);
  float beta_tch = PV_Breadth(ht, etat);

  // Tested before the resolution limit: with hgi set to 0, hg2 cannot be negative, and the
  // reflection could otherwise pass as broadened.
  if (no_instrument_width) {
    qy::Write_Format_To_Unit(Microstructure_Unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, h, k, l, ivk,
                             " <- Negative instrumental FWHM^2 of the resolution file");
    out.No_Size = out.No_Strain = 1;
    return out;
  }
  if (hg2 < 0.0f || hl < 0.0f) {
    qy::Write_Format_To_Unit(Microstructure_Unit, "(7f8.4,3i6,i6,a)", s, hgo, hgi, hlo, hli, hg2, hl, h, k, l, ivk,
                             " <- Resolution limited");
    out.No_Size = out.No_Strain = 1;
    return out;
  }
  float dst2 = 0.0f, fsz = 0.0f;
  STRAIN(ipat, irf, hr, kr, lr, phase, dst2, s2, metric);
  Calc_Anisotropic_Size(ipat, irf, 1, hr, kr, lr, phase, fsz, s2, metric);
  float dg = 0.0f, dl = 0.0f;
  if ((ra.SPEC_REF(irf, ipat) & 1) != 0) {
    // The reflection's own Gaussian and Lorentzian terms, from its block of special parameters.
    const int first = ph.PAR_Last_Used + ra.ICOD(irf, ipat);
    dg = par(first + par::DHG2_ref);
    dl = par(first + par::DHLo_ref);
  }
  // Time of flight ends here, with no full line and no entry in the sums.
  if (pat.Uni != Uni_Angle) return out;

  const float theta = ra.REFS(irf, 2, ipat) / 2.0f;
  const float c = quellix::math::Cos_Deg(theta), t = quellix::math::Tan_Deg(theta);
  const float ig = par(par::G_Size), u = par(par::U), x = par(par::X), y = par(par::Y), xi = par(par::LorStr);
  const float hgz = std::sqrt(std::fabs(ig)) / c;
  const float hlz = (dl + fsz + y) / c;
  // xi shares the anisotropic strain dst2 between the shapes: at 1 it goes wholly to the
  // Lorentzian hls, at 0 to the Gaussian hgs. Strain terms follow tan(theta), size terms
  // 1/cos(theta).
  const float hls = (xi * std::sqrt(std::fabs(dst2)) + x) * t;
  const float hgs = t * std::sqrt(std::fabs(dg + u + (1.0f - xi) * (1.0f - xi) * dst2));
  float hs = 0.0f, etas = 0.0f, hz = 0.0f, etaz = 0.0f;
  // Two vanishing widths skip the call and leave hs at 0, which becomes a zero breadth below.
  if (std::fabs(hls) + std::fabs(hgs) >= 1e-6f) Calc_TCH_Width_Eta(hgs, hls, hs, etas);
  if (std::fabs(hlz) + std::fabs(hgz) >= 1e-6f) Calc_TCH_Width_Eta(hgz, hlz, hz, etaz);

  // cos(theta) / lambda turns a breadth in radians of 2theta into reciprocal length. The factor
  // 0.027415568 is pi/2 and 0.018578455 the Gaussian 1.0645, each times pi/180 for widths in
  // degrees.
  const float f = c / pat.Lambda1;
  float beta_l = 0.027415568f * hl * f;
  const float bo = 0.018578455f * hgo, bi = 0.018578455f * hgi;
  float beta_g = std::sqrt(std::fabs(bo * bo - bi * bi)) * f;
  float beta = beta_l;
  // kk divides by beta_g, so a near-zero Gaussian part leaves beta = beta_l. With beta_l 0, kk is
  // 0 and the formula returns beta_g.
  if (beta_g > 1e-8f) {
    const float kk = std::fabs(beta_l / (1.7724539f * beta_g));
    beta = beta_g / ((-0.88622695f - 0.234f * std::exp(-2.176f * kk)) * kk + 0.5f * std::sqrt(Pi * kk * kk + 4.0f));
  }
  const float g = 0.017453292f * f;
  beta_vo *= g;
  beta_tch *= g;
  const float beta_strain = hs > 0.0f ? PV_Breadth(hs, etas) * g : 0.0f;
  const float beta_size = hz > 0.0f ? g * PV_Breadth(hz, etaz) : 0.0f;

  float size = 99999.0f, strain = 0.0f;
  // Below 1e-5 the reflection counts as having no size broadening, keeps 99999 and stays out of
  // the sums; a breadth of 0.002 gives a size of 500.
  if (beta_size >= 1e-5f) {
    size = 1.0f / beta_size;
    sums.Sum_Size += size;
    sums.Sum_Size2 += static_cast<double>(size) * size;
    ++sums.N_Size;
  } else {
    out.No_Size = 1;
  }
  if (beta_strain >= 1e-5f) {
    // 1 / s is d, so this is half the breadth times d, times 10000: a breadth of 0.002 at s = 0.5
    // gives 20.
    strain = 0.5f * beta_strain / s * 10000.0f;
    sums.Sum_Strain += strain;
    sums.Sum_Strain2 += static_cast<double>(strain) * strain;
    ++sums.N_Strain;
  } else {
    out.No_Strain = 1;
  }
  out.Size = size;
  out.Strain = strain;
  const float tw = ra.REFS(irf, 2, ipat);
  // A satellite prints its fractional indices; both index formats are six characters wide, so the
  // columns stay aligned.
  if (satellite) {
    qy::Write_Format_To_Unit(Microstructure_Unit, "(9f10.4,f10.2,f10.4,3f6.2,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo,
                             hli, 1000.0f * beta_g, 1000.0f * beta_l, 1000.0f * beta, 1000.0f * beta_vo, size, strain,
                             hr, kr, lr, tw, hpvo, eta, icalc, iobs, 1000.0f * beta_tch);
  } else {
    qy::Write_Format_To_Unit(Microstructure_Unit, "(9f10.4,f10.2,f10.4,3i6,2x,3f8.4,2f10.2,f10.4)", s, hgo, hgi, hlo,
                             hli, 1000.0f * beta_g, 1000.0f * beta_l, 1000.0f * beta, 1000.0f * beta_vo, size, strain,
                             h, k, l, tw, hpvo, eta, icalc, iobs, 1000.0f * beta_tch);
  }
  return out;
}

}  // namespace tarnvale
