// Change of setting of a magnetic space group given in its standard setting.
//
// With the new basis vectors as the columns of P and the origin shift p (old coordinates),
// x_old = P x_new + p; an operator (R, t) becomes (A R Q, A (t + R o - o)) with the applied
// basis matrix Q, its inverse A and the applied shift o. The new cell may be larger (volume
// factor V > 1): its centrings are the images of old lattice translations that are not whole
// new-cell translations, and every operator is repeated with them.
#include "magnetic/magnetic_lookup.h"

#include <cmath>
#include <string>
#include <vector>

#include "magnetic/moment_operators.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/setting_transformations.h"
#include "system/format_engine.h"

namespace quellix::magnetic {
namespace {

// Counts the null vector too, so at most 191 others fit.
constexpr int Max_Setting_Centrings = 192;

// An operator during the change of basis. The rotation stays real until the end, so that products
// with fractional matrices are rounded only once; sign is +1, or -1 with time reversal.
struct Work_Operator {
  Mat3f rotation{};
  Vec3f translation{};
  int sign = 1;
};

Mat3f Multiply(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

Vec3f Apply(const Mat3f& a, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) r[i] += a[i][k] * v[k];
  return r;
}

Mat3f Transposed(const Mat3f& m) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

Mat3f To_Real(const Mat3i& m) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}

// Rounds to the nearest integer, since truncation would turn 0.99999 into 0.
Mat3i To_Integer(const Mat3f& m) {
  Mat3i r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<int>(std::lround(m[i][j]));
  return r;
}

float Abs_Sum(const Vec3f& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// Equal modulo whole cells: each component difference near an integer.
bool Same_Translation(const Vec3f& a, const Vec3f& b) {
  // Values on either side of a cell boundary must agree: 0.9999 and 0 differ by 0.9999, which is
  // 0.0001 from the integer 1, so they count as equal.
  for (int c = 0; c < 3; ++c) {
    const float d = a[c] - b[c];
    if (std::fabs(d - std::round(d)) > 0.0002f) return false;
  }
  return true;
}

bool Same_Operator(const Work_Operator& a, const Work_Operator& b) {
  // The sign is part of the identity of an operator: the same rotation and translation with and
  // without time reversal are two operators.
  if (a.sign != b.sign) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(a.rotation[i][j] - b.rotation[i][j]) > 0.001f) return false;
  return Same_Translation(a.translation, b.translation);
}

// Appends the operator unless it repeats a stored one.
void Add_Distinct(std::vector<Work_Operator>& ops, const Work_Operator& op) {
  // The direction of the search does not affect the result. The first of several equal operators
  // is the one that stays.
  for (auto it = ops.rbegin(); it != ops.rend(); ++it)
    if (Same_Operator(*it, op)) return;
  ops.push_back(op);
}

// Needs a vector already reduced to non-negative components; otherwise (0.5, -0.5, 0) would sum to
// zero and pass as null.
bool Is_Null(const Vec3f& reduced) { return reduced[0] + reduced[1] + reduced[2] < 0.0002f; }

// A transformation text with its determinant appended, in an 80-character field.
std::string With_Determinant(std::string_view text, float det) {
  std::string t(strings::Trim_Right(text));
  const std::size_t first = t.find_first_not_of(' ');
  t.erase(0, first == std::string::npos ? t.size() : first);
  std::string out = system::Write_Format("(a,a,f8.4)", t, std::string(" -> det: "), det);
  if (out.size() > 80) out.resize(80);
  return out;
}

}  // namespace

// With to_standard true, `setting` describes the way from the wanted setting to the standard, so
// its inverse is applied to the input; otherwise it is applied directly. `input` and `output` must
// be different objects, because the output is emptied before the input is read. After an error the
// output is incomplete.
void Set_Magnetic_Space_Group(std::string_view setting, const Magnetic_Space_Group_Type& input,
                              Magnetic_Space_Group_Type& output, std::optional<bool> to_standard) {
  output = Magnetic_Space_Group_Type{};
  Reset_Error_Magnetic();
  if (strings::Len_Trim(setting) == 0) {
    Set_Error_Magnetic(" => The string containing the setting change is empty!");
    return;
  }
  Mat3f M{};
  Vec3f p{};
  strings::Parse_Setting_Transformation(setting, M, p);
  const float d = math3d::Determinant_Real3(M);
  // Only a negative determinant is refused here; a singular matrix is left to the inversion below.
  if (d < 0) {
    Set_Error_Magnetic(" => The transformation matrix should have a positive determinant!");
    return;
  }
  // The parsed matrix has the new basis vectors as rows, while coordinates need them as columns. P
  // and its inverse transform the operators, and M_inv is needed only for the inverse text.
  const Mat3f P = Transposed(M);
  Mat3f P_inv{}, M_inv{};
  int fail = 0;
  math3d::Invert_Matrix3(P, P_inv, fail);
  if (fail == 0) math3d::Invert_Matrix3(M, M_inv, fail);
  if (fail != 0) {
    Set_Error_Magnetic(" => Wrong setting! Inversion Matrix Failed in Set_Magnetic_Space_Group!");
    return;
  }
  // Solving x_old = P x_new + p for x_new gives the shift -P_inv p. For a,b,2c with p = (0, 0,
  // 1/2) this is (0, 0, -1/4).
  const Vec3f back_shift = [&] {
    Vec3f v = Apply(P_inv, p);
    for (float& x : v) x = -x;
    return v;
  }();
  std::string inverse_text = strings::Write_Setting_Transformation(M_inv, "abc") + ";";
  std::string shift = strings::Write_Fraction_Vector(back_shift);
  // Drops the first and last characters, which enclose the vector, to leave the bare components
  // after the semicolon.
  if (shift.size() >= 2) shift = shift.substr(1, shift.size() - 2);
  inverse_text += shift;

  const bool backward = to_standard.value_or(false);
  if (backward) {
    output.Trn_To_Standard = With_Determinant(setting, d);
    output.Trn_From_Standard = With_Determinant(inverse_text, 1.0f / d);
  } else {
    output.Trn_To_Standard = With_Determinant(inverse_text, 1.0f / d);
    // Without a stated direction only the text to the standard is filled in.
    if (to_standard) output.Trn_From_Standard = With_Determinant(setting, d);
  }
  const Mat3f Q = backward ? P_inv : P;
  const Mat3f A = backward ? P : P_inv;
  const Vec3f o = backward ? back_shift : p;
  // Ratio of the new cell volume to the old one: a setting with determinant 1/2 doubles the cell
  // when it is applied backward.
  const float V = backward ? 1.0f / d : d;

  output.Shubnikov_Number = input.Shubnikov_Number;
  output.BNS_Number = input.BNS_Number;
  output.OG_Number = input.OG_Number;
  output.BNS_Symbol = input.BNS_Symbol;
  output.OG_Symbol = input.OG_Symbol;
  output.PG_Symbol = input.PG_Symbol;
  output.Mag_Type = input.Mag_Type;
  output.Parent_Number = input.Parent_Number;
  output.Parent_Symbol = input.Parent_Symbol;
  output.MxMyMz_Notation = input.MxMyMz_Notation;
  output.Crystal_System = input.Crystal_System;
  output.Standard_Setting = false;

  // Centrings of the new cell: images of the old centrings and of the old basis translations,
  // and for a larger cell the images of further old lattice points.
  std::vector<Vec3f> centrings;
  auto add_if_not_null = [&](const Vec3f& v) {
    // Repeats are not filtered here, only null vectors.
    const Vec3f r = math::Reduce_Vector_Modulo_One(v);
    if (!Is_Null(r)) centrings.push_back(r);
  };
  for (int L = 1; L < input.Num_Lat; ++L) add_if_not_null(Apply(A, input.Latt[L]));
  // The columns of A are the old basis vectors in new coordinates. When c is doubled, the third is
  // (0, 0, 1/2) and becomes a centring, while the first two reduce to null.
  for (int j = 0; j < 3; ++j) add_if_not_null({A[0][j], A[1][j], A[2][j]});
  if (V > 1.0f + 1e-4f) {
    const int n = static_cast<int>(std::lround(V));
    // A cell n times larger holds n - 1 old lattice points besides the origin. The target only
    // ends the search early, since some of them may already be in the list. Indices below n are
    // enough, because n times an old translation is a translation of the new cell.
    const std::size_t target = centrings.size() + n - 1;
    for (int i = 0; i < n && centrings.size() < target; ++i)
      for (int j = 0; j < n && centrings.size() < target; ++j)
        for (int k = 0; k < n && centrings.size() < target; ++k) {
          if (i == 0 && j == 0 && k == 0) continue;
          const Vec3f r = math::Reduce_Vector_Modulo_One(
              Apply(A, {static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)}));
          if (Is_Null(r)) continue;
          bool known = false;
          for (const Vec3f& c : centrings) known = known || Abs_Sum({r[0] - c[0], r[1] - c[1], r[2] - c[2]}) < 0.0002f;
          if (!known) centrings.push_back(r);
        }
  }
  // Must come before the resize below, which would silently drop vectors beyond the limit.
  if (static_cast<int>(centrings.size()) >= Max_Setting_Centrings) {
    Set_Error_Magnetic(" => Too many centring vectors in the new setting (at most 191)");
    return;
  }
  int count = static_cast<int>(centrings.size());
  centrings.resize(Max_Setting_Centrings);
  char letter = 'P';
  // The letter and the final vectors come from the space-group library. The list is padded to full
  // size first, and `count` tells how many entries are meant.
  spacegroups::Deduce_Lattice_Symbol(count, centrings, letter);
  spacegroups::Make_Centring_Vectors(std::string(1, letter), count, centrings);
  if (spacegroups::Symmetry_Error_Flag) {
    Set_Error_Magnetic(" => The centring vectors of the new setting cannot be found: " +
                       spacegroups::Symmetry_Error_Text);
    return;
  }
  output.Lattice_Symbol = std::string(1, letter);
  output.Lattice_Type = std::string(1, letter);
  // The results are left in shared variables of the library, so they are copied before another
  // call can replace them.
  output.Num_Lat = spacegroups::Current_Num_Centrings;
  output.Latt.assign(spacegroups::Current_Centring_Vectors.begin(),
                     spacegroups::Current_Centring_Vectors.begin() + output.Num_Lat);
  // The operator count scales with the cell volume: 16 operators become 32 in a doubled cell. This
  // expected number is checked after the completion.
  output.Multip = static_cast<int>(std::lround(V * static_cast<float>(input.Multip)));

  // Transformed operators, duplicates (same operator modulo the new lattice) dropped.
  std::vector<Work_Operator> ops;
  ops.reserve(std::max(output.Multip, 1));
  for (int k = 0; k < input.Multip; ++k) {
    const auto& s = input.Symop[k];
    Work_Operator w;
    // Computes A R Q and then A (t + R o - o). The shift is applied in old coordinates, before the
    // change of basis.
    w.rotation = Multiply(Multiply(A, To_Real(s.Rotation)), Q);
    const Vec3f ro = Apply(To_Real(s.Rotation), o);
    w.translation = math::Reduce_Vector_Modulo_One(
        Apply(A, {s.Translation[0] + ro[0] - o[0], s.Translation[1] + ro[1] - o[1], s.Translation[2] + ro[2] - o[2]}));
    w.sign = static_cast<int>(std::lround(input.MSymop[k].Phase));
    if (k == 0) ops.push_back(w);
    else Add_Distinct(ops, w);
  }
  // Completion with the centrings of the new cell.
  const std::size_t transformed = ops.size();
  for (int L = 1; L < output.Num_Lat; ++L)
    for (std::size_t k = 0; k < transformed; ++k) {
      // A copy, not a reference, because it is changed and Add_Distinct may move the storage of
      // `ops`.
      Work_Operator w = ops[k];
      const Vec3f& c = output.Latt[L];
      w.translation =
          math::Reduce_Vector_Modulo_One({w.translation[0] + c[0], w.translation[1] + c[1], w.translation[2] + c[2]});
      Add_Distinct(ops, w);
    }
  // Too few or too many distinct operators show that the new lattice and the transformed operators
  // do not fit together.
  if (static_cast<int>(ops.size()) != output.Multip) {
    Set_Error_Magnetic(" => Error! The total multiplicity has not been recovered");
    return;
  }

  const std::size_t n = ops.size();
  output.Symop.resize(n);
  output.MSymop.resize(n);
  output.Symop_Symb.resize(n);
  output.MSymop_Symb.resize(n);
  output.Num_Ops = output.Multip / output.Num_Lat;
  for (std::size_t k = 0; k < n; ++k) {
    const Mat3i rot = To_Integer(ops[k].rotation);
    // The moment matrix is det(R) x sign x R, the rule for an axial vector with time reversal.
    const int e = static_cast<int>(std::lround(math3d::Determinant_Real3(ops[k].rotation)));
    output.Symop[k] = {rot, ops[k].translation};
    Mat3i moment = rot;
    for (auto& row : moment)
      for (int& x : row) x *= e * ops[k].sign;
    output.MSymop[k] = {moment, static_cast<float>(ops[k].sign)};
    Magnetic_Operator_Texts(rot, moment, ops[k].translation, output.MxMyMz_Notation, output.Symop_Symb[k],
                            output.MSymop_Symb[k]);
    // An identity rotation with time reversal is a pure anti-translation; these make up the
    // anti-centring list.
    if (rot == Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}} && ops[k].sign == -1)
      output.Anti_Latt.push_back(ops[k].translation);
  }
  output.Num_ALat = static_cast<int>(output.Anti_Latt.size());

  // Centre of symmetry, over all operators.
  output.Centred = 0;
  std::size_t last = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (output.Symop[k].Rotation != Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}} || output.MSymop[k].Phase <= 0)
      continue;
    output.Centred = 1;
    last = k;
    if (Abs_Sum(output.Symop[k].Translation) < 0.001f) {
      output.Centred = 2;
      break;
    }
  }
  if (output.Centred == 0) {
    output.Centre_Text = "Non-Centrosymmetric";
  } else if (output.Centred == 1) {
    output.Centre_Text = "Centrosymmetric, -1 not @the origin";
    // The fixed point of -x + t is t/2, so a translation of (1/2, 0, 0) puts the centre at (1/4,
    // 0, 0).
    for (int c = 0; c < 3; ++c) output.Centre_Coord[c] = 0.5f * output.Symop[last].Translation[c];
  } else {
    output.Centre_Text = "Centrosymmetric, -1@the origin";
    // With the centre at the origin, half of the operators follow from the others by inversion and
    // are not counted.
    output.Num_Ops /= 2;
  }
}

}  // namespace quellix::magnetic
