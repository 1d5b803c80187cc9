// Magnetic moments induced by an applied field.
#include "magnetic/induced_moments.h"

#include <array>
#include <string>

#include "atoms/tensor_constraints.h"
#include "magnetic/magnetic_types.h"
#include "math3d/rotations.h"
#include "system/format_engine.h"

namespace quellix::magnetic {

// Scales the field to crystal-axis components, then visits the atoms one by one: the site symmetry
// first constrains Chi in place, and the moment is computed from that constrained tensor. The
// order matters, since the moment has to obey the site symmetry too. The atom list is changed
// directly, so the constrained Chi stays in each atom after the call.
void Calc_Induced_Moments(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& group, float field,
                          const Vec3f& direction, atoms::Mag_Atom_List_Type& atoms, std::optional<int> unit) {
  const float length = math3d::Get_Cartesian_Length(cell.Cr_Orth_cel, direction);
  // Written as a negated comparison so that a NaN length is refused along with a zero one.
  if (!(length > 1.0e-6f)) {
    Set_Error_Magnetic(" => The direction of the applied magnetic field is zero!");
    return;
  }
  Vec3f B{};
  // Dividing by the Cartesian length makes the result independent of how long the direction vector
  // is: if (0,0,2) has length 10, a field of 5 gives B = (0,0,1).
  for (int i = 0; i < 3; ++i) B[i] = field * direction[i] / length;
  if (unit)
    system::Write_Format_To_Unit(*unit, "(a,3f8.4)", std::string(" => Applied Magnetic Field: "), B[0], B[1], B[2]);

  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  for (int i = 0; i < n; ++i) {
    atoms::Mag_Atom_Type& atom = atoms.Atom[i];
    // Each atom starts from its own codes 1..6, so that its listing shows its own relations.
    std::array<int, 6> codes{1, 2, 3, 4, 5, 6};
    std::array<float, 6> multipliers{1, 1, 1, 1, 1, 1};
    int counter = 1;
    atoms::Set_Tensor_Symmetry_Constraints(atom.X, atom.Chi, group, counter, codes, multipliers);
    const std::array<float, 6>& c = atom.Chi;
    // Chi is stored as 11, 22, 33, 12, 13, 23, so c[3] fills both 12 and 21.
    const Mat3f chi{{{c[0], c[3], c[4]}, {c[3], c[1], c[5]}, {c[4], c[5], c[2]}}};
    Vec3f m{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m[a] += chi[a][b] * B[b];
    atom.Rk[0] = m;
    atom.Ik[0] = Vec3f{};
    if (unit) {
      system::Write_Format_To_Unit(*unit, "(a,i3,a,6f8.4)", std::string(" Atom # "), i + 1,
                                   std::string(" Chi      values: "), c[0], c[1], c[2], c[3], c[4], c[5]);
      system::Write_Format_To_Unit(*unit, "(a,6i4,6f6.2)", std::string("            Chi constraints: "), codes[0],
                                   codes[1], codes[2], codes[3], codes[4], codes[5], multipliers[0], multipliers[1],
                                   multipliers[2], multipliers[3], multipliers[4], multipliers[5]);
      system::Write_Format_To_Unit(*unit, "(a,3f8.4)", std::string("            Induced  Moment: "), m[0], m[1], m[2]);
    }
  }
}

}  // namespace quellix::magnetic
