// Magnetic structure factor from magnetic matrices: M = sum over atoms of w f sum_s T_s M_s
// (R - i zeta I / f) exp(i phi_s); one pass over atoms and operators also gathers the position
// sums of the derivatives.
#include "sfac/magnetic_operator_sf.h"
#include "model/pcr_codes.h"

#include <cmath>

namespace tarnvale {
namespace {

// Sums the magnetic scattering of one reflection over the contributing atoms and operators, for
// moments given as components, in spherical form or as helices. The three public structure-factor
// functions hand Operator_Model_SF a moment model and an annealing flag. It takes converted
// moments from a cache that Build_Cache fills, builds the operator tables, sums M and stores the
// intensity. When derivatives are wanted, a second pass over the atoms combines the saved sums
// with the gradient of the intensity. Caches, tables and sums are shared between calls, so two
// calls must not overlap.
enum class Moment_Model { Operators, Helix };

// Converted moments of every atom and their derivatives with respect to xl(6..11), in unit
// cell-axis components; one cache for the cycle, one for the annealing.
struct Moment_Cache {
  // Indexed by offset + j, the number in the whole atom list, unlike the per-call sums, which are
  // indexed by j alone.
  quellix::Slot_Vector<Vec3f> R, I;  // atoms 1..SF_Max_Atoms
  // Slot p is read back for parameter code Rx + p, so the slot order must follow the parameter
  // order of the model in use.
  quellix::Slot_Vector<std::array<Vec3f, 6>> dR, dI;
  quellix::Slots<bool, SF_Max_Phases> Valid{};
  // R stands for the four arrays in the size test, so they must be resized together.
  void Size() {
    if (R.Last() < SF_Max_Atoms) {
      R.Resize(SF_Max_Atoms);
      I.Resize(SF_Max_Atoms);
      dR.Resize(SF_Max_Atoms);
      dI.Resize(SF_Max_Atoms);
    }
  }
};

// The moments of the cycle and of the global search and the operators' scratch, kept between calls.
struct Magnetic_Operator_Scratch {
  Moment_Cache Cycle_Cache, Annealing_Cache;
  quellix::Slot_Vector<Vec3f> Hs, Gs;  // operators 1..2 SF_Max_Operators (with the time-reversed copies)
  quellix::Slot_Vector<float> Taus;
  quellix::Table2<Mat3f> Mag_Matrices;  // (set, operator)
};
Magnetic_Operator_Scratch Scratch;

// Converts the moments of nat atoms once, so that the reflection loop needs no trigonometry for
// them. It also writes to the atoms, through the phase reduction.
void Build_Cache(Moment_Cache& cache, Moment_Model model, int phase, int pattern, int nat, int offset) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  cache.Size();
  const Vec3f L = ph.Cell[pattern].Lengths;
  const Mat3f& O = ph.Orth_Cr_cel;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    PCR_Atom_Type& atom = PCR_Atoms[iat];
    // Dropping whole turns leaves the phase factor unchanged, because Mphas is multiplied by 2 pi
    // in the sum.
    Reduce_Magnetic_Phase(atom, apar::Mphas);
    const auto& x = atom.Atom_Par;
    auto& dR = cache.dR[iat];
    auto& dI = cache.dI[iat];
    // Each model sets only some slots; without this, derivatives of an earlier build would stay in
    // the others, such as helix slot 5.
    dR.fill(Vec3f{});
    dI.fill(Vec3f{});
    Vec3f& R = cache.R[iat];
    Vec3f& I = cache.I[iat];
    if (model == Moment_Model::Helix) {
      Vec3f u, v;
      Helix_Frame(x[apar::HPhi], x[apar::HThet], x[apar::HChi], u, v);
      R = Cartesian_To_Cell_Axes(O, L, {x[apar::Mr] * u[0], x[apar::Mr] * u[1], x[apar::Mr] * u[2]});
      I = Cartesian_To_Cell_Axes(O, L, {x[apar::Mi] * v[0], x[apar::Mi] * v[1], x[apar::Mi] * v[2]});
      // Mr and Mi enter linearly, so their derivatives are the converted frame vectors themselves.
      dR[0] = Cartesian_To_Cell_Axes(O, L, u);  // Mr
      dI[1] = Cartesian_To_Cell_Axes(O, L, v);  // Mi
      // Derivatives of the frame with respect to Chi, Phi and Theta (xl 8, 9, 10), per degree.
      const float ph_r = x[apar::HPhi] * Deg_To_Rad, th = x[apar::HThet] * Deg_To_Rad, ch = x[apar::HChi] * Deg_To_Rad;
      const float cp = std::cos(ph_r), sp = std::sin(ph_r), ct = std::cos(th), st = std::sin(th), cc = std::cos(ch),
                  sc = std::sin(ch);
      // u = (cp ct cc - sp sc, sp ct cc + cp sc, -st cc), v = (-cp ct sc - sp cc, cp cc - sp ct sc, st sc)
      const Vec3f du_chi{-cp * ct * sc - sp * cc, -sp * ct * sc + cp * cc, st * sc};
      // Chi turns the pair within its own plane: du_chi equals v and dv_chi equals -u.
      const Vec3f dv_chi{-cp * ct * cc + sp * sc, -cp * sc - sp * ct * cc, st * cc};
      // Phi turns about the Cartesian z axis, hence the zero third component.
      const Vec3f du_phi{-sp * ct * cc - cp * sc, cp * ct * cc - sp * sc, 0.0f};
      const Vec3f dv_phi{sp * ct * sc - cp * cc, -sp * cc - cp * ct * sc, 0.0f};
      const Vec3f du_th{-cp * st * cc, -sp * st * cc, -ct * cc};
      const Vec3f dv_th{cp * st * sc, sp * st * sc, ct * sc};
      auto scaled = [&](const Vec3f& d, float m) {
        return Cartesian_To_Cell_Axes(O, L, {m * Deg_To_Rad * d[0], m * Deg_To_Rad * d[1], m * Deg_To_Rad * d[2]});
      };
      // Slots 2, 3 and 4 run Chi, Phi, Theta, whereas Helix_Frame takes Phi, Theta, Chi.
      dR[2] = scaled(du_chi, x[apar::Mr]);
      dI[2] = scaled(dv_chi, x[apar::Mi]);
      dR[3] = scaled(du_phi, x[apar::Mr]);
      dI[3] = scaled(dv_phi, x[apar::Mi]);
      dR[4] = scaled(du_th, x[apar::Mr]);
      dI[4] = scaled(dv_th, x[apar::Mi]);
    } else if (ph.Jbt >= 1) {
      // Components are already along the unit cell axes, so they need no conversion and their
      // derivatives are unit vectors: Iz, for example, is slot 5 with a one in component 2 of I.
      R = {x[apar::Rx], x[apar::Ry], x[apar::Rz]};
      I = {x[apar::Ix], x[apar::Iy], x[apar::Iz]};
      for (int c = 0; c < 3; ++c) {
        dR[c][c] = 1.0f;
        dI[3 + c][c] = 1.0f;
      }
    } else {
      // Spherical form, values and derivatives alike (Jbt -1, -10, -15).
      auto spherical = [&](float m, float phi, float theta, Vec3f& v, Vec3f& dm, Vec3f& dphi, Vec3f& dtheta) {
        const float p = phi * Deg_To_Rad, t = theta * Deg_To_Rad;
        const Vec3f dir{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
        v = Cartesian_To_Cell_Axes(O, L, {m * dir[0], m * dir[1], m * dir[2]});
        dm = Cartesian_To_Cell_Axes(O, L, dir);
        // The angles are refined in degrees, so the factor makes both angular derivatives per
        // degree. With m = 2, phi = 0 and theta = 90, dphi before conversion is about (0, 0.035,
        // 0).
        const float k = m * Deg_To_Rad;
        dphi = Cartesian_To_Cell_Axes(O, L, {-k * std::sin(t) * std::sin(p), k * std::sin(t) * std::cos(p), 0.0f});
        dtheta = Cartesian_To_Cell_Axes(
            O, L, {k * std::cos(t) * std::cos(p), k * std::cos(t) * std::sin(p), -k * std::sin(t)});
      };
      spherical(x[apar::Rmom], x[apar::RPhi], x[apar::RThet], R, dR[0], dR[1], dR[2]);
      spherical(x[apar::Imon], x[apar::IPhi], x[apar::IThet], I, dI[3], dI[4], dI[5]);
    }
  }
  cache.Valid[phase] = true;
}

// Computes one reflection for either moment model. M, Mhv and the intensity are complete before
// the derivative pass starts, and result is set whether or not derivatives follow.
void Operator_Model_SF(Moment_Model model, bool annealing, int pattern, int reflection, int r2, int phase, int nsym,
                       int nat, int offset, int cen, const Vec3f& h, float s2, float& result,
                       const Magnetic_Call_Options& opt) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const Magnetic_Call call = Start_Magnetic_Call(ph, pattern, reflection, annealing, h, opt);
  SF_Reflection_Ref rv = call.rv;
  const int kappa = call.kappa, jbt = call.jbt;
  const Mat3f& TM = call.TM;
  const Vec3f& Hp = call.Hp;
  // A time-reversing centre is recognised by the first operator after the nsym basic ones.
  const bool tr_centre = (jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) && ph.Time_Rev[nsym + 1] == -1;
  // n is the number of operators summed, c selects the complex sum (1) or twice the real part, and
  // f scales the moment.
  int n = nsym, c = cen;
  float f = 1.0f;
  // The range tests must come before the lookup, since kappa is used as its index.
  const bool keq = kappa >= 0 && kappa <= ph.Nvk && ph.K_Equiv_Minus_K[kappa] != 0;
  if (model == Moment_Model::Helix) {
    if (tr_centre) c = 1;
    f = 0.5f;
  } else {
    if (tr_centre) {
      // The reversed copies are summed explicitly and f halves the total: nsym = 4 gives n = 8
      // with f = 0.5. Setting c = 1 keeps the centre from being counted again by the doubling.
      n = 2 * nsym;
      f = 0.5f;
      c = 1;
    }
    // This assigns 0.5 and does not multiply, so a time-reversing centre together with a
    // propagation vector still gives 0.5, not 0.25.
    if (ph.Nvk != 0 && (ph.Hel == 1 || !keq)) f = 0.5f;
  }
  const float eps = static_cast<float>(K_Sign(ph, kappa));
  const float sigma = opt.Chirality ? -1.0f : 1.0f;
  // zeta already contains f, so the moment used is f R - i zeta I. With f = 0.5, eps = -1 and
  // Chirality set, zeta is +0.5.
  const float zeta = sigma * f * eps;

  Moment_Cache& cache = annealing ? Scratch.Annealing_Cache : Scratch.Cycle_Cache;
  Moment_Cache& other = annealing ? Scratch.Cycle_Cache : Scratch.Annealing_Cache;
  // A zero flag means the atom parameters have to be converted again; an invalid cache means that
  // this kind of call has not converted the phase yet.
  if (SF_Setup_Done.Magnetic[phase] == 0 || !cache.Valid[phase]) {
    Build_Cache(cache, model, phase, pattern, nat, offset);
    // Must happen before the flag is set to 1, because afterwards the other kind of call could no
    // longer see that its own cache is out of date.
    if (SF_Setup_Done.Magnetic[phase] == 0) other.Valid[phase] = false;
    SF_Setup_Done.Magnetic[phase] = 1;
  }

  // Operator tables: rotated vectors, translation phases and magnetic matrices of every set.
  if (Scratch.Hs.Last() < n) {
    // Sized for twice SF_Max_Operators at once, since n may be 2 nsym. Hs alone is tested, so the
    // four tables must grow together.
    Scratch.Hs.Resize(2 * SF_Max_Operators);
    Scratch.Gs.Resize(2 * SF_Max_Operators);
    Scratch.Taus.Resize(2 * SF_Max_Operators);
    Scratch.Mag_Matrices.Resize(SF_Max_Magnetic_Sets, 2 * SF_Max_Operators);
  }
  const int nsets = ph.MagMat > 0 ? ph.MagMat : 1;
  Fill_Operator_Vectors(ph, call, opt, n, Scratch.Hs, Scratch.Taus, Scratch.Gs);
  for (int s = 1; s <= n; ++s) {
    for (int m = 1; m <= nsets; ++m) {
      Mat3f M = Point_Rotation_Table(ph.Mag_Index(m, s));
      // TM goes into the moment matrices only when it does not already act on h.
      if (opt.TM && !call.twin) M = Product(M, TM);
      Scratch.Mag_Matrices(m, s) = M;
    }
  }

  // Takes Hp, not h, so the projection follows the scattering vector of the twin.
  const Interaction_Metric metric = Make_Interaction_Metric(ph, pattern, Hp, s2);
  const bool deriv = !annealing && Derivatives_Wanted(phase);
  // Tests c and not cen: a centre that was turned into c = 1 above keeps the full constant.
  const double p0 =
      (jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) && c == 2 ? Magnetic_Constant_Half : Magnetic_Constant;
  // The imaginary unit; the imaginary moment vector is called Im from here on.
  const Complex I(0.0f, 1.0f);

  // Applies the matrix sum Z to a moment or to a moment derivative. For c = 1 the factor f sits
  // inside m; otherwise f is applied in the sum, only real parts are doubled, and Im and mi are
  // left alone.
  auto contribution = [&](const CMat3& Z, const Vec3f& R, const Vec3f& Im, float w, Vec3f& mr, Vec3f& mi) {
    if (c == 1) {
      const CVec3 m{Complex(f * R[0], -zeta * Im[0]), Complex(f * R[1], -zeta * Im[1]),
                    Complex(f * R[2], -zeta * Im[2])};
      const CVec3 zm = Times(Z, m);
      for (int i = 0; i < 3; ++i) {
        mr[i] += w * zm[i].real();
        mi[i] += w * zm[i].imag();
      }
    } else {
      for (int i = 0; i < 3; ++i)
        mr[i] += 2.0f * w * f * (Z[i][0].real() * R[0] + Z[i][1].real() * R[1] + Z[i][2].real() * R[2]);
    }
  };
  // The same for a sum already applied to the moment (Y = sum z_s M_s v with v = f R - i zeta I,
  // or v = R when c = 2).
  auto contribution_vector = [&](const CVec3& Y, float w, Vec3f& mr, Vec3f& mi) {
    for (int i = 0; i < 3; ++i) {
      if (c == 1) {
        mr[i] += w * Y[i].real();
        mi[i] += w * Y[i].imag();
      } else {
        mr[i] += 2.0f * w * f * Y[i].real();
      }
    }
  };

  // First pass: M; the per-atom sums are kept for the derivative pass when wanted. The moment
  // matrices act on the atom's fixed moment, so the derivative sums are vectors.
  struct Atom_Sums {
    // Z is kept without the moment because the moment derivatives need it again; Y, dY (x, y, z)
    // and bY (six betas) already include the moment.
    CMat3 Z;
    CVec3 Y, dY[3], bY[6];
    // w0 leaves out the occupancy, which makes it the weight for the occupancy derivative.
    float w, w0;
  };
  // Indexed by j. Entries of skipped atoms keep old values, so both passes must use the same
  // Atom_Contributes test.
  static quellix::Slot_Vector<Atom_Sums> sums;
  if (sums.Last() < SF_Max_Atoms) sums.Resize(SF_Max_Atoms);
  Vec3f MR{}, MI{};
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    if (!Atom_Contributes(ph, atom, kappa)) continue;
    const auto& x = atom.Atom_Par;
    const Vec3f r = Atom_Position({x[apar::X], x[apar::Y], x[apar::Z]}, TM, opt);
    // An atom whose set number lies outside 1..nsets uses the matrices of set 1.
    const int set = atom.Mag >= 1 && atom.Mag <= nsets ? atom.Mag : 1;
    const Vec3f& R = cache.R[iat];
    const Vec3f& Im = cache.I[iat];
    const CVec3 v = c == 1 ? CVec3{Complex(f * R[0], -zeta * Im[0]), Complex(f * R[1], -zeta * Im[1]),
                                   Complex(f * R[2], -zeta * Im[2])}
                           : CVec3{Complex(R[0]), Complex(R[1]), Complex(R[2])};
    Atom_Sums& as = sums[j];
    as.Z = CMat3{};
    as.Y = CVec3{};
    const bool betas = deriv && atom.N_t > 1;
    if (deriv) as.dY[0] = as.dY[1] = as.dY[2] = CVec3{};
    if (betas)
      for (auto& b : as.bY) b = CVec3{};
    for (int s = 1; s <= n; ++s) {
      const Vec3f& hs = Scratch.Hs[s];
      // eps applies to the magnetic phases only, not to translation or position. Mphas counts
      // turns: 0.25 with eps = -1 adds -90 degrees.
      const float phi = Two_Pi * (eps * (ph.Mag_Phase(atom.Mag, s) + x[apar::Mphas]) + Scratch.Taus[s] + Dot(hs, r));
      const float t = Anisotropic_Factor(atom, hs);
      const Complex z(t * std::cos(phi), t * std::sin(phi));
      const Mat3f& M = Scratch.Mag_Matrices(set, s);
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) as.Z[a][b] += z * M[a][b];
      if (!deriv) continue;
      CVec3 zu;  // z M_s v
      for (int a = 0; a < 3; ++a) zu[a] = z * (M[a][0] * v[0] + M[a][1] * v[1] + M[a][2] * v[2]);
      const Vec3f& g = Scratch.Gs[s];
      for (int q = 0; q < 3; ++q) {
        // Differentiating exp(2 pi i hs.r) brings down 2 pi i times the gradient. Gs replaces hs
        // because, with an origin, r is TM times the atom's own coordinates.
        const Complex k = I * (Two_Pi * g[q]);
        for (int a = 0; a < 3; ++a) as.dY[q][a] += k * zu[a];
      }
      if (betas) {
        // The cross terms count twice, as in the quadratic form of the betas: hs = (1, 2, 0) gives
        // 1, 4, 0, 4, 0, 0.
        const float qb[6] = {hs[0] * hs[0],     hs[1] * hs[1],     hs[2] * hs[2],
                             2 * hs[0] * hs[1], 2 * hs[0] * hs[2], 2 * hs[1] * hs[2]};
        for (int p = 0; p < 6; ++p)
          for (int a = 0; a < 3; ++a) as.bY[p][a] -= qb[p] * zu[a];
      }
    }
    as.Y = Times(as.Z, v);
    const Magnetic_Weights weights = Magnetic_Atom_Weights(annealing, pattern, reflection, r2, nat, j, iat, s2, p0,
                                                           std::exp(-x[apar::Biso] * s2), x[apar::Occ]);
    as.w0 = weights.w0;
    as.w = weights.w;
    contribution_vector(as.Y, as.w, MR, MI);
  }
  if (c != 1) MI = Vec3f{};
  const float Mq = Store_Magnetic_Intensity(ph, rv, metric, c, MR, MI, result);
  if (!deriv) return;

  const Perpendicular_Gradients gradients = Gradients_Of(metric, c, MR, MI);
  const Vec3f& GR = gradients.GR;
  const Vec3f& GI = gradients.GI;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    if (!Atom_Contributes(ph, atom, kappa)) continue;
    const Atom_Sums& as = sums[j];
    auto deliver = [&](int k, const Vec3f& dr, const Vec3f& di) {
      // Code 0 marks a parameter that is not refined. Otherwise the chain rule gives Mq (GR.dMR +
      // GI.dMI), scaled by the parameter's multiplier.
      const int np = Npar(atom, (k));
      if (np != 0) Add_Derivative(np, Mult(atom, (k)) * Mq * (Dot(GR, dr) + (c == 1 ? Dot(GI, di) : 0.0f)));
    };
    auto add_vector = [&](int k, const CVec3& Y, float w) {
      if (Npar(atom, (k)) == 0) return;
      Vec3f dr{}, di{};
      contribution_vector(Y, w, dr, di);
      deliver(k, dr, di);
    };
    for (int q = 0; q < 3; ++q) add_vector(apar::X + q, as.dY[q], as.w);
    // B enters through exp(-B s2), so its derivative is the atom's own contribution times -s2.
    add_vector(apar::Biso, as.Y, -s2 * as.w);
    // Using w0 avoids dividing by the occupancy, so the derivative also holds at zero occupancy.
    add_vector(apar::Occ, as.Y, as.w0);
    for (int p = 0; p < 6; ++p) {
      if (Npar(atom, (apar::Rx + p)) == 0) continue;
      Vec3f dr{}, di{};
      // The derivative of the moment takes the place of the moment, while phases, matrices and
      // weight stay as in the first pass.
      contribution(as.Z, cache.dR[iat][p], cache.dI[iat][p], as.w, dr, di);
      deliver(apar::Rx + p, dr, di);
    }
    // MagPh: every phase factor carries 2 pi i eps.
    const Complex kph = I * (Two_Pi * eps);
    add_vector(apar::Mphas, CVec3{kph * as.Y[0], kph * as.Y[1], kph * as.Y[2]}, as.w);
    if (atom.N_t > 1)
      for (int p = 0; p < 6; ++p) add_vector(apar::bet11 + p, as.bY[p], as.w);
  }
}

}  // namespace

Vec3f Spherical_Moment(float modulus, float phi_deg, float theta_deg) {
  const float p = phi_deg * Deg_To_Rad, t = theta_deg * Deg_To_Rad;
  return {modulus * std::sin(t) * std::cos(p), modulus * std::sin(t) * std::sin(p), modulus * std::cos(t)};
}

// u and v are perpendicular unit vectors; with zero angles they are the Cartesian x and y axes.
// Build_Cache differentiates these formulas by hand, so a change here must be made there too.
void Helix_Frame(float phi_deg, float theta_deg, float chi_deg, Vec3f& u, Vec3f& v) {
  const float p = phi_deg * Deg_To_Rad, t = theta_deg * Deg_To_Rad, c = chi_deg * Deg_To_Rad;
  const float cp = std::cos(p), sp = std::sin(p), ct = std::cos(t), st = std::sin(t), cc = std::cos(c),
              sc = std::sin(c);
  u = {cp * ct * cc - sp * sc, sp * ct * cc + cp * sc, -st * cc};
  v = {-cp * ct * sc - sp * cc, cp * cc - sp * ct * sc, st * sc};
}

// r2 is passed as 0 because only annealing calls read it.
void Calc_Magnetic_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                    const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  Operator_Model_SF(Moment_Model::Operators, false, pattern, reflection, 0, phase, nsym, nat, offset, cen, h, s2,
                    result, opt);
}

// r1 becomes the reflection and r2 selects the form-factor row: r1 = 3, r2 = 5, nat = 4 and j = 2
// give row 10.
void Calc_Magnetic_Structure_Factor_SA(int pattern, int r2, int r1, int phase, int nsym, int nat, int offset, int cen,
                                       const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  Operator_Model_SF(Moment_Model::Operators, true, pattern, r1, r2, phase, nsym, nat, offset, cen, h, s2, result, opt);
}

void Calc_Magnetic_SF_Helix(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                            const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  Operator_Model_SF(Moment_Model::Helix, false, pattern, reflection, 0, phase, nsym, nat, offset, cen, h, s2, result,
                    opt);
}

}  // namespace tarnvale
