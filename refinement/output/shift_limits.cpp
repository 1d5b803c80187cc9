// Parameter shifts with box limits.
#include "output/shift_limits.h"

#include <algorithm>
#include <cstdlib>

#include "pcr/pcr_model.h"
#include "system/format_engine.h"
#include "base/run_units.h"

namespace tarnvale {

// These functions carry refinement shifts into the parameter values and hold them inside box
// limits. Start_Cycle_Work must run before the shifts of a cycle: it clears the count of limited
// parameters and, when limits are in use, the IANA flags that mark a parameter as already shifted.
// Shift_Refined_Value scales a solved shift and either adds it directly or passes it to
// Apply_Shift_With_Limits. There the first value of a parameter is tested and its real shift
// recorded, and later values of the same parameter follow it. List_Out_Of_Limits then reports the
// entries left in JPOUT.
void Start_Cycle_Work(int nfitpar, bool limits_in_use) {
  Cycle_Work.NPOUT = 0;
  Cycle_Work.Recorded.Resize(std::max(Recorded_Slots, nfitpar), 0);
  if (Cycle_Work.First_Multiplier.Last() < nfitpar) Cycle_Work.First_Multiplier.Resize(nfitpar, 1.0f);
  if (limits_in_use && nfitpar > 0) {
    auto& iana = Refined_Params.IANA;
    const int n = std::min<int>(nfitpar, static_cast<int>(iana.size()) - 1);
    for (int i = 1; i <= n; ++i) iana[i] = 0;
  }
}

void Apply_Shift_With_Limits(float& value, float shift, float multiplier, int i, int& NPOUT) {
  auto& rp = Refined_Params;
  if (rp.NUMPAR[i] == 0) {
    value += shift;
    return;
  }
  if (Cycle_Work.First_Multiplier.Last() < i) Cycle_Work.First_Multiplier.Resize_Keeping(i, 1.0f);
  // Bound after the array has been grown, so that it refers to the slot in its final place.
  float& first = Cycle_Work.First_Multiplier[i];
  if (rp.IANA[i] == 1) {
    // SHF holds the first value's shift, its multiplier included.
    const float ratio = first != 0.0f ? multiplier / first : multiplier;
    // Later values follow the shift really applied to the first, so a tie survives clipping. With
    // a first value 0.9, shift 0.3 and upper limit 1.0, SHF is 0.1; a value with the opposite
    // multiplier then moves by -0.1, not -0.3.
    value += rp.SHF[i] * ratio;
    return;
  }
  const float old = value;
  const float moved = old + shift;
  rp.IANA[i] = 1;
  first = multiplier;
  if (rp.VLIM1[i] > moved) {
    value = rp.VLIM1[i];
    rp.SHF[i] = rp.VLIM1[i] - old;
    ++NPOUT;
    // The sign tells which limit was hit: -7 means parameter 7 stopped at VLIM1[7], and 7 means it
    // stopped at VLIM2[7].
    rp.JPOUT[NPOUT] = -i;
  } else if (moved > rp.VLIM2[i]) {
    value = rp.VLIM2[i];
    rp.SHF[i] = rp.VLIM2[i] - old;
    ++NPOUT;
    rp.JPOUT[NPOUT] = i;
  } else {
    value = moved;
    rp.SHF[i] = shift;
  }
}

float Shift_Refined_Value(float& value, float relaxation, float multiplier, int i, int& NPOUT) {
  if (i <= 0 || i >= std::ssize(Refined_Params.VX.values)) return 0.0f;
  const float shift = relaxation * multiplier * Refined_Params.VX[i];
  if (PCR.Nre != 0 && i <= PCR.Num_Refined) {
    Apply_Shift_With_Limits(value, shift, multiplier, i, NPOUT);
  } else {
    value += shift;
  }
  // This is the shift asked for, even when a limit cut the one applied.
  return shift;
}

void List_Out_Of_Limits(bool final, int NPOUT, int /*n*/) {
  using quellix::system::Write_Format_To_Unit;
  const char* title = " => WARNING!! the following parameters have gone out of limits!";
  Write_Format_To_Unit(Listing_Unit, "(/,A,/)", title);
  if (final) Write_Format_To_Unit(Summary_Unit, "(/,A,/)", title);
  const auto& rp = Refined_Params;
  for (int k = 1; k <= NPOUT; ++k) {
    const int i = std::abs(rp.JPOUT[k]);
    const float limit = rp.JPOUT[k] <= 0 ? rp.VLIM1[i] : rp.VLIM2[i];
    Write_Format_To_Unit(Listing_Unit, "(A,I3,A,F10.4)", "  -> Parameter no.: ", i, " Fixed to: ", limit);
    if (final) Write_Format_To_Unit(Summary_Unit, "(A,I3,A,F10.4)", "  -> Parameter no.: ", i, " Fixed to: ", limit);
  }
  Write_Format_To_Unit(Listing_Unit, "(A)", " ");
  if (final) Write_Format_To_Unit(Summary_Unit, "(A)", " ");
}

}  // namespace tarnvale
