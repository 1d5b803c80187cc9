// The scattering-factor file data.sfc: per atom type, in fixed columns, the nine X-ray
// coefficients a1 b1 a2 b2 a3 b3 a4 b4 c (columns 5-103, 11 each), the neutron scattering
// length (104-114) and the atomic number (115-117) after the 4-character name (1-4).
#pragma once

#include <string_view>

namespace stavel {

// Numbers the distinct atom types of the engine's layers (by their names, in upper case),
// gives every atom its type and reads each type's data from Eng.sfc_path. False, after its
// screen lines, when a type is missing, a field cannot be read or there are more than 20 types.
bool Read_Scattering_Factor_File();

// One fixed-width real field: as written when it holds a decimal point, else an integer
// scaled by 1e-6; blanks are ignored and a blank field is 0. False when it is not a number.
bool Read_Fixed_Real(std::string_view field, double& value);

}  // namespace stavel
