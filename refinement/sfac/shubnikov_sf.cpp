// Shubnikov-group structure factors: one pass over atoms and all operators gives the nuclear
// sums, the 3x3 moment-matrix sums of the magnetic atoms and every sum the derivatives need.
#include "sfac/shubnikov_sf.h"
#include "model/pcr_codes.h"

#include <cmath>

namespace tarnvale {
namespace {

// Computes the squared nuclear and magnetic structure factors, fn and fm, of one reflection of a
// phase described by a Shubnikov group, and adds their parameter derivatives when these are
// wanted. Both entry points go through Shubnikov_Call, which makes sure a moment table exists for
// the phase and then runs Shubnikov_Sum. That routine fills one record of sums per atom, forms the
// totals, and goes over the atoms again for the derivatives, which need the finished totals. The
// records are shared scratch that the next call overwrites, whereas the moment tables last until
// the phase's set-up flag is cleared.
struct Shubnikov_Atom_Sums {
  Complex Gp, Gm;                   // nuclear operator sums at h and -h
  std::array<Complex, 3> dGp, dGm;  // with respect to the (moved) coordinates
  std::array<Complex, 6> bGp, bGm;  // with respect to the betas
  CMat3 Z;                          // sum of T_n exp(i psi) V_n
  CVec3 Y;                          // sum of T_n exp(i psi) L (V_n (mu / L))
  std::array<CVec3, 3> dY;          // with respect to the (moved) coordinates
  std::array<CVec3, 6> bY;          // with respect to the betas (atoms with N_t above 1)
  Complex w, w0;                    // (f + i f'') Occ T and without Occ
  float pm = 0, pm0 = 0;
  bool magnetic = false;
};

// The atoms' sums and the moments of the cycle and of the global search, kept between calls.
struct Shubnikov_Scratch {
  // Indexed by the atom's place j within its phase, unlike the moment tables, which use the
  // run-wide number offset + j.
  quellix::Slot_Vector<Shubnikov_Atom_Sums> Sums;  // atoms 1..SF_Max_Atoms
  Moment_Table Cycle_Moments, Annealing_Moments;
};
Shubnikov_Scratch Scratch;

// L (Z (v / L)): an operator sum applied to a moment in unit cell-axis components.
CVec3 Apply_To_Moment(const CMat3& Z, const Vec3f& L, const Vec3f& v) {
  // Moments are held as components along unit-length axes, while the operator matrices act on
  // multiples of the cell edges. Dividing by L changes to the second form and the loop below
  // changes back, so no cell length may be zero.
  const CVec3 m{Complex(v[0] / L[0]), Complex(v[1] / L[1]), Complex(v[2] / L[2])};
  CVec3 r = Times(Z, m);
  for (int i = 0; i < 3; ++i) r[i] *= L[i];
  return r;
}

}  // namespace

// Both arrays are always resized together, so testing Mu alone is enough. They span the atoms of
// the whole run, which lets the moments of several phases stay in one table.
void Moment_Table::Size() {
  if (Mu.Last() < SF_Max_Atoms) {
    Mu.Resize(SF_Max_Atoms);
    dMu.Resize(SF_Max_Atoms);
  }
}

// Fills the moments, and their derivatives by the three moment parameters, for one phase's atoms.
// Atoms whose N_t is neither 1 nor 3 carry no moment and keep zeros.
void Build_Shubnikov_Moments(Moment_Table& table, int phase, int pattern, int nat, int offset) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  table.Size();
  table.Lengths = ph.Cell[pattern].Lengths;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    auto& mu = table.Mu[iat];
    auto& d = table.dMu[iat];
    mu = Vec3f{};
    d.fill(Vec3f{});
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    const auto& x = atom.Atom_Par;
    // With Jbt of zero or more the parameters are the moment components themselves, so the
    // derivative matrix is the identity. A negative Jbt means magnitude and two angles in degrees.
    if (ph.Jbt >= 0) {
      mu = {x[apar::Rx], x[apar::Ry], x[apar::Rz]};
      for (int c = 0; c < 3; ++c) d[c][c] = 1.0f;
    } else {
      const float p = x[apar::RPhi] * Deg_To_Rad, t = x[apar::RThet] * Deg_To_Rad, m = x[apar::Rmom];
      const Vec3f dir{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
      mu = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, table.Lengths, {m * dir[0], m * dir[1], m * dir[2]});
      // The order is magnitude, phi, theta. The derivative pass hands entry p to parameter Rx + p,
      // so the order must agree with the parameter numbering.
      d[0] = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, table.Lengths, dir);
      // The angles are refined in degrees, hence the extra Deg_To_Rad. For a moment of 3 at phi 0
      // and theta 90, k is about 0.0524, and the Cartesian derivatives are (0, 0.0524, 0) by phi
      // and (0, 0, -0.0524) by theta.
      const float k = m * Deg_To_Rad;
      d[1] = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, table.Lengths,
                                    {-k * std::sin(t) * std::sin(p), k * std::sin(t) * std::cos(p), 0.0f});
      d[2] = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, table.Lengths,
                                    {k * std::cos(t) * std::cos(p), k * std::cos(t) * std::sin(p), -k * std::sin(t)});
    }
  }
  table.Valid[phase] = true;
}

// The caller must have built moments for this phase. Source may replace the model's positions and
// occupancies, both looked up by run-wide atom number, and may take derivatives through its Sink.
void Shubnikov_Sum(bool derivatives, bool store_phase, const Moment_Table& moments, const Shubnikov_Source& source,
                   int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h_in, float s2,
                   float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const auto& G = ph.MGp;
  const char code = (dm && dcode) ? dcode[0] : 'N';
  const Mat3f D = dm ? To_Real(*dm) : Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Code T applies the domain matrix to the indices. With any other code the indices stay as given
  // and the matrix multiplies each moment matrix from the right instead.
  const Vec3f h = code == 'T' ? Row_Times(h_in, D) : h_in;
  // IHKL 0 is nuclear, 1 magnetic and 2 both. In a MAG_ONLY phase a reflection with IHKL 0
  // therefore gets neither part, and fn and fm return as zero.
  const bool nuclear = (rv.IHKL == 0 || rv.IHKL == 2) && !ph.MAG_ONLY;
  const bool magnetic = rv.IHKL == 1 || rv.IHKL == 2;
  const bool deriv = derivatives && Derivatives_Wanted(phase);
  const int nops = G.Multip < static_cast<int>(G.Symop.size()) ? G.Multip : static_cast<int>(G.Symop.size());
  if (Scratch.Sums.Last() < SF_Max_Atoms) Scratch.Sums.Resize(SF_Max_Atoms);
  const Complex I(0.0f, 1.0f);
  const Vec3f& L = moments.Lengths;

  Complex Fp(0, 0), Fm(0, 0);
  CVec3 M{};
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    Shubnikov_Atom_Sums& as = Scratch.Sums[j];
    as = Shubnikov_Atom_Sums{};
    Vec3f x = source.Positions ? (*source.Positions)[iat]
                               : Vec3f{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
    if (dt && dm) {
      const Vec3f mx = Times(D, x);
      x = {mx[0] + (*dt)[0], mx[1] + (*dt)[1], mx[2] + (*dt)[2]};
    }
    const float occ = source.Occupancies ? (*source.Occupancies)[iat] : atom.Atom_Par[apar::Occ];
    const float t_iso = std::exp(-atom.Atom_Par[apar::Biso] * s2);
    if (nuclear) {
      float f = 1.0f, fpp = 0.0f;
      Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp, false);
      // The weight without occupancy is kept for the occupancy derivative; dividing it out of w
      // later would fail for an atom with zero occupancy.
      as.w0 = Complex(f * t_iso, fpp * t_iso);
      as.w = as.w0 * occ;
    }
    as.magnetic = magnetic && (atom.N_t == 1 || atom.N_t == 3);
    if (as.magnetic) {
      const float fmag = Magnetic_Form_Factor(pattern, iat, s2);
      as.pm0 = static_cast<float>(Magnetic_Constant * double(t_iso) * double(fmag));
      as.pm = static_cast<float>(double(occ) * Magnetic_Constant * double(t_iso) * double(fmag));
    }
    // The beta sums are the costliest, so they are gathered only for atoms with N_t above 1, the
    // same test that guards their delivery below.
    const bool betas = deriv && atom.N_t > 1;
    for (int n = 0; n < nops; ++n) {
      const auto& op = G.Symop[n];
      // Rotating the indices once per operator serves the anisotropic factor, the phase and the
      // derivatives, because h (R x) equals (h R) x.
      const Vec3f hp = Row_Times(h, op.Rotation);
      const float t = Anisotropic_Factor(atom, hp);
      const float psi = Two_Pi * (Dot(h, op.Translation) + Dot(hp, x));
      const float c = t * std::cos(psi), s = t * std::sin(psi);
      // When cen is not 1 the sine part is dropped, so the sums at h and -h become equal and their
      // coordinate derivatives reduce to -s g.
      const Complex zp(c, cen == 1 ? s : 0.0f), zm(c, cen == 1 ? -s : 0.0f);
      if (nuclear) {
        as.Gp += zp;
        as.Gm += zm;
        if (deriv) {
          for (int k = 0; k < 3; ++k) {
            const float g = Two_Pi * hp[k];
            if (cen == 1) {
              as.dGp[k] += zp * (I * g);
              as.dGm[k] += zm * (-I * g);
            } else {
              as.dGp[k] += -s * g;
              as.dGm[k] += -s * g;
            }
          }
          if (betas) {
            // These are the factors of the six betas in the exponent, the mixed ones doubled.
            // Rotated indices (1, 2, 0) give 1, 4, 0, 4, 0, 0.
            const float q[6] = {hp[0] * hp[0],     hp[1] * hp[1],     hp[2] * hp[2],
                                2 * hp[0] * hp[1], 2 * hp[0] * hp[2], 2 * hp[1] * hp[2]};
            for (int p = 0; p < 6; ++p) {
              as.bGp[p] -= zp * q[p];
              as.bGm[p] -= zm * q[p];
            }
          }
        }
      }
      if (as.magnetic) {
        // The whole phase factor: with all operators summed the sine part carries the signal of
        // an inversion with time reversal, so it is kept whatever Cen is.
        const Complex z(c, s);
        Mat3f V = To_Real(G.MSymop[n].Rot);
        // Done before V enters Z and the derivative sums, so that both see the same domain-rotated
        // moment.
        if (dm && code != 'T') V = Product(V, D);
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) as.Z[a][b] += z * V[a][b];
        if (deriv) {
          // The operator applied to the atom's moment: u = L (V (mu / L)).
          const Vec3f& mu = moments.Mu[iat];
          const Vec3f mb{mu[0] / L[0], mu[1] / L[1], mu[2] / L[2]};
          CVec3 zu;
          for (int a = 0; a < 3; ++a) zu[a] = z * (L[a] * (V[a][0] * mb[0] + V[a][1] * mb[1] + V[a][2] * mb[2]));
          for (int k = 0; k < 3; ++k) {
            const Complex g = I * (Two_Pi * hp[k]);
            for (int a = 0; a < 3; ++a) as.dY[k][a] += g * zu[a];
          }
          if (betas) {
            const float q[6] = {hp[0] * hp[0],     hp[1] * hp[1],     hp[2] * hp[2],
                                2 * hp[0] * hp[1], 2 * hp[0] * hp[2], 2 * hp[1] * hp[2]};
            for (int p = 0; p < 6; ++p)
              for (int a = 0; a < 3; ++a) as.bY[p][a] -= q[p] * zu[a];
          }
        }
      }
    }
    if (nuclear) {
      Fp += as.w * as.Gp;
      Fm += as.w * as.Gm;
    }
    if (as.magnetic) {
      const CVec3 m = Apply_To_Moment(as.Z, L, moments.Mu[iat]);
      for (int a = 0; a < 3; ++a) M[a] += as.pm * m[a];
    }
  }

  const int irf = ph.Irf[pattern];
  const int ipow = ph.ipow[pattern];
  // A single intensity uses h alone; otherwise h and -h are averaged, which matters once f'' makes
  // them differ. With Fp = 3 + 4i and Fm = 3 - 2i, fn is 25 in the first case and (25 + 13) / 2 =
  // 19 in the second.
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow >= -1 && ipow <= 1;
  fn = 0.0f;
  if (nuclear) {
    rv.ASFA = Fp.real();
    rv.BSFA = Fp.imag();
    const int fou = PCR_Patterns[pattern].Fou;
    if (store_phase && (fou != Fou_None || PCR.Rpa == Rpa_Sequence_New_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF ||
                        PCR.Rpa == Rpa_CIF))
      rv.FHASEN = Structure_Factor_Phase(Fp.real(), Fp.imag());
    fn = single ? std::norm(Fp) : 0.5f * (std::norm(Fp) + std::norm(Fm));
  }
  const Interaction_Metric metric = Make_Interaction_Metric(ph, pattern, h, s2);
  Vec3f MR{}, MI{};
  fm = 0.0f;
  if (magnetic) {
    for (int a = 0; a < 3; ++a) {
      MR[a] = M[a].real();
      MI[a] = M[a].imag();
    }
    fm = Perpendicular_Square(metric, MR) + Perpendicular_Square(metric, MI);
  }
  // Runs for purely nuclear reflections too, with zero vectors.
  Store_Mhv(rv, ph.Lattice_Factor, MR, MI);
  if (!deriv) return;

  const Complex cp = std::conj(Fp), cm = std::conj(Fm);
  // Derivative of fn for given changes of Fp and Fm. The factor 2 of a squared modulus cancels
  // against the one half of the average, so it remains only in the single case.
  auto d_fn = [&](const Complex& dp, const Complex& dmn) {
    return single ? 2.0f * (cp * dp).real() : (cp * dp).real() + (cm * dmn).real();
  };
  const Vec3f GR = Perpendicular_Gradient(metric, MR), GI = Perpendicular_Gradient(metric, MI);
  // Chain rule through the real and imaginary parts of M, using the gradients of the perpendicular
  // square taken once above.
  auto d_fm = [&](const CVec3& dM) {
    return Dot(GR, {dM[0].real(), dM[1].real(), dM[2].real()}) + Dot(GI, {dM[0].imag(), dM[1].imag(), dM[2].imag()});
  };
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const Shubnikov_Atom_Sums& as = Scratch.Sums[j];
    const Vec3f& mu = moments.Mu[iat];
    auto scaled = [](const CVec3& v, float f) { return CVec3{v[0] * f, v[1] * f, v[2] * f}; };
    // Parameter k's derivatives of fn and fm, then DERIV or the sink.
    auto deliver = [&](int k, float dn, float dmg) {
      const int np = Npar(atom, (k));
      const float mult = Mult(atom, (k));
      // A parameter with a refinement number goes to DERIV; one without goes to the sink if there
      // is one and is otherwise dropped.
      if (np != 0) Add_Derivative(np, Code_Sign(mult) * dn + mult * dmg);
      else if (source.Sink) source.Sink(iat, k, dn, dmg);
    };
    // Coordinates: derivatives with respect to the moved coordinates carried back through the
    // domain matrix when a translation moved them.
    std::array<float, 3> dn_x{}, dm_x{};
    for (int k = 0; k < 3; ++k) {
      if (nuclear) dn_x[k] = d_fn(as.w * as.dGp[k], as.w * as.dGm[k]);
      if (as.magnetic) dm_x[k] = d_fm(scaled(as.dY[k], as.pm));
    }
    for (int k = 0; k < 3; ++k) {
      float dn = dn_x[k], dmg = dm_x[k];
      if (dt && dm) {
        dn = dmg = 0.0f;
        for (int i = 0; i < 3; ++i) {
          // The position used was x' = D x + dt, so the derivative by x_k is the sum over i of the
          // derivative by x'_i times D[i][k].
          dn += dn_x[i] * D[i][k];
          dmg += dm_x[i] * D[i][k];
        }
      }
      deliver(apar::X + k, dn, dmg);
    }
    const CVec3 m0 = as.magnetic ? Apply_To_Moment(as.Z, L, mu) : CVec3{};
    // The isotropic factor exp(-B s2) brings down -s2, so the sums already gathered serve again.
    deliver(4, nuclear ? d_fn(-s2 * as.w * as.Gp, -s2 * as.w * as.Gm) : 0.0f,
            as.magnetic ? d_fm(scaled(m0, -s2 * as.pm)) : 0.0f);
    deliver(apar::Occ, nuclear ? d_fn(as.w0 * as.Gp, as.w0 * as.Gm) : 0.0f,
            as.magnetic ? d_fm(scaled(m0, as.pm0)) : 0.0f);
    // The moment enters linearly, so Z applied to each stored moment derivative gives the change
    // of M without another operator loop.
    if (as.magnetic)
      for (int p = 0; p < 3; ++p)
        deliver(apar::Rx + p, 0.0f, d_fm(scaled(Apply_To_Moment(as.Z, L, moments.dMu[iat][p]), as.pm)));
    if (atom.N_t > 1)
      for (int p = 0; p < 6; ++p) {
        const float dn = nuclear ? d_fn(as.w * as.bGp[p], as.w * as.bGm[p]) : 0.0f;
        const float dmg = as.magnetic ? d_fm(scaled(as.bY[p], as.pm)) : 0.0f;
        deliver(apar::bet11 + p, dn, dmg);
      }
  }
}

namespace {

void Shubnikov_Call(bool annealing, int pattern, int reflection, int phase, int nat, int offset, int cen,
                    const Vec3f& h, float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt,
                    const char* dcode) {
  // The cycle and the global search keep separate tables, so switching between them does not
  // overwrite the other's moments.
  Moment_Table& mine = annealing ? Scratch.Annealing_Moments : Scratch.Cycle_Moments;
  Moment_Table& other = annealing ? Scratch.Cycle_Moments : Scratch.Annealing_Moments;
  auto& flag = SF_Setup_Done.Magnetic[phase];
  if (flag == 0 || !mine.Valid[phase]) {
    Build_Shubnikov_Moments(mine, phase, pattern, nat, offset);
    // A cleared flag means the parameters changed, so the other table is stale as well. Once the
    // flag is 1, that table's Valid entry alone makes its next call rebuild it.
    if (flag == 0) other.Valid[phase] = false;
    flag = 1;
  }
  // Only the cycle asks for derivatives; the global search needs just fn and fm.
  Shubnikov_Sum(!annealing, true, mine, Shubnikov_Source{}, pattern, reflection, phase, nat, offset, cen, h, s2, fn, fm,
                dm, dt, dcode);
}

}  // namespace

void Calc_Shubnikov_Group_SF(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                             float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  Shubnikov_Call(false, pattern, reflection, phase, nat, offset, cen, h, s2, fn, fm, dm, dt, dcode);
}

void Calc_Shubnikov_Group_SF_SA(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                                float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  Shubnikov_Call(true, pattern, reflection, phase, nat, offset, cen, h, s2, fn, fm, dm, dt, dcode);
}

}  // namespace tarnvale
