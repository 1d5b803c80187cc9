// Change of setting of a space group into a possibly non-conventional basis.
#include "settings/setting_change.h"

#include <cmath>
#include <string>
#include <vector>

#include "math/comparisons.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "settings/centring_candidates.h"
#include "settings/generalized_symbol.h"
#include "settings/setting_text.h"
#include "settings/small_matrix_ops.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace quellix::settings {
namespace {

namespace sg = spacegroups;

float Abs_Sum(const Vec3f& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

Vec3f Difference(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

std::string Cut(std::string_view text, std::size_t width) {
  return std::string(strings::Trim_Right(text.substr(0, width)));
}

}  // namespace

void Invert_Setting_Matrix(const Mat3i& matrix, const Vec3f& origin, Mat3i& inverse, Vec3f& inverse_origin) {
  sg::Reset_Error_Symmetry();
  inverse = Mat3i{};
  inverse_origin = Vec3f{};
  // Only a unimodular matrix has an integer inverse; rounding any other inverse would give a
  // matrix that undoes nothing.
  const int det = math3d::Determinant_Int3(matrix);
  Mat3f real_inverse{};
  int failure = 0;
  if (det == 1 || det == -1) math3d::Invert_Matrix3(Convert<float>(matrix), real_inverse, failure);
  if (failure != 0 || (det != 1 && det != -1)) {
    sg::Set_Symmetry_Error("Inversion Matrix Failed");
    return;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inverse[i][j] = static_cast<int>(std::lround(real_inverse[i][j]));
  const Vec3f shift = Multiply(real_inverse, origin);
  for (int i = 0; i < 3; ++i) inverse_origin[i] = -shift[i];
}

void Setting_Change_NonConv(const Mat3f& matrix, const Vec3f& origin, const sg::Spg_Type& group,
                            NonConv_Spg_Type& new_group, std::optional<std::string_view> option) {
  new_group = NonConv_Spg_Type{};
  sg::Reset_Error_Symmetry();

  // Columns of P are the new basis vectors in old coordinates: x = P x' + o.
  const Mat3f p = Columns_Are_Axes(option) ? matrix : Transpose(matrix);

  std::string setting = Cut(Get_Setting_Text(matrix, origin, option), 180);
  const float determinant = math3d::Determinant_Real3(matrix);
  setting += " det: " + system::Write_Format("(F6.2)", determinant);
  setting = Cut(setting, 180);

  const std::string compact(strings::Trim_Right(strings::Remove_Blanks(group.HM_Symbol)));
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const bool identity = math::Equal_Real_Matrices(p, unit, 3);

  Mat3f pinv{};
  int failure = 0;
  math3d::Invert_Matrix3(p, pinv, failure);
  if (failure != 0) {
    sg::Set_Symmetry_Error("Inversion Matrix Failed on: Setting_Change_NonConv");
    return;
  }
  const bool centric = group.Centre_Code != 1;
  const int reduced = group.Num_Reduced_Ops;
  if (reduced < 1 || static_cast<int>(group.Operators.size()) < reduced + (centric ? 1 : 0)) {
    sg::Set_Symmetry_Error("Incomplete space group on: Setting_Change_NonConv");
    return;
  }

  // Lattice of the new cell.
  Centring_Candidates candidates;
  const int cell_points = determinant > 1.0f ? static_cast<int>(std::lround(determinant)) : 0;
  if (!Gather_Centring_Candidates(pinv, cell_points, group, candidates)) {
    sg::Set_Symmetry_Error(sg::Too_Many_Centrings_Message);
    return;
  }
  char letter = 'P';
  sg::Deduce_Lattice_Symbol(candidates.count, candidates.vectors, letter);
  if (sg::Symmetry_Error_Flag) return;
  sg::Make_Centring_Vectors(std::string(1, letter), candidates.count, candidates.vectors);
  if (sg::Symmetry_Error_Flag) return;
  new_group.Lattice_Type = letter;
  new_group.Lattice_Symbol = std::string(1, group.Lattice_Symbol.empty() ? ' ' : group.Lattice_Symbol[0]) + letter;

  // Reduced operators in the new basis; a rotation met before differs from the kept one only
  // by a translation that the new cell holds as a centring.
  std::vector<NonConv_Operator_Type> ops;
  ops.reserve(group.Multiplicity);
  ops.push_back({Convert<float>(group.Operators[0].Rotation), group.Operators[0].Translation});
  for (int i = 1; i < reduced; ++i) {
    const Mat3f w = Convert<float>(group.Operators[i].Rotation);
    const Mat3f w_new = Multiply(Multiply(pinv, w), p);
    bool seen = false;
    for (auto it = ops.rbegin(); it != ops.rend() && !seen; ++it)
      seen = math::Equal_Real_Matrices(w_new, it->Rotation, 3);
    if (seen) continue;
    ops.push_back({w_new, Translation_In_New_Cell(pinv, w, group.Operators[i].Translation, origin)});
  }
  const int n_ops = static_cast<int>(ops.size());

  // Centre of symmetry: the inversion, first operator of the centrosymmetric half.
  new_group.Centre_Code = group.Centre_Code;
  new_group.Centre_Coord = group.Centre_Coord;
  if (centric) {
    const auto& inversion = group.Operators[reduced];
    const Vec3f t = Translation_In_New_Cell(pinv, Convert<float>(inversion.Rotation), inversion.Translation, origin);
    if (Abs_Sum(t) > 0.0006f) {
      new_group.Centre_Code = 0;
      new_group.Centre_Coord = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
    } else {
      new_group.Centre_Code = 2;
      new_group.Centre_Coord = {0.0f, 0.0f, 0.0f};
    }
  }
  const int factor = centric ? 2 : 1;

  new_group.Num_Reduced_Ops = n_ops;
  new_group.Multiplicity = n_ops * sg::Current_Num_Centrings * factor;
  new_group.Num_Centrings = sg::Current_Num_Centrings;
  new_group.Centring_Vectors.assign(sg::Current_Centring_Vectors.begin(),
                                    sg::Current_Centring_Vectors.begin() + sg::Current_Num_Centrings);
  new_group.Crystal_System = group.Crystal_System;
  new_group.Setting_Type = Cut(setting, 90);
  new_group.Centring_Text = std::string(sg::Centring_Text_Of(sg::Current_Lattice_Index));
  new_group.Centre_Text =
      new_group.Centre_Code == 1
          ? std::string("Acentric")
          : "Centric, -1 at " +
                std::string(strings::Trim_Right(strings::Write_Fraction_Vector(new_group.Centre_Coord)));
  new_group.Num_Generators = group.Num_Generators;
  new_group.Point_Group = group.Point_Group;
  new_group.Laue_Class = group.Laue_Class;
  new_group.Group_Number = group.Group_Number;

  // The centrosymmetric half, then the centring copies of everything so far.
  new_group.Operators = std::move(ops);
  new_group.Operators.reserve(new_group.Multiplicity);
  if (centric) {
    const Vec3f c2{2 * new_group.Centre_Coord[0], 2 * new_group.Centre_Coord[1], 2 * new_group.Centre_Coord[2]};
    for (int k = 0; k < n_ops; ++k) {
      NonConv_Operator_Type op;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) op.Rotation[i][j] = -new_group.Operators[k].Rotation[i][j];
      op.Translation = math::Reduce_Vector_Modulo_One(Difference(c2, new_group.Operators[k].Translation));
      new_group.Operators.push_back(op);
    }
  }
  const int m = static_cast<int>(new_group.Operators.size());
  for (int j = 1; j < new_group.Num_Centrings; ++j)
    for (int k = 0; k < m; ++k) {
      NonConv_Operator_Type op = new_group.Operators[k];
      const Vec3f& l = new_group.Centring_Vectors[j];
      op.Translation = math::Reduce_Vector_Modulo_One(
          Vec3f{op.Translation[0] + l[0], op.Translation[1] + l[1], op.Translation[2] + l[2]});
      new_group.Operators.push_back(op);
    }
  new_group.Operator_Texts.reserve(new_group.Operators.size());
  for (const auto& op : new_group.Operators)
    new_group.Operator_Texts.push_back(Cut(sg::Format_Matrix_Text(op.Rotation, op.Translation), 50));

  // Symbols: marked as coming from the old group, except for a pure shift of origin.
  new_group.Hall_Symbol = Cut("From:" + std::string(strings::Trim_Right(group.Hall_Symbol)), 16);
  new_group.HM_Symbol = Cut("From:" + std::string(strings::Trim_Right(group.HM_Symbol)), 20);
  if (identity) {
    new_group.HM_Symbol = Cut(compact, 20);
  } else if (group.Group_Number == 0) {
    new_group.HM_Symbol = Cut("From:" + compact, 20);
  }

  // Generalised symbol from the lattice part and at most two further generators.
  std::vector<std::string> generators;
  const std::string lattice(1, new_group.Lattice_Type);
  if (new_group.Centre_Code == 1) {
    generators.push_back(lattice);
  } else if (new_group.Centre_Code == 2) {
    generators.push_back("-" + lattice);
  } else {
    generators.push_back(lattice);
    generators.push_back(new_group.Operator_Texts[n_ops]);
  }
  if (n_ops >= 2) generators.push_back(new_group.Operator_Texts[1]);
  if (n_ops >= 4) generators.push_back(new_group.Operator_Texts[2]);
  new_group.Gen_Hall_Symbol = Cut(Get_Generalized_Symbol(generators, static_cast<int>(generators.size())), 90);
  // The symbol's parsing of real rotations may leave a message; the change itself succeeded.
  sg::Reset_Error_Symmetry();
}

}  // namespace quellix::settings
