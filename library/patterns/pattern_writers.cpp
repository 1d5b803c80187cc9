// The integer-counts and counts-block pattern writers.
#include "patterns/pattern_writers.h"

#include <algorithm>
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

// A value after a blank in its field of `width` columns and `decimals`, or with the few more
// decimals that give it back to a millionth of itself: a pattern normalised to a small monitor,
// or a calculated one, holds intensities and deviations below the field's last decimal, which
// its classic field wrote 0 or cut to a digit or two.
void Append_Kept_Value(std::string& line, float value, int width, int decimals) {
  line.push_back(' ');
  line += system::Write_Fixed_Within_A_Millionth(value, width, decimals);
}

// The values eight to a line, each after a blank in 13 columns of two decimals or with the
// decimals it needs.
void Write_Block(int unit, std::span<const float> values, std::string& line) {
  for (std::size_t i = 0; i < values.size(); i += 8) {
    line.clear();
    for (std::size_t k = i; k < std::min(values.size(), i + 8); ++k) Append_Kept_Value(line, values[k], 13, 2);
    system::Write_Record(unit, line);
  }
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
  // The temperatures and monitors as the range and the values: a monitor of 19.75 was written
  // 19.8, and the reader's ratio of the two monitors scales every variance.
  std::string line = system::Write_Format("(i6,1x)", count);
  line += system::Write_Fixed_Within_A_Millionth(p.t_sample, 10, 3);
  line += system::Write_Fixed_Within_A_Millionth(p.t_setting, 10, 3);
  line += system::Write_Format("(i5)", with_sigma ? 1 : 0);
  line += system::Write_Fixed_Within_A_Millionth(p.norm_monitor, 18, 1);
  line += system::Write_Fixed_Within_A_Millionth(p.monitor, 18, 1);
  system::Write_Record(unit, line);
  // The reader places the points from the first abscissa and the step: each keeps the decimals
  // that give it back, so that a step of 0.000125 does not move every point but the first.
  line.clear();
  for (const float x : {p.x[w.first], p.step, p.x[w.last]}) Append_Kept_Value(line, x, 12, 5);
  system::Write_Record(unit, line);
  Write_Block(unit, y, line);
  if (with_sigma) {
    std::vector<float> s(count, 0.0f);
    for (int i = 0; i < count; ++i) {
      const std::size_t k = w.first + i;
      const float v = k < p.sigma.size() ? p.sigma[k] : 0.0f;
      s[i] = p.sigma_is_variance ? std::sqrt(std::fabs(v)) : v;
    }
    Write_Block(unit, s, line);
  }
  system::Close_Unit(unit);
}

}  // namespace quellix::patterns
