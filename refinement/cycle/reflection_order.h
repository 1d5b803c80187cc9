// Which reflections reach each point of a pattern: the merged list of the phases ordered by
// position and, per point, the first and the last reflection whose window covers it.
#pragma once

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "cycle/cycle_background.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale {

// The line after the overlap stop's own: its bound is the run size MaxOVERL of the dimensions
// file, which the run reads from its folder, else from the suite's folder.
inline constexpr const char* Overlap_Bound_Line =
    "    Or raise MaxOVERL, the fourth line of the dimensions file tarnvale.dim (in the run's folder, or in the "
    "folder TARNVALE names)";

// Fills KR(1..npts, n) of points (and sorts the reflections of refl); stops the run on excessive
// overlap, a pattern without reflections, and unusable asymmetry or preferred-orientation settings.
void Order_Reflections(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns, const PCR_Phase_List& phases,
                       const Background_Modes_Type& background, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                       const Run_Dimensions_Type& dims, int n, int npts);

// The first reflection of pattern n whose peak has moved, since the last Order_Reflections of the
// pattern, by more than a quarter of the window it was given then (or whose list has changed
// length); 0 when every peak is still well inside its window, or the pattern was never ordered.
int Peak_Left_Window(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                     int n);

// The first reflection of pattern n whose window now (Wdt widths either side of its position)
// reaches beyond the window of the last Order_Reflections by more than `fraction` of that
// window's width, or whose list has changed length; 0 when every window is still held by the one
// it was given, or the pattern was never ordered. A window cut short drops part of its peak.
int Window_Outgrown(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl, int n,
                    float fraction);

}  // namespace tarnvale
