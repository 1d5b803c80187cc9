// The resolution-file reader of the peak-fitting dialogs.
#include "irf_reader.h"

#include <cctype>
#include <fstream>
#include <vector>

#include "messages/message_boxes.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/paths.h"

namespace vistrell {

namespace {

// Reads a resolution file line by line into the shared record Fit_IRF. Read_Irf_File resets the
// record, takes the title from the first line, then hands each later line to the branch of its
// keyword, or to Read_Numbers_Line when no keyword matches. The title has to be read first,
// because the resolution kind found in it decides how many values a D2TOF line must hold. Values
// and First_Word pick the arguments out of a line by 1-based column.
std::string Left(std::string_view s) {
  const std::size_t b = s.find_first_not_of(" \t");
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// Free-format reals of the line from column (1-based) on: exactly `count` of them wanted.
bool Values(const std::string& line, std::size_t column, std::size_t count, float* out) {
  // Column is 1-based, so column 5 of "WAVE 1.54 1.54 0" is the blank after the keyword. A line
  // that ends before the column has no values at all.
  if (line.size() < column) return false;
  std::string text = line.substr(column - 1);
  for (char& c : text)
    if (c == ',' || c == '\t') c = ' ';
  std::vector<float> reals(32);
  std::vector<int> ints(32);
  int n = 0;
  // Only the leading numbers count; words after them end the list.
  std::string numbers;
  std::size_t pos = 0, taken = 0;
  // Collects the first count words only, so a remark after the wanted values does no harm. With
  // count 3, "0.1 0.2 0.3 note" passes on "0.1 0.2 0.3 ".
  while (taken < count) {
    const std::size_t b = text.find_first_not_of(' ', pos);
    if (b == std::string::npos) break;
    const std::size_t e = std::min(text.find(' ', b), text.size());
    numbers += text.substr(b, e - b) + " ";
    pos = e;
    ++taken;
  }
  if (taken < count) return false;
  quellix::strings::GETNUM(numbers, reals, ints, n);
  // A word among those taken that does not yield exactly one number makes the counts differ. out
  // is written after this test only, so a refused line leaves the caller's array as it was.
  if (n != static_cast<int>(count)) return false;
  for (std::size_t k = 0; k < count; ++k) out[k] = reals[k];
  return true;
}

std::string First_Word(const std::string& line, std::size_t column) {
  // Empty result for a short line or one with nothing but separators; callers take that as a
  // missing word.
  if (line.size() < column) return {};
  const std::string text = line.substr(column - 1);
  const std::size_t b = text.find_first_not_of(" ,\t");
  if (b == std::string::npos) return {};
  const std::size_t e = std::min(text.find_first_of(" ,\t", b), text.size());
  return text.substr(b, e - b);
}

}  // namespace

namespace {

// The kind of resolution function a title gives after the word "ireso".
void Read_Resolution_Kind(const std::string& line, IRF_Fit_Type& r) {
  // The search is case-sensitive and runs on the title as stored. The word holding "ireso" is cut
  // off, and the kind is set only if exactly one number follows; otherwise it stays 0.
  if (const std::size_t at = line.find("ireso"); at != std::string::npos) {
    std::string rest = line.substr(at);
    quellix::strings::Cut_First_Word(rest);
    std::vector<float> reals(8);
    std::vector<int> ints(8);
    int n = 0;
    quellix::strings::GETNUM(rest, reals, ints, n);
    if (n == 1) r.resolution_kind = ints[0];
  }
}

// The job a JOBT word names (1 to 6), 0 for none.
int Job_Of_Word(const std::string& word) {
  int job = 0;
  // The caller passes at most four upper-case letters. "XR" must match whole, while "XRC" is
  // compared on three letters, so a fourth letter after it does not matter.
  if (word == "XR") job = 1;
  else if (word.substr(0, 3) == "XRC") job = 2;
  else if (word == "NEUT") job = 3;
  else if (word == "NEUC") job = 4;
  else if (word == "TOF") job = 5;
  else if (word == "TOFC") job = 6;
  return job;
}

// A line of numbers only: the count of points (one number), a point (three) or a line of the
// instrumental widths (six); reals and ints are the room the numbers are read into.
void Read_Numbers_Line(const std::string& line, std::vector<float>& reals, std::vector<int>& ints, IRF_Fit_Type& r) {
  int n = 0;
  quellix::strings::GETNUM(line, reals, ints, n);
  // The count of numbers alone tells what the line is; any other count is ignored. n_points is the
  // count the file states and may differ from points_stored, which counts the points really kept.
  if (n == 1) {
    r.n_points = ints[0];
  } else if (n == 3 && r.points_stored < 60) {
    // Points after the sixtieth are dropped, as are width lines after the second, so the fixed
    // arrays cannot overflow.
    r.points[r.points_stored++] = {reals[0], reals[1], reals[2]};
  } else if (n == 6 && r.n_six < 2) {
    std::copy(reals.begin(), reals.begin() + 6, r.six[r.n_six++].begin());
    r.six_lines = 1;
  }
}

}  // namespace

void Read_Irf_File(std::string_view name_in, int& status) {
  namespace qm = quellix::messages;
  IRF_Fit_Type& r = Fit_IRF;
  // The reset comes before the file is opened, so a failed read leaves an empty record and not the
  // previous file's values.
  r = IRF_Fit_Type{};
  status = 0;
  std::string file(name_in);
  if (quellix::system::Extension_Point(file) == std::string::npos) file += ".irf";
  std::ifstream in(file);
  if (!in) {
    qm::Show_Error_Box("Error when openning the IRF File: " + file);
    status = 1;
    return;
  }
  std::string line;
  if (!std::getline(in, line)) {
    qm::Show_Error_Box("Error reading IRF File: " + file);
    status = 1;
    return;
  }
  // getline keeps the carriage return of a file written on Windows; it has to go before the cut to
  // 150 characters and before words are compared.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line = line.substr(0, 150);
  r.title = Left(line);
  Read_Resolution_Kind(line, r);
  std::vector<float> reals(16);
  std::vector<int> ints(16);
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Leading blanks are removed here, so the fixed columns used below count from the keyword's
    // first letter.
    line = Left(line.substr(0, 150));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // A keyword is at most five characters and ends at the first blank: "RKK 0.3" gives "RKK", and
    // "D2TOF" and "D2TOT" differ only in the fifth letter.
    std::string key = line.substr(0, 5);
    key = quellix::strings::Make_Upper_Case(key.substr(0, key.find(' ')));
    float v[6] = {};
    if (key == "JOBT") {
      const std::string word = quellix::strings::Make_Upper_Case(First_Word(line, 5).substr(0, 4));
      const int job = Job_Of_Word(word);
      // An unknown word keeps the job of an earlier JOBT line; the flag is raised as soon as any
      // valid job is held.
      if (job != 0) r.job = job;
      if (r.job != 0) r.jobt = 1;
    } else if (key == "PROF") {
      const std::string word = First_Word(line, 5);
      int npr = 0;
      bool ok = !word.empty();
      // Only digits and signs are let through, so a word such as "7.5" refuses the whole line.
      for (char c : word) ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+');
      if (ok) npr = std::atoi(word.c_str());
      // The shape values start right behind the profile number, wherever it stands. In "PROF 7 0.1
      // 0.2 0.3" the 7 is at index 5, after is 6, and Values reads from column 7.
      const std::size_t after = line.find(word, 4) + word.size();
      if (ok && Values(line, after + 1, 3, v)) {
        r.npr = npr;
        std::copy(v, v + 3, r.shapes.begin());
        r.prof = 1;
      }
    } else if (key == "THRG" || key == "TOFRG") {
      // Both keywords fill the same range array; the flags thrg and tofrg tell which unit it came
      // with. The start column is the keyword's length plus one.
      if (Values(line, key == "THRG" ? 5 : 6, 3, v)) {
        std::copy(v, v + 3, r.range.begin());
        (key == "THRG" ? r.thrg : r.tofrg) = 1;
      }
    } else if (key == "WAVE") {
      if (Values(line, 5, 3, v)) std::copy(v, v + 3, r.wave_values.begin()), r.wave = 1;
    } else if (key == "GEOM") {
      const std::string word = quellix::strings::Make_Upper_Case(First_Word(line, 5).substr(0, 4));
      if (word.empty()) continue;
      if (word == "BRAG") r.geometry = 1;
      else if (word == "DEBY") r.geometry = 2;
      else if (word == "SYNC") r.geometry = 3;
      else if (word.substr(0, 3) == "PSD") r.geometry = 4;
      else if (word == "TRMB") r.geometry = 5;
      else if (word == "TRMF") r.geometry = 6;
      // The value after SYNC and TRMF (column 11) and after PSD (column 10), as the format has it.
      const std::size_t column = r.geometry == 3 || r.geometry == 6 ? 11 : r.geometry == 4 ? 10 : 0;
      // With single blanks, "GEOM SYNC 0.95" has its value at column 11 and "GEOM PSD 0.5" at
      // column 10. The other geometries take no value.
      if (column != 0 && Values(line, column, 1, v)) r.geometry_value = v[0];
      // The flag is raised for a line with a word, even if geometry_value could not be read.
      r.geom = 1;
    } else if (key == "CTHM") {
      if (Values(line, 5, 1, v)) r.cthm_value = v[0], r.cthm = 1;
    } else if (key == "RKK") {
      if (Values(line, 4, 1, v)) r.rkk_value = v[0], r.rkk = 1;
    } else if (key == "ASYM") {
      if (Values(line, 5, 2, v)) std::copy(v, v + 2, r.asym_values.begin()), r.asym = 1;
    } else if (key == "D2TOF") {
      // Kind 5, taken from the title, needs two values here; every other kind needs one and the
      // second is stored as 0.
      const std::size_t n = r.resolution_kind == 5 ? 2 : 1;
      if (Values(line, 6, n, v)) {
        r.d2tof_values = {v[0], n == 2 ? v[1] : 0.0f};
        r.d2tof = 1;
      }
    } else if (key == "TWOTH") {
      if (Values(line, 6, 1, v)) r.twoth_value = v[0], r.twoth = 1;
    } else if (key == "D2TOT") {
      if (Values(line, 6, 4, v)) std::copy(v, v + 4, r.d2tot_values.begin()), r.d2tot = 1;
    } else if (key == "SIGMA") {
      if (Values(line, 6, 3, v)) std::copy(v, v + 3, r.sigma_values.begin()), r.sigma = 1;
    } else if (key == "GAMMA") {
      if (Values(line, 6, 3, v)) std::copy(v, v + 3, r.gamma_values.begin()), r.gamma = 1;
    } else if (key == "ALFBE") {
      if (Values(line, 6, 4, v)) std::copy(v, v + 4, r.alfbe_values.begin()), r.alfbe = 1;
    } else if (key == "ALFBT") {
      if (Values(line, 6, 4, v)) std::copy(v, v + 4, r.alfbt_values.begin()), r.alfbt = 1;
    } else {
      Read_Numbers_Line(line, reals, ints, r);
    }
  }
}

}  // namespace vistrell
