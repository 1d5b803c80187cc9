// Listings of the refinable parameters of an atom list, their EQUAL relations and the whole
// list of refinable parameters.
#pragma once

#include <optional>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_structure_listing.h"
#include "magnetic/magnetic_types.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"
#include "refinement_codes/nonatomic_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::refinement_codes {

// The refined quantities of the atoms, one row each, then the relations between quantities
// that share a parameter (each entry other than the parameter's own), then the restraints with
// the symmetry operators of their atoms. Unit 6 when absent.
void Write_Refinement_Info_Atoms(const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg,
                                 std::optional<int> unit = std::nullopt);

// The refined members of a non-atomic list, one row each (written when the list of refinable
// parameters is not empty).
void Write_Refinement_Info_NonAtomic(const NonAtomic_Parameter_List_Type& list, std::optional<int> unit = std::nullopt);

// The refined quantities of the magnetic atoms' last propagation vectors (moments and phases of
// every atom, then their basis-function coefficients), then the refined domain populations.
void Write_Refinement_Info_Magnetic(const atoms::Mag_Atom_List_Type& atoms,
                                    const magnetic::Magnetic_Domain_Type& domains,
                                    const magnetic::Magnetic_Symmetry_K_Type& symmetry,
                                    std::optional<int> unit = std::nullopt);

// The refined quantities of a molecular crystal (free atoms, then each molecule: its atoms, a
// blank line, centre, orientation, T, L, S), then the relations among the free atoms and within
// each molecule's centre, orientation and tensors.
void Write_Refinement_Info_Molcrys(const molecules::Molecular_Crystal_Type& crystal,
                                   std::optional<int> unit = std::nullopt);

// The same for one molecule, with the relations among its atoms and among its centre,
// orientation and tensors.
void Write_Refinement_Info_Molecule(const molecules::Molecule_Type& molecule, std::optional<int> unit = std::nullopt);

// Every entry of the list of refinable parameters.
void Write_Number_Refinable(std::optional<int> unit = std::nullopt);

}  // namespace quellix::refinement_codes
