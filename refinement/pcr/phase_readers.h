// The readers of a phase block of the control file and of the run-level trailer after the
// phases. Each reads from the control file's unit and reports a failure only through the line
// decoder's state (quellix::strings::FindFMT_Error_Code and its message lines): the caller
// returns at once when the code is not 0 after a call.
#pragma once

#include <string>
#include <string_view>

#include "magnetic/magnetic_types.h"
#include "spacegroups/spg_types.h"

namespace tarnvale {

// ---- Phase header and symmetry ------------------------------------------------------------------

// Name, commands, phase lines with the contributions to every pattern, bond-valence lines, the
// space-group line and the symmetry of phase ph; nat receives Nat of the phase.
void Read_Phase_Header(int ph, int& nat);
// The space-group line and the symmetry built from it (the end of Read_Phase_Header).
void Read_Phase_Space_Group(int ph);
// The explicit symmetry block of a phase, or the operators of its space group when Isy is 0.
void Read_Symmetry_Block(int ph, std::string_view symbol, int max_matrices);
// The space-group record of a phase given by a magnetic space group.
void Copy_Magnetic_Group_Record(const quellix::magnetic::Magnetic_Space_Group_Type& mag_group,
                                quellix::spacegroups::Spg_Type& spg);

// ---- Atoms -----------------------------------------------------------------------------------

// The atom block of phase ph (nat atoms), by the phase's kind, then its cell transformation and
// the connectivity hints of its atom comments.
void Read_Atom_Lines(int ph, int nat);
// The line forms; s is the number of atoms of the phases before ph.
void Read_Nuclear_Atom_Lines(int ph, int nat, int s);
void Read_Nuclear_Magnetic_Atom_Lines(int ph, int nat, int s);
void Read_Rigid_Body_Atom_Lines(int ph, int nat, int s);
void Read_Modulated_Atom_Lines(int ph, int nat, int s);
void Read_Magnetic_Moment_Atom_Lines(int ph, int nat, int s);
// The lines of a "SASH" form factor of atom a.
void Read_SASH_Block(int a);
// The symmetry-mode block after the atoms of a phase with |Jbt| = 6.
void Read_Symmetry_Modes(int ph);

// Labels of a rigid-body phase: no digit 1-9 up to the last non-blank character (a free atom);
// the number at the second (else third) character is 1 (the first atom of a molecule).
bool Check_No_Digits(std::string_view text, int length);
bool Check_Digit_One(std::string_view text, int length);

// ---- Pattern block of a phase ----------------------------------------------------------------

// Every pattern block of phase ph, then its propagation vectors and chiral fractions.
void Read_Phase_Profile_Block(int ph);
// The cell of phase ph in pattern p made to obey the Laue class (on Work_Cell.Cell and the cell codes),
// with the reciprocal coefficients left in Work_Cell.Recip_Coeff.
void Apply_Laue_Cell_Constraints(int ph, int p);
// The cell in Work_Cell.Cell as the cell of phase ph in pattern p: tied as above, into Cell_Pattern,
// and its reciprocal metric into PAR slots 6 to 11 (G*11, G*22, G*33, 2G*23, 2G*13, 2G*12).
// False, with Metrics_Error_State set and the cell codes tied but nothing else stored, when the
// cell makes no lattice.
[[nodiscard]] bool Set_Pattern_Cell(int ph, int p);
void Read_Special_Reflections(int ph, int p);

// ---- End of a phase and of the file ------------------------------------------------------------

void Read_Soft_Constraints(int ph);
// Limits of parameters, the settings of the search or single-crystal calculation and the linear
// restraints, read after the last phase.
void Read_Limits_And_Settings();
// The counts of the lists after the last phase that their tables hold: Nre, the parameters with
// limits, and NLI, the linear restraints. False for one beyond them, with the reader's error,
// which names the line of the count when `line` is not 0.
[[nodiscard]] bool Limits_Count_Accepted(int line);
[[nodiscard]] bool Restraints_Count_Accepted(int line);

}  // namespace tarnvale
