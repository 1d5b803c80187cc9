// Structure factor of a commensurately modulated structure by direct summation over the
// operators and the cells of its supercell, the supercell itself and the displacement of an atom.
#pragma once

#include <string>

#include "sfac/sf_common.h"
#include "system/one_based.h"

namespace tarnvale {

// Largest supercell (N1 N2 N3 cells) that a modulated phase may need; a larger one is refused
// when the phase is read.
inline constexpr int Max_Supercell_Cells = 512;

// Denominators of the vector components of each phase (component c 1..3 of vector j 1..n), kept
// per phase.
inline quellix::Slots<quellix::Slots<quellix::Slots<int, 3>, 2 * SF_Max_Operators>, SF_Max_Phases> K_Denominators{};

// |F|^2 (Friedel average or |F(h)|^2), not times Lattice_Factor_Sq; ASFA/BSFA without
// Lattice_Factor; derivatives in DERIV.
void Calc_Modulated_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                     const Vec3f& h, float s2, float& result);

// Supercell N(3) of the first nk vectors of the phase (nk <= 0: one cell); fills K_Denominators.
void Get_Supercell_Multiplicities(int phase, int nk, std::array<int, 3>& N);

// Displacement (fractional) of atom iat in cell n under operator s.
void Calc_Modulated_Displacement(Vec3f& u, int phase, int iat, int s, int n1, int n2, int n3);

// Checks a modulated phase as it is read: waves at most 6, Dep in 1..DepMat, Dvek in 1..Nvk, no
// atom both modulated and an object, the supercell within Max_Supercell_Cells. Returns an empty
// text when sound, else the reason; listing receives the supercell line.
std::string Check_Modulated_Phase(int phase, int offset, std::string* listing = nullptr);

}  // namespace tarnvale
