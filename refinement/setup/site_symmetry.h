// Symmetry listings of a phase and the site symmetry of its atoms: the operators of the phase
// with their symbols from the standard point-operation tables (m-3m, 6/mmm), and for every atom
// its site multiplicity, occupation ratio, site point group, automatic-constraint codes and orbit.
#pragma once

#include "math/small_types.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// The multiplicity of the site at x in the phase's group: the distinct positions of its orbit
// under every operator of a magnetic space group (Isy 2), anti-centrings included; the
// space-group count of the phase's group otherwise.
int Phase_Site_Multiplicity(const PCR_Phase_Type& ph, const quellix::Vec3f& x);

// Stores the site multiplicity m and occupation ratio occ/(m/M) of the atom (index in the whole
// atom table) of the phase in the set-up state; returns m.
int Store_Site_Values(int phase, int atom);

// Site multiplicity and occupation ratio occ/(m/M) of the atom (index in the whole atom table)
// of the phase, kept in the set-up state; with Sym = 1 the atom's site-symmetry block goes to
// the symmetry file (unit 3).
void List_Site_Symmetry(int phase, int atom);

// The operator lines of a phase whose operators were read from the file (Isy other than 0 and
// 2): operator k with its code and translation, from the hexagonal table when the phase's Laue
// class is hexagonal (8 to 12), else from the cubic one, on the unit; for a magnetic phase each
// followed by its basis vectors (Isy -2) or by its displacement and moment matrices with their
// phases.
void Write_Operator_Lines(int phase, int unit);

// The symmetry listing of the phase on the unit: the space group of its symbol with its reduced
// operators, or the operators read from the control file (also as a Shubnikov group), then for
// basis functions the real or imaginary kind of their coefficients, and for a centric magnetic
// group whose time reversal was given whether its magnetic structure is centrosymmetric. An
// illegal symbol stops the run.
void Write_Phase_Symmetry_Info(int phase, int unit);
inline void Write_Phase_Symmetry_Info_Entry(int phase, int unit) { Write_Phase_Symmetry_Info(phase, unit); }

// The phase's symmetry listing and group report in the listing, and with Sym = 1 the same
// with its headings in the symmetry file.
void List_Phase_Symmetry(int phase);

}  // namespace tarnvale
