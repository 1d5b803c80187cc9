// Nuclear and magnetic structure factors of a phase whose symmetry is a Shubnikov group: sums
// over all operators of the group, the magnetic action of each operator as its moment matrix.
#pragma once

#include "sfac/magnetic_sf_common.h"
#include "system/one_based.h"

namespace tarnvale {

// Moments of the atoms in unit cell-axis components with their derivatives with respect to
// xl(6..8) (components, or modulus and two angles), indexed by atom number.
struct Moment_Table {
  quellix::Slot_Vector<Vec3f> Mu;
  quellix::Slot_Vector<std::array<Vec3f, 3>> dMu;
  quellix::Slots<bool, SF_Max_Phases> Valid{};
  Vec3f Lengths{};
  void Size();
};

// What a caller may put in place of the atom parameters, and where derivatives of parameters
// without a code of their own go (symmetry modes): sink(iat, k, dfn, dfm) for k = 1..3 (x, y, z),
// 5 (Occ) and 6..8 (moment components), derivatives before any multiplier.
struct Shubnikov_Source {
  const quellix::Slot_Vector<Vec3f>* Positions = nullptr;  // atom iat at slot iat
  const quellix::Slot_Vector<float>* Occupancies = nullptr;
  void (*Sink)(int iat, int k, float dfn, float dfm) = nullptr;
};

// fn = |F_N|^2 (Friedel average, or |F(h)|^2 with |Irf| = 4 and |ipow| < 2), fm = |M_perp|^2,
// neither times Lattice_Factor_Sq; dm, dt, dcode describe a magnetic domain (null: none).
void Calc_Shubnikov_Group_SF(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                             float s2, float& fn, float& fm, const Mat3i* dm = nullptr, const Vec3f* dt = nullptr,
                             const char* dcode = nullptr);
// The annealing twin: its own moment cache, no derivatives.
void Calc_Shubnikov_Group_SF_SA(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                                float s2, float& fn, float& fm, const Mat3i* dm = nullptr, const Vec3f* dt = nullptr,
                                const char* dcode = nullptr);

// The engine behind both and behind the symmetry-mode structure factor.
void Shubnikov_Sum(bool derivatives, bool store_phase, const Moment_Table& moments, const Shubnikov_Source& source,
                   int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h, float s2,
                   float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode);

// Moments of a Shubnikov-group phase from xl(6..8): components (Jbt 10) or spherical (Jbt -10).
void Build_Shubnikov_Moments(Moment_Table& table, int phase, int pattern, int nat, int offset);

}  // namespace tarnvale
