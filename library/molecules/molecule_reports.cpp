// Listings of a molecule, of free atoms and of a molecular crystal.
#include "molecules/molecule_reports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "math/trigonometry.h"
#include "metrics/cell_io.h"
#include "settings/group_reports.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::molecules {
namespace {

using strings::Fit_Text;
using strings::Trim_Right;
using system::Write_Format_To_Unit;
using system::Write_Record;

char Kind_Letter(const Molecule_Type& m) {
  // An empty or blank type gives ' ', which Description and Heading handle in their default cases.
  // The cast to unsigned char is needed because toupper is undefined for negative character
  // values.
  return m.Coordinates_Type.empty()
             ? ' '
             : static_cast<char>(std::toupper(static_cast<unsigned char>(m.Coordinates_Type[0])));
}

std::string_view Description(char kind) {
  switch (kind) {
    case 'C': return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F': return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S': return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z': return "            Type of Molecular description: Z-MATRIX";
    default: return "            Type of Molecular description: UNKNOWN ";
  }
}

// Column words of the atom table; the crystal form adds Biso and Occ.
std::string Heading(char kind, bool in_crystal) {
  std::string head;
  switch (kind) {
    case 'C': head = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': head = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': head = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': head = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: head = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "; break;
  }
  // These two words head the Biso and Occ values that the atom rows carry only for a molecule in a
  // crystal.
  if (in_crystal) head += "     Biso        Occ ";
  return head;
}

void Placement(const Molecule_Type& m, int unit) {
  constexpr std::string_view codes = "                         Refinement codes: ";
  Write_Format_To_Unit(unit, "(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre[0], m.Centre[1],
                       m.Centre[2]);
  // The lines headed "Refinement codes" show the Mult fields; the integer Code fields are not
  // printed in this listing.
  Write_Format_To_Unit(unit, "(a,3f11.5)", codes, m.Centre_Mult[0], m.Centre_Mult[1], m.Centre_Mult[2]);
  // Only "E" selects the Euler wording; any other value, a blank included, is listed as polar.
  const std::string_view orientation = m.Angles_Type == "E" ? "   Orientation EULER angles (alp,bet,gam): "
                                                            : "   Orientation POLAR angles (PHI,THE,CHI): ";
  Vec3d radians{};
  // Orient_Angles is kept in degrees and stays so; the radians are worked out for this line alone,
  // so 90 is followed by 1.57080.
  for (int k = 0; k < 3; ++k) radians[k] = static_cast<double>(m.Orient_Angles[k]) * math::Radians_Per_Degree;
  Write_Format_To_Unit(unit, "(a,3f11.5,a,3f9.5,a)", orientation, m.Orient_Angles[0], m.Orient_Angles[1],
                       m.Orient_Angles[2], " (radians:", radians[0], radians[1], radians[2], ")");
  Write_Format_To_Unit(unit, "(a,3f11.5)", codes, m.Orient_Mult[0], m.Orient_Mult[1], m.Orient_Mult[2]);

  const std::string& thermal = m.Thermal_Type;
  // A letter counts only at its own position: "T S" lists the T and S tensors, while "L  " lists
  // none. The size test lets a record with empty texts pass through without reading beyond the
  // end.
  auto letter = [&](std::size_t k, char c) { return thermal.size() > k && thermal[k] == c; };
  if (letter(0, 'T')) {
    Write_Format_To_Unit(unit, "(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ",
                         std::vector<float>(m.T_Tensor.begin(), m.T_Tensor.end()));
    Write_Format_To_Unit(unit, "(a,6f11.5)", codes, std::vector<float>(m.T_Mult.begin(), m.T_Mult.end()));
  }
  if (letter(1, 'L')) {
    Write_Format_To_Unit(unit, "(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ",
                         std::vector<float>(m.L_Tensor.begin(), m.L_Tensor.end()));
    Write_Format_To_Unit(unit, "(a,6f11.5)", codes, std::vector<float>(m.L_Mult.begin(), m.L_Mult.end()));
  }
  if (letter(2, 'S')) {
    // Unlike T and L, each S row holds three tensor elements and their three codes side by side,
    // which is why the middle label names the codes.
    constexpr std::string_view rows[3] = {
        "       S-tensor             (S11,S12,S13): ", "     + Refinement codes     (S21,S22,S23): ",
        "                            (S31,S32,S33): "};
    for (int k = 0; k < 3; ++k)
      Write_Format_To_Unit(unit, "(a,3f11.5,5x,3f11.5)", rows[k], m.S_Tensor[k][0], m.S_Tensor[k][1], m.S_Tensor[k][2],
                           m.S_Mult[k][0], m.S_Mult[k][1], m.S_Mult[k][2]);
  }
}

}  // namespace

void Write_Molecule_Report(const Molecule_Type& m, const int* unit_arg) {
  // A null pointer selects standard output.
  const int unit = unit_arg ? *unit_arg : system::Standard_Output_Unit;
  // The name is blank-padded to 80 characters in a sized record, so it is trimmed here to let the
  // closing " )" of later lines follow it directly.
  const std::string name(Trim_Right(m.Name));
  const char kind = Kind_Letter(m);

  Write_Record(unit, "");
  Write_Record(unit, "");
  Write_Record(unit, " =>  MOLECULE of name :  " + name);
  Write_Record(unit, Description(kind));
  Write_Format_To_Unit(unit, "(a,i3)", "                          Number of atoms: ", m.N_Atoms);
  if (m.In_Crystal) Placement(m, unit);
  Write_Format_To_Unit(unit, "(t29,a)", Heading(kind, m.In_Crystal));

  // Atoms marked as dummies (ZE in a crystal, DU otherwise) stay out of the geometrical centre.
  const std::string_view dummy = m.In_Crystal ? "ZE" : "DU";
  Vec3f sum{};
  // The loop is bounded by Atom_Coord alone; the other per-atom arrays are read at the same index
  // and must be equally long, as the record's rule on array lengths demands.
  const int n = std::min<int>(m.N_Atoms, static_cast<int>(m.Atom_Coord.size()));
  for (int i = 0; i < n; ++i) {
    const std::size_t a = i;
    const Vec3f& x = m.Atom_Coord[a];
    const Vec3i& p = m.Atom_Conn[a];
    // Label and species are fitted to 20 and 4 characters, so the row's numbers start at column 29
    // + 20 + 2 + 4 = 55 whatever the stored length.
    const std::string label = Fit_Text(m.Atom_Label[a], Atom_Label_Length);
    const std::string species = Fit_Text(m.Atom_Species[a], Atom_Species_Length);
    if (m.In_Crystal) {
      Write_Format_To_Unit(unit, "(t29,a,2x,a,3f12.5,3i4,2f12.5)", label, species, x[0], x[1], x[2], p[0], p[1], p[2],
                           m.Atom_Biso[a], m.Atom_Occ[a]);
      const Vec3f& c = m.Atom_Coord_Mult[a];
      // The second row appears only if at least one of the five multipliers exceeds 0.00001 in
      // size, so an atom with nothing to refine takes a single row. Its 12x skips the width of the
      // three partner numbers (3i4).
      const bool coded = std::fabs(c[0]) > 0.00001f || std::fabs(c[1]) > 0.00001f || std::fabs(c[2]) > 0.00001f ||
                         std::fabs(m.Atom_Biso_Mult[a]) > 0.00001f || std::fabs(m.Atom_Occ_Mult[a]) > 0.00001f;
      if (coded)
        Write_Format_To_Unit(unit, "(t41,3f12.5,12x,2f12.5)", c[0], c[1], c[2], m.Atom_Biso_Mult[a],
                             m.Atom_Occ_Mult[a]);
    } else {
      Write_Format_To_Unit(unit, "(t29,a,2x,a,3f12.5,3i4)", label, species, x[0], x[1], x[2], p[0], p[1], p[2]);
    }
    if (!strings::Equal_Trimmed(m.Atom_Species[a], dummy))
      for (int k = 0; k < 3; ++k) sum[k] += x[k];
  }

  // Averaging distances and angles would not give a point, so the spherical and Z-matrix kinds get
  // no centre line.
  if (kind == 'C' || kind == 'F') {
    // A molecule without atoms has its centre at the origin of its frame.
    if (m.N_Atoms > 0)
      for (float& s : sum) s /= static_cast<float>(m.N_Atoms);
    Write_Record(unit, "");
    Write_Record(unit, "");
    Write_Format_To_Unit(unit, "(a,a,a,3f10.5)", "  => Geometrical centre of molecule ( ", name, " ):", sum[0], sum[1],
                         sum[2]);
  }

  Write_Record(unit, "");
  Write_Record(unit, "  => Euler Matrix of molecule ( " + name + " ):");
  // The matrix is printed as stored, whether or not Euler_Matrix_Set is true, and is not rebuilt
  // from the angles. A record whose matrix was never filled shows three rows of zeros.
  for (const auto& row : m.Euler_Matrix) Write_Format_To_Unit(unit, "(t29,3f10.5)", row[0], row[1], row[2]);
}

void Write_Free_Atoms(const std::vector<atoms::Atom_Type>& atoms, int n, const int* unit_arg) {
  const int unit = unit_arg ? *unit_arg : system::Standard_Output_Unit;
  Write_Record(unit, " ");
  // This is the count as passed in; the number of rows below is also bounded by the array.
  Write_Format_To_Unit(unit, "(a,i4)", " => Number of Free Atoms: ", n);
  Write_Record(unit, " ");
  Write_Format_To_Unit(unit, "(t5,a)", " Atom      Chem        x/a        y/b        z/c       Occ     Biso");
  Write_Format_To_Unit(unit, "(t5,a)", std::string(68, '='));
  // The symbol and the numbers are placed over the 20-character label, which shows its first
  // 11 characters whole.
  const int rows = std::min<int>(n, static_cast<int>(atoms.size()));
  for (int i = 0; i < rows; ++i) {
    const atoms::Atom_Type& a = atoms[i];
    // The label covers columns 5 to 24, then t16 goes back to put the symbol in columns 16 and 17,
    // and t21 starts the first of five numbers, each 11 columns wide. Moving a tab position
    // changes how much of the label stays visible.
    Write_Format_To_Unit(unit, "(t5,a,t16,a,t21,5f11.4)", Fit_Text(a.Label, 20), Fit_Text(a.Chem, 2), a.X[0], a.X[1],
                         a.X[2], a.Occ, a.Biso);
  }
}

void Write_Molecular_Crystal_Report(const Molecular_Crystal_Type& crystal, const int* unit_arg) {
  const int unit = unit_arg ? *unit_arg : system::Standard_Output_Unit;
  Write_Record(unit, "");
  Write_Record(unit, "");
  Write_Record(unit, "      Molecular Crystal Information  ");
  Write_Record(unit, "      ----------------------------- ");
  Write_Record(unit, " ");
  // The resolved unit is handed on, not unit_arg, so every part of the report goes to the same
  // place even when the caller gave none.
  metrics::Write_Cell_Info(crystal.Cell, &unit);
  Write_Record(unit, " ");
  Write_Record(unit, " ");
  settings::Report_SpaceGroup(crystal.SpG, unit);
  Write_Record(unit, " ");
  // With no free atoms the whole table is left out, its heading included.
  if (crystal.N_Free >= 1) {
    Write_Record(unit, " ");
    Write_Free_Atoms(crystal.Atm, crystal.N_Free, &unit);
    Write_Record(unit, " ");
  }
  // N_Mol is held to the length of Mol, so a count larger than the array lists just the molecules
  // present, and a zero or negative one lists none.
  const int molecules = std::min<int>(crystal.N_Mol, static_cast<int>(crystal.Mol.size()));
  for (int i = 0; i < molecules; ++i) {
    Write_Record(unit, " ");
    Write_Molecule_Report(crystal.Mol[i], &unit);
    Write_Record(unit, " ");
  }
}

}  // namespace quellix::molecules
