// Observed data of a fitting run.
#include "observed_data.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "calculation_section.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "layer_stack_model.h"
#include "patterns/background_points.h"
#include "patterns/pattern_file.h"
#include "system/checked_files.h"

namespace stavel {

namespace qp = quellix::patterns;

// Loads the measured data of a fit into the shared Observed object, which the residual calculation
// reads later. Read_Observed_Data drives the work: it reads one powder pattern, or a set of
// streaks that Merge_Patterns joins end to end, and then the backgrounds. Those come last because
// they are laid out on the points of the pattern just read. Where the grid is taken from the data,
// it goes to both Run and Eng, which must agree. A failed read returns false and leaves what was
// already stored.
Observed_Data Observed;

void Reset_Observed_Data() { Observed = Observed_Data(); }

namespace {
// Turns the pattern module's error flag into a screen report and tells whether it was raised. The
// flag outlives a call, so the readers reset it before each file; a stale one would blame the
// wrong file.
bool Pattern_Failed(const std::string& what, const std::string& file) {
  if (!qp::Pattern_Error) return false;
  Screen_Line(qp::Pattern_Error_Message);
  Screen_Line(" => ERROR: the " + what + " file " + file + " cannot be read");
  return true;
}

// The powder range of the run taken from the observed pattern.
void Range_From_Pattern(const Diffraction_Pattern& p) {
  const double deg2rad = Eng.deg2rad;
  Run.th2_min_deg = p.x_min;
  Run.th2_max_deg = p.x_max;
  Run.d_theta_deg = p.step;
  // A range from 10 to 80 degrees with a step of 0.02 gives 70 / 0.02 + 1 = 3501 points. Rounding
  // absorbs the inexact division, and a step of zero or less gives no points instead of dividing
  // by zero.
  Run.n_points = p.step > 0.0f ? static_cast<int>(Nint((p.x_max - p.x_min) / p.step + 1.0)) : 0;
  Run.th2_min = p.x_min * deg2rad;
  Run.th2_max = p.x_max * deg2rad;
  // The engine steps in theta, not 2theta, hence the half: a pattern step of 0.02 degrees becomes
  // 0.01 degrees, in radians. GETSPC halves the range limits itself, so those stay in 2theta.
  Run.d_theta = deg2rad * 0.5 * p.step;
  Eng.th2_min = Run.th2_min, Eng.th2_max = Run.th2_max, Eng.d_theta = Run.d_theta, Eng.n_points = Run.n_points;
}
}  // namespace

// Positions in npts count from 1, while x, y and sigma are indexed from 0. Streaks of 3 and 2
// points give npts = 1, 4, 5: two starts, then the total, which is the number of the last point
// and not one past it.
void Merge_Patterns(const quellix::Slot_Vector<Diffraction_Pattern>& streaks, Diffraction_Pattern& joined,
                    quellix::Slot_Vector<int>& npts, quellix::Slot_Vector<double>& dl) {
  qp::Clear_Diffraction_Pattern(joined);
  const int n = streaks.Last();
  npts.Resize(std::max(n, 0) + 1);
  dl.Resize(n, 0.0);
  int p = 1;
  for (int i = 1; i <= n; ++i) {
    npts[i] = p;
    p += streaks[i].n_points;
    dl[i] = streaks[i].step;
  }
  const int total = p - 1;
  npts[n + 1] = total;
  qp::Allocate_Diffraction_Pattern(joined, total);
  if (total < 1) return;
  for (int i = 1; i <= n; ++i)
    for (int m = 0; m < streaks[i].n_points; ++m) {
      const std::size_t at = npts[i] - 1 + m;
      joined.x[at] = streaks[i].x[m];
      joined.y[at] = streaks[i].y[m];
      if (m < static_cast<int>(streaks[i].sigma.size())) joined.sigma[at] = streaks[i].sigma[m];
    }
}

void Split_Patterns(const Diffraction_Pattern& joined, quellix::Slot_Vector<Diffraction_Pattern>& streaks,
                    const quellix::Slot_Vector<int>& npts, int n) {
  streaks.Resize(n);
  const int total = n >= 1 ? npts[n + 1] : 0;
  for (int i = 1; i <= n; ++i) {
    // The closing entry is a total and not a next start, so the last streak adds one: npts = 1, 4,
    // 5 gives 4 - 1 = 3 and 5 - 4 + 1 = 2 points.
    const int count = i < n ? npts[i + 1] - npts[i] : total - npts[n] + 1;
    qp::Allocate_Diffraction_Pattern(streaks[i], count);
    for (int m = 0; m < count; ++m) {
      const std::size_t at = npts[i] - 1 + m;
      if (at >= joined.x.size()) break;
      streaks[i].x[m] = joined.x[at];
      streaks[i].y[m] = joined.y[at];
      streaks[i].calc[m] = joined.calc[at];
      streaks[i].background[m] = joined.background[at];
    }
    // The limits come from the end points, so x must ascend within a streak; an empty streak has
    // no end points to read.
    if (count > 0) {
      streaks[i].x_min = streaks[i].x.front();
      streaks[i].x_max = streaks[i].x.back();
    }
  }
}

bool Read_Background_Patterns() {
  const int n_patt = std::clamp(Model.n_bgr_patt, 0, Max_Background_Patterns);
  const int n = Observed.exp_pattern.n_points;
  Observed.bgr_int.Resize(n, n_patt, 0.0f);
  Observed.bgr_n_refl.Resize(n_patt, 0);
  Observed.bgr_refl.Resize(n_patt);
  auto fail = [](const std::string& file, const std::string& problem) {
    Screen_Line(" => ERROR reading the background pattern file " + file + ": " + problem);
    return false;
  };
  for (int b = 1; b <= n_patt; ++b) {
    const std::string& file = Model.bgr_file[b];
    std::ifstream in(file);
    if (!in) return fail(file, "the file cannot be opened");
    std::string first;
    std::getline(in, first);
    std::istringstream head(first);
    double skip[3];
    if (!(head >> skip[0] >> skip[1] >> skip[2])) return fail(file, "three numbers expected on its first line");
    // Intensities are matched to observed points by order alone. The three header numbers are only
    // checked to be present, line breaks between values do not matter, and surplus values are
    // ignored.
    for (int i = 1; i <= n; ++i) {
      double v = 0;
      if (!(in >> v)) return fail(file, "fewer intensities than the observed pattern has points");
      Observed.bgr_int(i, b) = static_cast<float>(v);
    }
    const std::string& hkl = Model.hkl_file[b];
    if (hkl.empty()) continue;
    std::ifstream refl(hkl);
    if (!refl) return fail(hkl, "the file cannot be opened");
    std::string line;
    for (int k = 0; k < 3; ++k)
      if (!std::getline(refl, line)) return fail(hkl, "three header lines expected");
    while (std::getline(refl, line)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::istringstream s(line);
      Observed_Data::Reflection r;
      int mult = 0;
      double d = 0, tt = 0;
      if (!(s >> r.h >> r.k >> r.l >> mult >> d >> tt)) return fail(hkl, "unreadable reflection line: " + line);
      r.two_theta = static_cast<float>(tt);
      Observed.bgr_refl[b].push_back(r);
    }
    Observed.bgr_n_refl[b] = static_cast<int>(Observed.bgr_refl[b].size());
  }
  return true;
}

bool Read_Observed_Data() {
  Screen_Line(" => Reading Pattern file=" + Experimental.data_file);
  Observed.exp_pattern = Diffraction_Pattern();
  if (!Experimental.exp_streak) {
    qp::Reset_Pattern_Error();
    qp::Read_Pattern_File(Experimental.data_file, Observed.exp_pattern, Experimental.data_format);
    if (Pattern_Failed("observed pattern", Experimental.data_file)) return false;
    if (Observed.exp_pattern.n_points < 1) {
      Screen_Line(" => ERROR: the observed pattern file " + Experimental.data_file + " holds no point");
      return false;
    }
    // All three values near zero mean that no range was given. A range already set is kept, even
    // where it differs from the pattern's.
    if (Run.th2_min <= 1.0e-7 && Run.th2_max <= 1.0e-7 && Run.d_theta <= 1.0e-7)
      Range_From_Pattern(Observed.exp_pattern);
  } else {
    const int n = Run.n_streaks;
    Observed.streak_patterns.Resize(n);
    for (int i = 1; i <= n; ++i) {
      const std::string& file = Experimental.streak_file[i];
      qp::Reset_Pattern_Error();
      qp::Read_Pattern_File(file, Observed.streak_patterns[i], Experimental.data_format);
      if (Pattern_Failed("observed streak", file)) return false;
      const Diffraction_Pattern& p = Observed.streak_patterns[i];
      if (p.n_points < 1) {
        Screen_Line(" => ERROR: the observed streak file " + file + " holds no point");
        return false;
      }
      Run.l0_streak[i] = p.x_min;
      Run.l1_streak[i] = p.x_max;
      Run.dl_streak[i] = p.step;
    }
    Merge_Patterns(Observed.streak_patterns, Observed.exp_pattern, Run.streak_npts, Run.dl_streak);
    Run.n_points = Observed.exp_pattern.n_points;
    Eng.n_points = Run.n_points;
  }
  if (Experimental.bgr_inter) {
    Screen_Line(" => Reading Background file=" + Experimental.bgr_inter_file);
    qp::Reset_Pattern_Error();
    qp::Load_Background_Points_File(Experimental.bgr_inter_file, Experimental.bgr_mode, Observed.exp_pattern);
    if (Pattern_Failed("background", Experimental.bgr_inter_file)) return false;
    if (Model.n_bgr_patt > 0 && !Read_Background_Patterns()) return false;
  }
  return true;
}

bool Replace_Control_File(const std::string& name) {
  std::ifstream in(name + "_new.flts");
  if (!in) return false;
  // Opening the output empties the old control file, so the replacement has to be opened first: if
  // it is missing, the old file stays as it was.
  std::ofstream out(name + ".flts");
  if (!out) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Longer lines are cut to 256 characters.
    if (line.size() > 256) line.resize(256);
    out << line << '\n';
  }
  return quellix::system::Close_Written_Stream(out, name + ".flts");
}

}  // namespace stavel
