// Operator lists as files write them, for the tests that give the library's readers groups made
// by an oracle: the coordinate text of an operator on a grid of the cell edges, and the group the
// CIF reader takes from a block that holds only a cell, the symmetry lines given and one atom.
#pragma once

#include <array>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "spacegroups/spg_types.h"
#include "structures/cif_reader.h"
#include "structures/structure_file_frame.h"

namespace quellix::testing_support {

// The text of an operator whose translation is given in 1/denominator of the cell edges
// (0..denominator-1): "-y+7/8,x+1/16,z".
inline std::string Triplet_Text(const std::array<std::array<int, 3>, 3>& rot, const std::array<int, 3>& tran,
                                int denominator) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    std::string c;
    for (int j = 0; j < 3; ++j) {
      const int r = rot[i][j];
      if (r == 0) continue;
      if (r < 0) c += '-';
      else if (!c.empty()) c += '+';
      if (r != 1 && r != -1) c += std::to_string(std::abs(r));
      c += "xyz"[j];
    }
    if (tran[i] != 0) {
      const int g = std::gcd(tran[i], denominator);
      c += "+" + std::to_string(tran[i] / g) + "/" + std::to_string(denominator / g);
    }
    text += (i > 0 ? "," : "") + c;
  }
  return text;
}

// The group the CIF reader takes from a block of an orthorhombic cell, the symmetry lines (an
// operator loop, a symbol) and one oxygen atom; `error` gets the reader's refusal and `warning`
// what it says of the group, each empty when there is none.
inline spacegroups::Spg_Type Read_CIF_Group(const std::vector<std::string>& symmetry, std::string& error,
                                            std::string& warning) {
  std::vector<std::string> lines = {"data_group",          "_cell_length_a 5",     "_cell_length_b 6",
                                    "_cell_length_c 7",    "_cell_angle_alpha 90", "_cell_angle_beta 90",
                                    "_cell_angle_gamma 90"};
  lines.insert(lines.end(), symmetry.begin(), symmetry.end());
  for (const char* l : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                        "_atom_site_fract_y", "_atom_site_fract_z", "O1 O 0.1234 0.2345 0.3456"})
    lines.emplace_back(l);
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atm;
  structures::Reset_Error_Formats();
  structures::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  error = structures::Err_Formats ? structures::Err_Formats_Mess : std::string();
  warning = structures::Structure_Warning;
  structures::Reset_Error_Formats();
  return spg;
}

}  // namespace quellix::testing_support
