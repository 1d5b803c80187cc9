// Conversions of a molecule between its four coordinate kinds: "C" Cartesian in its own frame,
// "F" fractional in a crystal cell, "S" spherical (distance, theta from +z, phi from +x) about
// the frame's origin, "Z" Z-matrix (distance, bond angle, torsion against Atom_Conn).
//
// Every conversion clears the module's error state at entry and reports a failure through it.
// The result goes into the result record when one is given (emptied at entry, left empty on
// failure), else it replaces the molecule; a failure leaves the molecule as it was, except
// that Cartesian_to_Zmatrix keeps the connectivity it built on it. A result record that is the
// molecule itself counts as none. A placed molecule (In_Crystal) lies in the crystal at
// Orth_Cr_cel (Euler_Matrix x) + Centre for its Cartesian coordinates x.
#pragma once

#include <optional>
#include <string_view>

#include "metrics/cell.h"
#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Placed: x = Euler_Matrix^T Cr_Orth_cel (f - Centre), the matrix built from the angles (and
// stored) when Euler_Matrix_Set is false. Unplaced: Cr_Orth_cel f in the frame of atoms 1-3.
void Fractional_to_Cartesian(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);
void Spherical_to_Cartesian(Molecule_Type& molecule, Molecule_Type* result = nullptr);
// Rebuilds the atoms in list order, atom 1 at the origin, atom 2 on +x, atom 3 in the xy-plane.
// An atom from the fourth on with a zero partner keeps its stored triple as its position (and
// may serve as a partner of any atom). Refused, with the atom named: a partner outside the
// molecule, the atom itself or a later atom still to be placed, and partners that are coincident
// or on one line.
void Zmatrix_to_Cartesian(Molecule_Type& molecule, Molecule_Type* result = nullptr);

// Needs In_Crystal; f = Orth_Cr_cel (Euler_Matrix x) + Centre.
void Cartesian_to_Fractional(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);
void Spherical_to_Fractional(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);
void Zmatrix_to_Fractional(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);

void Cartesian_to_Spherical(Molecule_Type& molecule, Molecule_Type* result = nullptr);
void Fractional_to_Spherical(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);
void Zmatrix_to_Spherical(Molecule_Type& molecule, Molecule_Type* result = nullptr);

// Builds the connectivity on the molecule itself when Connectivity_Set is false (bond window
// dmin..dmax, 0.6..3.0 by default), which may renumber its atoms. The Z-matrix frame has atom 1
// at its origin; a placed molecule keeps its place in the crystal: its orientation becomes that
// of the new frame (polar angles, matrix stored) and, with a cell, Centre moves to atom 1.
// Without a cell a placed molecule must have atom 1 at its origin.
void Cartesian_to_Zmatrix(Molecule_Type& molecule, Molecule_Type* result = nullptr,
                          const metrics::Cell_Type* cell = nullptr, std::optional<float> dmin = std::nullopt,
                          std::optional<float> dmax = std::nullopt);
void Fractional_to_Zmatrix(Molecule_Type& molecule, const metrics::Cell_Type& cell, Molecule_Type* result = nullptr);
void Spherical_to_ZMatrix(Molecule_Type& molecule, Molecule_Type* result = nullptr,
                          const metrics::Cell_Type* cell = nullptr);

// The one entry for any pair of kinds: converts the molecule to the kind named by the first
// character of `kind` with the conversion for (its Coordinates_Type, that kind), on a working
// copy. The same kind gives a plain copy. Conversions to or from "F" need the cell.
void Change_Molecule_Coordinates(Molecule_Type& molecule, std::string_view kind,
                                 const metrics::Cell_Type* cell = nullptr, Molecule_Type* result = nullptr);

}  // namespace quellix::molecules
