// The magnetic form-factor tables: coefficients of the radial integrals <j0>, <j2>, <j4> and
// <j6> of the magnetic ions, three Gaussians in sin(theta)/lambda and a constant.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::scattering {

// One ion's coefficients A, a, B, b, C, c, D of one radial integral (a, b, c in angstrom^2).
struct Magnetic_Form_Factor_Type {
  std::string Label;  // 4 characters, upper case, blank-padded: "MFE3", "JHO3", "FE3 "
  std::array<float, 7> Coeff{};
};

// The tables; each empty while absent. <j0> records 0-96 are the ions of the <j2> and <j4>
// records 0-96; <j0> records 58-96 are those of the <j6> records 0-38; <j0> records 97-118 have
// <j0> only (O-, two zero records, the "J" rare-earth fits).
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_J0_Table;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_J2_Table;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_J4_Table;
inline std::vector<Magnetic_Form_Factor_Type> Magnetic_J6_Table;

// Allocates each absent table, then writes every record of the four anew.
void Load_Magnetic_Form_Tables();
// Releases each present table; absent ones are skipped.
void Free_Magnetic_Form_Tables();

// The <j0> record whose label equals the key (at most 4 characters, taken blank-padded to 4;
// case counts), first match; -1 when there is none or the table is absent.
int Find_Magnetic_Form_Factor(std::string_view key);
// The <j2>/<j4> record of a <j0> record, or -1 when it has none.
int Magnetic_J2_Record(int j0_record);
// The <j6> record of a <j0> record, or -1 when it has none.
int Magnetic_J6_Record(int j0_record);

// The key of a species' chemical type for a refinable magnetic form factor: "M" and the first
// three characters, or two and a blank when the second is a digit, upper case ("Fe3+" -> "MFE3",
// "V3+" -> "MV3 ").
std::string Magnetic_Species_Key(std::string_view chemical_type);

// The key that a magnetic CIF's atom type symbol (Fe3+, V3+, Ho3+, Fe) names: "J" and the
// symbol for the rare earths Ce to Yb, "M" and the symbol otherwise, with the charge digit
// (3 for a rare earth without one, 2 for another symbol without "+"), upper case: "MFE3",
// "MV3 ", "MFE2", "JHO3".
std::string Magnetic_Cif_Key(std::string_view type_symbol);
// The <j0> record for a magnetic CIF's atom type symbol: that of its key; for a rare earth
// whose "J" key the table lacks (Sm3+, Eu3+), that of the "M" key of the same ion. -1 when
// neither is held, so that a caller can report the miss. key_used receives the key found.
int Magnetic_Cif_Form_Factor(std::string_view type_symbol, std::string* key_used = nullptr);

// <j0>(s^2) = A exp(-a s^2) + B exp(-b s^2) + C exp(-c s^2) + D, s = sin(theta)/lambda.
float Magnetic_J0(const Magnetic_Form_Factor_Type& record, float s2);
// <j2>, <j4>, <j6>(s^2): the same sum times s^2.
float Magnetic_Jl(const Magnetic_Form_Factor_Type& record, float s2);

}  // namespace quellix::scattering
