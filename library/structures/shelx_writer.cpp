// Writing of SHELX instruction files.
#include "structures/shelx_writer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "metrics/displacements.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structures/writer_units.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::structures {
namespace {

using strings::Trim_Right;
using system::Write_Format;

constexpr float B_Per_U = 78.95683f;

// The scattering type of an atom: its chemical symbol, else the letters that open its
// scattering-factor symbol or its label.
std::string Type_Of(const atoms::Atom_Type& a) {
  for (std::string_view source :
       {std::string_view(a.Chem), std::string_view(a.Sfac_Symbol), std::string_view(a.Label)}) {
    std::string t;
    for (char c : Trim_Right(source)) {
      if (!std::isalpha(static_cast<unsigned char>(c)) || t.size() == 2) break;
      t += t.empty() ? static_cast<char>(std::toupper(static_cast<unsigned char>(c)))
                     : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!t.empty()) return t;
  }
  return "C";
}

// LATT type of a lattice letter: P 1, I 2, R 3, F 4, A 5, B 6, C 7 (anything else 1).
int Lattice_Type(char letter) {
  constexpr std::string_view letters = "PIRFABC";
  const std::size_t k = letters.find(letter);
  return k == std::string_view::npos ? 1 : static_cast<int>(k) + 1;
}

// A count of the UNIT line: an integer when it is one to within 0.01.
std::string Unit_Count(double n) {
  const double r = std::round(n);
  if (std::fabs(n - r) < 0.01) return std::to_string(static_cast<long long>(r));
  return std::string(Trim_Right(Write_Format("(f0.3)", static_cast<float>(n))));
}

// A number field that its value fills (an angle of 100 degrees or more in f7.3) gets a blank
// before it, so that it does not run into the field on its left.
std::string Separated(std::string field) {
  if (!field.empty() && field[0] != ' ') field.insert(field.begin(), ' ');
  return field;
}

}  // namespace

void Write_SHELX_Template(std::string_view file_name, int task_code, std::string_view title_text, float lambda, int z,
                          const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                          const atoms::Atom_List_Type& atm) {
  const int unit = Open_Writer_Unit(file_name);
  if (unit < 0) return;
  auto put = [unit](std::string_view line) { system::Write_Record(unit, line); };

  put("TITL " + std::string(Trim_Right(title_text)));
  std::string cell_line = "CELL " + Write_Format("(f8.5)", lambda);
  for (int k = 0; k < 3; ++k) cell_line += Separated(Write_Format("(f9.4)", cell.Lengths[k]));
  for (int k = 0; k < 3; ++k) cell_line += Separated(Write_Format("(f7.3)", cell.Angles[k]));
  put(cell_line);
  std::string zerr_line = "ZERR " + Write_Format("(i3,5x)", z);
  for (int k = 0; k < 3; ++k) zerr_line += Separated(Write_Format("(f8.4)", cell.Lengths_Sigma[k]));
  for (int k = 0; k < 3; ++k) zerr_line += Separated(Write_Format("(f7.3)", cell.Angles_Sigma[k]));
  put(zerr_line);

  // A positive LATT adds the inversion through the origin. A centric group whose inversion
  // centre lies elsewhere is written as acentric with the inverted operators among its SYMM.
  const int type = Lattice_Type(spg.Lattice_Type);
  const bool inversion_at_origin = spg.Centre_Code != 0 && spg.Centre_Code != 1;
  put("LATT " + Write_Format("(i2)", inversion_at_origin ? type : -type));
  const int centrings = std::max(spg.Num_Centrings, 1);
  const int listed = spg.Centre_Code == 0 ? spg.Multiplicity / centrings : spg.Num_Reduced_Ops;
  for (int i = 1; i < listed && i < static_cast<int>(spg.Operator_Texts.size()); ++i)
    put("SYMM " + strings::Make_Upper_Case(strings::Fit_Text(spg.Operator_Texts[i], 50)));

  // SFAC lists the scattering types in order of first appearance; UNIT the atoms of each in
  // the cell, occupancies being shares of the general position as SHELX keeps them.
  const int n = std::min(atm.Natoms, static_cast<int>(atm.Atom.size()));
  std::vector<std::string> types;
  std::vector<double> counts;
  std::vector<int> type_of_atom(std::max(n, 0), 0);
  for (int i = 0; i < n; ++i) {
    const std::string t = Type_Of(atm.Atom[i]);
    auto it = std::find(types.begin(), types.end(), t);
    if (it == types.end()) {
      types.push_back(t);
      counts.push_back(0.0);
      it = types.end() - 1;
    }
    const std::size_t k = it - types.begin();
    type_of_atom[i] = static_cast<int>(k) + 1;
    counts[k] += static_cast<double>(atm.Atom[i].Occ) * std::max(spg.Multiplicity, 1);
  }
  std::string sfac = "SFAC", units = "UNIT";
  for (std::size_t k = 0; k < types.size(); ++k) {
    sfac += " " + types[k];
    units += " " + Unit_Count(counts[k]);
  }
  // Without atoms the keywords stand alone, followed by their blank.
  if (types.empty()) sfac = "SFAC ", units = "UNIT ";
  put(sfac);
  put(units);

  switch (task_code) {
    case 0: put("PATT "); break;
    case 1: put("TREF "); break;
    case 2:
      put("L.S. 10");
      put("FVAR 1.0");
      put("WGHT 0.2");
      put("FMAP 2");
      for (int i = 0; i < n; ++i) {
        const atoms::Atom_Type& a = atm.Atom[i];
        // The occupancy plus 10 is a fixed site occupation factor; U is refined from its value.
        std::string line = strings::Fit_Text(a.Label, 4) + Write_Format("(i3)", type_of_atom[i]) +
                           Write_Format("(4f11.5)", a.X[0], a.X[1], a.X[2], a.Occ + 10.0f);
        if (a.Thermal_Type == "aniso" && (a.U_Type == "beta" || a.U_Type == "u_ij" || a.U_Type == "b_ij")) {
          const metrics::Aniso u = a.U_Type == "u_ij"   ? a.U
                                   : a.U_Type == "beta" ? metrics::Convert_Beta_to_U(a.U, cell)
                                                        : metrics::Convert_B_to_U(a.U);
          put(line + Write_Format("(2f11.5)", u[0], u[1]) + " =");
          put("    " + Write_Format("(4f11.5)", u[2], u[5], u[4], u[3]));
        } else {
          put(line + Write_Format("(f11.5)", a.Biso / B_Per_U));
        }
      }
      break;
    default: break;
  }
  put("HKLF 4");
  put("END ");
  system::Close_Unit(unit);
}

}  // namespace quellix::structures
