// Exports of the shown profile and the background points file.
#include "pattern_exports.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "separated_fields.h"
#include "math/splines.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"
#include "system/paths.h"

namespace vistrell {

namespace qm = quellix::messages;
namespace sys = quellix::system;

namespace {

// The chosen name, with the extension when it has no point; false when cancelled or refused.
bool Chosen_File(std::string_view filter, std::string_view title, std::string_view extension,
                 std::string_view overwrite_title, std::string& name) {
  if (!Exports().choose_save || !Exports().choose_save(filter, title, name)) return false;
  name = std::string(quellix::strings::Trim_Line(name));
  if (name.empty()) return false;
  if (quellix::system::Extension_Point(name) == std::string::npos) name += extension;
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      qm::Ask_Yes_No("The file exist,\rDo you want overwrite it?", overwrite_title) != qm::Answer_Yes)
    return false;
  return true;
}

// The variable the profile's x holds: the space the plot converted it to (d, Q or s), else its
// own scattering variable.
// A value of the XY export in its field of four decimals, or with the few more that give it back
// to a millionth: a pattern normalised to a monitor of 1 has intensities and sigmas below the
// field's last decimal, which were written 0 (a sigma of 0 that a fit then weights without end).
std::string Kept_Real(float value, int width) {
  const std::string text = sys::Write_Fixed_Within_A_Millionth(value, width, 4);
  return !text.empty() && text.front() == ' ' ? text : Separated_Real(value, width, 4);
}

std::string Abscissa_Name(const Diffraction_Pattern& p) {
  const std::string xs(quellix::strings::Trim_Blanks(State().Xspace));
  if (xs == "d-space" || xs == "q-space" || xs == "s-space") return xs;
  return std::string(quellix::strings::Trim_Line(p.scat_var));
}

}  // namespace

Export_Dialogs& Exports() {
  static Export_Dialogs dialogs;
  return dialogs;
}

int Exported_Profile() {
  const Plotter_State& s = State();
  for (int k = 1; k <= s.nperfiles; ++k)
    if (s.Profile_Shown[k]) return k;
  return 0;
}

bool Write_Free_Format_Pattern(const std::string& path, int profile, std::string& error) {
  const Diffraction_Pattern& p = State().PAT[profile];
  const int n = p.n_points;
  if (n < 2 || static_cast<int>(p.x.size()) < n || static_cast<int>(p.y.size()) < n) {
    error = "Number of Points to Save was Wrong!";
    return false;
  }
  const float step = (p.x_max - p.x_min) / static_cast<float>(n - 1);
  std::vector<float> y2(n, 0.0f), values(n, 0.0f);
  quellix::math::Setup_Spline_Secant_Ends(p.x, p.y, n, y2);
  for (int j = 0; j < n; ++j)
    quellix::math::Interpolate_Spline(p.x, p.y, y2, n, p.x_min + static_cast<float>(j) * step, values[j]);
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write Free Format Pattern File!";
    return false;
  }
  float top = -std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::max();
  for (float v : values) top = std::max(top, v), bottom = std::min(bottom, v);
  const long long big = std::llround(top);
  const int decimals = big >= 0 && big <= 99 ? 4 : big >= 100 && big <= 999 ? 3 : big >= 1000 && big <= 9999 ? 2 : 1;
  // Eight columns hold the values below 10^5 with a blank before them; larger ones (or very
  // negative ones) get a wider field so that every value reads back.
  const double widest = std::max(std::fabs(static_cast<double>(top)), std::fabs(static_cast<double>(bottom))) +
                        0.5 * std::pow(10.0, -decimals);
  const int sign = bottom < 0 ? 1 : 0;
  int width = 8;
  while (width < 20 && widest >= std::pow(10.0, width - 2 - decimals - sign)) ++width;
  // Each value in its classic field, or with the few more decimals that give it back to a
  // millionth after a blank: the decimals follow the largest value, so that a pattern whose
  // largest intensity is below 0.00005 was written all 0, and a weak point of a strong one lost
  // its digits; a step of 0.0000125 in six decimals moved every point but the first.
  std::string line;
  for (const float v : {p.x_min, step, p.x_max}) {
    line.push_back(' ');
    line += sys::Write_Fixed_Within_A_Millionth(v, 14, 6);
  }
  out << std::string(quellix::strings::Trim_Right(line + "  " + std::string(quellix::strings::Trim_Line(p.title))))
      << '\n';
  for (int j = 0; j < n; j += 10) {
    line.clear();
    for (int k = j; k < std::min(n, j + 10); ++k)
      line += sys::Write_Fixed_Within_A_Millionth(values[k], width, decimals);
    out << line << '\n';
  }
  out.close();
  if (!out) {
    error = "Unable to write Free Format Pattern File!";
    return false;
  }
  return true;
}

bool Write_XYS_Pattern(const std::string& path, int profile, float xmin, float xmax, float a, float b,
                       std::string& error) {
  const Diffraction_Pattern& p = State().PAT[profile];
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write XY Pattern File!";
    return false;
  }
  const std::string var = Abscissa_Name(p);
  out << "XYDATA\n"
      << std::string(quellix::strings::Trim_Right("TITLE: " + std::string(quellix::strings::Trim_Line(p.title))))
      << '\n'
      << "! File saved from Vistrell-2006\n"
      << std::string(quellix::strings::Trim_Right("! File name: " + path)) << '\n'
      << std::string(quellix::strings::Trim_Right("! Scattering variable: " + var)) << '\n'
      << "! " << var << "     Intensity\n";
  const bool have_sigma = static_cast<int>(p.sigma.size()) >= p.n_points;
  for (int i = 0; i < p.n_points && i < static_cast<int>(p.x.size()); ++i) {
    const float x = p.x[i];
    if (!(xmin <= x && x <= xmax)) continue;
    // Variances are rooted; a sigma kept as a deviation is written as it is.
    const float s = have_sigma ? p.sigma[i] : 0.0f;
    const float sigma = p.sigma_is_variance ? std::sqrt(std::max(s, 0.0f)) : s;
    out << Kept_Real(x, 14) << "  " << Kept_Real(p.y[i] - (a * x + b), 16) << Kept_Real(sigma, 16) << '\n';
  }
  out.close();
  if (!out) {
    error = "Unable to write XY Pattern File!";
    return false;
  }
  return true;
}

bool Write_Background_Points(const std::string& path, std::string& error) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write background points data file!";
    return false;
  }
  out << "! Data file : " << std::string(quellix::strings::Trim_Line(s.Prf_Profiles[1].directory)) << s.Dir_Separator
      << std::string(quellix::strings::Trim_Line(s.Prf_Profiles[1].file_name)) << '\n'
      << "! Format    : " << std::string(quellix::strings::Trim_Line(s.PAT[1].format_tag)) << '\n'
      << "! Position      Background_value\n";
  const int n = std::clamp(s.N_Background_Points, 0, Max_List_Points);
  for (int i = 1; i <= n; ++i) {
    const Point_Entry& p = s.Bkg_Point_List[i];
    out << Separated_Real(p.x, 15, 5) << Separated_Real(p.y, 15, 5) << '\n';
  }
  out.close();
  return true;
}

void Export_Free_Format_Pattern() {
  std::string name, error;
  if (!Chosen_File("Free Pattern File Format (Instrm=0) (*.dat)|*.dat|", "Export Pattern File", ".dat",
                   "Overwrite DAT file?", name))
    return;
  const int k = Exported_Profile();
  if (k == 0) {
    qm::Show_Error_Box("No profile is shown: nothing to export");
    return;
  }
  if (!Write_Free_Format_Pattern(name, k, error)) qm::Show_Error_Box(error);
}

void Export_XYS_Pattern() {
  const int k = Exported_Profile();
  if (k == 0) {
    qm::Show_Error_Box("No profile is shown: nothing to export");
    return;
  }
  const Diffraction_Pattern& p = State().PAT[k];
  float xmin = p.x_min, xmax = p.x_max, a = 0.0f, b = 0.0f;
  if (!Exports().xys_settings || !Exports().xys_settings(xmin, xmax, a, b)) return;
  std::string name, error;
  if (!Chosen_File("XY Pattern File Format (*.xys)|*.xys|", "Export Pattern File", ".xys", "Overwrite XY file?", name))
    return;
  if (!Write_XYS_Pattern(name, k, xmin, xmax, a, b, error)) qm::Show_Error_Box(error);
}

void Save_Background_Points(bool& failed, std::string& message) {
  failed = true;
  if (State().N_Background_Points <= 0) {
    message = "No background points has been selected";
    return;
  }
  std::string name = "background.bgr";
  if (!Exports().choose_save ||
      !Exports().choose_save("Background points data file (*.bgr)|*.bgr|", "Save Background Points Data File", name) ||
      quellix::strings::Trim_Line(name).empty()) {
    message = "Cancelled";
    return;
  }
  name = std::string(quellix::strings::Trim_Line(name));
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      qm::Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write this file?") != qm::Answer_Yes) {
    message = "Cancelled";
    return;
  }
  std::string error;
  if (!Write_Background_Points(name, error)) {
    message = error;
    return;
  }
  failed = false;
  message = name;
}

}  // namespace vistrell
