// The automatic symmetry constraints of the control-file model, applied once the control file
// is read: opposite propagation vectors and DLIM values always; with Aut on, the codes of the
// cell by Laue class and of every atom by its site symmetry, steered by the phase directives.
#pragma once

#include "codes/site_constraints.h"

namespace tarnvale {

// Completes and constrains the codes of the model in place. New parameter numbers are taken
// above the highest one in use (Maximum_Lcode), in a fixed order.
void Apply_Symmetry_Constraints();

// The six betas of the isotropic B of an atom of a phase, in the phase's cell; codes as for the
// cell form.
void Biso_To_Betas(int phase, float b, float b_code, Beta_Vector& betas, Beta_Vector& codes);

}  // namespace tarnvale
