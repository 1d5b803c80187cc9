#include "structures/cif_atoms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "scattering/element_table.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {

namespace {

// A number of a row, 0 (s.u. 0) for a missing column, the unknown marks or any other text.
float Row_Number(const Cif_Loop& loop, int row, int column, float* su = nullptr) {
  float value = 0, s = 0;
  if (column < 0 || !CIF_Number(&loop.At(row, column), value, &s)) value = s = 0;
  if (su) *su = s;
  return value;
}

// Chemical symbol of a type symbol or label: the first letter in upper case and the second, when
// it is not a digit or a charge sign, in lower case (O2- gives O, Ca2+ gives Ca, C12 gives C).
std::string Chemical_Symbol(std::string_view w) {
  std::string chem;
  if (w.empty()) return chem;
  chem.push_back(strings::Make_Upper_Case(w.substr(0, 1))[0]);
  if (w.size() >= 2 && std::string_view("1234567890+-").find(w[1]) == std::string_view::npos)
    chem.push_back(strings::Make_Lower_Case(w.substr(1, 1))[0]);
  return chem;
}

// Chemical symbol of a label, when no type symbol is given: its first two letters when they name
// an element ("CL1" Cl, "Co1" Co), else its first letter when that does ("C(11)" C, "OW1" and
// "Ob1" O, "HN1" H); a label that starts with "Wat" (any case) is a water oxygen, never tungsten.
// Empty when none of these gives an element.
std::string Element_Of_Label(std::string_view label) {
  if (label.empty() || !std::isalpha(static_cast<unsigned char>(label[0]))) return {};
  if (label.size() >= 3 && strings::Equal_Ignoring_Case(label.substr(0, 3), "WAT")) return "O";
  std::string symbol;
  if (label.size() > 1 && std::isalpha(static_cast<unsigned char>(label[1])) &&
      scattering::Lookup_Element_Symbol(label.substr(0, 2), symbol))
    return std::string(strings::Trim_Right(symbol));
  if (!scattering::Lookup_Element_Symbol(label.substr(0, 1), symbol)) return {};
  return std::string(strings::Trim_Right(symbol));
}

}  // namespace

bool CIF_Atoms_From_Data(const Cif_Block_Data& data, atoms::Atom_List_Type& atm, int* end_line) {
  atoms::Clear_Atom_List(atm);
  const Cif_Loop* loop = nullptr;
  for (const Cif_Loop& l : data.Loops)
    if (l.Column("_atom_site_fract_x") >= 0 && l.Column("_atom_site_fract_y") >= 0 &&
        l.Column("_atom_site_fract_z") >= 0) {
      loop = &l;
      break;
    }
  if (loop == nullptr) {
    Set_Error_Formats(" Error reading atoms");
    return false;
  }
  const int label = loop->Column("_atom_site_label"), type = loop->Column("_atom_site_type_symbol");
  const int x[3] = {loop->Column("_atom_site_fract_x"), loop->Column("_atom_site_fract_y"),
                    loop->Column("_atom_site_fract_z")};
  const int occupancy = loop->Column("_atom_site_occupancy");
  const int u_iso = loop->Column("_atom_site_u_iso_or_equiv"), b_iso = loop->Column("_atom_site_b_iso_or_equiv");

  const int rows = loop->Rows();
  atoms::Allocate_Atom_List(rows, atm);
  int last_line = loop->Last_Line;
  for (int r = 0; r < rows; ++r) {
    atoms::Atom_Type& a = atm.Atom[r];
    const std::string type_word = type >= 0 && !Is_CIF_Unknown(&loop->At(r, type)) ? loop->At(r, type).Text : "";
    if (label >= 0 && !Is_CIF_Unknown(&loop->At(r, label))) {
      a.Label = loop->At(r, label).Text;
    } else {
      // Without labels the atoms are named by species and row.
      a.Label = (type_word.empty() ? std::string("X") : Chemical_Symbol(type_word)) + std::to_string(r + 1);
    }
    if (!type_word.empty()) {
      a.Sfac_Symbol = type_word.substr(0, 4);
      a.Chem = Chemical_Symbol(type_word);
    } else {
      a.Chem = Element_Of_Label(a.Label);
      a.Sfac_Symbol = a.Chem;
      if (a.Chem.empty()) {
        Set_Error_Formats(" Error reading atoms: the element of atom " + a.Label +
                          " is unknown (no _atom_site_type_symbol, and its label starts with no element symbol)");
        atm = atoms::Atom_List_Type{};
        return false;
      }
    }
    // A coordinate must be a number: "?" and "." give none, as an absent column does. An
    // occupancy given as "?" or "." is full, as one not given; any other text is no number.
    const auto no_number = [&](int column, const char* given) {
      const Cif_Value& value = loop->At(r, column);
      Set_Error_Formats(" Error reading atoms: " + loop->Names[column] + " of atom " + a.Label + " at line " +
                        std::to_string(value.Line + 1) + " " + given + " ('" + value.Text.substr(0, 20) + "')");
      atm = atoms::Atom_List_Type{};
      return false;
    };
    for (int k = 0; k < 3; ++k)
      if (!CIF_Number(&loop->At(r, x[k]), a.X[k], &a.X_Std[k]))
        return no_number(x[k], Is_CIF_Unknown(&loop->At(r, x[k])) ? "gives no coordinate" : "is not a number");
    a.Occ = 1.0f;
    a.Occ_Std = 0.0f;
    if (occupancy >= 0 && !Is_CIF_Unknown(&loop->At(r, occupancy)) &&
        !CIF_Number(&loop->At(r, occupancy), a.Occ, &a.Occ_Std))
      return no_number(occupancy, "is not a number");
    // The bounds of the keyword files' atoms.
    const auto refuse = [&](int column, const std::string& what) {
      Set_Error_Formats(" Error reading atoms: the " + what + " of atom " + a.Label + " at line " +
                        std::to_string(loop->At(r, column).Line + 1) + " is not a finite number within " +
                        (column == occupancy ? "1.0E+02" : "1.0E+06"));
      atm = atoms::Atom_List_Type{};
      return false;
    };
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(a.X[k]) <= Largest_Coordinate)) return refuse(x[k], "coordinate");
    if (!(std::fabs(a.Occ) <= Largest_Occupancy)) return refuse(occupancy, "occupancy");
    float su = 0;
    if (u_iso >= 0) {
      a.Ueq = Row_Number(*loop, r, u_iso, &su);
      a.Biso = Eight_Pi_Squared * a.Ueq;
      a.Biso_Std = Eight_Pi_Squared * su;
    } else if (b_iso >= 0) {
      a.Biso = Row_Number(*loop, r, b_iso, &su);
      a.Ueq = a.Biso / Eight_Pi_Squared;
      a.Biso_Std = su;
    }
    a.U_Type = "u_ij";
  }

  // Anisotropic displacements, U_ij or else B_ij, matched to the atoms on their whole labels.
  for (const char* kind : {"u", "b"}) {
    const std::string prefix = std::string("_atom_site_aniso_") + kind + "_";
    const Cif_Loop* aniso = nullptr;
    for (const Cif_Loop& l : data.Loops)
      if (l.Column("_atom_site_aniso_label") >= 0 && l.Column(prefix + "11") >= 0) aniso = &l;
    if (aniso == nullptr) continue;
    static constexpr std::string_view components[6] = {"11", "22", "33", "12", "13", "23"};
    int columns[6];
    bool complete = true;
    for (int k = 0; k < 6; ++k) {
      columns[k] = aniso->Column(prefix + std::string(components[k]));
      complete = complete && columns[k] >= 0;
    }
    if (!complete) continue;
    const int aniso_label = aniso->Column("_atom_site_aniso_label");
    for (int r = 0; r < aniso->Rows(); ++r) {
      const std::string& name = aniso->At(r, aniso_label).Text;
      for (atoms::Atom_Type& a : atm.Atom) {
        if (a.Label != name) continue;
        for (int k = 0; k < 6; ++k) a.U[k] = Row_Number(*aniso, r, columns[k], &a.U_Std[k]);
        a.Thermal_Type = "aniso";
        a.U_Type = kind[0] == 'u' ? "u_ij" : "b_ij";
        a.Biso = a.Biso_Std = 0;
        break;
      }
    }
    last_line = std::max(last_line, aniso->Last_Line);
    break;
  }
  if (end_line) *end_line = last_line;
  return true;
}

void Read_CIF_Atoms(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_atoms,
                    atoms::Atom_List_Type& atm) {
  n_atoms = 0;
  atm = atoms::Atom_List_Type{};
  Cif_Block_Data data;
  std::string message;
  if (!Parse_CIF_Lines(lines, n_ini, n_end, data, message)) {
    Set_Error_Formats(message);
    return;
  }
  int end_line = n_ini;
  if (!CIF_Atoms_From_Data(data, atm, &end_line)) return;
  n_atoms = atm.Natoms;
  n_ini = end_line + 1;
}

}  // namespace quellix::structures
