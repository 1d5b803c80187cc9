// Refinement instructions FIX, VARY and EQUAL on molecular crystals (free atoms and molecules)
// and on single molecules.
//
// In a molecular crystal every atom has one global number: the free atoms first, then the atoms
// of molecule 1, of molecule 2, and so on. The molecule selector says which part an instruction
// addresses: -1 the free atoms, 0 every molecule, n molecule n; a FIX or VARY line sets it with a
// first word MOL (every molecule) or MOLn.
#pragma once

#include <string_view>

#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"
#include "refinement_codes/models.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"

namespace quellix::refinement_codes {

// ---- Molecular crystals ------------------------------------------------------------------------

// Reads lines first to last (1-based, inclusive): FIX/FIXED and VARY lines, each with an optional
// selector word, and EQUAL lines. The reading stops at a failing group; a failing EQUAL line does
// not stop it, and the first such failure is what the error state holds at the end.
void Read_Refinement_Codes_Molcrys(const structures::File_Lines_Type& lines, int first, int last,
                                   molecules::Molecular_Crystal_Type& crystal);

// Applies one group (directive word removed) to the atoms of the selection it names, or, without
// names, to every atom of the selection.
void Apply_Fix_Vary_Molcrys(int directive_number, std::string_view directive, std::string_view group,
                            molecules::Molecular_Crystal_Type& crystal, int selector);

// Fixes or frees the quantities that the directive number (or, for 0, the code-name number)
// selects of the atom with the global number `atom_number` and of the molecules of the selector.
// Site symmetry ties the coordinates of free atoms and the fractional coordinates of atoms of
// molecules, and the anisotropic components of free atoms.
void Set_Code_Molcrys(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                      float lower, float upper, float step, int condition, molecules::Molecular_Crystal_Type& crystal,
                      int selector);

// Fixes every quantity of the crystal with code n, lowers the codes above n and, when the crystal
// held n, renumbers the other bound models and removes entry n from the list.
void Delete_Code_Molcrys(int n, molecules::Molecular_Crystal_Type& crystal);

// Ties the quantities named after the first (atoms by label, molecules by MOLn) to it.
void Read_EQUAL_Molcrys(std::string_view text, molecules::Molecular_Crystal_Type& crystal);

// ---- Single molecules --------------------------------------------------------------------------

// Reads lines first to last: FIX/FIXED, VARY and EQUAL lines for one molecule.
void Read_Refinement_Codes_Molecule(const structures::File_Lines_Type& lines, int first, int last,
                                    molecules::Molecule_Type& molecule, const spacegroups::Spg_Type& spg);

void Apply_Fix_Vary_Molecule(int directive_number, std::string_view directive, std::string_view group,
                             molecules::Molecule_Type& molecule, const spacegroups::Spg_Type& spg);

// Fixes or frees the quantities of atom `atom_number` (1-based) of the molecule, or of the
// molecule's centre and orientation, that the directive or code-name number selects.
void Set_Code_Molecule(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                       float lower, float upper, float step, int condition, molecules::Molecule_Type& molecule,
                       const spacegroups::Spg_Type& spg);

void Delete_Code_Molecule(int n, molecules::Molecule_Type& molecule);

void Read_EQUAL_Molecule(std::string_view text, molecules::Molecule_Type& molecule);

}  // namespace quellix::refinement_codes
