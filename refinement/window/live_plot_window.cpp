// The live plot of the window build, drawn through the kit's presentation graphics.
#include "window/live_plot_window.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "cycle/cycle_background.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "math/vector_matrix.h"
#include "output/cycle_listing.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "presentation.h"
#include "profile/peak_position.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "window/window_state.h"
#include "windows.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale::window {
namespace {

// Stages the pattern's points in shared work arrays, draws them curve by curve on a bitmap and
// copies that bitmap into the plot pane. An update settles the limits first, then the frame, and
// redraws the picture only for a positive counter. The limits live in Live_Plot_State and are not
// recomputed at each redraw. They must be set before anything is drawn, because the plot units,
// the zero line of the difference and the heights of the reflection marks all derive from them.
constexpr int Red = 255;
constexpr int Black = 0;
// Colours hold red in the lowest byte, green in the next and blue in the third.
constexpr int Blue = 255 * 65536;
constexpr int Green = 128 * 256;
constexpr int White = 0xFFFFFF;
constexpr int Marker_Kind = 14;

// Work arrays of the picture, kept between calls so that a redraw between cycles allocates
// nothing once they have reached the pattern's size.
struct Plot_Work {
  std::vector<float> x, y;
};
// One static instance serves all curves, so a caller must fill x and y and plot them before
// anything refills them.
Plot_Work& Work() {
  static Plot_Work w;
  return w;
}

// Keeps the count within the rows TXV has, so a loop over 1..n stays inside it even when NPTS is
// larger; a negative NPTS counts as no points.
int Points_Of(int p) {
  const int n = PCR_Patterns[p].NPTS;
  const auto rows = static_cast<int>(Pattern_Arrays.TXV.n1);
  return std::clamp(n, 0, rows);
}

// Cry decides for all patterns of the run at once, Int for the one pattern alone.
bool Integrated_Pattern(int p) { return PCR.Cry >= 1 || PCR_Patterns[p].Int; }

// Lower and upper plot units in y.
float Y_Low() { return Live_Plot_State.Plot_Limits.Ymin - 3.0f * Live_Plot_State.Plot_Limits.Margin; }
// With Ymin 0, Ymax 100 and Margin 8 the units run from -24 to 108. The three margins below the
// data hold the reflection marks and the difference curve, whose zero line then lies at -16.
float Y_High() { return Live_Plot_State.Plot_Limits.Ymax + Live_Plot_State.Plot_Limits.Margin; }

// The area leaves 0.15 free on each side for axis labels and title. Call it again after the limits
// change or a new bitmap is selected, since positions given in data units are converted through
// these units.
void Plot_Units() {
  kit::Pg_Area(0.15f, 0.15f, 0.85f, 0.85f);
  kit::IPgUnits(Live_Plot_State.Plot_Limits.Xmin, Y_Low(), Live_Plot_State.Plot_Limits.Xmax, Y_High());
}

// Takes both ends in data units; Join_Points wants graphics coordinates, hence the conversion
// first.
void Join_Plot_Points(double x1, double y1, double x2, double y2) {
  double gx1, gy1, gx2, gy2;
  kit::Pg_To_Graphics(x1, y1, gx1, gy1);
  kit::Pg_To_Graphics(x2, y2, gx2, gy2);
  kit::Join_Points(gx1, gy1, gx2, gy2);
}

// One data set of n points: markers (points) or a polyline (lines).
void Plot_Set(bool points, int n, int colour) {
  // Plots whatever the first n entries of the work arrays hold, so the caller fills them
  // beforehand.
  Plot_Work& w = Work();
  kit::Pg_New_Plot(points ? 7 : 6, 1, n);
  if (points) {
    kit::Pg_Style(1, Marker_Kind, 0, 0, colour, colour);
  } else {
    kit::Pg_Style(1, 0, 0, 1, colour, colour);
  }
  kit::Pg_XY_Plot(1, w.x, w.y, n);
}

}  // namespace

// The inner max keeps the upper bound at 1 or more, as std::clamp needs bounds in order. With
// NPATT 3 a request for pattern 5 gives 3, and with NPATT 0 the result is 1.
int Plotted_Pattern() { return std::clamp(PCR.Pattern_to_plot, 1, std::max(PCR.NPATT, 1)); }

void Window_Update_Live_Plot(int counter) {
  // Limits come before the frame because Setup_Plot_Frame reads them for its units. Later updates
  // skip both steps, so the scale holds still from cycle to cycle and limits set in between
  // survive.
  if (!Live_Plot_State.Plot_Initialised) {
    Reset_Plot_Limits();
    Setup_Plot_Frame();
    Live_Plot_State.Plot_Initialised = true;
  } else if (Live_Plot_State.Plot_Reset_Pending) {
    Reset_Plot_Limits();
    Setup_Plot_Frame();
    Live_Plot_State.Plot_Reset_Pending = false;
  }
  // A counter of zero or less only prepares limits and frame; the stored counter, which the title
  // prints, stays as it was.
  if (counter > 0) {
    Live_Plot_State.Plot_Counter = counter;
    Draw_Live_Plot();
  }
}

void Reset_Plot_Limits() {
  // The limits come from TXV and the observed Y alone; the calculated curve has no say in them.
  const int p = Plotted_Pattern();
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const int n = Points_Of(p);
  Plot_Limits_Type& L = Live_Plot_State.Plot_Limits;
  // Element 1 is addressed only when there is a point; otherwise the pointer stays null and the
  // loops below run zero times.
  const float* txv = n > 0 ? &Pattern_Arrays.TXV(1, p) : nullptr;
  const float* y = n > 0 ? &Pattern_Arrays.Y(1, p) : nullptr;
  if (Integrated_Pattern(p)) {
    if (n < 1) {
      // Reversed limits mark an empty pattern; the fallback further down recognises them and puts
      // a drawable range in their place.
      L.Xmin = std::numeric_limits<float>::max();
      L.Xmax = -std::numeric_limits<float>::max();
    } else {
      L.Xmin = *std::min_element(txv, txv + n) - 0.02f;
      L.Xmax = *std::max_element(txv, txv + n) + 0.02f;
    }
    L.Ymin = 0.0f;
    L.Ymax = -1.0e10f;
    for (int i = 0; i < n; ++i) L.Ymax = std::max(L.Ymax, y[i]);
  } else {
    // The points from the one at or below the lower plot limit to the one at or above the
    // upper; a pattern without a plot range (upper not above lower) is shown whole.
    const bool ranged = pat.Th2_TOF2 > pat.Th1_TOF1;
    // Both indices are 1-based and inclusive. With n = 0 they stay 1 and 0, so the loops over them
    // do nothing. The search needs TXV in ascending order, and the min keeps i2 from passing the
    // last point.
    int i1 = 1, i2 = n;
    if (n > 0 && ranged) {
      const std::span<const float> xs(txv, n);
      i1 = quellix::math::Locate_In_Sorted_Array(xs, n, pat.Th1_TOF1) + 1;
      i2 = std::min(quellix::math::Locate_In_Sorted_Array(xs, n, pat.Th2_TOF2) + 2, n);
    }
    L.Xmin = 1.0e10f;
    L.Xmax = -1.0e10f;
    L.Ymin = 1.0e10f;
    const auto& pa = Pattern_Arrays;
    for (int i = i1; i <= i2; ++i) {
      L.Xmin = std::min(L.Xmin, pa.TXV(i, p));
      L.Xmax = std::max(L.Xmax, pa.TXV(i, p));
      L.Ymin = std::min(L.Ymin, pa.Y(i, p));
    }
    // A zero or negative minimum becomes 0, so the data window never starts below zero.
    if (L.Ymin <= 0.0f) L.Ymin = 0.0f;
    // Pulls a limit that falls inside an excluded region to that region's edge: with Xmin 10 and a
    // region 5..12, Xmin becomes 12. It is one pass in stored order, so a moved limit is tested
    // only against the regions that follow.
    for (int k = 1; k <= pat.Nex && k <= PCR_Max_Excluded_Regions; ++k) {
      const float lo = pat.Excl_Low[k], hi = pat.Excl_High[k];
      if (lo <= L.Xmin && L.Xmin < hi) L.Xmin = hi;
      if (lo <= L.Xmax && L.Xmax <= hi) L.Xmax = lo;
    }
    // The selected points may include one beyond each end of the plot range, so the limits are cut
    // back to the range itself.
    if (ranged) {
      L.Xmax = std::min(L.Xmax, pat.Th2_TOF2);
      L.Xmin = std::max(L.Xmin, pat.Th1_TOF1);
    }
    // Ymax needs its own pass because it leaves out points in excluded regions; a strong peak
    // there would otherwise flatten the rest of the picture. Both edges of a region count as
    // excluded.
    L.Ymax = -1.0e10f;
    for (int i = i1; i <= i2; ++i) {
      const float x = pa.TXV(i, p);
      bool excluded = false;
      for (int k = 1; k <= pat.Nex && k <= PCR_Max_Excluded_Regions && !excluded; ++k)
        excluded = x >= pat.Excl_Low[k] && x <= pat.Excl_High[k];
      if (!excluded) L.Ymax = std::max(L.Ymax, pa.Y(i, p));
    }
  }
  // An empty pattern, or one whose points all lie at one place or one height, still needs a
  // range to draw in: one unit about what there is.
  if (!(L.Xmax > L.Xmin)) {
    // A single point at x = 20 gives 19.5 to 20.5. Limits that crossed, as with no points or when
    // one region covers them all, are unequal and become 0 to 1.
    if (L.Xmax == L.Xmin && std::abs(L.Xmin) < 1.0e9f) {
      L.Xmin -= 0.5f;
      L.Xmax += 0.5f;
    } else {
      L.Xmin = 0.0f;
      L.Xmax = 1.0f;
    }
  }
  // Ymin still at its starting 1.0e10 means no point was seen. It becomes 0, Ymax then becomes 1
  // and the margin 0.08.
  if (!(L.Ymin < 1.0e9f)) L.Ymin = 0.0f;
  if (!(L.Ymax > L.Ymin)) L.Ymax = L.Ymin + 1.0f;
  // Computed last, from the final heights, which the lines above keep apart; a zero margin would
  // collapse the strip under the pattern.
  L.Margin = 0.08f * (L.Ymax - L.Ymin);
}

// Prepares the pane itself. Draw_Live_Plot repeats the colour and unit settings for its bitmap,
// which is a separate drawing target.
void Setup_Plot_Frame() {
  if (Window_State.Plot_Pane >= 1) kit::Window_Select(Window_State.Plot_Pane);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  kit::Colour_Mode(24);
  kit::Palette_Colour(0, White);
  kit::Clear_Area();
  Plot_Units();
}

double Reflection_Mark_X(int i, int p) { return Reflection_Peak_Position(p, i); }

std::string Live_Plot_Title(int p) {
  using quellix::system::Write_Format;
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const std::string name =
      std::string(quellix::strings::Trim_Right(Data_File(p))) + quellix::strings::Fit_Text(Data_Ext(p), 6);
  std::string title;
  // The annealing form is tested first, so such a run shows its evaluation count even when the
  // pattern has a temperature. A Tsamp of practically zero counts as no temperature given.
  if (PCR.Cry == Cry_Annealing) {
    title = Write_Format("('Function evaluations: ',i10)", Live_Plot_State.Plot_Counter) + std::string(11, ' ') + name;
  } else if (pat.Tsamp > 1.0e-6f) {
    title = Write_Format("('Temperature: ',f8.2,'    Cycle:',i3,'     Chi2:',g10.3)", pat.Tsamp,
                         Live_Plot_State.Plot_Counter, Pattern_Chi2(p, Pattern_Statistics)) +
            name;
  } else {
    title = Write_Format("('Cycle:',i3,'     Chi2:',g10.3)", Live_Plot_State.Plot_Counter,
                         Pattern_Chi2(p, Pattern_Statistics)) +
            name;
  }
  // Keeps to the 120 characters noted at Plot_Title; a long file name loses its end, since it
  // stands last.
  if (title.size() > 120) title.resize(120);
  return title;
}

void Draw_Live_Plot(bool flag) {
  const int p = Plotted_Pattern();
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const int n = Points_Of(p);
  const Plot_Limits_Type& L = Live_Plot_State.Plot_Limits;
  // Both arrays get exactly n entries here, because the loops below write by index without growing
  // them.
  Plot_Work& w = Work();
  w.x.resize(n);
  w.y.resize(n);

  // 1. A fresh bitmap of the pane's size.
  if (Window_State.Plot_Pane >= 1) kit::Window_Select(Window_State.Plot_Pane);
  // At least one pixel each way, so that a pane without extent still gives a bitmap that can be
  // created.
  const int width = std::max(kit::Window_Info(1), 1), height = std::max(kit::Window_Info(2), 1);
  // The bitmap is remade at each draw so that it follows a resized pane. A handle of 0 means none
  // exists yet; the old one is released before its handle is overwritten.
  if (Live_Plot_State.Plot_Bitmap != 0) kit::WBitmapDestroy(Live_Plot_State.Plot_Bitmap);
  kit::WBitmapCreate(Live_Plot_State.Plot_Bitmap, width, height);
  kit::IGrSelect(2, Live_Plot_State.Plot_Bitmap);
  kit::Colour_Mode(24);
  kit::Palette_Colour(0, White);
  kit::Clear_Area();
  Plot_Units();
  kit::WGrTextFont(0, -1, 0.004f, 0.005f);

  const float* txv = n > 0 ? &Pattern_Arrays.TXV(1, p) : nullptr;
  const float* y = n > 0 ? &Pattern_Arrays.Y(1, p) : nullptr;
  const float* yc = n > 0 ? &Pattern_Arrays.YC(1, p) : nullptr;
  const float base = L.Ymin - 2.0f * L.Margin;  // the zero line of the difference

  // 2. Observed points.
  std::copy_n(txv, n, w.x.begin());
  // The x values copied just before serve all the curves that follow; from here on only w.y is
  // refilled.
  std::copy_n(y, n, w.y.begin());
  kit::WGrTextFont(101, 0, 0.01f, 0.01f);
  Plot_Set(true, n, Red);

  // An integrated pattern with a negative Ipr is not drawn as points and takes the line branch
  // below.
  const bool points = Integrated_Pattern(p) && pat.Ipr >= 0;
  if (points) {
    // 4. Calculated and difference as markers, the difference's zero line.
    std::copy_n(yc, n, w.y.begin());
    Plot_Set(true, n, Black);
    for (int i = 0; i < n; ++i) w.y[i] = y[i] - yc[i] + base;
    Plot_Set(true, n, Blue);
    kit::IGrColourN(Blue);
    Join_Plot_Points(L.Xmin, base, L.Xmax, base);
  } else {
    // 5. Calculated with its background, and the difference, as lines.
    const bool with_background = PCR.Cry == Cry_Profile || (PCR.Cry < 0 && pat.Ipr >= 0);
    // The background goes into the work array only, so YC is left unchanged. The pointers count
    // from 0 and Get_Background_Value from 1, hence i + 1.
    for (int i = 0; i < n; ++i) {
      const float b = !flag && with_background
                          ? Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i + 1, p)
                          : 0.0f;
      w.y[i] = yc[i] + b;
    }
    Plot_Set(false, n, Black);
    for (int i = 0; i < n; ++i) {
      const float b = !flag && with_background
                          ? Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i + 1, p)
                          : 0.0f;
      // Uses the same background as the calculated curve, so the two agree. With y 60, yc 45,
      // background 10 and base -16 the curve is at 55 and the difference at -11, 5 above its zero
      // line.
      w.y[i] = y[i] - yc[i] - b + base;
    }
    Plot_Set(false, n, Blue);

    // 6. Reflection marks of every phase; 7. the excluded regions blank what lies under them.
    if (pat.Ipr >= 0 || PCR.Cry == Cry_Profile) {
      kit::IGrColourN(Green);
      // Steps per phase shrink as phases are added, so the marks stay within little more than one
      // margin. With Margin 8 and one phase dy is 2 and the mark runs from 2 to 6 below Ymin.
      const float dy = L.Margin / static_cast<float>(std::max(4, PCR.Nph + 1));
      int nref = 0;
      for (int k = 1; k <= PCR_Max_Phases; ++k) nref += Phase_Reflections(k, p);
      // The summed counts may exceed the rows the reflection arrays have, so the loop is capped at
      // those rows.
      nref = static_cast<int>(std::min<std::int64_t>(nref, Refl_Arrays.IREFS.n1));
      for (int i = 1; i <= nref; ++i) {
        const double pos = Refl_Arrays.REFS(i, 2, p);
        // The stored position decides whether a mark is shown, while the drawn x comes from
        // Reflection_Mark_X. A reflection exactly on a limit is skipped.
        if (pos <= L.Xmin || pos >= L.Xmax) continue;
        const int k = Decode_Reflection_Code(Refl_Arrays.IREFS(i, p)).phase;
        const double x = Reflection_Mark_X(i, p);
        Join_Plot_Points(x, L.Ymin - static_cast<float>(k) * dy, x, L.Ymin - static_cast<float>(k + 2) * dy);
      }
      // Painting in the background colour must come after curves and marks to hide them, and
      // before the border and axes so that these stay whole.
      kit::IGrColourN(White);
      kit::Fill_Style(1);
      for (int k = 1; k <= pat.Nex && k <= PCR_Max_Excluded_Regions; ++k) {
        const double lo = std::max(L.Xmin, pat.Excl_Low[k]);
        const double hi = std::min(L.Xmax, pat.Excl_High[k]);
        // Skips regions outside the window, including one that only touches an edge because the
        // limits were pulled to it.
        if (lo >= L.Xmax || L.Xmin >= hi) continue;
        double gx1, gy1, gx2, gy2;
        kit::Pg_To_Graphics(lo, Y_Low(), gx1, gy1);
        kit::Pg_To_Graphics(hi, Y_High(), gx2, gy2);
        kit::IGrRectangle(gx1, gy1, gx2, gy2);
      }
      kit::Fill_Style(0);
    }
  }

  // 8. Frame and axes; 9. axis titles; 10. the title.
  kit::IGrColourN(Black);
  kit::Pg_Border();
  kit::WGrTextFont(0, -1, 0.013333f, 0.04f);
  kit::Pg_Axis_Position(1, Y_Low());
  kit::Pg_X_Scale("TN");
  kit::Pg_Y_Scale("TN");
  // Tested before Uni, because a pattern drawn as points has this x axis whatever its unit.
  if (points) {
    kit::Pg_X_Label("sin(Theta)/Lambda", "R");
    kit::Pg_Y_Label("Intensity (arb. units)", "9");
  } else if (pat.Uni == Uni_Angle) {
    kit::Pg_X_Label("2Theta", "R");
    kit::Pg_Y_Label("Intensity (arb. units)", "9");
  } else if (pat.Uni == Uni_TOF) {
    kit::Pg_X_Label("TOF (usec)", "R");
    kit::Pg_Y_Label("Intensity (arb. units)", "9");
  } else if (pat.Uni == Uni_Energy) {
    kit::Pg_X_Label("Energy (KeV)", "R");
    kit::Pg_Y_Label(" ", "9");
  }
  Live_Plot_State.Plot_Title = Live_Plot_Title(p);
  kit::Pg_Title(quellix::strings::Trim_Right(Live_Plot_State.Plot_Title), 'R');

  // 11. The pane shows the bitmap.
  if (Window_State.Plot_Pane >= 1) {
    kit::Window_Select(Window_State.Plot_Pane);
    kit::WBitmapPut(Live_Plot_State.Plot_Bitmap, 0, 0, 0);
    kit::Kit_Pump();
  }
}

}  // namespace tarnvale::window
