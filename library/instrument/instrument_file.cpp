// Reading the instrument description file.
#include "instrument/instrument_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "instrument/instrument_description.h"
#include "instrument/numor_records.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/paths.h"

namespace quellix::instrument {

namespace {

// Text beyond this column is dropped, so longer records have to be continued on further lines.
constexpr std::size_t Line_Length = 120;
// Limits the pixel count accepted from DIM_XY, and with it the memory for the efficiencies. The
// value is 33554432, so 8192 x 4096 just passes.
constexpr long long Max_Efficiency_Cells = 1ll << 25;

std::string Left(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(strings::Trim_Right(text.substr(first)));
}

// The whole word must be a number: "1.5mm" fails, as do "inf" and "nan", which strtof itself
// accepts. v is written even when the result is false.
bool Real_Of(const std::string& word, float& v) {
  char* end = nullptr;
  errno = 0;
  v = std::strtof(word.c_str(), &end);
  return end != word.c_str() && *end == '\0' && errno == 0 && std::isfinite(v);
}

bool Int_Of(const std::string& word, int& v) {
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(word.c_str(), &end, 10);
  // The explicit bounds matter where long is wider than int. "32.0" is refused because of its
  // trailing characters, and v keeps its value on failure.
  if (end == word.c_str() || *end != '\0' || errno != 0 || n < -2147483647L || n > 2147483647L) return false;
  v = static_cast<int>(n);
  return true;
}

// The first n reals of a value text.
bool Reals(std::string_view text, int n, float* out) {
  std::vector<std::string> words;
  strings::Append_Words_At(text, strings::Blanks_Commas_Tabs, words);
  // Surplus words are ignored, so a remark may follow the values: "1.54 angstroms" read for one
  // real gives 1.54.
  if (static_cast<int>(words.size()) < n) return false;
  for (int i = 0; i < n; ++i)
    if (!Real_Of(words[i], out[i])) return false;
  return true;
}

// One free-format record of n words from line k on (more lines as needed); k moves past it.
bool Record(const std::vector<std::string>& lines, std::size_t& k, int n, std::vector<std::string>& words) {
  words.clear();
  // Blank lines add no words and are passed over, but comment lines get no special treatment
  // inside a record.
  while (static_cast<int>(words.size()) < n) {
    if (k >= lines.size()) return false;
    strings::Append_Words_At(lines[k++], strings::Blanks_Commas_Tabs, words);
  }
  // Words left over on the last line are discarded, so the next record starts on a new line. With
  // n = 3 and a line of four words, the fourth is lost.
  words.resize(n);
  return true;
}

}  // namespace

// Walks the lines by keyword, collecting into a copy of the current instrument, and installs the
// copy once the last line has been read. Unknown keywords are skipped. Keywords that need further
// lines take them through Record, which advances the same index k.
void Read_Current_Instrm(const std::string& file_name) {
  const std::string name(strings::Trim_Right(file_name));
  std::ifstream in(system::Native_Path(name));
  if (name.empty() || !in) {
    Set_Instrm_Data_Error("Error opening the file: " + name);
    return;
  }
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Line_Length) line.resize(Line_Length);
    lines.push_back(line);
  }
  // The read fills a copy: a file that fails half-way changes nothing.
  Diffractometer_Type d = Current_Instrm;
  // These fields restart from defaults; the others keep the current instrument's values unless a
  // keyword replaces them.
  d.ang_limits = {};
  d.disp_limits = {};
  d.det_offset = {};
  d.e1 = {1, 0, 0};
  d.e2 = {0, 1, 0};
  d.e3 = {0, 0, 1};
  d.lambda_min = d.lambda_max = 0.5f;
  bool ub_seen = false, setting_seen = false, alphas_seen = false, wave_seen = false;
  // The motor counts start at 0 instead of the inherited ones, so this file must give NUM_ANG or
  // NUM_DISP before the matching limits. In the same way DIM_XY has to come before DET_ALPHAS to
  // set its grid.
  int n_ang = 0, n_disp = 0, grid_h = 32, grid_v = 32;
  float wave = 0.0f;
  Mat3f ub{};
  Mat3f setting{};
  auto fail = [&](const char* what) { Set_Instrm_Data_Error("Error in file: " + name + what); };
  std::vector<std::string> words;
  std::size_t k = 0;
  while (k < lines.size()) {
    // k moves on before the keyword is handled, so a record begins on the line below its keyword.
    const std::string text = Left(lines[k++]);
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    // The keyword ends at the first blank; a tab does not end it. Its case doesn't matter.
    const std::size_t blank = text.find(' ');
    std::string key = text.substr(0, blank);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string value =
        blank == std::string::npos ? std::string() : Left(std::string_view(text).substr(blank + 1));
    if (key == "INFO") {
      d.info = value.substr(0, 80);
    } else if (key == "NAME") {
      d.name = value.substr(0, 12);
    } else if (key == "GEOM") {
      // The geometry text after the code is cut to its 15 characters (not the whole value).
      const std::size_t b = value.find(' ');
      // "2 4C-Diff High-Chi" gives code 2 and geometry "4C-Diff High-Ch". A code without text
      // leaves the geometry empty.
      if (!Int_Of(value.substr(0, b), d.geom_code)) return fail(", reading the geometry");
      d.geom = b == std::string::npos ? std::string() : Left(std::string_view(value).substr(b + 1)).substr(0, 15);
    } else if (key == "BLFR") {
      d.bl_frame = value.substr(0, 6);
    } else if (key == "DIST_UNITS") {
      d.dist_units = value.substr(0, 4);
    } else if (key == "ANGL_UNITS") {
      d.angl_units = value.substr(0, 4);
    } else if (key == "DET_TYPE") {
      d.det_type = std::string(strings::Trim_Right(value.substr(0, 30)));
      d.ipsd = 2;
      // The search runs on the text already cut to 30 characters, so the number must fit within
      // them. "Cyl_rect ipsd 1" gives 1; without the lowercase word the type stays 2.
      const std::size_t p = d.det_type.find("ipsd");
      if (p != std::string::npos) {
        words.clear();
        strings::Append_Words_At(std::string_view(d.det_type).substr(p + 4), strings::Blanks_Commas_Tabs, words);
        if (words.empty() || !Int_Of(words[0], d.ipsd)) return fail(", reading the type of detector (ipsd)");
      }
    } else if (key == "DIST_DET") {
      if (!Reals(value, 1, &d.dist_sdetr)) return fail(", reading the distance sample-detector");
    } else if (key == "WAVE") {
      if (!Reals(value, 1, &d.lambda_min)) return fail(", reading the wavelength");
      // A single wavelength is a band of zero width. If both WAVE and WAVE_LIMITS appear, the
      // later one decides the band and the orientation's wavelength.
      d.lambda_max = d.lambda_min;
      wave = d.lambda_min;
      wave_seen = true;
    } else if (key == "WAVE_LIMITS") {
      // Limits of 0.8 and 4.0 give the orientation a wavelength of 2.4.
      float band[2];
      if (!Reals(value, 2, band)) return fail(", reading the wavelength limits");
      d.lambda_min = band[0];
      d.lambda_max = band[1];
      // The orientation's wavelength is the middle of the band.
      wave = 0.5f * (band[0] + band[1]);
      wave_seen = true;
    } else if (key == "DIM_XY") {
      words.clear();
      strings::Append_Words_At(value, strings::Blanks_Commas_Tabs, words);
      int h = 0, v = 0;
      // Negative counts enter the product as 0, and it is formed in long long because two large
      // ints would overflow.
      if (words.size() < 4 || !Real_Of(words[0], d.horiz_size) || !Real_Of(words[1], d.vert_size) ||
          !Int_Of(words[2], h) || !Int_Of(words[3], v) ||
          static_cast<long long>(std::max(h, 0)) * std::max(v, 0) > Max_Efficiency_Cells)
        return fail(", reading the dimensions of the detector");
      d.horiz_pxel = grid_h = h;
      d.vert_pxel = grid_v = v;
    } else if (key == "GAPS_DET") {
      float gaps[2];
      if (!Reals(value, 2, gaps)) return fail(", reading the gaps between anodes and between cathodes");
      d.anode_gap = gaps[0];
      d.cathode_gap = gaps[1];
    } else if (key == "UBMAT") {
      // Three records of three numbers, one per matrix row. The matrix is only kept here, since
      // SETTING and the wavelength may follow further down.
      for (int i = 0; i < 3; ++i) {
        if (!Record(lines, k, 3, words)) return fail(", reading the UB-matrix");
        for (int j = 0; j < 3; ++j)
          if (!Real_Of(words[j], ub[i][j])) return fail(", reading the UB-matrix");
      }
      ub_seen = true;
    } else if (key == "SETTING") {
      float v[9];
      if (!Reals(value, 9, v)) return fail(", reading the setting vectors");
      d.e1 = {v[0], v[1], v[2]};
      d.e2 = {v[3], v[4], v[5]};
      d.e3 = {v[6], v[7], v[8]};
      // The vectors become the columns of S: e1 = (0, 1, 0) puts a 1 in setting[1][0].
      for (int i = 0; i < 3; ++i) {
        setting[i][0] = d.e1[i];
        setting[i][1] = d.e2[i];
        setting[i][2] = d.e3[i];
      }
      setting_seen = true;
    } else if (key == "NUM_ANG" || key == "NUM_DISP") {
      words.clear();
      strings::Append_Words_At(value, strings::Blanks_Commas_Tabs, words);
      int n = 0;
      // An unreadable count is passed over without an error here; the count stays 0 and a later
      // limits keyword then reports it as missing. The upper limits are the sizes of the fixed
      // motor arrays.
      if (!words.empty() && Int_Of(words[0], n)) {
        if (key == "NUM_ANG") {
          if (n > Max_Angular_Motors) return fail(", Number of angular motors above 15!");
          d.number_ang = n_ang = n;
        } else {
          if (n > Max_Displacement_Motors) return fail(", Number of displacement motors above 10!");
          d.number_disp = n_disp = n;
        }
      }
    } else if (key == "ANG_LIMITS" || key == "DISP_LIMITS") {
      const bool angular = key == "ANG_LIMITS";
      const int count = angular ? n_ang : n_disp;
      if (count == 0)
        return fail(angular ? ", Number of angular motors missing!" : ", Number of displacement motors missing!");
      // One record per motor: name, minimum, maximum, offset. The name has to be a single word, as
      // a blank in it would shift the numbers.
      for (int m = 0; m < count; ++m) {
        float lo = 0, hi = 0, off = 0;
        if (!Record(lines, k, 4, words) || !Real_Of(words[1], lo) || !Real_Of(words[2], hi) || !Real_Of(words[3], off))
          return fail(angular ? ", reading the angular limits" : ", reading the displacement limits");
        if (angular) {
          d.ang_names[m] = words[0].substr(0, 12);
          d.ang_limits[m] = {lo, hi};
          d.ang_offsets[m] = off;
        } else {
          d.disp_names[m] = words[0].substr(0, 12);
          d.disp_limits[m] = {lo, hi};
          d.disp_offsets[m] = off;
        }
      }
    } else if (key == "DET_OFF") {
      if (!Reals(value, 3, d.det_offset.data())) return fail(", reading the detector offsets");
    } else if (key == "DET_ALPHAS") {
      const int h = std::max(grid_h, 0), v = std::max(grid_v, 0);
      d.alphas_horiz = h;
      d.alphas_vert = v;
      d.det_alphas.assign(static_cast<std::size_t>(h) * v, 0.0f);
      // Every detector row is a record of h words and so starts on a new line, though it may run
      // over several. Pixel i of row j goes to i + h * j, the layout of the detector image.
      for (int j = 0; j < v; ++j) {
        if (!Record(lines, k, h, words)) return fail(", reading the efficiency of 2D-detector");
        for (int i = 0; i < h; ++i)
          if (!Real_Of(words[i], d.det_alphas[i + h * j])) return fail(", reading the efficiency of 2D-detector");
      }
      alphas_seen = true;
    }
  }
  // Without efficiencies in the file, a geometry that doesn't contain "Laue" gets a grid of ones,
  // which leaves the counts unchanged when applied.
  if (!alphas_seen && d.geom.find("Laue") == std::string::npos) {
    d.alphas_horiz = std::max(grid_h, 0);
    d.alphas_vert = std::max(grid_v, 0);
    d.det_alphas.assign(static_cast<std::size_t>(d.alphas_horiz) * d.alphas_vert, 1.0f);
  }
  // No read error can occur from here on. The orientation is set afterwards, so a singular matrix
  // reports its error with the new instrument already installed.
  Current_Instrm = std::move(d);
  // Without UBMAT the former orientation stays as it is, even if the file gave a wavelength or a
  // setting.
  if (ub_seen) {
    // Without a wavelength in the file, the lower end of its band.
    const float w = wave_seen ? wave : Current_Instrm.lambda_min;
    if (setting_seen) Combine_UB_Setting_Matrices(w, ub, &setting);
    else Set_UB_Orientation(w, ub);
  }
  Current_Instrm_Set = true;
}

}  // namespace quellix::instrument
