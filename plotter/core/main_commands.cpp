// Plain state changes of the main window's commands.
#include "main_commands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "command_ids.h"
#include "profile_records.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/checked_files.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

// Changes the shared Plotter_State for the commands of the main window and keeps two small text
// files on disk. Navigation and focus rewrite the plot limits; the profile commands work on the
// parallel arrays PAT and Prf_Profiles, which share one 1-based slot number bounded by nperfiles.
// The directory and recent-file functions build their paths with Joined, which adds a separator
// only where one is missing. Refused commands mostly return early, before the state is touched.
std::string Working_Directory() {
  std::error_code ec;
  return fs::current_path(ec).string();
}

std::string Joined(const std::string& directory, const std::string& separator, const std::string& name) {
  if (directory.empty()) return name;
  if (directory.size() >= separator.size() &&
      directory.compare(directory.size() - separator.size(), separator.size(), separator) == 0)
    return directory + name;
  return directory + separator + name;
}

}  // namespace

bool Navigation_Mode(std::string_view mode) {
  return mode == "single" || mode == "multi" || mode == "multi_log" || mode == "calculation";
}

bool Navigate_Plot_Range(int command) {
  Plotter_State& s = State();
  // Width and height are taken before any limit changes, so both limits move by the same amount.
  // The steps are not held to the data range.
  const float w = s.X_Plot_Max - s.X_Plot_Min, h = s.Y_Plot_Max - s.Y_Plot_Min;
  switch (command) {
    case cmd::All_Left:
      s.X_Plot_Min = s.X_Data_Min;
      s.X_Plot_Max = s.X_Data_Min + w;
      break;
    case cmd::Pan_Left:
      // With a window of 10 to 110, w is 100 and the step 10, so the window becomes 0 to 100.
      s.X_Plot_Min -= 0.1f * w;
      s.X_Plot_Max -= 0.1f * w;
      break;
    case cmd::Pan_Right:
      s.X_Plot_Min += 0.1f * w;
      s.X_Plot_Max += 0.1f * w;
      break;
    case cmd::All_Right:
      s.X_Plot_Max = s.X_Data_Max;
      s.X_Plot_Min = s.X_Data_Max - w;
      break;
    case cmd::Go_Up:
      // Lowering both limits makes the curve rise on the screen, hence the minus sign for going
      // up.
      s.Y_Plot_Min -= 0.05f * h;
      s.Y_Plot_Max -= 0.05f * h;
      break;
    case cmd::Go_Down:
      s.Y_Plot_Min += 0.05f * h;
      s.Y_Plot_Max += 0.05f * h;
      break;
    case cmd::Contract_Graph:
      // Contract widens the window by 5 % on each side and Expand narrows it likewise. They are
      // not exact inverses: 10 to 110 becomes 5 to 115, and expanding that gives 10.5 to 109.5.
      s.X_Plot_Max += 0.05f * w;
      s.X_Plot_Min -= 0.05f * w;
      break;
    case cmd::Expand_Graph:
      s.X_Plot_Max -= 0.05f * w;
      s.X_Plot_Min += 0.05f * w;
      break;
    default: return false;
  }
  return true;
}

std::string Navigation_Fault(int command) {
  const bool horizontal =
      command == cmd::All_Left || command == cmd::Pan_Left || command == cmd::Pan_Right || command == cmd::All_Right;
  return horizontal ? "/Fault: /vstrl_win_root/ihand_winroot/035 Op. not permitted"
                    : "/Fault: /vstrl_win_root/ihand_winroot/035 Op. not permited";
}

void Focus_Intensity_Range() {
  Plotter_State& s = State();
  // The seeds are crossed over on purpose: the first point inside the window pulls them towards
  // its own value. If they are still crossed or equal at the end, the function leaves without
  // changing anything.
  float ymax = s.Y_Data_Min, ymin = s.Y_Data_Max;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const Diffraction_Pattern& p = s.PAT[i];
    // The stated point count is not trusted over the array sizes; the smallest of the three bounds
    // the loop.
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(0, p.n_points)), p.x.size(), p.y.size()});
    for (std::size_t j = 0; j < n; ++j) {
      if (!(p.x[j] > s.X_Plot_Min && p.x[j] < s.X_Plot_Max)) continue;
      ymax = std::max(ymax, p.y[j]);
      ymin = std::min(ymin, p.y[j]);
    }
  }
  if (ymin >= ymax) return;
  // The margin is 5 % of the height on either side: data from 100 to 1100 give limits of 50 and
  // 1150.
  const float m = 0.05f * (ymax - ymin);
  s.Y_Plot_Log_Units = false;
  s.Y_Plot_Max = ymax + m;
  const float lo = ymin - m;
  if (!s.Prf_Loaded) {
    s.Y_Plot_Min = lo;
    return;
  }
  const float span = s.Y_Plot_Max - lo;
  // Room for the tick rows is added below the data. With lo 50 and a span of 1100, Tick_Offset is
  // -104 and the lowest limit, used for the difference curve, is -170.
  s.Tick_Offset = lo - 0.14f * span;
  s.Y_Plot_Min_Prf = lo - 0.2f * span;
  const int rows = std::clamp(s.N_Tick_Rows, 0, Max_Tick_Rows);
  if (rows > 0) {
    // Each row is 7 units high with 1 unit between rows. One row in a band of 154 gives a unit of
    // 5.5, with High at 99 and Low at 60.5, both counted from Tick_Offset.
    s.Tick_Unit = 0.14f * span / static_cast<float>(8 * rows + 20);
    for (int j = 1; j <= rows; ++j) {
      s.Tick_Row_High[j] = 0.14f * span - static_cast<float>(8 * j + 2) * s.Tick_Unit;
      s.Tick_Row_Low[j] = 0.14f * span - static_cast<float>(8 * j + 9) * s.Tick_Unit;
    }
  }
  if (s.Show_Difference) s.Y_Plot_Min = s.Y_Plot_Min_Prf;
  else if (s.Show_Reflections && rows > 0) s.Y_Plot_Min = s.Tick_Offset + s.Tick_Row_Low[rows];
  else s.Y_Plot_Min = lo;  // also with reflections shown but no tick row
}

void Extract_Excluded_Region_Points(const Diffraction_Pattern& pattern, const Profile_PRF_Type& info, int k, float xlo,
                                    float xhi, int& status) {
  Plotter_State& s = State();
  status = -1;
  if (k < 1 || k > Max_Excluded_Regions) return;
  const float low = info.excl_min[k - 1];
  const float high = info.excl_max[k - 1];
  const int n = std::min<int>(pattern.n_points, static_cast<int>(std::min(pattern.x.size(), pattern.y.size())));
  if (n < 1) return;
  // Refuses a reversed region, one outside the window and one beyond the data; the last two tests
  // rely on x ascending. xlo and xhi serve only for this overlap test, and the points copied below
  // are those of the whole region.
  if (low > high || low >= xhi || xlo >= high || low > pattern.x[n - 1] || pattern.x[0] > high) return;
  // Positions are 1-based here, so that 0 can mean that no point was found.
  int i1 = 0, i2 = 0;
  for (int i = 1; i <= n && i1 == 0; ++i) {
    const float x = pattern.x[i - 1];
    if (low <= x && x <= high) i1 = i;
  }
  for (int i = n; i >= 1 && i2 == 0; --i) {
    const float x = pattern.x[i - 1];
    if (low <= x && x <= high) i2 = i;
  }
  // At least two points are needed; a single one is refused and the old Region_X and Region_Y
  // stay.
  if (i1 == 0 || i2 - i1 + 1 <= 1) return;
  status = 0;
  // The end iterator is exclusive: i1 of 3 and i2 of 5 copy the indices 2, 3 and 4.
  s.Region_X.assign(pattern.x.begin() + (i1 - 1), pattern.x.begin() + i2);
  s.Region_Y.assign(pattern.y.begin() + (i1 - 1), pattern.y.begin() + i2);
}

bool Copy_First_Profile() {
  Plotter_State& s = State();
  const int n = s.nperfiles;
  // Slot n + 1 must still be within Max_Profiles, and there must be a profile 1 to copy.
  if (n < 1 || n >= Max_Profiles) return false;
  const std::size_t slot = n + 1;
  vistrell::Clear_Diffraction_Pattern(s.PAT[slot]);
  Clear_Prf_Profile(s.Prf_Profiles[slot]);
  Copy_Diffraction_Pattern(s.PAT[1], s.PAT[slot]);
  Copy_Prf_Profile(s.Prf_Profiles[1], s.Prf_Profiles[slot]);
  s.PAT[slot].title = Fit_Field(
      "Copy of " + std::string(quellix::strings::Trim_Blanks(Fit_Field(s.Prf_Profiles[1].file_name, 250))), 180);
  s.Prf_Profiles[slot].file_name = "<copy>";
  s.Prf_Profiles[slot].kind = "COPY";
  // The count is raised last, once the new slot is completely filled.
  s.nperfiles = n + 1;
  return true;
}

void Clear_Fitting_Profiles() {
  Plotter_State& s = State();
  // The loop needs the old count, so nperfiles is lowered after it. The flags return to neutral
  // values, a multiplier of 1 and a shift of 0, so that nothing of the old profile carries over to
  // the next user of the slot.
  for (int i = 2; i <= std::min(s.nperfiles, Max_Profiles); ++i) {
    const std::size_t k = i;
    vistrell::Clear_Diffraction_Pattern(s.PAT[k]);
    Clear_Prf_Profile(s.Prf_Profiles[k]);
    s.Profile_Shown[k] = 1;
    s.Profile_Has_Ycalc[k] = 0;
    s.Profile_Has_Background[k] = 0;
    s.YMult_Total[k] = 1.0f;
    s.XShift_Total[k] = 0.0f;
  }
  if (s.nperfiles > 1) s.nperfiles = 1;
  // An active profile that has just been removed must not stay selected.
  if (s.ProfilePRFactive > s.nperfiles) s.ProfilePRFactive = 0;
}

void Set_Up_Numor_Directory() {
  Plotter_State& s = State();
  if (s.Numor_Directory_Set) return;
  std::string directory = Working_Directory();
  // The conditional yields a new string in both cases, and binding it to a const reference keeps
  // it alive to the end of the function.
  const std::string& sep = s.Dir_Separator.empty() ? std::string("/") : s.Dir_Separator;
  if (directory.size() < sep.size() || directory.compare(directory.size() - sep.size(), sep.size(), sep) != 0)
    directory += sep;
  s.Numor_Directory = Fit_Field(directory, 512);
  s.Numor_Directory_Set = true;
}

int Peak_Fit_Kind() {
  const Plotter_State& s = State();
  // Case and surrounding blanks do not matter, so "2Theta " gives 1.
  const std::string v =
      quellix::strings::Make_Lower_Case(std::string(quellix::strings::Trim_Blanks(Fit_Field(s.PAT[1].scat_var, 20))));
  if (v == "2theta" || v == "distance") return 1;
  if (v == "tof") return 2;
  return 0;
}

bool Write_Last_Directory_File() {
  Plotter_State& s = State();
  // Last_Directory is updated in the state even if the file cannot be written afterwards.
  s.Last_Directory = Fit_Field(Working_Directory(), 512);
  const std::string& directory = s.OS_Code == "WIND" ? s.Suite_Directory : s.Settings_Directory;
  quellix::system::Checked_Ofstream out(Joined(directory, s.Dir_Separator, "vistrell.dir"), std::ios::trunc);
  if (!out) return false;
  out << std::string(quellix::strings::Trim_Blanks(s.Last_Directory)) << '\n';
  return static_cast<bool>(out);
}

void Read_Recent_File_List() {
  Plotter_State& s = State();
  std::ifstream in(Joined(s.Initial_Directory, s.Dir_Separator, s.Recent_List_File_Name));
  if (!in) return;
  std::string line;
  // A file with fewer than five lines leaves the remaining entries as they were.
  for (int k = 1; k <= 5 && std::getline(in, line); ++k) {
    // The line end of a file written on Windows and the padding, in either order.
    std::string entry = Fit_Field(line, 200);
    while (!entry.empty() && (entry.back() == '\r' || entry.back() == ' ')) entry.pop_back();
    s.Recent_Files[k] = entry;
  }
}

void Save_Recent_File_List() {
  Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(Joined(s.Initial_Directory, s.Dir_Separator, s.Recent_List_File_Name),
                                        std::ios::trunc);
  if (!out) return;
  // Trailing blanks only: a name that starts with blanks reads back as it was.
  for (int k = 1; k <= 5; ++k) out << Fit_Field(s.Recent_Files[k], 200) << '\n';
}

void Insert_Recent_File(std::string_view name_text) {
  Plotter_State& s = State();
  const std::string name(quellix::strings::Trim_Blanks(Fit_Field(name_text, 200)));
  auto& r = s.Recent_Files;
  // A name already in front changes nothing.
  if (quellix::strings::Trim_Blanks(r[1]) == name) return;
  int match = 0;
  for (int k = 2; k <= 5; ++k)
    if (quellix::strings::Trim_Blanks(r[k]) == name) match = k;
  if (match != 0) {
    // A known name trades places with the first entry and the others keep theirs: opening D in A B
    // C D E gives D B C A E.
    r[match] = r[1];
  } else {
    // Runs from the end so that each entry is copied before it is overwritten. A new F in A B C D
    // E gives F A B C D, and E is dropped.
    for (int k = 5; k >= 3; --k) r[k] = r[k - 1];
    r[2] = r[1];
  }
  r[1] = name;
}

}  // namespace vistrell
