// The magnetic space group of a propagation-vector description.
#include "magnetic/magnetic_algebra.h"
#include "magnetic/magnetic_group_from_k.h"

#include <cmath>
#include <string>

#include "magnetic/moment_operators.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"

namespace quellix::magnetic {
namespace {

// Turns a propagation-vector description into an explicit operator list.
// Set_Magnetic_Group_From_Symmetry_K first refuses unsuitable input, then fills Symop and MSymop
// block by block, each block computed from the earlier ones, writes the operator texts and finally
// locates the centre of symmetry. Phase in the resulting MSymop is +1 or -1, the time-reversal
// sign on which the later steps rely. Refusals go through Fail, which sets the error and empties
// the operator arrays.
bool Fail(Magnetic_Space_Group_Type& group, std::string_view message) {
  Set_Error_Magnetic(message);
  group.Multip = 0;
  group.Symop.clear();
  group.MSymop.clear();
  group.Symop_Symb.clear();
  group.MSymop_Symb.clear();
  return false;
}

// The centre of symmetry among the first n0 operators: an inversion without time reversal.
void Set_Centre_Of_Symmetry(int n0, Magnetic_Space_Group_Type& group) {
  group.Centred = 0;
  // An inversion at the origin ends the search; one elsewhere is noted, but the search goes on for
  // a better one.
  for (int k = 0; k < n0 && group.Centred < 2; ++k) {
    const auto& op = group.Symop[k];
    if (op.Rotation != Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}} || group.MSymop[k].Phase < 0) continue;
    const float s = std::fabs(op.Translation[0]) + std::fabs(op.Translation[1]) + std::fabs(op.Translation[2]);
    group.Centred = s < 0.001f ? 2 : 1;
    // The inversion x -> -x + t leaves t/2 fixed, so a translation of 1/2 puts the centre at 1/4.
    if (s >= 0.001f)
      for (int c = 0; c < 3; ++c) group.Centre_Coord[c] = 0.5f * op.Translation[c];
  }
  group.Centre_Text = group.Centred == 0   ? "Non-Centrosymmetric"
                      : group.Centred == 1 ? "Centrosymmetric, -1 not @the origin"
                                           : "Centrosymmetric, -1@the origin";
}

}  // namespace

void Set_Magnetic_Group_From_Symmetry_K(const Magnetic_Symmetry_K_Type& d, Magnetic_Space_Group_Type& group) {
  group = Magnetic_Space_Group_Type{};
  Clear_Magnetic_Group(group);
  Reset_Error_Magnetic();
  if (d.Num_Irreps != 0) {
    Fail(group, " => A magnetic space group cannot be built from basis functions of representations");
    return;
  }
  // Integer components pass as null: (1,0,0) differs from zero by a reciprocal lattice vector
  // only.
  for (int k = 0; k < std::min(d.Num_Kv, Max_K_Vectors); ++k)
    for (float x : d.Kv[k])
      if (std::fabs(x - std::round(x)) > 1e-5f) {
        Fail(group, " => A magnetic space group is built here only for null propagation vectors");
        return;
      }
  const int n = d.Num_Ops;
  // These bounds cover the indexing below; Num_Lat of at least 1 also guarantees that Latt[0]
  // exists.
  if (n < 1 || d.Num_MSym < 1 || static_cast<int>(d.Symop.size()) < n || static_cast<int>(d.MSymop.size()) < n ||
      d.Num_Lat < 1 || d.Num_Lat > Max_K_Centrings) {
    Fail(group, " => The description holds no operators with magnetic matrices");
    return;
  }

  group.BNS_Number = d.BNS_Number;
  group.OG_Number = d.OG_Number;
  group.BNS_Symbol = d.BNS_Symbol;
  group.OG_Symbol = d.OG_Symbol;
  group.Mag_Type = d.Mag_Type;
  group.Parent_Number = d.Parent_Number;
  group.Parent_Symbol = d.Parent_Symbol;
  group.Lattice_Symbol = std::string(1, d.Lattice);
  group.Lattice_Type = group.Lattice_Symbol;
  group.Num_Lat = d.Num_Lat;
  group.Latt.assign(d.Ltr.begin(), d.Ltr.begin() + d.Num_Lat);
  group.Latt[0] = Vec3f{};

  // The operators read, then their inversions, then the centring copies.
  const bool centric = d.Centred == 2;
  // Block L starts at L * n0, with the inverted operators in its second half. With n = 4, a
  // centric crystal and two lattice points, n0 is 8 and Multip 16; entry 13 is then the centred
  // copy of entry 5, itself the inverse partner of entry 1.
  const int n0 = centric ? 2 * n : n;
  group.Multip = n0 * d.Num_Lat;
  group.Num_Ops = n;
  const std::size_t multip = group.Multip;
  group.Symop.resize(multip);
  group.MSymop.resize(multip);
  for (int k = 0; k < n; ++k) {
    const Symmetry_Operator_Type& op = d.Symop[k];
    if (d.MSymop[k].empty()) {
      Fail(group, " => An operator of the description has no magnetic matrix");
      return;
    }
    const Moment_Operator_Type& m = d.MSymop[k][0];
    const Mat3i axial = Axial_Matrix(op.Rotation);
    // Whole turns are dropped, leaving -0.5 to 0.5; both ends mean half a turn, hence the absolute
    // value below.
    const float phase = m.Phase - std::round(m.Phase);
    // Zero marks a matrix or phase that fits neither case. A negated matrix with phase 0.5
    // reverses twice and ends as +1, whereas a phase of 0.25 is refused.
    float sign = 0;
    if (m.Rot == axial) sign = 1;
    else if (m.Rot == Scaled_Matrix(axial, -1)) sign = -1;
    // For a null propagation vector a phase of 1/2 is a time reversal.
    if (std::fabs(std::fabs(phase) - 0.5f) < 1e-4f) sign = -sign;
    else if (std::fabs(phase) > 1e-4f) sign = 0;
    if (sign == 0) {
      Fail(group, " => The magnetic matrix of operator " + std::to_string(k + 1) +
                      " is no time-reversed or plain image of its rotation");
      return;
    }
    group.Symop[k] = op;
    // The half-turn phase is absorbed into the matrix, so the stored matrix alone describes the
    // action on a moment.
    group.MSymop[k] = {Scaled_Matrix(axial, static_cast<int>(sign)), sign};
  }
  if (centric) {
    // The inversion carries time reversal in an anti-centric structure.
    const float inversion_sign = d.MCentred == 2 ? 1.0f : -1.0f;
    for (int k = 0; k < n; ++k) {
      const auto& op = group.Symop[k];
      Vec3f t = op.Translation;
      for (float& x : t) x = -x;
      // Two reversals cancel: a time-reversed operator combined with a time-reversing inversion
      // gives +1.
      const float sign = group.MSymop[k].Phase * inversion_sign;
      const Mat3i R = Scaled_Matrix(op.Rotation, -1);
      // Inversion at the origin negates the translation too, so 1/4 becomes 3/4 after reduction.
      group.Symop[n + k] = {R, math::Reduce_Vector_Modulo_One(t)};
      // Negating a 3x3 matrix flips its determinant, so det(-R)(-R) equals det(R)R: inversion
      // itself leaves an axial moment unchanged, and only the sign can alter it.
      group.MSymop[n + k] = {Scaled_Matrix(R, math3d::Determinant_Int3(R) * static_cast<int>(sign)), sign};
    }
  }
  for (int L = 1; L < d.Num_Lat; ++L)
    for (int k = 0; k < n0; ++k) {
      // A pure lattice translation does not turn moments, so the magnetic part is copied as it
      // stands.
      const std::size_t s = k, m = L * n0 + k;
      Vec3f t = group.Symop[s].Translation;
      for (int c = 0; c < 3; ++c) t[c] += group.Latt[L][c];
      group.Symop[m] = {group.Symop[s].Rotation, math::Reduce_Vector_Modulo_One(t)};
      group.MSymop[m] = group.MSymop[s];
    }
  group.Symop_Symb.resize(multip);
  group.MSymop_Symb.resize(multip);
  for (std::size_t k = 0; k < multip; ++k)
    Magnetic_Operator_Texts(group.Symop[k].Rotation, group.MSymop[k].Rot, group.Symop[k].Translation,
                            group.MxMyMz_Notation, group.Symop_Symb[k], group.MSymop_Symb[k]);

  // Needs the finished rotations and signs; centring copies are left out of the search by passing
  // n0.
  Set_Centre_Of_Symmetry(n0, group);
}

}  // namespace quellix::magnetic
