// The listing of the starting magnetic form factors of the atoms whose form factor is a model
// (orbital, multipole or exponential sum).
#pragma once

namespace tarnvale {

// For each atom of the phase with the keyword MULT, DIPO, QUAD, HXAP, DISP or MPOL: a heading
// and its form factor at sin(theta)/lambda = 0.01, 0.02, .., 1.00 in ten lines of ten values.
// Orbital and multipole models are evaluated along the z axis of the atom's local frame.
void List_Initial_Magnetic_Form_Factors(int pattern, int phase);

}  // namespace tarnvale
