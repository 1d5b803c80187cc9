// The magnetic part of the cycle listing.
#include "output/cycle_moments.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cycle/restraints.h"
#include "math/integer_arithmetic.h"
#include "output/cycle_listing.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::math::Saturated_Int;
using quellix::strings::Fit_Text;
using quellix::system::Write_Format_To_Unit;

namespace {

// A scaled deviation as the nearest integer of its field, defined for every value.
int Sigma_Digits(float scaled) { return Saturated_Int(std::round(scaled)); }

// Takes components along the cell axes, in moment units. Dividing by the edges a, b, c turns them
// into multiples of the cell vectors, and Cr then takes them to orthogonal axes, where the length
// is the root of the sum of squares. With Cr diagonal and equal to a, b, c, the moment (3, 4, 0)
// gives 5. The edges must be nonzero. Write_Cell_Magnetisation also passes a vector of deviations
// through it.
float Module(const Moment_Cell& cell, const Vec3f& m) {
  const float u[3] = {m[0] / cell.a, m[1] / cell.b, m[2] / cell.c};
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float x = cell.Cr[i][0] * u[0] + cell.Cr[i][1] * u[1] + cell.Cr[i][2] * u[2];
    sum += x * x;
  }
  return std::sqrt(sum);
}

// Deviation of the module of the components in slots s..s+2 of the atom.
float Module_Sigma(const PCR_Atom_Type& atom, const quellix::Slots<float, PCR_Max_Atom_Parameters>& v, int s, float M,
                   float ca, float cb, float cg) {
  // The squared module is x²+y²+z²+2xy·cg+2xz·cb+2yz·ca, and g is half its gradient, so the
  // deviation of M is sqrt(gᵀ·Cov·g)/M. For right angles, components (3, 4, 0) and uncorrelated
  // variances of 0.01, var is 0.09+0.16 = 0.25 and the result is 0.5/5 = 0.1. The three slots must
  // be consecutive, and M must be the module of these same components.
  const float x = v[s], y = v[s + 1], z = v[s + 2];
  const float g[3] = {x + y * cg + z * cb, y + x * cg + z * ca, z + y * ca + x * cb};
  float var = 0.0f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) var += g[i] * Moment_Covariance(atom, s + i, s + j, Refined_Params) * g[j];
  }
  // A proper covariance matrix cannot give a negative quadratic form. If one turns up, it is
  // reported on the screen and its sign is turned, so that the root below stays real and the
  // listing goes on.
  if (var < 0.0f) {
    Write_Screen_Message(" Something is going wrong in magnetic moment!");
    var = -var;
  }
  // The formula divides by M, so a zero moment returns 0 here. Write_Cartesian_Atom replaces that
  // 0 for the real part, since it would read as an exactly known moment.
  return M > 0.0f ? std::sqrt(var) / M : 0.0f;
}

// Prints populations the record already holds and computes nothing itself. Sets are numbered from
// 1, so a phase with set 0, or with a number beyond Max_Domain_Sets, prints nothing, not even the
// title.
void Domain_Populations(const PCR_Phase_Type& ph, const Phase_Shifts& out, bool listing, bool summary) {
  const int set = ph.Magnetic.MagDom_Set;
  if (set < 1 || set > Max_Domain_Sets) return;
  const MagDom_Set_Type& d = Magnetic_Domains.Sets[set];
  // The count is held to the size of the population tables, as it bounds the index j below.
  const int n = std::clamp(d.N_Dom, 0, Max_Domains);
  if (n == 0) return;
  const auto& shift = out.Population_Shift;
  const auto& sigma = out.Population_Sigma;
  if (listing)
    Write_Format_To_Unit(Listing_Unit, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, shift, sigma): ");
  if (summary) Write_Format_To_Unit(Summary_Unit, "(/,/,A,/)", " ==>  MAGNETIC DOMAIN POPULATIONS (value, sigma): ");
  for (int unit : {Listing_Unit, Summary_Unit}) {
    // The literals 7 and 8 stand for Listing_Unit and Summary_Unit, and the same test recurs in
    // the functions below. They have to agree with those constants, or the listing and summary
    // switches stop filtering.
    if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
    for (int j = 1; j <= n; ++j) {
      // A set with chiral domains has two populations per domain, printed one after the other: two
      // domains give four lines, Domain 1, Chir-Domain 1, Domain 2, Chir-Domain 2.
      for (int k = 1; k <= (d.Dom_Chiral ? 2 : 1); ++k) {
        const char* text = k == 1 ? "      Domain #" : " Chir-Domain #";
        const float v = out.Population[j][k];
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

// What the steps of the moment listing share: the phase, its cell, the kind of listing and the
// cosines of the cell angles of the first pattern in use that holds the phase.
struct Moment_Listing {
  // Binds just the phase and the record. The remaining members keep their defaults until
  // List_Cycle_Moments fills them, which has to happen before the struct is passed to a writer.
  Moment_Listing(const PCR_Phase_Type& phase_record, const Cycle_Shift_Record& shifts)
      : ph(phase_record), record(shifts) {}
  // Both are references, so the phase and the record must outlive the struct. It lives for one
  // call of List_Cycle_Moments.
  const PCR_Phase_Type& ph;
  const Cycle_Shift_Record& record;
  int phase = 0;
  Moment_Cell cell;
  // Compared with 0 for components along the cell axes and with 1 for the spherical headers. It is
  // copied from the record, not from the phase.
  int spherical = 0;
  bool listing = false, summary = false, rpa = false;
  int jbt = 0;
  // The flags are not exclusive. Write_Moment_Headers tests them in the order conical, helix,
  // spherical, basis, modes, and the first that holds decides the headers.
  bool conical = false, helix = false, basis = false, modes = false;
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  // Stays null until List_Cycle_Moments points it at the phase's stored moments. List_Mode_Moments
  // and Write_Cell_Magnetisation dereference it without a test.
  const std::vector<Stored_Moment>* store = nullptr;
};

// A value with its shift and deviation, for the listing.
void Put_Triple(std::vector<quellix::system::Format_Value>& values, const Atom_Slot_Changes& c, int s) {
  // The order value, shift, deviation is what the column titles and the groups of three in the
  // formats expect. Each call adds three numbers, so a format's count of number fields must be
  // three times the count of slots.
  values.emplace_back(c.Value[s]);
  values.emplace_back(c.Shift[s]);
  values.emplace_back(c.Sigma[s]);
}

// The column headers of the listing and the summary.
void Write_Moment_Headers(const Moment_Listing& L) {
  // Chooses titles from the phase-wide flags, before the atoms are looked at. Column order and
  // widths here are tied to the formats of the atom writers, so a changed field there needs its
  // title moved here.
  const PCR_Phase_Type& ph = L.ph;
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
          Listing_Unit, "(/,3(A,/))", " =>   Magnetic Parameters of the Conical Structure:",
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
          Listing_Unit, "(/,/,A,/,A,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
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
          Listing_Unit, "(/,/,A,/,/,A)", " => Magnetic moment parameters, shifts, and standard deviations",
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
      // The buffer comes back by reference and may still hold the values of an earlier line, which
      // is why each filling in these functions starts with clear().
      auto& values = quellix::system::detail::Value_Scratch();
      values.clear();
      // Adds five items per coefficient to match one A,I1,A,I1,A group of the format. Coefficient
      // 1 with indicator 0 prints as "C1:0".
      for (int i = 1; i <= std::clamp(ph.Magnetic.N_Bas, 0, Max_Basis_Functions); ++i) {
        values.emplace_back("  C");
        values.emplace_back(i);
        values.emplace_back(":");
        values.emplace_back(ph.Magnetic.Ci_Imag[i]);
        values.emplace_back("  ");
      }
      // A phase with no basis functions leaves the buffer empty. The indicator line is then left
      // out and just the blank line follows.
      if (!values.empty()) quellix::system::Write_Format_Unit(Summary_Unit, "(6X,9(A,I1,A,I1,A))", values);
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
  } else if (!modes) {
    if (listing) {
      Write_Format_To_Unit(
          Listing_Unit, "(2(/,/,A))", " => Magnetic moment parameters, shifts, and standard deviations",
          " Atom        Mx     dMx    sMx     My     dMy    sMy     Mz     dMz    sMz      M         sM   MPhas dMPhas sMPhas");
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/,/,A,/)", " ==> MAGNETIC MOMENT PARAMETERS:",
                           "  Name     Mx   sMx    My    sMy    Mz    sMz       M    sM     MPhas   sMPhas");
    }
  } else {
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
      Write_Format_To_Unit(unit, "(2(/,/,A))", " => Magnetic Moment Components and Standard Deviations",
                           " Atom        Mx     sMx       My     sMy       Mz     sMz       M        sM");
    }
  }
}

// A conical structure's atom (the first with the cone's axis).
void Write_Conical_Atom(const Moment_Listing& L, const PCR_Atom_Type& atom, const Atom_Slot_Changes& c, int i) {
  // The loops run from Rmom upward by slot number, so the cone's slots must stay consecutive. The
  // first atom goes up to ThCon, five slots or 15 numbers split 9 and 6 over two lines. The others
  // stop at Cone_Mphas, three slots or 9 numbers. The argument i is the atom's place within the
  // phase, not its index in PCR_Atoms.
  const bool listing = L.listing;
  const bool summary = L.summary;
  const auto& v = c.Value;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s = apar::Rmom; s <= (i == 1 ? apar::ThCon : apar::Cone_Mphas); ++s) Put_Triple(values, c, s);
    quellix::system::Write_Format_Unit(Listing_Unit, i == 1 ? "(1X,A,2X,9F10.6,/,9X,6F10.6)" : "(1X,A,2X,9F10.6)",
                                       values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    const int top = i == 1 ? apar::ThCon : apar::Cone_Mphas;
    // All values go in before all deviations, because the format breaks the line between them and
    // so sets each deviation under its value. Both loops must cover the same slots.
    for (int s = apar::Rmom; s <= top; ++s) values.emplace_back(v[s]);
    for (int s = apar::Rmom; s <= top; ++s) values.emplace_back(c.Sigma[s]);
    quellix::system::Write_Format_Unit(
        8, i == 1 ? "(1X,A,2X,5(1X,F9.4),/,9X,5(1X,F9.4))" : "(1X,A,2X,3(1X,F9.4),/,9X,3(1X,F9.4))", values);
  }
}

// An atom of a helix given by its frame.
void Write_Helix_Atom(const Moment_Listing& L, const PCR_Atom_Type& atom, const Atom_Slot_Changes& c) {
  // The six slots are named one by one instead of being run through as a range, so their numbers
  // need not be consecutive. The listing gets 18 numbers, nine to a line. The summary gets the six
  // values above their six deviations.
  const bool listing = L.listing;
  const bool summary = L.summary;
  const auto& v = c.Value;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {apar::Mr, apar::Mi, apar::HChi, apar::HPhi, apar::HThet, apar::Mphas}) Put_Triple(values, c, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    // This slot list and the one for the deviations must keep the same order, or a deviation would
    // stand under the wrong value.
    for (int s : {apar::Mr, apar::Mi, apar::HChi, apar::HPhi, apar::HThet, apar::Mphas}) values.emplace_back(v[s]);
    for (int s : {apar::Mr, apar::Mi, apar::HChi, apar::HPhi, apar::HThet, apar::Mphas})
      values.emplace_back(c.Sigma[s]);
    quellix::system::Write_Format_Unit(Summary_Unit, "(1X,A,6(1X,F9.4),/,9X,6(1X,F9.4))", values);
  }
}

// An atom's coefficients of basis vectors.
void Write_Basis_Atom(const Moment_Listing& L, const PCR_Atom_Type& atom, const Atom_Slot_Changes& c) {
  // All nine coefficient slots are written whatever N_Bas is, since the formats have a fixed
  // layout. The listing gets 30 numbers, three coefficients to a line and the phase on the last.
  const bool listing = L.listing;
  const bool summary = L.summary;
  const auto& v = c.Value;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s :
         {apar::C1, apar::C2, apar::C3, apar::C4, apar::C5, apar::C6, apar::C7, apar::C8, apar::C9, apar::Mphas})
      Put_Triple(values, c, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(3X,A,9F10.6,/,9X,9F10.6,/,9X,9F10.6,/,9X,9F10.6)", values);
  }
  if (summary) {
    values.clear();
    values.emplace_back(label);
    int count = 0;
    for (int s : {apar::C1, apar::C2, apar::C3, apar::C4, apar::C5, apar::C6, apar::C7, apar::C8, apar::C9}) {
      ++count;
      values.emplace_back("C");
      values.emplace_back(count);
      values.emplace_back("=");
      values.emplace_back(v[s]);
      values.emplace_back("(");
      // The bracket gives the deviation in units of the last printed decimal. The value has four
      // decimals, so the factor is 10000: a deviation of 0.00126 becomes 12.6 and prints as 13.
      values.emplace_back(Sigma_Digits(10000.0f * c.Sigma[s]));
      values.emplace_back(")");
    }
    values.emplace_back("Phase/2pi=");
    values.emplace_back(v[apar::Mphas]);
    values.emplace_back("(");
    values.emplace_back(Sigma_Digits(10000.0f * c.Sigma[apar::Mphas]));
    values.emplace_back(")");
    quellix::system::Write_Format_Unit(
        8,
        "(3X,A,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,9X,3(1X,A,I1,A,F9.4,A,I4,A),/,10X,A,F9.4,A,I4,A)",
        values);
  }
}

// An atom's moment in components along the cell axes, with its module.
void Write_Cartesian_Atom(const Moment_Listing& L, const PCR_Atom_Type& atom, const Atom_Slot_Changes& c,
                          bool imaginary) {
  // Prints the real components with their module, then the imaginary ones on a line of their own
  // when the record asks for them. The modules are not refined parameters: they are worked out
  // here from the components, and their deviations from the covariances of the refinement.
  const Moment_Cell& cell = L.cell;
  const bool listing = L.listing;
  const bool summary = L.summary;
  const bool rpa = L.rpa;
  const float ca = L.ca;
  const float cb = L.cb;
  const float cg = L.cg;
  const auto& v = c.Value;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  const Vec3f r{v[apar::Rx], v[apar::Ry], v[apar::Rz]};
  const float M = Module(cell, r);
  float sm = Module_Sigma(atom, v, apar::Rx, M, ca, cb, cg);
  // The module's deviation is printed as 10000·sm in a four-digit field, so large values are
  // replaced by 0.9999, which fills it. Thus 1.3 becomes 0.9999, and so does 0.95. The negated
  // comparison also catches a NaN, and the test on M keeps a zero moment from showing a deviation
  // of 0. The replaced value goes to all three files.
  if (!(sm <= 0.9f) || M == 0.0f) sm = 0.9999f;
  const auto& sg = c.Sigma;
  if (summary) {
    // The components have three decimals and take the factor 1000, while the module and phase have
    // four and take 10000. A component deviation of 0.012 thus reads (12). Changing the decimals
    // of a field means changing its factor too.
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F7.3,'(',I3,')',1X),2X,2(F7.4,'(',I4,')',3X))", label, v[apar::Rx],
                         Saturated_Int(1000.0f * sg[apar::Rx]), v[apar::Ry], Saturated_Int(1000.0f * sg[apar::Ry]),
                         v[apar::Rz], Saturated_Int(1000.0f * sg[apar::Rz]), M, Saturated_Int(10000.0f * sm),
                         v[apar::Mphas], Saturated_Int(10000.0f * sg[apar::Mphas]));
  }
  // Results come in pairs of lines: a tagged line with the values, then a SIGM line with the
  // deviations in the same order. The second line has no label, so the two must stay together.
  if (rpa) {
    Write_Format_To_Unit(Rpa_Unit, "(A,A,5F10.5)", "MOMR ", label, v[apar::Rx], v[apar::Ry], v[apar::Rz], M,
                         v[apar::Mphas]);
    Write_Format_To_Unit(Rpa_Unit, "(A,5F10.5)", "SIGM     ", sg[apar::Rx], sg[apar::Ry], sg[apar::Rz], sm,
                         sg[apar::Mphas]);
  }
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {apar::Rx, apar::Ry, apar::Rz}) Put_Triple(values, c, s);
    values.emplace_back(M);
    values.emplace_back(sm);
    Put_Triple(values, c, apar::Mphas);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,2X,3(3F7.3,1X),2(F8.4,1X),3F7.4)", values);
  }
  if (imaginary) {
    const Vec3f im{v[apar::Ix], v[apar::Iy], v[apar::Iz]};
    const float MI = Module(cell, im);
    // A vanishing imaginary part gets the deviation 0 and skips the propagation, where the
    // division by MI would blow up. The 0.9999 replacement of the real part is not applied here.
    const float smi = MI >= 1.0e-12f ? Module_Sigma(atom, v, apar::Ix, MI, ca, cb, cg) : 0.0f;
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(6X,3(F7.3,'(',I3,')',1X),2X,F7.4,'(',I4,')',A)", v[apar::Ix],
                           Saturated_Int(1000.0f * sg[apar::Ix]), v[apar::Iy], Saturated_Int(1000.0f * sg[apar::Iy]),
                           v[apar::Iz], Saturated_Int(1000.0f * sg[apar::Iz]), MI, Saturated_Int(10000.0f * smi),
                           "-> Imag. components");
    }
    if (rpa) {
      Write_Format_To_Unit(Rpa_Unit, "(A,A,4F10.5)", "MOMI ", label, v[apar::Ix], v[apar::Iy], v[apar::Iz], MI);
      Write_Format_To_Unit(Rpa_Unit, "(A,4F10.5)", "SIGM     ", sg[apar::Ix], sg[apar::Iy], sg[apar::Iz], smi);
    }
    if (listing) {
      values.clear();
      for (int s : {apar::Ix, apar::Iy, apar::Iz}) Put_Triple(values, c, s);
      values.emplace_back(MI);
      values.emplace_back(smi);
      // The phase belongs to the whole atom, so the imaginary line repeats the triple of the real
      // line.
      Put_Triple(values, c, apar::Mphas);
      values.emplace_back("-> Imaginary components");
      quellix::system::Write_Format_Unit(Listing_Unit, "(9X,3(3F7.3,1X),2(F8.4,1X),3F7.4,A)", values);
    }
  }
}

// An atom's moment in spherical form, with its components along the cell axes.
void Write_Spherical_Atom(const Moment_Listing& L, const PCR_Atom_Type& atom, const Atom_Slot_Changes& c,
                          bool imaginary) {
  // Prints the refined module and angles as the record holds them, and derives the components
  // along the cell axes for the summary. Deviations of the module, the angles and the components
  // appear in full in the brackets, 0.012 and not 12. The phase keeps the form of last-digit
  // units.
  const Moment_Cell& cell = L.cell;
  const bool listing = L.listing;
  const bool summary = L.summary;
  const bool rpa = L.rpa;
  const auto& v = c.Value;
  const std::string label = Fit_Text(atom.Atom, 6);
  auto& values = quellix::system::detail::Value_Scratch();
  const auto& sg = c.Sigma;
  if (listing) {
    values.clear();
    values.emplace_back(label);
    for (int s : {apar::Rmom, apar::RPhi, apar::RThet, apar::Mphas}) Put_Triple(values, c, s);
    quellix::system::Write_Format_Unit(Listing_Unit, "(1X,A,2X,3(3F8.3,1X),3F7.4)", values);
  }
  if (summary) {
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X),2X,F7.4,'(',I4,')')", label, v[apar::Rmom],
                         sg[apar::Rmom], v[apar::RPhi], sg[apar::RPhi], v[apar::RThet], sg[apar::RThet], v[apar::Mphas],
                         Saturated_Int(10000.0f * sg[apar::Mphas]));
  }
  if (rpa) {
    Write_Format_To_Unit(Rpa_Unit, "(A,A,4F10.5)", "SPHR ", label, v[apar::Rmom], v[apar::RPhi], v[apar::RThet],
                         v[apar::Mphas]);
    Write_Format_To_Unit(Rpa_Unit, "(A,4F10.5)", "SIGM     ", sg[apar::Rmom], sg[apar::RPhi], sg[apar::RThet],
                         sg[apar::Mphas]);
  }
  // The slot passed, Rmom here and Imon below, selects the real or the imaginary moment. The
  // results are printed in the summary alone, while the results file keeps the spherical values.
  Vec3f mc{}, smc{};
  Spherical_Moment_Components(cell, atom, v, apar::Rmom, Refined_Params, mc, smc);
  if (summary) {
    Write_Format_To_Unit(Summary_Unit, "(1X,A,1X,3(F8.3,'(',F6.3,')',1X))", "    ", mc[0], smc[0], mc[1], smc[1], mc[2],
                         smc[2]);
  }
  if (imaginary) {
    if (listing) {
      values.clear();
      for (int s : {apar::Imon, apar::IPhi, apar::IThet}) Put_Triple(values, c, s);
      values.emplace_back("-> Imaginary components");
      quellix::system::Write_Format_Unit(Listing_Unit, "(9X,3(3F8.3,1X),A)", values);
    }
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(8X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components')", v[apar::Imon],
                           sg[apar::Imon], v[apar::IPhi], sg[apar::IPhi], v[apar::IThet], sg[apar::IThet]);
    }
    if (rpa) {
      Write_Format_To_Unit(Rpa_Unit, "(A,A,3F10.5)", "SPHI ", label, v[apar::Imon], v[apar::IPhi], v[apar::IThet]);
      Write_Format_To_Unit(Rpa_Unit, "(A,3F10.5)", "SIGM     ", sg[apar::Imon], sg[apar::IPhi], sg[apar::IThet]);
    }
    Vec3f ic{}, sic{};
    Spherical_Moment_Components(cell, atom, v, apar::Imon, Refined_Params, ic, sic);
    if (summary) {
      Write_Format_To_Unit(Summary_Unit, "(6X,3(F8.3,'(',F6.3,')',1X),'-> Imag. components',/)", ic[0], sic[0], ic[1],
                           sic[1], ic[2], sic[2]);
    }
  }
}

// The atoms' refined moments, each listed in the phase's form.
void List_Atom_Moments(const Moment_Listing& L, int Nat, int first) {
  // Atoms are numbered from 1 within the phase, and first is the count of atoms before it: with
  // first = 10, the phase's third atom is number 13. The loop ends at the limit of the atom table
  // or of the record, whichever comes first.
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms || a > L.record.Atoms.Last()) break;
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    // Atoms of these two kinds get no line. List_Mode_Moments selects by a different test and
    // accepts just kinds 1 and 3.
    if (atom.N_t == 0 || atom.N_t == 2) continue;
    const Atom_Slot_Changes& c = L.record.Atoms[a].Moment;
    const bool imaginary = L.record.Atoms[a].Imaginary_Listed;
    // The order of the tests matters, as several can hold for one atom. The cone comes first, then
    // the helix, then basis coefficients, which also need Jbt to be plus or minus Jbt_Magnetic.
    // What is left is split by the spherical flag.
    if (L.conical) Write_Conical_Atom(L, atom, c, i);
    else if (L.ph.Hel == 2) Write_Helix_Atom(L, atom, c);
    else if (std::abs(L.jbt) == Jbt_Magnetic && L.basis) Write_Basis_Atom(L, atom, c);
    else if (L.spherical == 0) Write_Cartesian_Atom(L, atom, c, imaginary);
    else Write_Spherical_Atom(L, atom, c, imaginary);
  }
}

// Moments built from magnetic-mode amplitudes, as the shifts stored them.
void List_Mode_Moments(const Moment_Listing& L, int Nat, int first) {
  // The stored moments carry no atom number here and are matched by order alone. The store must
  // therefore have been filled in the same atom order and for the same kinds of atom, 1 and 3.
  const Moment_Cell& cell = L.cell;
  const std::vector<Stored_Moment>& store = *L.store;
  std::size_t next = 0;
  for (int i = 1; i <= Nat; ++i) {
    const int a = first + i;
    if (a < 1 || a > PCR_Max_Atoms) break;
    const PCR_Atom_Type& atom = PCR_Atoms[a];
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    // Kinds 1, 0, 3 take entry 0, nothing, and entry 1, since the counter advances for accepted
    // atoms only. If the store runs out, the list ends there.
    if (next >= store.size()) break;
    const Vec3f& M = store[next].M;
    const Vec3f& sigma = store[next].Sigma;
    ++next;
    const float module = Module(cell, M);
    // The deviation of the module is the plain root of the summed squares of the component
    // deviations, without covariances or cell angles, unlike Module_Sigma. Deviations (0.03, 0.04,
    // 0) give 0.05.
    const float smod = std::sqrt(sigma[0] * sigma[0] + sigma[1] * sigma[1] + sigma[2] * sigma[2]);
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if ((unit == 7 && !L.listing) || (unit == 8 && !L.summary)) continue;
      Write_Format_To_Unit(unit, "(1X,A,2X,3(2F8.4,1X),2(F8.4,1X))", Fit_Text(atom.Atom, 6), M[0], sigma[0], M[1],
                           sigma[1], M[2], sigma[2], module, smod);
    }
  }
}

// The soft moment restraints.
void Write_Moment_Restraints(const Moment_Listing& L) {
  // Prints nothing for a phase whose Mom is 0. The statistics must already have been gathered for
  // this phase, as they are just read here.
  const PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  const bool listing = L.listing;
  const bool summary = L.summary;
  if (ph.Mom != 0) {
    const Restraint_Statistics& st = Restraint_Results.Moment_Stats[phase];
    // The statistics hold a mean, so multiplying by the count restores the sum, which is then
    // scaled by the current chi-square. With 4 restraints, a mean of 0.5 and chi-square 2, SM is
    // 4; against a pattern sum of 400 the ratio is 0.01.
    const float sm = static_cast<float>(st.Count) * Run_Statistics.Chi2_Current * st.Mean_Weighted_Square;
    // Before a positive residual sum exists the ratio is given as 0, which avoids a division by
    // zero.
    const float ratio =
        Run_Statistics.Weighted_Residual_Total > 0.0f ? sm / Run_Statistics.Weighted_Residual_Total : 0.0f;
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if ((unit == 7 && !listing) || (unit == 8 && !summary)) continue;
      Write_Format_To_Unit(unit, "(/,A,/,A,I2,A,E12.3,4X,A,F12.5,/,A,E12.3,/,A,E12.3)",
                           " => Restraints(mag):", "         Sum{W(Mobs-Mcal)**2}/", st.Count, " =",
                           st.Mean_Weighted_Square, " SM/S2 =", ratio, "    SM=Chi2*Sum{W(Mobs-Mcal)**2} =", sm,
                           "    S2=     Sum{w(yobs-ycal)**2} =", Run_Statistics.Weighted_Residual_Total);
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
  // Runs for phases given with a Shubnikov group, and only when the summary is wanted. The lines
  // then go to both files, without a test of the listing switch.
  const PCR_Phase_Type& ph = L.ph;
  const int phase = L.phase;
  const Moment_Cell& cell = L.cell;
  const bool summary = L.summary;
  const std::vector<Stored_Moment>& store = *L.store;
  if (ph.Magnetic.Shubnikov_Input && summary) {
    const auto& ops = ph.Magnetic.Mag_Group.MSymop;
    Cell_Magnetisation out;
    if (!ops.empty()) {
      double t[3] = {0, 0, 0}, var[3] = {0, 0, 0};
      // Sums run in double precision and are narrowed to float at the end. Each stored atom first
      // gets its own matrix a over all operators, and only then are its moment and deviations
      // applied.
      for (const Stored_Moment& s : store) {
        double a[3][3] = {};
        for (const auto& op : ops)
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] += s.Weight * op.Rot[i][j];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) {
            t[i] += a[i][j] * s.M[j];
            // Squaring after the operators are summed lets copies cancel. For two operators with
            // Rot[2][2] of +1 and -1, a[2][2] is 0, so that component adds neither moment nor
            // error. With +1 twice and weight 0.5 it is 1, and a deviation of 0.1 stays 0.1. The
            // three components of an atom, and different atoms, are treated as independent.
            var[i] += std::pow(a[i][j] * s.Sigma[j], 2);
          }
      }
      for (int i = 0; i < 3; ++i) {
        out.M[i] = static_cast<float>(t[i]);
        out.Sigma[i] = static_cast<float>(std::sqrt(var[i]));
      }
      out.Module = Module(cell, out.M);
      // The deviation given for the module is the length of the vector of deviations in the cell's
      // metric, not a propagation along the direction of the moment.
      out.Module_Sigma = Module(cell, out.Sigma);
    }
    // Stored by phase number for use outside this function, and overwritten each time the block
    // runs. A group without operators stores and prints the default result.
    Magnetisation_Per_Cell[phase] = out;
    for (int unit : {Listing_Unit, Summary_Unit}) {
      Write_Format_To_Unit(unit, "(/,A)",
                           "                                            Ma  (sMa)        Mb  (sMb)        Mc  (sMc)");
    }
    for (int unit : {Listing_Unit, Summary_Unit}) {
      Write_Format_To_Unit(unit, "(A,3(F8.3,'(',F6.3,')',1X))", " => Vector Magnetization per unit cell:", out.M[0],
                           out.Sigma[0], out.M[1], out.Sigma[1], out.M[2], out.Sigma[2]);
    }
    for (int unit : {Listing_Unit, Summary_Unit}) {
      Write_Format_To_Unit(unit, "(A,F8.3,A,F6.3,A)", " => Module of Magnetization per unit cell:", out.Module, "(",
                           out.Module_Sigma, ")");
    }
  }
}

}  // namespace

// Gathers what the writers share, then prints in a fixed order: domains, column titles, atoms,
// restraints, magnetisation. The titles must directly precede the atom lines. The values come from
// the record of the cycle, the phase table supplies the kind of structure, and the stored moments
// must belong to the same cycle.
void List_Cycle_Moments(const Cycle_Shift_Record& record, int phase, bool listing, bool summary) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Phase_Shifts& out = record.Phase[phase];
  Moment_Listing L(ph, record);
  L.phase = phase;
  L.cell = Moment_Cell_Of(out.Cell);
  L.spherical = out.Spherical;
  L.listing = listing;
  L.summary = summary;
  // The results file follows the summary: with no summary it gets no moment lines, even when Rpa
  // is set.
  L.rpa = summary && PCR.Rpa > 0;
  L.jbt = ph.Jbt;
  L.conical = std::abs(L.jbt) == Jbt_Conical;
  L.helix = L.spherical == 1 && ph.Hel == 2;
  L.basis = ph.Isy == Isy_Basis_Functions;
  // Mode amplitudes need the negative sign of Jbt as well as the flag, whereas the conical test
  // above ignores the sign.
  L.modes = L.jbt == -Jbt_Magnetic && ph.Mag_Amp_Refined;
  L.ca = out.Cos_Alpha;
  L.cb = out.Cos_Beta;
  L.cg = out.Cos_Gamma;
  L.store = &Moment_Store[phase];

  Domain_Populations(ph, out, listing, summary);
  Write_Moment_Headers(L);
  // With refined mode amplitudes the moments are results and not parameters, so they come from the
  // store and have no shifts to list. Otherwise the record's slots are listed.
  if (!L.modes) List_Atom_Moments(L, ph.Nat, Atom_Offset(phase));
  else List_Mode_Moments(L, ph.Nat, Atom_Offset(phase));
  Write_Moment_Restraints(L);
  Write_Cell_Magnetisation(L);
}

}  // namespace tarnvale
