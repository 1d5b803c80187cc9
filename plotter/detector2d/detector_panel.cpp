/*
 * Works on the one state that Detector_State() returns. The instrument choice fixes the detector
 * size, the directory listing fills the file tables, and the read uses those tables to fill
 * SXTAL_Numors and then releases them. Order matters: Read_Numor_Range refuses to run while
 * Pixels_Per_Frame is below 1, and the read-out takes its Miller indices from the orientation that
 * Set_Numor_Geometry passes on. The zoom functions write the view range into the plotter's own
 * state, where Surface_Zone_Of_Range picks it up. Image columns and rows, frames, grid points and
 * the file tables count from 1, while the numor records and their angle tables count from 0.
 */
#include "detector_panel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "diffractometer/area_detector.h"
#include "instrument/instrument_description.h"
#include "instrument/numor_paths.h"
#include "instrument/sxtal_numors.h"
#include "math/vector_matrix.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace vistrell::detector2d {

namespace qi = quellix::instrument;
namespace qd = quellix::diffractometer;
using quellix::system::Write_Format;

// An entry with size 0 leaves Pixels_Per_Frame at 0, so Read_Numor_Range refuses to read unless
// the size comes from the instrument description. KE7 and KE7new share one name, so
// Set_Numor_Geometry has to tell them apart by the detector size.
const std::array<Instrument_Entry, 9> Instrument_Entries = {{
    {"", "", 0, 0, false},
    {"*** Select Instrument ***", "", 0, 0, false},
    {"KC7", "KC7", 3200, 128, true},
    {"KE7", "KE7", 32, 32, true},
    {"KE7new", "KE7", 128, 128, true},
    {"KF7", "KF7", 32, 32, true},
    {"KJ7", "KJ7", 640, 256, true},
    {"KN7", "KN7", 0, 0, false},
    {"2D_MATRIX", "2DMatrix", 0, 0, false},
}};

namespace {

// The text read as an integer as a whole (blanks around allowed); false when it is not one.
bool Integer_Of(const std::string& text, int& value) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return false;
  const std::size_t e = text.find_last_not_of(' ');
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // std::from_chars does not accept a leading plus sign, so it is stepped over here: "+12" reads
  // as 12.
  if (*first == '+') ++first;
  const auto r = std::from_chars(first, last, value);
  // The parse must end at the last non-blank character, so a file name such as "1234.dat" is no
  // integer. By then value may already hold 1234, so callers must not use it when the result is
  // false.
  return r.ec == std::errc() && r.ptr == last;
}

}  // namespace

void Select_Instrument(int entry) {
  Detector2D_State& d = Detector_State();
  if (entry >= 1 && entry <= 8) {
    const Instrument_Entry& e = Instrument_Entries[entry];
    d.Instrm_Name = quellix::strings::Fit_Text(e.name, 12);
    d.Det_Columns = e.columns;
    d.Det_Rows = e.rows;
    d.Instrm_Geometry_Set = e.geometry;
  }
  // With Use_Instrm_Settings on, this call replaces the name, size and geometry flag just taken
  // from the entry.
  Allocate_Detector_Image();
}

void Allocate_Detector_Image() {
  Detector2D_State& d = Detector_State();
  if (d.Use_Instrm_Settings) {
    d.Det_Columns = qi::Current_Instrm.horiz_pxel;
    d.Det_Rows = qi::Current_Instrm.vert_pxel;
    d.Instrm_Name = quellix::strings::Fit_Text(qi::Current_Instrm.name.substr(0, 12), 12);
    d.Instrm_Geometry_Set = true;
  }
  // Read_Numor_Range tests this product before it reads. An entry of 640 by 256 gives 163840, and
  // a zero column or row count gives 0.
  d.Pixels_Per_Frame = d.Det_Columns * d.Det_Rows;
  d.Zoom_X_Min = 1.0f;
  d.Zoom_X_Max = static_cast<float>(d.Det_Columns);
  d.Zoom_Y_Min = 1.0f;
  d.Zoom_Y_Max = static_cast<float>(d.Det_Rows);
  // Without pixels the image and its axes keep their former contents; only the sizes and the zoom
  // limits change. Pixel i lies at coordinate i, which is why the read-out can round a position to
  // get its column or row.
  if (d.Det_Columns > 0 && d.Det_Rows > 0) {
    d.Image_X.Resize(d.Det_Columns, 0.0f);
    d.Image_Y.Resize(d.Det_Rows, 0.0f);
    for (int i = 1; i <= d.Det_Columns; ++i) d.Image_X[i] = static_cast<float>(i);
    for (int j = 1; j <= d.Det_Rows; ++j) d.Image_Y[j] = static_cast<float>(j);
    d.Image.Resize(d.Det_Columns, d.Det_Rows);
  }
}

Numor_Listing List_Numor_Files(bool keep_range) {
  Detector2D_State& d = Detector_State();
  Numor_Listing out;
  const std::string dir(quellix::strings::Trim_Right(qi::Instrm_Data_Directory));
  if (dir.empty()) return out;
  std::error_code ec;
  // The working directory of the whole process changes here, so relative paths used afterwards
  // resolve against the data directory. If it cannot be entered, listed stays false and the file
  // tables are untouched.
  std::filesystem::current_path(dir, ec);
  if (ec) return out;
  out.listed = true;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // Each entry has its own error code, so one whose type cannot be determined is skipped without
    // disturbing the code the iterator was opened with.
    std::error_code fe;
    if (entry.is_regular_file(fe)) names.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no particular order, and the middle file chosen below depends on
  // it. The sort is by text, so "999" comes after "1000".
  std::sort(names.begin(), names.end());
  if (names.empty()) {
    out.initial = out.final = 0;
    return out;
  }
  d.N_Dir_Files = static_cast<int>(names.size());
  d.Dir_File_Names.Resize(d.N_Dir_Files);
  d.Dir_File_Numbers.Resize(d.N_Dir_Files);
  int smallest = std::numeric_limits<int>::max(), largest = std::numeric_limits<int>::min();
  bool any_positive = false;
  int i = 0;
  for (const std::string& name : names) {
    // A name that is not a whole number is kept in the tables with -1, so names and numbers stay
    // in step. Read_Numor_Range later passes over it because it takes positive numbers only.
    int n = -1;
    if (!Integer_Of(name, n)) n = -1;
    ++i;
    d.Dir_File_Names[i] = name.substr(0, 60);
    d.Dir_File_Numbers[i] = n;
    if (n > 0) smallest = std::min(smallest, n), any_positive = true;
    largest = std::max(largest, n);
  }
  out.initial = smallest;
  out.final = largest;
  out.range_enabled = any_positive;
  if (!keep_range) {
    out.range_set = true;
    out.from = smallest;
    // The middle file of the listing; entry 1 when the listing holds one file.
    const int middle = std::max(d.N_Dir_Files / 2, 1);
    // The upper end goes by position in the listing, not by value: five files 100 to 104 give 5 /
    // 2 = 2, the second file, so the range is 100 to 101.
    out.to = d.Dir_File_Numbers[middle];
  }
  return out;
}

Read_Result Read_Numor_Range(bool& numor_data_loaded, const std::function<void(int)>& progress) {
  Detector2D_State& d = Detector_State();
  Read_Result result;
  numor_data_loaded = false;
  // The difference is taken in long long because two int limits far apart could overflow int.
  // Limits 100 and 104 give 5; a reversed pair gives less than 1 and is refused.
  const long long n = static_cast<long long>(d.Numor_Last) - d.Numor_First + 1;
  if (n < 1) {
    result.status = -1;
    result.message = "No Numors for allocating are present!!!";
    return result;
  }
  if (d.Pixels_Per_Frame < 1) {
    result.status = -1;
    result.message = "Pixels by Frame is zero!!!";
    return result;
  }
  // A second Read lists the directory again: the last read released its listing.
  if (d.N_Dir_Files < 1) List_Numor_Files(true);
  // Holds positions in the listing, not numors, since the file name is needed for the read. Numors
  // in the range that have no file are simply absent, so a wide range costs no more than its
  // matching files.
  std::vector<int> files;
  for (int i = 1; i <= d.N_Dir_Files && i <= d.Dir_File_Numbers.Last(); ++i) {
    const int num = d.Dir_File_Numbers[i];
    if (num > 0 && d.Numor_First <= num && num <= d.Numor_Last) files.push_back(i);
  }
  d.Numors_Read = false;
  const int count = static_cast<int>(files.size());
  d.N_Numors = count;
  const int zero = 0;
  qi::Allocate_SXTAL_Numors(count, &zero, &zero, &zero, d.SXTAL_Numors);
  if (quellix::strings::Trim_Right(d.Instrm_Name) == "KC7")
    qi::Allocate_Powder_Numors(0, &zero, &zero, &zero, d.Powder_Numors);
  result.progress_shown = true;
  // The error flag is shared by the whole library and tested after each file. One left over from
  // earlier work would stop the loop at its first file.
  qi::Reset_Instrm_Data_Error();
  const std::string dir(quellix::strings::Trim_Right(qi::Instrm_Data_Directory));
  int k = 0;
  bool failed = false;
  for (int i : files) {
    const std::string path = dir + std::string(quellix::strings::Trim_Right(d.Dir_File_Names[i]));
    qi::Read_SXTAL_Numor(path, std::string(quellix::strings::Trim_Right(d.Instrm_Name)), d.SXTAL_Numors[k]);
    // Raised before the error test, so the file that fails is counted too: a failure at the third
    // of five files leaves N_Numors and files_read at 3, with status 1.
    ++k;
    if (progress) progress(k);
    if (qi::Err_Instrm_Data) {
      failed = true;
      result.status = 1;
      result.message = qi::Err_Instrm_Data_Mess;
      break;
    }
  }
  if (!failed) d.Numors_Read = true;
  d.N_Numors = k;
  // When no file matches, the loop does not run: the read still counts as loaded, with no numors
  // and Current_Numor 0.
  d.Current_Numor = k >= 1 ? d.SXTAL_Numors[0].numor : 0;
  numor_data_loaded = !failed;
  result.files_read = k;
  // Releases the listing. The zero count is what makes the next read list the directory again, so
  // the count and both tables must be cleared together.
  d.N_Dir_Files = 0;
  d.Dir_File_Names = {};
  d.Dir_File_Numbers = {};
  return result;
}

bool Search_Year_Cycle(int year_entry, int cycle_entry, int& year, int& cycle) {
  const Detector2D_State& d = Detector_State();
  year = -1;
  cycle = -1;
  if (year_entry > 1 && year_entry < static_cast<int>(d.Year_List.size())) {
    const std::string& text = d.Year_List[year_entry];
    int y = 0;
    // Only the last two digits count: "2015" gives 15. Text that is not a number gives 0 rather
    // than -1, so it is refused below instead of passing as no year chosen.
    year = Integer_Of(text.size() >= 2 ? text.substr(text.size() - 2) : text, y) ? y : 0;
  }
  if (cycle_entry >= 1 && cycle_entry <= 7) cycle = cycle_entry;
  // Both absent is a valid search without limits; just one of the two is refused by the line
  // below.
  if (year == -1 && cycle == -1) return true;
  return year > 0 && cycle >= 1;
}

std::string Numor_Path_Directory(const std::string& path) {
  const char native = static_cast<char>(std::filesystem::path::preferred_separator);
  const std::size_t cut = path.find_last_of(std::string("/") + native);
  // The separator stays on the result, so a file name can be appended directly: "/data/1234" gives
  // "/data/".
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

namespace {

std::array<float, 4> Frame_Angles(const qi::SXTAL_Numor_Type& num, int frame) {
  // Header order phi, chi, omega, 2-theta; shown as 2-theta, omega, chi, phi.
  float phi = num.angles[0], chi = num.angles[1], omega = num.angles[2], gamma = num.angles[3];
  const auto& t = num.tmc_angles;
  // Frames count from 1 and table columns from 0. A frame outside the table keeps the header
  // angles for all four values.
  const int f = frame - 1;
  if (f >= 0 && f < t.cols) {
    // The scan type decides which angles move; the others stay at their header values. The row
    // tests keep the access inside a table with fewer rows than the scan type needs.
    if (num.scan_type == "omega" && t.rows >= 4) omega = t(3, f);
    else if (num.scan_type == "phi" && t.rows >= 4) phi = t(3, f);
    else if (num.scan_type == "q-scan" && t.rows >= 7) gamma = t(3, f), omega = t(4, f), chi = t(5, f), phi = t(6, f);
  }
  return {gamma, omega, chi, phi};
}

}  // namespace

std::string Frame_Angles_Text(const qi::SXTAL_Numor_Type& num, int frame) {
  const auto a = Frame_Angles(num, frame);
  return Write_Format("(4f12.4)", a[0], a[1], a[2], a[3]);
}

std::string Reflection_Text(const qi::SXTAL_Numor_Type& num) {
  if (num.scan_type == "q-scan") {
    const auto& s = num.hkl_min;
    const auto& e = num.hkl_max;
    return Write_Format("(a,3f5.1,a,3f5.1,a)", " => Q-scan: (", s[0], s[1], s[2], ") --> (", e[0], e[1], e[2], ")");
  }
  const auto& r = num.hkl_min;
  // Clamping comes first because the result of lround must fit an int. Halves round away from
  // zero, so -1.5 is shown as -2.
  auto nint = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e8f, 1.0e8f))); };
  return Write_Format("(a,3i4,a)", " ===> hkl: (", nint(r[0]), nint(r[1]), nint(r[2]), ")");
}

std::string Frame_Contour_Title() {
  const Detector2D_State& d = Detector_State();
  if (d.Reciprocal_Mode) {
    // View_L is tested before View_K, and H is what remains. The read-out and the axis titles use
    // the same precedence, so a change here must be made there as well.
    const char axis = d.View_L ? 'L' : (d.View_K ? 'K' : 'H');
    if (d.Projection_On) return std::string("Reciprocal Space contour plot projection along ") + axis + ":";
    const Grid_Axis& g = d.View_L ? d.Grid_L : (d.View_K ? d.Grid_K : d.Grid_H);
    const int f = d.Current_Frame;
    // Element 0 of a grid is unused, so the valid cuts are 1 to size() - 1; any other frame shows
    // 0.
    const float v = (f >= 1 && f < static_cast<int>(g.size())) ? g[f] : 0.0f;
    return std::string("Reciprocal Space contour plot cut at q") + axis + ":" + Write_Format("(f8.3)", v);
  }
  if (d.Projection_On) return "2D contour plot of projection for all frames";
  const qi::SXTAL_Numor_Type* num = Shown_Numor();
  const int numor = num != nullptr ? num->numor : 0;
  return Write_Format("(a,i7,a,i3)", "2D contour plot, Numor: ", numor, "  Frame: ", d.Current_Frame);
}

void Set_Numor_Geometry(const qi::SXTAL_Numor_Type& num) {
  const Detector2D_State& d = Detector_State();
  if (!d.Instrm_Geometry_Set) return;
  quellix::Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ub[i][j] = d.User_UB_Given ? d.User_UB[i][j] : num.ub[i][j];
  const quellix::Mat3f& s = qi::Current_Orientation.setting;
  // A setting matrix of all zeros means that none was given. It is then passed as a null pointer,
  // since combining with a zero matrix would wipe out the UB.
  bool has_setting = false;
  for (const auto& row : s)
    for (float v : row) has_setting = has_setting || v != 0.0f;
  qi::Combine_UB_Setting_Matrices(num.wavelength, ub, has_setting ? &s : nullptr);
  if (d.Use_Instrm_Settings) {
    qd::Set_Diffractometer_Settings();
    return;
  }
  const std::string name(quellix::strings::Trim_Right(d.Instrm_Name));
  // These values describe a 32 by 32 detector and stay in force for a name that no branch below
  // changes.
  float dist = 488.0f, w = 2.0f, h = 2.0f;
  int nc = 32, nr = 32, code = 2;
  if (name == "ke7" || name == "KE7" || name == "kf7" || name == "KF7") {
    // The KE7 entry of the list with its 128-pixel detector keeps the name "KE7".
    if (name == "KE7" && d.Det_Columns == 128 && d.Det_Rows == 128) w = 1.0f, h = 1.0f, nc = 128, nr = 128;
  } else if (name == "ke7new" || name == "KE7NEW" || name == "KE7new") {
    w = 1.0f, h = 1.0f, nc = 128, nr = 128;
  } else if (name == "kj7" || name == "KJ7") {
    dist = 760.0f, w = 2.5f, h = 1.56f, nc = 640, nr = 256, code = 3;
  }
  qd::Set_Diffractometer_Settings(&dist, &w, &h, &nc, &nr, &code);
}

std::string UB_Matrix_Text(const std::array<std::array<float, 3>, 3>& ub, const std::string& separator) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text += separator;
    text += Write_Format("(3f10.6)", ub[i][0], ub[i][1], ub[i][2]);
  }
  // Each row takes 30 characters, so the text is 92 long with a one-character separator; the cut
  // only matters for very long separators.
  return text.substr(0, 256);
}

bool Read_UB_Matrix_Text(const std::string& text, const std::string& separator,
                         std::array<std::array<float, 3>, 3>& ub) {
  const std::size_t first = text.find(separator);
  const std::size_t last = text.rfind(separator);
  // Two different separator positions are needed to make three rows; text with one separator or
  // none is refused.
  if (separator.empty() || first == std::string::npos || first == last) return false;
  const std::string rows[3] = {text.substr(0, first),
                               text.substr(first + separator.size(), last - first - separator.size()),
                               text.substr(last + separator.size())};
  std::array<std::array<float, 3>, 3> read{};
  for (int i = 0; i < 3; ++i) {
    if (rows[i].find_first_not_of(" \t\r,") == std::string::npos) return false;
    // NaN marks a value as not yet read. If the reader leaves one unassigned, as a short row may,
    // the finite test below refuses the row instead of accepting a stale number.
    float a = std::numeric_limits<float>::quiet_NaN(), b = a, c = a;
    if (quellix::system::Read_List(rows[i], a, b, c) != 0) return false;
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) return false;
    read[i] = {a, b, c};
  }
  // The rows are gathered in a local matrix first, so a bad third row cannot leave ub half
  // replaced.
  ub = read;
  return true;
}

void Compute_Zoom_Range(float x0, float y0, float x1, float y1) {
  const Detector2D_State& d = Detector_State();
  Plotter_State& s = State();
  const float y_low = std::min(y0, y1), y_high = std::max(y0, y1);
  // Only the horizontal movement decides: a purely vertical drag counts as a click and gives the
  // drawn limits back.
  if (std::fabs(x1 - x0) <= 0.02f) {
    s.X_Plot_Min = s.X_Units_Min, s.X_Plot_Max = s.X_Units_Max;
    s.Y_Plot_Min = s.Y_Units_Min, s.Y_Plot_Max = s.Y_Units_Max;
    return;
  }
  // The smaller end becomes the minimum whichever way the mouse moved: a drag from x 200 to 50
  // gives 50 to 200, cut to the drawn limits.
  s.X_Plot_Min = std::max(s.X_Units_Min, std::min(x0, x1));
  s.X_Plot_Max = std::min(s.X_Units_Max, std::max(x0, x1));
  if (!d.Reciprocal_Mode) {
    s.Y_Plot_Min = std::max(1.0f, y_low);
    s.Y_Plot_Max = std::min(static_cast<float>(d.Det_Rows), y_high);
  } else {
    const Grid_Axis& g = View_Y_Grid();
    // A grid holds at least one point only when its size exceeds 1, because element 0 is unused;
    // an empty grid gives the limits 0 and 0.
    const float first = g.size() > 1 ? g[1] : 0.0f, last = g.size() > 1 ? g[g.Last()] : 0.0f;
    s.Y_Plot_Min = std::max(first, y_low);
    s.Y_Plot_Max = std::min(last, y_high);
  }
}

void Reset_Zoom_Range() {
  const Detector2D_State& d = Detector_State();
  Plotter_State& s = State();
  if (!d.Reciprocal_Mode) {
    s.X_Plot_Min = 1.0f, s.X_Plot_Max = static_cast<float>(d.Det_Columns);
    s.Y_Plot_Min = 1.0f, s.Y_Plot_Max = static_cast<float>(d.Det_Rows);
    return;
  }
  const Grid_Axis& gx = View_X_Grid();
  const Grid_Axis& gy = View_Y_Grid();
  s.X_Plot_Min = gx.size() > 1 ? gx[1] : 0.0f, s.X_Plot_Max = gx.size() > 1 ? gx[gx.Last()] : 0.0f;
  s.Y_Plot_Min = gy.size() > 1 ? gy[1] : 0.0f, s.Y_Plot_Max = gy.size() > 1 ? gy[gy.Last()] : 0.0f;
}

namespace {

// Index (from 1) of the grid point at or below the position, as the read-out takes it.
int Grid_Index(const Grid_Axis& g, float v) {
  // An empty grid gives 0, which is no valid index: the read-out shows nothing for it, and
  // Zone_Of_Limits ends with an empty zone.
  if (g.size() < 2) return 0;
  // The search sees the points alone, without the unused element 0, so its result is shifted by 1
  // to become an index into g.
  const std::span<const float> axis(g.data() + 1, g.size() - 1);
  return quellix::math::Locate_In_Sorted_Array_Whole(axis, v) + 1;
}

}  // namespace

std::array<std::string, 5> Readout_Texts(float x, float y, const std::string& previous) {
  const Detector2D_State& d = Detector_State();
  // The texts start as single blanks, so an early return clears what the status fields showed
  // before.
  std::array<std::string, 5> parts = {"", " ", " ", " ", " "};
  if (!Point_In_Drawn_Limits(x, y)) return parts;
  // In this mode x is the frame number and y the intensity itself, so the image is not consulted.
  if (d.View_Mode == 1) {
    parts[1] = " Numor= " + std::string(quellix::strings::Trim_Right(Write_Format("(i8)", d.Current_Numor)));
    parts[2] = " Frame= " + std::string(quellix::strings::Trim_Right(
                                Write_Format("(i4)", static_cast<int>(std::lround(std::clamp(x, -1.0e6f, 1.0e6f))))));
    parts[3] = " Int= " + std::string(quellix::strings::Trim_Right(Write_Format("(f10.2)", y)));
    parts[4] = " ";
    return parts;
  }
  int c = 0, r = 0;
  if (!d.Reciprocal_Mode) {
    c = static_cast<int>(std::lround(std::clamp(x, -1.0e6f, 1.0e6f)));
    r = static_cast<int>(std::lround(std::clamp(y, -1.0e6f, 1.0e6f)));
  } else {
    c = Grid_Index(View_X_Grid(), x);
    r = Grid_Index(View_Y_Grid(), y);
  }
  // A cursor on no element of the image (the drawn limits may reach half a pixel past it).
  if (c < 1 || r < 1 || c > d.Image.n1 || r > d.Image.n2) return parts;
  parts[3] = " X= " + std::string(quellix::strings::Trim_Right(Write_Format("(f10.4)", x)));
  parts[4] = " Y= " + std::string(quellix::strings::Trim_Right(Write_Format("(f10.4)", y)));
  parts[2] = " Int= " + std::string(quellix::strings::Trim_Right(Write_Format("(f10.2)", d.Image(c, r))));
  parts[1] = previous;
  if (d.Instrm_Geometry_Set) {
    std::array<float, 3> hkl{};
    bool have = false;
    if (!d.Reciprocal_Mode) {
      if (const qi::SXTAL_Numor_Type* num = Shown_Numor()) {
        // The row goes before the column here, while d.Image takes the column first.
        const quellix::Vec3f z = qd::Get_Frame_Angles(r, c, d.Current_Frame, *num);
        const quellix::Mat3f& m = qi::Current_Orientation.ub_inv;
        // Multiplies the vector of this pixel by the inverse UB matrix, which gives real-valued h,
        // k and l. The matrix must belong to the shown numor, so its geometry has to be set
        // beforehand.
        for (int i = 0; i < 3; ++i) hkl[i] = m[i][0] * z[0] + m[i][1] * z[1] + m[i][2] * z[2];
        have = true;
      }
    } else {
      const Grid_Axis& g = d.View_L ? d.Grid_L : (d.View_K ? d.Grid_K : d.Grid_H);
      const int f = d.Current_Frame;
      if (f >= 1 && f < static_cast<int>(g.size())) {
        // The cut supplies the index that is constant in the plane, and x and y supply the other
        // two in h, k, l order. In the K view, x 1.5, y 2 and a cut at 0 give (1.5, 0, 2).
        const float cut = g[f];
        hkl = d.View_L ? std::array<float, 3>{x, y, cut}
                       : (d.View_K ? std::array<float, 3>{x, cut, y} : std::array<float, 3>{cut, x, y});
        have = true;
      }
    }
    if (have)
      parts[1] = std::string(
          quellix::strings::Trim_Right(Write_Format("(a,3f10.3)", " Last (h,k,l)-real :", hkl[0], hkl[1], hkl[2])));
  }
  return parts;
}

Image_Zone Zone_Of_Limits(float x1, float x2, float y1, float y2) {
  const Detector2D_State& d = Detector_State();
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  Image_Zone z;
  const int nc = d.Image.n1, nr = d.Image.n2;
  if (!d.Reciprocal_Mode) {
    auto nint = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e8f, 1.0e8f))); };
    z.ix1 = nint(x1), z.ix2 = nint(x2), z.iy1 = nint(y1), z.iy2 = nint(y2);
  } else {
    z.ix1 = Grid_Index(View_X_Grid(), x1), z.ix2 = Grid_Index(View_X_Grid(), x2);
    z.iy1 = Grid_Index(View_Y_Grid(), y1), z.iy2 = Grid_Index(View_Y_Grid(), y2);
  }
  // The low ends are raised and the high ends lowered, never the reverse, so a zone wholly outside
  // becomes empty instead of sticking to the edge: columns 700 to 800 of 640 end as 700 to 640.
  z.ix1 = std::max(z.ix1, 1), z.iy1 = std::max(z.iy1, 1);
  z.ix2 = std::min(z.ix2, nc), z.iy2 = std::min(z.iy2, nr);
  return z;
}

std::array<float, 2> Block_Z_Range(const Image_Zone& zone) {
  const Detector2D_State& d = Detector_State();
  // The search below would return infinite limits for an empty zone, so a plain unit range is
  // given instead.
  if (zone.empty()) return {0.0f, 1.0f};
  float lo = std::numeric_limits<float>::infinity(), hi = -lo;
  for (int r = zone.iy1; r <= zone.iy2; ++r)
    for (int c = zone.ix1; c <= zone.ix2; ++c) lo = std::min(lo, d.Image(c, r)), hi = std::max(hi, d.Image(c, r));
  // A block with the single value 7 gets the range 7 to 8, so scaling by hi - lo does not divide
  // by zero.
  if (!(hi > lo)) hi = lo + 1.0f;
  return {lo, hi};
}

std::string X_Axis_Title() {
  const Detector2D_State& d = Detector_State();
  if (!d.Reciprocal_Mode) return "X-Horizontal PIXEL";
  // The L and K views both have H along x, and the H view has K; this must agree with the index
  // order used in Readout_Texts.
  return (d.View_L || d.View_K) ? " H-(r.l.u.)" : " K-(r.l.u.)";
}

std::string Y_Axis_Title() {
  const Detector2D_State& d = Detector_State();
  if (!d.Reciprocal_Mode) return "Y-Vertical PIXEL";
  return d.View_L ? " K-(r.l.u.)" : " L-(r.l.u.)";
}

Surface_Zone Surface_Zone_Of_Range() {
  const Detector2D_State& d = Detector_State();
  const Plotter_State& s = State();
  auto nint = [](float v) { return static_cast<int>(std::lround(std::clamp(v, -1.0e8f, 1.0e8f))); };
  Surface_Zone z;
  // Limits are rounded to the nearest element and then cut to the image: 0.6 to 20.4 gives 1 to
  // 20. A range off the image gives inverted limits, which too_small() reports.
  z.ix1 = std::max(1, nint(s.X_Plot_Min));
  z.ix2 = std::min(nint(s.X_Plot_Max), d.Image.n1);
  z.iy1 = std::max(1, nint(s.Y_Plot_Min));
  z.iy2 = std::min(nint(s.Y_Plot_Max), d.Image.n2);
  return z;
}

float Surface_Start_Distance() {
  const Detector2D_State& d = Detector_State();
  // The search starts at 0, so an image without positive values gets the minimum of 10. A largest
  // value of 2 also gives 10, and 100 gives 300.
  float top = 0.0f;
  for (float v : d.Image.values) top = std::max(top, v);
  return std::max(3.0f * top, 10.0f);
}

float Surface_Distance_Step(float distance, int button) {
  // The limit applies to the result, so a step may be shorter than 5: from 12 it goes to 10. Any
  // other button code returns the distance unchanged.
  if (button == 4) return std::max(distance - 5.0f, 10.0f);
  if (button == 5) return std::min(distance + 5.0f, 500.0f);
  return distance;
}

// A drag across the full width turns the surface by 180 degrees, so 720 pixels give 0.25 degrees
// each. A width of 0 gives no rotation rather than a division by zero.
float Surface_Angle_Factor(int width_pixels) { return width_pixels > 0 ? 180.0f / width_pixels : 0.0f; }

}  // namespace vistrell::detector2d
