// Filling the control-file model from crystal structures read by the library's structure-file
// readers: each structure becomes one phase (cell, group symbol, atoms), and the model is reset
// to a fresh single-pattern-form model first. Shared by the CIF converter and the editor; the
// editor's SHELX, CIF and keyword-file imports.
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

// The text under which a control file gives the group: its Hermann-Mauguin symbol, else "HALL"
// and its Hall symbol, the first that the control-file reader turns into the same operators
// (the same set, translations taken modulo a lattice vector), else "HALL" and the shortest Hall
// symbol of a tabulated setting the group is in but for an origin shift, with that shift (none
// when it is zero), that fits the field. Empty when none does, as for a group built from
// operators of a setting the tables do not hold in any origin.
std::string Control_File_Group_Symbol(const quellix::spacegroups::Spg_Type& spg);

// The name a refusal gives a group no control-file symbol holds: its Hermann-Mauguin symbol,
// else its Hall symbol, else the type it is a setting of; with why no symbol holds it: the first
// operator in 24ths, which no Hall symbol writes, when it has one; else the shortest Hall symbol
// with an origin shift, when it is longer than the field; else that no tabulated setting in any
// origin gives its operators.
std::string Control_File_Group_Name(const quellix::spacegroups::Spg_Type& spg);

// Phase ph (1-based, called in phase order) from a structure: the name, the cell in every
// pattern, the Hermann-Mauguin symbol and the atoms (label cut to 6 characters, the chemical
// symbol as type, x y z, Biso = 78.956825 Ueq or 1.0 when that is negative, the occupancy as
// read; anisotropic atoms get N_t 2 and their betas). Returns false, model unchanged beyond the
// phase's header, when the atoms would exceed the model's atom slots.
[[nodiscard]] bool Import_Structure_Phase(int ph, const std::string& name, const quellix::metrics::Cell_Type& cell,
                                          const quellix::spacegroups::Spg_Type& spg,
                                          const quellix::atoms::Atom_List_Type& atm);

// The editor's imports of a structure file as a new one-phase, one-pattern model in the
// single-pattern form. Each returns false on failure, with the text of the error box in
// Import_Error_Message (blank after a success); a file that is missing or has no lines leaves
// the model unchanged.
inline std::string Import_Error_Message;

// The most symmetry generators a SHELX file may give (its SYMM lines with the added inversion and
// centring translations) and the most operators of a CIF's operator loop; files with more are
// refused before the model is touched.
inline constexpr int Max_Import_Generators = 48;
inline constexpr int Max_Import_Operators = 192;

// What every import does before filling the model: creates the run arrays from the dimensions
// file when they do not exist yet, resets the model, and makes it one phase contributing to one
// pattern in the single-pattern form with a blank data file, the control file rewritten (Pcr 1)
// and, unless keep_aut (which leaves what the reset leaves), the automatic numbering of the codes.
void Structure_Import_Prologue(bool keep_aut = false);

// SHELX instruction file code_file.ins, else code_file.res: title, cell, wavelength (both
// Lambda1 and Lambda2, weights 1), the group of the LATT and SYMM instructions and the atoms.
// When neither file exists code_file is blanked.
[[nodiscard]] bool Import_SHELX_File(std::string& code_file);

// What an import that succeeded says it took without the file saying it (a symbol that names
// another group than the operator loop, an origin choice the file leaves open), blank when
// nothing.
inline std::string Import_Warning_Message;

// CIF code_file.cif, its first data block as the library's CIF reader takes it: title, cell, the
// group of the operator loop, else of the Hall symbol, else of the Hermann-Mauguin symbol, under
// the symbol Control_File_Group_Symbol gives it; atoms with the occupancy scaled by site over
// general multiplicity, the type without charge, betas and Biso 0 for anisotropic atoms. What the
// reader reports goes to Import_Warning_Message. A file the reader refuses, or whose group no
// control-file symbol names, leaves the model unchanged. When the file does not exist code_file
// is blanked.
[[nodiscard]] bool Import_CIF_File(std::string& code_file);

// Keyword structure file: the title, cell, spgr and atom keywords only (the file name is used
// as given). A file whose cell line does not give exactly six numbers leaves the model unchanged.
[[nodiscard]] bool Import_XTD_File(const std::string& file_name);

}  // namespace tarnvale
