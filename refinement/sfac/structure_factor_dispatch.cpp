// Dispatch of the structure-factor routines on Jbt, Isy and Hel.
#include "sfac/structure_factor_dispatch.h"

#include <cmath>

#include "sfac/basis_function_sf.h"
#include "sfac/conical_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/rigid_body_sf.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// The magnetic routine of a phase with propagation vectors or magnetic matrices.
void Magnetic_Part(const SF_Phase_Type& ph, int pattern, int reflection, int phase, int nsym, int nat, int offset,
                   int cen, const Vec3f& h, float s2, float& value) {
  // The helix is tested first, so a phase with Hel 2 takes that routine whatever its Isy says.
  if (ph.Hel == 2) Calc_Magnetic_SF_Helix(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, value);
  else if (ph.Isy == Isy_Basis_Functions)
    Calc_Magnetic_SF_Basis_Functions(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, value);
  else Calc_Magnetic_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, value);
}

}  // namespace

bool Calc_Phase_Structure_Factor(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                 const Vec3f& h, float s2, float& result, float& magnetic) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const int ihkl = Refl_Arrays.IHKL(reflection, pattern);
  // Both outputs are cleared before the type is looked at, so a return of false leaves zeros in
  // them. A caller that wants to keep its stored value must pass temporaries and copy them only on
  // true.
  magnetic = 0.0f;
  result = 0.0f;
  switch (ph.Jbt) {
    case Jbt_Crystal:
      Calc_Nuclear_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
      return true;
    case Jbt_Magnetic:
    case -Jbt_Magnetic:
      Magnetic_Part(ph, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, magnetic);
      result = magnetic;
      return true;
    case Jbt_Conical:
    case -Jbt_Conical: {
      // The nuclear reflection the satellite belongs to: h less the propagation vector.
      std::array<int, 3> hint{};
      // A reflection without a vector gets a zero k, which also avoids reading K at index 0.
      // Rounding absorbs float error: h = 2.25 less k = 0.25 gives 2 even if the difference comes
      // out as 1.9999999, which a plain cast would turn into 1.
      const Vec3f k = ihkl > 0 ? ph.K[ihkl] : Vec3f{};
      for (int i = 0; i < 3; ++i) hint[i] = static_cast<int>(std::lround(h[i] - k[i]));
      Calc_Conical_Magnetic_SF(pattern, reflection, phase, nat, offset, hint, h, s2, magnetic);
      result = magnetic;
      return true;
    }
    case Jbt_Rigid_Bodies:
    case -Jbt_Rigid_Bodies:
      Calc_RigidBody_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
      return true;
    case Jbt_Modes:
      Calc_Displacement_Mode_SF(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
      return true;
    // The sign matters for this type: the positive code yields one value and leaves magnetic at 0,
    // while the negative code yields a nuclear and a magnetic part that are added here.
    case -Jbt_Modes: {
      float fn = 0.0f;
      Calc_Symmetry_Mode_SF(pattern, reflection, phase, nat, offset, cen, h, s2, fn, magnetic);
      result = fn + magnetic;
      return true;
    }
    case Jbt_Nuclear_Magnetic:
    case -Jbt_Nuclear_Magnetic: {
      // This test comes before the one on the propagation vector, because the group routine
      // delivers both parts in one call whatever ihkl is.
      if (ph.Isy == Isy_Shubnikov) {
        float fn = 0.0f;
        Calc_Shubnikov_Group_SF(pattern, reflection, phase, nat, offset, cen, h, s2, fn, magnetic);
        result = fn + magnetic;
        return true;
      }
      // A satellite of a nuclear-and-magnetic phase has no nuclear part, so its result equals the
      // magnetic value.
      if (ihkl != 0) {
        Magnetic_Part(ph, pattern, reflection, phase, nsym, nat, offset, cen, h, s2, magnetic);
        result = magnetic;
        return true;
      }
      Calc_Nuclear_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
      // The magnetic part joins a fundamental reflection only if the phase has magnetic matrices
      // and no propagation vectors. The two parts are added as squared values, without an
      // interference term.
      if (ph.MagMat >= 1 && ph.Nvk == 0) {
        if (ph.Isy == Isy_Basis_Functions)
          Calc_Magnetic_SF_Basis_Functions(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, magnetic);
        else Calc_Magnetic_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, magnetic);
        result += magnetic;
      }
      return true;
    }
    case Jbt_Modulated:
    case -Jbt_Modulated:
      Calc_Modulated_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
      // The test ihkl > 0 must stay first, since it guards the index into the flag array.
      if (ihkl > 0 && ph.Magnetic_K_Flag[ihkl] != 0 && ph.MagMat > 0) {
        Calc_Magnetic_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, magnetic);
        result += magnetic;
      }
      return true;
    default: return false;
  }
}

Structure_Factor_Call Make_Structure_Factor_Call(int pattern, int reflection, int phase, const Vec3f& h, float s2) {
  Structure_Factor_Call call;
  call.Pattern = pattern;
  call.Reflection = reflection;
  call.Phase = phase;
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  call.Nsym = ph.Nsym;
  call.Nat = ph.Nat;
  call.Cen = ph.Cen;
  // Atoms of all phases lie one after another, so the offset is the sum of the earlier counts:
  // with 4 and 7 atoms in phases 1 and 2, phase 3 starts at offset 11, and phase 1 at 0.
  for (int p = 1; p < phase; ++p) call.Offset += SF_Data.Phases[p].Nat;
  call.H = h;
  call.S2 = s2;
  return call;
}

bool Calc_Phase_Structure_Factor(const Structure_Factor_Call& c, float& result, float& magnetic) {
  // Seven of these arguments are plain integers in a row, so a swapped pair would still compile;
  // keep the order in step with the declaration.
  return Calc_Phase_Structure_Factor(c.Pattern, c.Reflection, c.Phase, c.Nsym, c.Nat, c.Offset, c.Cen, c.H, c.S2,
                                     result, magnetic);
}

}  // namespace tarnvale
