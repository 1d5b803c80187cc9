// Additional scattering species beside the library's own tables: a neutron scattering length,
// anomalous X-ray terms or a full set of X-ray form-factor coefficients per species, read from
// the species lines of an input file held in memory ("B_", "DELT_" and "XCOEFF_" lines).
//
// The per-species arrays are indexed from 0 to Num_Species - 1.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "scattering/xray_form_table.h"
#include "structures/structure_file_frame.h"

namespace quellix::scattering {

struct Scattering_Species_Type {
  int Num_Species = 0;
  std::vector<std::string> Symb;             // 6 characters, blank-padded
  std::vector<float> Br;                     // neutron scattering length, real part (10^-12 cm)
  std::vector<float> Bi;                     // its imaginary part
  std::vector<float> Dfp;                    // f'
  std::vector<float> Dfpp;                   // f''
  std::vector<Xray_Form_Factor_Type> Xcoef;  // symbol, Z, a(4), b(4), c
};

// Most species lines one read stores.
inline constexpr int Max_Read_Species = 20;

// Replaces the list's arrays by max(n, 0) zeroed entries with blank symbols; Num_Species = n.
void Allocate_Scattering_Species(int n, Scattering_Species_Type& list);

// One entry per species line, in the order of the lines. On failure ok is false, mess holds
// the reason and the list is empty.
void Read_Scattering_Species(const structures::File_Lines_Type& lines, Scattering_Species_Type& list, bool& ok,
                             std::string& mess);

// f0(s) = sum a_i exp(-b_i s^2) + c, s = sin(theta)/lambda in 1/angstrom.
float Calc_Xray_Form_Factor(float s, const std::array<float, 4>& a, const std::array<float, 4>& b, float c);

// The species of an atom list, one per chemical element in the order atoms first use it: the
// tabulated scattering length, f' and f'' at the anode nearest lambda (none without lambda), the
// X-ray form-factor row of the first atom's scattering symbol (of its chemical symbol when that
// symbol is a bare element with a number, such as Fe3), each replaced where an entry of
// add_species with the same symbol gives a value. Each atom's chemical symbol is normalised and
// its Z and species number (Aux_Index[0], from 1) are set. On failure ok is false with the
// reason in mess; with a listing unit the scattering data are listed after success.
void Set_Scattering_Species(atoms::Atom_List_Type& atm, Scattering_Species_Type& species, bool& ok, std::string& mess,
                            std::optional<float> lambda = std::nullopt, std::optional<int> lun = std::nullopt,
                            const Scattering_Species_Type* add_species = nullptr);

}  // namespace quellix::scattering
