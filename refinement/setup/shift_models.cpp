// Peak-shift model listings.
#include "setup/shift_models.h"

#include <algorithm>
#include <cstdlib>

#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/parameter_slots.h"

namespace tarnvale {

// Lists the hkl-dependent shift model of a phase and, on the way, counts its conditions without
// Miller indices. List_Shift_Model is the entry for a phase and pattern: it takes ModS, has
// Write_Shift_Model_Info print the matching formulas, then adds parameters, codes, and the axis or
// conditions. Write_Shift_Model_Info depends on the model number alone and changes no phase data.
// The count goes into Index_Free_Shift_Conditions, so it is up to date only after the phase has
// been listed.
void Write_Shift_Model_Info(int mods) {
  if (mods == 1 || mods == -1) {
    List_Line("(a,/,a,/,a,/,a,/,a,/)", " => Uniaxial shifts along a direction [S1,S2,S3] ",
              "     Shift of Bragg reflections of the form: ", "             Shv = Shift1 * cos(Phi)    (Ishif= 1)",
              "          or Shv = Shift1 * sin(Phi)    (Ishif=-1)",
              "     Where Phi is the angle: between [hkl] and [S1,S2,S3]");
  } else if (mods == 2) {
    List_Line("(a,/,a,/,a,/,a,/)", " =>  Shift of Bragg reflections of the form (Ishif= 2): ",
              "        Shv = coeff(hkl) * Shift1 * tan(theta)  ",
              "     Where coeff(hkl) is a user-given coefficient for each", "     reflection read in CODFILn.hkl");
  } else if (mods <= -2 && mods >= -10) {
    List_Line("(a,/,a,/,a,/,a,/,a,/,a,/,a,/)", " =>  Shifts of Bragg reflections according to the expressions: ",
              "        Shv =  Shift(i) * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
              "        Shv = -Shift(i) * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
              "        Shv =  Shift(i) * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
              "     Shift(i) is the refined parameter for reflections with hkl satisfying the ",
              "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5",
              "     The presence of this type of shifts is typical of stacking and twin faults ");
  } else if ((mods >= 101 && mods <= 114) || mods == -102) {
    // The 21 parameters are the monomials in h, k, l: 6 of degree two and 15 of degree four.
    List_Line("(a,/,a,/,a,/,a,/,a,/,a,/,a,/,a,/)", " =>  Shifts of Bragg reflections according to the expressions: ",
              "        Shv =  Shift * 2.0*d^2*tan(theta)*1.E-02   (TwoTheta space)",
              "        Shv = -Shift * d^3* Dtt1         *1.E-02   (T.O.F.   space)",
              "        Shv =  Shift * 0.5* Dtt1/d       *1.E-02   (Energy   space)",
              "     Shift is calculated according to a general expression of the form:",
              "     Shift = SUM(H+K+L=2){ D2_HKL h^H k^K l^L } + SUM(H+K+L=4){ D4_HKL h^H k^K l^L}",
              "     The refined parameters are the coefficients of the quadratic, D2_HKL,",
              "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable ");
  } else {
    // Numbers such as 3, 100 or -11 end here. This only prints a line, and the caller goes on to
    // list the parameters.
    List_Line("(a,i3)", " ==> Sorry, no shift model available! ", mods);
  }
}

void List_Shift_Model(int k, int p) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  const int mods = ph.ModS;
  // Leaving here does not touch the phase's count of index-free conditions.
  if (mods == 0) return;
  List_Line("(/,a,i2,a,/)", " => The ", mods, "th model for hkl-dependent Shift is used");
  Write_Shift_Model_Info(mods);
  List_Line("(/,a,3f10.5)", " => Shift parameters: ", PAR(k, par::Shift1, p), PAR(k, par::Shift2, p),
            PAR(k, par::Shift3, p));
  List_Line("(a,3f10.5,/)", "              Codes : ", PAR_Code(k, par::Shift1, p), PAR_Code(k, par::Shift2, p),
            PAR_Code(k, par::Shift3, p));
  if (std::abs(mods) == 1)
    List_Line("(a,3f8.4,/)", " => Shift-cos(1) or Shift-sin(-1) axis: ", ph.Shift_Axis[1], ph.Shift_Axis[2],
              ph.Shift_Axis[3]);
  if (mods < -1) {
    List_Line("(a)", " => Shift conditions and shift parameters");
    // The count is reset before it is rebuilt, because listing the same phase for a second pattern
    // would otherwise add its conditions again.
    int& free = Index_Free_Shift_Conditions[k];
    free = 0;
    // The negated model number is the number of conditions, so -4 lists four, capped at the size
    // of the condition table.
    const int n = std::min(-mods, Max_Shift_Conditions);
    for (int i = 1; i <= n; ++i) {
      const auto c = [&](int j) { return ph.Shift_Cond(j, i); };
      // With n1 = n2 = n3 = 0 the left side of n1.H+n2.K+n3.L = n4. n + n5 is zero for every
      // reflection, so the condition cannot tell one from another.
      if (c(1) == 0 && c(2) == 0 && c(3) == 0) ++free;
      // Condition i pairs with the i-th slot from Shf1, i = 1 being Shf1 itself. The conditions
      // belong to the phase, while their parameters and codes are those of pattern p.
      List_Line("(3x,5(i3,a),a,f12.5,a,f10.3)", c(1), "H + ", c(2), "K + ", c(3), "L = ", c(4), "n +/- ", c(5), " ; ",
                "   Shift-param:", PAR(k, par::Shf1 - 1 + i, p), "  Code: ", PAR_Code(k, par::Shf1 - 1 + i, p));
    }
  }
}

}  // namespace tarnvale
