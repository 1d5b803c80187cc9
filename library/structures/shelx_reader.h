// SHELX instruction and result files (.ins, .res): item readers for single instructions, the
// atom-line reader and the whole crystal (cell, space group from LATT and SYMM, atoms).
//
// Line indices are 0-based and ranges inclusive. An instruction is a line whose first word
// (its first four characters, any case) is the instruction's name; "=" at the end of a line
// carries it on to the next line. Numbers are free-format; text after "!" is a comment. None of
// the item and atom readers clears the structure-file error state; the crystal reader clears it
// at its start; both set it when a file cannot give a structure.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// CELL wavelength a b c alpha beta gamma and ZERR Z and the six uncertainties (searched from
// the CELL line on); zeros for what is absent. n_ini moves to the last line read.
void Read_SHELX_Cell(const std::vector<std::string>& lines, int& n_ini, int n_end, std::array<float, 6>& cell_values,
                     std::array<float, 6>* cell_sd = nullptr, float* lambda = nullptr, int* z = nullptr);
// The element symbols of the SFAC lines (the symbol of each long-form line) and, when asked
// for, the numbers of the UNIT line (0 after the last one given).
void Read_SHELX_Sfac(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_elements,
                     std::vector<std::string>& elements, std::vector<float>* units = nullptr);
// The free variables of the FVAR lines; without any, one free variable of 1.0. Entries past
// the last one read are 1.0 before any FVAR line is found and 0 after.
void Read_SHELX_Fvar(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_fvar,
                     std::vector<float>& fvar);
// The LATT number, 1 when absent.
void Read_SHELX_Latt(const std::vector<std::string>& lines, int& n_ini, int n_end, int& lattice_number);
// The operator texts of the SYMM lines, in file order.
void Read_SHELX_Symm(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_symm,
                     std::vector<std::string>& symm);
// The text of the TITL line (blank when there is none).
void Read_SHELX_Title(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& title);

// The atom lines of n_ini..n_end, their SHELX codes decoded (fixed coordinates, site
// occupation factors on free variables, riding U of hydrogen atoms). Instruction lines are
// never atoms. An SFAC number outside the element list sets the error state.
void Read_SHELX_Atoms(const std::vector<std::string>& lines, int n_ini, int n_end, int n_fvar,
                      const std::vector<float>& fvar, const std::vector<std::string>& elements,
                      const metrics::Cell_Type& cell, atoms::Atom_List_Type& atm);

// The whole structure of a SHELX file: cell (frame "A" when none is given), the group of the
// LATT and SYMM instructions, atoms with multiplicities, B from U and anisotropic U as betas.
void Read_SHELX_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                        spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                        std::optional<std::string_view> cartesian_frame = std::nullopt);

}  // namespace quellix::structures
