// The magnetic part of the cycle listing.
#include "output/cycle_moments.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/restraints.h"
#include "math/integer_arithmetic.h"
#include "output/cycle_listing.h"
#include "output/shift_limits.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "pcr/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::math::Saturated_Int;
using quellix::strings::Fit_Text;
using quellix::system::Write_Format_To_Unit;

namespace {

// A scaled deviation as the nearest integer of its field, defined for every value.
int Sigma_Digits(float scaled) { return Saturated_Int(std::round(scaled)); }

constexpr double Radian = 3.141592653589793 / 180.0;

int Number(float aux) { return static_cast<int>(std::lround(aux)); }

// The copies of the phase's cell used by every step.
struct Cell_Copy {
  float a = 1, b = 1, c = 1;
  Mat3f Cr{}, Orth{};
};

float Covariance(const PCR_Atom_Type& atom, int s, int t) {
  const int p = Number(atom.Atom_Aux[s]), q = Number(atom.Atom_Aux[t]);
  if (!Valid_Parameter(p) || !Valid_Parameter(q)) return 0.0f;
  return atom.Atom_Codes[s] * atom.Atom_Codes[t] * Refined_Params.RJAC(p, q);
}

float Module(const Cell_Copy& cell, const Vec3f& m) {
  const float u[3] = {m[0] / cell.a, m[1] / cell.b, m[2] / cell.c};
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float x = cell.Cr[i][0] * u[0] + cell.Cr[i][1] * u[1] + cell.Cr[i][2] * u[2];
    sum += x * x;
  }
  return std::sqrt(sum);
}

// Deviation of the module of the components in slots s..s+2 of the atom.
float Module_Sigma(const PCR_Atom_Type& atom, int s, float M, float ca, float cb, float cg) {
  const auto& v = atom.Atom_Par;
  const float x = v[s], y = v[s + 1], z = v[s + 2];
  const float g[3] = {x + y * cg + z * cb, y + x * cg + z * ca, z + y * ca + x * cb};
  float var = 0.0f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) var += g[i] * Covariance(atom, s + i, s + j) * g[j];
  }
  if (var < 0.0f) {
    Write_Screen_Message(" Something is going wrong in magnetic moment!");
    var = -var;
  }
  return M > 0.0f ? std::sqrt(var) / M : 0.0f;
}

// Components along a, b, c of a moment in spherical form (modulus, azimuth, polar angle), with
// their deviations from the covariance of the three slots from s.
void Spherical_Components(const Cell_Copy& cell, const PCR_Atom_Type& atom, int s, Vec3f& mc, Vec3f& sigma) {
  const double rm = atom.Atom_Par[s], phi = atom.Atom_Par[s + 1] * Radian, th = atom.Atom_Par[s + 2] * Radian;
  const float l[3] = {cell.a, cell.b, cell.c};
  // Mc = L (Orth v): linear in the Cartesian vector, so each derivative is L (Orth dv).
  auto crystal = [&](const double(&v)[3]) {
    Vec3f out{};
    for (int i = 0; i < 3; ++i)
      out[i] = static_cast<float>(l[i] * (cell.Orth[i][0] * v[0] + cell.Orth[i][1] * v[1] + cell.Orth[i][2] * v[2]));
    return out;
  };
  const double v[3] = {rm * std::sin(th) * std::cos(phi), rm * std::sin(th) * std::sin(phi), rm * std::cos(th)};
  const double dphi[3] = {-rm * std::sin(th) * std::sin(phi) * Radian, rm * std::sin(th) * std::cos(phi) * Radian, 0.0};
  const double dth[3] = {rm * std::cos(th) * std::cos(phi) * Radian, rm * std::cos(th) * std::sin(phi) * Radian,
                         -rm * std::sin(th) * Radian};
  mc = crystal(v);
  const Vec3f jp = crystal(dphi), jt = crystal(dth);
  double jac[3][3];
  for (int i = 0; i < 3; ++i) {
    jac[i][0] = std::fabs(rm) < 1.0e-12 ? 0.0 : mc[i] / rm;
    jac[i][1] = jp[i];
    jac[i][2] = jt[i];
  }
  for (int i = 0; i < 3; ++i) {
    double var = 0.0;
    for (int k = 0; k < 3; ++k) {
      for (int l = 0; l < 3; ++l) var += jac[i][k] * Covariance(atom, s + k, s + l) * jac[i][l];
    }
    sigma[i] = static_cast<float>(std::sqrt(std::fabs(var)));
  }
}

void Domain_Populations(PCR_Phase_Type& ph, int& NPOUT, bool listing, bool summary) {
  const int set = ph.Magnetic.MagDom_Set;
  if (set < 1 || set > Max_Domain_Sets) return;
  MagDom_Set_Type& d = MagDom_Sets[set];
  const int n = std::clamp(d.N_Dom, 0, Max_Domains);
  if (n == 0) return;  // no domain to renormalise
  quellix::Slots<Population_Slots, Max_Domains> shift{}, sigma{};
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= 2; ++k) {
      const int p = Number(d.Dom_Pop_Par[j][k]);
      if (!Valid_Parameter(p)) continue;
      const float m = d.Dom_Pop_Code[j][k];
      float& value = d.Dom_Pop[j][k];
      sigma[j][k] = m * std::sqrt(std::fabs(Refined_Params.RJAC(p, p)));
      shift[j][k] = Shift_Refined_Value(value, PCR.R_pr, m, p, NPOUT);
      Record_Refined_Value(p, value, sigma[j][k], shift[j][k], m);
    }
  }
  float sum = 0.0f;
  if (!d.Dom_Chiral) {
    for (int j = 1; j < n; ++j) sum += d.Dom_Pop[j][1];
    d.Dom_Pop[n][1] = 1.0f - sum;
  } else {
    for (int j = 1; j <= n; ++j) sum += d.Dom_Pop[j][1];
    for (int j = 1; j < n; ++j) sum += d.Dom_Pop[j][2];
    d.Dom_Pop[n][2] = 1.0f - sum;
  }
  if (listing)
    Write_Format_To_Unit(Listing_Unit, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
  if (summary) Write_Format_To_Unit(Summary_Unit, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
  for (int unit : {7, 8}) {
    if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
    for (int j = 1; j <= n; ++j) {
      for (int k = 1; k <= (d.Dom_Chiral ? 2 : 1); ++k) {
        const char* text = k == 1 ? "      Domain #" : " Chir-Domain #";
        const float v = d.Dom_Pop[j][k];
        if (unit == 7) {
          Write_Format_To_Unit(Listing_Unit, "(A,I2,A,3F12.5)", text, j, " Pop:", v, shift[j][k], sigma[j][k]);
        } else {
          Write_Format_To_Unit(Summary_Unit, "(A,I2,A,2F12.5)", text, j, " Pop:", v, sigma[j][k]);
        }
      }
    }
    Write_Format_To_Unit(unit, "(A)", " ");
  }
}

float Remainder360(float v) { return std::fmod(v, 360.0f); }

bool Same_Label(const std::string& a, const std::string& b) {
  return quellix::strings::Trim_Right(a) == quellix::strings::Trim_Right(b);
}

// The distorted positions of the atoms of the first earlier symmetry-mode phase j whose name holds
// "magph" with j in a 7-character key, for the moments of this phase; empty when there is none.
struct Mode_Position {
  std::string Label;
  Vec3f X{};
};
std::vector<Mode_Position> Mode_Positions;
quellix::Slot_Vector<float> Effective_Occupancy;

void Prepare_Mode_Data(int phase, int Nat, int first) {
  Mode_Positions.clear();
  Effective_Occupancy.Resize(Nat, 0.0f);
  if (!Sym_Modes_Used) return;
  for (int j = 1; j < phase; ++j) {
    const PCR_Phase_Type& mp = PCR_Phases[j];
    if (std::abs(mp.Jbt) != Jbt_Modes) continue;
    const std::string key = quellix::strings::Fit_Text("magph" + std::to_string(j), 7);
    if (quellix::strings::Fit_Text(mp.Phase_Name, 164).find(key) == std::string::npos) continue;
    const int f0 = Atom_Offset(j);
    for (int a = f0 + 1; a <= f0 + mp.Nat && a <= PCR_Max_Atoms; ++a) {
      const PCR_Atom_Type& atom = PCR_Atoms[a];
      Mode_Position m{atom.Atom, {atom.Atom_Par[1], atom.Atom_Par[2], atom.Atom_Par[3]}};
      for (int r = 1; r <= mp.N_vector_modes && r <= Vector_Modes.Last1(); ++r) {
        const Vector_Mode_Type& v = Vector_Modes(r, j);
        if (!Same_Label(v.Atm, atom.Atom)) continue;
        const int slot = 97 + v.Nm;
        if (slot < 1 || slot > PCR_Max_Profile_Parameters) continue;
        const float amp = PAR(j, slot, 1);
        m.X[0] += amp * v.Coeff * v.Vx;
        m.X[1] += amp * v.Coeff * v.Vy;
        m.X[2] += amp * v.Coeff * v.Vz;
      }
      Mode_Positions.push_back(m);
    }
    break;
  }
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  if (!ph.Occ_Amp_Refined) return;
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms) break;
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    float occ = atom.Atom_Par[5];
    for (int r = 1; r <= ph.N_scalar_modes && r <= Scalar_Modes.Last1(); ++r) {
      const Scalar_Mode_Type& sm = Scalar_Modes(r, phase);
      if (!Same_Label(sm.Atm, atom.Atom)) continue;
      const int slot = 97 + ph.N_Amplitudes + ph.N_Mag_Amplitudes + sm.No;
      if (slot >= 1 && slot <= PCR_Max_Profile_Parameters) occ += sm.Occ_funct * PAR(phase, slot, 1);
    }
    Effective_Occupancy[i] = occ;
  }
}

// What the steps of the moment listing share: the phase, its cell, the kind of listing and the
// cosines of the cell angles of the first pattern in use that holds the phase.
struct Moment_Listing {
  explicit Moment_Listing(PCR_Phase_Type& phase_record) : ph(phase_record) {}
  PCR_Phase_Type& ph;
  int phase = 0;
  Cell_Copy cell;
  int spherical = 0;
  bool listing = false, summary = false, rpa = false;
  int jbt = 0;
  bool conical = false, helix = false, basis = false, modes = false;
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  std::vector<Stored_Moment>* store = nullptr;
};

// A value with its shift and deviation, for the listing.
template <class Values>
void Put_Triple(std::vector<quellix::system::Format_Value>& values, const Values& v, int s) {
  values.emplace_back(v[s]);
  values.emplace_back(MOM_SHIFT[s]);
  values.emplace_back(MOM_SIG[s]);
}

// The column headers of the listing and the summary.
void Write_Moment_Headers(const Moment_Listing& L) {
  PCR_Phase_Type& ph = L.ph;
  const int spherical = L.spherical;
  const bool listing = L.listing;
  const bool summary = L.summary;
  const bool conical = L.conical;
  const bool helix = L.helix;
  const bool basis = L.basis;
  const bool modes = L.modes;
  if (conical) {
    if (listing) {
      Write_Format_To_Unit(
          7, "(/,3(A,/))", " =>   Magnetic Parameters of the Conical Structure:",
          " Atom       Moment      dmom     Sigmom   ConeAng  dConeAng  SigConeAng  MagPh    dMagPh   SigMagPh",
          "             PhiAx    dPhiAx   SigPhiAx   ThetaAx  dThetaAx  SigThetaAx   (First atom only)");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,2(A,/))", " ==>  Magnetic Parameters of the Conical Structure:",
                           " Atom        Moment   ConeAng     MagPh     PhiAx   ThetaAx",
                           "              Sigma     Sigma     Sigma     Sigma     Sigma");
    }
  } else if (helix) {
    if (listing) {
      Write_Format_To_Unit(
          7, "(/,/,A,/,A,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
          "  Atom     Mr       dMr       sMr        Mi       dMi       sMi       Chi      dChi      sChi",
          "          Phi      dPhi      sPhi      Theta     dThet    sTheta      Phas    dPhas     sPhas");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,/,A,/,A,/,A)", " => Magnetic moment parameters and standard deviations",
                           "   Atom       Mr        Mi       Chi       Phi     Theta      Phas",
                           "             sMr       sMi      sChi      sPhi    sTheta     sPhas");
    }
  } else if (spherical == 1) {
    if (listing) {
      Write_Format_To_Unit(
          7, "(/,/,A,/,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
          " Atom         Mom     dMo     sMo      Ph      dPh     sPh     Tet      dTe     sTe   MPhas dMPhas sMPhas ");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/,A,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                           "  Name        Mom     sMo     Phi     sPhi     Tet     sTet     MPhas   sMPhas",
                           "          Mx      sMx      My      sMy      Mz      sMz");
    }
  } else if (basis) {
    if (listing) {
      Write_Format_To_Unit(
          7, "(/,5(A,/))", " =>   Coefficients of basis vectors, shifts, and standard deviations:",
          " Atom        C1       dC1       sC1       C2       dC2       sC2        C3       dC3       sC3",
          "             C4       dC4       sC4       C5       dC5       sC5        C6       dC6       sC6",
          "             C7       dC7       sC7       C8       dC8       sC8        C9       dC9       sC9",
          "          MPhas     dMPhas   sMPhas");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,/,A,/)", " ==>  COEFFICIENTS OF BASIS VECTORS: ");
      Write_Format_To_Unit(Summary_Unit, "(A)",
                           "  =>  Real(0)-Imaginary(1) indicators of basis functions coefficients");
      auto& values = quellix::system::detail::Value_Scratch();
      values.clear();
      for (int i = 1; i <= std::clamp(ph.Magnetic.N_Bas, 0, Max_Basis_Functions); ++i) {
        values.emplace_back("  C");
        values.emplace_back(i);
        values.emplace_back(":");
        values.emplace_back(ph.Magnetic.Ci_Imag[i]);
        values.emplace_back("  ");
      }
      if (!values.empty()) quellix::system::Write_Format_Unit(Summary_Unit, "(6X,9(A,I1,A,I1,A))", values);
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
  } else if (!modes) {
    if (listing) {
      Write_Format_To_Unit(
          7, "(2(/,/,A))", " => Magnetic moment parameters, shifts, and standard deviations",
          " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                           "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
    }
  } else {
    for (int unit : {7, 8}) {
      if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
      Write_Format_To_Unit(unit, "(2(/,/,A))", " => Magnetic Moment Components and Standard Deviations",
                           " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM");
    }
  }
}

// The cosines of the cell angles of the first pattern in use that holds the phase.
void Take_Cell_Cosines(Moment_Listing& L) {
  PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (Pattern_Refined(n) && Phase_In_Pattern(phase, n)) {
      L.ca = std::cos(ph.Cell_Pattern(4, n) * static_cast<float>(Radian));
      L.cb = std::cos(ph.Cell_Pattern(5, n) * static_cast<float>(Radian));
      L.cg = std::cos(ph.Cell_Pattern(6, n) * static_cast<float>(Radian));
      break;
    }
  }
}

// The atom's moment slots 6..last_slot shifted, with their shifts and deviations in MOM_SHIFT
// and MOM_SIG.
void Refine_Moment_Slots(const Moment_Listing& L, PCR_Atom_Type& atom, int last_slot, int& NPOUT) {
  PCR_Phase_Type& ph = L.ph;
  const int spherical = L.spherical;
  const int jbt = L.jbt;
  auto& v = atom.Atom_Par;
  for (int s = 6; s <= last_slot; ++s) {
    const int p = Number(atom.Atom_Aux[s]);
    MOM_SHIFT[s] = 0.0f;
    MOM_SIG[s] = 0.0f;
    if (!Valid_Parameter(p)) continue;
    const float m = atom.Atom_Codes[s];
    float& value = v[s];
    MOM_SIG[s] = Refined_Sigma(p, m);
    MOM_SHIFT[s] = Shift_Refined_Value(value, PCR.R_at, m, p, NPOUT);
    if (ph.Hel == 2) {
      if (s == 6 && std::fabs(value) < 0.0001f) value = 0.0001f;
      if (s == 7 && std::fabs(value) < 0.0001f) value = 0.0001f;
      if (s >= 8 && s <= 10) value = Remainder360(value);
    } else {
      if (spherical == 1 && s > 6 && s != 9 && s != 12) value = Remainder360(value);
      if (jbt < 0 && std::fabs(v[6]) < 0.001f) v[6] = 0.001f;
      if (jbt == Jbt_Conical) {
        if (s == 7 || s > 8) value = Remainder360(value);
      } else if (s == 12) {
        value -= std::trunc(value);
      }
    }
    Record_Refined_Value(p, value, MOM_SIG[s], MOM_SHIFT[s], m);
  }
}

// Whether the atom's imaginary components are listed.
bool Imaginary_Listed(const PCR_Phase_Type& ph, const PCR_Atom_Type& atom) {
  // The imaginary part is listed unless the atom's vector is equivalent to its opposite.
  bool imaginary = ph.Atom_Parameter_Kind == 2;
  if (imaginary && atom.Vek != 0) {
    int row = atom.Vek > 0 ? atom.Vek : (ph.Nvk_Negative == 'Y' ? ph.Nvk / 2 - atom.Vek : -atom.Vek + 1);
    row = std::clamp(row, 0, Max_Vector_Slots);
    const Vec3f& k = ph.Magnetic.Kvec[row];
    bool equivalent = true;
    for (float c : k) equivalent = equivalent && std::fabs(2.0f * c - std::round(2.0f * c)) < 1.0e-5f;
    if (equivalent) imaginary = false;
  }
  return imaginary;
}

// A conical structure's atom (the first with the cone's axis).
void Write_Conical_Atom(const Moment_Listing& L, PCR_Atom_Type& atom, int i) {
  const bool listing = L.listing;
  const bool summary = L.summary;
  auto& v = atom.Atom_Par;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s = 6; s <= (i == 1 ? 10 : 8); ++s) Put_Triple(values, v, s);
    quellix::system::Write_Format_Unit(Listing_Unit, i == 1 ? "(1X,A,2X,9F10.6,/,9X,6F10.6)" : "(1X,A,2X,9F10.6)",
                                       values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    const int top = i == 1 ? 10 : 8;
    for (int s = 6; s <= top; ++s) values.emplace_back(v[s]);
    for (int s = 6; s <= top; ++s) values.emplace_back(MOM_SIG[s]);
    quellix::system::Write_Format_Unit(
        8, i == 1 ? "(1X,A,2X,5(1X,F9.4),/,9X,5(1X,F9.4))" : "(1X,A,2X,3(1X,F9.4),/,9X,3(1X,F9.4))", values);
  }
}

// An atom of a helix given by its frame.
void Write_Helix_Atom(const Moment_Listing& L, PCR_Atom_Type& atom) {
  const bool listing = L.listing;
  const bool summary = L.summary;
  auto& v = atom.Atom_Par;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {6, 7, 8, 9, 10, 12}) Put_Triple(values, v, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    for (int s : {6, 7, 8, 9, 10, 12}) values.emplace_back(v[s]);
    for (int s : {6, 7, 8, 9, 10, 12}) values.emplace_back(MOM_SIG[s]);
    quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", values);
  }
}

// An atom's coefficients of basis vectors.
void Write_Basis_Atom(const Moment_Listing& L, PCR_Atom_Type& atom) {
  const bool listing = L.listing;
  const bool summary = L.summary;
  auto& v = atom.Atom_Par;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {6, 7, 8, 9, 10, 11, 13, 14, 15, 12}) Put_Triple(values, v, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    int c = 0;
    for (int s : {6, 7, 8, 9, 10, 11, 13, 14, 15}) {
      ++c;
      values.emplace_back("C");
      values.emplace_back(c);
      values.emplace_back("=");
      values.emplace_back(v[s]);
      values.emplace_back("(");
      values.emplace_back(Sigma_Digits(10000.0f * MOM_SIG[s]));
      values.emplace_back(")");
    }
    values.emplace_back("Phase/2pi=");
    values.emplace_back(v[12]);
    values.emplace_back("(");
    values.emplace_back(Sigma_Digits(10000.0f * MOM_SIG[12]));
    values.emplace_back(")");
    quellix::system::Write_Format_Unit(
        8,
        "(3X,A,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,10X,A,F9.4,A,I4,A)",
        values);
  }
}

// The imaginary part of a helix made perpendicular to the real one, kept finite.
void Close_Helix_Imaginary(const Moment_Listing& L, PCR_Atom_Type& atom) {
  PCR_Phase_Type& ph = L.ph;
  const int jbt = L.jbt;
  const float ca = L.ca;
  const float cb = L.cb;
  const float cg = L.cg;
  auto& v = atom.Atom_Par;
  if (ph.Hel == 1 && std::abs(ph.Isy) != 2) {
    if (jbt == Jbt_Magnetic && Number(atom.Atom_Aux[8]) > 0) {
      const float den = v[6] * cb + v[7] * ca + v[8];
      const float scale = std::fabs(v[6]) + std::fabs(v[7]) + std::fabs(v[8]);
      if (std::fabs(den) > 1.0e-6f * scale) {
        v[11] =
            -(v[6] * v[9] + v[7] * v[10] + (v[6] * v[10] + v[7] * v[9]) * cg + (v[9] * cb + v[10] * ca) * v[8]) / den;
      }
    } else if (jbt == -Jbt_Magnetic && Number(atom.Atom_Aux[7]) > 0) {
      if (std::fabs(v[8] - v[11]) > 90.0f) {
        v[10] = v[7];
        v[11] = v[8] + 90.0f;
      } else {
        const double t1 = std::tan(v[8] * Radian), t2 = std::tan(v[11] * Radian);
        const double arg = -1.0 / (t1 * t2);
        if (std::isfinite(arg)) v[10] = v[7] + static_cast<float>(std::acos(std::clamp(arg, -1.0, 1.0)) / Radian);
      }
    }
  }
}

// An atom's moment in components along the cell axes, with its module.
void Write_Cartesian_Atom(const Moment_Listing& L, PCR_Atom_Type& atom, bool imaginary) {
  const Cell_Copy& cell = L.cell;
  const bool listing = L.listing;
  const bool summary = L.summary;
  const bool rpa = L.rpa;
  const float ca = L.ca;
  const float cb = L.cb;
  const float cg = L.cg;
  std::vector<Stored_Moment>& store = *L.store;
  auto& v = atom.Atom_Par;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  const Vec3f r{v[6], v[7], v[8]};
  const float M = Module(cell, r);
  float sm = Module_Sigma(atom, 6, M, ca, cb, cg);
  if (!(sm <= 0.9f) || M == 0.0f) sm = 0.9999f;
  const auto& sg = MOM_SIG;
  if (summary) {
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,2(F7.4,'(',I4,')',3X))", label, v[6],
                         Saturated_Int(1000.0f * sg[6]), v[7], Saturated_Int(1000.0f * sg[7]), v[8],
                         Saturated_Int(1000.0f * sg[8]), M, Saturated_Int(10000.0f * sm), v[12],
                         Saturated_Int(10000.0f * sg[12]));
  }
  if (rpa) {
    Write_Format_To_Unit(Rpa_Unit, "(A,A,5F10.5)", "MOMR ", label, v[6], v[7], v[8], M, v[12]);
    Write_Format_To_Unit(Rpa_Unit, "(A,5F10.5)", "SIGM     ", sg[6], sg[7], sg[8], sm, sg[12]);
  }
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {6, 7, 8}) Put_Triple(values, v, s);
    values.emplace_back(M);
    values.emplace_back(sm);
    Put_Triple(values, v, 12);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", values);
  }
  store.push_back({r, {sg[6], sg[7], sg[8]}, v[5]});
  if (imaginary) {
    const Vec3f im{v[9], v[10], v[11]};
    const float MI = Module(cell, im);
    const float smi = MI >= 1.0e-12f ? Module_Sigma(atom, 9, MI, ca, cb, cg) : 0.0f;
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)", v[9],
                           Saturated_Int(1000.0f * sg[9]), v[10], Saturated_Int(1000.0f * sg[10]), v[11],
                           Saturated_Int(1000.0f * sg[11]), MI, Saturated_Int(10000.0f * smi), "-> Imag. components");
    }
    if (rpa) {
      Write_Format_To_Unit(Rpa_Unit, "(A,A,4F10.5)", "MOMI ", label, v[9], v[10], v[11], MI);
      Write_Format_To_Unit(Rpa_Unit, "(A,4F10.5)", "SIGM     ", sg[9], sg[10], sg[11], smi);
    }
    if (listing) {
      values.clear();
      for (int s : {9, 10, 11}) Put_Triple(values, v, s);
      values.emplace_back(MI);
      values.emplace_back(smi);
      Put_Triple(values, v, 12);
      values.emplace_back("-> Imaginary components");
      quellix::system::Write_Format_Unit(Listing_Unit, "(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", values);
    }
  }
}

// An atom's moment in spherical form, with its components along the cell axes.
void Write_Spherical_Atom(const Moment_Listing& L, PCR_Atom_Type& atom, bool imaginary) {
  const Cell_Copy& cell = L.cell;
  const bool listing = L.listing;
  const bool summary = L.summary;
  const bool rpa = L.rpa;
  std::vector<Stored_Moment>& store = *L.store;
  auto& v = atom.Atom_Par;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  const auto& sg = MOM_SIG;
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {6, 7, 8, 12}) Put_Triple(values, v, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,2X,3(3F8.3,1X),3F7.4)", values);
  }
  if (summary) {
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')", label, v[6], sg[6], v[7],
                         sg[7], v[8], sg[8], v[12], Saturated_Int(10000.0f * sg[12]));
  }
  if (rpa) {
    Write_Format_To_Unit(Rpa_Unit, "(A,A,4F10.5)", "SPHR ", label, v[6], v[7], v[8], v[12]);
    Write_Format_To_Unit(Rpa_Unit, "(A,4F10.5)", "SIGM     ", sg[6], sg[7], sg[8], sg[12]);
  }
  Vec3f mc{}, smc{};
  Spherical_Components(cell, atom, 6, mc, smc);
  MOM_SIG[1] = smc[0];
  MOM_SIG[2] = smc[1];
  MOM_SIG[3] = smc[2];
  if (summary) {
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X))", "    ", mc[0], smc[0], mc[1], smc[1], mc[2],
                         smc[2]);
  }
  store.push_back({mc, smc, v[5]});
  if (imaginary) {
    if (listing) {
      values.clear();
      for (int s : {9, 10, 11}) Put_Triple(values, v, s);
      values.emplace_back("-> Imaginary components");
      quellix::system::Write_Format_Unit(Listing_Unit, "(9X,3(3F8.3,1X),A)", values);
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(8X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components')", v[9], sg[9], v[10],
                           sg[10], v[11], sg[11]);
    }
    if (rpa) {
      Write_Format_To_Unit(Rpa_Unit, "(A,A,3F10.5)", "SPHI ", label, v[9], v[10], v[11]);
      Write_Format_To_Unit(Rpa_Unit, "(A,3F10.5)", "SIGM     ", sg[9], sg[10], sg[11]);
    }
    Vec3f ic{}, sic{};
    Spherical_Components(cell, atom, 9, ic, sic);
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(6X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components',/)", ic[0], sic[0], ic[1],
                           sic[1], ic[2], sic[2]);
    }
  }
}

// The atoms' refined moments, each listed in the phase's form.
void List_Atom_Moments(const Moment_Listing& L, int Nat, int first, int& NPOUT) {
  const int last_slot = L.conical || L.basis ? 15 : 12;
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms) break;
    PCR_Atom_Type& atom = PCR_Atoms[a];
    if (atom.N_t == 0 || atom.N_t == 2) continue;
    auto& v = atom.Atom_Par;
    const bool imaginary = Imaginary_Listed(L.ph, atom);
    for (const Mode_Position& m : Mode_Positions) {
      if (!Same_Label(m.Label, atom.Atom)) continue;
      v[1] = m.X[0];
      v[2] = m.X[1];
      v[3] = m.X[2];
      break;
    }
    Refine_Moment_Slots(L, atom, last_slot, NPOUT);
    if (L.conical) Write_Conical_Atom(L, atom, i);
    else if (L.ph.Hel == 2) Write_Helix_Atom(L, atom);
    else if (std::abs(L.jbt) == Jbt_Magnetic && L.basis) Write_Basis_Atom(L, atom);
    else {
      Close_Helix_Imaginary(L, atom);
      if (L.spherical == 0) Write_Cartesian_Atom(L, atom, imaginary);
      else Write_Spherical_Atom(L, atom, imaginary);
    }
  }
}

// Moments built from magnetic-mode amplitudes.
void List_Mode_Moments(const Moment_Listing& L, int Nat, int first) {
  PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  const Cell_Copy& cell = L.cell;
  const bool listing = L.listing;
  const bool summary = L.summary;
  std::vector<Stored_Moment>& store = *L.store;
  const auto& table = Magnetic_Modes;
  const int rows = ph.N_magnetic_modes;
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms) break;
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    Vec3f M{atom.Atom_Par[6], atom.Atom_Par[7], atom.Atom_Par[8]};
    double var[3] = {0.0, 0.0, 0.0};
    const float L[3] = {cell.a, cell.b, cell.c};
    for (int r = 1; r <= rows && r <= table.Last1(); ++r) {
      const Magnetic_Mode_Type& mode = table(r, phase);
      if (quellix::strings::Trim_Right(mode.Atm) != quellix::strings::Trim_Right(atom.Atom)) continue;
      const int slot = 97 + ph.N_Amplitudes + mode.Nm;
      if (slot < 1 || slot > PCR_Max_Profile_Parameters) continue;
      const float A = PAR(phase, slot, 1);
      const int p = Number(PAR_Aux(phase, slot, 1));
      const float m = PAR_Code(phase, slot, 1);
      const float P[3] = {mode.Mx, mode.My, mode.Mz};
      for (int k = 0; k < 3; ++k) {
        M[k] += mode.Coeff * A * P[k] * L[k];
        // The variance of c A P L with A's variance m^2 RJAC(p, p).
        if (Valid_Parameter(p))
          var[k] +=
              static_cast<double>(m) * m * std::fabs(Refined_Params.RJAC(p, p)) * std::pow(mode.Coeff * P[k] * L[k], 2);
      }
    }
    const Vec3f sigma{static_cast<float>(std::sqrt(var[0])), static_cast<float>(std::sqrt(var[1])),
                      static_cast<float>(std::sqrt(var[2]))};
    const float module = Module(cell, M);
    const float smod = std::sqrt(sigma[0] * sigma[0] + sigma[1] * sigma[1] + sigma[2] * sigma[2]);
    for (int unit : {7, 8}) {
      if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
      Write_Format_To_Unit(unit, "(1X,A,2X,3(2F8.4,1X),2(F8.4,1X))", Fit_Text(atom.Atom, 6), M[0], sigma[0], M[1],
                           sigma[1], M[2], sigma[2], module, smod);
    }
    store.push_back({M, sigma, ph.Occ_Amp_Refined ? Effective_Occupancy[i] : atom.Atom_Par[5]});
  }
}

// The soft moment restraints.
void Write_Moment_Restraints(const Moment_Listing& L) {
  PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  const bool listing = L.listing;
  const bool summary = L.summary;
  if (ph.Mom != 0) {
    const Restraint_Statistics& st = Moment_Restraint_Stats[phase];
    const float sm = static_cast<float>(st.Count) * Chi2_Current * st.Mean_Weighted_Square;
    const float ratio = Weighted_Residual_Total > 0.0f ? sm / Weighted_Residual_Total : 0.0f;
    for (int unit : {7, 8}) {
      if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
      Write_Format_To_Unit(unit, "(/,A,/,A,I2,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                           " => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", st.Count, " =",
                           st.Mean_Weighted_Square, " SM/S2 =", ratio, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
                           "    S2=     Sum{w(yobs-ycal)**2} =", Weighted_Residual_Total);
      Write_Format_To_Unit(unit, "(A,I2,A,F10.4)", "   Rms=Sqrt{Sum[Mobs-Mcal]**2/", st.Count, "}=", st.Rms_Deviation);
    }
  }
}

// The magnetisation of the cell under the moment operators of the magnetic group: the sum of the
// moments of every atom of the cell. An atom whose site fraction is w_k stands for w_k G of the
// cell's atoms, reached by the G operators, so the sum over the atoms and operators weighted by
// w_k counts each atom of the cell once. The copies of one atom move with its refined components,
// so the error of a component of the sum is propagated through A_k = sum_g w_k R_g from those
// components, not added in quadrature over the copies.
void Write_Cell_Magnetisation(const Moment_Listing& L) {
  PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  const Cell_Copy& cell = L.cell;
  const bool summary = L.summary;
  std::vector<Stored_Moment>& store = *L.store;
  if (ph.Magnetic.Shubnikov_Input && summary) {
    const auto& ops = ph.Magnetic.Mag_Group.MSymop;
    Cell_Magnetisation out;
    if (!ops.empty()) {
      double t[3] = {0, 0, 0}, var[3] = {0, 0, 0};
      for (const Stored_Moment& s : store) {
        double a[3][3] = {};
        for (const auto& op : ops)
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] += s.Weight * op.Rot[i][j];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            t[i] += a[i][j] * s.M[j];
            var[i] += std::pow(a[i][j] * s.Sigma[j], 2);
          }
      }
      for (int i = 0; i < 3; ++i) {
        out.M[i] = static_cast<float>(t[i]);
        out.Sigma[i] = static_cast<float>(std::sqrt(var[i]));
      }
      out.Module = Module(cell, out.M);
      out.Module_Sigma = Module(cell, out.Sigma);
    }
    Magnetisation_Per_Cell[phase] = out;
    for (int unit : {7, 8}) {
      Write_Format_To_Unit(unit, "(/,A)",
                           "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)");
    }
    for (int unit : {7, 8}) {
      Write_Format_To_Unit(unit, "(A,3(F8.3,'(',F6.3,')',1X))", " => Vector Magnetization per unit cell:", out.M[0],
                           out.Sigma[0], out.M[1], out.Sigma[1], out.M[2], out.Sigma[2]);
    }
    for (int unit : {7, 8}) {
      Write_Format_To_Unit(unit, "(A,F8.3,A,F6.3,A)", " => Module of Magnetization per unit cell:", out.Module, "(",
                           out.Module_Sigma, ")");
    }
  }
}

}  // namespace

void List_Cycle_Moments(int Nat, int phase, int first, int& NPOUT, int spherical, bool listing, bool summary) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Moment_Listing L(ph);
  L.phase = phase;
  L.cell.a = ph.Phase_Cell.Lengths[0];
  L.cell.b = ph.Phase_Cell.Lengths[1];
  L.cell.c = ph.Phase_Cell.Lengths[2];
  L.cell.Cr = ph.Phase_Cell.Cr_Orth_cel;
  L.cell.Orth = ph.Phase_Cell.Orth_Cr_cel;
  L.spherical = spherical;
  L.listing = listing;
  L.summary = summary;
  L.rpa = summary && PCR.Rpa > 0;
  L.jbt = ph.Jbt;
  L.conical = std::abs(L.jbt) == Jbt_Conical;
  L.helix = spherical == 1 && ph.Hel == 2;
  L.basis = ph.Isy == Isy_Basis_Functions;
  L.modes = L.jbt == -Jbt_Magnetic && ph.Mag_Amp_Refined;

  Domain_Populations(ph, NPOUT, listing, summary);
  Write_Moment_Headers(L);
  Take_Cell_Cosines(L);
  Prepare_Mode_Data(phase, Nat, first);
  auto& store = Moment_Store[phase];
  store.clear();
  store.reserve(std::max(Nat, 0));
  L.store = &store;
  if (!L.modes) List_Atom_Moments(L, Nat, first, NPOUT);
  else List_Mode_Moments(L, Nat, first);
  Write_Moment_Restraints(L);
  Write_Cell_Magnetisation(L);
}

}  // namespace tarnvale
