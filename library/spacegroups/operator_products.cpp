// Multiplication table of a space group and products of operator texts.
#include "spacegroups/operator_products.h"

#include "math/vector_matrix.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"

namespace quellix::spacegroups {
namespace {

// Gives a applied after b: the translation starts as that of a and gathers the rotated translation
// of b as j runs. It is left unreduced, so callers compare it modulo a lattice or reduce it.
Symmetry_Operator_Type Product(const Symmetry_Operator_Type& a, const Symmetry_Operator_Type& b) {
  Symmetry_Operator_Type p;
  for (int i = 0; i < 3; ++i) {
    p.Translation[i] = a.Translation[i];
    for (int j = 0; j < 3; ++j) {
      int s = 0;
      for (int k = 0; k < 3; ++k) s += a.Rotation[i][k] * b.Rotation[k][j];
      p.Rotation[i][j] = s;
      p.Translation[i] += static_cast<float>(a.Rotation[i][j]) * b.Translation[j];
    }
  }
  return p;
}

}  // namespace

void Get_Multiplication_Table(const Spg_Type& group, Matrix<int>& table, bool full) {
  // Centre_Code 1 takes the reduced operators alone; other codes double their number. The cap by
  // the stored operators keeps the loops within the list.
  const int d = std::min<int>(
      full ? group.Multiplicity : (group.Centre_Code == 1 ? group.Num_Reduced_Ops : 2 * group.Num_Reduced_Ops),
      static_cast<int>(group.Operators.size()));
  table = Matrix<int>(std::max(d, 0), std::max(d, 0), 0);
  if (d <= 0) return;
  // With `full`, centred copies are entries of their own, so P admits whole cells only; otherwise
  // a product off by a centring still finds its reduced operator.
  const std::string lattice(1, full ? 'P' : group.Lattice_Type);
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) {
      const Symmetry_Operator_Type p = Product(group.Operators[i], group.Operators[j]);
      int found = 0;
      for (int k = 0; k < d && found == 0; ++k) {
        const Symmetry_Operator_Type& op = group.Operators[k];
        if (op.Rotation != p.Rotation) continue;
        const Vec3f diff{p.Translation[0] - op.Translation[0], p.Translation[1] - op.Translation[1],
                         p.Translation[2] - op.Translation[2]};
        if (Is_Lattice_Translation(diff, lattice, group.Centring_Vectors)) found = k + 1;
      }
      // A product outside the list stops the work, and the entries not yet reached stay 0.
      if (found == 0) {
        Set_Symmetry_Error(" Problems constructing the multiplication Table of the space group: " +
                           std::string(strings::Trim_Right(group.HM_Symbol)));
        return;
      }
      table(i, j) = found;
    }
}

std::string Multiply_Operator_Texts(std::string_view first, std::string_view second, bool reduce) {
  Symmetry_Operator_Type a, b;
  Parse_Operator_Text(first, 0, a.Rotation, &a.Translation);
  // Each parse resets the module error, so the first needs its check before the second runs, or
  // its failure would be lost.
  if (Symmetry_Error_Flag) return std::string();
  Parse_Operator_Text(second, 0, b.Rotation, &b.Translation);
  if (Symmetry_Error_Flag) return std::string();
  Symmetry_Operator_Type p = Product(a, b);
  // The operator -x,-y,z+1/2 times itself has translation 1 along z, which reduces to 0.
  if (reduce) p.Translation = math::Reduce_Vector_Modulo_One(p.Translation);
  return Format_Operator_Text(p.Rotation, p.Translation);
}

}  // namespace quellix::spacegroups
