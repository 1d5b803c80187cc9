// Symmetry tests on Miller indices: systematic absences, equivalence, multiplicities and lists of
// equivalent reflections, for integer reflections and real reciprocal vectors; the Cartesian
// direction of a reciprocal vector and a bound on the number of reflections in a shell.
//
// Real vectors and phases are compared within Hkl_Tolerance per component. The magnetic forms
// take the rotation and translation parts of the magnetic group's operators and its counts.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::reflections {

inline constexpr float Hkl_Tolerance = 0.0002f;

// Absent when some operator with h R = h has a phase h.t that is not an integer.
bool Is_Hkl_Absent(const Vec3i& h, const spacegroups::Spg_Type& spg);
// The same with h R = h within the tolerance.
bool Is_Hkl_Absent_Real(const Vec3f& h, const spacegroups::Spg_Type& spg);
// The same over the first general_multiplicity operators of a magnetic group (time reversal
// plays no part).
bool Is_Hkl_Absent_In_Mag_Group(const Vec3i& h, std::span<const spacegroups::Symmetry_Operator_Type> operators,
                                int general_multiplicity);

bool Hkl_Equal_Real(const Vec3f& a, const Vec3f& b);

// The absence test of one group prepared for many reflections: its distinct rotations that carry
// a non-zero translation, each with those translations (operators without translation can make no
// reflection absent). Is_Hkl_Absent over the prepared rules gives the answer of Is_Hkl_Absent over
// the group's operators.
struct Absence_Rules {
  std::vector<Mat3i> Rotations;
  std::vector<int> First;  // translations of rotation i: First[i] .. First[i + 1] - 1
  std::vector<Vec3f> Translations;
};
void Prepare_Absence_Rules(const spacegroups::Spg_Type& spg, Absence_Rules& rules);
bool Is_Hkl_Absent(const Vec3i& h, const Absence_Rules& rules);

// h2 is an image h1 R over the reduced operators and, for a centric group (centre code 0 or 2),
// their inverted copies, or with friedel true the negative of one.
bool Is_Hkl_Equivalent(const Vec3i& h1, const Vec3i& h2, const spacegroups::Spg_Type& spg,
                       std::optional<bool> friedel = std::nullopt);
bool Is_Hkl_Equivalent_Real(const Vec3f& h1, const Vec3f& h2, const spacegroups::Spg_Type& spg,
                            std::optional<bool> friedel = std::nullopt);
// Over the reduced operators, Friedel's law always applying.
bool Is_Hkl_Equivalent_In_Mag_Group(const Vec3i& h1, const Vec3i& h2,
                                    std::span<const spacegroups::Symmetry_Operator_Type> operators,
                                    int num_reduced_ops);

// True when n >= 2 and 2 h.t of the second translation t is nearest an odd integer.
bool Is_Phase_Half_Integer(const Vec3i& h, std::span<const Vec3f> translations, int n);

// The rule of Get_Hkl_Multiplicity within the tolerance.
int Get_Hkl_Multiplicity_Real(const Vec3f& h, const spacegroups::Spg_Type& spg, bool friedel);
// The same merge over the reduced operators, always doubled.
int Get_Hkl_Multiplicity_In_Mag_Group(const Vec3i& h, std::span<const spacegroups::Symmetry_Operator_Type> operators,
                                      int num_reduced_ops);

// The distinct images of h under the reduced operators (h first), followed by their negatives
// when friedel is true or the group is centric (centre code 0 or 2). list is refilled with
// max(2 Num_Reduced_Ops, 2) entries, those past count zero.
void Get_Equiv_Hkl_List(const Vec3i& h, const spacegroups::Spg_Type& spg, bool friedel, int& count,
                        std::vector<Vec3i>& list);
void Get_Equiv_Hkl_List_Real(const Vec3f& h, const spacegroups::Spg_Type& spg, bool friedel, int& count,
                             std::vector<Vec3f>& list);

Vec3f Hkl_Times_Matrix_Real(const Vec3f& h, const Mat3i& m);

float Get_SinTheta_Lambda_Real(const Vec3f& h, const metrics::Cell_Type& cell);

// Unit Cartesian vector along the reciprocal vector h: Cr_Orth_cel (GR h) normalised; the null
// vector for h = 0.
Vec3f Get_Unit_Hkl_Cartesian(const Vec3f& h, const metrics::Cell_Type& cell);
Vec3f Get_Unit_Hkl_Cartesian_Int(const Vec3i& h, const metrics::Cell_Type& cell);

// Reciprocal-lattice points in the shell smin < s <= smax of a cell of the given volume, with 5 %
// margin on the outer sphere: (8 smax^3 1.05 - 8 smin^3) 4 pi V / 3; with a multiplicity m,
// 2N / max(m, 1) (m below 2 counts as 1).
int Get_Max_Num_Reflections(float smax, float volume, std::optional<float> smin = std::nullopt,
                            std::optional<int> multiplicity = std::nullopt);

}  // namespace quellix::reflections
