// The rigid-body set-up: groups from labels, frames, rotations, regenerated coordinates, TLS
// tensors, centres of mass, Z-matrix groups, Uij of free atoms and the listings.
#include "sfac/rigid_body_groups.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"
#include "math3d/rotations.h"
#include "math3d/symmetric_diagonalisation.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_lines.h"
#include "sfac/rigid_body_sf.h"
#include "sfac/sf_model.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;
namespace m3 = quellix::math3d;

namespace {

// Conversion factors: 2 pi squared turns mean-square displacements into betas, (180/pi) squared
// turns the L tensor from radians squared to degrees squared, and 180/pi does the same for the
// single angle in S. The tensors stay in radians inside the records; only the listings are scaled.
constexpr double Two_Pi_Squared = 19.739208802178716;
constexpr float L_To_Degrees2 = 3282.8064f;
constexpr float S_To_Degrees = 57.29578f;
constexpr int Listing = 7, Summary = 8;

// Set by the first Setup_TLS_Constraints and not cleared by Reset_Rigid_Body_Run, so the banner
// appears once per process, not once per run.
bool Banner_Written = false;

// Group numbers are 1-based and run on through the phases. The reference points into the shared
// state, so a change made through it is seen by every later step.
Rigid_Body_Group_Type& Group(int g) { return Rigid_Body_State.Rigid_Body_Groups[g]; }

Mat3f Mul(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
Vec3f Mul(const Mat3f& a, const Vec3f& v) {
  return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
          a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}
// Product with the transpose of a. For a rotation the transpose is the inverse, so this takes a
// vector back into the group frame without a matrix inversion.
Vec3f Mul_T(const Mat3f& a, const Vec3f& v) {
  return {a[0][0] * v[0] + a[1][0] * v[1] + a[2][0] * v[2], a[0][1] * v[0] + a[1][1] * v[1] + a[2][1] * v[2],
          a[0][2] * v[0] + a[1][2] * v[1] + a[2][2] * v[2]};
}
Vec3f Add(const Vec3f& a, const Vec3f& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Rotation about z for column vectors, angle in radians: Rz(pi/2) takes (1,0,0) to (0,1,0).
Mat3f Rz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat3f{{{c, -s, 0.0f}, {s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}
// Rotation about y with the sign that tips z towards x: Ry(pi/2) takes (0,0,1) to (1,0,0). Rz(phi)
// Ry(theta) therefore carries the group's z axis to the direction with polar angle theta and
// azimuth phi.
Mat3f Ry(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat3f{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}
// Element-by-element derivative of Rz by its angle, per radian. The constant 1 on the axis becomes
// 0, so the result is not a rotation and must not be inverted by transposing.
Mat3f dRz(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat3f{{{-s, -c, 0.0f}, {c, -s, 0.0f}, {0.0f, 0.0f, 0.0f}}};
}
Mat3f dRy(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return Mat3f{{{-s, 0.0f, c}, {0.0f, 0.0f, 0.0f}, {-c, 0.0f, -s}}};
}

Vec3f Position(const PCR_Atom_Type& a) { return {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]}; }

// Each record of a formatted text as a screen line, and the text to the listing.
template <class... Args>
void Screen_And_List(std::string_view format, const Args&... values) {
  // The text is formatted once here for the screen and again below for the listing, which takes
  // the format and values directly and so needs no splitting.
  const std::string text = sys::Write_Format(format, values...);
  std::size_t start = 0;
  while (true) {
    // Cuts at each newline. A text without one gives a single screen line, and a newline at the
    // very end gives a last empty line.
    const std::size_t end = text.find('\n', start);
    Write_Screen_Message(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  sys::Write_Format_To_Unit(Listing, format, values...);
}

// Callers rely on this not returning: they go on to use values that would be invalid after the
// failure they report.
[[noreturn]] void Stop(std::string_view text) {
  Show_Stop_Warning(text, 1);
  End_Program(1);
}

// The nearest integer (halves away from zero) and the two-digit code in the remainder; false
// when the remainder is half or more, which would change the integer part, and for a value no
// integer holds (both then 0).
bool Packed_Code(float value, int& whole, int& code) {
  whole = code = 0;
  // The negated comparison also catches NaN, for which every ordered comparison is false. The
  // limit keeps the rounded value inside the range of a 32-bit int.
  if (!(std::fabs(value) < 1.0e9f)) return false;
  whole = static_cast<int>(std::lround(value));
  // The remainder is taken in double so that the subtraction adds no further float error. 3.01
  // gives whole 3 and code 1, while -1.01 gives whole -1 and code -1, so the code carries the sign
  // of the value and callers that want a plain number take its absolute value.
  code = static_cast<int>(std::lround(100.0 * (static_cast<double>(value) - whole)));
  // 3.49 passes as 3 and 49, but 3.5 rounds to 4 while its truncation is 3, and is refused. The
  // second test lets through a whole number stored slightly low: 2.99999 truncates to 2 yet lies
  // within 1e-4 of 3.
  return static_cast<int>(std::trunc(value)) == whole || std::fabs(value - whole) < 1.0e-4f;
}

// The phase's cell in the rigid-body frame (x along a).
void Phase_Cell_Matrices(int pattern, int phase) {
  const auto& ph = SF_Data.Phases[phase];
  const auto& cell = ph.Cell[static_cast<std::size_t>(pattern >= 1 && pattern <= SF_Max_Patterns ? pattern : 1)];
  Mat3f m{};
  quellix::metrics::Get_Cr_Orth_Cel(cell.Lengths, cell.Angles, m, "A");
  Rigid_Body_State.RB_Cr_Orth[phase] = m;
  // Inverse of the upper triangular matrix.
  Mat3f o{};
  // Closed-form inverse: with x along a the matrix is upper triangular, so the diagonal is
  // inverted directly and only three terms above it remain. The lower elements stay at the zeros
  // of the initialisation, and the diagonal of m must be non-zero.
  o[0][0] = 1.0f / m[0][0];
  o[1][1] = 1.0f / m[1][1];
  o[2][2] = 1.0f / m[2][2];
  o[0][1] = -m[0][1] / (m[0][0] * m[1][1]);
  o[1][2] = -m[1][2] / (m[1][1] * m[2][2]);
  o[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / (m[0][0] * m[1][1] * m[2][2]);
  Rigid_Body_State.RB_Orth_Cr[phase] = o;
}

// Group atoms whose label tail does not read, or that precede their group's first atom.
void Form_Label(int a, int i, int phase, int g0, int g) {
  std::string prefix;
  int number = 0;
  if (!Read_Number_Field(PCR_Atoms[a].Atom, prefix, number)) {
    Write_Screen_Message(" => The label " + std::string(qs::Trim_Right(PCR_Atoms[a].Atom)) +
                         " has characters after its first digit that are not a group position");
    Stop("  Rigid-body label without a group position");
  }
  // Both set-ups take the role of an atom from these two entries: position 0 is a free atom, 1
  // opens a new group, and 2 or more joins the group opened last.
  Rigid_Body_State.Group_Label[a] = prefix;
  Rigid_Body_State.Group_Position[a] = number;
  // g still equals g0 while no group of this phase has been opened. Without this stop, such an
  // atom would be attached to the last group of an earlier phase, or to slot 0.
  if (number >= 2 && g <= g0) {
    Write_Screen_Message(" => The group atom " + std::string(qs::Trim_Right(PCR_Atoms[a].Atom)) + " of phase " +
                         std::to_string(phase) + " (atom " + std::to_string(i) +
                         ") comes before the first atom of its group");
    Stop("  A group atom comes before the first atom of its group");
  }
}

// The spherical internal coordinates of a group atom from positions 9-11 by its kind.
void Internal_Spherical(int a) {
  // Reads the three internal parameters and writes only Group_Spherical; the parameters themselves
  // keep the system they were given in, because the derivatives in
  // Get_Group_Atom_Derivative_Matrix are taken by them.
  PCR_Atom_Type& at = PCR_Atoms[a];
  const Vec3f q{at.Atom_Par[apar::Dm_In], at.Atom_Par[apar::TheIn], at.Atom_Par[apar::PhiIn]};
  Vec3f& s = Rigid_Body_State.Group_Spherical[a];
  switch (at.Mag) {
    case 1: m3::Cartesian_to_Spherical_Point(q, s[0], s[1], s[2]); break;
    case 2: {
      Vec3f c{};
      // The cylindrical triple is radius, azimuth, height. It goes through Cartesian because the
      // rest of the set-up works from one spherical form.
      m3::Cylindrical_to_Cartesian_Point(q[0], q[1], q[2], c);
      m3::Cartesian_to_Spherical_Point(c, s[0], s[1], s[2]);
      break;
    }
    // 0 spherical; 3, a distance and two angles, and a kind that names no system taken as
    // spherical too, as the searches place them (the previous values kept put the atoms of such a
    // group at its origin in the first cycle).
    default: s = q; break;
  }
}

// The satellite reference check of group g: ref_atom1 must be an atom of the reference group,
// which must come before the satellite; ref_atom2, when given, an atom of the phase.
void Check_Satellite(int g, int g0, int nat, int offset) {
  const Rigid_Body_Group_Type& gr = Group(g);
  // Rebuilds the group number of each atom by counting first atoms from g0, so the result is
  // comparable with Ref_Group, which is numbered over all phases. The labels are read afresh
  // because Group_Position is not yet filled for atoms later in the list.
  int count = g0, found = 0, count_at = 0;
  for (int j = 1; j <= nat; ++j) {
    const int a = offset + j;
    std::string prefix;
    int number = 0;
    (void)Read_Number_Field(PCR_Atoms[a].Atom, prefix, number);  // unreadable: number 0, no first atom
    if (number == 1) ++count;
    // Ref_Atom1 is a number in the whole atom list, not within the phase. Requiring number >= 1
    // rejects a free atom that merely stands after the atoms of the reference group.
    if (a == gr.Ref_Atom1 && count == gr.Ref_Group && number >= 1) {
      found = a;
      count_at = count;
      break;
    }
  }
  if (found == 0) {
    Write_Screen_Message(sys::Write_Format("(a,i2,a)", " => The satellite group No", g, " has not a reference group"));
    Write_Screen_Message("   or the reference group is not correct");
    Stop(" Satellite group without ref. group");
  }
  // The satellite takes its origin, and perhaps its angles, from the reference group. Groups are
  // built in list order, so only an earlier group has these values ready.
  if (count_at >= g) Stop("Put Main Group before its satellites");
  if (gr.Ref_Atom2 != 0 && (gr.Ref_Atom2 <= offset || gr.Ref_Atom2 > offset + nat)) {
    Write_Screen_Message(sys::Write_Format("(a,i2,a,i4,a)", " => The satellite group No", g, " names atom ",
                                           gr.Ref_Atom2,
                                           " as second reference atom, which is not an atom of the phase"));
    Stop(" Satellite group with a wrong second reference atom");
  }
}

// The frame of satellite group g from its reference atoms (P16 of its first atom a).
void Satellite_Frame(Rigid_Body_Group_Type& gr, int a, int phase) {
  auto& p = PCR_Atoms[a].Atom_Par;
  // The first reference atom has already been regenerated in this pass, since Check_Satellite
  // requires its group to come earlier. Its position becomes the origin of the satellite and is
  // written back into the parameters.
  const Vec3f r1 = Position(PCR_Atoms[gr.Ref_Atom1]);
  p[apar::X_RGB] = r1[0], p[apar::Y_RGB] = r1[1], p[apar::Z_RGB] = r1[2];
  gr.Ref_Pos1 = r1;
  // Without a second reference atom the satellite is oriented like its reference group. With one,
  // its z axis points from the second reference atom to the first, and theta and phi are the
  // spherical angles of that Cartesian vector; its length is not used.
  if (gr.Ref_Atom2 == 0) {
    gr.Theta = Group(gr.Ref_Group).Theta;
    gr.Phi = Group(gr.Ref_Group).Phi;
  } else {
    gr.Ref_Pos2 = Position(PCR_Atoms[gr.Ref_Atom2]);
    const Vec3f d = Mul(Rigid_Body_State.RB_Cr_Orth[phase], Sub(gr.Ref_Pos1, gr.Ref_Pos2));
    float r = 0.0f;
    m3::Cartesian_to_Spherical_Point(d, r, gr.Theta, gr.Phi);
  }
  p[apar::ThRGB] = gr.Theta;
  p[apar::PhRGB] = gr.Phi;
}

// Decodes P6 of the first atom of group g: option, IPG; common to both set-ups.
void Start_Group(Rigid_Body_Group_Type& gr, int a, int g) {
  PCR_Atom_Type& at = PCR_Atoms[a];
  auto& p = at.Atom_Par;
  // The sign of P6 only asks for a listing, so dropping it here silences the group listings
  // without changing the option.
  if (std::abs(PCR.Cry) >= 2) p[apar::P6] = std::fabs(p[apar::P6]);
  int option = 0, ipg = 0;
  if (!Packed_Code(p[apar::P6], option, ipg)) {
    // The value in full (a code of 1e30 is no row of stars) and the line it was read from.
    const bool fits = std::fabs(p[apar::P6]) < 1.0e4f;
    Write_Screen_Message(sys::Write_Format(fits ? "(a,i2,a,f8.3)" : "(a,i2,a,1x,g14.7)", " => Group No", g,
                                           " has a reference code of 50 or more in P6 =", p[apar::P6]));
    if (const int line = Line_Read_Into(p[apar::P6]); line > 0)
      Write_Screen_Message(sys::Write_Format("(a,i6,a)", " => Please check your input file at line: ", line, " !"));
    Stop(" The code after the option of P6 must lie between 0 and 49");
  }
  // Starts from a fresh record, because Mass and Centre are accumulated over the atoms and would
  // otherwise carry on from the previous set-up.
  gr = Rigid_Body_Group_Type{};
  gr.Label = Rigid_Body_State.Group_Label[a];
  gr.First_Atom = a;
  gr.Option = option;
  // The code has the sign of the option: P6 = -3.01 gives option -3 and code -1, and IPG becomes
  // 1.
  gr.IPG = std::abs(ipg);
  // Option 0 is treated as the standard option 1.
  if (gr.Option == 0) {
    gr.Option = 1;
    p[apar::P6] = 1.0f;
  }
}

void Satellite_References(Rigid_Body_Group_Type& gr, int a, int g) {
  // For a satellite the digits after the option name the reference group, not a centre-of-mass
  // request: P6 = 2.03 is option 2 attached to group 3. Likewise P16 = 12.07 means first reference
  // atom 12 and second 7, and P16 = 12 leaves the second at 0, meaning none.
  gr.Ref_Group = gr.IPG;
  int r1 = 0, r2 = 0;
  if (!Packed_Code(PCR_Atoms[a].Atom_Par[apar::P16], r1, r2)) {
    Write_Screen_Message(
        sys::Write_Format("(a,i2,a,f10.3)", " => The satellite group No", g,
                          " has a second reference atom of 50 or more in P16 =", PCR_Atoms[a].Atom_Par[apar::P16]));
    Stop(" The second reference atom of P16 must lie between 0 and 49");
  }
  gr.Ref_Atom1 = r1;
  gr.Ref_Atom2 = r2;
}

// Listing pieces of pass 2.
void List_TLS_Block(const Rigid_Body_Group_Type& gr, const Vec3f& cf) {
  const auto& T = gr.T;
  std::array<float, 6> L{};
  // Copies are scaled for printing, so the tensors in the group record stay in radians.
  for (int k = 0; k < 6; ++k) L[k] = gr.L[k] * L_To_Degrees2;
  std::array<float, 9> S{};
  for (int k = 0; k < 9; ++k) S[k] = gr.S[k] * S_To_Degrees;
  // S order: 11 22 33 12 13 23 21 31 32.
  sys::Write_Format_To_Unit(Listing, "(2a,3f6.3)", " ==> TLS option: coord. ", "of centre of mass:", cf[0], cf[1],
                            cf[2]);
  // T and L are symmetric and print only their upper triangle, S prints in full. The three tensors
  // stand side by side, so the values must be passed row by row across all of them: the second row
  // is T22 T23, L22 L23, S21 S22 S23.
  const std::string fmt =
      "('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/, ' T= |       ',2(f6.4,' '),'| L= |       ',"
      "2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/ '    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', "
      "3(f6.4,' '),'|')";
  sys::Write_Format_To_Unit(Listing, fmt, T[0], T[3], T[4], L[0], L[3], L[4], S[0], S[3], S[4], T[1], T[5], L[1], L[5],
                            S[6], S[1], S[5], T[2], L[2], S[7], S[8], S[2]);
  Write_Screen_Message(
      sys::Write_Format("(2a,3f7.3)", " ==> TLS option: coord.", " of centre of mass:", cf[0], cf[1], cf[2]));
  Write_Screen_Message(
      sys::Write_Format("(1X,2X,'|',3(f6.4,1X),'|',1X,2X,'|', 3(f6.2,1X),'|',1X,2X,'|',3(f6.4,1X),'|')", T[0], T[3],
                        T[4], L[0], L[3], L[4], S[0], S[3], S[4]));
  Write_Screen_Message(
      sys::Write_Format("(1X,'T=|',7X,2(f6.4,1X),'|',1X,'L=|',7X,2(f6.2,1X),'|',1X,'S=|',3(f6.4,1X),'|')", T[1], T[5],
                        L[1], L[5], S[6], S[1], S[5]));
  Write_Screen_Message(
      sys::Write_Format("(1X,2X,'|',14X,(f6.4,1X),'|',1X,2X,'|',14X,(f6.2,1X),'|',1X,2X,'|', 3(f6.4,1X),'|')", T[2],
                        L[2], S[7], S[8], S[2]));
}

void Zero_Distance(std::string_view l1, std::string_view l2) {
  Screen_And_List("(' **** The distance (',a,')-(',a,') is zero ****')", std::string(l1), std::string(l2));
}

// Describes a satellite atom by its distance to the first reference atom and, when there is a
// second one, the angle at the first. It uses Ref_Pos1 and Ref_Pos2 as Satellite_Frame stored
// them, and the differences are made Cartesian before any length is taken.
void List_Satellite_Atom(int phase, const Rigid_Body_Group_Type& gr, int a) {
  const Mat3f& m = Rigid_Body_State.RB_Cr_Orth[phase];
  const PCR_Atom_Type& at = PCR_Atoms[a];
  const auto& p = at.Atom_Par;
  const Vec3f x = Position(at);
  const int ga = Rigid_Body_State.Group_Position[a];
  const int g1 = Rigid_Body_State.Group_Position[gr.Ref_Atom1];
  const float rz = Rigid_Body_State.Group_Spherical[a][2];
  const std::string la = at.Atom, l1 = PCR_Atoms[gr.Ref_Atom1].Atom;
  const float pd = Length(Mul(m, Sub(gr.Ref_Pos1, x)));
  if (pd < 1.0e-6f) Zero_Distance(la, l1);
  const auto short_line = [&] {
    Screen_And_List("(1x,i2,3f6.3,f8.3,2(a,i2),2(a,f6.3))", ga, x[0], x[1], x[2], p[apar::Biso], " D(", ga, "-", g1,
                    ") :", pd, "                      RZ:", rz);
  };
  if (gr.Ref_Atom2 == 0) {
    short_line();
    return;
  }
  const std::string l2 = PCR_Atoms[gr.Ref_Atom2].Atom;
  const int g2 = Rigid_Body_State.Group_Position[gr.Ref_Atom2];
  const float q = Length(Mul(m, Sub(gr.Ref_Pos2, gr.Ref_Pos1)));
  if (q < 1.0e-6f) {
    Write_Screen_Message(" *** PB of distance in the main chain ***");
    Zero_Distance(l2, l1);
  }
  const float s = Length(Mul(m, Sub(gr.Ref_Pos2, x)));
  if (s < 1.0e-6f) Zero_Distance(la, l2);
  float angle = 0.0f;
  // The law of cosines divides by both distances, so a zero one leaves the angle at 0 and the
  // short line is printed instead.
  if (pd >= 1.0e-6f && q >= 1.0e-6f) {
    // With both distances 1.5 and 2.598 between the outer atoms, c = (2.25 + 2.25 - 6.75) / 4.5 =
    // -0.5, an angle of 120 degrees. The clamp on the next line matters for atoms on one line,
    // where rounding can push c just past 1 in size and acos would give NaN.
    float c = (pd * pd + q * q - s * s) / (2.0f * q * pd);
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    angle = std::acos(c) * 57.29578f;
  }
  if (std::fabs(angle) > 1.0e-7f)
    Screen_And_List("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,' RZ:',f6.3)", ga,
                    x[0], x[1], x[2], p[apar::Biso], ga, g1, pd, ga, g1, g2, angle, rz);
  else short_line();
}

// Uij of a free atom into betas, once; false when the switch is neither 0 nor 1.
void Convert_Free_Atom(int phase, int a) {
  auto& p = PCR_Atoms[a].Atom_Par;
  // Summing over the index range relies on the six betas being consecutive entries from bet11 to
  // bet23. An atom with all six at zero has nothing to convert or list, and returns with its
  // switch untouched.
  float sum = 0.0f;
  for (int k = apar::bet11; k <= apar::bet23; ++k) sum += std::fabs(p[k]);
  if (sum < 1.0e-7f) return;
  const int u = static_cast<int>(std::lround(p[apar::Free_Uij]));
  bool converted = false;
  if (u == 1) {
    const Mat3f U{{{p[apar::bet11], p[apar::bet12], p[apar::bet13]},
                   {p[apar::bet12], p[apar::bet22], p[apar::bet23]},
                   {p[apar::bet13], p[apar::bet23], p[apar::bet33]}}};
    const Mat3f& o = Rigid_Body_State.RB_Orth_Cr[phase];
    Mat3f ot{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) ot[i][j] = o[j][i];
    // The U values are taken in the Cartesian frame, so beta = 2 pi^2 O U O^T with O the
    // Cartesian-to-fractional matrix. In a cubic cell of edge 10, O is 0.1 on the diagonal, and
    // U11 = 0.01 gives beta11 = 19.739 x 0.1 x 0.01 x 0.1 = 0.00197.
    const Mat3f b = Mul(o, Mul(U, ot));
    const auto scaled = [&](float v) { return static_cast<float>(Two_Pi_Squared * v); };
    p[apar::bet11] = scaled(b[0][0]), p[apar::bet22] = scaled(b[1][1]), p[apar::bet33] = scaled(b[2][2]);
    p[apar::bet12] = scaled(b[0][1]), p[apar::bet13] = scaled(b[0][2]), p[apar::bet23] = scaled(b[1][2]);
    PCR.Dum = 1;
    converted = true;
  } else if (u != 0) {
    Write_Screen_Message("Error in converting atomic temperature factors");
    Stop("Parameter xl(iat,15) is 1 (Uij)");
  }
  // The values now are betas and overwrite the Uij in the same places. Clearing the switch keeps
  // the next cycle from applying the factor a second time.
  p[apar::Free_Uij] = 0.0f;
  if (p[apar::Free_List_Betas] < 0.0f) {
    if (converted) Screen_And_List("(3a)", "==> Converting ", "Uij", " factors into Betaij factors");
    Screen_And_List("(a,6f10.5)", " Betaij: ", p[apar::bet11], p[apar::bet22], p[apar::bet33], p[apar::bet12],
                    p[apar::bet13], p[apar::bet23]);
  }
}

void Write_Banner() {
  Write_Screen_Message(" ");
  Write_Screen_Message(sys::Write_Format("(8x,a)", "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)"));
  Write_Screen_Message(" ");
  Write_Screen_Message("    ========================================================================");
  sys::Write_Format_To_Unit(Listing, "(/,8x,a,/,/,4x,a,/)",
                            "Rigid-body-constraints / TLS option  Version 2.0 (January 2005)", std::string(72, '='));
}

}  // namespace

// Splits a label at its first digit. The prefix is at most two characters and the number is read
// from all that follows: "CP12" gives "CP" and 12, "Phen3" gives "Ph" and 3. A label without
// digits succeeds with number 0, which makes the atom free; a tail that does not read as a number
// returns false, also with number 0.
bool Read_Number_Field(std::string_view text, std::string& prefix, int& number) {
  const int n = qs::Len_Trim(text);
  int i = 0;
  while (i < n && !(text[i] >= '0' && text[i] <= '9')) ++i;
  number = 0;
  if (i == n) {
    prefix = qs::Fit_Text(text.substr(0, std::min<std::size_t>(2, text.size())), 2);
    return true;
  }
  prefix = qs::Fit_Text(text.substr(0, std::min(i, 2)), 2);
  const std::string tail(text.substr(i, n - i));
  if (sys::Read_List(tail, number) == 0) return true;
  number = 0;
  return false;
}

// Changes the caller's symbol to two upper-case characters, the form in which it is compared with
// the table. When nothing matches, weight keeps its old value, so not_found must be tested before
// it is used.
void Get_Atomic_Weight(std::string& symbol, float& weight, int& not_found) {
  symbol = qs::Fit_Text(symbol, 2);
  for (char& c : symbol)
    if (c >= 'a') c = static_cast<char>(c - 32);
  for (const Atomic_Weight_Entry& e : Atomic_Weight_Table)
    if (symbol == e.Symbol) {
      weight = e.Weight;
      not_found = 0;
      return;
    }
  not_found = 1;
}

// The full rotation is Rz(phi) Ry(theta) Rz(chi), angles in radians. By the product rule each
// derivative matrix has just one factor replaced by its derivative. Call it after the three angles
// are final: nothing here notices a later change of them.
void Build_Group_Rotations(Rigid_Body_Group_Type& gr) {
  const Mat3f rz = Rz(gr.Phi), ry = Ry(gr.Theta), rc = Rz(gr.Chi);
  // Rot leaves chi out because the atom loop adds chi to the azimuth of each atom. Rot applied to
  // the atom at azimuth phi + chi gives the same point as Full_Rot applied to the atom at azimuth
  // phi.
  gr.Rot = Mul(rz, ry);
  gr.Rot_Chi = rc;
  gr.Full_Rot = Mul(gr.Rot, rc);
  gr.D_Rot_Theta = Mul(Mul(rz, dRy(gr.Theta)), rc);
  gr.D_Rot_Phi = Mul(Mul(dRz(gr.Phi), ry), rc);
  gr.D_Rot_Chi = Mul(gr.Rot, dRz(gr.Chi));
}

void Reset_Rigid_Body_Run() {
  RB_Last_Cycle = -1;
  Setup_Done_Flag.fill(0);
  // The set-ups raise the counts of later phases but do not lower them, so counts from an earlier
  // run would shift the group numbering of the next one unless cleared here.
  Rigid_Body_State.Phase_Group_Count.fill(0);
  Rigid_Body_State.Phase_Z_Group_Count.fill(0);
  // The units are closed before the flags are cleared, since the flags are the record of which
  // ones are open. With both flags false, the next set-up opens the orientation files again.
  for (int k = 1; k <= RB_Max_Phases; ++k)
    if (Rigid_Body_State.Orientation_File_Open[k]) sys::Close_Unit(Orientation_Unit(k));
  Rigid_Body_State.Orientation_File_Open.fill(false);
  Rigid_Body_State.Orientation_File_Written.fill(false);
}

namespace {

// Lists the groups of phase g0 + 1 .. g among its nat atoms after offset (with a heading when
// any group asks for its listing), their centres of mass and their atoms, and converts the free
// atoms.
void List_Groups_And_Convert_Free_Atoms(int phase, int nat, int offset, int g0, int g, bool header) {
  const Mat3f& O = Rigid_Body_State.RB_Orth_Cr[phase];
  if (header) {
    Write_Screen_Message(" ");
    Write_Screen_Message(sys::Write_Format("(a,i2)", "==========> Phase ", phase));
    sys::Write_Format_To_Unit(Listing, "(/,a,i2)", " ==========> Phase ", phase);
  }
  for (int gg = g0 + 1; gg <= g; ++gg) {
    const Rigid_Body_Group_Type& gr = Group(gg);
    if (std::abs(gr.Option) == 3 && gr.IPG == 1) {
      // Centre is a Cartesian vector from the group origin, so it is made fractional first and the
      // fractional origin added afterwards.
      const Vec3f cf = Add(Mul(O, gr.Centre), gr.Origin);
      sys::Write_Format_To_Unit(Listing, "(/,a,i2,a,f8.1,a)", " => Mass of RBG no.: ", gg, " is ", gr.Mass,
                                " atomic units");
      sys::Write_Format_To_Unit(Listing, "(a,3f9.4,/)", " => Fractional coordinates of the Center of Mass:", cf[0],
                                cf[1], cf[2]);
    }
  }
  int gl = g0;
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    PCR_Atom_Type& at = PCR_Atoms[a];
    const auto& p = at.Atom_Par;
    const int pos = Rigid_Body_State.Group_Position[a];
    if (pos == 0) {
      // For a free atom a negative P6 asks for its line in the listing. The conversion of its Uij
      // follows whether or not it is listed.
      if (p[apar::P6] < 0.0f)
        Screen_And_List("(1x,a,3f6.3,a,f6.3)", at.Atom, p[apar::X], p[apar::Y], p[apar::Z], "  Biso:", p[apar::Biso]);
      Convert_Free_Atom(phase, a);
      continue;
    }
    if (pos == 1) {
      // Finds the group through its first atom. gl then stays in force for the following atoms
      // with position 2 or more, until the next first atom.
      gl = g0;
      for (int gg = g0 + 1; gg <= g; ++gg)
        if (Group(gg).First_Atom == a) gl = gg;
      const Rigid_Body_Group_Type& gr = Group(gl);
      const int o = gr.Option;
      // Only negative options are listed: -1, -3 and -5 get the standard heading, -2 names its
      // reference atoms, and -4 prints nothing here.
      if (o == -1 || o == -3 || o == -5) {
        Write_Screen_Message(" ");
        Write_Screen_Message(
            sys::Write_Format("(1x,a,a2,a,i2)", "==> Standard option : rigid-body group ", gr.Label, " Nr ", gl));
        sys::Write_Format_To_Unit(Listing, "(/,a,a2,a,i2)", " ==> Standard option : rigid-body group ", gr.Label,
                                  " Nr ", gl);
        if (o == -3) Screen_And_List("(a)", " ==> Generating spherical coordinates");
      }
      if (o == -2) {
        // With no second reference atom the first is named twice, so slot 0 is not read.
        const std::string l1 = PCR_Atoms[gr.Ref_Atom1].Atom,
                          l2 = PCR_Atoms[gr.Ref_Atom2 != 0 ? gr.Ref_Atom2 : gr.Ref_Atom1].Atom;
        Screen_And_List("(a,a2,a,i2,a,a,a,a,a,i2)", " ==> Satellite group ", gr.Label, " Nr ", gl,
                        "  -> reference atoms : (", l1, ",", l2, ") of group Nr ", gr.Ref_Group);
      }
      if (o < 0 && o != -4)
        Screen_And_List("(a,a2,a,3f6.3,3(a,f6.3))", " ", gr.Label, " :", gr.Origin[0], gr.Origin[1], gr.Origin[2],
                        "    Theta :", gr.Theta, "  Phi :", gr.Phi, "  Chi :", gr.Chi);
      if (o == -5) {
        List_TLS_Block(gr, Add(Mul(O, gr.Centre), gr.Origin));
        List_TL_Diagonalization(gr.Label, gr.T, gr.L, gl, Listing, Summary, Run_Statistics.Current_Cycle, PCR.NCY);
      }
      if (o == -1 || o == -3 || o == -5) Screen_And_List("(a)", " Nr   X     Y     Z     Biso      D     Alpha     Rz");
    }
    const Rigid_Body_Group_Type& gr = Group(gl);
    if (gr.Option >= 0) continue;
    const int o = std::abs(gr.Option);
    const Vec3f& s = Rigid_Body_State.Group_Spherical[a];
    if (o == 1 || o == 3 || o == 5)
      Screen_And_List("(1x,i2,3f6.3,4f8.3)", pos, p[apar::X], p[apar::Y], p[apar::Z], p[apar::Biso], s[0], s[1], s[2]);
    else if (o == 2) List_Satellite_Atom(phase, gr, a);
  }
}

}  // namespace

// Works in two steps. The first walks the atoms in order: a first atom opens a group, decodes its
// option, fixes angles, origin and rotations, and every group atom except those of option 4 then
// gets internal coordinates, a Cartesian vector from the origin, and new fractional coordinates.
// The second lists the groups and converts free atoms. Phases should be set up in ascending order,
// since group numbers, Z-matrix slots and centre-of-mass sums build on what came before.
void Setup_TLS_Constraints(int pattern, int phase, int nat, int offset) {
  if (!Banner_Written) {
    Write_Banner();
    Banner_Written = true;
  }
  // Index just before the first TLS entry of a phase; every option 5 group takes the next 21
  // entries.
  Rigid_Body_State.TLS_Parameter_Base = 97;
  Setup_Done_Flag[phase] = 1;
  if (nat > RB_Max_Atoms) Stop(sys::Write_Format("(a,i3)", " Number of atoms greater than the maximum:", RB_Max_Atoms));
  Phase_Cell_Matrices(pattern, phase);
  const Mat3f& M = Rigid_Body_State.RB_Cr_Orth[phase];
  const Mat3f& O = Rigid_Body_State.RB_Orth_Cr[phase];
  PCR_Phase_Type& pcr_phase = PCR_Phases[phase];

  // Phase_Group_Count is a running total over the phases, so the entry of the previous phase is
  // the offset. Phase_Z_Group_Count holds each phase's own number, so those must be summed.
  const int g0 = phase > 1 ? Rigid_Body_State.Phase_Group_Count[phase - 1] : 0;
  int z0 = 0;
  for (int k = 1; k < phase; ++k) z0 += Rigid_Body_State.Phase_Z_Group_Count[k];
  int g = g0, z = z0, k0 = Rigid_Body_State.TLS_Parameter_Base;
  Rigid_Body_State.Phase_Z_Group_Count[phase] = 0;
  bool header = false;

  // Opened once per phase and run. If opening fails the flag stays false, and the next set-up
  // tries again.
  if (!Rigid_Body_State.Orientation_File_Open[phase] && !Rigid_Body_State.Orientation_File_Written[phase]) {
    const std::string name = std::string(qs::Trim_Right(Shell_Files.Names[1])) + std::to_string(phase) + ".ort";
    sys::Open_Options opts;
    opts.status = sys::File_Status::Unknown;
    opts.action = sys::File_Action::Write;
    Rigid_Body_State.Orientation_File_Open[phase] = sys::Open_Unit(Orientation_Unit(phase), name, opts) == 0;
  }

  // Pass 1.
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    PCR_Atom_Type& at = PCR_Atoms[a];
    auto& p = at.Atom_Par;
    Form_Label(a, i, phase, g0, g);
    const int pos = Rigid_Body_State.Group_Position[a];
    // Cleared for all atoms first, so those outside a centre-of-mass group do not keep entries
    // from an earlier set-up.
    Rigid_Body_State.RB_Atom_Weight[a] = 0.0f;
    Rigid_Body_State.RB_Atom_Centre_Group[a] = 0;
    if (pos == 0) {
      Rigid_Body_State.Group_Cartesian[a] = Mul(M, Position(at));
      continue;
    }
    if (pos == 1) {
      ++g;
      if (g > RB_Max_Groups)
        Stop(sys::Write_Format("(a,i3)", "  Number of groups greater than maximum: ", RB_Max_Groups));
      Rigid_Body_Group_Type& gr = Group(g);
      Start_Group(gr, a, g);
      if (gr.Option < 0) header = true;
      if (gr.Option < -5 || gr.Option > 5) {
        Write_Screen_Message(sys::Write_Format("(a,i2,a)", " => Group No", g, " unknown option"));
        Stop(" abs(P6) must be equal to: 1, 2, 3, 4 OR 5");
      }
      switch (std::abs(gr.Option)) {
        case 1: gr.Theta = p[apar::ThRGB], gr.Phi = p[apar::PhRGB], gr.Chi = p[apar::ChRGB]; break;
        case 5:
          gr.Theta = p[apar::ThRGB], gr.Phi = p[apar::PhRGB], gr.Chi = p[apar::ChRGB];
          // Tested before reading, because the group reads up to entry k0 + 21.
          if (k0 >= 1780) {
            Write_Screen_Message("==> Dimension of MPAR = " + std::to_string(RB_Max_PAR) +
                                 " too low ! Dimension required : " + std::to_string(k0 + 21));
            Stop("Dimension out of range with TLS option");
          }
          // With k0 = 97 the first TLS group reads T from 98 to 103, L from 104 to 109 and S from
          // 110 to 118; the next group starts after 118. T and L are stored in the order 11 22 33
          // 12 13 23.
          for (int k = 0; k < 6; ++k) {
            gr.T[k] = pcr_phase.PAR(k0 + 1 + k, pattern);
            gr.L[k] = pcr_phase.PAR(k0 + 7 + k, pattern);
          }
          gr.S[0] = pcr_phase.PAR(k0 + 13, pattern);
          gr.S[2] = pcr_phase.PAR(k0 + 15, pattern);
          // The trace of S cannot be determined from diffraction data, so it is held at zero: S22
          // follows from S11 and S33. With S11 = 0.002 and S33 = 0.001, S22 is -0.003. It is
          // written back so that the parameter list agrees with the tensor in use.
          gr.S[1] = -(gr.S[0] + gr.S[2]);
          pcr_phase.PAR(k0 + 14, pattern) = gr.S[1];
          for (int k = 3; k < 9; ++k) gr.S[k] = pcr_phase.PAR(k0 + 13 + k, pattern);
          gr.Tls = 1;
          gr.TLS_Base = k0;
          k0 += 21;
          break;
        case 4:
          gr.Theta = p[apar::ThRGB], gr.Phi = p[apar::PhRGB], gr.Chi = p[apar::ChRGB];
          ++z;
          // Records the first atom and a count of 0; the count grows below as each atom of the
          // group, this one included, is met.
          Rigid_Body_State.Z_Group_List[z] = {a, 0};
          gr.Z_Slot = z;
          ++Rigid_Body_State.Phase_Z_Group_Count[phase];
          break;
        case 3: {
          // The three points are the first atom's position, the triple in the internal-coordinate
          // places and the triple in the origin places. They must be read now, because the atom
          // step below overwrites the internal places with spherical coordinates.
          const Vec3f p0 = Position(at), p1{p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn]},
                      p2{p[apar::X_RGB], p[apar::Y_RGB], p[apar::Z_RGB]};
          Mat3f f{};
          // The geometry error is a shared state, so an error left by an earlier call must be
          // cleared before the test below means anything.
          quellix::geometry::Reset_Error_Geometry();
          quellix::geometry::Get_Frame_Angles_From_Points(p0, p1, p2, M, gr.Phi, gr.Theta, gr.Chi, &f);
          if (quellix::geometry::Err_Geometry) {
            Write_Screen_Message(sys::Write_Format("(a,i2,a)", " => The three points of group No", g,
                                                   " do not define a frame (coincident or on one line)"));
            Stop(" Option 3 needs three points that span a plane");
          }
          gr.Frame = f;
          p[apar::ThRGB] = gr.Theta, p[apar::PhRGB] = gr.Phi, p[apar::ChRGB] = gr.Chi;
          // From the next set-up on the group counts as option 1, using the angles just stored and
          // the spherical coordinates written below; only the listing sign is kept. The record
          // still says option 3, so the remaining atoms of this pass are also converted from their
          // given positions.
          p[apar::P6] = p[apar::P6] >= 0.0f ? 1.0f : -1.0f;
          break;
        }
        case 2:
          Satellite_References(gr, a, g);
          Check_Satellite(g, g0, nat, offset);
          Satellite_Frame(gr, a, phase);
          gr.Chi = p[apar::ChRGB];
          break;
        default: break;
      }
      Build_Group_Rotations(gr);
      if (std::abs(gr.Option) == 3) gr.Frame = gr.Full_Rot;  // the frame is the rotation of its angles
      // A satellite turns about its first reference atom; every other kind has its origin in its
      // own parameters.
      gr.Origin = std::abs(gr.Option) == 2 ? gr.Ref_Pos1 : Vec3f{p[apar::X_RGB], p[apar::Y_RGB], p[apar::Z_RGB]};
    }
    Rigid_Body_Group_Type& gr = Group(g);
    // Atoms join the group opened last, so this catches an atom of another group standing in
    // between as well as a mistyped prefix.
    if (Rigid_Body_State.Group_Label[a] != gr.Label) {
      Write_Screen_Message(" =>PB : Atoms in a group must have the same label i.e \"" + gr.Label + "\"");
      Stop("  Atoms in a group must have the same label");
    }
    const int option = std::abs(gr.Option);
    // Atoms of a Z-matrix group are only counted here; their coordinates are left as they are.
    if (option == 4) {
      ++Rigid_Body_State.Z_Group_List[z].Atom_Count;
      continue;
    }
    Vec3f& sph = Rigid_Body_State.Group_Spherical[a];
    if (option == 3) {
      const PCR_Atom_Type& first = PCR_Atoms[gr.First_Atom];
      // Runs opposite to the other options: the given fractional position becomes a Cartesian
      // vector from the origin and is turned back into the group frame, which yields the internal
      // coordinates.
      const Vec3f c = Mul(M, Sub(Position(at), Vec3f{first.Atom_Par[apar::X_RGB], first.Atom_Par[apar::Y_RGB],
                                                     first.Atom_Par[apar::Z_RGB]}));
      m3::Cartesian_to_Spherical_Point(Mul_T(gr.Frame, c), sph[0], sph[1], sph[2]);
      p[apar::Dm_In] = sph[0], p[apar::TheIn] = sph[1], p[apar::PhiIn] = sph[2];
      at.Mag = 0;  // the internal coordinates are spherical from now on
    } else {
      Internal_Spherical(a);
    }
    const float r = sph[0], th = sph[1], ph = sph[2];
    // For option 3 the frame already contains chi, so adding it to the azimuth would apply it
    // twice.
    const float chi = option == 3 ? 0.0f : gr.Chi;
    // With r = 1.5, theta = pi/2, phi = 0 and chi = pi/2 the vector is (0, 1.5, 0): chi turns the
    // atom about the group's own z axis before the group is oriented.
    const Vec3f v{r * std::sin(th) * std::cos(ph + chi), r * std::sin(th) * std::sin(ph + chi), r * std::cos(th)};
    Vec3f& gc = Rigid_Body_State.Group_Cartesian[a];
    gc = option == 3 ? Mul(gr.Frame, v) : Mul(gr.Rot, v);
    const Vec3f x = Add(Mul(O, gc), gr.Origin);
    p[apar::X] = x[0], p[apar::Y] = x[1], p[apar::Z] = x[2];
    // The mass of a satellite atom goes to its reference group, and whether it counts at all
    // depends on the IPG of that group, as its own IPG holds the reference number.
    const int concerned = option == 2 ? gr.Ref_Group : g;
    Rigid_Body_Group_Type& cg = Group(concerned);
    if (cg.IPG == 1) {
      std::string symbol = qs::Fit_Text(at.Typ, 2);
      float w = 0.0f;
      int missing = 0;
      Get_Atomic_Weight(symbol, w, missing);
      if (missing) {
        Write_Screen_Message(" => Undefined atom : " + at.Typ + " in centre of mass calculations");
        Stop(" Problem with IPG=1 option");
      }
      // A satellite atom counts at its place in the reference group's frame.
      const Vec3f place = option == 2 ? Add(gc, Rigid_Body_State.Group_Cartesian[gr.Ref_Atom1]) : gc;
      // Running weighted mean, complete after each atom. A weight of 12 at x = 0 followed by 16 at
      // x = 1.2 gives (0 x 12 + 1.2 x 16) / 28 = 0.686. Mass must be raised only after all three
      // components are done, since each of them uses the old value.
      for (int c = 0; c < 3; ++c) cg.Centre[c] = (cg.Centre[c] * cg.Mass + place[c] * w) / (cg.Mass + w);
      cg.Mass += w;
      Rigid_Body_State.RB_Atom_Weight[a] = w;
      Rigid_Body_State.RB_Atom_Centre_Group[a] = concerned;
    }
  }
  Rigid_Body_State.Phase_Group_Count[phase] = g;
  // Carries the total forward so that a later phase finds the right offset even if phases between
  // have no groups: with 3 groups in phase 1 and none in phase 2, phase 3 starts at group 4.
  for (int k = phase + 1; k <= RB_Max_Phases; ++k)
    if (Rigid_Body_State.Phase_Group_Count[k] < g) Rigid_Body_State.Phase_Group_Count[k] = g;

  List_Groups_And_Convert_Free_Atoms(phase, nat, offset, g0, g, header);
}

// A lighter form of the set-up: it forms and checks the groups and regenerates the atoms of
// options 1 and 2, using the cell of pattern 1. It reads no TLS parameters, sums no masses, lists
// no groups and leaves free atoms alone.
void Check_Rigid_Body_Groups(int phase, int nat, int offset) {
  Setup_Done_Flag[phase] = 1;
  if (nat > RB_Max_Atoms) Stop(sys::Write_Format("(a,i3)", " Number of atoms greater than the maximum:", RB_Max_Atoms));
  Phase_Cell_Matrices(1, phase);
  const Mat3f& O = Rigid_Body_State.RB_Orth_Cr[phase];
  const int g0 = phase > 1 ? Rigid_Body_State.Phase_Group_Count[phase - 1] : 0;
  int z = 0;
  for (int k = 1; k < phase; ++k) z += Rigid_Body_State.Phase_Z_Group_Count[k];
  Rigid_Body_State.Phase_Z_Group_Count[phase] = 0;
  int g = g0;
  for (int i = 1; i <= nat; ++i) {
    const int a = offset + i;
    PCR_Atom_Type& at = PCR_Atoms[a];
    auto& p = at.Atom_Par;
    Form_Label(a, i, phase, g0, g);
    const int pos = Rigid_Body_State.Group_Position[a];
    if (pos == 0) continue;
    if (pos == 1) {
      ++g;
      if (g > RB_Max_Groups)
        Stop(sys::Write_Format("(a,i3)", "  Number of groups greater than maximum: ", RB_Max_Groups));
      Rigid_Body_Group_Type& gr = Group(g);
      Start_Group(gr, a, g);
      gr.Theta = p[apar::ThRGB], gr.Phi = p[apar::PhRGB], gr.Chi = 0.0f;
      switch (std::abs(gr.Option)) {
        case 1: gr.Chi = p[apar::ChRGB]; break;
        case 2:
          Satellite_References(gr, a, g);
          Check_Satellite(g, g0, nat, offset);
          Satellite_Frame(gr, a, phase);
          break;
        case 4:
          ++z;
          Rigid_Body_State.Z_Group_List[z] = {a, 0};
          gr.Z_Slot = z;
          ++Rigid_Body_State.Phase_Z_Group_Count[phase];
          break;
        default: break;
      }
      // Only the rotations needed to place atoms are made. Full_Rot and the derivative matrices
      // are not filled here, so Get_Group_Atom_Derivative_Matrix needs Setup_TLS_Constraints to
      // have run since.
      gr.Rot = Mul(Rz(gr.Phi), Ry(gr.Theta));
      gr.Rot_Chi = Rz(gr.Chi);
      gr.Origin = std::abs(gr.Option) == 2 ? gr.Ref_Pos1 : Vec3f{p[apar::X_RGB], p[apar::Y_RGB], p[apar::Z_RGB]};
    }
    const Rigid_Body_Group_Type& gr = Group(g);
    if (Rigid_Body_State.Group_Label[a] != gr.Label) {
      Write_Screen_Message(" =>PB : Atoms in a group must have the same label i.e \"" + gr.Label + "\"");
      Stop("  Atoms in a group must have the same label");
    }
    const int option = std::abs(gr.Option);
    if (option == 4) {
      ++Rigid_Body_State.Z_Group_List[z].Atom_Count;
      continue;
    }
    // Options 3 and 5 keep the coordinates they came with in this check.
    if (option != 1 && option != 2) continue;
    Vec3f& s = Rigid_Body_State.Group_Spherical[a];
    if (at.Mag == 1 || at.Mag == 2) Internal_Spherical(a);
    else s = Vec3f{p[apar::Dm_In], p[apar::TheIn], p[apar::PhiIn]};
    const Vec3f v{s[0] * std::sin(s[1]) * std::cos(s[2] + gr.Chi), s[0] * std::sin(s[1]) * std::sin(s[2] + gr.Chi),
                  s[0] * std::cos(s[1])};
    const Vec3f x = Add(Mul(O, Mul(gr.Rot, v)), gr.Origin);
    p[apar::X] = x[0], p[apar::Y] = x[1], p[apar::Z] = x[2];
  }
  Rigid_Body_State.Phase_Group_Count[phase] = g;
  for (int k = phase + 1; k <= RB_Max_Phases; ++k)
    if (Rigid_Body_State.Phase_Group_Count[k] < g) Rigid_Body_State.Phase_Group_Count[k] = g;
}

// Lists eigenvalues and eigenvectors of T and L for one group. Output goes to unit each time and
// also to unit2 when value1 equals value2; the caller here passes the current cycle and the number
// of cycles, so the second copy belongs to the last one.
void List_TL_Diagonalization(std::string_view label, const std::array<float, 6>& t, const std::array<float, 6>& l,
                             int group, int unit, int unit2, int value1, int value2) {
  const bool last = value1 == value2;
  const auto block = [&](const std::array<float, 6>& v, float factor, std::string_view head, bool tl_line) {
    // Expands the order 11 22 33 12 13 23 into the full symmetric matrix. The positive factor
    // scales the eigenvalues to the printed units and leaves the directions as they are.
    const Mat3f m{{{factor * v[0], factor * v[3], factor * v[4]},
                   {factor * v[3], factor * v[1], factor * v[5]},
                   {factor * v[4], factor * v[5], factor * v[2]}}};
    Vec3f values{};
    Mat3f vectors{};
    m3::Diagonalize_Symmetric_Matrix3(m, values, vectors);
    const std::string h(qs::Trim_Right(head));
    sys::Write_Format_To_Unit(unit, "(a,i2,3a)", h, group, "(", std::string(label), ")");
    sys::Write_Format_To_Unit(unit, "(a)", "    Eigen Value ---->    Eigen vector(Orth. syst.)");
    if (last) {
      if (tl_line)
        sys::Write_Format_To_Unit(unit2, "(/,a,/)", " => TL-tensors of RBG defined for the refined phase(s) below:");
      sys::Write_Format_To_Unit(unit2, "(a,i2,3a)", h, group, "(", std::string(label), ")");
      sys::Write_Format_To_Unit(unit2, "(a)", "    Eigen Value ---->    Eigen vector(Orth. syst.)");
    }
    for (int k = 0; k < 3; ++k) {
      const std::string_view f = "(3x,f10.4,'   ----',3(1x,f10.5))";
      // Eigenvectors are the columns of the matrix, so eigenvalue k is printed with the elements
      // [0..2][k].
      sys::Write_Format_To_Unit(unit, f, values[k], vectors[0][k], vectors[1][k], vectors[2][k]);
      if (last) sys::Write_Format_To_Unit(unit2, f, values[k], vectors[0][k], vectors[1][k], vectors[2][k]);
    }
  };
  block(t, 100.0f, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", true);
  block(l, L_To_Degrees2, " => Diagonalization of L-tensor(degrees**2) of RBG no. ", false);
  if (last) sys::Write_Record(unit2, "");
}

// Derivatives of the atom's Cartesian vector from the group origin, by the six parameters that
// shape it. d[q + 6 j] belongs to parameter q and component j: q = 0, 1, 2 are theta, phi and chi,
// and 3, 4, 5 the three internal coordinates in the system of the atom. For example d[9] is the y
// component by the first internal coordinate.
void Get_Group_Atom_Derivative_Matrix(int g, int a, std::array<float, 18>& d) {
  static Mat3f G{};  // kept between calls for kinds it cannot build
  const Rigid_Body_Group_Type& gr = Group(g);
  const Vec3f& s = Rigid_Body_State.Group_Spherical[a];
  Vec3f v{};
  // The vector is built without chi, because the derivative matrices already contain the chi
  // rotation.
  m3::Spherical_to_Cartesian_Point(s[0], s[1], s[2], v);
  const Vec3f dt = Mul(gr.D_Rot_Theta, v), dp = Mul(gr.D_Rot_Phi, v), dc = Mul(gr.D_Rot_Chi, v);
  for (int j = 0; j < 3; ++j) {
    d[0 + 6 * j] = dt[j];
    d[1 + 6 * j] = dp[j];
    d[2 + 6 * j] = dc[j];
  }
  const PCR_Atom_Type& at = PCR_Atoms[a];
  const float r = s[0], th = s[1], ph = s[2];
  // Row k of G is the derivative of the group-frame vector by internal coordinate k, so it must
  // match the system the parameters are given in: distance and two angles, plain x y z, or radius,
  // azimuth and height.
  switch (at.Mag) {
    case 0:
      G = Mat3f{{{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)},
                 {r * std::cos(th) * std::cos(ph), r * std::cos(th) * std::sin(ph), -r * std::sin(th)},
                 {-r * std::sin(th) * std::sin(ph), r * std::sin(th) * std::cos(ph), 0.0f}}};
      break;
    case 1: G = Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; break;
    case 2: {
      // The cylindrical values are taken from the parameters, since Group_Spherical holds the same
      // point in converted form.
      const float rho = at.Atom_Par[apar::Dm_In], phi = at.Atom_Par[apar::TheIn];
      G = Mat3f{{{std::cos(phi), std::sin(phi), 0.0f}, {-rho * std::sin(phi), rho * std::cos(phi), 0.0f}, {0, 0, 1}}};
      break;
    }
    default: break;
  }
  // Chain rule: the group rotation does not depend on the internal coordinates, so it simply turns
  // each row of G into the Cartesian frame of the cell.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      d[3 + k + 6 * j] = gr.Full_Rot[j][0] * G[k][0] + gr.Full_Rot[j][1] * G[k][1] + gr.Full_Rot[j][2] * G[k][2];
}

}  // namespace tarnvale
