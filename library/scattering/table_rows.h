// The constant rows from which the loaders write the element and scattering tables.
//
// The rows are generated data (the *_rows.cpp files of this folder, with their sources named at
// their top); the loaders copy them into the module tables, which hold the fixed-width texts.
#pragma once

#include <array>
#include <string_view>

#include "scattering/anomalous_table.h"

namespace quellix::scattering {

inline constexpr int Element_Count = 108;
inline constexpr int Xray_Form_Count = 214;
inline constexpr int Anomalous_Count = 99;
inline constexpr int Magnetic_J0_Count = 119;
inline constexpr int Magnetic_J2_Count = 97;
inline constexpr int Magnetic_J6_Count = 39;

// One element's constants; 0 where nothing is tabulated.
struct Element_Row {
  std::string_view symbol;  // two characters, upper case
  std::string_view name;
  int z;
  float weight, covalent_radius, vdw_radius, atomic_volume;
  std::array<int, 5> oxidation_states;
  std::array<float, 5> ionic_radii;
  float scattering_length, incoherent, absorption;
};

// One species' four Gaussians and constant; tabulated is false where the source lacks the row.
struct Xray_Form_Row {
  std::string_view label;  // four characters, lower case
  int z;
  std::array<float, 4> a, b;
  float c;
  bool tabulated;
};

// One element's f' and f'' at the seven tube lines, in the order of Xray_Line_Table.
struct Anomalous_Row {
  std::string_view symbol;  // two characters, lower case
  std::array<float, Anomalous_Columns> dfp, dfpp;
  std::array<bool, Anomalous_Columns> tabulated;
};

// One ion's coefficients A, a, B, b, C, c, D of one radial integral.
struct Magnetic_Form_Row {
  std::string_view label;  // four characters
  std::array<float, 7> coeff;
};

extern const std::array<Element_Row, Element_Count> Element_Rows;
extern const std::array<Xray_Form_Row, Xray_Form_Count> Xray_Form_Rows;
extern const std::array<Anomalous_Row, Anomalous_Count> Anomalous_Rows;
extern const std::array<Magnetic_Form_Row, Magnetic_J0_Count> Magnetic_J0_Rows;
extern const std::array<Magnetic_Form_Row, Magnetic_J2_Count> Magnetic_J2_Rows;
extern const std::array<Magnetic_Form_Row, Magnetic_J2_Count> Magnetic_J4_Rows;
extern const std::array<Magnetic_Form_Row, Magnetic_J6_Count> Magnetic_J6_Rows;

}  // namespace quellix::scattering
