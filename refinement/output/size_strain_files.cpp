// Apparent size and maximum strain of a phase over all directions of space (<code>_size_<n>.siz,
// <code>_strain_<n>.str) with their deviations, and the diagrams handed to the binary writer.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "profile/microstructure.h"
#include "profile/peak_shapes.h"
#include "math/trigonometry.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_units.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;
using quellix::Mat3f;
using quellix::Vec3f;

// The code samples apparent size and strain over a half sphere of directions and writes each as a
// listing and a diagram. For every direction a Cartesian unit vector is turned into reciprocal
// components, the microstructure model gives its width there, and this joins the isotropic terms
// as a Gaussian and a Lorentzian width. Both are merged into one width H and a mixing eta, from
// which the value and its deviation follow. The two file writers share one output unit, so each
// closes its listing before the scaled grid goes to the binary writer.
constexpr float Pi = 3.1415927f;
constexpr float Gauss_Lorentz_Ratio = 2.1289341f;
constexpr float Da_Deta = -0.15140873f;  // 1/pi - 1/sqrt(pi/ln 2)
constexpr int Unit = Microstructure_Unit;

// Shape factor that turns H into an integral breadth, which is H / (2a) for a pseudo-Voigt peak.
// It runs linearly from 0.4697 at eta = 0 to 0.3183 at eta = 1, so dividing by it is sound for eta
// in that range. Da_Deta is its constant slope and must change with it.
float A_Of(float eta) { return eta / Pi + (1.0f - eta) / Gauss_Lorentz_Ratio; }

struct Param {
  float Value = 0.0f, Sigma = 0.0f;
  std::string Name;  // 20 characters, blank without a code
};

// Gathers a parameter with its deviation and name. The whole part of the PAR_Aux entry is the
// index into the refined parameters; a code below 1 or past the end of SVALX leaves the deviation
// zero and the name blank, so an unrefined parameter adds nothing to the propagated deviations.
Param Phase_Param(int iph, int ipat, int slot) {
  Param p;
  p.Value = PAR(iph, slot, ipat);
  const int code = static_cast<int>(PAR_Aux(iph, slot, ipat));
  p.Name = std::string(20, ' ');
  if (code >= 1 && code < static_cast<int>(Refined_Params.SVALX.size())) {
    p.Sigma = Refined_Params.SVALX[code];
    if (code < static_cast<int>(Refined_Params.NAMPAR.size())) p.Name = qs::Fit_Text(Refined_Params.NAMPAR[code], 20);
  }
  return p;
}

// Symmetric matrix of the six cell slots, handed as it stands to the size and strain models. D
// fills the k-l pair, E the h-l pair and F the h-k pair, on both sides of the diagonal.
Mat3f Reciprocal_Metric(int iph, int ipat) {
  Mat3f m{};
  m[0][0] = PAR(iph, par::Cell_A, ipat);
  m[1][1] = PAR(iph, par::Cell_B, ipat);
  m[2][2] = PAR(iph, par::Cell_C, ipat);
  m[1][2] = m[2][1] = PAR(iph, par::Cell_D, ipat);
  m[0][2] = m[2][0] = PAR(iph, par::Cell_E, ipat);
  m[0][1] = m[1][0] = PAR(iph, par::Cell_F, ipat);
  return m;
}

// Orth_Cr_cel takes a Cartesian vector to components along the cell axes, and GD then takes those
// to reciprocal components, so the order of the product matters. For a cubic cell of edge 4 the
// factors are 1/4 and 16, and a unit vector along x becomes h = 4.
Mat3f Cartesian_To_Reciprocal(const PCR_Phase_Type& ph) {
  const auto& gd = ph.Phase_Cell.GD;
  const auto& oc = ph.Phase_Cell.Orth_Cr_cel;
  Mat3f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += gd[i][k] * oc[k][j];
  return m;
}

// The name has no extension: phase 2 with "_size_" gives the code followed by _size_2. The listing
// adds its own extension, and the same base goes to the binary writer.
std::string Base_Name(const char* kind, int iph) {
  return std::string(qs::Trim_Right(Shell_Files.Names[1])) + kind + std::to_string(iph);
}

bool Open_Listing(const std::string& name) {
  qy::Open_Options o;
  o.status = qy::File_Status::Unknown;
  o.action = qy::File_Action::Write;
  return qy::Open_Unit(Unit, name, o) == 0;
}

void Write_Cell_And_Matrix_Head(const PCR_Phase_Type& ph) {
  const auto& c = ph.Phase_Cell;
  qy::Write_Format_To_Unit(Unit, "(a)", "  ");
  qy::Write_Format_To_Unit(Unit, "(a)", " => Unit cell parameters: ");
  qy::Write_Format_To_Unit(Unit, "(6f10.4)", c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1],
                           c.Angles[2]);
}

// Entry 0 is skipped because the parameters count from 1, which is why callers size their vectors
// one larger than the number of parameters.
void Write_Parameter_Lines(const std::vector<Param>& p) {
  for (std::size_t i = 1; i < p.size(); ++i)
    qy::Write_Format_To_Unit(Unit, "(a,i2,a,f12.6,a,f12.6,a)", "             P(", static_cast<int>(i),
                             ")  : ", p[i].Value, "   +/-", p[i].Sigma, "    " + p[i].Name);
}

// Ends the heading of the listing. The column caption comes from the caller and has to agree with
// the row format used in its direction loop.
void Write_Matrix(const Mat3f& m, const char* columns) {
  qy::Write_Format_To_Unit(Unit, "(/,a)", "    Matrix converting Cartesian to Reciprocal components : ");
  for (int i = 0; i < 3; ++i) qy::Write_Format_To_Unit(Unit, "(5x,3f14.6)", m[i][0], m[i][1], m[i][2]);
  qy::Write_Format_To_Unit(Unit, "(/,a)", columns);
  qy::Write_Format_To_Unit(
      Unit, "(a)", " --------------------------------------------------------------------------------------------");
}

// H and eta of the Gaussian and Lorentzian widths with their derivatives by both widths.
struct TCH_Point {
  float H = 0.0f, Eta = 0.0f;
  float dH_dG = 0.0f, dH_dL = 0.0f, dEta_dG = 0.0f, dEta_dL = 0.0f;
};
TCH_Point TCH_With_Derivatives(float hg, float hl) {
  TCH_Point t;
  // With both widths practically zero the point stays all zero, which keeps the width and
  // derivative formulas away from a vanishing H. Callers must therefore expect H = 0.
  if (std::fabs(hl) + std::fabs(hg) < 1e-6f) return t;
  Calc_TCH_Width_Eta(hg, hl, t.H, t.Eta);
  // Needs the H that the call before it has just filled in.
  Calc_TCH_Derivatives(hg, hl, t.H, t.dH_dG, t.dH_dL, t.dEta_dG, t.dEta_dL);
  return t;
}
// The deviation of a value V(H, eta): H and eta both follow from HG and HL, so the deviations of
// HG and HL are carried through each width's joint effect on H and eta (not through H and eta
// as if they were independent).
float Propagated_Sigma(const TCH_Point& t, float dv_dh, float dv_deta, float shg, float shl) {
  // Chain rule: the total change of V per unit of HG, through H and through eta together. The two
  // contributions are then added as squares, HG and HL being taken as independent of each other.
  const float dg = dv_dh * t.dH_dG + dv_deta * t.dEta_dG;
  const float dl = dv_dh * t.dH_dL + dv_deta * t.dEta_dL;
  return std::sqrt(dg * shg * dg * shg + dl * shl * dl * shl);
}

// Scales the grid in place so that its maximum becomes 1 / 1.05, about 0.952, leaving a margin
// below 1. A grid without a positive value is handed on undivided.
void Normalise_And_Hand_On(int iph, std::vector<float>& d, float dmax, const std::string& base, const char* kind) {
  if (dmax > 0.0f)
    for (float& v : d) v /= 1.05f * dmax;
  Write_Diagram_Binary(iph, d, base, kind);
}

}  // namespace

// Size along the unit vector u. last_valid is state kept by the caller between directions, so the
// result can depend on the order in which directions are visited.
Size_Strain_Point Size_Along(int iph, int ipat, const Vec3f& u, float& last_valid) {
  const PCR_Phase_Type& ph = PCR_Phases[iph];
  const Mat3f m = Cartesian_To_Reciprocal(ph);
  const Mat3f metric = Reciprocal_Metric(iph, ipat);
  const Param ig = Phase_Param(iph, ipat, par::G_Size), y = Phase_Param(iph, ipat, par::Y);
  const float c_lambda = 0.008726646f / PCR_Patterns[ipat].Lambda1;
  const float hg = std::sqrt(std::fabs(ig.Value));
  // Derivative of a square root: a parameter of 0.04 with deviation 0.01 gives hg = 0.2 and shg =
  // 0.01 * 0.5 / 0.2 = 0.025. A width near zero gets no deviation, which avoids the division.
  const float shg = hg > 1e-9f ? ig.Sigma * 0.5f / hg : 0.0f;
  Size_Strain_Point r;
  for (int i = 0; i < 3; ++i) r.Hkl[i] = m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2];
  float f = 0.0f;
  Microstructure_Derivatives der{};
  Calc_Anisotropic_Size(ipat, 1, 1, r.Hkl[0], r.Hkl[1], r.Hkl[2], iph, f, 1.0f, metric, &der);
  // A negative model width is replaced by the last non-negative one, in a scan normally that of a
  // neighbouring direction. The derivatives in der are still those of the present direction.
  if (f < 0.0f) f = last_valid;
  else last_valid = f;
  const float hl = f + y.Value;
  double var = static_cast<double>(y.Sigma) * y.Sigma;
  // Variances of the nine size parameters are added to that of Y, each weighted by the squared
  // derivative of the width; correlations between parameters do not enter.
  for (int i = 1; i <= 9; ++i) {
    const float s = Phase_Param(iph, ipat, par::Size(i)).Sigma;
    var += static_cast<double>(der[i] * s) * (der[i] * s);
  }
  const float shl = static_cast<float>(std::sqrt(var));
  const TCH_Point t = TCH_With_Derivatives(hg, hl);
  const float h = t.H, a = A_Of(t.Eta);
  // For Lambda1 = 1.54, H = 0.1 and eta = 0, c_lambda is 0.0056667 and beta is 0.0012064, which
  // gives a size of about 829.
  const float beta = h > 0.0f ? c_lambda * h / a : 0.0f;
  if (beta >= 1e-5f) {
    r.Value = 1.0f / beta;
    // Size = a / (c h): by H -a / (c H^2), by eta a' / (c H).
    r.Sigma = Propagated_Sigma(t, -a / (c_lambda * h * h), Da_Deta / (c_lambda * h), shg, shl);
  } else {
    // Reached when the broadening is too small to give a finite size, including H = 0. The
    // threshold of 1e-5 bounds computed sizes at about 100000, so 99999 stands for the top of the
    // scale, with no deviation.
    r.Value = 99999.0f;
    r.Sigma = 0.0f;
  }
  return r;
}

// Strain along the unit vector u. The unit of the pattern decides which slots supply the isotropic
// widths and which factors scale them; for a unit that is neither Uni_Angle nor Uni_TOF, c1 stays
// zero and so do the value and its deviation.
Size_Strain_Point Strain_Along(int iph, int ipat, const Vec3f& u) {
  const PCR_Phase_Type& ph = PCR_Phases[iph];
  const int uni = PCR_Patterns[ipat].Uni;
  const Mat3f m = Cartesian_To_Reciprocal(ph);
  const Mat3f metric = Reciprocal_Metric(iph, ipat);
  Param g, l;
  float c1 = 0.0f, c2 = 0.0f;
  if (uni == Uni_Angle) {
    g = Phase_Param(iph, ipat, par::U);
    l = Phase_Param(iph, ipat, par::X);
    c1 = 21.816616f;
    c2 = 1.0f;
  } else {
    if (uni == Uni_TOF) {
      g = Phase_Param(iph, ipat, par::Sig_1);
      c1 = 1250.0f;
      c2 = 2.35482f;
    }
    const Param gam1 = Phase_Param(iph, ipat, par::Gam_1), lstr = Phase_Param(iph, ipat, par::LStr);
    // The Lorentzian term is the sum of two slots, while its deviation is taken from one: that of
    // LStr when it has a code, otherwise that of Gam_1.
    l.Value = gam1.Value + lstr.Value;
    l.Sigma = PAR_Aux(iph, par::LStr, ipat) >= 1.0f ? lstr.Sigma : gam1.Sigma;
  }
  const Param xi = Phase_Param(iph, ipat, par::LorStr);
  Size_Strain_Point r;
  for (int i = 0; i < 3; ++i) r.Hkl[i] = m[i][0] * u[0] + m[i][1] * u[1] + m[i][2] * u[2];
  float R = 0.0f;
  Microstructure_Derivatives der{};
  STRAIN(ipat, 1, r.Hkl[0], r.Hkl[1], r.Hkl[2], iph, R, 1.0f, metric, &der);
  double var_r = 0.0;
  for (int i = 1; i <= 15; ++i) {
    const float s = Phase_Param(iph, ipat, par::Strain(i)).Sigma;
    var_r += static_cast<double>(der[i] * s) * (der[i] * s);
  }
  const float one_xi = 1.0f - xi.Value;
  // R is a squared width, hence the root. Xi shares it out: at Xi = 0 the anisotropic part is
  // wholly Gaussian, at Xi = 1 wholly Lorentzian.
  const float hl = xi.Value * std::sqrt(std::fabs(R)) + l.Value;
  // The variance of a root is var(R) / (4 R): R = 0.04 with variance 0.0004 gives 0.0025, a
  // deviation of 0.05. R at or below zero contributes none.
  const float v_sqrt_r = R > 0.0f ? static_cast<float>(var_r) * 0.25f / R : 0.0f;  // variance of sqrt(R)
  // The Gaussian parts add as squares, with G already a squared quantity. The absolute value keeps
  // the root real when a negative G outweighs R.
  const float hg = c2 * std::sqrt(std::fabs(R * one_xi * one_xi + g.Value));
  const float shl = std::sqrt(v_sqrt_r * xi.Value * xi.Value + std::fabs(R) * xi.Sigma * xi.Sigma + l.Sigma * l.Sigma);
  // HG = c2 sqrt(S), S = R (1 - Xi)^2 + G: sigma(HG) = c2^2 sigma(S) / (2 HG), with the variance of
  // R itself in sigma(S).
  const float var_s = one_xi * one_xi * one_xi * one_xi * static_cast<float>(var_r) +
                      4.0f * R * R * one_xi * one_xi * xi.Sigma * xi.Sigma + g.Sigma * g.Sigma;
  const float shg = hg > 0.0f ? 0.5f * c2 * c2 * std::sqrt(var_s) / hg : 0.0f;
  const TCH_Point t = TCH_With_Derivatives(hg, hl);
  const float h = t.H, a = A_Of(t.Eta);
  // No test for H = 0 is needed: eta is then zero too, a is 0.4697, and the strain is simply zero.
  r.Value = c1 * h / a;
  // Strain = c1 H / a: by H c1 / a, by eta -c1 H a' / a^2.
  r.Sigma = Propagated_Sigma(t, c1 / a, -c1 * h * Da_Deta / (a * a), shg, shl);
  return r;
}

// Lists the size on a grid of one degree and hands the same values on as a diagram. If the listing
// cannot be opened, the diagram is not written either.
void Write_Size_File(int iph, int ipat, float size_cap) {
  const PCR_Phase_Type& ph = PCR_Phases[iph];
  const std::string base = Base_Name("_size_", iph);
  if (!Open_Listing(base + ".siz")) return;
  const Param ig = Phase_Param(iph, ipat, par::G_Size), y = Phase_Param(iph, ipat, par::Y);
  qy::Write_Format_To_Unit(Unit, "(a)",
                           "  FILE containing size/correlation length (Angstroms) along any direction in space");
  qy::Write_Format_To_Unit(Unit, "(a)",
                           "  --------------------------------------------------------------------------------");
  Write_Cell_And_Matrix_Head(ph);
  qy::Write_Format_To_Unit(Unit, "(a)", " => Size parameters:  ");
  qy::Write_Format_To_Unit(Unit, "(2(a,f10.6))", "        Isotropic   Gaussian size parameter: ", ig.Value, "   +/-",
                           ig.Sigma);
  qy::Write_Format_To_Unit(Unit, "(2(a,f10.6))", "        Isotropic Lorentzian size parameter: ", y.Value, "   +/-",
                           y.Sigma);
  qy::Write_Format_To_Unit(Unit, "(a)", "    Anisotropic size parameters  : ");
  std::vector<Param> p(10);
  for (int i = 1; i <= 9; ++i) p[i] = Phase_Param(iph, ipat, par::Size(i));
  Write_Parameter_Lines(p);
  Write_Matrix(Cartesian_To_Reciprocal(ph),
               "  Theta     Phi    Size       Sigma      h       k       l             Hc       Kc       Lc");
  // Theta runs over 91 values and varies fastest, phi over 361 values; phi = 360 repeats phi = 0
  // and closes the surface. The last point, t = 90 and f = 360, lands at 90 + 91 * 360 = 32850,
  // the final element.
  std::vector<float> d(91 * 361, 0.0f);
  // The starting value of last stands in for the width if the very first direction already gives a
  // negative one.
  float last = 10.0f, dmax = 0.0f;
  for (int t = 0; t <= 90; ++t)
    for (int f = 0; f <= 360; ++f) {
      const float st = quellix::math::Sin_Deg(static_cast<float>(t)),
                  ct = quellix::math::Cos_Deg(static_cast<float>(t));
      const Vec3f u{st * quellix::math::Cos_Deg(static_cast<float>(f)),
                    st * quellix::math::Sin_Deg(static_cast<float>(f)), ct};
      Size_Strain_Point r = Size_Along(iph, ipat, u, last);
      // The cap is applied before the value reaches the listing, the grid and dmax, so directions
      // at 99999 do not flatten the rest of the diagram when the cap is lower.
      if (r.Value > size_cap) r.Value = r.Sigma = size_cap;
      qy::Write_Format_To_Unit(Unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", static_cast<float>(t), static_cast<float>(f),
                               r.Value, r.Sigma, r.Hkl[0], r.Hkl[1], r.Hkl[2], u[0], u[1], u[2]);
      d[t + 91 * f] = r.Value;
      dmax = std::max(dmax, r.Value);
    }
  qy::Close_Unit(Unit);
  Normalise_And_Hand_On(iph, d, dmax, base, "size");
}

void Write_Strain_File(int iph, int ipat) {
  const PCR_Phase_Type& ph = PCR_Phases[iph];
  const std::string base = Base_Name("_strain_", iph);
  if (!Open_Listing(base + ".str")) return;
  const int uni = PCR_Patterns[ipat].Uni;
  Param g, l;
  // The same choice of slots as in Strain_Along, repeated so that the heading shows the isotropic
  // terms used there; the two must be kept in step.
  if (uni == Uni_Angle) {
    g = Phase_Param(iph, ipat, par::U);
    l = Phase_Param(iph, ipat, par::X);
  } else {
    if (uni == Uni_TOF) g = Phase_Param(iph, ipat, par::Sig_1);
    const Param gam1 = Phase_Param(iph, ipat, par::Gam_1), lstr = Phase_Param(iph, ipat, par::LStr);
    l.Value = gam1.Value + lstr.Value;
    l.Sigma = PAR_Aux(iph, par::LStr, ipat) >= 1.0f ? lstr.Sigma : gam1.Sigma;
  }
  const Param xi = Phase_Param(iph, ipat, par::LorStr);
  qy::Write_Format_To_Unit(Unit, "(a)", "  FILE containing strain along any direction in space");
  qy::Write_Format_To_Unit(Unit, "(a)", "  ---------------------------------------------------");
  Write_Cell_And_Matrix_Head(ph);
  qy::Write_Format_To_Unit(Unit, "(a)", " => Strain parameters:  ");
  qy::Write_Format_To_Unit(Unit, "(2(a,f10.6))", "        Isotropic   Gaussian strain: ", g.Value, "   +/-", g.Sigma);
  qy::Write_Format_To_Unit(Unit, "(2(a,f10.6))", "        Isotropic Lorentzian strain: ", l.Value, "   +/-", l.Sigma);
  qy::Write_Format_To_Unit(Unit, "(2(a,f10.6))", "    Anisotropic mixing parameter Xi: ", xi.Value, "   +/-", xi.Sigma);
  qy::Write_Format_To_Unit(Unit, "(a)", "    Anisotropic strain parameters  : ");
  std::vector<Param> p(16);
  for (int i = 1; i <= 15; ++i) p[i] = Phase_Param(iph, ipat, par::Strain(i));
  Write_Parameter_Lines(p);
  Write_Matrix(Cartesian_To_Reciprocal(ph),
               "  Theta     Phi    Strain      Sigma     h       k       l            Hc       Kc       Lc");
  std::vector<float> d(91 * 361, 0.0f);
  float dmax = 0.0f;
  for (int t = 0; t <= 90; ++t)
    for (int f = 0; f <= 360; ++f) {
      const float st = quellix::math::Sin_Deg(static_cast<float>(t)),
                  ct = quellix::math::Cos_Deg(static_cast<float>(t));
      const Vec3f u{st * quellix::math::Cos_Deg(static_cast<float>(f)),
                    st * quellix::math::Sin_Deg(static_cast<float>(f)), ct};
      const Size_Strain_Point r = Strain_Along(iph, ipat, u);
      qy::Write_Format_To_Unit(Unit, "(2f8.2,2f10.4,3f8.3,6x,3f9.5)", static_cast<float>(t), static_cast<float>(f),
                               r.Value, r.Sigma, r.Hkl[0], r.Hkl[1], r.Hkl[2], u[0], u[1], u[2]);
      // Same layout as the size grid, theta fastest, since both go through the same binary writer.
      d[t + 91 * f] = r.Value;
      dmax = std::max(dmax, r.Value);
    }
  qy::Close_Unit(Unit);
  Normalise_And_Hand_On(iph, d, dmax, base, "strain");
}

}  // namespace tarnvale
