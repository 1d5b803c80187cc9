// Backgrounds from points or a polynomial, and the background points file.
#include "patterns/background_points.h"

#include <cmath>
#include <string>
#include <vector>

#include "math/vector_matrix.h"
#include "patterns/pattern_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/units.h"

namespace quellix::patterns {

void Interpolate_Background_Points(Diffraction_Pattern& p, std::span<const float> yb, std::span<const float> xb,
                                   int n) {
  n = std::min<int>(n, static_cast<int>(std::min(xb.size(), yb.size())));
  const int np = std::min<int>(p.n_points, static_cast<int>(std::min(p.x.size(), p.background.size())));
  if (n < 1 || np < 1) return;
  // The last point's intensity carries on to x_max: a closing point of its own, kept here
  // rather than in the caller's arrays.
  const bool closing = xb[n - 1] <= p.x_max;
  const int used = closing ? n + 1 : n;
  auto bx = [&](int k) { return k < n ? xb[k] : p.x_max; };
  auto by = [&](int k) { return k < n ? yb[k] : yb[n - 1]; };
  int start = 0;  // first point interpolated (0-based)
  if (!(bx(0) < p.x_min)) {
    int i1;  // 1-based, as the points are counted in the file
    if (p.constant_step && p.step > 0.0f) i1 = Int_Part((bx(0) - p.x_min) / p.step + 1.5);
    else i1 = math::Locate_In_Sorted_Array(p.x, np, bx(0)) + 1;
    i1 = std::max(i1, 1);
    for (int i = 0; i < std::min(i1, np); ++i) p.background[i] = by(0);
    start = i1 - 1;
  }
  int m = 1;
  for (int i = start; i < np; ++i) {
    const float xi = p.x[i];
    int k = std::max(m, 1);
    while (k < used && !(bx(k) - xi > 0.0f)) ++k;
    if (k >= used) {
      // At or beyond the last point: its intensity.
      p.background[i] = by(used - 1);
      continue;
    }
    const float dx = bx(k) - bx(k - 1);
    const float slope = std::fabs(dx) > 0.0001f ? (by(k) - by(k - 1)) / dx : 0.0f;
    p.background[i] = by(k - 1) + (xi - bx(k - 1)) * slope;
    m = k - 1;
  }
}

void Calc_Background_Polynomial(Diffraction_Pattern& p, float x_ref, std::span<const float> c, int nc) {
  if (x_ref == 0.0f) {
    Set_Pattern_Error(" The reference position of the background polynomial is zero");
    return;
  }
  const int np = std::min<int>(p.n_points, static_cast<int>(p.x.size()));
  p.background.assign(std::max(p.n_points, 0), 0.0f);
  nc = std::min<int>(nc, static_cast<int>(c.size()));
  for (int i = 0; i < np; ++i) {
    const float t = p.x[i] / x_ref - 1.0f;
    float power = 1.0f;
    float sum = 0.0f;
    for (int j = 0; j < nc; ++j) {
      sum += c[j] * power;
      power *= t;
    }
    p.background[i] = sum;
  }
}

void Load_Background_Points_File(std::string_view file_name, std::string_view mode, Diffraction_Pattern& p) {
  Reset_Pattern_Error();
  const std::string name(strings::Trim_Blanks(file_name));
  const int unit = Open_Pattern_Input(name, " Error opening the file: ");
  if (unit < 0) return;
  // One rule for both passes: a blank line, or one whose first non-blank character is "!" or
  // "#", is a comment; a remark after the two numbers of a data line is ignored.
  auto comment = [](std::string_view line) {
    const std::string_view t = strings::Trim_Blanks(line);
    return t.empty() || t[0] == '!' || t[0] == '#';
  };
  std::string line;
  int n = 0;
  while (Read_Line(unit, line, 132) == 0)
    if (!comment(line)) ++n;
  system::Rewind_Unit(unit);
  std::vector<float> a(n + 1, 0.0f), b(n + 1, 0.0f);
  int k = 0;
  while (k < n && Read_Line(unit, line, 132) == 0) {
    if (comment(line)) continue;
    float v[2];
    const Free_Read_Result r = Read_Free_Reals(line, v);
    if (r.count < 2) {
      system::Close_Unit(unit);
      Set_Pattern_Error(" Error reading background file!");
      return;
    }
    a[k] = v[0];
    b[k] = v[1];
    ++k;
  }
  const bool close_failed = system::Close_Unit(unit) != 0;
  const std::string word = strings::Make_Upper_Case(strings::Trim_Blanks(mode).substr(0, 3));
  if (word == "POL") {
    Calc_Background_Polynomial(p, 50.0f, a, n);
  } else if (word == "INT") {
    if (n < 1) {
      Set_Pattern_Error(" No background points in the file: " + name);
      return;
    }
    if (p.background.size() < static_cast<std::size_t>(std::max(p.n_points, 0))) {
      Set_Pattern_Error(" The background array of the pattern is not allocated");
      return;
    }
    Interpolate_Background_Points(p, b, a, n);
  } else {
    Set_Pattern_Error(" Not a valid mode");
    return;
  }
  if (close_failed && !Pattern_Error) Set_Pattern_Error(" Problems closing data file");
}

}  // namespace quellix::patterns
