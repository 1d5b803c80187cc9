// The integer-counts and counts-block pattern writers.
#include "patterns/pattern_writers.h"

#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

struct Window {
  int first = 0;
  int last = -1;
};

// The points of the window: from the first x at or above the lower bound (the first point when
// none qualifies) to the last x at or below the upper bound (the last point when none does).
Window Find_Window(const Diffraction_Pattern& p, std::optional<float> x_from, std::optional<float> x_to) {
  const int n = std::min<int>(p.n_points, static_cast<int>(std::min(p.x.size(), p.y.size())));
  if (x_from && x_to && *x_from > *x_to) std::swap(x_from, x_to);
  Window w;
  w.last = n - 1;
  if (x_from)
    for (int i = 0; i < n; ++i)
      if (p.x[i] >= *x_from) {
        w.first = i;
        break;
      }
  if (x_to)
    for (int i = n - 1; i >= 0; --i)
      if (p.x[i] <= *x_to) {
        w.last = i;
        break;
      }
  if (w.last < w.first) std::swap(w.first, w.last);
  return w;
}

// The intensities written for the window, excluded points bridged.
void Written_Intensities(const Diffraction_Pattern& p, std::span<const bool> excluded, Window w,
                         std::vector<float>& out) {
  out.assign(p.y.begin() + w.first, p.y.begin() + w.last + 1);
  auto kept = [&](int i) { return static_cast<std::size_t>(i) >= excluded.size() || !excluded[i]; };
  for (int l = w.first + 1; l < w.last; ++l) {
    if (kept(l)) continue;
    int below = l - 1;
    while (below >= 0 && !kept(below)) --below;
    int above = l + 1;
    while (above <= w.last && !kept(above)) ++above;
    const bool has_below = below >= 0;
    const bool has_above = above <= w.last;
    float v = p.y[l];
    if (has_below && has_above) v = 0.5f * (p.y[below] + p.y[above]);
    else if (has_below) v = p.y[below];
    else if (has_above) v = p.y[above];
    out[l - w.first] = v;
  }
}

bool Open_For_Writing(std::string_view file_name, const Diffraction_Pattern& p, int& unit) {
  Reset_Pattern_Error();
  const std::string name(strings::Trim_Blanks(file_name));
  if (std::min<int>(p.n_points, static_cast<int>(std::min(p.x.size(), p.y.size()))) < 1) {
    Set_Pattern_Error(" No points to write in the file: " + name);
    return false;
  }
  strings::Get_Free_Logical_Unit(unit);
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  if (unit < 0 || system::Open_Unit(unit, name, options) != 0) {
    Set_Pattern_Error(" Error opening the file: " + name + " for writing!");
    return false;
  }
  return true;
}

void Write_Block(int unit, std::string_view format, std::span<const float> values, std::vector<std::string>& records) {
  std::vector<system::Format_Value> list(values.begin(), values.end());
  system::Write_Format_Records(records, format, list);
  for (const std::string& r : records) system::Write_Record(unit, r);
}

}  // namespace

void Write_Pattern_File(std::string_view file_name, const Diffraction_Pattern& p, std::span<const bool> excluded,
                        std::optional<float> x_from, std::optional<float> x_to) {
  int unit = -1;
  if (!Open_For_Writing(file_name, p, unit)) return;
  const Window w = Find_Window(p, x_from, x_to);
  std::vector<float> y;
  Written_Intensities(p, excluded, w, y);
  system::Write_Record(unit, system::Write_Format("(3(1x,f14.6),2x,a)", p.x[w.first], p.step, p.x[w.last],
                                                  std::string(strings::Trim_Blanks(p.title))));
  std::vector<int> counts(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) counts[i] = Nearest_Integer(y[i]);
  std::vector<system::Format_Value> list(counts.begin(), counts.end());
  std::vector<std::string> records;
  // A blank before every count, so that eight-digit counts never run into each other.
  system::Write_Format_Records(records, "(10(1x,i8))", list);
  for (const std::string& r : records) system::Write_Record(unit, r);
  system::Close_Unit(unit);
}

void Write_Pattern_Free_Format(std::string_view file_name, const Diffraction_Pattern& p, std::span<const bool> excluded,
                               std::optional<float> x_from, std::optional<float> x_to, bool with_sigma) {
  int unit = -1;
  if (!Open_For_Writing(file_name, p, unit)) return;
  const Window w = Find_Window(p, x_from, x_to);
  std::vector<float> y;
  Written_Intensities(p, excluded, w, y);
  system::Write_Record(unit, strings::Trim_Blanks(p.title));
  system::Write_Record(unit, std::string(strings::Trim_Blanks(p.radiation_kind)) + " " +
                                 std::string(strings::Trim_Blanks(p.scat_var)) +
                                 system::Write_Format("(', Wavelength (angstroms): ',f10.5)", p.wave[0]));
  system::Write_Record(unit, "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  if (p.y_max > 1.0e9f) {
    system::Write_Record(
        unit,
        system::Write_Format("('!  Warning! Maximum number of counts above the allowed format ',f16.1)", p.y_max));
    Set_Pattern_Error(" Too high counts ... format error in the file: " + std::string(strings::Trim_Blanks(file_name)) +
                      " at writing!");
  }
  const int count = w.last - w.first + 1;
  system::Write_Record(unit, system::Write_Format("(i6,1x,2f10.3,i5,2f18.1)", count, p.t_sample, p.t_setting,
                                                  with_sigma ? 1 : 0, p.norm_monitor, p.monitor));
  system::Write_Record(unit, system::Write_Format("(3(1x,f12.5))", p.x[w.first], p.step, p.x[w.last]));
  // Each value keeps its 14 columns with a blank before it, so that no two values touch.
  std::vector<std::string> records;
  Write_Block(unit, "(8(1x,f13.2))", y, records);
  if (with_sigma) {
    std::vector<float> s(count, 0.0f);
    for (int i = 0; i < count; ++i) {
      const std::size_t k = w.first + i;
      const float v = k < p.sigma.size() ? p.sigma[k] : 0.0f;
      s[i] = p.sigma_is_variance ? std::sqrt(std::fabs(v)) : v;
    }
    Write_Block(unit, "(8(1x,f13.2))", s, records);
  }
  system::Close_Unit(unit);
}

}  // namespace quellix::patterns
