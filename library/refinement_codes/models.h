// The models whose codes point into the list of refinable parameters: their reset, and the
// renumbering of all of them when a parameter leaves the list.
//
// A model is bound to the list when it is given to Reset_Refinement_Codes or to a reader of
// refinement instructions; Allocate_Refinable_Parameters releases every binding. When a deletion
// routine removes parameter n held by one model, every other bound model drops its codes n and
// lowers its codes above n, so that no model is left pointing at a wrong entry. A bound model must
// outlive its binding (or the bindings be released with Release_Bound_Models).
#pragma once

#include "atoms/atom_types.h"
#include "magnetic/magnetic_structure_listing.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"
#include "refinement_codes/nonatomic_types.h"

namespace quellix::refinement_codes {

// Sets every code and multiplier of each model given to 0; values, deviations and the list of
// refinable parameters are left alone. Every model given is bound to the list.
void Reset_Refinement_Codes(atoms::Atom_List_Type* atoms = nullptr, atoms::Mag_Atom_List_Type* magnetic_atoms = nullptr,
                            magnetic::Magnetic_Domain_Type* domains = nullptr,
                            molecules::Molecular_Crystal_Type* crystal = nullptr,
                            molecules::Molecule_Type* molecule = nullptr,
                            NonAtomic_Parameter_List_Type* nonatomic = nullptr);

void Bind_Model(atoms::Atom_List_Type& model);
void Bind_Model(atoms::Mag_Atom_List_Type& model);
void Bind_Model(magnetic::Magnetic_Domain_Type& model);
void Bind_Model(molecules::Molecular_Crystal_Type& model);
void Bind_Model(molecules::Molecule_Type& model);
void Bind_Model(NonAtomic_Parameter_List_Type& model);
void Release_Bound_Models();

// Codes equal to n become 0 (with their multipliers), codes above n drop by one; true when the
// model held code n. The list itself is not touched.
bool Renumber_Codes(int n, atoms::Atom_List_Type& model);
bool Renumber_Codes(int n, atoms::Mag_Atom_List_Type& model);
bool Renumber_Codes(int n, magnetic::Magnetic_Domain_Type& model);
bool Renumber_Codes(int n, molecules::Molecular_Crystal_Type& model);
bool Renumber_Codes(int n, molecules::Molecule_Type& model);
bool Renumber_Codes(int n, NonAtomic_Parameter_List_Type& model);

// Renumbers every bound model except the one at `holder` (which the caller has renumbered), then
// removes entry n from the list.
void Remove_Parameter_From_Models(int n, const void* holder);

}  // namespace quellix::refinement_codes
