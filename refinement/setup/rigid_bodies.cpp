// Rigid-body listings, angle units and local frames.
#include "setup/rigid_bodies.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "metrics/frames.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_readers.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "setup/site_symmetry.h"
#include "base/run_arrays.h"
#include "strings/fixed_text.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// Factor from degrees to radians, used for the atoms' angles and for the limits and steps of their
// parameters. It is multiplied into the stored values in place, so a flag goes with each
// conversion (one for the phase, one for the parameter) to stop a second call from scaling the
// same number again.
constexpr float To_Radians = 0.017453292519943295f;

// Picks the atom that holds the values of its group: only on this atom are the three group angles
// taken as angles and the group origin scaled by the layer axis.
bool First_Of_Group(const PCR_Atom_Type& a) { return Check_Digit_One(a.Atom, 6); }

}  // namespace

// Tells whether slot k of the atom holds an angle. The conversion of the values and that of the
// limits both ask here, so a slot added to one is added to the other; a limit left in degrees
// would be compared with a value in radians.
bool Is_Rigid_Angle_Slot(const PCR_Atom_Type& a, int k) {
  // A free atom (a label without digits) holds no group angles.
  if (Check_No_Digits(a.Atom, 8)) return false;
  if (k == apar::ThRGB || k == apar::PhRGB || k == apar::ChRGB) return First_Of_Group(a);
  // Mag decides what the internal coordinates are: 0 and 3 have angles in both TheIn and PhiIn, 2
  // in TheIn only, so PhiIn stays unscaled there. With another value, such as 1, neither is an
  // angle.
  if (k == apar::TheIn) return a.Mag == 0 || a.Mag == 2 || a.Mag == 3;
  if (k == apar::PhiIn) return a.Mag == 0 || a.Mag == 3;
  return false;
}

// Marks the refined parameters that drive a rigid-body angle. The result is indexed by parameter
// number, so it has count + 1 entries and entry 0 stays false; a negative count gives that one
// entry alone. One angle slot is enough to mark a parameter: with count 12 and 7 in
// Atom_Aux[ThRGB] of a group's first atom, entry 7 becomes true.
std::vector<bool> Rigid_Angle_Parameters(int count) {
  std::vector<bool> angle(static_cast<std::size_t>(std::max(count, 0)) + 1, false);
  for (int k = 1; k <= std::clamp(PCR.Nph, 0, PCR_Max_Phases); ++k) {
    const PCR_Phase_Type& ph = PCR_Phases[k];
    if (std::abs(ph.Jbt) != Jbt_Rigid_Bodies) continue;
    const int offset = Atom_Offset(k);
    for (int i = 1; i <= ph.Nat && offset + i <= PCR_Max_Atoms; ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[offset + i];
      for (int slot : {apar::ThRGB, apar::PhRGB, apar::TheIn, apar::PhiIn, apar::ChRGB}) {
        const int np = static_cast<int>(a.Atom_Aux[slot]);
        // A slot whose number is 0 is not tied to a parameter, and a number above count would fall
        // outside the vector.
        if (np >= 1 && np <= count && Is_Rigid_Angle_Slot(a, slot)) angle[static_cast<std::size_t>(np)] = true;
      }
    }
  }
  return angle;
}

// Lists the atoms of phase k first and converts their angles afterwards, so that the first listing
// shows the degrees of the input. The order of the two loops matters for this.
void List_Rigid_Body_Atoms(int k) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  const int offset = Atom_Offset(k);
  List_Line(
      "(/,a,/,/,a,/,a,/,a,/,a,/,/,a,/,a,/)", " => Initial parameters ==>",
      " => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters",
      "    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB",
      "    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR",
      "     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY",
      " Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ",
      "                               P9       P10       P11       P12       P13       P14       P15       P16");
  for (int i = 1; i <= ph.Nat; ++i) {
    const int atom = offset + i;
    List_Site_Symmetry(k, atom);
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    const auto& p = a.Atom_Par;
    const auto& c = a.Atom_Codes;
    const std::string label = quellix::strings::Fit_Text(a.Atom, 6), typ = quellix::strings::Fit_Text(a.Typ, 4);
    const int mult = Setup_State.Site_Multiplicity[atom];
    // With Vek other than 0 the last two parameters, the angles Theta_RGB and Phi_RGB, are printed
    // with three decimals instead of five, which leaves room for values in degrees.
    List_Line(a.Vek == 0 ? "(1x,a,1x,a,12x,8f10.5,2i5)" : "(1x,a,1x,a,12x,6f10.5,2f10.3,2i5)", label, typ, p[apar::X],
              p[apar::Y], p[apar::Z], p[apar::Biso], p[apar::Occ], p[apar::P6], p[apar::ThRGB], p[apar::PhRGB], a.Spc,
              mult);
    List_Line("(17x,a,8f10.2)", "Codes: ", c[apar::X], c[apar::Y], c[apar::Z], c[apar::Biso], c[apar::Occ], c[apar::P6],
              c[apar::ThRGB], c[apar::PhRGB]);
    List_Line(a.Vek == 0 ? "(17x,a,8f10.5)" : "(17x,a,f10.5,2f10.3,3f10.5,2f10.3)", " P9--> ", p[apar::Dm_In],
              p[apar::TheIn], p[apar::PhiIn], p[apar::X_RGB], p[apar::Y_RGB], p[apar::Z_RGB], p[apar::ChRGB],
              p[apar::P16]);
    List_Line("(17x,a,7f10.2)", "Codes: ", c[apar::Dm_In], c[apar::TheIn], c[apar::PhiIn], c[apar::X_RGB],
              c[apar::Y_RGB], c[apar::Z_RGB], c[apar::ChRGB]);
  }
  // Degrees to radians, once: the writer turns back exactly these values while the flag is set.
  if (ph.Rigid_Angles_In_Radians) return;
  for (int i = 1; i <= ph.Nat; ++i) {
    PCR_Atom_Type& a = PCR_Atoms[offset + i];
    // Atoms with Vek below 1 keep their values as read, although the flag set below covers the
    // whole phase.
    if (a.Vek < 1) continue;
    auto& p = a.Atom_Par;
    for (int slot : {apar::ThRGB, apar::PhRGB, apar::TheIn, apar::PhiIn, apar::ChRGB})
      if (Is_Rigid_Angle_Slot(a, slot)) p[slot] *= To_Radians;
  }
  ph.Rigid_Angles_In_Radians = true;
}

// Brings the limits and steps of angular parameters to radians. Limits of -180 and 180 with a step
// of 5 become -3.1416, 3.1416 and 0.0873, while the listing still prints the degrees.
void Convert_Rigid_Angle_Limits() {
  // Every run compares the angles with their limits, and a search draws and moves them, in the
  // unit the structure factor takes them in; the limits lines give them in degrees.
  if (PCR.Nre < 1) return;
  Refined_Params_Type& rp = Refined_Params;
  if (!Exists(rp.VL_Ch) || !Exists(rp.NAMPAR)) return;
  int largest = 0;
  for (int t = 1; t <= PCR.Nre; ++t) largest = std::max(largest, rp.ILI[t]);
  // Parameter numbers beyond the end of VL_Ch have no flag to record a conversion, so they are
  // left out here and passed over in the loop below.
  largest = std::min(largest, rp.VL_Ch.Last());
  const std::vector<bool> angle = Rigid_Angle_Parameters(largest);
  const int cry = std::abs(PCR.Cry);
  const bool search = cry == Cry_Annealing || cry == Cry_Monte_Carlo;
  for (int t = 1; t <= PCR.Nre; ++t) {
    const int n = rp.ILI[t];
    // The limits are stored by parameter number n, the step by position t in the refined list;
    // VL_Ch[n] different from 0 means that the parameter has already been treated.
    if (n < 1 || n > largest || !angle[static_cast<std::size_t>(n)] || rp.VL_Ch[n] != 0) continue;
    // The listing gives them in degrees, as the limits lines and every other listing of the run.
    const float low = rp.VLIM1[n], high = rp.VLIM2[n], step = rp.DVX[t];
    rp.VLIM1[n] *= To_Radians;
    rp.VLIM2[n] *= To_Radians;
    rp.DVX[t] *= To_Radians;
    rp.VL_Ch[n] = 1;
    const std::string name(quellix::strings::Trim_Right(rp.NAMPAR[n]));
    List_Line("(15x,a)", "WARNING! (Angular parameters changed internally to radians: ");
    if (search) List_Line("(15x,a,a,3f10.4)", "Limits and step for Simulated Annealing: ", name, low, high, step);
    else List_Line("(15x,a,a,2f10.4)", "Limits for the refinement: ", name, low, high);
  }
}

// Turns the group origin along the layer axis from a length into a fraction of the cell edge: with
// axis 3, an edge of 12.5 and Z_RGB 2.5, the stored value becomes 0.2. The index relies on X_RGB,
// Y_RGB and Z_RGB being consecutive slots.
void Convert_Rigid_Body_Layer_Coordinates(int k) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  const int axis = ph.Layer_Axis;
  if (axis < 1 || axis > 3 || ph.Layer_Coordinates_Scaled) return;
  float length = ph.Cell_Pattern(axis, 1);
  if (!(length > 0.0f)) length = ph.Phase_Cell.Lengths[axis - 1];
  // Neither source gives a positive edge: the flag stays unset, so a later call can still do the
  // scaling.
  if (!(length > 0.0f)) return;
  const int offset = Atom_Offset(k);
  for (int i = 1; i <= ph.Nat; ++i) {
    PCR_Atom_Type& a = PCR_Atoms[offset + i];
    if (First_Of_Group(a)) a.Atom_Par[apar::X_RGB - 1 + axis] /= length;
  }
  ph.Layer_Coordinates_Scaled = true;
}

// Builds a local frame from a text of two axis numbers and four atom labels, such as "1 3 A1 A2 A1
// A3". The first axis runs from the first atom to the second; the second axis lies in the plane of
// the two bonds, on the side of the bond from the third atom to the fourth. R starts as the unit
// matrix and is filled only when every test has passed, so a false return leaves a usable
// rotation.
bool Calc_Local_Frame_Rotation(int k, std::string_view text, quellix::Mat3f& R) {
  R = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const PCR_Phase_Type& ph = PCR_Phases[k];
  std::vector<std::string> words(6);
  int count = 0;
  quellix::strings::Split_Into_Words(text, words, count);
  int ia = 0, ip = 0;
  bool ok = count >= 6 && quellix::system::Read_List(words[0], ia) == 0 &&
            quellix::system::Read_List(words[1], ip) == 0 && ia >= 1 && ia <= 3 && ip >= 1 && ip <= 3 && ia != ip;
  std::array<quellix::Vec3f, 4> pos{};
  if (ok) {
    const int offset = Atom_Offset(k);
    for (int j = 0; j < 4 && ok; ++j) {
      const std::string name = quellix::strings::Fit_Text(words[j + 2], 6);
      bool found = false;
      for (int i = 1; i <= ph.Nat && !found; ++i) {
        const PCR_Atom_Type& a = PCR_Atoms[offset + i];
        if (quellix::strings::Fit_Text(a.Atom, 6) != name) continue;
        pos[j] = {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
        found = true;
      }
      ok = found;  // an atom that is not in the phase gives no frame
    }
  }
  quellix::Vec3f e1{}, n{}, e2{};
  if (ok) {
    const auto& m = ph.Phase_Cell.Cr_Orth_cel;
    const auto Cartesian = [&](const quellix::Vec3f& f) {
      quellix::Vec3f c{};
      for (int i = 0; i < 3; ++i) c[i] = m[i][0] * f[0] + m[i][1] * f[1] + m[i][2] * f[2];
      return c;
    };
    const auto Norm = [](const quellix::Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    // Differences are taken between the coordinates as stored, without lattice translations, and
    // made Cartesian before any length or cross product, which would be wrong on fractional
    // components in a general cell.
    const quellix::Vec3f u = Cartesian({pos[1][0] - pos[0][0], pos[1][1] - pos[0][1], pos[1][2] - pos[0][2]});
    const quellix::Vec3f w = Cartesian({pos[3][0] - pos[2][0], pos[3][1] - pos[2][1], pos[3][2] - pos[2][2]});
    const float lu = Norm(u);
    ok = lu >= 1.0e-7f;
    if (ok) {
      e1 = {u[0] / lu, u[1] / lu, u[2] / lu};
      n = quellix::math3d::Cross_Product_Real(e1, w);
      // Since e1 has unit length, ln is the length of w times the sine of the angle between the
      // bonds. The limit relative to w therefore tests that angle, and a w of zero length fails as
      // well.
      const float ln = Norm(n);
      // Bonds along one line, within the rounding of single precision.
      ok = ln >= std::max(1.0e-7f, 1.0e-5f * Norm(w));
      if (ok) {
        n = {n[0] / ln, n[1] / ln, n[2] / ln};
        e2 = quellix::math3d::Cross_Product_Real(n, e1);
      }
    }
  }
  if (!ok) {
    List_Line("(/,a)", "  => WARNING! The given atom information cannot be used for calculating the rotation matrix");
    List_Line("(a,a,a,/)", "     The input line is:", quellix::strings::Trim_Right(text),
              " -> The rotation matrix is fixed to be the unit matrix");
    return false;
  }
  // The axis numbers add up to 6, so axes 1 and 3 leave 2.
  const int third = 6 - ia - ip;
  // Columns (Ia, Ip, k) in an odd order of the axes would make a left-handed frame: the normal
  // then points the other way, so that the frame stays a rotation.
  if ((ip - ia + 3) % 3 != 1) n = {-n[0], -n[1], -n[2]};
  for (int i = 0; i < 3; ++i) {
    R[i][ia - 1] = e1[i];
    R[i][ip - 1] = e2[i];
    R[i][third - 1] = n[i];
  }
  return true;
}

// Fills the rotation of the form-factor record of each multipole-type atom, from neighbouring
// atoms or from an axis and angle. The record is found by Spc, so atoms with the same Spc write
// the same one and the last of them stands. Cell and coordinates must be set beforehand.
void Set_Local_Axes_Rotations(int k) {
  const PCR_Phase_Type& ph = PCR_Phases[k];
  const int offset = Atom_Offset(k);
  for (int i = 1; i <= ph.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + i];
    const std::string key = quellix::strings::Fit_Text(a.Typ, 4);
    if (key != "MULT" && key != "DIPO" && key != "QUAD" && key != "HXAP" && key != "DISP") continue;
    if (a.Spc < 1 || a.Spc > Max_Form_Factor_Records) continue;
    Multipole_Record& r = Form_Factor_Records.Multipole_Records[a.Spc];
    // The atom listing of a nuclear-and-magnetic phase has already given the frame's source.
    const bool listed = std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic;
    if (r.Neighbour_Frame) {
      if (!listed)
        List_Line("(a,a)", " Local cartesian axes obtained from the following info: ",
                  quellix::strings::Trim_Right(r.Neighbour_Line));
      // A text that gives no frame is listed by the routine, and the unit frame stands.
      (void)Calc_Local_Frame_Rotation(k, r.Neighbour_Line, r.Rotation);
    } else {
      if (!listed) {
        List_Line("(a)", " Rotation to local cartesian axes: ");
        List_Line("(15x,a,f8.4,a,3f8.4)", " -> Angle: ", r.Local_Angle, "    -> Axis: ", r.Local_Axis[0],
                  r.Local_Axis[1], r.Local_Axis[2]);
      }
      // The angle enters with its sign reversed, while the listing shows it as stored.
      r.Rotation = quellix::metrics::Get_Axis_Rotation_Matrix(r.Local_Axis, -r.Local_Angle, &ph.Phase_Cell);
    }
    List_Line("(/,4a)", " => Rotation matrix to local cartesian axis for atom: ", quellix::strings::Fit_Text(a.Atom, 6),
              "  ", key);
    const auto& m = r.Rotation;
    // Written column by column: for a frame from neighbours, each printed row is one local axis in
    // Cartesian components.
    List_Line("(3(3f12.4,/))", m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
  }
}

}  // namespace tarnvale
