// SASH and object multipliers: (1, 0) with zero derivatives until the symmetry-adapted and
// object form factors are built in this file.
#include "sfac/form_factor_multipliers.h"

namespace tarnvale {

void Calc_SASH_Form_Factor(int, int, int, int, float, const Vec3f&, float& fr, float& fi, float* dfr, float* dfi) {
  fr = 1.0f;
  fi = 0.0f;
  for (int k = 0; k <= SF_Atom_Parameters; ++k) {
    if (dfr) dfr[k] = 0.0f;
    if (dfi) dfi[k] = 0.0f;
  }
}

void Get_Object_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr, float& fi,
                            float* dfr, float* dfi) {
  Calc_SASH_Form_Factor(pattern, phase, spc, iat, s2, h, fr, fi, dfr, dfi);
}

}  // namespace tarnvale
