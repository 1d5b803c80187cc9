// Detector calibration files of the powder instruments.
#include "instrument/calibration_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "instrument/numor_records.h"
#include "math/sorting.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/paths.h"

namespace quellix::instrument {

namespace {

using Lines = std::vector<std::string>;

// Fills lines with the file's text for the readers that look lines up by number or keyword. The
// carriage return goes first so that files with Windows line ends parse alike, then the line is
// cut to 512 characters. A file that can't be opened and one without lines both return false.
bool Load_Lines(const std::string& file_name, Lines& lines) {
  lines.clear();
  std::ifstream in(system::Native_Path(std::string(strings::Trim_Right(file_name))));
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 512) line.resize(512);
    lines.push_back(line);
  }
  return !lines.empty();
}

// Runs first in the four readers, so that nothing of an earlier calibration, error or success flag
// survives. Calibration_Read turns true again on a reader's last statement, which an early return
// skips.
void Start_Reader(Calibration_Detector_Type& calibration) {
  calibration = Calibration_Detector_Type{};
  Reset_Instrm_Data_Error();
  Calibration_Read = false;
}

// The starting values stand for whatever the file doesn't give: position 0, efficiency 1 and the
// active flag chosen by the caller. The product is taken in std::size_t because two ints could
// overflow.
void Allocate(Calibration_Detector_Type& c, const char* name, int n_det, int n_points, bool active) {
  c.name = name;
  c.n_det = n_det;
  c.n_points_det = n_points;
  c.pos_x.assign(n_det, 0.0f);
  c.effic.assign(static_cast<std::size_t>(n_det) * n_points, 1.0f);
  c.active.assign(static_cast<std::size_t>(n_det) * n_points, active ? 1 : 0);
}

// The numbers of a line, at most `capacity` of them (0 when a word is no number).
int Line_Numbers(std::string_view line, std::size_t capacity, std::vector<float>& reals) {
  // GETNUM fills reals and integers side by side; the integers are dropped here. The string error
  // flag is cleared before and after, so a bad line doesn't leave it set for later code. A return
  // of 0 matches no count the callers accept, so they treat it as a malformed line.
  reals.assign(capacity, 0.0f);
  std::vector<int> integers(capacity, 0);
  int count = 0;
  strings::Reset_String_Error();
  strings::GETNUM(line, reals, integers, count);
  if (strings::String_Error_Flag) {
    strings::Reset_String_Error();
    return 0;
  }
  return count;
}

// First line (from 0) containing the word, -1 when none.
int Find_Keyword(const Lines& lines, std::string_view word) {
  // The match is case-sensitive, may sit inside a longer word and takes in comment lines too, so a
  // heading that mentions the word earlier in the file wins over the section itself.
  for (std::size_t k = 0; k < lines.size(); ++k)
    if (lines[k].find(word) != std::string::npos) return static_cast<int>(k);
  return -1;
}

// A real taken as a whole number, false when it is none in the int range.
bool Whole(float v, int& n) {
  // The range test has to come before the cast, since converting a float outside the int range is
  // undefined. 3.0 gives 3, while 3.5 and NaN are refused and leave n untouched.
  if (!std::isfinite(v) || v < -2.0e9f || v > 2.0e9f || v != std::floor(v)) return false;
  n = static_cast<int>(v);
  return true;
}

// Must run after the efficiencies are stored. The negative value itself stays in effic, and an
// efficiency of exactly 0 leaves the point active.
void Mark_Negative_Inactive(Calibration_Detector_Type& c) {
  for (std::size_t i = 0; i < c.effic.size(); ++i)
    if (c.effic[i] < 0.0f) c.active[i] = 0;
}

// Emptying pos_x makes allocated() false, which tells the caller that no usable arrays remain. The
// name and the dimensions are kept.
void Fail_And_Release(Calibration_Detector_Type& c, const char* message) {
  c.pos_x.clear();
  c.effic.clear();
  c.active.clear();
  Set_Instrm_Data_Error(message);
}

}  // namespace

void Read_Calibration_File(const std::string& file_name, const std::string& instrument,
                           Calibration_Detector_Type& calibration) {
  calibration = Calibration_Detector_Type{};
  Reset_Instrm_Data_Error();
  std::string code(strings::Trim_Right(instrument));
  // The cast to unsigned char is needed because std::toupper is undefined for negative char
  // values.
  for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  if (code == "KA7") Read_Calibration_KA7(file_name, calibration);
  else if (code == "KC7") Read_Calibration_KC7(file_name, calibration);
  else if (code == "KD7") Read_Calibration_KD7(file_name, calibration);
  else if (code == "KL7") Read_Calibration_KL7(file_name, calibration);
  else
    Set_Instrm_Data_Error(" Problems reading Calibration File for " + std::string(strings::Trim_Right(instrument)) +
                          " Instrument");
}

// Positions are taken from the second line and efficiencies from the third; the first is not
// examined. After an error past the allocation the arrays stay in place, so success has to be
// judged by Calibration_Read and not by allocated().
void Read_Calibration_KA7(const std::string& file_name, Calibration_Detector_Type& c) {
  Start_Reader(c);
  Lines lines;
  if (!Load_Lines(file_name, lines)) {
    Set_Instrm_Data_Error(" Problems reading Calibration File for KA7 Instrument");
    return;
  }
  Allocate(c, "KA7", 25, 1, true);
  std::vector<float> values;
  // There is room for 26 numbers so that a line with one too many can be told from a line of
  // exactly 25.
  if (lines.size() < 2 || Line_Numbers(lines[1], 26, values) != 25) {
    Set_Instrm_Data_Error(" Problems reading Positions of Detectors for KA7 Instrument");
    return;
  }
  std::copy_n(values.begin(), 25, c.pos_x.begin());
  if (lines.size() < 3 || Line_Numbers(lines[2], 26, values) != 25) {
    Set_Instrm_Data_Error(" Problems reading Efficiency values for Detectors of KA7 Instrument");
    return;
  }
  std::copy_n(values.begin(), 25, c.effic.begin());
  Mark_Negative_Inactive(c);
  Calibration_Read = true;
}

// Reads three sections, each located by its keyword from the top of the file, so their order is
// free. Points start inactive and the zones switch them on; the efficiencies can later switch
// negative ones off again.
void Read_Calibration_KC7(const std::string& file_name, Calibration_Detector_Type& c) {
  Start_Reader(c);
  Lines lines;
  if (!Load_Lines(file_name, lines)) {
    Set_Instrm_Data_Error(" Problems reading Calibration File for KC7 Instrument");
    return;
  }
  constexpr int N = 128;
  Allocate(c, "KC7", N, N, false);
  std::vector<float> values;
  const char* angles_error = " Problems reading Angles positions for Detectors in KC7 Instrument";
  int k = Find_Keyword(lines, "angles");
  if (k < 0) return Fail_And_Release(c, angles_error);
  int stored = 0;
  for (++k; k < static_cast<int>(lines.size()) && stored < N; ++k) {
    const int n = Line_Numbers(lines[k], 6, values);
    // The test on stored + n comes before the copy, as a last line with too many angles would
    // write past the 128 positions.
    if (n < 1 || stored + n > N) return Fail_And_Release(c, angles_error);
    for (int i = 0; i < n; ++i) c.pos_x[stored++] = values[i];
  }
  const char* zones_error = " Problems reading active zones for Detectors in KC7 Instrument";
  k = Find_Keyword(lines, "zones");
  if (k < 0) return Fail_And_Release(c, " Problems reading Zones values for Detectors in KC7 Instrument");
  // One line of four numbers serves two neighbouring detectors: the first pair of bounds is for
  // detector d, the second for d + 1. If the file ends early, the remaining pairs stay inactive.
  for (int d = 0; d < N; d += 2) {
    ++k;
    if (k >= static_cast<int>(lines.size())) break;
    int z[4];
    if (Line_Numbers(lines[k], 6, values) != 4) return Fail_And_Release(c, zones_error);
    for (int i = 0; i < 4; ++i)
      if (!Whole(values[i], z[i])) return Fail_And_Release(c, zones_error);
    // These bounds keep both index ranges inside 1 to 128. For example, 140 and 250 as the second
    // pair give p from 257 - 250 = 7 to 257 - 140 = 117. A range whose start exceeds its end
    // activates nothing.
    if (z[0] < 1 || z[1] > 128 || z[2] < 129 || z[3] > 256) return Fail_And_Release(c, zones_error);
    for (int p = z[0]; p <= z[1]; ++p) c.set_active(p - 1, d, true);
    // The second detector of a pair counts its points 129 to 256 from its far end.
    if (d + 1 < N)
      for (int p = 257 - z[3]; p <= 257 - z[2]; ++p) c.set_active(p - 1, d + 1, true);
  }
  const char* effic_error = " Problems reading Efficiencies values for Detectors in KC7 Instrument";
  k = Find_Keyword(lines, "efficiencies");
  if (k < 0) return Fail_And_Release(c, effic_error);
  std::vector<float> buffer(N, 1.0f);
  int filled = 0, d = 0;
  for (++k; k < static_cast<int>(lines.size()) && d < N; ++k) {
    const int n = Line_Numbers(lines[k], 7, values);
    // A detector's 128 values come as 21 lines of six and one line of two, 21 * 6 + 2 = 128. The
    // line of two closes the detector, whatever has been filled so far. Room for 7 numbers exposes
    // an overlong line.
    if ((n != 6 && n != 2) || filled + n > N) return Fail_And_Release(c, effic_error);
    for (int i = 0; i < n; ++i) buffer[filled++] = values[i];
    if (n == 2) {
      // Odd detectors are stored mirrored, to agree with the reversed numbering of their zones:
      // point 0 takes buffer[127] and point 127 takes buffer[0].
      for (int p = 0; p < N; ++p) c.efficiency(p, d) = d % 2 == 0 ? buffer[p] : buffer[N - 1 - p];
      // Back to 1, so that a detector with fewer lines doesn't inherit values from the one before
      // it.
      std::fill(buffer.begin(), buffer.end(), 1.0f);
      filled = 0;
      ++d;
    }
  }
  Mark_Negative_Inactive(c);
  Calibration_Read = true;
}

void Read_Calibration_KD7(const std::string& file_name, Calibration_Detector_Type& c) {
  Start_Reader(c);
  Lines lines;
  if (!Load_Lines(file_name, lines)) {
    Set_Instrm_Data_Error(" Problems reading Calibration File for KD7 Instrument");
    return;
  }
  Allocate(c, "KD7", 9, 64, true);
  // Hands over the text of line k from its first non-blank character, at most 80 characters. It
  // returns false for blank lines and those starting with '#', which both sections pass over.
  auto data_line = [&](int k, std::string& text) {
    std::string_view line = lines[k];
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] == '#') return false;
    text = std::string(line.substr(first, 80));
    return true;
  };
  std::vector<float> values;
  std::string text;
  const char* angles_error = " Problems reading Angles positions for Detectors in KD7 Instrument";
  int k = Find_Keyword(lines, "angles");
  if (k < 0) return Fail_And_Release(c, angles_error);
  int stored = 0;
  // Located before the angles are read, because its line ends the angle section even when fewer
  // than nine angles were given.
  const int effic_line = Find_Keyword(lines, "effic");
  for (++k; k < static_cast<int>(lines.size()) && stored < 9; ++k) {
    if (k == effic_line) break;
    if (!data_line(k, text)) continue;
    // A line holds two numbers; the second is the angle. Positions are filled in the order of the
    // lines, and the first number is not used to place them.
    if (Line_Numbers(text, 6, values) != 2) return Fail_And_Release(c, angles_error);
    c.pos_x[stored++] = values[1];
  }
  const char* effic_error = " Problems reading Efficiencies values for Detectors in KD7 Instrument";
  if (effic_line < 0) return Fail_And_Release(c, effic_error);
  // Each line holds detector, point and efficiency, the two numbers counted from 1. A repeated
  // pair overwrites the earlier value, and points not listed keep efficiency 1 and stay active.
  for (k = effic_line + 1; k < static_cast<int>(lines.size()); ++k) {
    if (!data_line(k, text)) continue;
    int det = 0, point = 0;
    if (Line_Numbers(text, 6, values) != 3 || !Whole(values[0], det) || !Whole(values[1], point))
      return Fail_And_Release(c, effic_error);
    // Detector and point numbers outside the banks are not stored.
    if (det >= 1 && det <= 9 && point >= 1 && point <= 64) c.efficiency(point - 1, det - 1) = values[2];
  }
  Mark_Negative_Inactive(c);
  Calibration_Read = true;
}

void Read_Calibration_KL7(const std::string& file_name, Calibration_Detector_Type& c) {
  Start_Reader(c);
  const std::string name(strings::Trim_Right(file_name));
  std::ifstream in(system::Native_Path(name));
  if (!in) {
    Set_Instrm_Data_Error(" Problems reading Calibration File: " + name + ", for KL7 Instrument");
    return;
  }
  std::string first;
  std::getline(in, first);
  if (first.size() > 160) first.resize(160);
  const std::size_t open = first.find('(');
  const std::size_t close = first.find(')');
  int n_det = 0;
  // The cell count stands between the first '(' and the first ')' of the opening line. At least
  // one character must lie between them, and a ')' ahead of the '(' fails.
  bool ok = open != std::string::npos && close != std::string::npos && close > open + 1;
  if (ok) {
    const std::string inside = first.substr(open + 1, close - open - 1);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(inside.c_str(), &end, 10);
    while (end != nullptr && *end == ' ') ++end;
    // Blanks around the number are accepted, so "( 1600 )" gives 1600, but other trailing text is
    // not. The upper limit bounds the memory that the allocation below asks for.
    ok = end != nullptr && *end == '\0' && errno == 0 && v >= 1 && v <= 1000000;
    n_det = ok ? static_cast<int>(v) : 0;
  }
  if (!ok) {
    Set_Instrm_Data_Error(" Problem reading the number of points of the KL7 detector in calibration file: " + name);
    return;
  }
  Allocate(c, "KL7", n_det, 1, true);
  Calibration_Cell_Order.assign(n_det, 0);
  // Free-format values: blanks, commas and line ends separate them.
  auto next_value = [&](float& v) {
    std::string word;
    char ch;
    while (in.get(ch)) {
      if (ch == ' ' || ch == ',' || ch == '\n' || ch == '\r' || ch == '\t') {
        if (!word.empty()) break;
        continue;
      }
      word += ch;
    }
    if (word.empty()) return false;
    char* end = nullptr;
    v = std::strtof(word.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(v);
  };
  for (int i = 0; i < n_det; ++i) {
    if (!next_value(c.pos_x[i])) {
      Set_Instrm_Data_Error(" Problem reading cell positions of KL7 detector in calibration file: " + name);
      return;
    }
  }
  for (int i = 0; i < n_det; ++i) {
    if (!next_value(c.effic[i])) {
      Set_Instrm_Data_Error(" Problem reading efficiencies of KL7 detector in calibration file: " + name);
      return;
    }
  }
  std::vector<int> order;
  // Sorting comes after the efficiencies have been read, and its order goes to
  // Calibration_Cell_Order as cell numbers. Until then that array holds zeros.
  if (!math::SORT(c.pos_x, n_det, order)) {
    Set_Instrm_Data_Error(" Problem reading cell positions of KL7 detector in calibration file: " + name);
    return;
  }
  std::copy_n(order.begin(), n_det, Calibration_Cell_Order.begin());
  // The file holds the inverse efficiency; 0 or below marks a dead cell.
  for (int i = 0; i < n_det; ++i) {
    float& e = c.effic[i];
    // Testing for 0 first also avoids the division by zero. A stored 2.0 becomes an efficiency of
    // 0.5; a dead cell keeps the value read.
    if (e <= 0.0f) c.active[i] = 0;
    else e = 1.0f / e;
  }
  Calibration_Read = true;
}

}  // namespace quellix::instrument
