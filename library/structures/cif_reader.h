// Crystal structures from CIF files held as lines: the readers of single items (cell, names,
// formula, space-group symbols and operators, title, experimental conditions) and the reader of
// a whole data block into a cell, a space group and an atom list.
//
// Line indices are 0-based; n_ini and n_end bound the lines searched (n_end inclusive). An item
// reader that finds its item moves n_ini to the item's line; a missing item keeps its default.
// A range that breaks the CIF syntax sets Err_Formats with a message naming the line.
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

// a, b, c, alpha, beta, gamma (default 1, 1, 1, 90, 90, 90) and their standard uncertainties.
void Read_CIF_Cell(const std::vector<std::string>& lines, int& n_ini, int n_end, std::array<float, 6>& cell_values,
                   std::array<float, 6>* cell_sd = nullptr);
// The common chemical name, else the systematic one.
void Read_CIF_Chemical_Name(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& name);
// The elements of the sum formula with their counts (C6 H12 O6: C 6, H 12, O 6).
void Read_CIF_Formula(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_elements,
                      std::vector<std::string>& elements, std::vector<float>* counts = nullptr);
void Read_CIF_Hall_Symbol(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& hall);
// The Hermann-Mauguin symbol with its setting in the form Set_SpaceGroup takes, whatever form
// the file gives it: ":1" for origin choice 1, ":R" for rhombohedral axes, no suffix for origin
// choice 2 and hexagonal axes (F d -3 m S gives F d -3 m:1, R -3 c R gives R -3 c:R).
void Read_CIF_HM_Symbol(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& symbol);
// The operators of the symmetry-operator loop, as written (x,y,z forms).
void Read_CIF_Symmetry_Operators(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_ops,
                                 std::vector<std::string>& ops);
void Read_CIF_Title(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& title);
// Wavelength in angstrom (default 0.71073).
void Read_CIF_Wavelength(const std::vector<std::string>& lines, int& n_ini, int n_end, float& lambda);
// Pressure in GPa from the file's kPa (default 0 with s.u. 1e-5).
void Read_CIF_Pressure(const std::vector<std::string>& lines, int& n_ini, int n_end, float& p, float& p_sd);
// Temperature in kelvin (default 298 with s.u. 1).
void Read_CIF_Temperature(const std::vector<std::string>& lines, int& n_ini, int n_end, float& t, float& t_sd);
void Read_CIF_Z(const std::vector<std::string>& lines, int& n_ini, int n_end, int& z);

// Applies the setting-suffix rules of Read_CIF_HM_Symbol to a symbol as found in a file.
std::string Normalise_HM_Suffix(std::string_view symbol);

// The crystal of data block phase_number (1-based, default 1; numbered as Find_CIF_Blocks
// lists them; a file without block headers is one block). Multiplicities, occupancies per
// site, B from U and betas are set from the group and the cell.
void Read_CIF_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame = std::nullopt,
                      std::optional<int> phase_number = std::nullopt);

}  // namespace quellix::structures
