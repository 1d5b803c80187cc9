// The control-file template made from a CIF file: the structure cut along c into layer types of
// a given thickness, each stacked on the next with probability 1, with default instrument,
// profile and powder settings.
#pragma once

#include <string>
#include <vector>

namespace stavel {

// Fills the model (and the run settings) with the template of n_layers layer types of
// thickness t (a fraction of c); false, with a screen line, for a CIF without a cell or atoms,
// a layer count outside 1..20, a thickness that is not positive or a layer of more than 200 atoms.
bool Make_Template_From_CIF(const std::string& cif_file, int n_layers, float t);

// The CIF-conversion mode of the program on its arguments (the CIF file, the number of layer
// types, the thickness): the template written as <name>.flts, or under the first free numbered
// name when that file exists. Returns the exit status.
int Run_CIF_Template_Mode(const std::vector<std::string>& args);

}  // namespace stavel
