// The refinement's own molecule record for Z-matrix rigid-body groups, apart from the library's
// molecule type: allocation, reset and listing, the conversions Z-matrix -> Cartesian ->
// fractional and Cartesian -> Z-matrix, the connectivity search, the single-atom steps, and
// the builder that turns each Z-matrix group of a rigid-body phase into atom positions.
//
// Angles of the record are in degrees; atoms and groups keep 1-based numbers where they are
// the refinement's (connectivity, Z-group slots), the per-atom arrays are 0-based vectors.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"

namespace tarnvale {

using quellix::Mat3f;
using quellix::Vec3f;

struct Refinement_Molecule_Type {
  std::string Name = std::string(80, ' ');
  int N_Atoms = 0;
  bool In_Crystal = false;
  bool Is_Connect = false;
  char Coor_Type = ' ';            // C, F, S or Z
  std::string Therm_Type = "   ";  // "ISO", or T, L, S in first, second, third place
  Vec3f Xcentre{};                 // fractional origin
  Vec3f Orient{};                  // PHI, THETA, CHI in degrees
  std::array<float, 6> T_TLS{}, L_TLS{};
  Mat3f S_TLS{};
  Mat3f Euler{};
  // Per atom (0-based).
  std::vector<std::string> Atom_Label, Atom_Species;
  std::vector<Vec3f> Coordinates;
  std::vector<float> Biso, Occ;
  std::vector<std::array<int, 3>> Connect;  // N1, N2, N3 (1-based atom numbers, 0 none)
  bool Arrays_Allocated = false;
};

// The error state of the molecule conversions; each conversion clears it when it starts.
inline bool Molecule_Error = false;
inline std::string Molecule_Error_Message;
void Clear_Molecule_Error();

// Frees the per-atom arrays and, for n > 0, gives fresh ones for n atoms (blank texts, zeros).
void Deallocate_Molecule(Refinement_Molecule_Type& molecule, int n);
// Resets the record to blanks and zeros, then Deallocate_Molecule(molecule, n).
void Init_Molecule(Refinement_Molecule_Type& molecule, int n);
// The listing of a molecule on a unit (6 by default).
void Write_Molecule_Description(const Refinement_Molecule_Type& molecule, int unit = 6);

// Z-matrix (distance, bond angle, torsion; degrees) to Cartesian in the molecule frame: atom 1
// at the origin, atom 2 on +x, atom 3 in the xy plane (y > 0), the others from their references.
// A reference that is 0 or not earlier than the atom, or references that coincide or lie on
// one line, set Molecule_Error and leave the molecule unchanged.
void Molecule_Zmatrix_to_Cartesian(Refinement_Molecule_Type& molecule);
// Cartesian (molecule frame) to fractional: x = O (E c) + centre with O the cell's Orth_Cr_cel.
void Molecule_Cartesian_to_Fractional(Refinement_Molecule_Type& molecule, const quellix::metrics::Cell_Type& cell);
// Cartesian to Z-matrix in place; the frame moves to the first three atoms and the centre and
// orientation follow, so the atoms keep their places in the crystal.
void Cartesian_to_Zmatrix(Refinement_Molecule_Type& molecule, const quellix::metrics::Cell_Type& cell,
                          std::optional<float> dmin = std::nullopt, std::optional<float> dmax = std::nullopt);
// The reference atoms N1, N2, N3 of every atom from the bonds within [dmin, dmax]; two atoms
// both labelled "H" are never bonded.
void Connectivity(Refinement_Molecule_Type& molecule, float dmin = 0.6f, float dmax = 3.0f);

// One atom: Z-matrix values (d, angle, torsion) from four Cartesian positions, and back. False,
// with Molecule_Error set, for coincident or collinear references.
[[nodiscard]] bool Cartesian_Atom_to_Zmatrix(Vec3f& z, const Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c);
[[nodiscard]] bool Zmatrix_Atom_to_Cartesian(const Vec3f& z, Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c);

// Per Z-matrix group (slot m), the derivatives of the molecule-frame Cartesian positions by the
// Z-matrix values: D[(3 k + q) n + j] = d c_j / d q of atom k (0-based), q = distance, bond
// angle, torsion (the angles per radian, as the atom parameters hold them). Made by the builder
// each cycle from central differences of the conversion, for the structure-factor derivatives.
struct Z_Group_Jacobian {
  int N = 0;
  std::vector<Vec3f> D;
};

// The molecules of the Z-matrix groups and their derivatives.
struct Z_Group_State_Type {
  // One record per Z-matrix group (slot m for Rigid_Body_State.Z_Group_List entry m, 1..90).
  std::array<Refinement_Molecule_Type, 91> Z_Group_Molecules{};
  std::array<Z_Group_Jacobian, 91> Z_Group_Jacobians{};
};
inline Z_Group_State_Type Z_Groups;

// Builds the molecule of every Z-matrix group of the phase from its atoms and writes the atoms'
// fractional coordinates, Rigid_Body_State.Group_Cartesian and Rigid_Body_State.Group_Spherical back. A conversion failure stops
// the run with its message.
void Setup_Molecular_Rigid_Body(int phase);

}  // namespace tarnvale
