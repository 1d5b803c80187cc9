// Summation, average, difference, zone peak search, efficiency correction and multiply/shift.
#include "profile_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "profile_records.h"
#include "profile_smoothing.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace vistrell {

namespace sys = quellix::system;
using quellix::strings::Trim_Right;

namespace {

// Kinds that Difference_Of_Profiles refuses to subtract. The match is exact, so case and trailing
// blanks count.
bool Is_Prf_Tag(const std::string& tag) { return tag == "PRF" || tag == "MONO"; }

// Recomputes the stored intensity range from the points in use. It has to run after the last
// change to y. With no points it returns early and the old range stays.
void Store_Range(Diffraction_Pattern& p) {
  const int n = std::min(p.n_points, static_cast<int>(p.y.size()));
  if (n < 1) return;
  const auto [lo, hi] = std::minmax_element(p.y.begin(), p.y.begin() + n);
  p.y_min = *lo;
  p.y_max = *hi;
}

// The usable point count is capped by the size of x, so a loop up to it cannot run past the array
// even if n_points is larger. Callers that also index y take the minimum with its size themselves.
int Points(const Diffraction_Pattern& p) { return std::min(p.n_points, static_cast<int>(p.x.size())); }

// Opens `path` for writing (replacing it); the unit, or -1.
int Open_For_Writing(const std::string& path) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit < 0) return -1;
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  return sys::Open_Unit(unit, path, options) == 0 ? unit : -1;
}

}  // namespace

int Sum_Average_Selected(int mode, const std::vector<int>& rows, std::string& message) {
  Plotter_State& st = State();
  std::vector<int> s;
  for (int k : rows)
    if (k >= 1 && k <= st.nperfiles) s.push_back(k);
  if (s.empty()) {
    message = "ERROR: No profile selected to make sum/average";
    return -1;
  }
  if (s.size() == 1) {
    message = "ERROR: Only one profile selected to make sum/average";
    return -1;
  }
  const Diffraction_Pattern& first = st.PAT[s[0]];
  for (std::size_t i = 1; i < s.size(); ++i) {
    if (st.PAT[s[i]].n_points != first.n_points) {
      message = "ERROR: The X step size of selected profiles are not equal";
      return -1;
    }
  }
  const int n = std::min(Points(first), static_cast<int>(first.y.size()));
  for (std::size_t i = 1; i < s.size(); ++i) {
    const Diffraction_Pattern& p = st.PAT[s[i]];
    // Abscissae must match exactly, with no tolerance and no interpolation, because intensities
    // are added index by index.
    if (Points(p) < n || static_cast<int>(p.y.size()) < n ||
        !std::equal(first.x.begin(), first.x.begin() + n, p.x.begin())) {
      message = "ERROR: The points of selected profiles are at different positions ";
      return -1;
    }
  }
  const int k = Append_Profile_Copy(s[0]);
  if (k == 0) {
    message = Profiles_Full_Message;
    return -1;
  }
  Diffraction_Pattern& out = st.PAT[k];
  // The new profile starts as a copy of the first ticked row, so the additions begin with the
  // second one.
  for (std::size_t i = 1; i < s.size(); ++i) {
    const Diffraction_Pattern& p = st.PAT[s[i]];
    for (int j = 0; j < n; ++j) out.y[j] = p.y[j] + out.y[j];
  }
  // The variances add, in the order of the ticked rows as the intensities do; without the sigma
  // of every term the result has none.
  const bool with_sigma = std::all_of(s.begin(), s.end(), [&](int r) { return Has_Point_Sigma(st.PAT[r], n); });
  const float count = static_cast<float>(s.size());
  if (with_sigma) {
    for (int j = 0; j < n; ++j) {
      const auto u = static_cast<std::size_t>(j);
      float variance = Point_Variance(out, u);
      for (std::size_t i = 1; i < s.size(); ++i) variance = Point_Variance(st.PAT[s[i]], u) + variance;
      // Dividing a sum by N divides its variance by N squared: two points of variance 4 give 8 for
      // the sum and 8 / 4 = 2 for the average.
      if (mode != 0) variance /= count * count;
      Store_Point_Variance(out, u, variance);
    }
  } else {
    Drop_Sigma(out);
  }
  Profile_PRF_Type& prf = st.Prf_Profiles[k];
  if (mode == 0) {
    prf.kind = "SUMM";
    out.title = "Summation of profiles ";
    prf.file_name = "<summation>";
  } else {
    for (int j = 0; j < n; ++j) out.y[j] /= count;
    prf.kind = "AVER";
    out.title = "Average of profiles ";
    prf.file_name = "<Average>";
  }
  // Runs after the division by count, so that the range belongs to the averaged intensities and
  // not to the sum.
  Store_Range(out);
  return 0;
}

// The number is right-aligned in five columns, so profile 3 gives four blanks, "3. " and then the
// file name, all passed through Fit_Field with a width of 20.
std::string Difference_List_Entry(int k, const std::string& file_name) {
  std::string number = sys::Write_Format("(I5)", k);
  return Fit_Field(number + ". " + std::string(Trim_Right(file_name)), 20);
}

// Appends a new profile holding a minus b, point by point; swapping the arguments changes the
// sign. Both must have the same number of points and identical abscissae. As in
// Sum_Average_Selected, the append comes last, after all the refusals.
int Difference_Of_Profiles(int a, int b, std::string& message) {
  Plotter_State& st = State();
  if (a < 1 || a > st.nperfiles || b < 1 || b > st.nperfiles) {
    message = "ERROR: No profile selected to make the difference";
    return -1;
  }
  const Diffraction_Pattern& pa = st.PAT[a];
  const Diffraction_Pattern& pb = st.PAT[b];
  if (Is_Prf_Tag(st.Prf_Profiles[a].kind) || Is_Prf_Tag(st.Prf_Profiles[b].kind)) {
    message = "Difference operation in PRF file is not permitted";
    return -1;
  }
  if (pa.n_points != pb.n_points) {
    message = "Size of selected profiles must be the same";
    return -1;
  }
  const int n = std::min({Points(pa), Points(pb), static_cast<int>(pa.y.size()), static_cast<int>(pb.y.size())});
  if (!std::equal(pa.x.begin(), pa.x.begin() + n, pb.x.begin())) {
    message = "X arrays of each profiles are diferents";
    return -1;
  }
  const std::string title = "Difference of profiles: " + std::string(Trim_Right(st.Prf_Profiles[a].file_name)) + " - " +
                            std::string(Trim_Right(st.Prf_Profiles[b].file_name));
  const int k = Append_Profile_Copy(a);
  if (k == 0) {
    message = Profiles_Full_Message;
    return -1;
  }
  Diffraction_Pattern& out = st.PAT[k];
  const Diffraction_Pattern& second = st.PAT[b];
  for (int j = 0; j < n; ++j) out.y[j] -= second.y[j];
  // Variances add although the intensities subtract: 4 and 9 give 13. If either profile lacks its
  // sigma, the copy's own is dropped, since it would describe profile a alone.
  if (Has_Point_Sigma(out, n) && Has_Point_Sigma(second, n)) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j)
      Store_Point_Variance(out, j, Point_Variance(out, j) + Point_Variance(second, j));
  } else {
    Drop_Sigma(out);
  }
  Store_Range(out);
  st.Prf_Profiles[k].kind = "DIFF";
  out.title = Fit_Field(title, 180);
  st.Prf_Profiles[k].file_name = "<difference>";
  return 0;
}

// Finds maxima from the sign change of a smoothed derivative and appends them to Peak_List after
// those already there; N_Peaks is not reset here. The abscissae are taken to be in ascending
// order. err stays -1 until the whole zone has been scanned.
void Search_Peaks_In_Zone(const Diffraction_Pattern& pattern, float xlow, float xhigh, int& err, std::string& message) {
  Plotter_State& st = State();
  err = -1;
  const int n = std::min(Points(pattern), static_cast<int>(pattern.y.size()));
  if (n < 1 || xlow > pattern.x[n - 1] || xhigh < pattern.x[0]) {
    message = "Zone of peak detection out of range";
    return;
  }
  // 1-based indices b (first x >= xlow) and c (last x <= xhigh).
  int b = n + 1, c = 0;
  for (int i = 1; i <= n; ++i)
    if (pattern.x[i - 1] >= xlow) {
      b = i;
      break;
    }
  for (int i = n; i >= 1; --i)
    if (pattern.x[i - 1] <= xhigh) {
      c = i;
      break;
    }
  // b and c are both included, so b = 5 and c = 14 is ten points and passes. A zone lying between
  // two neighbouring points leaves c below b and is refused here too.
  if (c - b < 9) {
    message = "Number of points < 10";
    return;
  }
  // Smoothing works on a copy, so the pattern keeps its measured intensities.
  std::vector<float> s(pattern.y.begin(), pattern.y.begin() + n);
  Smooth_Five_Points(s.data(), n);
  Smooth_Five_Points(s.data(), n);
  std::vector<float> d = s;
  auto S = [&](int i) { return s[i - 1]; };
  // Five-point central difference per index step, not per unit of x; the search below uses only
  // its sign. The limits keep i - 2 and i + 2 inside the zone.
  for (int i = b + 3; i <= c - 2; ++i) d[i - 1] = (S(i - 2) - 8.0f * S(i - 1) + 8.0f * S(i + 1) - S(i + 2)) / 12.0f;
  // Positions and heights come from profile 1 when it covers the point, else from the pattern.
  const Diffraction_Pattern& one = st.nperfiles >= 1 ? st.PAT[1] : pattern;
  for (int h = b + 3; h <= c - 2; ++h) {
    // d[h - 1] is the slope at point h and d[h] the slope at h + 1, so the maximum lies at one of
    // these two points or between them.
    if (!(d[h - 1] > 0.0f && d[h] <= 0.0f)) continue;
    const float sum = S(h - 2) + S(h - 1) + S(h) + S(h + 1) + S(h + 2);
    // Five times the mean of the two end points stands for the background, and what remains must
    // exceed the square root of the total. Smoothed values 10, 20, 30, 20, 10 give 90 - 50 = 40
    // against 9.5 and pass; a flat run of 10 gives 0 against 7.1 and fails. The negated form also
    // rejects NaN.
    if (!(sum >= 0.0f && sum - 2.5f * (S(h - 2) + S(h + 2)) > std::sqrt(sum))) continue;
    // When the list is full, the peaks stored so far remain in it, but err is still -1.
    if (st.N_Peaks >= Max_List_Points) {
      message = "Max num. peaks";
      return;
    }
    // Requires h + 2 points because Y(h + 2) is read below.
    const Diffraction_Pattern& src = std::min(Points(one), static_cast<int>(one.y.size())) >= h + 2 ? one : pattern;
    const auto X = [&](int i) { return src.x[i - 1]; };
    const auto Y = [&](int i) { return src.y[i - 1]; };
    Peak_Entry& entry = st.Peak_List[++st.N_Peaks];
    // The recorded peak uses unsmoothed data: point h + 1 if it stands strictly above both
    // neighbours, otherwise point h.
    if (Y(h + 1) > Y(h) && Y(h + 1) > Y(h + 2)) {
      entry.x = X(h + 1);
      entry.y = Y(h + 1);
    } else {
      entry.x = X(h);
      entry.y = Y(h);
    }
  }
  err = 0;
}

// Reads records of point number, x offset and divisor, then applies them to every loaded profile.
// The whole file is read into tables first, so a failure leaves the profiles as they were. For a
// record of 0.01 and 0.5, x = 10.00 becomes 10.01 and y = 200 becomes 400.
int Apply_Efficiency_File(const std::string& path, std::string& message, int* records_read) {
  Plotter_State& st = State();
  if (records_read) *records_read = 0;
  int n_max = 0;
  for (int k = 1; k <= st.nperfiles; ++k) n_max = std::max(n_max, st.PAT[k].n_points);
  if (n_max <= 0) {
    message = "ERROR zero points in profiles!";
    return -1;
  }
  // An offset of 0 and a divisor of 1 leave a point unchanged, which is what happens to points the
  // file does not mention.
  std::vector<float> offset(n_max, 0.0f), factor(n_max, 1.0f);
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (unit < 0 || sys::Open_Unit(unit, path, options) != 0) {
    message = "ERROR opening the file " + std::string(Trim_Right(path));
    return -1;
  }
  // Header lines of the files this program writes start with "!".
  std::string record;
  while (sys::Read_Record(unit, record) == 0) {
    const std::size_t first = record.find_first_not_of(' ');
    if (first == std::string::npos || record[first] != '!') {
      // The first record that is not a header has already been consumed, so it is handed back for
      // the numeric read below.
      sys::Backspace_Unit(unit);
      break;
    }
  }
  int count = 0;
  for (int r = 0; r < n_max; ++r) {
    int i = 0;
    float dx = 0.0f, eff = 1.0f;
    if (sys::Read_List_From_Unit(unit, i, dx, eff) != 0) break;
    // A '/' ends a record's numbers: "3 0.01 1/2" was an efficiency of 1.
    if (sys::Slash_Hides_Values(sys::Last_List_Unit_Record())) {
      message = "ERROR a '/' ends the numbers of line " + std::to_string(sys::Unit_Line_Number(unit)) +
                " of the file " + std::string(Trim_Right(path));
      sys::Close_Unit(unit);
      return -1;
    }
    ++count;
    // A point number outside the tables is ignored but still counted as a record read. If a number
    // occurs twice, the later record wins.
    if (i < 1 || i > n_max) continue;
    offset[i - 1] = dx;
    factor[i - 1] = eff;
  }
  sys::Close_Unit(unit);
  if (records_read) *records_read = count;
  if (count == 0) {
    message = "ERROR no efficiency record could be read from the file " + std::string(Trim_Right(path));
    return -1;
  }
  // Divisors that are tiny, zero, negative or NaN become 1, so the intensity is kept; the x offset
  // of that record still applies.
  for (float& f : factor)
    if (!(f >= 1.0e-4f)) f = 1.0f;
  for (int k = 1; k <= st.nperfiles; ++k) {
    Diffraction_Pattern& p = st.PAT[k];
    const int n = std::min({p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
    const int with_sigma = std::min(n, static_cast<int>(p.sigma.size()));
    for (int j = 0; j < n; ++j) {
      p.x[j] += offset[j];
      p.y[j] /= factor[j];
      if (j < with_sigma) Divide_Point_Sigma(p, static_cast<std::size_t>(j), factor[j]);
    }
  }
  return 0;
}

// Row r belongs to profile r + 1, here and in the functions that take these rows.
std::vector<Shift_Multiply_Row> Initial_Shift_Multiply_Rows() {
  return std::vector<Shift_Multiply_Row>(std::max(0, State().nperfiles));
}

// Only fills in the multipliers; the profiles change when Apply_Shift_Multiply runs. A target of
// 10000 and a maximum of 2500 give 4. A maximum of 0 leaves the row's multiplier alone.
void Set_Normalising_Multipliers(std::vector<Shift_Multiply_Row>& rows, float target) {
  const Plotter_State& st = State();
  for (std::size_t r = 0; r < rows.size() && static_cast<int>(r) < st.nperfiles; ++r) {
    const float top = st.PAT[r + 1].y_max;
    if (top != 0.0f) rows[r].multiplier = target / top;
  }
}

// Returns 0 when done, 1 for a zero multiplier and -1 when no row is ticked. The first loop checks
// every ticked row before the second changes anything, so a bad row cannot leave some profiles
// scaled and others not.
int Apply_Shift_Multiply(const std::vector<Shift_Multiply_Row>& rows, std::string& message) {
  Plotter_State& st = State();
  const std::size_t n_rows = std::min(rows.size(), static_cast<std::size_t>(std::max(0, st.nperfiles)));
  bool any = false;
  for (std::size_t r = 0; r < n_rows; ++r) {
    if (!rows[r].checked) continue;
    any = true;
    if (rows[r].multiplier == 0.0f) {
      message = "ERROR: a Y-multiplier of 0 is not permitted (profile " + std::to_string(r + 1) + ")";
      return 1;
    }
  }
  if (!any) {
    message = "ERROR: No profile selected to multiply";
    return -1;
  }
  for (std::size_t r = 0; r < n_rows; ++r) {
    if (!rows[r].checked) continue;
    Diffraction_Pattern& p = st.PAT[r + 1];
    const float s = rows[r].shift, f = rows[r].multiplier;
    for (float& v : p.x) v += s;
    for (float& v : p.y) v *= f;
    Scale_Sigma(p, f);
    p.y_min *= f;
    p.y_max *= f;
    // A negative factor reverses the order: a range of 2 to 10 times -1 gives -2 and -10, which
    // must be exchanged.
    if (f < 0.0f) std::swap(p.y_min, p.y_max);
    // The totals accumulate over repeated calls, shifts by addition and factors by multiplication:
    // 0.1 and 2 applied twice give 0.2 and 4. Save_Shift_Multiply_File writes them out.
    st.XShift_Total[r + 1] += s;
    st.YMult_Total[r + 1] *= f;
  }
  return 0;
}

// Returns an empty string on success, otherwise the text to show. The replace question must come
// before the open, because opening replaces an existing file.
std::string Save_Shift_Multiply_File(const std::string& path, const Replace_Question& ask) {
  const Plotter_State& st = State();
  if (!May_Replace_File(path, Efficiency_Header, ask)) return "Cancelled";
  const std::string failure = "Problem writing the file " + path;
  const int unit = Open_For_Writing(path);
  if (unit < 0) return failure;
  int status = sys::Write_Record(unit, Efficiency_Header);
  for (int k = 1; k <= st.nperfiles && status == 0; ++k) {
    const float mult = st.YMult_Total[k];
    // The file stores a divisor, the form Apply_Efficiency_File expects, so a total multiplier of
    // 4 is written as 0.25.
    const float divisor = mult != 0.0f ? 1.0f / mult : 1.0f;
    status = sys::Write_Format_To_Unit(unit, "(I5,2F14.5)", k, st.XShift_Total[k], divisor);
  }
  if (status == 0) status = sys::Flush_Unit(unit);
  // The unit is closed even after a failed write, and a failure at closing also counts as a failed
  // save.
  const int closed = sys::Close_Unit(unit);
  return status == 0 && closed == 0 ? std::string() : failure;
}

}  // namespace vistrell
