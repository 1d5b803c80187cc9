// The label of a magnetic ion in the magnetic form-factor tables.
#pragma once

#include <string>
#include <string_view>

namespace quellix::magnetic {

// From an ion label such as "Fe3+" or "Ho3+": "M" + element + charge digit for the ordinary ions
// (charge 2 when none is written), "J" + element + charge digit for the rare earths Ce to Yb
// (charge 3 when none is written); upper case, 6 characters blank-padded.
std::string Get_Magnetic_Form_Factor_Label(std::string_view ion);

}  // namespace quellix::magnetic
