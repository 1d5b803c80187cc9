// The automatic symmetry constraints of the control-file model, applied once the control file
// is read: opposite propagation vectors and DLIM values always; with Aut on, the codes of the
// cell by Laue class and of every atom by its site symmetry, steered by the phase directives.
#pragma once

#include "codes/site_constraints.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// Completes and constrains the codes of the model in place. New parameter numbers are taken
// above the highest one in use (Maximum_Lcode), in a fixed order.
void Apply_Symmetry_Constraints();

// The six betas of the isotropic B of an atom of a phase, in the phase's cell; codes as for the
// cell form.
void Biso_To_Betas(int phase, float b, float b_code, Beta_Vector& betas, Beta_Vector& codes);

// An atom whose kind asks for betas from its Biso (N_t -2, -3 or -5): the betas and their codes
// from Biso and its code, Biso and its code 0, the kind made positive. Any other atom is left.
void Turn_Biso_Into_Betas(int phase, PCR_Atom_Type& atom);
// The same for every atom of the phases the constraints reach (crystal, mode and
// nuclear-and-magnetic phases): the first step of the atoms' constraints, for a model without
// them (Aut off).
void Turn_Biso_Into_Betas_Asked();

}  // namespace tarnvale
