// The time-of-flight routine pair of the cycle: the once-per-cycle parameters of a reflection
// (position from the diffractometer constants, Gaussian variance, Lorentzian width, rise and
// decay coefficients, intensity and its derivative row) and the profile sum at a point with its
// contribution to the normal equations.
//
// Peak centres: T = Zero + Dtt1 d + Dtt2 d^2 (+ shifts) for profiles 7, 9 and 13; for profile
// 10 the epithermal and thermal regimes T_e = Zero + Dtt1 d, T_t = Zerot + Dtt1t d - Dtt2t/d
// weighed by w = erfc(Width (x-cross - 1/d))/2.
//
// As for constant-wavelength data the derivative row is sparse, one entry per refined parameter
// and peak quantity it enters, holding I times the partial derivative of that quantity (always
// +dq/dp, whatever the shape's own sign convention); the point routine multiplies it by the
// shape's derivative by the quantity. A parameter entering several quantities (the cell through
// T, the widths and the exponential coefficients; strain through the variance and the Lorentzian
// width) has one entry per quantity, so the point sum differentiates exactly the value it
// computes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "cycle/point_sweep.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

enum TOF_Quantity : std::uint8_t {
  TQ_Intensity = 0,  // I (scale, structure, corrections)
  TQ_Centre,         // the peak centre T
  TQ_Variance,       // the Gaussian variance sigma^2
  TQ_Gamma,          // the Lorentzian width gamma
  TQ_Alpha,          // rise coefficient
  TQ_Beta,           // decay coefficient
  TQ_Kappa,          // moderator parameter of profile 13
  TQ_Count
};

struct TOF_Derivative_Entry {
  int q = 0;  // parameter number
  std::uint8_t kind = TQ_Intensity;
  float value = 0.0f;  // I times d(quantity)/d(parameter)
};

// What the point sum needs of one reflection, kept in a ring of MaxOVERL slots (slot
// (k mod MaxOVERL) + 1).
struct TOF_Ring_Slot {
  int k = 0;  // the reflection whose values the slot holds; 0 or negative: none usable
  int phase = 0;
  int nprof = 0;
  float T = 0.0f;  // full peak centre
  float d = 0.0f;
  float Kappa = 0.0f;  // profile 13
  float Scale = 0.0f;
  float Intensity = 0.0f;  // I = FF CORR
  // A refined parameter moves the Lorentzian width gamma (an entry of kind TQ_Gamma): at a width
  // of zero the point sum still needs the Lorentzian part for the derivative by gamma.
  bool Gamma_Refined = false;
  std::vector<TOF_Derivative_Entry> entries;
};

inline quellix::Slot_Vector<TOF_Ring_Slot> TOF_Ring;  // slots 1..MaxOVERL
// Sizes the ring from MaxOVERL and the refined-parameter count (once per run, before the
// cycles): no allocation per reflection afterwards.
void Prepare_TOF_Ring(quellix::Slot_Vector<TOF_Ring_Slot>& ring, const Run_Dimensions_Type& dims,
                      const PCR_Control_Type& pcr);
inline TOF_Ring_Slot& TOF_Slot(quellix::Slot_Vector<TOF_Ring_Slot>& ring, int k, int max_overl) {
  return ring[k % max_overl + 1];
}

// Parameters of reflection k of time-of-flight pattern n; the flags become -1 when a negative
// variance or Lorentzian width had to be replaced by 1.0e-10. A profile 10 or 13 whose
// exponential coefficient has a zero denominator stops the run naming the coefficients.
void Calc_Reflection_Params_TOF(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag);

// Point i of time-of-flight pattern n at x with the reflections first..last (first 0: none):
// YC(i,n), the derivatives, the weight and the point's terms of VX and RJAC.
void Calc_Profile_Points_TOF(const Sweep_Records& sweep, int i, int n, float x, int first, int last);

// The point loops of a time-of-flight pattern through the two routines above; the flags are
// raised on a negative variance or Lorentzian width.
void Sweep_Pattern_Points_TOF(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag);

// The normalised peak of reflection k of time-of-flight pattern n at Delta = x - T, from the
// reflection arrays as the cycle leaves them (for the phase R-factors).
float TOF_Peak_Value(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                     const quellix::Slots<IRF_Type, 80>& irf, int n, int k, float delta);

// The time-of-flight profile numbers that have a peak shape: 7, 9, 10 and 13.
bool TOF_Profile_Supported(int nprof);

}  // namespace tarnvale
