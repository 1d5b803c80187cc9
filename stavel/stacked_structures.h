// The stacked structure of the viewer's SEQ commands: one tall P 1 cell holding every atom of
// every layer of the sequence, written as the 3-D viewer's scene file (.orx), a CIF and a VESTA
// file that imports it.
#pragma once

#include <ostream>
#include <string>

namespace stavel {

struct Stacked_Names {
  std::string base_name, file_code;
  bool replace_files = false;
};

// Writes the .orx file on the open stream and, when the sequence could be built, the
// _flts.cif and _flts.vesta files; false when the sequence cannot be read or holds a layer
// type outside 1..n_layers (the .orx file then keeps its header only).
bool Write_Stacked_Structure_Files(std::ostream& orx, const Stacked_Names& names);

}  // namespace stavel
