// The Quick View window's files and profile.
#include "quick_view.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "plotter_state.h"
#include "prf_reader.h"
#include "profile_records.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "xspace.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

// Profile files of a directory are listed with their sample temperature, and one of them at a time
// is loaded for a preview. The shared plotter state connects the steps: the scan fills the file
// list and its count, Read_Quick_View_File loads the entry chosen by Quick_View_Index, and the
// text and range functions read what was loaded. The scan does not set that index, so the caller
// must choose one before reading. Quick_View_To_Main then checks a copy of the preview and puts it
// into the main profile table. List entries and table entries are counted from 1.
std::string Path_Of(const std::string& directory, const std::string& name) {
  // The conditional yields a temporary string, which the const reference keeps alive until the
  // function returns.
  const std::string& sep = State().Dir_Separator.empty() ? std::string("/") : State().Dir_Separator;
  if (!directory.empty() && directory.back() == sep.back()) return directory + name;
  return directory + sep + name;
}

std::vector<std::string> Names_With(const std::string& directory, const std::string& extension) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(directory, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = entry.path().filename().string();
    // The name must be longer than the extension, so a file called just ".prf" is left out. The
    // comparison is case-sensitive.
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
      names.push_back(name);
  }
  // The order in which a directory is iterated is unspecified, so sorting makes the list
  // repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// For 300 the text is "   Temperature: 300.00 K -- 26.84 C"; trimming removes the padding of the
// fixed-width numbers.
std::string Quick_View_Label(float kelvin) {
  return "   Temperature: " +
         std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F8.2)", kelvin))) + " K -- " +
         std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F8.2)", kelvin - 273.16f))) + " C";
}

int Scan_Quick_View_Directory(const std::string& directory, std::string& unreadable,
                              const std::function<void(int, int)>& progress) {
  Plotter_State& s = State();
  unreadable.clear();
  std::vector<std::string> names = Names_With(directory, ".prf");
  for (std::string& n : Names_With(directory, ".xrf")) names.push_back(std::move(n));
  // Both early returns come before the list is cleared, so an earlier scan's entries survive them;
  // only the unreadable text has been reset.
  if (names.empty()) return 1;
  if (static_cast<int>(names.size()) > Max_Profiles) return 2;
  s.Quick_View_Count = 0;
  for (auto& e : s.Quick_View_Files) e = {};
  const int n = static_cast<int>(names.size());
  for (int k = 1; k <= n; ++k) {
    if (progress) progress(k, n);
    const std::string& name = names[k - 1];
    // Each file is read into fresh records that are dropped afterwards; only its name and
    // temperature label are kept.
    Diffraction_Pattern pattern;
    Profile_PRF_Type prf;
    int ierr = 0;
    std::string message;
    Read_Prf_File(Path_Of(directory, name), pattern, prf, ierr, message);
    if (ierr != 0) {
      unreadable = Fit_Field(std::string(quellix::strings::Trim_Blanks(unreadable)) + '\r' + name, 250);
      continue;
    }
    // The count grows only for readable files, so the entries have no gaps: if the second of three
    // files fails, entries 1 and 2 hold the first and third.
    Quick_View_Entry& entry = s.Quick_View_Files[++s.Quick_View_Count];
    entry.file_name = Fit_Field(name, 200);
    entry.temperature = Fit_Field(Quick_View_Label(pattern.t_sample), 40);
  }
  return 0;
}

bool Read_Quick_View_File(const std::string& directory) {
  Plotter_State& s = State();
  if (s.Quick_View_Index < 1 || s.Quick_View_Index > s.Quick_View_Count) return false;
  int ierr = 0;
  std::string message;
  // Cleared before reading so that nothing of the previous file mixes with the new one. An index
  // outside the list returns earlier and leaves the previous profile in place.
  s.Quick_View_Pattern = {};
  s.Quick_View_Prf = {};
  Read_Prf_File(Path_Of(directory, s.Quick_View_Files[s.Quick_View_Index].file_name), s.Quick_View_Pattern,
                s.Quick_View_Prf, ierr, message);
  return ierr == 0;
}

std::string Quick_View_File_Text() {
  const Plotter_State& s = State();
  // The clamp keeps the access inside the list even when no file has been chosen; index 0 then
  // reads the slot before the first entry.
  const Quick_View_Entry& e = s.Quick_View_Files[std::clamp(s.Quick_View_Index, 0, Max_Profiles)];
  return std::string(quellix::strings::Trim_Blanks(s.Quick_View_Prf.directory)) + s.Dir_Separator +
         std::string(quellix::strings::Trim_Blanks(e.file_name)) +
         std::string(quellix::strings::Trim_Blanks(e.temperature));
}

std::string Quick_View_Position_Text() {
  const Plotter_State& s = State();
  return "( " + std::to_string(s.Quick_View_Index) + " / " + std::to_string(s.Quick_View_Count) + " )";
}

void Quick_View_Full_Range(float& x1, float& x2, float& y1, float& y2) {
  const Diffraction_Pattern& p = State().Quick_View_Pattern;
  // A negative count is raised to 0 before the conversion, since as an unsigned number it would
  // become huge.
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(p.n_points, 0)), p.x.size(), p.y.size()});
  if (n == 0) {
    x1 = 0.0f, x2 = 1.0f, y1 = 0.0f, y2 = 1.0f;
    return;
  }
  x1 = *std::min_element(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
  x2 = *std::max_element(p.x.begin(), p.x.begin() + static_cast<std::ptrdiff_t>(n));
  float lo = *std::min_element(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
  float hi = *std::max_element(p.y.begin(), p.y.begin() + static_cast<std::ptrdiff_t>(n));
  // A constant y of 10 becomes 9.5 to 10.5, and the margin below then gives y1 = 9.3 and y2 =
  // 10.5.
  if (!(hi > lo)) {  // a flat profile: a unit span around it
    lo -= 0.5f;
    hi += 0.5f;
  }
  if (!(x2 > x1)) x2 = x1 + 1.0f;
  // The extra fifth of the span leaves room under the curve: values from 100 to 1100 give y1 =
  // -100.
  y1 = lo - 0.2f * (hi - lo);
  y2 = hi;
}

void Quick_View_Tick_Rows(float ymin, float ymax, int phase, float& lower, float& upper) {
  const float base = ymin - 0.14f * (ymax - ymin);
  const float f = 0.3f + 0.1f * static_cast<float>(phase - 1);
  // For 0 to 1000 the base is -140, and phase 1 runs from -42 to -53.9. For 500 to 1500 the base
  // is 360, so the rows start from 500 and phase 1 runs from 458 to 446.1.
  const float origin = base < 0.0f ? 0.0f : ymin;
  lower = origin + f * (base - origin);
  upper = origin + (f + 0.085f) * (base - origin);
}

int Quick_View_To_Main(std::string& message, const std::function<bool(const std::string&)>& overwrite) {
  Plotter_State& s = State();
  bool err = true;
  Diffraction_Pattern pattern;
  Profile_PRF_Type prf;
  // The check works on copies, so whatever it changes leaves the preview untouched, and the
  // checked copies are what the table receives.
  Copy_Diffraction_Pattern(s.Quick_View_Pattern, pattern);
  Copy_Prf_Profile(s.Quick_View_Prf, prf);
  Check_Xspace_Loaded_Profile(pattern, prf, err, message);
  message = Fit_Field(message, 200);
  if (err) return 1;
  if (s.Prf_Loaded && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= s.nperfiles) {
    const std::size_t k = s.ProfilePRFactive;
    // Without a callback the loaded profile is kept, as if the user had refused; the table has not
    // been touched at this point.
    if (!overwrite || !overwrite(std::string(quellix::strings::Trim_Blanks(s.Prf_Profiles[k].file_name)))) return 2;
    Copy_Diffraction_Pattern(pattern, s.PAT[k]);
    Copy_Prf_Profile(prf, s.Prf_Profiles[k]);
    return 0;
  }
  if (s.Prf_Loaded) {
    // A refinement profile marked loaded without its entry: the profile is appended.
    std::printf("Fault /vstrl_win_qvprf/ihand_winqvprf/20\n");
    std::fflush(stdout);
  }
  if (s.nperfiles >= Max_Profiles) {
    message = "The maximum number of profiles has been attained!";
    return 1;
  }
  // The capacity test above must come first, because the raised count is used directly as the
  // index of the new entry.
  const std::size_t k = ++s.nperfiles;
  s.Prf_Loaded = true;
  Copy_Diffraction_Pattern(pattern, s.PAT[k]);
  Copy_Prf_Profile(prf, s.Prf_Profiles[k]);
  return 0;
}

}  // namespace vistrell
