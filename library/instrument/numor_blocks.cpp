// Numor file blocks: marker lines, the block index and the block readers.
#include "instrument/numor_blocks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <string_view>

#include "instrument/numor_records.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::instrument {

namespace {

// Turns the lines of a numor file, already in memory, into a block index and into the module's
// text, integer and real arrays. Index_Numor_Blocks comes first, Numor_Block_Lines then gives the
// start and end line of one block, and these go to the reader of that type. Each reader checks the
// marker through Start_Block; all but the V reader then take the ten fields of the count line,
// whose meaning depends on the type. Results and the error flag are module-wide, so a second read
// replaces the first.
constexpr std::array<char, N_Numor_Block_Types> Marker_Letters = {'R', 'A', 'S', 'F', 'I', 'J', 'V'};

// Indexed by block type, like Marker_Letters, so both lists must keep the enum order R, A, S, F,
// I, J, V.
constexpr std::array<const char*, N_Numor_Block_Types> Bad_Marker_Messages = {
    " A bad Block R-Type has been found", " A bad Block A-Type has been found", " A bad Block S-Type has been found",
    " A bad Block F-Type has been found", " A bad Block I-Type has been found", " A bad Block J-Type has been found",
    " A bad Block V-Type has been found"};

constexpr const char* Missing_Line_R = "  Impossible to read a line for this block!";
constexpr const char* Missing_Line = " Impossible to read a line for this block!";
constexpr const char* Unreadable_Count_Line = " Unreadable count line in a numor block";
constexpr const char* Unreadable_Data_Line = " Unreadable data line in a numor block";
constexpr const char* Count_Too_Large = " A numor block announces more values than the file holds";
constexpr const char* Value_Not_Finite = " A data line of a numor block holds a value that is not a finite number";

// Line k (from 1) cut or padded to 80 characters; a blank line when k lies outside the file.
std::string Numor_Line(const std::vector<std::string>& lines, int k) {
  // std::ssize is signed, so a zero or negative k compares correctly against the size and gives
  // the blank line.
  if (k < 1 || k > std::ssize(lines)) return std::string(Numor_Line_Length, ' ');
  return strings::Fit_Text(lines[k - 1], Numor_Line_Length);
}

bool Is_Marker(const std::vector<std::string>& lines, int k, int type) {
  if (k < 1 || k > std::ssize(lines)) return false;
  return Numor_Marker_Type(lines[k - 1]) == type;
}

void Release_Text() {
  N_Block_Text = 0;
  Numor_Block_Text.clear();
}

// Common start: flag lowered, arrays released, marker checked. False (error set) on a bad marker.
bool Start_Block(const std::vector<std::string>& lines, int n_start, int type) {
  Err_Instrm_Data = false;
  Release_Text();
  if (!Is_Marker(lines, n_start, type)) {
    Set_Instrm_Data_Error(Bad_Marker_Messages[type]);
    return false;
  }
  return true;
}

// The ten I8 fields of the count line after the marker; false with the error set when the line
// is missing (past n_end or the file) or unreadable.
bool Read_Count_Line(const std::vector<std::string>& lines, int n_start, int n_end, const char* missing,
                     std::array<int, 10>& values) {
  // Zeroed first, so that a missing line leaves no count a caller could take for a real one.
  values.fill(0);
  const int k = n_start + 1;
  // Start_Block has already accepted n_start as a line of the file, so k is at least 2 and the
  // conversion to an unsigned size cannot wrap.
  if (k > n_end || static_cast<std::size_t>(k) > lines.size()) {
    Set_Instrm_Data_Error(missing);
    return false;
  }
  const std::string line = Numor_Line(lines, k);
  // One target per element: Read_Format writes the fields into values through this list, so the
  // order here is the order of the fields on the line.
  std::array<system::Format_Target, 10> targets = {values[0], values[1], values[2], values[3], values[4],
                                                   values[5], values[6], values[7], values[8], values[9]};
  if (system::Read_Format(line, "(10I8)", std::span<const system::Format_Target>(targets)) != 0) {
    // A failed read may have filled some of the fields before it stopped; clearing them keeps the
    // result all or nothing.
    values.fill(0);
    Set_Instrm_Data_Error(Unreadable_Count_Line);
    return false;
  }
  return true;
}

// A count of characters, values or text lines below 0 is no count: refused with the count line's
// number, where the block was read as holding nothing, and a numor's title or wavelength went
// missing from its pattern without a word.
bool Counts_Not_Negative(int n_start, std::initializer_list<int> counts) {
  for (const int c : counts) {
    if (c >= 0) continue;
    Set_Instrm_Data_Error(" A count line of a numor block announces a negative count (line " +
                          std::to_string(n_start + 1) + ")");
    return false;
  }
  return true;
}

// Copies the t text lines after the count line; a line past n_end (or the file) sets `missing`
// and stops, keeping the lines copied so far. False on that failure.
bool Copy_Text_Lines(const std::vector<std::string>& lines, int n_start, int n_end, int t, const char* missing) {
  if (t <= 0) return true;
  const int available = std::max(0, std::min(n_end, static_cast<int>(lines.size())) - (n_start + 1));
  // Sized by what is there and not by t, so a huge announced count does not allocate. The range
  // test in the loop comes before the element is written, which keeps i - 1 inside this size.
  Numor_Block_Text.assign(std::min(t, std::max(available, 0)), std::string(Numor_Line_Length, ' '));
  for (int i = 1; i <= t; ++i) {
    const int k = n_start + 1 + i;
    if (k > n_end || static_cast<std::size_t>(k) > lines.size()) {
      Set_Instrm_Data_Error(missing);
      return false;
    }
    Numor_Block_Text[i - 1] = Numor_Line(lines, k);
    // Raised line by line, so after a failure it still equals the number of lines copied.
    N_Block_Text = i;
  }
  return true;
}

// Data lines of an F, I or J block: values per line, field format of one line.
template <class Value>
void Read_Value_Block(const std::vector<std::string>& lines, int n_start, int n_end, int type, int per_line,
                      const char* line_format, std::vector<Value>& store, int& n_store) {
  // Emptied before the marker is checked: a refused block leaves an empty store, not the values of
  // the block read before it.
  n_store = 0;
  store.clear();
  if (!Start_Block(lines, n_start, type)) return;
  std::array<int, 10> count{};
  if (!Read_Count_Line(lines, n_start, n_end, Missing_Line, count)) return;
  const int n = count[0];
  const int t = count[1];
  if (!Counts_Not_Negative(n_start, {n, t})) return;
  if (!Copy_Text_Lines(lines, n_start, n_end, t, Missing_Line)) return;
  // A block of no values is not an error; its text lines are kept and the store stays empty.
  if (n <= 0) return;
  // A block cannot hold more values than whole lines of the file would give.
  if (static_cast<long long>(n) > static_cast<long long>(per_line) * static_cast<long long>(lines.size())) {
    Set_Instrm_Data_Error(Count_Too_Large);
    return;
  }
  // The count and the zero-filled store take the announced size before a data line is read. If a
  // line is then refused, the count still says n and the elements not reached hold zero, so the
  // error flag decides whether the values count.
  n_store = n;
  store.assign(n, Value{});
  const int last = std::min(n_end, static_cast<int>(lines.size()));
  const int first = n_start + t + 2;
  if (last < first) return;
  // Values on the last line, from 1 to per_line. For n = 12 at 5 per line, 3 lines are needed and
  // 12 - 5 * 2 = 2 remain; for n = 10 the result is 5, where a plain modulo would give 0.
  const int remainder = n - per_line * ((n + per_line - 1) / per_line - 1);
  std::array<Value, 10> values{};
  std::array<system::Format_Target, 10> targets = {values[0], values[1], values[2], values[3], values[4],
                                                   values[5], values[6], values[7], values[8], values[9]};
  int stored = 0;
  for (int k = first; k <= last; ++k) {
    // The short count belongs to the block's last line n_end, wherever the file ends. Only m
    // targets are passed on, so what follows the last value on that line is not asked for.
    const int m = k == n_end ? remainder : per_line;
    values.fill(Value{});
    const std::string line = Numor_Line(lines, k);
    if (system::Read_Format(line, line_format, std::span<const system::Format_Target>(targets.data(), m)) != 0) {
      Set_Instrm_Data_Error(Unreadable_Data_Line);
      return;
    }
    // A wavelength, angle or temperature of NaN or an infinity would reach every pattern written.
    if constexpr (std::is_floating_point_v<Value>) {
      // Checked before the line is stored, so no value of a refused line reaches the store.
      // Integer blocks skip the test at compile time.
      for (int i = 0; i < m; ++i)
        if (!std::isfinite(values[i])) {
          Set_Instrm_Data_Error(Value_Not_Finite);
          return;
        }
    }
    // The test on stored keeps writes inside the n elements when the block has more data lines
    // than n needs; such lines are still read and checked.
    for (int i = 0; i < m && stored < n; ++i) store[stored++] = values[i];
  }
}

}  // namespace

int Numor_Marker_Type(const std::string& line) {
  if (line.size() < 10) return -1;
  const char c = line[0];
  // Only the first ten characters count; what follows them is ignored. Ten equal characters that
  // are not one of the seven letters, such as blanks or lower-case letters, fall through to -1
  // below.
  for (int i = 1; i < 10; ++i)
    if (line[i] != c) return -1;
  for (int t = 0; t < N_Numor_Block_Types; ++t)
    if (Marker_Letters[t] == c) return t;
  return -1;
}

void Count_Numor_Blocks(const std::vector<std::string>& lines, int n_lines) {
  Numor_Block_Counts.fill(0);
  const int n = std::min(n_lines, static_cast<int>(lines.size()));
  for (int k = 0; k < n; ++k) {
    const int type = Numor_Marker_Type(lines[k]);
    if (type >= 0) ++Numor_Block_Counts[type];
  }
}

void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n_lines) {
  Numor_Block_Index = Numor_Block_Index_Type{};
  // The largest count sizes the table for all types. With 1 R block and 30 S blocks it holds 7 *
  // 30 * 2 = 420 entries, and the unused R slots stay 0, which means no line.
  const int largest = *std::max_element(Numor_Block_Counts.begin(), Numor_Block_Counts.end());
  if (largest <= 0) return;
  Numor_Block_Index.max_blocks = largest;
  Numor_Block_Index.lines.assign(static_cast<std::size_t>(N_Numor_Block_Types) * largest * 2, 0);
  const int n = std::min(n_lines, static_cast<int>(lines.size()));
  for (int t = 0; t < N_Numor_Block_Types; ++t) {
    const int count = Numor_Block_Counts[t];
    if (count <= 0) continue;
    int j = -1;  // block of type t now open
    for (int k = 1; k <= n; ++k) {
      const int type = Numor_Marker_Type(lines[k - 1]);
      if (type < 0) continue;
      // A marker of any type closes the open block, and this must come before the opening below
      // because one line can do both. With markers R at 1, S at 5 and S at 9, the first S block
      // becomes 5 to 8.
      if (j >= 0 && Numor_Block_Index.end(t, j) == 0) Numor_Block_Index.end(t, j) = k - 1;
      if (type == t) {
        if (j + 1 >= count) {
          j = count;  // more markers than counted: the rest stay out of the index
          break;
        }
        ++j;
        Numor_Block_Index.start(t, j) = k;
      }
    }
    // The last block of a type may have no marker after it; it then runs to line n. At most one
    // block can still be open, hence the break.
    for (int b = 0; b < count; ++b) {
      if (Numor_Block_Index.start(t, b) != 0 && Numor_Block_Index.end(t, b) == 0) {
        Numor_Block_Index.end(t, b) = n;
        break;
      }
    }
  }
}

void Read_R_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& numor_number, int& third_value) {
  numor_number = 0;
  third_value = 0;
  if (!Start_Block(lines, n_start, Block_R)) return;
  std::array<int, 10> count{};
  if (!Read_Count_Line(lines, n_start, n_end, Missing_Line_R, count)) return;
  // Handed out before the text lines are copied, so both numbers remain set when the text turns
  // out to be incomplete.
  numor_number = count[0];
  third_value = count[2];
  if (!Counts_Not_Negative(n_start, {count[1]})) return;
  Copy_Text_Lines(lines, n_start, n_end, count[1], Missing_Line_R);
}

void Read_A_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& n_chars, std::string& text) {
  // The caller's length is the size of the field to fill: the text is blanked to it at once, so a
  // failed read returns blanks and not old text.
  const std::size_t length = text.size();
  n_chars = 0;
  text.assign(length, ' ');
  if (!Start_Block(lines, n_start, Block_A)) return;
  std::array<int, 10> count{};
  if (!Read_Count_Line(lines, n_start, n_end, Missing_Line, count)) return;
  const int c = count[0];
  const int t = count[1];
  n_chars = c;
  if (!Counts_Not_Negative(n_start, {c, t})) return;
  Copy_Text_Lines(lines, n_start, n_end, t, Missing_Line);
  if (c < 1) return;
  // Rounded up to whole lines: 80 characters take 1 line, 81 take 2.
  const int n_text_lines = (c + Numor_Line_Length - 1) / Numor_Line_Length;
  std::string built;
  for (int i = 0; i < n_text_lines; ++i) {
    const int k = n_start + t + 2 + i;
    if (static_cast<std::size_t>(k) > lines.size()) break;
    built.resize(strings::Len_Trim(built));
    built += Numor_Line(lines, k);
    built += '\n';
    // Each line adds 80 characters and a line break, so with a text of 160 the second line already
    // passes the length and reading stops, whatever c announces.
    if (built.size() > length) break;
  }
  strings::Assign_Fixed(text, built);
}

void Read_S_Block(const std::vector<std::string>& lines, int n_start, int n_end, int& s_value_1, int& s_value_2,
                  int& s_value_3, int& s_value_4, int& s_value_6) {
  s_value_1 = s_value_2 = s_value_3 = s_value_4 = s_value_6 = 0;
  if (!Start_Block(lines, n_start, Block_S)) return;
  std::array<int, 10> count{};
  if (!Read_Count_Line(lines, n_start, n_end, Missing_Line, count)) return;
  s_value_1 = count[0];
  s_value_2 = count[1];
  s_value_3 = count[2];
  s_value_4 = count[3];
  // The fifth field is missing from the results because it is the number of text lines, used
  // below.
  s_value_6 = count[5];
  if (!Counts_Not_Negative(n_start, {count[4]})) return;
  Copy_Text_Lines(lines, n_start, n_end, count[4], Missing_Line);
}

void Read_F_Block(const std::vector<std::string>& lines, int n_start, int n_end) {
  Read_Value_Block(lines, n_start, n_end, Block_F, 5, "(5F16.8)", Numor_Block_Reals, N_Block_Reals);
}

void Read_I_Block(const std::vector<std::string>& lines, int n_start, int n_end) {
  Read_Value_Block(lines, n_start, n_end, Block_I, 10, "(10I8)", Numor_Block_Ints, N_Block_Ints);
}

void Read_J_Block(const std::vector<std::string>& lines, int n_start, int n_end) {
  Read_Value_Block(lines, n_start, n_end, Block_J, 8, "(8I10)", Numor_Block_Ints, N_Block_Ints);
}

void Read_V_Block(const std::vector<std::string>& lines, int n_start, int n_end) {
  if (!Start_Block(lines, n_start, Block_V)) return;
  const int last = std::min(n_end, static_cast<int>(lines.size()));
  // With no count line to skip, the text starts right after the marker.
  for (int k = n_start + 1; k <= last; ++k) Numor_Block_Text.push_back(Numor_Line(lines, k));
  N_Block_Text = static_cast<int>(Numor_Block_Text.size());
}

void Index_Numor_Blocks(const std::vector<std::string>& lines) {
  // The counts must come first and from the same lines, since they give the index its size and its
  // number of blocks per type.
  Count_Numor_Blocks(lines, static_cast<int>(lines.size()));
  Locate_Numor_Blocks(lines, static_cast<int>(lines.size()));
}

bool Numor_Block_Lines(int type, int j, int& start, int& end) {
  start = end = 0;
  if (type < 0 || type >= N_Numor_Block_Types) return false;
  // Blocks are numbered from 1 here but from 0 in the index, hence j - 1 below. The allocation
  // test comes before the access, as an empty index has no elements to read.
  if (j < 1 || j > Numor_Block_Counts[type] || !Numor_Block_Index.allocated()) return false;
  start = Numor_Block_Index.start(type, j - 1);
  end = Numor_Block_Index.end(type, j - 1);
  return start > 0;
}

}  // namespace quellix::instrument
