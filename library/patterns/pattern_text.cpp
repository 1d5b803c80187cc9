// Text reading shared by the pattern readers: free-form numbers, tags, separators, bank lines.
#include "patterns/pattern_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fstream>
#include <filesystem>

#include "system/paths.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

// The carriage return counts as a blank, so lines ending in CR LF leave none on their last item.
bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A real as list-directed input writes it: optional sign, digits with an optional point, an
// optional exponent with E, D or Q (either case). Non-finite results are refused.
bool Parse_Real(std::string_view token, float& value) {
  // The 64-character limit leaves room in the 72-byte buffer for the one exponent letter that may
  // be inserted below.
  if (token.empty() || token.size() > 64) return false;
  char buffer[72];
  std::size_t n = 0;
  std::size_t i = 0;
  // std::from_chars accepts a leading minus but no leading plus, so the plus is skipped here.
  if (token[0] == '+') i = 1;
  bool digits = false;
  for (; i < token.size(); ++i) {
    char c = token[i];
    if (c >= '0' && c <= '9') digits = true;
    // The Fortran exponent letters become the one from_chars knows: "1.5D+03" is parsed as
    // "1.5e+03".
    if (c == 'd' || c == 'D' || c == 'q' || c == 'Q') c = 'e';
    buffer[n++] = c;
  }
  // Without this test words such as "inf" and "nan" would reach from_chars, which reads them as
  // numbers.
  if (!digits) return false;
  // An exponent sign without its letter ("1.0+3") is Fortran's too.
  for (std::size_t k = 1; k < n; ++k) {
    // For "1.0+3" the sign at index 3 follows a digit, so an "e" is put before it and 1000 is
    // read. The scan starts at index 1 because a sign at index 0 belongs to the number itself.
    if ((buffer[k] == '+' || buffer[k] == '-') && buffer[k - 1] != 'e' && buffer[k - 1] != 'E') {
      if (n + 1 > sizeof buffer) return false;
      std::memmove(buffer + k + 1, buffer + k, n - k);
      buffer[k] = 'e';
      ++n;
      break;
    }
  }
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(buffer, buffer + n, v, std::chars_format::general);
  // The whole token must be used up: "12abc" is refused, as is a value beyond the range of float.
  // The target is written only after this test.
  if (ec != std::errc() || end != buffer + n || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Parse_Integer(std::string_view token, int& value) {
  if (token.empty()) return false;
  std::size_t i = token[0] == '+' ? 1 : 0;
  if (i >= token.size()) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(token.data() + i, token.data() + token.size(), v);
  // "12.5" stops at the point and is refused, and so is a number too large for int; `value` then
  // stays as it was.
  if (ec != std::errc() || end != token.data() + token.size()) return false;
  value = v;
  return true;
}

// Walks the items of one record: calls take(item) for every value (an empty view for a null
// value), repeats expanded; stops when take returns false or at a "/". Returns false when the
// list ended by a "/".
template <class Take>
bool Walk_Items(std::string_view text, Take&& take) {
  // Traced on "1,,2*5": 1 is taken and its comma consumed, the second comma gives a null, then 5
  // is taken twice. A comma at the very end adds no null, so "1," is one item.
  std::size_t i = 0;
  const std::size_t n = text.size();
  bool after_value = false;  // a value (or null) was just closed, so one comma is its separator
  while (i < n) {
    while (i < n && Is_Blank(text[i])) ++i;
    if (i >= n) break;
    if (text[i] == '/') return false;
    if (text[i] == ',') {
      // No value stands before this comma, so it marks a null. A walk that `take` stops returns
      // true, which keeps it apart from one ended by "/".
      if (!after_value && !take(std::string_view())) return true;
      after_value = false;
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && !Is_Blank(text[j]) && text[j] != ',' && text[j] != '/') ++j;
    std::string_view item = text.substr(i, j - i);
    i = j;
    // r*c and r* repeats
    const std::size_t star = item.find('*');
    int repeat = 1;
    // The part before the star must be a positive integer. Otherwise the item goes on whole and
    // fails as a number. "3*" leaves an empty item, hence three nulls.
    if (star != std::string_view::npos && star > 0 && Parse_Integer(item.substr(0, star), repeat) && repeat > 0) {
      item = item.substr(star + 1);
      for (int r = 0; r < repeat; ++r)
        if (!take(item)) return true;
    } else if (!take(item)) {
      return true;
    }
    after_value = true;
    while (i < n && Is_Blank(text[i])) ++i;
    if (i < n && text[i] == ',') {
      ++i;
      after_value = false;
    }
  }
  return true;
}

}  // namespace

Free_Read_Result Read_Free_Reals(std::string_view text, std::span<float> values) {
  Free_Read_Result result;
  // The lambda writes to values[result.count] before it checks the count, so an empty span has to
  // be turned away here.
  if (values.empty()) return result;
  Walk_Items(text, [&](std::string_view item) {
    if (!item.empty() && !Parse_Real(item, values[result.count])) {
      result.bad = true;
      return false;
    }
    ++result.count;
    return result.count < static_cast<int>(values.size());
  });
  return result;
}

bool Read_Free_All(std::string_view text, std::span<float> values) {
  const Free_Read_Result r = Read_Free_Reals(text, values);
  // A "/" or the end of the text before the last target is filled counts as failure, even with no
  // bad item.
  return !r.bad && r.count == static_cast<int>(values.size());
}

bool Read_Free_Real(std::string_view text, float& value) {
  // The copy starts from the caller's value, so a null item succeeds and changes nothing, and a
  // failed read leaves the caller's value alone.
  float v = value;
  if (!Read_Free_All(text, std::span<float>(&v, 1))) return false;
  value = v;
  return true;
}

bool Read_Free_Reals(std::string_view text, float& a, float& b) {
  // Both targets change together or not at all: "7" alone fails and leaves a and b as they were,
  // unlike Read_Free_All on the caller's own array.
  float v[2] = {a, b};
  if (!Read_Free_All(text, v)) return false;
  a = v[0];
  b = v[1];
  return true;
}

bool Read_Free_Reals(std::string_view text, float& a, float& b, float& c) {
  float v[3] = {a, b, c};
  if (!Read_Free_All(text, v)) return false;
  a = v[0];
  b = v[1];
  c = v[2];
  return true;
}

bool Read_Number_Word(std::string_view word, float& value) { return Parse_Real(word, value); }

bool Read_Free_Integer(std::string_view text, int& value) {
  // `done` tells an empty list, or one that starts with "/", from a first item that was seen; both
  // of the former fail. The walk stops after one item, so text behind it is not checked.
  bool done = false;
  bool ok = false;
  int v = value;
  Walk_Items(text, [&](std::string_view item) {
    done = true;
    ok = item.empty() || Parse_Integer(item, v);
    return false;
  });
  if (!done || !ok) return false;
  value = v;
  return true;
}

int Read_Free_Reals_From_Unit(int unit, std::span<float> values, std::string& line, int* count) {
  std::size_t filled = 0;
  if (count != nullptr) *count = 0;
  // A blank record fills nothing and the loop goes on to the next. With no targets no record is
  // read at all.
  while (filled < values.size()) {
    const int status = system::Read_Record(unit, line);
    if (status != 0) return status;
    bool bad = false;
    const bool open = Walk_Items(line, [&](std::string_view item) {
      if (!item.empty() && !Parse_Real(item, values[filled])) {
        bad = true;
        return false;
      }
      ++filled;
      return filled < values.size();
    });
    // Stored before the test for a bad item, so the caller learns how many targets were filled
    // ahead of it.
    if (count != nullptr) *count = static_cast<int>(filled);
    if (bad) return system::IO_Read_Failed;
    if (!open) return 0;  // "/" ends the list; the remaining targets keep their values
  }
  return 0;
}

int Read_Line(int unit, std::string& line, std::size_t width) {
  const int status = system::Read_Record(unit, line);
  if (status == 0 && line.size() > width) line.resize(width);
  return status;
}

std::string_view Tag_Value(std::string_view line, std::string_view open, std::string_view close) {
  const std::size_t at = line.find(open);
  if (at == std::string_view::npos) return {};
  const std::size_t begin = at + open.size();
  const std::size_t end = line.find(close, begin);
  // With <a> and </a> as tags, "<a>12</a>" gives "12" but "<a></a>" gives "<", which no number
  // reader accepts. If the line ends right after the opening tag the result is empty.
  if (end == std::string_view::npos || end == begin) return line.substr(begin, 1);
  return line.substr(begin, end - begin);
}

int Count_XRDML_Scans(int unit, std::string& line) {
  int scans = 0;
  while (system::Read_Record(unit, line) == 0) {
    // The end tag is tested first, so a counts tag on that same line is not counted.
    if (Contains(line, "</xrdMeasurement>")) break;
    if (Contains(line, XRDML_Counts_Tag)) ++scans;
  }
  // Callers can size their arrays from the count and then read the file again from its first
  // record.
  system::Rewind_Unit(unit);
  return scans;
}

bool Add_Scan_Counts(std::string_view text, std::span<float> sum, std::span<float> work) {
  if (work.size() < sum.size()) return false;
  const std::span<float> counts = work.first(sum.size());
  // The counts go to the scratch array first. Reading straight into sum would leave half a scan
  // added when a later item is bad.
  if (!Read_Free_All(text, counts)) return false;
  for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += counts[i];
  return true;
}

char Data_Separator(std::string_view line) {
  // The order matters where a comma is the decimal sign: "10,5;200" is split at the semicolon.
  if (Contains(line, "\t")) return '\t';
  if (Contains(line, ";")) return ';';
  if (Contains(line, ",")) return ',';
  return ' ';
}

bool Read_GSAS_Bank_Line(std::string_view line, GSAS_Bank_Header& header) {
  std::array<std::string_view, 40> items;
  int count = 0;
  const std::size_t limit = std::min<std::size_t>(line.size(), 80);
  // Starts behind the four letters of "BANK". A shorter line yields no items and still returns
  // true.
  std::size_t i = 4;
  while (i < limit && count < static_cast<int>(items.size())) {
    while (i < limit && line[i] == ' ') ++i;
    if (i >= limit) break;
    std::size_t j = i;
    while (j < limit && line[j] != ' ') ++j;
    items[count++] = line.substr(i, j - i);
    i = j;
  }
  header.items = count;
  // Reset on each call, unlike the other fields, so the type of an earlier bank is not carried
  // over to a line without a ninth item.
  header.dattyp = "STD";
  auto text8 = [](std::string_view item) { return std::string(item.substr(0, 8)); };
  if (count >= 1 && !Parse_Integer(items[0], header.ibank)) return false;
  if (count >= 2 && !Parse_Integer(items[1], header.nchan)) return false;
  if (count >= 3 && !Parse_Integer(items[2], header.nrec)) return false;
  if (count >= 4) header.bintyp = text8(items[3]);
  // Coefficients are items five to eight. A line with six items sets the first two and leaves the
  // others unchanged.
  for (int k = 0; k < 4; ++k)
    if (count >= 5 + k && !Parse_Real(items[4 + k], header.coeffs[k])) return false;
  if (count >= 9) header.dattyp = text8(items[8]);
  return true;
}

bool States_Counts_Per_Bin(std::string_view line) {
  const std::string_view words = Counts_Per_Bin_Words;
  // Only the line is folded to lower case, so the words searched for must themselves be in lower
  // case.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t at = 0; at + words.size() <= line.size(); ++at) {
    std::size_t k = 0;
    while (k < words.size() && lower(line[at + k]) == words[k]) ++k;
    if (k == words.size()) return true;
  }
  return false;
}

namespace {

// The width of the bin of point i of x (two points at least).
float Bin_Width(std::span<const float> x, std::size_t i) {
  // The last point has no successor and borrows the bin before it: x of 10, 12, 15 gives widths 2,
  // 3, 3. With a single point i - 1 would wrap around.
  const std::size_t from = i + 1 < x.size() ? i : i - 1;
  return x[from + 1] - x[from];
}

}  // namespace

Bin_Width_Range Bin_Widths(std::span<const float> x) {
  Bin_Width_Range range;
  if (x.size() < 2) return range;
  range.smallest = range.largest = Bin_Width(x, 0);
  // The last point can be left out, since its width repeats that of the point before it.
  for (std::size_t i = 1; i + 1 < x.size(); ++i) {
    const float w = Bin_Width(x, i);
    range.smallest = std::min(range.smallest, w);
    range.largest = std::max(range.largest, w);
  }
  return range;
}

bool Divide_By_Bin_Widths(std::span<const float> x, std::span<float> y, std::span<float> variance) {
  // The widths are all checked before the first division, so a refusal leaves y and variance
  // whole. Both must be at least as long as x.
  if (x.size() < 2 || !(Bin_Widths(x).smallest > 0.0f)) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float w = Bin_Width(x, i);
    y[i] /= w;
    // Dividing a value by w divides its variance by w squared: with a width of 3, y = 30 and
    // variance 30 become 10 and 3.33.
    variance[i] /= w * w;
  }
  return true;
}

int Count_File_Lines(int unit) {
  // The file is opened a second time by its name, so the position of the unit does not move.
  std::ifstream file(system::Native_Path(system::Unit_File_Name(unit)), std::ios::binary);
  if (!file) return 0;
  char buffer[65536];
  long long lines = 0;
  bool open_line = false;
  while (file) {
    file.read(buffer, sizeof buffer);
    // The last block usually comes up short and sets the stream's fail state, yet its bytes still
    // count, so gcount is used and not the stream state.
    const std::streamsize got = file.gcount();
    for (std::streamsize i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        ++lines;
        open_line = false;
      } else {
        open_line = true;
      }
    }
  }
  // A last line without a newline counts too: "a", newline, "b" is two lines.
  if (open_line) ++lines;
  return lines > 2000000000LL ? 2000000000 : static_cast<int>(lines);
}

long long File_Size(int unit) {
  std::error_code error;
  // The overload with an error code does not throw when the file cannot be examined.
  const auto size = std::filesystem::file_size(system::Native_Path(system::Unit_File_Name(unit)), error);
  return error ? 0 : static_cast<long long>(size);
}

int Int_Part(double value) {
  // Only a NaN differs from itself. Converting it, or a value outside the int range, to int is
  // undefined in C++, so these cases are settled before the cast.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

// 2.5 gives 3 and -2.5 gives -3; rounding comes first, so the result is still held within the int
// range.
int Nearest_Integer(double value) { return Int_Part(std::round(value)); }

}  // namespace quellix::patterns
