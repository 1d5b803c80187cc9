// Control-file lines, sections, title, shared line grammar and refinement-code decoding.
#include "control_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/stream_lines.h"
#include "system/units.h"

namespace stavel {

namespace {

// Loads the control file into Reader, finds its sections, and supplies the line splitting and
// number reading that the section readers share. It also converts refinement codes between the
// written form and a separate parameter number and multiplier. Loading comes first, then
// Find_Sections, and only then can Section_Range or Read_Title be used. Number readers leave the
// offending text in Reader, from where Reader_Error adds it to the message. Decoding must follow
// the reading of the codes and the layer and atom counts, because those counts decide which slots
// are visited.
const char* const Keywords[9] = {"",         "TITLE",       "INSTRUMENTAL", "STRUCTURAL",  "LAYER",
                                 "STACKING", "TRANSITIONS", "CALCULATION",  "EXPERIMENTAL"};

// Every value's code in the fixed order of the decoding: a reference to its multiplier slot
// and to its parameter number.
struct Code_Ref {
  // Both pointers lead into the shared Codes tables, so a write through them changes the table
  // itself.
  float* mult;
  int* code;
};

// Global values come first, then the five values of each atom of the unique layers, then the ten
// of each transition. Free codes are numbered in this order, so changing it would give parameters
// different numbers. The counts are limited to the table sizes.
std::vector<Code_Ref> Codes_In_Order() {
  std::vector<Code_Ref> refs;
  for (int s = 1; s <= Codes.n_glob && s <= Max_Global_Slots; ++s)
    refs.push_back({&Codes.glb_mult[s], &Codes.glb_code[s]});
  for (int l = 1; l <= std::min(Model.n_unique_layers, Model_Max_Layers); ++l)
    for (int a = 1; a <= std::min(Model.layer_atom_count[l], Model_Max_Atoms); ++a)
      for (int v = 1; v <= 5; ++v) refs.push_back({&Codes.atom_mult[v][l][a], &Codes.atom_code[v][l][a]});
  const int n = std::min(Model.n_layers, Model_Max_Layers);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      for (int v = 1; v <= 10; ++v) refs.push_back({&Codes.trans_mult[v][j][i], &Codes.trans_code[v][j][i]});
  return refs;
}
}  // namespace

// Always returns false, so a reader can return its result directly. A slash found earlier is named
// in preference to a number that is not finite, and both notes are cleared so that they cannot
// turn up in a later, unrelated message. The text is cut to 120 characters.
bool Reader_Error(std::string_view message) {
  Reader.err_flts = true;
  std::string text(message);
  if (!Reader.slash_numbers.empty()) {
    text += ": a '/' ends the numbers of \"" + Reader.slash_numbers + "\"";
    Reader.slash_numbers.clear();
  } else if (!Reader.not_finite_numbers.empty()) {
    text += ": \"" + Reader.not_finite_numbers + "\" holds a number that is not finite";
  }
  Reader.not_finite_numbers.clear();
  Reader.err_flts_mess = text.substr(0, 120);
  return false;
}

void Set_Control_Lines(const std::vector<std::string>& lines) {
  Reader.file_lines.Resize(0);
  for (const auto& l : lines) {
    std::string line = l.substr(0, Control_Line_Length);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Reader.file_lines.Push_Back(std::move(line));
  }
  Reader.n_file_lines = static_cast<int>(lines.size());
}

bool Load_Control_Lines(std::string_view file_name) {
  std::string name(file_name);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::ifstream file(name, std::ios::binary);
  if (!file) return Reader_Error("ERROR :  The file " + name + " doesn't exist");
  // A line is read up to the record length of the units: a file without line ends, or a device
  // that never ends, stops at its first line instead of growing without end.
  std::vector<std::string> lines;
  std::string line;
  int status = 0;
  while ((status = quellix::system::Read_Stream_Line(file, line)) == 0) lines.push_back(line);
  // The line that failed was not added to the list, so its number is one more than the count. Any
  // other non-zero status simply ends the reading.
  if (status == quellix::system::IO_Record_Too_Long)
    return Reader_Error("ERROR :  Line " + std::to_string(lines.size() + 1) + " of " + name + " is longer than " +
                        std::to_string(quellix::system::Max_Record_Length) + " characters");
  if (lines.empty()) return Reader_Error("ERROR :  The file " + name + " contains nothing");
  Set_Control_Lines(lines);
  return true;
}

// Blank lines count as comments, as do lines whose first character after leading blanks is '!' or
// '{'.
bool Is_Comment_Line(std::string_view line) {
  const std::string s(quellix::strings::Trim_Left(line));
  return s.empty() || s[0] == '!' || s[0] == '{';
}

// The keyword runs to the first blank and holds at most 25 characters. For "  Powder 10 120 0.01"
// it is POWDER and the rest is "10 120 0.01". The position of the blank found in the upper-case
// copy is also used in the written one, which works because both have the same length.
Control_Line Split_Control_Line(std::string_view line) {
  Control_Line c;
  c.written = std::string(quellix::strings::Trim_Left(line));
  c.upper = quellix::strings::Make_Upper_Case(c.written);
  std::size_t blank = c.upper.find(' ');
  c.keyword = c.upper.substr(0, std::min<std::size_t>(blank, 25));
  if (blank != std::string::npos) {
    c.rest = std::string(quellix::strings::Trim_Left(std::string_view(c.upper).substr(blank)));
    c.rest_written = std::string(quellix::strings::Trim_Left(std::string_view(c.written).substr(blank)));
  }
  return c;
}

void Find_Sections() {
  Reader.sect_line = {};
  int section = 1;
  for (int i = 1; i <= Reader.n_file_lines && section <= 8; ++i) {
    const std::string up =
        quellix::strings::Make_Upper_Case(std::string(quellix::strings::Trim_Left(Reader.file_lines[i])));
    const std::string key = Keywords[section];
    if (up.compare(0, key.size(), key) == 0) {
      Reader.sect_line[section] = i;
      if (section == Layer_Section) Reader.n_layers_eng = 1;
      ++section;
    }
  }
}

bool Read_File_And_Find_Sections(std::string_view file_name) {
  if (!Load_Control_Lines(file_name)) return false;
  Find_Sections();
  return true;
}

void Read_Title() {
  Model.title.clear();
  const int from = Reader.sect_line[Title_Section];
  if (from == 0) return;
  // The title ends before the INSTRUMENTAL line, or at the end of the file when there is none. If
  // several lines qualify, the last one is kept.
  const int to =
      Reader.sect_line[Instrumental_Section] > 0 ? Reader.sect_line[Instrumental_Section] : Reader.n_file_lines + 1;
  for (int i = from + 1; i < to; ++i)
    if (!Is_Comment_Line(Reader.file_lines[i]))
      Model.title = std::string(quellix::strings::Trim_Left(Reader.file_lines[i]));
}

void Section_Range(int section, int& first, int& last) {
  first = 0;
  last = -1;
  const int start = Reader.sect_line[section];
  if (start == 0) return;
  int end = Reader.n_file_lines;
  for (int s = section + 1; s <= 8; ++s)
    if (Reader.sect_line[s] > 0) {
      end = Reader.sect_line[s] - 1;
      break;
    }
  first = start + 1;
  last = end;
}

// The noted text stays in Reader until Reader_Error uses it; a later successful read does not
// remove it.
bool Slash_Ends_Numbers(std::string_view text) {
  if (!quellix::system::Slash_Hides_Values(text)) return false;
  Reader.slash_numbers = std::string(quellix::strings::Trim_Blanks(text));
  return true;
}

bool Numbers_Ended_By_Slash() { return !Reader.slash_numbers.empty(); }

bool Read_Reals(std::string_view text, float* values, int n) {
  // Read into a copy: a value that is not a finite number (NaN, an infinity) is refused like a
  // letter and never reaches the model; the values read before a short line keep being taken.
  Reader.not_finite_numbers.clear();
  if (Slash_Ends_Numbers(text)) return false;
  // The copy starts from the caller's numbers, so a slot that the read does not change is written
  // back with its old value.
  std::vector<float> read(values, values + n);
  std::vector<quellix::system::Format_Target> targets;
  for (int i = 0; i < n; ++i) targets.emplace_back(read[i]);
  const bool ok = quellix::system::Read_List(text, std::span<const quellix::system::Format_Target>(targets)) == 0;
  bool finite = true;
  for (int i = 0; i < n; ++i) {
    const float v = read[i];
    // Finite values are stored even when another one is not: from "1 nan 3" the first and third
    // are taken, the second keeps its old value and the result is false.
    if (std::isfinite(v)) values[i] = v;
    else finite = false;
  }
  if (!finite) Reader.not_finite_numbers = std::string(quellix::strings::Trim_Blanks(text));
  return ok && finite;
}

// Reads directly into the caller's integers, without the copy used by Read_Reals, so a failed read
// may already have changed some of them. The second pass only finds the reason for the message and
// never alters them.
bool Read_Integers(std::string_view text, int* values, int n) {
  Reader.not_finite_numbers.clear();
  if (Slash_Ends_Numbers(text)) return false;
  std::vector<quellix::system::Format_Target> targets;
  for (int i = 0; i < n; ++i) targets.emplace_back(values[i]);
  if (quellix::system::Read_List(text, std::span<const quellix::system::Format_Target>(targets)) == 0) return true;
  // No integer reads nan or inf: read as reals, the numbers say whether that was the cause.
  std::vector<float> reals(static_cast<std::size_t>(n), 0.0f);
  std::vector<quellix::system::Format_Target> real_targets;
  for (float& v : reals) real_targets.emplace_back(v);
  if (quellix::system::Read_List(text, std::span<const quellix::system::Format_Target>(real_targets)) == 0 &&
      std::any_of(reals.begin(), reals.end(), [](float v) { return !std::isfinite(v); }))
    Reader.not_finite_numbers = std::string(quellix::strings::Trim_Blanks(text));
  return false;
}

bool Numbers_Unusable() { return Numbers_Ended_By_Slash() || !Reader.not_finite_numbers.empty(); }

bool Read_Codes_Line(int line_number, float* codes, int n) {
  // A line number outside the file gives false without recording an error, so the caller has to
  // report it.
  if (line_number < 1 || line_number > Reader.n_file_lines) return false;
  return Read_Reals(std::string(quellix::strings::Trim_Left(Reader.file_lines[line_number])), codes, n);
}

// Splits each code into a parameter number and a multiplier that carries the sign: 12.5 becomes
// parameter 1 with 2.5, and -31 becomes parameter 3 with -1. All codes are checked before the
// first one is changed, so a refusal leaves the tables as they were. The negated comparison also
// catches NaN.
bool Decode_Refinement_Codes() {
  std::vector<Code_Ref> refs = Codes_In_Order();
  // The parameter numbers are tested as reals before they become integers: beyond the largest
  // the multiplier would keep the rest of the code.
  for (const auto& r : refs)
    if (!(std::abs(static_cast<double>(*r.mult)) < 10.0 * (Max_Parameter_Number + 1)))
      return Reader_Error("ERROR: the refinement code " + quellix::system::List_Directed_Real_Text(*r.mult) +
                          " is not a finite number of a parameter up to 32767 (10 x 32767 + multiplier)");
  int pmax = 0;
  for (auto& r : refs) {
    const float c = *r.mult;
    const double whole = std::trunc(std::abs(static_cast<double>(c)) / 10.0);
    const int p = static_cast<int>(whole);
    float m = static_cast<float>(std::abs(static_cast<double>(c)) - 10.0 * p);
    if (c < 0) m = -m;
    *r.code = p;
    *r.mult = m;
    pmax = std::max(pmax, p);
  }
  // Passes pmax by reference: it goes in as the highest number written and comes back as the
  // number of parameters after numbering.
  Number_Free_Codes(pmax);
  Codes.n_par = pmax;
  return true;
}

// Gives every value with a multiplier but no number a parameter of its own, first from the unused
// numbers and then above the highest. If unused numbers remain, the highest ones move down so that
// the numbering runs from 1 without holes: numbers 1 and 3 with no free value become 1 and 2, and
// n becomes 2.
void Number_Free_Codes(int& n) {
  std::vector<Code_Ref> refs = Codes_In_Order();
  const int pmax = std::max(n, 0);
  quellix::Slot_Vector<int> count(pmax, 0);
  for (auto& r : refs)
    if (*r.code > 0 && *r.code <= pmax) ++count[*r.code];
  std::vector<int> gaps;
  int used = 0;
  for (int k = 1; k <= pmax; ++k) {
    if (count[k] == 0) {
      gaps.push_back(k);
    } else {
      ++used;
    }
  }
  std::size_t next_gap = 0;
  int last_given = pmax, own = 0;
  for (auto& r : refs) {
    if (*r.code != 0 || !(std::abs(*r.mult) > 0.001f)) continue;
    // A free code above 1 carries its multiplier plus one, so 1.5 becomes 0.5, while a plain 1
    // stays 1.
    if (std::abs(*r.mult) > 1.001f) *r.mult = std::copysign(std::abs(*r.mult) - 1.0f, *r.mult);
    if (next_gap < gaps.size()) {
      *r.code = gaps[next_gap++];
    } else {
      *r.code = ++last_given;
    }
    ++own;
  }
  if (next_gap == gaps.size()) {
    n = std::max(pmax, last_given);
    return;
  }
  const int remaining = static_cast<int>(gaps.size() - next_gap);
  // Each free value took a gap here, so the distinct numbers are those already used plus the new
  // ones, which equals pmax less the gaps left over. The loop below therefore visits exactly the
  // numbers above n.
  n = used + own;
  for (int top = pmax; top > pmax - remaining; --top) {
    bool in_use = false;
    for (auto& r : refs) in_use = in_use || *r.code == top;
    if (!in_use) continue;
    // The smallest gap not yet taken; gaps above n_par are the numbers being removed.
    while (next_gap < gaps.size() && gaps[next_gap] > n) ++next_gap;
    if (next_gap >= gaps.size()) break;
    const int target = gaps[next_gap++];
    // Every value with this number moves together, so values that share a parameter still share
    // it.
    for (auto& r : refs)
      if (*r.code == top) *r.code = target;
  }
}

// The reverse of the decoding: number 2 with multiplier -1 becomes -21. copysign keeps the sign
// even of a zero multiplier, so -20 survives the round trip. It must run once per decoding, since
// a second call would add the number again: 21 would become 41.
void Compose_Faults_Codes() {
  for (auto& r : Codes_In_Order()) {
    if (*r.code == 0) continue;
    const float m = *r.mult;
    *r.mult = std::copysign(10.0f * static_cast<float>(*r.code) + std::abs(m), m);
  }
}

}  // namespace stavel
