// The refinement's molecule record: storage, listing, Z-matrix conversions, connectivity and the
// molecules of Z-matrix rigid-body groups.
#include "sfac/refinement_molecules.h"

#include <cmath>

#include "geometry/basic_measures.h"
#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"
#include "math3d/rotations.h"
#include "molecules/zmatrix_geometry.h"
#include "model/pcr_phase_model.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/rigid_body_sf.h"
#include "sfac/sf_model.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

// Converts molecule records between Z-matrix, Cartesian and fractional coordinates and keeps the
// rigid-body groups of a phase up to date with them. Setup_Molecular_Rigid_Body drives the chain
// for each group: it fills a record from the atom parameters, converts a working copy, stores the
// group's coordinates and Jacobian, and writes fractional positions back to the atoms. Failures
// are passed through the shared Molecule_Error flag and message, which the whole-molecule
// conversions clear on entry, so a caller has to test them before the next conversion. Atom
// numbers in Connect start at 1 while the arrays start at 0, and the angles in a record are in
// degrees.
constexpr double Deg_Per_Rad = 57.29577951308232;

Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Norm(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
Vec3f Cross(const Vec3f& a, const Vec3f& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3f Mul(const Mat3f& a, const Vec3f& v) {
  return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2], a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
          a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}
// The vertex is the second argument, a: the angle lies between the directions from a to p and from
// a to b.
float Angle_At(const Vec3f& p, const Vec3f& a, const Vec3f& b) {
  return quellix::molecules::Angle_Between(Sub(p, a), Sub(b, a));
}

void Set_Molecule_Error(std::string text) {
  Molecule_Error = true;
  if (text.size() > 132) text.resize(132);
  Molecule_Error_Message = std::move(text);
}

}  // namespace

void Clear_Molecule_Error() {
  Molecule_Error = false;
  Molecule_Error_Message.clear();
}

// Empties the arrays and, for n > 0, allocates them again with blank labels and zero values. The
// name, centre, orientation and other scalars are kept. With n <= 0 N_Atoms also keeps its old
// value, which is why loops over atoms are bounded by the size of Coordinates as well.
void Deallocate_Molecule(Refinement_Molecule_Type& m, int n) {
  m.Atom_Label.clear(), m.Atom_Species.clear(), m.Coordinates.clear();
  m.Biso.clear(), m.Occ.clear(), m.Connect.clear();
  m.Arrays_Allocated = false;
  if (n <= 0) return;
  const std::size_t k = n;
  m.N_Atoms = n;
  m.Atom_Label.assign(k, std::string(6, ' '));
  m.Atom_Species.assign(k, std::string(4, ' '));
  m.Coordinates.assign(k, Vec3f{});
  m.Biso.assign(k, 0.0f);
  m.Occ.assign(k, 0.0f);
  m.Connect.assign(k, std::array<int, 3>{});
  m.Arrays_Allocated = true;
}

// Unlike Deallocate_Molecule alone, this also resets the scalar members to their defaults.
void Init_Molecule(Refinement_Molecule_Type& m, int n) {
  m = Refinement_Molecule_Type{};
  Deallocate_Molecule(m, n);
}

// Coor_Type, in either case, selects only the headings; the three coordinate columns are printed
// as stored, without conversion.
void Write_Molecule_Description(const Refinement_Molecule_Type& m, int unit) {
  const std::string name(qs::Trim_Right(m.Name));
  sys::Write_Format_To_Unit(unit, "(/,/,a,a)", " =>  MOLECULE of name :  ", name);
  const char t = m.Coor_Type;
  const char* kind = "UNKNOWN ";
  const char* header = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
  if (t == 'C' || t == 'c') {
    kind = "CARTESIAN COORDINATES";
    header = "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
  } else if (t == 'F' || t == 'f') {
    kind = "FRACTIONAL COORDINATES";
    header = "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
  } else if (t == 'S' || t == 's') {
    kind = "SPHERICAL COORDINATES";
    header = "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
  } else if (t == 'Z' || t == 'z') {
    kind = "Z-MATRIX";
    header = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
  }
  sys::Write_Format_To_Unit(unit, "(a)", std::string("            Type of Molecular description: ") + kind);
  sys::Write_Format_To_Unit(unit, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  sys::Write_Format_To_Unit(unit, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Xcentre[0],
                            m.Xcentre[1], m.Xcentre[2]);
  const auto rad = [](float v) { return static_cast<float>(static_cast<double>(v) * 0.017453292519943295); };
  sys::Write_Format_To_Unit(unit, "(a,3f11.5,a,3f9.5,a)", "   Orientation POLAR angles (PHI,THE,CHI): ", m.Orient[0],
                            m.Orient[1], m.Orient[2], " (radians:", rad(m.Orient[0]), rad(m.Orient[1]),
                            rad(m.Orient[2]), ")");
  // Each letter is tested at its own position, so "TLS" prints all three tensors while "ISO"
  // prints none, its S being in second place.
  const std::string th = qs::Fit_Text(m.Therm_Type, 3);
  if (th[0] == 'T')
    sys::Write_Format_To_Unit(unit, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_TLS[0], m.T_TLS[1],
                              m.T_TLS[2], m.T_TLS[3], m.T_TLS[4], m.T_TLS[5]);
  if (th[1] == 'L')
    sys::Write_Format_To_Unit(unit, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_TLS[0], m.L_TLS[1],
                              m.L_TLS[2], m.L_TLS[3], m.L_TLS[4], m.L_TLS[5]);
  if (th[2] == 'S') {
    const char* rows[3] = {"       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
                           "                            (S31,S32,S33): "};
    for (int i = 0; i < 3; ++i)
      sys::Write_Format_To_Unit(unit, "(a,3f11.5)", rows[i], m.S_TLS[i][0], m.S_TLS[i][1], m.S_TLS[i][2]);
  }
  sys::Write_Format_To_Unit(unit, "(T29,a)", header);
  Vec3f sum{};
  int counted = 0;
  // A record without allocated arrays lists no atoms, whatever N_Atoms says.
  const int n = m.Arrays_Allocated ? std::min<int>(m.N_Atoms, static_cast<int>(m.Coordinates.size())) : 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t k = i;
    const Vec3f& c = m.Coordinates[k];
    sys::Write_Format_To_Unit(unit, "(T29,a,2x,a,3f12.5,3i4,2f12.5)", qs::Fit_Text(m.Atom_Label[k], 6),
                              qs::Fit_Text(m.Atom_Species[k], 4), c[0], c[1], c[2], m.Connect[k][0], m.Connect[k][1],
                              m.Connect[k][2], m.Biso[k], m.Occ[k]);
    if (qs::Trim_Right(m.Atom_Species[k]) != "ZE") {
      for (int j = 0; j < 3; ++j) sum[j] += c[j];
      ++counted;
    }
  }
  // The centre of the atoms summed (the "ZE" markers left out); none summed: no line.
  if ((t == 'C' || t == 'c' || t == 'F' || t == 'f') && counted > 0) {
    for (int j = 0; j < 3; ++j) sum[j] /= static_cast<float>(counted);
    sys::Write_Format_To_Unit(unit, "(/,/,a,3f10.5)", "  => Geometrical centre of molecule ( " + name + " ):", sum[0],
                              sum[1], sum[2]);
  }
  sys::Write_Format_To_Unit(unit, "(/,a)", "  => Euler Matrix of molecule ( " + name + " ):");
  for (int i = 0; i < 3; ++i)
    sys::Write_Format_To_Unit(unit, "(T29,3f10.5)", m.Euler[i][0], m.Euler[i][1], m.Euler[i][2]);
}

// z is written only on success; on failure it keeps its old value and the shared error is set.
bool Cartesian_Atom_to_Zmatrix(Vec3f& z, const Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  Vec3f v{};
  if (!quellix::molecules::Calc_Zmatrix_Values(v, x, a, b, c)) {
    Set_Molecule_Error("Error in Cartesian_Atom_to_Zmatrix: the reference atoms coincide or lie on one line");
    return false;
  }
  // Torsions of -180 and 180 degrees are the same position; folding to +180 keeps rounding from
  // switching the sign of a planar atom.
  if (std::fabs(v[2] + 180.0f) <= 0.001f) v[2] = 180.0f;
  z = v;
  return true;
}

bool Zmatrix_Atom_to_Cartesian(const Vec3f& z, Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  if (!quellix::molecules::Place_Atom_By_Zmatrix(z, x, a, b, c)) {
    Set_Molecule_Error("Error in Zmatrix_Atom_to_Cartesian: the reference atoms coincide or lie on one line");
    return false;
  }
  return true;
}

// Builds the atoms in a fixed frame: atom 1 at the origin, atom 2 on the x axis, atom 3 in the xy
// plane, and each later atom from three atoms already placed. The work is done on a copy, so after
// a failure m is unchanged and its Coor_Type is not set to 'C'; Z_Jacobian relies on that.
void Molecule_Zmatrix_to_Cartesian(Refinement_Molecule_Type& m) {
  Clear_Molecule_Error();
  Refinement_Molecule_Type w = m;
  const int n = std::min<int>(m.N_Atoms, static_cast<int>(m.Coordinates.size()));
  auto& x = w.Coordinates;
  auto& cn = w.Connect;
  if (n >= 1) {
    x[0] = Vec3f{};
    cn[0] = {0, 0, 0};
  }
  if (n >= 2) {
    x[1] = Vec3f{m.Coordinates[1][0], 0.0f, 0.0f};
    cn[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const float d2 = m.Coordinates[1][0], d3 = m.Coordinates[2][0], a3 = m.Coordinates[2][1] * 0.017453292f;
    if (m.Connect[2][0] == 1) {
      cn[2] = {1, 2, 0};
      x[2] = Vec3f{d3 * std::cos(a3), d3 * std::sin(a3), 0.0f};
    } else {
      // The angle is at atom 2, so x is measured back from it. With d2 = 1.5, d3 = 1 and 120
      // degrees, x = 1.5 + 0.5 = 2 and y = 0.866. Any first reference other than 1 is taken as 2.
      cn[2] = {2, 1, 0};
      x[2] = Vec3f{d2 - d3 * std::cos(a3), d3 * std::sin(a3), 0.0f};
    }
    // With the first three atoms on one line they span no plane from which a torsion could be
    // measured.
    if (d2 <= 0.0f || std::fabs(x[2][1]) < 1.0e-6f) {
      Set_Molecule_Error("Error in Molecule_Zmatrix_to_Cartesian: the first three atoms lie on one line");
      return;
    }
  }
  for (int a = 3; a < n; ++a) {
    const auto& r = m.Connect[a];
    bool ok = true;
    // Index a is atom number a + 1, so r[k] <= a admits only atoms that already have a position in
    // x.
    for (int k = 0; k < 3; ++k) ok = ok && r[k] >= 1 && r[k] <= a;
    if (!ok || r[0] == r[1] || r[0] == r[2] || r[1] == r[2]) {
      Set_Molecule_Error("Error in Molecule_Zmatrix_to_Cartesian: wrong reference atoms for atom: " + m.Atom_Label[a]);
      return;
    }
    Vec3f p{};
    if (!Zmatrix_Atom_to_Cartesian(m.Coordinates[a], p, x[r[0] - 1], x[r[1] - 1], x[r[2] - 1])) {
      Molecule_Error_Message += " (atom " + std::string(qs::Trim_Right(m.Atom_Label[a])) + ")";
      return;
    }
    x[a] = p;
  }
  w.Coor_Type = 'C';
  m = std::move(w);
}

// Applies the Euler matrix first, then the change to crystal axes, then the centre. Coor_Type is
// not tested: the coordinates must be Cartesian on entry, and a second call would transform them
// again.
void Molecule_Cartesian_to_Fractional(Refinement_Molecule_Type& m, const quellix::metrics::Cell_Type& cell) {
  Clear_Molecule_Error();
  for (Vec3f& c : m.Coordinates) {
    const Vec3f f = Mul(cell.Orth_Cr_cel, Mul(m.Euler, c));
    c = Vec3f{f[0] + m.Xcentre[0], f[1] + m.Xcentre[1], f[2] + m.Xcentre[2]};
  }
  m.In_Crystal = true;
  m.Coor_Type = 'F';
}

// Chooses for each atom the three earlier atoms that define its distance, angle and torsion,
// preferring a bonded chain. For a chain 1-2-3-4, atom 4 gets 3 (nearest bonded), 2 (bonded to 3)
// and 1 (bonded to 2). Without a suitable bond it falls back to low-numbered atoms, so a reference
// is not necessarily bonded.
void Connectivity(Refinement_Molecule_Type& m, float dmin, float dmax) {
  const int n = std::min<int>(m.N_Atoms, static_cast<int>(m.Coordinates.size()));
  if (n <= 0) return;
  const std::size_t nn = n;
  std::vector<float> D(nn * nn, 0.0f);
  std::vector<int> B(nn * nn, 0);
  const auto at = [&](int i, int j) { return static_cast<std::size_t>((i - 1) + n * (j - 1)); };
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const float d = quellix::geometry::Calc_Distance_Polar(m.Coordinates[i - 1], m.Coordinates[j - 1]);
      const bool hh = qs::Trim_Right(m.Atom_Label[i - 1]) == "H" && qs::Trim_Right(m.Atom_Label[j - 1]) == "H";
      if (d >= dmin && d <= dmax && !hh) {
        D[at(i, j)] = D[at(j, i)] = d;
        // B holds the lower atom number of the pair, not a flag. Zero in D or B means no bond, and
        // pairs both labelled exactly H are left without one.
        B[at(i, j)] = B[at(j, i)] = i;
      }
    }
  // The smallest bond value B(x, c) > 0 over c < a that is none of the excluded numbers.
  const auto smallest = [&](int x, int a, int ex1, int ex2) {
    // Since B(x, c) is the smaller of x and c, excluding x itself leaves only the bonded
    // neighbours of x numbered below it.
    int best = 0;
    for (int c = 1; c < a; ++c) {
      const int v = B[at(x, c)];
      if (v > 0 && v != ex1 && v != ex2 && (best == 0 || v < best)) best = v;
    }
    return best;
  };
  bool error = false;
  for (int a = 1; a <= n; ++a) {
    int n1 = 0, n2 = 0, n3 = 0;
    if (a >= 2) {
      float dbest = 0.0f;
      for (int c = 1; c < a; ++c) {
        const float d = D[at(a, c)];
        // The strict comparison keeps the lower-numbered atom when two distances are equal.
        if (d > 0.0f && (n1 == 0 || d < dbest)) n1 = c, dbest = d;
      }
      if (n1 == 0) n1 = 1;
    }
    if (a >= 3) {
      n2 = smallest(n1, a, n1, -1);
      if (n2 == 0) n2 = smallest(a, a, n1, -1);
      // Atom 1 is the default second reference, or atom 2 when 1 is already taken; both precede
      // atom a, as a >= 3.
      if (n2 == 0) n2 = n1 != 1 ? 1 : 2;
    }
    if (a >= 4) {
      n3 = smallest(n2, a, n1, n2);
      if (n3 == 0) n3 = smallest(n1, a, n1, n2);
      if (n3 == 0) n3 = smallest(a, a, n1, n2);
      // With a >= 4 there are at least three earlier atoms, so one different from n1 and n2 is
      // found.
      if (n3 == 0)
        for (int c = 1; c < a && n3 == 0; ++c)
          if (c != n1 && c != n2) n3 = c;
    }
    m.Connect[a - 1] = {n1, n2, n3};
    if ((a == 2 && n1 == 0) || (a == 3 && (n1 == 0 || n2 == 0)) || (a >= 4 && (n1 == 0 || n2 == 0 || n3 == 0)))
      error = true;
  }
  if (error) Set_Molecule_Error("Error in Connectivity: Some Index are zeros");
}

// Rewrites the molecule in the frame that Molecule_Zmatrix_to_Cartesian builds, and changes the
// Euler matrix and centre to match, so the crystal positions stay the same. dmin and dmax matter
// only when the connectivity still has to be found, with defaults 0.6 and 3.0.
void Cartesian_to_Zmatrix(Refinement_Molecule_Type& m, const quellix::metrics::Cell_Type& cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  Clear_Molecule_Error();
  const int n = std::min<int>(m.N_Atoms, static_cast<int>(m.Coordinates.size()));
  if (n < 3) {
    Set_Molecule_Error("Error in Cartesian_to_Zmatrix: a Z-matrix frame needs at least three atoms");
    return;
  }
  if (!m.Is_Connect) {
    Connectivity(m, dmin.value_or(0.6f), dmax.value_or(3.0f));
    if (Molecule_Error) {
      Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
      return;
    }
    // This and the new Connect values go into m itself, so they remain even if a later step fails;
    // the coordinates, orientation and centre change only at the final move.
    m.Is_Connect = true;
  }
  const auto& r = m.Coordinates;
  Refinement_Molecule_Type w = m;
  w.Coordinates[0] = Vec3f{};
  w.Connect[0] = {0, 0, 0};
  w.Coordinates[1] = Vec3f{Norm(Sub(r[1], r[0])), 0.0f, 0.0f};
  w.Connect[1] = {1, 0, 0};
  if (m.Connect[2][0] == 1) {
    w.Connect[2] = {1, 2, 0};
    w.Coordinates[2] = Vec3f{Norm(Sub(r[2], r[0])), Angle_At(r[2], r[0], r[1]), 0.0f};
  } else {
    w.Connect[2] = {2, 1, 0};
    w.Coordinates[2] = Vec3f{Norm(Sub(r[2], r[1])), Angle_At(r[2], r[1], r[0]), 0.0f};
  }
  const Vec3f d1 = Sub(r[1], r[0]);
  const Vec3f nrm = Cross(d1, Sub(r[2], r[0]));
  // |nrm| / |d1| is the distance of atom 3 from the line through atoms 1 and 2, so the second test
  // is a limit of 1e-6 on that distance.
  if (Norm(d1) < 1.0e-6f || Norm(nrm) < 1.0e-6f * Norm(d1)) {
    Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the first three atoms coincide or lie on one line");
    return;
  }
  const float l1 = Norm(d1), l3 = Norm(nrm);
  const Vec3f e1{d1[0] / l1, d1[1] / l1, d1[2] / l1}, e3{nrm[0] / l3, nrm[1] / l3, nrm[2] / l3};
  const Vec3f e2 = Cross(e3, e1);
  // The columns are the new axes in the old frame: x along atoms 1 to 2, z normal to the plane of
  // the first three, and y on the side of atom 3. If atoms 2 and 3 stand at (0, 1.5, 0) and (-1,
  // 0, 0) from atom 1, the columns are (0,1,0), (-1,0,0) and (0,0,1), and atom 3 gets the new
  // coordinates (0, 1, 0).
  const Mat3f F{{{e1[0], e2[0], e3[0]}, {e1[1], e2[1], e3[1]}, {e1[2], e2[2], e3[2]}}};
  Mat3f R{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R[i][j] = m.Euler[i][0] * F[0][j] + m.Euler[i][1] * F[1][j] + m.Euler[i][2] * F[2][j];
  // An old vector is F times the new one, so Euler F applied to the new coordinates gives the same
  // crystal direction as the old Euler matrix did.
  w.Euler = R;
  quellix::geometry::Get_PhiTheChi(R, w.Orient[0], w.Orient[1], w.Orient[2], "D");
  // Atom 1 keeps its place in the crystal: the new centre is where it stood.
  const Vec3f shift = Mul(cell.Orth_Cr_cel, Mul(m.Euler, r[0]));
  for (int j = 0; j < 3; ++j) w.Xcentre[j] = m.Xcentre[j] + shift[j];
  for (int a = 3; a < n; ++a) {
    const auto& c = m.Connect[a];
    // Connect may come from the caller when Is_Connect was already set, so the references are
    // checked here: each must be an earlier atom.
    if (c[0] == 0 || c[1] == 0 || c[2] == 0 || c[0] > a || c[1] > a || c[2] > a) {
      Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                         qs::Fit_Text(m.Atom_Label[a], 6));
      return;
    }
    Vec3f z{};
    if (!Cartesian_Atom_to_Zmatrix(z, r[a], r[c[0] - 1], r[c[1] - 1], r[c[2] - 1])) return;
    w.Coordinates[a] = z;
  }
  w.Coor_Type = 'Z';
  m = std::move(w);
}

namespace {

// Central differences of the Z-matrix conversion by each value that places an atom.
void Z_Jacobian(const Refinement_Molecule_Type& z, Z_Group_Jacobian& jac) {
  const int n = std::min<int>(z.N_Atoms, static_cast<int>(z.Coordinates.size()));
  jac.N = n;
  // Entry (3k + q) n + j is the shift of atom j by value q of atom k; with n = 4, k = 2, q = 1, j
  // = 3 that is 31. Values that place nothing, such as the angle of atom 2, keep zero derivatives.
  jac.D.assign(9 * n * n, Vec3f{});
  Refinement_Molecule_Type w = z;
  for (int k = 1; k < n; ++k)
    for (int q = 0; q < 3 && q < k; ++q) {
      // Steps: 1e-3 A for distances, 0.05 degree for angles; angles per radian.
      const float h = q == 0 ? 1.0e-3f : 0.05f;
      const double per = q == 0 ? 1.0 : Deg_Per_Rad;
      // v refers into w, so each change is seen by the copy taken next, and v0 has to be put back
      // before the next value is varied.
      float& v = w.Coordinates[k][q];
      const float v0 = v;
      v = v0 + h;
      Refinement_Molecule_Type up = w;
      Molecule_Zmatrix_to_Cartesian(up);
      v = v0 - h;
      Refinement_Molecule_Type down = w;
      Molecule_Zmatrix_to_Cartesian(down);
      v = v0;
      // The second conversion clears an error left by the first, so the flag alone would miss a
      // failed upward step; its Coor_Type, still not 'C', shows it. A failed pair leaves zeros.
      if (Molecule_Error || up.Coor_Type != 'C' || down.Coor_Type != 'C') continue;
      for (int j = 0; j < n; ++j) {
        const Vec3f& a = up.Coordinates[j];
        const Vec3f& b = down.Coordinates[j];
        Vec3f& d = jac.D[(3 * k + q) * n + j];
        // For an angle the difference is divided by 0.1 degree and multiplied by 57.296: a shift
        // of 0.002 becomes 1.146 per radian.
        for (int c = 0; c < 3; ++c) d[c] = static_cast<float>((static_cast<double>(a[c]) - b[c]) / (2.0 * h) * per);
      }
    }
  // A failed trial step must not be taken by the caller for a failure of the group itself.
  Clear_Molecule_Error();
}

}  // namespace

void Setup_Molecular_Rigid_Body(int phase) {
  // Groups are numbered through all phases. With counts 2, 1, 3 the groups of phase 3 start after
  // m = 3, at 4.
  int m = 0;
  for (int k = 1; k < phase; ++k) m += Rigid_Body_State.Phase_Z_Group_Count[k];
  const int count = Rigid_Body_State.Phase_Z_Group_Count[phase];
  quellix::metrics::Cell_Type cell = SF_Data.Phases[phase].Cell[1];
  // Only this local copy of the cell gets the rigid-body axes; the phase's own cell keeps its
  // matrices.
  cell.Cr_Orth_cel = Rigid_Body_State.RB_Cr_Orth[phase];
  cell.Orth_Cr_cel = Rigid_Body_State.RB_Orth_Cr[phase];
  const bool first_cycle = RB_Last_Cycle == 1;
  for (int z = 1; z <= count; ++z) {
    ++m;
    const Z_Group_Entry& e = Rigid_Body_State.Z_Group_List[m];
    const int a = e.First_Atom, nz = e.Atom_Count;
    Refinement_Molecule_Type& R = Z_Groups.Z_Group_Molecules[m];
    // The arrays follow the group's atom count, which the control file may change.
    if (!R.Arrays_Allocated || R.N_Atoms != nz) Deallocate_Molecule(R, nz);
    const PCR_Atom_Type& first = PCR_Atoms[a];
    const auto& p = first.Atom_Par;
    R.Name = qs::Fit_Text("RGB_" + Rigid_Body_State.Group_Label[a], 80);
    R.Is_Connect = true;
    R.Coor_Type = 'Z';
    R.Therm_Type = "ISO";
    R.Xcentre = Vec3f{p[apar::X_RGB], p[apar::Y_RGB], p[apar::Z_RGB]};
    // The atom parameters hold angles in radians, the record in degrees; Build_Euler_Matrix below
    // gets the radians directly.
    R.Orient = Vec3f{static_cast<float>(p[apar::PhRGB] * Deg_Per_Rad), static_cast<float>(p[apar::ThRGB] * Deg_Per_Rad),
                     static_cast<float>(p[apar::ChRGB] * Deg_Per_Rad)};
    R.Euler = quellix::geometry::Build_Euler_Matrix(p[apar::PhRGB], p[apar::ThRGB], p[apar::ChRGB]);
    R.In_Crystal = true;
    for (int k = 0; k < nz; ++k) {
      const PCR_Atom_Type& b = PCR_Atoms[a + k];
      const auto& q = b.Atom_Par;
      const std::size_t s = k;
      R.Atom_Label[s] = b.Atom;
      R.Atom_Species[s] = b.Typ;
      R.Coordinates[s] = Vec3f{q[apar::Dm_In], static_cast<float>(q[apar::TheIn] * Deg_Per_Rad),
                               static_cast<float>(q[apar::PhiIn] * Deg_Per_Rad)};
      R.Biso[s] = q[apar::Biso];
      R.Occ[s] = q[apar::Occ];
      // The reference numbers are stored among the floating-point parameters and are cut to
      // integers here.
      R.Connect[s] = {static_cast<int>(q[apar::Connectivity_1]), static_cast<int>(q[apar::Connectivity_2]),
                      static_cast<int>(q[apar::Connectivity_3])};
    }
    if (nz >= 1) R.Connect[0] = {0, 0, 0};
    // R stays the Z-matrix that Z_Jacobian needs below; W is the copy that becomes Cartesian and
    // then fractional.
    Refinement_Molecule_Type W = R;
    if (first_cycle) Write_Molecule_Description(W, 7);
    Molecule_Zmatrix_to_Cartesian(W);
    if (Molecule_Error) {
      Write_Screen_Message(" => " + Molecule_Error_Message);
      Show_Stop_Warning(" Wrong Z-matrix of the rigid-body group " + std::string(qs::Trim_Right(R.Name)), 1);
      End_Program(1);
    }
    if (first_cycle) Write_Molecule_Description(W, 7);
    for (int k = 0; k < nz; ++k) {
      const std::size_t s = k;
      const Vec3f& c = W.Coordinates[s];
      // The Cartesian entry is rotated into the crystal's orientation but not shifted to the
      // centre, while the spherical one is taken in the molecule's own frame. Both must be stored
      // before W is made fractional.
      Rigid_Body_State.Group_Cartesian[a + k] = Mul(W.Euler, c);
      Vec3f& sph = Rigid_Body_State.Group_Spherical[a + k];
      quellix::math3d::Cartesian_to_Spherical_Point(c, sph[0], sph[1], sph[2]);
    }
    Z_Jacobian(R, Z_Groups.Z_Group_Jacobians[m]);
    Molecule_Cartesian_to_Fractional(W, cell);
    for (int k = 0; k < nz; ++k) {
      auto& q = PCR_Atoms[a + k].Atom_Par;
      const Vec3f& x = W.Coordinates[k];
      // The atoms' fractional positions are results of the group parameters: whatever they held
      // before is overwritten at each call.
      q[apar::X] = x[0], q[apar::Y] = x[1], q[apar::Z] = x[2];
    }
    if (first_cycle) Write_Molecule_Description(W, 7);
  }
}

}  // namespace tarnvale
