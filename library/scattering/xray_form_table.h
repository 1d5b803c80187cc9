// The X-ray form-factor table: four Gaussians and a constant for 214 scattering species
// (neutral atoms, ions, valence carbon and silicon, O2-, a zero scatterer and deuterium).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::scattering {

// One species. f(s) = sum a_i exp(-b_i s^2) + c with s = sin(theta)/lambda in 1/angstrom.
struct Xray_Form_Factor_Type {
  std::string Label;         // 4 characters, lower case, blank-padded ("fe+3", "o-2 ", "ze  ")
  int Z = 0;                 // the element's atomic number (1 for "ze" and "d")
  std::array<float, 4> a{};  // electrons
  std::array<float, 4> b{};  // square angstrom
  float c = 0.0f;            // electrons
  // False for the rows whose coefficients are not tabulated (their coefficients hold 0); such
  // a row must not be used as a form factor.
  bool Tabulated = false;
};

// The table; empty while unallocated. Entry n of the tabulation is element n-1.
inline std::vector<Xray_Form_Factor_Type> Xray_Form_Table;

// Allocates the 214 entries when the table is unallocated, then writes every entry anew.
void Load_Xray_Form_Table();
// Frees the table when it is allocated; otherwise does nothing.
void Free_Xray_Form_Table();

// Index of the entry whose label equals the key (at most 4 characters, taken blank-padded to
// 4; leading blanks and case count), or -1 when there is none, when the entry's coefficients are not tabulated, or when
// the table is not loaded.
int Find_Xray_Form_Factor(std::string_view key);

// f(s) of an entry; f(0) = a1 + a2 + a3 + a4 + c.
float Xray_Form_Factor(const Xray_Form_Factor_Type& entry, float s);
// Electron form factor (angstrom) by the Mott-Bethe formula 0.023934 (Z - f(s)) / s^2. At s = 0
// the neutral-atom limit 0.023934 sum a_i b_i is returned (for an ion the true limit diverges).
float Electron_Form_Factor(const Xray_Form_Factor_Type& entry, float s);

}  // namespace quellix::scattering
