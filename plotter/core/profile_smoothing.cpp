// Smoothing of loaded profiles.
#include "profile_smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fft/real_fft.h"
#include "plotter_state.h"
#include "profile_records.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"

namespace vistrell {

namespace {
// Smoothing overwrites a profile's y values in place, either with a five-point polynomial filter
// or with a low-pass filter applied to the Fourier transform. Smooth_Loaded_Profiles drives it: it
// checks the window and the profile's type tag, then smooths entry 1, a copy of entry 1 appended
// to the table, or each accepted entry. Problems come back as message texts instead of being shown
// here. The raw/smoothed ratio file is written only for an appended copy, since in-place smoothing
// has already overwritten the raw values. The profiles live in the shared plotter state and are
// counted from 1, while the y arrays start at 0.
constexpr const char* Not_Permitted = "Operation not permitted over this profile type";

// The polynomial filter refuses these two tags and takes all others, whereas the Fourier filter
// takes only the two tags of Is_Fourier_Tag. A profile with a tag outside all four can therefore
// be smoothed by the polynomial filter only.
bool Is_Prf_Tag(const std::string& tag) { return tag == "PRF" || tag == "MONO"; }
bool Is_Fourier_Tag(const std::string& tag) { return tag == "DATA" || tag == "SMOO"; }

// Work array of the Fourier filter (1-based), grown to the longest padded length met.
quellix::Slot_Vector<float> fft_work;
}  // namespace

void Smooth_Five_Points(float* y, int n, int stride) {
  // A point needs two neighbours on each side, so at least five values are required.
  if (n <= 4) return;
  const std::ptrdiff_t s = stride;
  // Rolling window of the unsmoothed values at i-2 and i-1.
  float before2 = y[0], before1 = y[s];
  for (int i = 2; i <= n - 3; ++i) {
    const float centre = y[i * s];
    // The weights add up to 35, so a constant stretch keeps its value. For 0, 0, 35, 0, 0 the
    // middle point becomes 17 * 35 / 35 = 17.
    const float value =
        (-3.0f * before2 + 12.0f * before1 + 17.0f * centre + 12.0f * y[(i + 1) * s] - 3.0f * y[(i + 2) * s]) / 35.0f;
    // y[i] is about to be overwritten, so its raw value moves into the window first; otherwise the
    // next points would be computed from smoothed neighbours.
    before2 = before1;
    before1 = centre;
    y[i * s] = value;
  }
}

void Real_Fft(float* data, int n, int isign) { quellix::fft::Transform_Real_FFT(data, n, isign); }
void Complex_Fft(float* data, int nn, int isign) { quellix::fft::Transform_Complex_FFT(data, nn, isign); }

void Fft_Smooth(float* y, int n, float pts, int stride) {
  if (n < 2) return;
  const std::ptrdiff_t s = stride;
  const float wanted = 2.0f * static_cast<float>(n) + 2.0f * pts;
  const double limit = std::trunc(static_cast<double>(wanted));
  // The doubling gives the padded length. With n = 100 and pts = 5, wanted is 210, so m becomes
  // 256 and big_n 128.
  long long m = 2;
  while (static_cast<double>(m) < limit) m *= 2;
  const int big_n = static_cast<int>(m / 2);
  // The buffer is shared by all calls and never shrinks, so two calls must not run at the same
  // time.
  if (fft_work.Last() < m) fft_work.Resize_Keeping(static_cast<int>(m));
  float* w = fft_work.data();
  // Clears slots 0 to m, which removes what an earlier call left and provides the zero padding
  // behind the n values.
  std::fill(w, w + m + 1, 0.0f);
  for (int i = 0; i < n; ++i) w[i + 1] = y[i * s];
  const float c = (pts / static_cast<float>(m)) * (pts / static_cast<float>(m));
  Real_Fft(w, big_n, 1);
  const float scale = static_cast<float>(big_n);
  w[1] /= scale;
  float f = 1.0f;
  for (int j = 1; j <= big_n - 1; ++j) {
    // Once a factor has fallen to the threshold it is no longer recomputed, so all higher
    // frequencies become zero. With pts = 5 and m = 256 the factor is still positive at j = 51 and
    // reaches 0 at j = 52.
    if (std::fabs(f) <= 1.0e-8f) {
      w[2 * j + 1] = 0.0f;
      w[2 * j + 2] = 0.0f;
    } else {
      // j squared in 64 bits: past j = 46340 it no longer fits 32.
      const std::int64_t j2 = static_cast<std::int64_t>(j) * j;
      f = std::max(0.0f, (1.0f - c * static_cast<float>(j2)) / scale);
      w[2 * j + 1] *= f;
      w[2 * j + 2] *= f;
    }
  }
  // Slot 2 holds the highest frequency, j = big_n, which the loop leaves out. There c * j * j
  // equals 0.25 * pts * pts, so the term vanishes from pts = 2 upwards.
  w[2] *= std::max(0.0f, (1.0f - 0.25f * pts * pts) / scale);
  Real_Fft(w, big_n, -1);
  for (int i = 2; i <= n - 1; ++i) y[(i - 1) * s] = 2.0f * w[i];
  // The loop above skips both ends, so each takes its neighbour's value; this has to come after
  // the loop.
  y[0] = y[s];
  y[(n - 1) * s] = y[(n - 2) * s];
}

int Append_Profile_Copy(int source) {
  Plotter_State& st = State();
  // Indices start at 1, which leaves 0 free to report a full table.
  if (st.nperfiles >= Max_Profiles) return 0;
  const int k = ++st.nperfiles;
  Copy_Diffraction_Pattern(st.PAT[source], st.PAT[k]);
  Copy_Prf_Profile(st.Prf_Profiles[source], st.Prf_Profiles[k]);
  return k;
}

std::string Write_Smoothing_Efficiency_File(const std::string& path, const std::vector<float>& raw,
                                            const std::vector<float>& smoothed, int n_points,
                                            const Replace_Question& ask) {
  namespace sys = quellix::system;
  if (!May_Replace_File(path, Efficiency_Header, ask)) return "Cancelled";
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  const std::string failure = "Problem writing the efficiency file " + path;
  if (unit < 0) return failure;
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  if (sys::Open_Unit(unit, path, options) != 0) return failure;
  // From here on status carries the first failure: the loop stops on it, but the unit is still
  // closed, and success needs both a zero status and a clean close.
  int status = sys::Write_Record(unit, Efficiency_Header);
  const auto& format = sys::Get_Format("(I5,2F14.5)");
  std::vector<std::string> records;
  for (int i = 1; i <= n_points && status == 0; ++i) {
    const float ys = i <= static_cast<int>(smoothed.size()) ? smoothed[i - 1] : 0.0f;
    const float y1 = i <= static_cast<int>(raw.size()) ? raw[i - 1] : 0.0f;
    // A smoothed value that is zero, negative or absent gives the ratio 1, which avoids the
    // division. Raw 12 over smoothed 10 gives 1.2.
    const float ratio = ys <= 0.0f ? 1.0f : y1 / ys;
    const sys::Format_Value values[] = {i, 0.0f, ratio};
    status = sys::Write_Format_Records(records, format, values);
    if (status == 0 && !records.empty()) status = sys::Write_Record(unit, records.front());
  }
  if (status == 0) status = sys::Flush_Unit(unit);
  const int closed = sys::Close_Unit(unit);
  return status == 0 && closed == 0 ? std::string() : failure;
}

std::vector<std::string> Smooth_Loaded_Profiles(Smoothing_Kind kind, const Smoothing_Choice& choice,
                                                const Replace_Question& ask) {
  Plotter_State& st = State();
  std::vector<std::string> boxes;
  const bool fourier = kind == Smoothing_Kind::Fourier;
  // Only the Fourier filter uses the window, so the polynomial filter ignores a value outside the
  // range.
  if (fourier && (choice.window < 1 || choice.window > 250)) {
    boxes.emplace_back("Incorrect value of parameter ");
    return boxes;
  }
  const float pts = static_cast<float>(choice.window);
  auto smooth = [&](Diffraction_Pattern& p) {
    // The point count is limited to the length of y, so a count larger than the array cannot lead
    // past its end.
    const int n = std::min(p.n_points, static_cast<int>(p.y.size()));
    if (fourier) Fft_Smooth(p.y.data(), n, pts);
    else Smooth_Five_Points(p.y.data(), n);
  };
  if (choice.apply_over == 1) {
    if (st.nperfiles < 1) return boxes;
    const std::string& tag = st.Prf_Profiles[1].kind;
    if (fourier ? !Is_Fourier_Tag(tag) : Is_Prf_Tag(tag)) {
      boxes.emplace_back(Not_Permitted);
      return boxes;
    }
    if (!choice.new_profile) {
      smooth(st.PAT[1]);
      return boxes;
    }
    const int k = Append_Profile_Copy(1);
    if (k == 0) {
      boxes.emplace_back(Profiles_Full_Message);
      return boxes;
    }
    Diffraction_Pattern& p = st.PAT[k];
    Profile_PRF_Type& prf = st.Prf_Profiles[k];
    smooth(p);
    prf.kind = "SMOO";
    // The title is built from the file name copied from the source, so it must be set before that
    // name is replaced on the next line.
    p.title = Fit_Field("Smoothing Fourier of " + prf.file_name, 180);
    prf.file_name = "<smoothing>";
    if (fourier && choice.efficiency_file) {
      const std::string text =
          Write_Smoothing_Efficiency_File(Efficiency_File_Name, st.PAT[1].y, p.y, st.PAT[1].n_points, ask);
      // A user who declines the replacement has not met an error, so that answer produces no box.
      if (!text.empty() && text != "Cancelled") boxes.push_back(text);
    }
  } else if (choice.apply_over == 2) {
    for (int k = 1; k <= st.nperfiles; ++k) {
      const Profile_PRF_Type& prf = st.Prf_Profiles[k];
      // With all profiles chosen, an unsuitable one is skipped with a message and the loop goes
      // on, whereas the single-profile branch stops.
      const bool take = fourier ? Is_Fourier_Tag(prf.kind) : !Is_Prf_Tag(prf.kind);
      if (take) {
        smooth(st.PAT[k]);
      } else {
        boxes.push_back("Profile " + std::string(quellix::strings::Trim_Right(prf.file_name)) + "\r" +
                        (fourier ? "is not of DATA type. It will be ignored" : "is of PRF type. It will be ignored"));
      }
    }
  }
  return boxes;
}

}  // namespace vistrell
