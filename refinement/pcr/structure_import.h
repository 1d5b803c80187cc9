// Filling the control-file model from crystal structures read by the library's structure-file
// readers: each structure becomes one phase (cell, group symbol, atoms), and the model is reset
// to a fresh single-pattern-form model first. Shared by the CIF converter and the editor.
#pragma once

#include <string>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace tarnvale {

// Resets the model for an import (a title beginning with "COMM" keeps a one-pattern model in the
// single-pattern form): defaults, nph phases and npatt patterns, single-pattern form
// when there is one pattern, automatic numbering of the codes, the control file rewritten (Pcr
// 1), every phase contributing to every pattern with the starting profile of the first, blank
// data-file names.
void Begin_Structure_Import(int nph, int npatt, const std::string& title);

// Phase ph (1-based, called in phase order) from a structure: the name, the cell in every
// pattern, the Hermann-Mauguin symbol and the atoms (label cut to 6 characters, the chemical
// symbol as type, x y z, Biso = 78.956825 Ueq or 1.0 when that is negative, the occupancy as
// read; anisotropic atoms get N_t 2 and their betas). Returns false, model unchanged beyond the
// phase's header, when the atoms would exceed the model's atom slots.
bool Import_Structure_Phase(int ph, const std::string& name, const quellix::metrics::Cell_Type& cell,
                            const quellix::spacegroups::Spg_Type& spg, const quellix::atoms::Atom_List_Type& atm);

}  // namespace tarnvale
