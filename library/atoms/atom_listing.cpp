// Listing of an atom list.
#include "atoms/atom_listing.h"

#include <cmath>
#include <string>

#include "math3d/symmetric_diagonalisation.h"
#include "metrics/displacements.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::atoms {
namespace {

using metrics::Aniso;
using system::Write_Format_To_Unit;
using system::Write_Record;

// Writes an atom list to an output unit as text: a notice if the list is empty, otherwise a table
// of positions and, if an atom is anisotropic, a second table of its displacement tensors.
// Write_Atom_List drives the output and picks the conversions; whatever form a tensor is stored
// in, it reaches Principal_Axes as beta. The cell is optional, and without it the conversions that
// need it and the principal axes are left out.
constexpr float Two_Pi2 = 19.739208f;
// Factor from U to B, B = 8 pi^2 U; four times the constant above.
constexpr float Eight_Pi2 = 78.95683f;

// "    label      kind" then six values in 12 columns with 6 decimals.
void Tensor_Row(int unit, std::string_view label, std::string_view kind, const Aniso& values) {
  // The label is fitted to 11 characters, columns 5 to 15, so it cannot run into the kind at
  // column 16. A kind of four characters fills the space up to the values at column 20.
  Write_Format_To_Unit(unit, "(4x,a,t16,a,t20,6f12.6)", strings::Fit_Text(label, 11), kind, values[0], values[1],
                       values[2], values[3], values[4], values[5]);
}

// Dividing beta by 2 pi^2 gives the mean-square displacements in fractional coordinates; the cell
// matrix then carries them to orthogonal axes, where the eigenvalues are in square Angstroms.
void Principal_Axes(int unit, const Aniso& beta, const metrics::Cell_Type& cell) {
  // The six values come in the order 11, 22, 33, 12, 13, 23, so beta[5] fills both 23 and 32.
  Mat3f m{{{beta[0], beta[3], beta[4]}, {beta[3], beta[1], beta[5]}, {beta[4], beta[5], beta[2]}}};
  for (auto& row : m)
    for (float& x : row) x /= Two_Pi2;
  const Mat3f& c = cell.Cr_Orth_cel;
  // Accumulates C m C^T, so it must start at zero.
  Mat3f u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) u[i][j] += c[i][k] * m[k][l] * c[j][l];
  Vec3f values{};
  Mat3f vectors{};
  math3d::Diagonalize_Symmetric_Matrix3(u, values, vectors);
  Write_Record(unit, "               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)");
  for (int k = 0; k < 3; ++k) {
    const float v = values[k];
    // The root is taken only of values from zero up; a negative one gets the warning instead of an
    // R.M.S. The eigenvector for value k is column k of vectors.
    if (v >= 0.0f) {
      Write_Format_To_Unit(unit, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)", v, "          ---(", vectors[0][k], vectors[1][k],
                           vectors[2][k], ")", std::sqrt(v));
    } else {
      Write_Format_To_Unit(unit, "(t16,f10.5,a,3(1x,f10.5),a)", v, "          --- ", vectors[0][k], vectors[1][k],
                           vectors[2][k], "   -> Matrix U non-positive definite!");
    }
  }
  // The mean of the eigenvalues, negative ones included. Values 0.01, 0.02 and 0.03 give Uequiv
  // 0.0200 and Bequiv 1.5791.
  const float ueq = (values[0] + values[1] + values[2]) / 3.0f;
  Write_Format_To_Unit(unit, "(a,f8.4)", "               Isotropic temperature factor Uequiv(A**2): ", ueq);
  Write_Format_To_Unit(unit, "(a,f8.4)", "               Isotropic temperature factor Bequiv(A**2): ", Eight_Pi2 * ueq);
  Write_Record(unit, "");
}

}  // namespace

// Form 0 is the short table and 1 the long one; another value writes no atom rows, though tensors
// still follow.
void Write_Atom_List(const Atom_List_Type& list, int form, int unit, const metrics::Cell_Type* cell) {
  if (list.Natoms == 0) {
    Write_Record(unit, "");
    Write_Record(unit, "  => No atoms provided!");
    Write_Record(unit, "");
    return;
  }
  Write_Record(unit, "");
  Write_Record(unit, "        Atoms information:");
  Write_Record(unit, "        ------------------");
  Write_Record(unit, "");
  // The count is raised to at least 0 before the cast, as a negative one would become huge, and
  // then capped by the stored atoms: 5 announced with 3 stored gives 3.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(list.Natoms, 0)), list.Atom.size());
  if (form == 0) {
    Write_Record(unit, "    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult");
    Write_Record(unit, "    " + std::string(75, '='));
  } else if (form == 1) {
    Write_Record(
        unit,
        "    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult");
    Write_Record(unit, "    " + std::string(102, '='));
  }
  bool any_aniso = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Atom_Type& a = list.Atom[i];
    any_aniso = any_aniso || a.Thermal_Type == "aniso";
    const std::string info(strings::Trim_Right(a.Info));
    if (form == 0) {
      Write_Format_To_Unit(unit, "(4x,a,t16,a,t21,5f10.4,i9,2x,a)", strings::Fit_Text(a.Label, 11), a.Chem, a.X[0],
                           a.X[1], a.X[2], a.Biso, a.Occ, a.Mult, info);
    } else if (form == 1) {
      Write_Format_To_Unit(unit, "(4x,a,t16,a,t21,7f10.4,t96,a,t97,i9,2x,a)", strings::Fit_Text(a.Label, 11), a.Chem,
                           a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.Moment, a.Charge, a.Active ? " " : "-", a.Mult,
                           info);
    }
  }
  if (!any_aniso) return;
  Write_Record(unit, "");
  Write_Record(unit, "");
  Write_Record(unit, "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23");
  Write_Record(unit, "    " + std::string(85, '='));
  for (std::size_t i = 0; i < n; ++i) {
    const Atom_Type& a = list.Atom[i];
    if (a.Thermal_Type != "aniso") continue;
    const Aniso& v = a.U;
    Aniso beta{};
    // The stored form is written first with the label, the derived ones below it without. Beta
    // needs the cell for both conversions, whereas U and B convert into each other without it.
    if (a.U_Type == "beta") {
      Tensor_Row(unit, a.Label, a.U_Type, v);
      if (cell == nullptr) continue;
      Tensor_Row(unit, "", "U_ij", metrics::Convert_Beta_to_U(v, *cell));
      Tensor_Row(unit, "", "B_ij", metrics::Convert_Betas_To_B(v, *cell));
      beta = v;
    } else if (a.U_Type == "u_ij") {
      Tensor_Row(unit, a.Label, a.U_Type, v);
      Tensor_Row(unit, "", "B_ij", metrics::Convert_U_To_B(v));
      if (cell == nullptr) continue;
      beta = metrics::Convert_U_to_Beta(v, *cell);
      Tensor_Row(unit, "", "Beta", beta);
    } else if (a.U_Type == "b_ij") {
      Tensor_Row(unit, a.Label, a.U_Type, v);
      Tensor_Row(unit, "", "U_ij", metrics::Convert_B_to_U(v));
      if (cell == nullptr) continue;
      beta = metrics::Convert_B_to_Beta(v, *cell);
      Tensor_Row(unit, "", "Beta", beta);
    } else {
      continue;
    }
    // The cell is not null here, since each branch that gets this far has already skipped the atom
    // without one.
    Principal_Axes(unit, beta, *cell);
  }
}

}  // namespace quellix::atoms
