// Linear and soft restraints in the normal equations.
#include "cycle/restraints.h"

#include <cmath>
#include <string>

#include "math/trigonometry.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "spacegroups/point_rotations.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

using quellix::Mat3f;
using quellix::Vec3f;

// 180/pi, which turns the derivative of an angle from radians to degrees, the unit in which angle
// restraint values and sigmas are compared.
constexpr double Degrees = 57.29577951308232;

// One observation's terms: (parameter number, multiplier times derivative), numbers merged;
// numbers beyond the refined parameters' count are left out.
struct Observation {
  // The count of refined parameters is fixed for the life of the observation, since add() uses it
  // to refuse numbers that have no row in the normal equations.
  explicit Observation(int refined_parameters) : refined(refined_parameters) {}
  int refined = 0;
  int count = 0;
  std::array<int, 16> par{};
  std::array<double, 16> grad{};
  // Adds one chain-rule term. Atoms or coordinates tied to the same parameter sum into one entry:
  // with x and y both on parameter 5 and terms 0.5 and 0.25, the entry for 5 becomes 0.75. A
  // number below 1, as for a fixed coordinate, and a zero term take no slot.
  void add(int p, double g) {
    if (p < 1 || p > refined || g == 0.0) return;
    for (int i = 0; i < count; ++i)
      if (par[i] == p) {
        grad[i] += g;
        return;
      }
    // Sixteen distinct parameters fit; a further one is left out. An angle needs at most nine
    // (three atoms, three coordinates), a distance six and a moment three.
    if (count < 16) {
      par[count] = p;
      grad[count] = g;
      ++count;
    }
  }
  // VX(p) += w D g_p; RJAC(p, q) += w g_p g_q over the upper triangle, both of params.
  void apply(double w, double d, Refined_Params_Type& params) const {
    // With w = 4, d = 0.1 and terms 1 for parameter 3 and -1 for parameter 7, VX(3) gains 0.4 and
    // VX(7) loses 0.4, while RJAC(3,3) and RJAC(7,7) gain 4 and RJAC(3,7) loses 4. The numbers may
    // stand in any order in par: of the two orders of a pair, the one with q < p is skipped, so
    // each pair enters once and above the diagonal.
    for (int i = 0; i < count; ++i) {
      const int p = par[i];
      params.VX[p] += static_cast<float>(w * d * grad[i]);
      for (int j = 0; j < count; ++j) {
        const int q = par[j];
        if (q < p) continue;
        params.RJAC(p, q) += static_cast<float>(w * grad[i] * grad[j]);
      }
    }
  }
};

// Direct metric of the phase's cell (lengths in angstrom, cosines of the angles in degrees).
std::array<std::array<double, 3>, 3> direct_metric(const PCR_Phase_Type& phase) {
  const auto& cell = phase.Phase_Cell;
  const double a = cell.Lengths[0], b = cell.Lengths[1], c = cell.Lengths[2];
  const double ca = quellix::math::Cos_Deg(cell.Angles[0]), cb = quellix::math::Cos_Deg(cell.Angles[1]),
               cg = quellix::math::Cos_Deg(cell.Angles[2]);
  // For fractional differences v, v' G v is a squared length in square angstrom. In a cubic cell
  // of edge 4, v = (0.5, 0, 0) gives 0.25 * 16 = 4, a length of 2. The matrix is symmetric, which
  // the gradients G v of the callers rely on.
  return {{{a * a, a * b * cg, a * c * cb}, {a * b * cg, b * b, b * c * ca}, {a * c * cb, b * c * ca, c * c}}};
}

// Unit-axis metric: 1 on the diagonal, the cosines of the cell angles off it.
std::array<std::array<double, 3>, 3> unit_axis_metric(const PCR_Phase_Type& phase) {
  const auto& cell = phase.Phase_Cell;
  const double ca = quellix::math::Cos_Deg(cell.Angles[0]), cb = quellix::math::Cos_Deg(cell.Angles[1]),
               cg = quellix::math::Cos_Deg(cell.Angles[2]);
  // Cell lengths stay out because moment components are already lengths along the axes, not
  // fractions of them. With a third angle of 120 degrees, components (1, 1, 0) give 1 + 1 - 1 = 1,
  // a modulus of 1 and not 1.41.
  return {{{1.0, cg, cb}, {cg, 1.0, ca}, {cb, ca, 1.0}}};
}

using Vec3d = std::array<double, 3>;
using Mat3d = std::array<std::array<double, 3>, 3>;

Vec3d times(const Mat3d& g, const Vec3d& v) {
  return {g[0][0] * v[0] + g[0][1] * v[1] + g[0][2] * v[2], g[1][0] * v[0] + g[1][1] * v[1] + g[1][2] * v[2],
          g[2][0] * v[0] + g[2][1] * v[1] + g[2][2] * v[2]};
}
double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The operation of a symmetry code +-k: s R_k (k = 1..36 of the point-rotation table).
Mat3d operation(int code) {
  Mat3d r{};
  const int k = std::abs(code);
  // A code outside the table, 0 included, stands for the identity, or for the inversion when it is
  // negative. Code 0 therefore leaves the atom where it is, apart from its translation.
  if (k < 1 || k > 36) {
    r[0][0] = r[1][1] = r[2][2] = code < 0 ? -1.0 : 1.0;
    return r;
  }
  // Codes count from 1 and the table from 0. The sign of the code multiplies the whole matrix, so
  // -k is operation k followed by the inversion.
  const auto& m = quellix::spacegroups::Point_Rotation_Matrices[k - 1];
  const double s = code < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = s * m[i][j];
  return r;
}

// Gives op x + t. The translation is a constant, so it never enters a derivative, and
// transpose_times needs the matrix alone.
Vec3d transform(const Mat3d& op, const Vec3d& x, const Vec3f& t) {
  Vec3d y = times(op, x);
  for (int i = 0; i < 3; ++i) y[i] += t[i];
  return y;
}

// op' v: the derivative by x of a function of op x + t.
Vec3d transpose_times(const Mat3d& op, const Vec3d& v) {
  return {op[0][0] * v[0] + op[1][0] * v[1] + op[2][0] * v[2], op[0][1] * v[0] + op[1][1] * v[1] + op[2][1] * v[2],
          op[0][2] * v[0] + op[1][2] * v[1] + op[2][2] * v[2]};
}

Vec3d position(const PCR_Atom_Type& a) { return {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]}; }

// Adds the coordinate derivatives g (by x, y, z) of an atom to an observation.
void add_coordinates(Observation& o, const PCR_Atom_Type& a, const Vec3d& g) {
  // Atom_Aux holds the parameter number as a floating value and Atom_Codes the multiplier by which
  // a shift of that parameter moves the coordinate, so multiplier times g is the derivative by the
  // parameter. A coordinate with number 0 is dropped by add().
  for (int c = apar::X; c <= apar::Z; ++c)
    o.add(static_cast<int>(a.Atom_Aux[c]), static_cast<double>(a.Atom_Codes[c]) * g[c - 1]);
}

Vec3f to_float(const Vec3d& v) {
  return Vec3f{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}
Vec3d to_double(const Vec3f& v) { return {v[0], v[1], v[2]}; }

// Angle at the vertex b between u = a - b and v = c - b, with its derivatives (degrees) by the
// three untransformed positions; false when an arm has no length. The derivatives are zero at
// 0 and 180 degrees, where the arc cosine has none.
bool angle_and_gradients(const PCR_Phase_Type& phase, const Vec3d& xa, const Vec3d& xb, const Vec3d& xc,
                         const Mat3d& op_b, const Vec3f& tb, const Mat3d& op_c, const Vec3f& tc, double& angle,
                         Vec3d& ga, Vec3d& gb, Vec3d& gc) {
  const Mat3d g = direct_metric(phase);
  const Vec3d bp = transform(op_b, xb, tb), cp = transform(op_c, xc, tc);
  const Vec3d u{xa[0] - bp[0], xa[1] - bp[1], xa[2] - bp[2]};
  const Vec3d v{cp[0] - bp[0], cp[1] - bp[1], cp[2] - bp[2]};
  const Vec3d gu = times(g, u), gv = times(g, v);
  const double uu = dot(u, gu), vv = dot(v, gv);
  // Written as a negated comparison so that a NaN from a bad cell or position is refused as well
  // as a zero arm. The outputs are not set on this path; callers must initialise them.
  if (!(uu > 0.0) || !(vv > 0.0)) return false;
  const double lu = std::sqrt(uu), lv = std::sqrt(vv);
  double c = dot(u, gv) / (lu * lv);
  // Rounding can push the cosine of collinear arms slightly past 1 in size, where the arc cosine
  // has no value.
  c = std::fmax(-1.0, std::fmin(1.0, c));
  angle = quellix::math::Arccos_Deg(c);
  const double s2 = 1.0 - c * c;
  ga = gb = gc = Vec3d{};
  // Below this the sine is under 1e-6 and the division by it in the next step would blow up. The
  // angle itself is valid, so the result is still true and only the gradients stay zero.
  if (s2 < 1.0e-12) return true;
  // The derivative of the angle by its cosine, -1/sine, in degrees.
  const double f = -Degrees / std::sqrt(s2);
  Vec3d dcu{}, dcv{};
  for (int i = 0; i < 3; ++i) {
    // Derivative of the cosine by u: G v / (|u||v|) - c G u / |u|^2, and the same with u and v
    // exchanged. With a unit cubic cell, u = (1,0,0) and v = (0,1,0), c is 0 and dcu is (0,1,0),
    // so ga is (0,-57.3,0): moving the first atom 0.01 towards the third closes the angle by about
    // 0.57 degrees.
    dcu[i] = gv[i] / (lu * lv) - c * gu[i] / uu;
    dcv[i] = gu[i] / (lu * lv) - c * gv[i] / vv;
  }
  // The vertex is subtracted in both arms, so its derivative is minus the sum of the other two. A
  // common shift of all three points leaves the angle unchanged.
  const Vec3d dcb{-(dcu[0] + dcv[0]), -(dcu[1] + dcv[1]), -(dcu[2] + dcv[2])};
  // The vertex and third atom entered through their symmetry operations, so their derivatives are
  // carried back to the coordinates that are refined. The first atom is used untransformed and
  // needs no such step.
  const Vec3d tb_grad = transpose_times(op_b, dcb), tc_grad = transpose_times(op_c, dcv);
  for (int i = 0; i < 3; ++i) {
    ga[i] = f * dcu[i];
    gb[i] = f * tb_grad[i];
    gc[i] = f * tc_grad[i];
  }
  return true;
}

// Count must already be final when this is called, as it divides both sums.
void close_statistics(Restraint_Statistics& s, double sum_wd2, double sum_d2) {
  if (s.Count > 0) {
    s.Mean_Weighted_Square = static_cast<float>(sum_wd2 / s.Count);
    s.Rms_Deviation = static_cast<float>(std::sqrt(sum_d2 / s.Count));
  } else {
    s.Mean_Weighted_Square = 0.0f;
    s.Rms_Deviation = 0.0f;
  }
}

// Grows the vector once to its full length. Later calls leave it alone, so the slot of a restraint
// that is skipped keeps its earlier value.
void size_results(quellix::Slot_Vector<float>& v) {
  if (v.Last() < Max_Soft_Constraints) v.Resize(Max_Soft_Constraints, 0.0f);
}

// The weights divide by sigma squared, so zero, negative, infinite and NaN sigmas are all refused
// here before a weight is formed.
bool usable_sigma(float sigma, const std::string& kind, int number) {
  if (sigma > 0.0f && std::isfinite(sigma)) return true;
  Write_Message_Value(" => Warning " + kind + " constraint with sigma 0: ", number, 0.0f, 1, " not applied!");
  return false;
}

}  // namespace

void Apply_Linear_Restraints(float chi2, const PCR_Control_Type& pcr, const PCR_Run_Settings_Type& settings,
                             Refined_Params_Type& params, Restraint_Results_Type& results) {
  // Cleared before the early return, so a run without linear restraints does not keep an earlier
  // sum.
  results.Chi2_Linear = 0.0f;
  const int nli = std::min(pcr.NLI, Max_Linear_Restraints);
  if (nli < 1) return;
  double total = 0.0;
  for (int i = 1; i <= nli; ++i) {
    // The term count is held to the size of the term arrays, and a negative count means no terms.
    const int terms = std::clamp(settings.LR_Ncoef[i], 0, Max_Restraint_Terms);
    double v = 0.0;
    Observation o(pcr.Num_Refined);
    for (int j = 1; j <= terms; ++j) {
      const int p = settings.LR_Par(j, i);
      const double c = settings.LR_Coef(j, i);
      // A term whose parameter is not refined adds neither to the calculated value nor to the
      // derivatives.
      if (p < 1 || p > pcr.Num_Refined) continue;
      v += c * params.VALX[p];
      o.add(p, c);
    }
    // Stored before the sigma test, so the listing has a value even for a restraint that is not
    // applied.
    results.Linear_Calc[i] = static_cast<float>(v);
    const float sigma = settings.LR_Sigma[i];
    if (!usable_sigma(sigma, "linear", i)) continue;
    // For p3 + p7 = 1 with both at 0.45, v is 0.9 and d is 0.1. With chi2 = 2 and sigma = 0.01 the
    // weight is 20000, and the restraint adds 200 to the total.
    const double d = settings.LR_Value[i] - v;
    const double w = static_cast<double>(chi2) / (static_cast<double>(sigma) * sigma);
    o.apply(w, d, params);
    total += w * d * d;
  }
  results.Chi2_Linear = static_cast<float>(total);
}

int Calc_Restraint_Distance(const Vec3f& xa, const Vec3f& xb, const PCR_Phase_Type& ph, int entry, float& d, Vec3f& ga,
                            Vec3f& gb) {
  const int code = ph.Dist_Symop[entry];
  const Mat3d op = operation(code);
  const Mat3d g = direct_metric(ph);
  const Vec3d bp = transform(op, to_double(xb), ph.Dist_Trans[entry]);
  const Vec3d delta{xa[0] - bp[0], xa[1] - bp[1], xa[2] - bp[2]};
  const Vec3d gd = times(g, delta);
  // Rounding could leave a tiny negative square for nearly coinciding points; it is taken as 0.
  d = static_cast<float>(std::sqrt(std::fmax(0.0, dot(delta, gd))));
  // These are gradients of d^2/2, which exist even at d = 0. A caller wanting the gradient of d
  // divides them by d and must test for zero first.
  ga = to_float(gd);
  const Vec3d t = transpose_times(op, gd);
  gb = to_float(Vec3d{-t[0], -t[1], -t[2]});
  return std::abs(code);
}

void Calc_Restraint_Angle(const Vec3f& xa, const Vec3f& xb, const Vec3f& xc, float& angle, Vec3f& ga, Vec3f& gb,
                          Vec3f& gc, int entry, const PCR_Phase_Type& ph) {
  double a = 0.0;
  Vec3d da{}, db{}, dc{};
  const bool ok = angle_and_gradients(ph, to_double(xa), to_double(xb), to_double(xc),
                                      operation(ph.Ang_Symop(1, entry)), ph.Ang_Trans(1, entry),
                                      operation(ph.Ang_Symop(2, entry)), ph.Ang_Trans(2, entry), a, da, db, dc);
  // With a zero arm the angle and all three gradients come back as 0. Slot 1 of the entry's
  // operations and translations belongs to the vertex, slot 2 to the third atom.
  angle = ok ? static_cast<float>(a) : 0.0f;
  ga = to_float(da);
  gb = to_float(db);
  gc = to_float(dc);
}

float Calc_Sigma_Of_Function6(const quellix::Slots<quellix::Slots<float, 6>, 6>& c, const quellix::Slots<float, 6>& g,
                              float s) {
  double sum = 0.0;
  // The lower triangle is never read, so the caller need not fill it. The factor s scales the
  // variance, under the root: a unit matrix with g = (1,1,0,0,0,0) and s = 4 gives sqrt(8), about
  // 2.83.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) sum += static_cast<double>(g[i]) * (i <= j ? c[i][j] : c[j][i]) * g[j];
  return static_cast<float>(std::sqrt(std::fmax(0.0, sum) * s));
}

void Apply_Soft_Restraints(float chi2, const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                           const PCR_Atom_List& atoms, Refined_Params_Type& params, Restraint_Results_Type& results) {
  for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = phases[p];
    // Restraints number atoms within their phase from 1; the offset turns that into a place in the
    // list shared by all phases.
    const int offset = Atom_Offset(p);
    size_results(results.Distance_Calc[p]);
    size_results(results.Angle_Calc[p]);
    size_results(results.Moment_Calc[p]);

    // Distances.
    Restraint_Statistics& ds = results.Distance_Stats[p];
    ds = Restraint_Statistics{};
    double sum_wd2 = 0.0, sum_d2 = 0.0;
    for (int i = 1; i <= std::min(ph.Dis, Max_Soft_Constraints); ++i) {
      const int a = ph.Dist_Atom(1, i), b = ph.Dist_Atom(2, i);
      // Atom number 0 marks a restraint without a usable atom. It is skipped before the lookup, as
      // offset + 0 lies outside this phase's atoms.
      if (a == 0 || b == 0) {
        Write_Message_Value(" => Warning distance constraint: ", i, 0.0f, 1, " not applied!");
        continue;
      }
      float d = 0.0f;
      Vec3f ga{}, gb{};
      Calc_Restraint_Distance(to_float(position(atoms[offset + a])), to_float(position(atoms[offset + b])), ph, i, d,
                              ga, gb);
      results.Distance_Calc[p][i] = d;
      if (!usable_sigma(ph.Dist_Sigma[i], "distance", i)) continue;
      const double w = static_cast<double>(chi2) / (static_cast<double>(ph.Dist_Sigma[i]) * ph.Dist_Sigma[i]);
      const double dev = static_cast<double>(ph.Dist_Value[i]) - d;
      // Two coinciding positions have no gradient of the distance: the restraint is counted but
      // adds no normal-equation terms.
      if (d > 0.0f) {
        Observation o(pcr.Num_Refined);
        // Dividing by d turns the gradients of d^2/2 into those of d, matching dev, which is a
        // difference of distances.
        add_coordinates(o, atoms[offset + a], Vec3d{ga[0] / d, ga[1] / d, ga[2] / d});
        add_coordinates(o, atoms[offset + b], Vec3d{gb[0] / d, gb[1] / d, gb[2] / d});
        o.apply(w, dev, params);
      }
      ++ds.Count;
      sum_wd2 += w * dev * dev;
      sum_d2 += dev * dev;
    }
    close_statistics(ds, sum_wd2, sum_d2);

    // Angles.
    Restraint_Statistics& as = results.Angle_Stats[p];
    as = Restraint_Statistics{};
    // The sums are shared by the three kinds of restraint and must restart before each.
    sum_wd2 = sum_d2 = 0.0;
    for (int i = 1; i <= std::min(ph.Ang, Max_Soft_Constraints); ++i) {
      const int a = ph.Ang_Atom(1, i), b = ph.Ang_Atom(2, i), c = ph.Ang_Atom(3, i);
      if (a == 0 || b == 0 || c == 0) {
        Write_Message_Value(" => Warning angle constraint: ", i, 0.0f, 1, " not applied!");
        continue;
      }
      double angle = 0.0;
      Vec3d ga{}, gb{}, gc{};
      const bool ok =
          angle_and_gradients(ph, position(atoms[offset + a]), position(atoms[offset + b]), position(atoms[offset + c]),
                              operation(ph.Ang_Symop(1, i)), ph.Ang_Trans(1, i), operation(ph.Ang_Symop(2, i)),
                              ph.Ang_Trans(2, i), angle, ga, gb, gc);
      // Here a zero arm must be told apart from a true angle of 0, so the restraint is dropped and
      // not counted.
      if (!ok) {
        Write_Message_Value(" => Warning angle constraint with a zero arm: ", i, 0.0f, 1, " not applied!");
        continue;
      }
      results.Angle_Calc[p][i] = static_cast<float>(angle);
      if (!usable_sigma(ph.Ang_Sigma[i], "angle", i)) continue;
      const double sig = ph.Ang_Sigma[i];
      const double w = static_cast<double>(chi2) / (sig * sig);
      const double dev = static_cast<double>(ph.Ang_Value[i]) - angle;
      Observation o(pcr.Num_Refined);
      add_coordinates(o, atoms[offset + a], ga);
      add_coordinates(o, atoms[offset + b], gb);
      add_coordinates(o, atoms[offset + c], gc);
      o.apply(w, dev, params);
      ++as.Count;
      sum_wd2 += w * dev * dev;
      sum_d2 += dev * dev;
    }
    close_statistics(as, sum_wd2, sum_d2);

    // Moments.
    Restraint_Statistics& ms = results.Moment_Stats[p];
    ms = Restraint_Statistics{};
    sum_wd2 = sum_d2 = 0.0;
    if (ph.Mom > 0) {
      const int jbt = ph.Jbt;
      // In these phase types the moment is refined as three components along the cell axes; in the
      // others its modulus is itself a parameter.
      const bool components = jbt == Jbt_Magnetic || jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated;
      const Mat3d g1 = unit_axis_metric(ph);
      for (int at = offset + 1; at <= offset + ph.Nat; ++at) {
        const PCR_Atom_Type& atom = atoms[at];
        if (atom.Mag == 0 || atom.Mag == 2) continue;
        for (int i = 1; i <= std::min(ph.Mom, Max_Soft_Constraints); ++i) {
          // Restraints find their atoms by label, so one restraint can act on several atoms of the
          // phase. Each match is an observation of its own in the sums, while Moment_Calc keeps
          // the value of the last one.
          if (ph.Mom_Label[i] != atom.Atom) continue;
          if (!usable_sigma(ph.Mom_Sigma[i], "moment", i)) continue;
          const double sig = ph.Mom_Sigma[i];
          const double w = static_cast<double>(chi2) / (sig * sig);
          Observation o(pcr.Num_Refined);
          double value = 0.0;
          if (components) {
            const Vec3d m{atom.Atom_Par[apar::Rx], atom.Atom_Par[apar::Ry], atom.Atom_Par[apar::Rz]};
            const Vec3d gm = times(g1, m);
            value = std::sqrt(std::fmax(0.0, dot(m, gm)));
            // A zero moment has no direction: its modulus has no derivative.
            if (value > 0.0)
              for (int c = 0; c < 3; ++c)
                o.add(static_cast<int>(atom.Atom_Aux[apar::Rx + c]), atom.Atom_Codes[apar::Rx + c] * gm[c] / value);
          } else {
            // The modulus is the parameter itself, so its derivative is 1 and only the multiplier
            // remains.
            value = atom.Atom_Par[apar::Rmom];
            o.add(static_cast<int>(atom.Atom_Aux[apar::Rmom]), atom.Atom_Codes[apar::Rmom]);
          }
          results.Moment_Calc[p][i] = static_cast<float>(value);
          const double dev = static_cast<double>(ph.Mom_Value[i]) - value;
          // For a zero moment given by components the observation is empty and this adds nothing,
          // yet the deviation still counts in the statistics below.
          o.apply(w, dev, params);
          ++ms.Count;
          sum_wd2 += w * dev * dev;
          sum_d2 += dev * dev;
        }
      }
    }
    close_statistics(ms, sum_wd2, sum_d2);
  }
}

}  // namespace tarnvale
