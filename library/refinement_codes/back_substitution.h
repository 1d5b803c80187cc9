// Putting the vector of refinable parameters back into the models.
//
// For every refined quantity (code k > 0): mode "V" sets value = multiplier x Param_Value[k],
// mode "S" (also when the mode is absent) adds multiplier x Param_Shift[k]; where the model keeps
// deviations, the deviation becomes multiplier x Param_Sigma[k] in every mode. Only the first
// non-blank character of the mode counts, in either case. A code above Param_Count is an error
// found before anything is changed ("Number of Refinable parameters is wrong").
#pragma once

#include <optional>
#include <string_view>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_structure_listing.h"
#include "magnetic/magnetic_types.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"
#include "refinement_codes/nonatomic_types.h"

namespace quellix::refinement_codes {

// Coordinates, Biso, occupancy and the six anisotropic terms of every atom. Allocates nothing.
void Vector_To_Atoms(atoms::Atom_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt);

// For each magnetic atom the quantities of its last propagation vector (number N_Sk): the real
// and imaginary moment components (into Rk/Ik, or into the spherical Rk_Derived/Ik_Derived when
// the frame is "Spherical_Frame"), the phase and the twelve basis-function coefficients; then the
// domain populations (both entries when chirality is set). A mode other than V or S writes no
// deviation of a moment component.
void Vector_To_Magnetic_Atoms(atoms::Mag_Atom_List_Type& atoms, std::optional<std::string_view> mode,
                              const magnetic::Magnetic_Symmetry_K_Type& symmetry,
                              magnetic::Magnetic_Domain_Type& domains);

// Free atoms as an atom list (no deviations), then every molecule as Vector_To_Molecule.
void Vector_To_Molcrys(molecules::Molecular_Crystal_Type& crystal, std::optional<std::string_view> mode = std::nullopt);

// The molecule's atoms (coordinates, Biso, occupancy), then its centre, orientation, T, L and S;
// no deviations.
void Vector_To_Molecule(molecules::Molecule_Type& molecule, std::optional<std::string_view> mode = std::nullopt);

// The value of every member, with its deviation.
void Vector_To_NonAtomic(NonAtomic_Parameter_List_Type& list, std::optional<std::string_view> mode = std::nullopt);

}  // namespace quellix::refinement_codes
