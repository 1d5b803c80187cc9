// The initial-parameter listing of the atoms of magnetic phases (moments, Fourier components,
// displacement waves) and of the form-factor models of nuclear-and-magnetic phases
// (symmetry-adapted spherical harmonics, multipolar development, p, d, f and hybrid orbitals).
#pragma once

namespace tarnvale {

struct PCR_Atom_Type;

// The atom listing of phase k (Jbt 1, -1, 5, -5, 10, -10, 15 or -15): the heading of its
// magnetic model, then each atom's lines after its site multiplicity and occupation ratio are
// stored (for Jbt 10 and -10 with the site-symmetry block of the symmetry file). The vectors the
// phase's magnetic atoms use are marked. A phase without atoms gets the heading alone.
void List_Magnetic_Atoms(int k);

// The lines a nuclear atom of the structural listing adds after its codes, by the kind of its
// further lines: the betas for 2, 3 and 5, the two form-factor blocks for 4 and 5 (either sign)
// with the spherical-harmonics block of a SASH atom.
void List_Structural_Atom_Extras(const PCR_Atom_Type& a);

// The spherical-harmonics block of SASH record r in the listing (nothing for a record number
// outside the table).
void List_SASH_Block(int r);

}  // namespace tarnvale
