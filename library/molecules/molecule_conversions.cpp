// Conversions of a molecule between Cartesian, fractional, spherical and Z-matrix coordinates.
#include "molecules/molecule_conversions.h"

#include <cmath>
#include <string>
#include <utility>

#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "math3d/rotations.h"
#include "molecules/molecule_connectivity.h"
#include "molecules/molecule_frames.h"
#include "molecules/orientation.h"
#include "molecules/zmatrix_geometry.h"

namespace quellix::molecules {
namespace {

using metrics::Cell_Type;

// Below this a length (angstrom) or a cross product (square angstrom) counts as zero.
constexpr float Zero_Length = 1.0e-5f;

Vec3f Minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3f& a, const Vec3f& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
float Length(const Vec3f& a) { return std::sqrt(Dot(a, a)); }

// m v, and the transpose of m applied to v, sums formed left to right.
Vec3f Times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int k = 0; k < 3; ++k) r[k] = m[k][0] * v[0] + m[k][1] * v[1] + m[k][2] * v[2];
  return r;
}
Vec3f Transpose_Times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int k = 0; k < 3; ++k) r[k] = m[0][k] * v[0] + m[1][k] * v[1] + m[2][k] * v[2];
  return r;
}
Mat3f Times(const Mat3f& a, const Mat3f& b) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

std::string Label_Text(const Molecule_Type& m, int i) { return m.Atom_Label[i]; }

// The orientation matrix of a placed molecule: the stored one, or the one its angles give,
// which is then stored with its flag.
const Mat3f& Orientation_Of(Molecule_Type& m) {
  if (!m.Euler_Matrix_Set) {
    Build_Orientation_Matrix(m.Angles_Type, m.Orient_Angles[0], m.Orient_Angles[1], m.Orient_Angles[2], m.Euler_Matrix);
    m.Euler_Matrix_Set = true;
  }
  return m.Euler_Matrix;
}

// The texts by which a conversion names itself.
struct Conversion_Texts {
  std::string_view routine;  // "Error in <name>"
  std::string_view letter;   // the input kind
  std::string_view wrong_kind;
  std::string_view no_atoms;
};

bool Atom_Arrays_Sized(const Molecule_Type& m) {
  const std::size_t n = m.N_Atoms;
  bool sized = true;
  For_Each_Atom_Array(m, [&](const auto& array) { sized = sized && array.size() == n; });
  return sized;
}

// The frame every conversion shares: the result record is emptied and the error state
// cleared; the input kind and the atoms are checked; `work` converts a working copy in place
// (reporting through the error state), which then replaces the result record or the molecule.
template <class Work>
void Convert(Molecule_Type& molecule, Molecule_Type* result, const Conversion_Texts& texts, Work&& work) {
  if (result == &molecule) result = nullptr;
  if (result) *result = Molecule_Type{};
  Reset_Error_Molecules();
  if (molecule.Coordinates_Type != texts.letter) return Set_Molecule_Error(texts.wrong_kind);
  if (molecule.N_Atoms <= 0) return Set_Molecule_Error(texts.no_atoms);
  if (!Atom_Arrays_Sized(molecule))
    return Set_Molecule_Error(std::string(texts.routine) + ": the atom arrays do not hold N_Atoms atoms");
  Molecule_Type w = molecule;
  work(w);
  if (Molecule_Error) return;
  if (result) *result = std::move(w);
  else molecule = std::move(w);
}

// Two conversions one after the other on the working copy. A failing step's message is
// replaced by the caller's text for that step when it gives one.
template <class First, class Second>
void Two_Steps(Molecule_Type& w, First&& first, Second&& second, std::string_view fail_first,
               std::string_view fail_second) {
  first(w);
  if (Molecule_Error) {
    if (!fail_first.empty()) Set_Molecule_Error(fail_first);
    return;
  }
  second(w);
  if (Molecule_Error && !fail_second.empty()) Set_Molecule_Error(fail_second);
}

// Right-handed frame with e1 along `axis` and `in_plane` on the side of +e2, as columns of f.
// When in_plane lies along the axis any perpendicular will do: the coordinate axis least
// along e1 fixes it. False when the axis has no length.
bool Frame_Of(const Vec3f& axis, const Vec3f& in_plane, Mat3f& f) {
  const float la = Length(axis);
  if (!(la >= Zero_Length)) return false;
  const float inv = 1.0f / la;
  const Vec3f e1{axis[0] * inv, axis[1] * inv, axis[2] * inv};
  Vec3f t = math3d::Cross_Product_Real(e1, in_plane);
  if (!(Length(t) >= Zero_Length)) {
    int k = 0;
    for (int a = 1; a < 3; ++a)
      if (std::fabs(e1[a]) < std::fabs(e1[k])) k = a;
    Vec3f unit{};
    unit[k] = 1.0f;
    t = math3d::Cross_Product_Real(e1, unit);
  }
  const float lt = Length(t);
  const Vec3f e3{t[0] / lt, t[1] / lt, t[2] / lt};
  const Vec3f e2 = math3d::Cross_Product_Real(e3, e1);
  for (int r = 0; r < 3; ++r) f[r] = {e1[r], e2[r], e3[r]};
  return true;
}

// Polar angles (degrees) of an orientation matrix, into angles when the matrix is orthogonal;
// the geometry module's error state is left as the caller had it.
void Polar_Angles_Of(const Mat3f& m, Vec3f& angles) {
  const bool flag = geometry::Err_Geometry;
  std::string message = geometry::Err_Geometry_Mess;
  geometry::Reset_Error_Geometry();
  float phi = angles[0], theta = angles[1], chi = angles[2];
  geometry::Get_PhiTheChi(m, phi, theta, chi, "D");
  if (!geometry::Err_Geometry) angles = {phi, theta, chi};
  geometry::Err_Geometry = flag;
  geometry::Err_Geometry_Mess.swap(message);
}

// A partner number of atom i (0-based) must name an earlier atom.
bool Partners_Precede(const Vec3i& partners, int i) {
  for (int c : partners)
    if (c < 1 || c > i) return false;
  return true;
}

// An atom from the fourth on with a zero partner is not placed: its stored triple stands as its
// Cartesian position.
bool Kept_As_Stored(const Vec3i& partners) { return partners[0] == 0 || partners[1] == 0 || partners[2] == 0; }

// The partners of atom i (0-based) must be atoms of the molecule whose positions are known when
// atom i is placed: earlier atoms, or later ones that keep their stored triple. The atom itself,
// or a later atom still to be placed, holds internal coordinates that would be taken as a
// position: a wrong molecule without a word.
bool Partners_Placed(const std::vector<Vec3i>& conn, int i) {
  const int n = static_cast<int>(conn.size());
  for (int c : conn[i]) {
    if (c < 1 || c > n) return false;
    if (c - 1 >= i && !Kept_As_Stored(conn[c - 1])) return false;
  }
  return true;
}

void Place_Zmatrix_Atoms(Molecule_Type& w) {
  std::vector<Vec3f>& x = w.Atom_Coord;
  std::vector<Vec3i>& p = w.Atom_Conn;
  const int n = w.N_Atoms;
  x[0] = {0, 0, 0};
  p[0] = {0, 0, 0};
  if (n >= 2) {
    x[1] = {x[1][0], 0, 0};
    p[1] = {1, 0, 0};
  }
  if (n >= 3) {
    const float d = x[2][0], angle = x[2][1];
    if (p[2][0] == 1) {
      p[2] = {1, 2, 0};
      x[2] = {d * math::Cos_Deg(angle), d * math::Sin_Deg(angle), 0};
    } else {
      p[2] = {2, 1, 0};
      x[2] = {x[1][0] + d * math::Cos_Deg(180.0f - angle), d * math::Sin_Deg(180.0f - angle), 0};
    }
  }
  for (int i = 3; i < n; ++i) {
    const Vec3i r = p[i];
    if (Kept_As_Stored(r)) continue;
    if (!Partners_Placed(p, i))
      return Set_Molecule_Error("Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: " +
                                Label_Text(w, i));
    // Coincident or collinear partners span no frame: the atom would have no finite position.
    Vec3f placed{};
    if (!Place_Atom_By_Zmatrix(x[i], placed, x[r[0] - 1], x[r[1] - 1], x[r[2] - 1]))
      return Set_Molecule_Error("Error in Zmatrix_to_Cartesian: coincident or collinear reference atoms for atom: " +
                                Label_Text(w, i));
    x[i] = placed;
  }
  w.Coordinates_Type.assign(1, 'C');
}

constexpr Conversion_Texts Fractional_To_Cartesian_Texts{
    "Error in Fractional_to_Cartesian", "F",
    "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
    "Error in Fractional_to_Cartesian: No atoms are defined"};
constexpr Conversion_Texts Spherical_To_Cartesian_Texts{
    "Error in Spherical_to_Cartesian", "S",
    "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
    "Error in Spherical_to_Cartesian: No atoms are defined"};
constexpr Conversion_Texts Zmatrix_To_Cartesian_Texts{
    "Error in Zmatrix_to_Cartesian", "Z", "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
    "Error in Zmatrix_to_Cartesian: Not atoms are defined"};
constexpr Conversion_Texts Cartesian_To_Fractional_Texts{
    "Error in Cartesian_to_Fractional", "C",
    "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
    "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"};
constexpr Conversion_Texts Cartesian_To_Spherical_Texts{
    "Error in Cartesian_to_Spherical", "C",
    "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
    "Error in Cartesian_to_Spherical: No atoms are defined"};
constexpr Conversion_Texts Spherical_To_Fractional_Texts{
    "Error in Spherical_to_Fractional", "S",
    "Error in Spherical_to_Fractional: the input molecule is not in Spherical coordinates",
    "Error in Spherical_to_Fractional: No atoms are defined"};
constexpr Conversion_Texts Zmatrix_To_Fractional_Texts{
    "Error in Zmatrix_to_Fractional", "Z",
    "Error in Zmatrix_to_Fractional: the input molecule is not in Zmatrix coordinates",
    "Error in Zmatrix_to_Fractional: No atoms found"};
constexpr Conversion_Texts Zmatrix_To_Spherical_Texts{
    "Error in Zmatrix_to_Spherical", "Z",
    "Error in Zmatrix_to_Spherical: the input molecule is not in Zmatrix coordinates",
    "Error in Zmatrix_to_Spherical: No atoms found"};
constexpr Conversion_Texts Fractional_To_Spherical_Texts{
    "Error in Fractional_to_Spherical", "F",
    "Error in Fractional_to_Spherical: the input molecule is not in Fractional coordinates",
    "Error in Fractional_to_Spherical: No atoms are defined"};
constexpr Conversion_Texts Fractional_To_Zmatrix_Texts{
    "Error in Fractional_to_Zmatrix", "F",
    "Error in Fractional_to_Zmatrix: the input molecule is not in Fractional coordinates",
    "Error in Fractional_to_Zmatrix: No atoms are defined"};
constexpr Conversion_Texts Spherical_To_Zmatrix_Texts{
    "Error in Spherical_to_ZMatrix", "S",
    "Error in Spherical_to_ZMatrix: the input molecule is not in Spherical coordinates",
    "Error in Spherical_to_ZMatrix: No atoms are defined"};

}  // namespace

// ---- to Cartesian ----

void Fractional_to_Cartesian(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Fractional_To_Cartesian_Texts, [&](Molecule_Type& w) {
    const Mat3f& c = cell.Cr_Orth_cel;
    if (w.In_Crystal) {
      // x = R^T C (f - Centre): the crystal's Cartesian offset turned into the molecule's frame.
      const Mat3f& r = Orientation_Of(w);
      for (Vec3f& x : w.Atom_Coord) x = Transpose_Times(r, Times(c, Minus(x, w.Centre)));
    } else {
      for (Vec3f& x : w.Atom_Coord) x = Times(c, x);
      Fix_Orient_Cartesian(w);
      if (Molecule_Error) return;
    }
    w.Coordinates_Type.assign(1, 'C');
  });
}

void Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* result) {
  Convert(molecule, result, Spherical_To_Cartesian_Texts, [](Molecule_Type& w) {
    for (Vec3f& x : w.Atom_Coord) {
      const float r = x[0], theta = x[1], phi = x[2];
      const float st = math::Sin_Deg(theta), ct = math::Cos_Deg(theta);
      x = {(st * math::Cos_Deg(phi)) * r, (st * math::Sin_Deg(phi)) * r, ct * r};
    }
    w.Coordinates_Type.assign(1, 'C');
  });
}

void Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* result) {
  Convert(molecule, result, Zmatrix_To_Cartesian_Texts, Place_Zmatrix_Atoms);
}

// ---- to fractional ----

void Cartesian_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Cartesian_To_Fractional_Texts, [&](Molecule_Type& w) {
    if (!w.In_Crystal)
      return Set_Molecule_Error("Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    const Mat3f& r = Orientation_Of(w);
    for (Vec3f& x : w.Atom_Coord) {
      const Vec3f f = Times(cell.Orth_Cr_cel, Times(r, x));
      x = {f[0] + w.Centre[0], f[1] + w.Centre[1], f[2] + w.Centre[2]};
    }
    w.Coordinates_Type.assign(1, 'F');
  });
}

void Spherical_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Spherical_To_Fractional_Texts, [&](Molecule_Type& w) {
    Two_Steps(
        w, [](Molecule_Type& m) { Spherical_to_Cartesian(m); },
        [&](Molecule_Type& m) { Cartesian_to_Fractional(m, cell); },
        "Error in Spherical_to_Fractional: Intermediate procedure fail (I)!",
        "Error in Spherical_to_Fractional: Intermediate procedure fail (II)!");
  });
}

// A failing step keeps its own message, which names what went wrong.
void Zmatrix_to_Fractional(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Zmatrix_To_Fractional_Texts, [&](Molecule_Type& w) {
    Two_Steps(
        w, [](Molecule_Type& m) { Zmatrix_to_Cartesian(m); },
        [&](Molecule_Type& m) { Cartesian_to_Fractional(m, cell); }, "", "");
  });
}

// ---- to spherical ----

void Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* result) {
  Convert(molecule, result, Cartesian_To_Spherical_Texts, [](Molecule_Type& w) {
    for (Vec3f& x : w.Atom_Coord) {
      float r = 0, theta = 0, phi = 0;
      math3d::Cartesian_to_Spherical_Point(x, r, theta, phi, "D");
      x = {r, theta, phi};
    }
    w.Coordinates_Type.assign(1, 'S');
  });
}

void Fractional_to_Spherical(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Fractional_To_Spherical_Texts, [&](Molecule_Type& w) {
    Two_Steps(
        w, [&](Molecule_Type& m) { Fractional_to_Cartesian(m, cell); },
        [](Molecule_Type& m) { Cartesian_to_Spherical(m); },
        "Error in Fractional_to_Spherical: Intermediate procedure fail (I)!",
        "Error in Fractional_to_Spherical: Intermediate procedure fail (II)!");
  });
}

void Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* result) {
  Convert(molecule, result, Zmatrix_To_Spherical_Texts, [](Molecule_Type& w) {
    Two_Steps(
        w, [](Molecule_Type& m) { Zmatrix_to_Cartesian(m); }, [](Molecule_Type& m) { Cartesian_to_Spherical(m); },
        "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!",
        "Error in Zmatrix_to_Spherical: Intermediate procedure fail (II)!");
  });
}

// ---- to Z-matrix ----

void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* result, const Cell_Type* cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
  if (result == &molecule) result = nullptr;
  if (result) *result = Molecule_Type{};
  Reset_Error_Molecules();
  if (molecule.Coordinates_Type != "C")
    return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the input molecule is not in Cartesian coordinates");
  const int n = molecule.N_Atoms;
  if (n <= 0) return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: Not atoms are defined");
  if (!Atom_Arrays_Sized(molecule))
    return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the atom arrays do not hold N_Atoms atoms");
  if (n < 3) return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: You need at least three atoms");
  if (!molecule.Connectivity_Set) {
    Connectivity(molecule, dmin, dmax);
    if (Molecule_Error) return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
    molecule.Connectivity_Set = true;
  }

  const std::vector<Vec3f>& x = molecule.Atom_Coord;
  Molecule_Type w = molecule;
  const Vec3f d = Minus(x[1], x[0]);
  const float ld = Length(d);
  if (!(ld >= Zero_Length))
    return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: " +
                              Label_Text(molecule, 1));
  w.Atom_Coord[0] = {0, 0, 0};
  w.Atom_Conn[0] = {0, 0, 0};
  w.Atom_Coord[1] = {ld, 0, 0};
  w.Atom_Conn[1] = {1, 0, 0};
  // Atom 3 is measured from atom 1 or atom 2, whichever its first partner names.
  const bool from_first = molecule.Atom_Conn[2][0] == 1;
  const Vec3f u = from_first ? Minus(x[2], x[0]) : Minus(x[2], x[1]);
  const Vec3f toward = from_first ? d : Minus(x[0], x[1]);
  const float lu = Length(u);
  w.Atom_Conn[2] = from_first ? Vec3i{1, 2, 0} : Vec3i{2, 1, 0};
  w.Atom_Coord[2] = {lu, Angle_Between(u, toward), 0};

  if (molecule.In_Crystal) {
    // The Z-matrix frame F (atom 1 at its origin, atom 2 on +x, atom 3 in the xy-plane) turns
    // into the crystal's Cartesian frame by R F; the origin moves to atom 1.
    Mat3f f{};
    Frame_Of(d, Minus(x[2], x[0]), f);
    const Mat3f r = molecule.Euler_Matrix_Set ? molecule.Euler_Matrix : [&] {
      Mat3f built{};
      Build_Orientation_Matrix(molecule.Angles_Type, molecule.Orient_Angles[0], molecule.Orient_Angles[1],
                               molecule.Orient_Angles[2], built);
      return built;
    }();
    w.Euler_Matrix = Times(r, f);
    // The angles written are polar ones, and the matrix is kept: angles read back near theta = 0
    // or 180 fix only the sum of phi and chi, and that only up to its sign.
    w.Euler_Matrix_Set = true;
    w.Angles_Type.assign(1, 'P');
    Polar_Angles_Of(w.Euler_Matrix, w.Orient_Angles);
    if (cell) {
      // Atom 1 stays where it was in the crystal: Orth_Cr_cel (R x1) + Centre.
      const Vec3f shift = Times(cell->Orth_Cr_cel, Times(r, x[0]));
      for (int k = 0; k < 3; ++k) w.Centre[k] = molecule.Centre[k] + shift[k];
    } else if (Dot(x[0], x[0]) > 1.0e-5f) {
      return Set_Molecule_Error(
          "Error in Cartesian_to_Zmatrix: First atom not at the origin => a cell has to be provided ");
    }
  }

  for (int i = 3; i < n; ++i) {
    const Vec3i p = molecule.Atom_Conn[i];
    if (!Partners_Precede(p, i))
      return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                                Label_Text(molecule, i));
    if (!Calc_Zmatrix_Values(w.Atom_Coord[i], x[i], x[p[0] - 1], x[p[1] - 1], x[p[2] - 1]))
      return Set_Molecule_Error("Error in Cartesian_to_Zmatrix: coincident or collinear reference atoms for atom: " +
                                Label_Text(molecule, i));
  }
  w.Coordinates_Type.assign(1, 'Z');
  if (result) *result = std::move(w);
  else molecule = std::move(w);
}

void Fractional_to_Zmatrix(Molecule_Type& molecule, const Cell_Type& cell, Molecule_Type* result) {
  Convert(molecule, result, Fractional_To_Zmatrix_Texts, [&](Molecule_Type& w) {
    Two_Steps(
        w, [&](Molecule_Type& m) { Fractional_to_Cartesian(m, cell); },
        [&](Molecule_Type& m) { Cartesian_to_Zmatrix(m, nullptr, &cell); },
        "Error in Fractional_to_Zmatrix: Intermediate procedure fail (I)!",
        "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
  });
}

void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* result, const Cell_Type* cell) {
  Convert(molecule, result, Spherical_To_Zmatrix_Texts, [&](Molecule_Type& w) {
    Two_Steps(
        w, [](Molecule_Type& m) { Spherical_to_Cartesian(m); },
        [&](Molecule_Type& m) { Cartesian_to_Zmatrix(m, nullptr, cell); },
        "Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!",
        "Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
  });
}

// ---- any pair ----

void Change_Molecule_Coordinates(Molecule_Type& molecule, std::string_view kind, const Cell_Type* cell,
                                 Molecule_Type* result) {
  if (result == &molecule) result = nullptr;
  if (result) *result = Molecule_Type{};
  Reset_Error_Molecules();
  auto known = [](char c) { return c == 'C' || c == 'F' || c == 'S' || c == 'Z'; };
  const char to = kind.empty() ? ' ' : kind[0];
  const char from = molecule.Coordinates_Type.size() == 1 ? molecule.Coordinates_Type[0] : ' ';
  if (!known(to))
    return Set_Molecule_Error("Error in Change_Molecule_Coordinates: unknown coordinate kind \"" +
                              std::string(kind.substr(0, 1)) + "\"");
  if (!known(from))
    return Set_Molecule_Error("Error in Change_Molecule_Coordinates: the molecule has no known coordinate kind");
  if (to != from && (to == 'F' || from == 'F') && cell == nullptr)
    return Set_Molecule_Error("You need the Cell_Type on this routine");

  Molecule_Type w = molecule;
  switch (from * 256 + to) {
    case 'F' * 256 + 'C': Fractional_to_Cartesian(w, *cell); break;
    case 'S' * 256 + 'C': Spherical_to_Cartesian(w); break;
    case 'Z' * 256 + 'C': Zmatrix_to_Cartesian(w); break;
    case 'C' * 256 + 'F': Cartesian_to_Fractional(w, *cell); break;
    case 'S' * 256 + 'F': Spherical_to_Fractional(w, *cell); break;
    case 'Z' * 256 + 'F': Zmatrix_to_Fractional(w, *cell); break;
    case 'C' * 256 + 'S': Cartesian_to_Spherical(w); break;
    case 'F' * 256 + 'S': Fractional_to_Spherical(w, *cell); break;
    case 'Z' * 256 + 'S': Zmatrix_to_Spherical(w); break;
    case 'C' * 256 + 'Z': Cartesian_to_Zmatrix(w, nullptr, cell); break;
    case 'F' * 256 + 'Z': Fractional_to_Zmatrix(w, *cell); break;
    case 'S' * 256 + 'Z': Spherical_to_ZMatrix(w, nullptr, cell); break;
    default: break;  // the same kind: a plain copy
  }
  if (Molecule_Error) return;
  if (result) *result = std::move(w);
  else molecule = std::move(w);
}

}  // namespace quellix::molecules
