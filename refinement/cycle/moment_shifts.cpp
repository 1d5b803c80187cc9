// The shifts of a magnetic phase: domain populations renormalised, moment slots shifted and held
// within their ranges, the imaginary part of a helix made perpendicular to the real one, the
// positions of atoms distorted by symmetry modes, and the moments stored for the final output.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycle/cycle_shifts.h"
#include "cycle/shift_limits.h"
#include "base/parameter_slots.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/setup_state.h"
#include "strings/fixed_text.h"

namespace tarnvale {

namespace {

// Turns one cycle's solution into new values for a magnetic phase, entered through
// Apply_Moment_Shifts. The phase's cell and angle cosines are kept first, because the later steps
// read them from the phase's shift record, and the domain populations follow. Control then takes
// one of two paths: moments built from magnetic-mode amplitudes, which leave the atoms untouched,
// or a loop that shifts each magnetic atom's slots in place and closes the helix. Both paths fill
// the per-atom records and rebuild the phase's moment store from empty.
constexpr double Radian = 3.141592653589793 / 180.0;

// Parameter numbers are held as floats, so they are rounded to nearest: 11.9999 gives 12, where a
// plain cast would give 11.
int Number(float aux) { return static_cast<int>(std::lround(aux)); }

// fmod keeps the sign of its argument, so the result lies between -360 and 360, not 0 and 360: 370
// gives 10 and -370 gives -10.
float Remainder360(float v) { return std::fmod(v, 360.0f); }

bool Same_Label(const std::string& a, const std::string& b) {
  return quellix::strings::Trim_Right(a) == quellix::strings::Trim_Right(b);
}

void Shift_Domain_Populations(const PCR_Phase_Type& ph, const PCR_Control_Type& pcr, Refined_Params_Type& params,
                              Magnetic_Domains_Type& domains, Phase_Shifts& out, Cycle_Work_Type& work) {
  const int set = ph.Magnetic.MagDom_Set;
  // Sets count from 1; on this return the record keeps the cleared populations that
  // Apply_Moment_Shifts gave it.
  if (set < 1 || set > Max_Domain_Sets) return;
  MagDom_Set_Type& d = domains.Sets[set];
  const int n = std::clamp(d.N_Dom, 0, Max_Domains);
  if (n == 0) return;  // no domain to renormalise
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= 2; ++k) {
      const int p = Number(d.Dom_Pop_Par[j][k]);
      if (!Valid_Parameter(p, params)) continue;
      const float m = d.Dom_Pop_Code[j][k];
      float& value = d.Dom_Pop[j][k];
      // The deviation is the code times the root of the parameter's diagonal element: code 0.5 and
      // element 0.04 give 0.1. The absolute value keeps the root from becoming NaN.
      out.Population_Sigma[j][k] = m * std::sqrt(std::fabs(params.RJAC(p, p)));
      out.Population_Shift[j][k] = Shift_Refined_Value(value, pcr.R_pr, m, p, pcr, params, work);
      Record_Refined_Value(p, value, out.Population_Sigma[j][k], out.Population_Shift[j][k], m, params, work);
    }
  }
  float sum = 0.0f;
  // One population is not free but takes what the others leave, so that the total stays 1. Without
  // chirality it is the last of column 1: with three domains at 0.5 and 0.3, the third becomes
  // 0.2.
  if (!d.Dom_Chiral) {
    for (int j = 1; j < n; ++j) sum += d.Dom_Pop[j][1];
    d.Dom_Pop[n][1] = 1.0f - sum;
  } else {
    // With chirality both columns count towards the total, and the closing entry is column 2 of
    // the last domain.
    for (int j = 1; j <= n; ++j) sum += d.Dom_Pop[j][1];
    for (int j = 1; j < n; ++j) sum += d.Dom_Pop[j][2];
    d.Dom_Pop[n][2] = 1.0f - sum;
  }
  // Taken after the closure, so the record holds the renormalised populations.
  out.Population = d.Dom_Pop;
}

// The distorted positions of the atoms of the first earlier symmetry-mode phase j whose name holds
// "magph" with j in a 7-character key, for the moments of this phase; empty when there is none.
struct Mode_Position {
  std::string Label;
  Vec3f X{};
};

std::vector<Mode_Position> Mode_Positions(int phase, const PCR_Phase_List& phases, const PCR_Atom_List& atoms,
                                          const Mode_Tables_Type& modes) {
  std::vector<Mode_Position> out;
  if (!modes.Sym_Modes_Used) return out;
  for (int j = 1; j < phase; ++j) {
    const PCR_Phase_Type& mp = phases[j];
    if (std::abs(mp.Jbt) != Jbt_Modes) continue;
    // The fixed width keeps phase 3 from matching a name that holds "magph31": "magph3" has six
    // characters and is padded to seven.
    const std::string key = quellix::strings::Fit_Text("magph" + std::to_string(j), 7);
    if (quellix::strings::Fit_Text(mp.Phase_Name, 164).find(key) == std::string::npos) continue;
    // Atoms of all phases share one list; those of phase j start just after this offset.
    const int f0 = Atom_Offset(j);
    for (int a = f0 + 1; a <= f0 + mp.Nat && a <= PCR_Max_Atoms; ++a) {
      const PCR_Atom_Type& atom = atoms[a];
      Mode_Position m{atom.Atom, {atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]}};
      for (int r = 1; r <= mp.N_vector_modes && r <= modes.Vector_Modes.Last1(); ++r) {
        const Vector_Mode_Type& v = modes.Vector_Modes(r, j);
        if (!Same_Label(v.Atm, atom.Atom)) continue;
        const int slot = par::Mode_Amplitude(v.Nm);
        if (slot < 1 || slot > PCR_Max_Profile_Parameters) continue;
        const float amp = mp.PAR(slot, 1);
        // Each mode adds amplitude times coefficient times its vector: amplitude 0.02, coefficient
        // 0.5 and Vx 1 move X by 0.01. The sum is made on the copy, so the earlier phase's atoms
        // stay as they are.
        m.X[0] += amp * v.Coeff * v.Vx;
        m.X[1] += amp * v.Coeff * v.Vy;
        m.X[2] += amp * v.Coeff * v.Vz;
      }
      out.push_back(m);
    }
    // Only the first matching phase counts, even when it gave no atoms.
    break;
  }
  return out;
}

// The occupancy of atom i of the phase with the scalar modes' share, for the moment store.
float Effective_Occupancy(const PCR_Phase_Type& ph, int phase, const PCR_Atom_Type& atom,
                          const Mode_Tables_Type& modes) {
  float occ = atom.Atom_Par[apar::Occ];
  for (int r = 1; r <= ph.N_scalar_modes && r <= modes.Scalar_Modes.Last1(); ++r) {
    const Scalar_Mode_Type& sm = modes.Scalar_Modes(r, phase);
    if (!Same_Label(sm.Atm, atom.Atom)) continue;
    const int slot = par::Occupational_Amplitude(ph.N_Amplitudes, ph.N_Mag_Amplitudes, sm.No);
    // An amplitude outside the profile parameters adds nothing; otherwise occupancy 0.5 with
    // function value 1 and amplitude 0.1 gives 0.6.
    if (slot >= 1 && slot <= PCR_Max_Profile_Parameters) occ += sm.Occ_funct * ph.PAR(slot, 1);
  }
  return occ;
}

// The atom's moment slots 6..last_slot shifted and held within their ranges.
void Shift_Moment_Slots(const PCR_Phase_Type& ph, int spherical, PCR_Atom_Type& atom, int last_slot,
                        const PCR_Control_Type& pcr, Refined_Params_Type& params, Atom_Slot_Changes& c,
                        Cycle_Work_Type& work) {
  const int jbt = ph.Jbt;
  auto& v = atom.Atom_Par;
  for (int s = apar::Rx; s <= last_slot; ++s) {
    const int p = Number(atom.Atom_Aux[s]);
    if (!Valid_Parameter(p, params)) continue;
    const float m = atom.Atom_Codes[s];
    float& value = v[s];
    c.Sigma[s] = Refined_Sigma(p, m, params);
    c.Shift[s] = Shift_Refined_Value(value, pcr.R_at, m, p, pcr, params, work);
    if (ph.Hel == 2) {
      // A modulus too near zero is lifted to +0.0001, also when it was slightly negative; larger
      // negative values keep their sign.
      if (s == apar::Mr && std::fabs(value) < 0.0001f) value = 0.0001f;
      if (s == apar::Mi && std::fabs(value) < 0.0001f) value = 0.0001f;
      if (s >= apar::HChi && s <= apar::HThet) value = Remainder360(value);
    } else {
      // In spherical form the slots above the real modulus are angles in degrees, except the
      // imaginary modulus and the phase, which must not be wrapped at 360.
      if (spherical == 1 && s > apar::Rmom && s != apar::Imon && s != apar::Mphas) value = Remainder360(value);
      // This tests the real modulus whichever slot is being shifted, so it is also lifted when
      // only an angle of the atom is refined.
      if (jbt < 0 && std::fabs(v[apar::Rmom]) < 0.001f) v[apar::Rmom] = 0.001f;
      if (jbt == Jbt_Conical) {
        if (s == apar::RPhi || s > apar::Cone_Mphas) value = Remainder360(value);
      } else if (s == apar::Mphas) {
        // The phase counts in whole turns, which are dropped with the sign kept: 1.25 becomes 0.25
        // and -1.25 becomes -0.25.
        value -= std::trunc(value);
      }
    }
    // Recorded after the range limits, so the value handed on is the one the atom keeps; the shift
    // is still the one returned before them.
    Record_Refined_Value(p, value, c.Sigma[s], c.Shift[s], m, params, work);
  }
}

// The imaginary part of a helix made perpendicular to the real one, kept finite.
void Close_Helix_Imaginary(const PCR_Phase_Type& ph, const Phase_Shifts& out, PCR_Atom_Type& atom) {
  const int jbt = ph.Jbt;
  const float ca = out.Cos_Alpha, cb = out.Cos_Beta, cg = out.Cos_Gamma;
  auto& v = atom.Atom_Par;
  if (ph.Hel == 1 && std::abs(ph.Isy) != 2) {
    if (jbt == Jbt_Magnetic && Number(atom.Atom_Aux[apar::Rz]) > 0) {
      // The scalar product of the real and imaginary parts in the crystal axes is linear in Iz,
      // and this is its factor. Setting the product to zero gives Iz: at right angles, R = (1, 0,
      // 2) with Ix = 4 and Iy = 0 gives -4 / 2 = -2.
      const float den = v[apar::Rx] * cb + v[apar::Ry] * ca + v[apar::Rz];
      const float scale = std::fabs(v[apar::Rx]) + std::fabs(v[apar::Ry]) + std::fabs(v[apar::Rz]);
      // The limit is relative to the size of the real part. When the factor vanishes no Iz can
      // balance the product, so the old one stays; an all-zero real part fails the test too, which
      // avoids 0 / 0.
      if (std::fabs(den) > 1.0e-6f * scale) {
        v[apar::Iz] = -(v[apar::Rx] * v[apar::Ix] + v[apar::Ry] * v[apar::Iy] +
                        (v[apar::Rx] * v[apar::Iy] + v[apar::Ry] * v[apar::Ix]) * cg +
                        (v[apar::Ix] * cb + v[apar::Iy] * ca) * v[apar::Rz]) /
                      den;
      }
    } else if (jbt == -Jbt_Magnetic && Number(atom.Atom_Aux[apar::RPhi]) > 0) {
      // Polar angles more than 90 degrees apart are reset to a perpendicular pair in one plane: 20
      // and 120 become 20 and 110 with equal azimuths.
      if (std::fabs(v[apar::RThet] - v[apar::IThet]) > 90.0f) {
        v[apar::IPhi] = v[apar::RPhi];
        v[apar::IThet] = v[apar::RThet] + 90.0f;
      } else {
        const double t1 = std::tan(v[apar::RThet] * Radian), t2 = std::tan(v[apar::IThet] * Radian);
        // Perpendicular directions need cos(dphi) = -1 / (tan t1 tan t2): two polar angles of 60
        // degrees give -1/3, an azimuth difference of about 109.5 degrees.
        const double arg = -1.0 / (t1 * t2);
        // A zero tangent gives no finite cosine and leaves the azimuth alone. A cosine beyond 1 in
        // size, such as -3 for two angles of 30 degrees, has no exact solution; the clamp takes
        // the nearest, here 180 degrees.
        if (std::isfinite(arg))
          v[apar::IPhi] = v[apar::RPhi] + static_cast<float>(std::acos(std::clamp(arg, -1.0, 1.0)) / Radian);
      }
    }
  }
}

// A moment built from magnetic-mode amplitudes: the atom's components plus those of the modes,
// with the deviations from the amplitudes' variances.
Stored_Moment Mode_Moment(const PCR_Phase_Type& ph, int phase, const Moment_Cell& cell, const PCR_Atom_Type& atom,
                          const Mode_Tables_Type& modes, const Refined_Params_Type& params) {
  Vec3f M{atom.Atom_Par[apar::Rx], atom.Atom_Par[apar::Ry], atom.Atom_Par[apar::Rz]};
  // Variances are summed mode by mode, so correlations between amplitudes do not enter.
  double var[3] = {0.0, 0.0, 0.0};
  const float L[3] = {cell.a, cell.b, cell.c};
  for (int r = 1; r <= ph.N_magnetic_modes && r <= modes.Magnetic_Modes.Last1(); ++r) {
    const Magnetic_Mode_Type& mode = modes.Magnetic_Modes(r, phase);
    if (quellix::strings::Trim_Right(mode.Atm) != quellix::strings::Trim_Right(atom.Atom)) continue;
    const int slot = par::Magnetic_Amplitude(ph.N_Amplitudes, mode.Nm);
    if (slot < 1 || slot > PCR_Max_Profile_Parameters) continue;
    const float A = ph.PAR(slot, 1);
    const int p = Number(ph.PAR_Aux(slot, 1));
    const float m = ph.PAR_Code(slot, 1);
    const float P[3] = {mode.Mx, mode.My, mode.Mz};
    for (int k = 0; k < 3; ++k) {
      // The cell edge scales the mode's component: coefficient 0.5, amplitude 2, component 0.1 and
      // edge 10 add 1.0.
      M[k] += mode.Coeff * A * P[k] * L[k];
      // The variance of c A P L with A's variance m^2 RJAC(p, p).
      if (Valid_Parameter(p, params))
        var[k] += static_cast<double>(m) * m * std::fabs(params.RJAC(p, p)) * std::pow(mode.Coeff * P[k] * L[k], 2);
    }
  }
  const Vec3f sigma{static_cast<float>(std::sqrt(var[0])), static_cast<float>(std::sqrt(var[1])),
                    static_cast<float>(std::sqrt(var[2]))};
  // The weight is left at zero for the caller to fill.
  return {M, sigma, 0.0f};
}

// Whether the atom's imaginary components are listed.
bool Imaginary_Listed(const PCR_Phase_Type& ph, const PCR_Atom_Type& atom) {
  // The imaginary part is listed unless the atom's vector is equivalent to its opposite.
  bool imaginary = ph.Atom_Parameter_Kind == 2;
  if (imaginary && atom.Vek != 0) {
    // Negative vector numbers point to the opposite vectors' rows. With Nvk = 4 and 'Y', -1 gives
    // row 3; without 'Y' it gives row 2.
    int row = atom.Vek > 0 ? atom.Vek : (ph.Nvk_Negative == 'Y' ? ph.Nvk / 2 - atom.Vek : -atom.Vek + 1);
    row = std::clamp(row, 0, Max_Vector_Slots);
    const Vec3f& k = ph.Magnetic.Kvec[row];
    bool equivalent = true;
    // A vector equals its opposite when twice each component is a whole number: 0.5 passes, 0.25
    // does not.
    for (float c : k) equivalent = equivalent && std::fabs(2.0f * c - std::round(2.0f * c)) < 1.0e-5f;
    if (equivalent) imaginary = false;
  }
  return imaginary;
}

}  // namespace

Moment_Cell Moment_Cell_Of(const quellix::metrics::Cell_Type& cell) {
  Moment_Cell c;
  c.a = cell.Lengths[0];
  c.b = cell.Lengths[1];
  c.c = cell.Lengths[2];
  c.Cr = cell.Cr_Orth_cel;
  c.Orth = cell.Orth_Cr_cel;
  return c;
}

// With s equal to t this is the slot's variance. Slots tied to one parameter are fully correlated
// through their codes, and a slot that is not refined contributes zero.
float Moment_Covariance(const PCR_Atom_Type& atom, int s, int t, const Refined_Params_Type& params) {
  const int p = Number(atom.Atom_Aux[s]), q = Number(atom.Atom_Aux[t]);
  if (!Valid_Parameter(p, params) || !Valid_Parameter(q, params)) return 0.0f;
  return atom.Atom_Codes[s] * atom.Atom_Codes[t] * params.RJAC(p, q);
}

// The slots s, s+1 and s+2 hold modulus, azimuth and polar angle, the angles in degrees. Values
// come from `values`, but parameter numbers and codes from the atom, so both must describe the
// same atom.
void Spherical_Moment_Components(const Moment_Cell& cell, const PCR_Atom_Type& atom,
                                 const quellix::Slots<float, PCR_Max_Atom_Parameters>& values, int s,
                                 const Refined_Params_Type& params, Vec3f& mc, Vec3f& sigma) {
  const double rm = values[s], phi = values[s + 1] * Radian, th = values[s + 2] * Radian;
  const float l[3] = {cell.a, cell.b, cell.c};
  // Mc = L (Orth v): linear in the Cartesian vector, so each derivative is L (Orth dv).
  auto crystal = [&](const double(&v)[3]) {
    Vec3f out{};
    for (int i = 0; i < 3; ++i)
      out[i] = static_cast<float>(l[i] * (cell.Orth[i][0] * v[0] + cell.Orth[i][1] * v[1] + cell.Orth[i][2] * v[2]));
    return out;
  };
  const double v[3] = {rm * std::sin(th) * std::cos(phi), rm * std::sin(th) * std::sin(phi), rm * std::cos(th)};
  // The factor Radian makes these derivatives per degree, matching the covariances of angles
  // refined in degrees.
  const double dphi[3] = {-rm * std::sin(th) * std::sin(phi) * Radian, rm * std::sin(th) * std::cos(phi) * Radian, 0.0};
  const double dth[3] = {rm * std::cos(th) * std::cos(phi) * Radian, rm * std::cos(th) * std::sin(phi) * Radian,
                         -rm * std::sin(th) * Radian};
  mc = crystal(v);
  const Vec3f jp = crystal(dphi), jt = crystal(dth);
  double jac[3][3];
  for (int i = 0; i < 3; ++i) {
    // The components are proportional to the modulus, so the derivative is their ratio; at zero
    // modulus it is set to 0 instead of dividing by zero.
    jac[i][0] = std::fabs(rm) < 1.0e-12 ? 0.0 : mc[i] / rm;
    jac[i][1] = jp[i];
    jac[i][2] = jt[i];
  }
  for (int i = 0; i < 3; ++i) {
    double var = 0.0;
    for (int k = 0; k < 3; ++k) {
      for (int l = 0; l < 3; ++l) var += jac[i][k] * Moment_Covariance(atom, s + k, s + l, params) * jac[i][l];
    }
    // Rounding can leave a tiny negative variance, which the absolute value keeps out of the root.
    sigma[i] = static_cast<float>(std::sqrt(std::fabs(var)));
  }
}

void Keep_Phase_Cell(int phase, const PCR_Control_Type& pcr, const PCR_Phase_List& phases, Cycle_Shift_Record& record) {
  const PCR_Phase_Type& ph = phases[phase];
  Phase_Shifts& out = record.Phase[phase];
  out.Cell = ph.Phase_Cell;
  // Zero cosines stand for right angles, used when no refined pattern contains the phase;
  // otherwise the first such pattern supplies them.
  out.Cos_Alpha = out.Cos_Beta = out.Cos_Gamma = 0.0f;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (Pattern_Refined(n, pcr) && Phase_In_Pattern(phase, n, phases)) {
      out.Cos_Alpha = std::cos(ph.Cell_Pattern(4, n) * static_cast<float>(Radian));
      out.Cos_Beta = std::cos(ph.Cell_Pattern(5, n) * static_cast<float>(Radian));
      out.Cos_Gamma = std::cos(ph.Cell_Pattern(6, n) * static_cast<float>(Radian));
      break;
    }
  }
}

// Atom i of the phase is at first + i in the shared list. The phase itself is read only; changes
// go to the atoms, domains, parameters, store and records.
void Apply_Moment_Shifts(int Nat, int phase, int first, int spherical, const PCR_Control_Type& pcr,
                         const PCR_Phase_List& phases, PCR_Atom_List& atoms, Refined_Params_Type& params,
                         Magnetic_Domains_Type& domains, const Mode_Tables_Type& modes, Moment_Store_Type& moments,
                         Cycle_Shift_Record& record, Cycle_Work_Type& work) {
  const PCR_Phase_Type& ph = phases[phase];
  Keep_Phase_Cell(phase, pcr, phases, record);
  Phase_Shifts& out = record.Phase[phase];
  out.Spherical = spherical;
  out.Population = {};
  out.Population_Shift = {};
  out.Population_Sigma = {};
  // The list only grows, and keeps its entries, since the other phases' atoms are recorded in it
  // too.
  if (record.Atoms.Last() < std::min(first + Nat, PCR_Max_Atoms))
    record.Atoms.Resize_Keeping(std::min(first + Nat, PCR_Max_Atoms));
  Shift_Domain_Populations(ph, pcr, params, domains, out, work);
  const Moment_Cell cell = Moment_Cell_Of(out.Cell);
  auto& store = moments[phase];
  store.clear();
  store.reserve(std::max(Nat, 0));
  const bool mode_moments = ph.Jbt == -Jbt_Magnetic && ph.Mag_Amp_Refined;
  if (mode_moments) {
    for (int i = 1; i <= Nat; ++i) {
      const int a = first + i;
      if (a < 1 || a > PCR_Max_Atoms) break;
      const PCR_Atom_Type& atom = atoms[a];
      // Recorded before the type test, so atoms without a moment also have their values listed.
      record.Atoms[a].Moment.Value = atom.Atom_Par;
      if (atom.N_t != 1 && atom.N_t != 3) continue;
      Stored_Moment m = Mode_Moment(ph, phase, cell, atom, modes, params);
      m.Weight = ph.Occ_Amp_Refined ? Effective_Occupancy(ph, phase, atom, modes) : atom.Atom_Par[apar::Occ];
      store.push_back(m);
    }
    // On this path the atoms' own moment slots are neither shifted nor held in range.
    return;
  }
  const std::vector<Mode_Position> positions = Mode_Positions(phase, phases, atoms, modes);
  const bool conical = std::abs(ph.Jbt) == Jbt_Conical;
  const bool basis = ph.Isy == Isy_Basis_Functions;
  // Conical structures and basis functions use three slots more than the six of the real and
  // imaginary parts.
  const int last_slot = conical || basis ? 15 : 12;
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms) break;
    PCR_Atom_Type& atom = atoms[a];
    Atom_Slot_Changes& c = record.Atoms[a].Moment;
    c = Atom_Slot_Changes{};
    // Skips types 0 and 2, whereas the mode path accepts only 1 and 3; a further type would be
    // treated differently by the two.
    if (atom.N_t == 0 || atom.N_t == 2) {
      c.Value = atom.Atom_Par;
      continue;
    }
    auto& v = atom.Atom_Par;
    // The magnetic atom takes over the distorted position of the first atom with its label;
    // without a match it keeps its own.
    for (const Mode_Position& m : positions) {
      if (!Same_Label(m.Label, atom.Atom)) continue;
      v[apar::X] = m.X[0];
      v[apar::Y] = m.X[1];
      v[apar::Z] = m.X[2];
      break;
    }
    record.Atoms[a].Imaginary_Listed = Imaginary_Listed(ph, atom);
    Shift_Moment_Slots(ph, spherical, atom, last_slot, pcr, params, c, work);
    // Only these descriptions have slots that can be stored as a moment directly; the others are
    // shifted and recorded but add nothing to the store.
    const bool plain = !conical && ph.Hel != 2 && !(std::abs(ph.Jbt) == Jbt_Magnetic && basis);
    // Must follow the shifts, whose new real part it uses, and precede the copy below, so that the
    // record holds the closed imaginary part.
    if (plain) Close_Helix_Imaginary(ph, out, atom);
    c.Value = atom.Atom_Par;
    if (!plain) continue;
    if (spherical == 0) {
      store.push_back({{v[apar::Rx], v[apar::Ry], v[apar::Rz]},
                       {c.Sigma[apar::Rx], c.Sigma[apar::Ry], c.Sigma[apar::Rz]},
                       v[apar::Occ]});
    } else {
      Stored_Moment m;
      // Only the real part, from slot 6 on, is converted and stored.
      Spherical_Moment_Components(cell, atom, c.Value, 6, params, m.M, m.Sigma);
      m.Weight = v[apar::Occ];
      store.push_back(m);
    }
  }
}

}  // namespace tarnvale
