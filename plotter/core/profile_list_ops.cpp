#include "profile_list_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "profile_records.h"
#include "scattering/anomalous_table.h"
#include "system/format_engine.h"

namespace vistrell {

namespace sys = quellix::system;

namespace {

std::size_t Index(int k) { return static_cast<std::size_t>(k); }

void Order_Ends(float& low, float& high) {
  if (low > high) std::swap(low, high);
}

// Exchanges slots j and j + 1 with everything that belongs to them.
void Exchange_Slots(int j) {
  Plotter_State& s = State();
  Swap_Diffraction_Patterns(s.PAT[Index(j)], s.PAT[Index(j + 1)]);
  Swap_Prf_Profiles(s.Prf_Profiles[Index(j)], s.Prf_Profiles[Index(j + 1)]);
  std::swap(s.Profile_Shown[Index(j)], s.Profile_Shown[Index(j + 1)]);
  std::swap(s.Profile_Has_Ycalc[Index(j)], s.Profile_Has_Ycalc[Index(j + 1)]);
  std::swap(s.Profile_Has_Background[Index(j)], s.Profile_Has_Background[Index(j + 1)]);
  std::swap(s.YMult_Total[Index(j)], s.YMult_Total[Index(j + 1)]);
  std::swap(s.XShift_Total[Index(j)], s.XShift_Total[Index(j + 1)]);
}

int Point_Count(const Diffraction_Pattern& p) {
  return std::clamp(p.n_points, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
}

}  // namespace

bool Profile_Kind_Locked(const std::string& kind) { return kind == "PRF" || kind == "MONO"; }

void Recompute_Profile_Ranges(Diffraction_Pattern& pattern, bool x_range, bool y_range) {
  const float big = std::numeric_limits<float>::max();
  const int n = Point_Count(pattern);
  auto extremes = [&](const std::vector<float>& v, float& low, float& high) {
    low = big, high = -big;
    for (int i = 0; i < n; ++i) low = std::min(low, v[Index(i)]), high = std::max(high, v[Index(i)]);
  };
  if (x_range) extremes(pattern.x, pattern.x_min, pattern.x_max);
  if (y_range) extremes(pattern.y, pattern.y_min, pattern.y_max);
}

void Offset_Profile(Diffraction_Pattern& pattern, Profile_PRF_Type& profile, float dx, float dy) {
  const int n = Point_Count(pattern);
  for (int i = 0; i < n; ++i) pattern.x[Index(i)] += dx, pattern.y[Index(i)] += dy;
  pattern.x_min += dx, pattern.x_max += dx;
  pattern.y_min += dy, pattern.y_max += dy;
  const int regions = std::clamp(profile.n_excl, 0, Max_Excluded_Regions);
  for (int r = 0; r < regions; ++r) profile.excl_min[Index(r)] += dx, profile.excl_max[Index(r)] += dx;
}

bool Scaling_Map(float r, float p, float q, float& factor, float& offset) {
  const double divisor = static_cast<double>(p) - r;
  if (divisor == 0.0) return false;
  factor = static_cast<float>((static_cast<double>(q) - r) / divisor);
  offset = static_cast<float>(static_cast<double>(r) * (static_cast<double>(p) - q) / divisor);
  return std::isfinite(factor) && std::isfinite(offset);
}

void Scale_Profile_X(Diffraction_Pattern& pattern, Profile_PRF_Type& profile, float factor, float offset) {
  const int n = Point_Count(pattern);
  for (int i = 0; i < n; ++i) pattern.x[Index(i)] = pattern.x[Index(i)] * factor + offset;
  pattern.x_min = pattern.x_min * factor + offset;
  pattern.x_max = pattern.x_max * factor + offset;
  Order_Ends(pattern.x_min, pattern.x_max);
  const int regions = std::clamp(profile.n_excl, 0, Max_Excluded_Regions);
  for (int r = 0; r < regions; ++r) {
    float& low = profile.excl_min[Index(r)];
    float& high = profile.excl_max[Index(r)];
    low = low * factor + offset, high = high * factor + offset;
    Order_Ends(low, high);
  }
}

void Scale_Profile_Y(Diffraction_Pattern& pattern, float factor, float offset) {
  const int n = Point_Count(pattern);
  for (int i = 0; i < n; ++i) pattern.y[Index(i)] = pattern.y[Index(i)] * factor + offset;
  Scale_Sigma(pattern, factor);
  pattern.y_min = pattern.y_min * factor + offset;
  pattern.y_max = pattern.y_max * factor + offset;
  Order_Ends(pattern.y_min, pattern.y_max);
}

void Shift_Profiles_Staircase(float sx, float sy) {
  Plotter_State& s = State();
  const float dx = sx - s.Last_Shift_X, dy = sy - s.Last_Shift_Y;
  for (int k = 1; k <= s.nperfiles; ++k) {
    const float f = static_cast<float>(k - 1);
    Diffraction_Pattern& p = s.PAT[Index(k)];
    Profile_PRF_Type& prf = s.Prf_Profiles[Index(k)];
    const int n = Point_Count(p);
    for (int i = 0; i < n; ++i) p.x[Index(i)] += f * dx, p.y[Index(i)] += f * dy;
    const int regions = std::clamp(prf.n_excl, 0, Max_Excluded_Regions);
    for (int r = 0; r < regions; ++r) prf.excl_min[Index(r)] += f * dx, prf.excl_max[Index(r)] += f * dx;
    Recompute_Profile_Ranges(p);
  }
  s.Last_Shift_X = sx, s.Last_Shift_Y = sy;
}

std::string Normalization_Refusal() {
  const Plotter_State& s = State();
  if (s.Prf_Loaded) return "Profile PRF in memory. Operation not permitted";
  if (!s.Uniform_Profiles) return "Normalization impossible: non-uniform profiles";
  for (int k = 1; k <= s.nperfiles; ++k)
    if (s.PAT[Index(k)].monitor < 1.0f) return "Normalization impossible: some profile has no valid monitor";
  return "";
}

float Default_Normalization_Monitor() {
  const Plotter_State& s = State();
  if (s.nperfiles < 1) return 1.0f;
  double sum = 0.0;
  for (int k = 1; k <= s.nperfiles; ++k) sum += s.PAT[Index(k)].monitor;
  return std::max(1.0f, static_cast<float>(sum / s.nperfiles));
}

void Normalize_Profiles_To(float typed_monitor) {
  Plotter_State& s = State();
  const float m = typed_monitor >= 1.0f ? typed_monitor : Default_Normalization_Monitor();
  for (int k = 1; k <= s.nperfiles; ++k) {
    Diffraction_Pattern& p = s.PAT[Index(k)];
    if (p.monitor < 1.0f) continue;  // refused before; never a division by a missing monitor
    const float factor = m / p.monitor;
    const int n = std::clamp(p.n_points, 0, static_cast<int>(std::min(p.x.size(), p.y.size())));
    for (int i = 0; i < n; ++i) p.y[Index(i)] *= factor;
    Scale_Sigma(p, factor);
    Recompute_Profile_Ranges(p, false, true);
  }
}

std::string Focus_Window_Refusal(float xmin, float xmax, float ymin, float ymax) {
  if (!(xmin < xmax)) return "Xmin must be below Xmax";
  if (!(ymin < ymax)) return "Ymin must be below Ymax";
  return "";
}

std::string Delete_Confirmation_Text(const quellix::Slot_Vector<int>& ticked) {
  const Plotter_State& s = State();
  std::string list;
  for (int k = 1; k <= s.nperfiles && k <= ticked.Last(); ++k) {
    if (ticked[k] == 0) continue;
    std::string name = s.Prf_Profiles[Index(k)].file_name;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    list += name + "\r";
  }
  std::string text = "The following profiles will be delete:\r\r" + list + "\rAre you sure?";
  if (text.size() > 500) text.resize(500);
  return text;
}

bool Delete_Profile_Slots(const quellix::Slot_Vector<int>& ticked) {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  quellix::Slot_Vector<int> marks(n, 0);
  int count = 0;
  for (int k = 1; k <= n; ++k) {
    marks[k] = k <= ticked.Last() && ticked[k] != 0 ? 1 : 0;
    count += marks[k];
  }
  if (count == n) return false;
  // Adjacent exchanges carry every ticked slot past the unticked ones that follow it.
  for (int pass = 1; pass <= n; ++pass) {
    bool moved = false;
    for (int j = 1; j < n; ++j) {
      if (marks[j] == 0 || marks[j + 1] != 0) continue;
      Exchange_Slots(j);
      std::swap(marks[j], marks[j + 1]);
      moved = true;
    }
    if (!moved) break;
  }
  s.nperfiles = n - count;
  for (int k = s.nperfiles + 1; k <= n; ++k) {
    vistrell::Clear_Diffraction_Pattern(s.PAT[Index(k)]);
    Clear_Prf_Profile(s.Prf_Profiles[Index(k)]);
    s.Profile_Shown[Index(k)] = 0;
    s.Profile_Has_Ycalc[Index(k)] = 0;
    s.Profile_Has_Background[Index(k)] = 0;
    s.YMult_Total[Index(k)] = 1.0f;
    s.XShift_Total[Index(k)] = 0.0f;
  }
  return true;
}

int Play_Interval_Ms(int position) { return 10000 / std::clamp(position, 2, 100); }

void Play_Rewind(Play_State& play) {
  Plotter_State& s = State();
  play.current = 1;
  if (!play.keep)
    for (int k = 1; k <= s.nperfiles; ++k) s.Profile_Shown[Index(k)] = 0;
  s.Profile_Shown[1] = 1;
}

void Play_Advance(Play_State& play, int n, bool timer_tick) {
  Plotter_State& s = State();
  if (n < 1) return;
  const int first = play.reverse ? n : 1, last = play.reverse ? 1 : n;
  auto clear_all = [&] {
    for (int k = 1; k <= n; ++k) s.Profile_Shown[Index(k)] = 0;
  };
  if (play.current == last) {
    if (play.auto_repeat) {
      play.current = first;
      clear_all();
    } else if (timer_tick) {
      play.playing = false;
    }
  } else {
    play.current = std::clamp(play.current + (play.reverse ? -1 : 1), 1, n);
  }
  if (!play.keep) clear_all();
  s.Profile_Shown[Index(play.current)] = 1;
}

std::string Play_Temperature_Text(float kelvin, bool first_display) {
  const std::string unit = first_display ? " K   " : " K    ";
  return sys::Write_Format("(F8.2,A,F8.2,A)", kelvin, unit, kelvin - 273.15f, std::string(" C"));
}

int Spectral_Line_Entry(float wavelength) {
  if (!(wavelength > 0.05f)) return 1;
  const auto& table = quellix::scattering::Xray_Line_Table;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (std::fabs(table[i].Kalpha1 - wavelength) <= 0.01f) return static_cast<int>(i) + 2;
  return 1;
}

std::array<float, 3> Spectral_Line_Values(int entry) {
  const auto& table = quellix::scattering::Xray_Line_Table;
  if (entry < 2 || entry > static_cast<int>(table.size()) + 1) return {0.0f, 0.0f, 0.0f};
  const auto& line = table[Index(entry - 2)];
  return {line.Kalpha1, line.Kalpha2, line.Kbeta};
}

std::string Store_Spectral_Lines(Diffraction_Pattern& pattern, const std::array<float, 3>& values,
                                 const std::array<bool, 3>& present, bool undefined) {
  if (undefined) return "Some values were undefined";
  // K-alpha1, K-alpha2 and K-beta as they would be stored.
  std::array<float, 3> stored{pattern.wave[0], pattern.wave[1], pattern.wave[3]};
  for (std::size_t k = 0; k < 3; ++k)
    if (present[k]) stored[k] = values[k];
  for (float w : stored)
    if (!(w > std::numeric_limits<float>::min())) return "One or more values were zeros!";
  pattern.wave[0] = stored[0], pattern.wave[1] = stored[1], pattern.wave[3] = stored[2];
  return "";
}

}  // namespace vistrell
