// Diffraction point-group symmetry of the layer model, found or checked by comparing computed
// intensities at random symmetry-related points, and the integration wedge it gives.
#pragma once

#include "engine_state.h"

namespace stavel {

// The 12-character symbol of a point-group index (1 to 11, -1 unknown).
std::string Symmetry_Symbol(int index);

// Checks the group named by symm_code against the cell and the intensities.
void CHK_SYM(bool& ok);

// Finds the group from the cell and the intensity tests; returns its index (0 after a failure).
int GET_SYM(bool& ok);

// Whether an axis of the order (2, 3, 4) along c* holds in every trial.
bool TST_ROT(int order, int& seed, bool& ok);

// Whether mirror 1 (h-l plane), 2 (k-l plane) or 3 (h = k) holds in every trial.
bool TST_MIR(int kind, int& seed, bool& ok);

// The wedge of the powder integration, its multiplicity and edge weight, and its azimuths.
void Set_Integration_Symmetry();

// The symmetry evaluation of a run: CHK_SYM for a named group, else GET_SYM with its report,
// then the wedge of the result. The sampling of OPTIMZ must have been set first.
void Evaluate_Diffraction_Symmetry(bool& ok);

}  // namespace stavel
