// Rigid-body phases and local frames at the start of a run: the listing of the rigid-body atom
// parameters with their angles taken into radians, the limits of rigid-body angles taken into
// radians, the layered coordinates of rigid groups, and the local Cartesian frame of
// an atom from the bonds its local-frame text names.
#pragma once

#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// The initial parameters of the rigid-body phase k, each atom's site multiplicity computed;
// the angles of atoms with DEG set are turned into radians once (Rigid_Angles_In_Radians).
void List_Rigid_Body_Atoms(int k);

// Whether slot k of atom a of a rigid-body phase is an angle the run holds in radians: THETA,
// PHI and CHI of a group's first atom, and the internal angles of a group atom (theta and phi of
// the spherical KIND 0, the bond and torsion angles of a Z-matrix group, KIND 0 or 3, phi of the
// cylindrical KIND 2). A free atom holds none.
bool Is_Rigid_Angle_Slot(const PCR_Atom_Type& a, int k);

// Per refined parameter 1..count (index 0 unused), whether an item its code refers to is such an
// angle of the rigid-body phases. Needs the decoded codes.
std::vector<bool> Rigid_Angle_Parameters(int count);

// The limits (and the search step) of every limited parameter that is a rigid-body angle and
// not yet converted are turned from the degrees of the limits lines into radians and marked
// (VL_Ch), with the listing lines, in every run: the cycles compare such an angle with its limits
// as the searches draw and move it. Needs the decoded codes.
void Convert_Rigid_Angle_Limits();

// The group origin of the first atom of each group along the layer axis, from angstroms to a
// fraction of the cell length, once per phase (Layer_Coordinates_Scaled).
void Convert_Rigid_Body_Layer_Coordinates(int k);

// The local frame of an atom of phase k from its text "Ia Ip A1 A2 A3 A4": column Ia along
// A1->A2, column Ip in the plane of A1->A2 and A3->A4, the third column their normal, a
// right-handed orthonormal frame in the cell's Cartesian axes. False, with R the unit matrix and
// the warning lines, for axis numbers that are not two different ones of 1..3, an atom name not
// in the phase, or bonds of zero length or along one line.
[[nodiscard]] bool Calc_Local_Frame_Rotation(int k, std::string_view text, quellix::Mat3f& R);

// The rotation to the local axes of every atom of phase k with an orbital or multipole form
// factor (MULT, DIPO, QUAD, HXAP, DISP): from the atoms its record names, or from its axis and
// angle; stored in the atom's record and listed (with the frame's source, unless the atom listing of a
// nuclear-and-magnetic phase gave it).
void Set_Local_Axes_Rotations(int k);

}  // namespace tarnvale
