// The profile-file reader and the raw multi-detector reader.
//
// A file is read whole into one buffer reused from call to call; lines are views into it, so
// reading allocates nothing per line (only the reflection labels, one text each).
#include "prf_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "math/trigonometry.h"
#include "profile_records.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/one_based.h"

namespace vistrell {

namespace {

using quellix::strings::Trim_Left_Blanks_Tabs;
using quellix::strings::Trim_Record;
using quellix::strings::Trim_Right_Record;
using quellix::system::Format_Value;
using quellix::system::Read_Format;
using quellix::system::Write_Format_Records;

// A packed code is phase x 2^27 + lambda x 2^24 + (h + 128) x 65536 + (k + 128) x 256 + (l + 128).
// Phase 1, lambda 1 and indices 1 0 -1 give 159481983. The eight-column reader decodes this layout
// and the tab-separated and single-crystal readers write it, so a change here must be made in all
// of them.
constexpr int Code_Phase_Unit = 134217728;  // 2^27
constexpr int Code_Lambda_Unit = 16777216;  // 2^24

// ---- lines and numbers

std::string_view Cut(std::string_view s, std::size_t length) { return s.substr(0, std::min(s.size(), length)); }

// The lines of a text held in memory; a carriage return before a line feed is dropped.
class Line_Reader {
 public:
  explicit Line_Reader(std::string_view text) : text_(text) {}
  // A last line without a line feed is still returned, and a text that ends in a line feed gives
  // no extra empty line. The position may end one past the text, which is why the test is >= and
  // not ==. The view stays good only while the buffer behind it is unchanged.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  bool Skip(int n) {
    std::string_view dummy;
    for (int k = 0; k < n; ++k)
      if (!Next(dummy)) return false;
    return true;
  }
  // Lines left to read.
  long long Remaining() const {
    // The result equals the number of times Next would still succeed: "a\nb" and "a\nb\n" both
    // give 2. The readers compare counts from a file with it before they allocate, so a wrong
    // count is refused without a huge allocation. It scans the whole rest of the text, so it does
    // not belong in a loop over lines.
    if (pos_ >= text_.size()) return 0;
    const std::string_view rest = text_.substr(pos_);
    long long n = std::count(rest.begin(), rest.end(), '\n');
    if (rest.back() != '\n') ++n;
    return n;
  }
  void Rewind() { pos_ = 0; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// Commas count like blanks, so two commas in a row do not stand for an omitted value; the next
// number simply takes that place.
bool Is_Separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// The whole token must be a number: "12" is accepted, "12.0" is not. The leading plus is removed
// because from_chars does not take one. The target may already have been written when the result
// is false, as with the 12 of "12.0", so callers must go by the result.
bool Parse_Int(std::string_view token, int& value) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return false;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  return result.ec == std::errc() && result.ptr == token.data() + token.size();
}

// from_chars would accept "inf" and "nan", so the finiteness test at the end refuses them. The
// 64-character limit keeps the copy inside the buffer.
bool Parse_Real(std::string_view token, float& value) {
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty() || token.size() > 64) return false;
  // Fortran writes exponents with D as well as E.
  char buffer[65];
  // The exponent letter is replaced in a copy because the token is a view into the file buffer:
  // "1.5D+03" becomes "1.5E+03" and reads as 1500.
  std::copy(token.begin(), token.end(), buffer);
  for (std::size_t k = 0; k < token.size(); ++k)
    if (buffer[k] == 'd' || buffer[k] == 'D') buffer[k] = 'E';
  const auto result = std::from_chars(buffer, buffer + token.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return false;
  return result.ec == std::errc() && result.ptr == buffer + token.size() && std::isfinite(value);
}

// List-directed reading of numbers separated by blanks, commas or tabs, moving on to further
// lines when a source of lines is given; what follows the last value of a list is skipped.
class List_Reader {
 public:
  // Built from a text, the reader stops at the end of that text. Built from a line source, it
  // starts empty and fetches a line at the first token, and the unread rest of its last line is
  // lost when it is dropped. The next reader on the same source therefore starts on a fresh line.
  explicit List_Reader(std::string_view text) : rest_(text) {}
  explicit List_Reader(Line_Reader& lines) : lines_(&lines) {}
  // Blank lines are passed over when there is a line source. The token is consumed before it is
  // parsed, so after a failed Int or Real the next call goes on with the following token.
  bool Token(std::string_view& token) {
    for (;;) {
      std::size_t k = 0;
      while (k < rest_.size() && Is_Separator(rest_[k])) ++k;
      rest_.remove_prefix(k);
      if (!rest_.empty()) break;
      if (lines_ == nullptr || !lines_->Next(rest_)) return false;
    }
    std::size_t k = 0;
    while (k < rest_.size() && !Is_Separator(rest_[k])) ++k;
    token = rest_.substr(0, k);
    rest_.remove_prefix(k);
    return true;
  }
  bool Int(int& value) {
    std::string_view token;
    return Token(token) && Parse_Int(token, value);
  }
  bool Real(float& value) {
    std::string_view token;
    return Token(token) && Parse_Real(token, value);
  }

 private:
  Line_Reader* lines_ = nullptr;
  std::string_view rest_;
};

// The whole file into a buffer; false when it cannot be read.
bool Load_File(const std::string& path, std::string& buffer) {
  // Binary mode keeps the byte count from tellg equal to what read delivers; the carriage returns
  // that remain are dropped by Line_Reader.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  buffer.resize(size);
  if (size > 0 && !in.read(buffer.data(), size)) return false;
  return true;
}

bool Exists_As_File(const std::string& path) {
  // The overload with an error code reports a failure as false where the other one would throw. A
  // directory also gives false.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

char Separator() {
  const std::string& sep = State().Dir_Separator;
  return sep.empty() ? '/' : sep[0];
}

// Splits a path at its last separator (position 2 or later) into directory and file name.
void Split_Path(std::string_view path, std::string& directory, std::string& file_name) {
  // With '/' as the separator a backslash is an ordinary character of a name; with any other
  // separator both slashes split. "data/run/a.prf" gives "data/run" and "a.prf", while "/a.prf"
  // has its separator at index 0 and stays whole as the file name with an empty directory.
  const std::size_t i = path.find_last_of(Separator() == '/' ? std::string_view("/") : std::string_view("\\/"));
  if (i != std::string_view::npos && i >= 1) {
    directory = Cut(Trim_Right_Record(path.substr(0, i)), 250);
    file_name = Cut(Trim_Right_Record(path.substr(i + 1)), 250);
  } else {
    directory.clear();
    file_name = Cut(Trim_Right_Record(path), 250);
  }
}

// ---- the reader's private tables, kept between calls

quellix::Slots<int, Max_Prf_Phases> Vector_Counts{};
// Slot p belongs to phase p, from 1 to 16. The readers that use these counts clear them first,
// whereas the vector counts are cleared once at the start of Read_Prf_File, because Has_Vectors
// sums all 16 slots whatever the number of phases.
quellix::Slots<int, Max_Prf_Phases> Reflection_Counts{};
// Filled by the tab-separated reader alone; after a file of another form it still holds the rows
// of the last tab-separated one.
quellix::Slots<float, Max_Prf_Phases> Tick_Table{};
int Phase_Field = 0;
// These buffers are shared by all calls, so two reads must not run at the same time. Pair files go
// into a buffer of their own because the lines of the profile file, the second line in the context
// among them, are still views into the first.
std::string File_Buffer;
std::string Pair_Buffer;
std::vector<std::string> Label_Records;

struct Reflection_Work {
  std::vector<int> tick, lambda, h, k, l;
  // Sets the length and zeroes all five columns, so nothing of an earlier file remains in them.
  void Size(std::size_t n) {
    for (auto* v : {&tick, &lambda, &h, &k, &l}) v->assign(n, 0);
  }
};
Reflection_Work Work;

// A label written through the format engine into the reflection's own text.
void Write_Label(std::string& label, std::string_view format, std::initializer_list<Format_Value> values) {
  // The first record alone becomes the label, without trailing blanks and cut to 80 characters; no
  // record at all gives an empty label.
  Write_Format_Records(Label_Records, format, std::span<const Format_Value>(values.begin(), values.size()));
  label.assign(Label_Records.empty() ? std::string_view() : Cut(Trim_Right_Record(Label_Records[0]), 80));
}

// The flags are set together with the arrays they describe. Background and sigma keep their
// cleared state when they are not asked for.
void Allocate_Points(Diffraction_Pattern& pattern, int n, bool background, bool sigma) {
  const std::size_t size = n;
  pattern.x.assign(size, 0.0f);
  pattern.y.assign(size, 0.0f);
  pattern.calc.assign(size, 0.0f);
  pattern.alloc_x = pattern.alloc_y = pattern.alloc_calc = true;
  pattern.has_y = pattern.has_calc = true;
  if (background) {
    pattern.background.assign(size, 0.0f);
    pattern.alloc_background = pattern.has_background = true;
  }
  if (sigma) {
    pattern.sigma.assign(size, 0.0f);
    pattern.alloc_sigma = pattern.has_sigma = true;
  }
  pattern.n_points = n;
}

void Allocate_Reflections(Profile_PRF_Type& prf, int n) {
  // With no reflections the optional tables are not created, so code that dereferences them must
  // first know that there is at least one reflection.
  if (n < 1) return;
  const std::size_t size = n;
  prf.refl_code = std::vector<int>(size, 0);
  prf.refl_kvec = std::vector<int>(size, 0);
  prf.refl_phase = std::vector<int>(size, 0);
  prf.refl_pos = std::vector<float>(size, 0.0f);
  prf.refl_label = std::vector<std::string>(size);
}

void Allocate_Vectors(Profile_PRF_Type& prf) {
  // The table is 3 components x the largest vector count x the phases, so phases with fewer
  // vectors keep zeros in the rest. Counts 2, 0, 1 give a 3 x 2 x 3 table. The vector counts must
  // be read and checked before this runs. Phase p has its count at index p - 1 of n_kvec, though
  // at slot p of Vector_Counts.
  const int nph = std::max(prf.n_phases, 0);
  prf.n_kvec = std::vector<int>(Vector_Counts.begin() + 1, Vector_Counts.begin() + 1 + nph);
  const int largest = *std::max_element(Vector_Counts.begin() + 1, Vector_Counts.end());
  prf.kvec = quellix::Table3<float>(3, largest, nph, 0.0f);
}

// Component, vector and phase are all counted from 1, and Allocate_Vectors must have run.
float& Kvec_At(Profile_PRF_Type& prf, int c, int v, int p) { return (*prf.kvec)(c, v, p); }

// The answer decides what a reflection's vector number means for the rest of the reading: the
// number of a propagation vector, or a contribution code 0 to 2.
bool Has_Vectors() {
  long long total = 0;
  for (int p = 1; p <= Max_Prf_Phases; ++p) total += Vector_Counts[p];
  return total > 0;
}

// Reflection and vector counts of the phases: refused when negative or summing past what the
// rest of the file could hold.
bool Counts_Sound(int nph, long long max_lines, long long per_line, long long& n_refl) {
  // per_line is the largest number of reflections that one line can carry: 1 in the tab-separated
  // form, 10 in the eight-column form, whose positions stand ten to a line. With 500 lines left
  // the latter allows 5000 reflections. Each vector needs a line of its own. The sums are 64-bit
  // so that 16 large counts cannot wrap round to a small one.
  n_refl = 0;
  long long vectors = 0;
  for (int p = 1; p <= nph; ++p) {
    if (Reflection_Counts[p] < 0 || Vector_Counts[p] < 0) return false;
    n_refl += Reflection_Counts[p];
    vectors += Vector_Counts[p];
  }
  return n_refl <= max_lines * per_line && vectors <= max_lines;
}

// The phase field p' of a phase: p for 1..8, 8 - p for 9..16.
int Phase_Field_Of(int phase) { return phase <= 8 ? phase : 8 - phase; }

// Decoding of a packed code (phase from the signed quotient, the rest from the absolute value).
struct Decoded_Code {
  int phase, lambda, h, k, l;
};
Decoded_Code Decode(int code) {
  // Division truncates toward zero, so the quotient keeps the sign of the code: 159416448 gives q
  // = 1 and phase 1, and -159416448 gives q = -1 and phase 9. Lambda and the indices come from the
  // absolute value and are the same for both, here lambda 1 and 0 0 0. A code smaller in size than
  // 2^27 yields phase 0, which the eight-column reader refuses.
  const int q = code / Code_Phase_Unit;
  const long long a = std::llabs(static_cast<long long>(code));
  return {q >= 0 ? q : 8 - q, static_cast<int>((a / Code_Lambda_Unit) % 8), static_cast<int>((a / 65536) % 256) - 128,
          static_cast<int>((a / 256) % 256) - 128, static_cast<int>(a % 256) - 128};
}

// The label of a reflection of the tab-separated or eight-column form.
void Refinement_Label(Profile_PRF_Type& prf, int j, int h, int k, int l, int phase, int lambda, bool vectors,
                      bool eight_column) {
  // Check_Vector_Numbers must have passed first, since the vector number is used here as an index
  // into the vectors or into the contribution names. Number 0 gives the plain form in both cases,
  // for example " (  1  0 -1) ph: 1  Lambda:  1".
  std::string& label = (*prf.refl_label)[j];
  const int kv = (*prf.refl_kvec)[j];
  if (kv == 0) {
    Write_Label(label, eight_column ? "(A,3I3,A,I2,A,I2)" : "(A,3I3,2(A,I2))",
                {" (", h, k, l, ") ph:", phase, "  Lambda: ", lambda});
  } else if (vectors) {
    Write_Label(label, "(A,3I3,A,I2,A,3F7.4,A,I2)",
                {" (", h, k, l, ") ph:", phase, ", nvk[", prf.Kvec(1, kv, phase), prf.Kvec(2, kv, phase),
                 prf.Kvec(3, kv, phase), eight_column ? "]    Lambda: " : "]  Lambda: ", lambda});
  } else {
    std::string_view name = Trim_Right_Record(Contribution_Names[kv]);
    // The array has room for the arrow, a name of up to 11 characters and the closing zero; a
    // longer contribution name needs a larger array.
    char tail[16] = " -> ";
    std::copy(name.begin(), name.end(), tail + 4);
    tail[4 + name.size()] = '\0';
    Write_Label(label, "(A,3I3,A,I2,A)", {" (", h, k, l, ") ph:", phase, std::string_view(tail, 4 + name.size())});
  }
}

// The vector number of each reflection must name one of its phase's vectors; without vectors
// it is a contribution code 0..2.
const char* Check_Vector_Numbers(const Profile_PRF_Type& prf, bool vectors) {
  // The phases must be assigned before this call. The phase is tested ahead of the lookup at p -
  // 1, so the order of the conditions matters. Number 0 passes in both cases. The result is a
  // fixed text, or null when all reflections pass.
  for (int j = 0; j < prf.n_refl; ++j) {
    const int kv = (*prf.refl_kvec)[j];
    const int p = (*prf.refl_phase)[j];
    if (vectors) {
      if (kv < 0 || p < 1 || p > prf.n_phases || kv > (*prf.n_kvec)[p - 1])
        return "ERROR: reflection of a propagation vector its phase does not have";
    } else if (kv < 0 || kv > 2) {
      return "ERROR: reflection with a contribution code outside 0 to 2";
    }
  }
  return nullptr;
}

// Both limits belong to the region. The x and the limits must be on the same scale, so the readers
// shift both before they ask.
bool Inside_Region(const Profile_PRF_Type& prf, float x) {
  for (int e = 0; e < prf.n_excl; ++e)
    if (prf.excl_min[e] <= x && x <= prf.excl_max[e]) return true;
  return false;
}

// The y range of a refinement profile: the maximum over the points outside the excluded
// regions (from 0), the minimum over all points.
void Refinement_Y_Range(Diffraction_Pattern& pattern, const Profile_PRF_Type& prf) {
  // The x values must already be corrected, because they are compared with corrected region
  // limits. As the maximum starts from 0, a profile that is negative throughout, or lies wholly
  // inside excluded regions, gets y_max 0.
  float ymax = 0.0f, ymin = std::numeric_limits<float>::max();
  float omin = ymin, cmin = ymin;
  for (int i = 0; i < pattern.n_points; ++i) {
    const float y = pattern.y[i], c = pattern.calc[i];
    omin = std::min(omin, y);
    cmin = std::min(cmin, c);
    if (!Inside_Region(prf, pattern.x[i])) ymax = std::max({ymax, y, c});
  }
  pattern.y_max = ymax;
  pattern.y_min = std::min(omin, cmin);
}

// x range from the smallest to the largest x, y range over observed and calculated values, of
// the first n points.
void Full_Ranges(Diffraction_Pattern& pattern, int n) {
  // An empty range would make minmax_element return the end, which must not be dereferenced, so
  // the ranges stay untouched when there is no point.
  if (n < 1) return;
  const auto xs = std::minmax_element(pattern.x.begin(), pattern.x.begin() + n);
  pattern.x_min = *xs.first;
  pattern.x_max = *xs.second;
  const auto ys = std::minmax_element(pattern.y.begin(), pattern.y.begin() + n);
  const auto cs = std::minmax_element(pattern.calc.begin(), pattern.calc.begin() + n);
  pattern.y_max = std::max(*ys.second, *cs.second);
  pattern.y_min = std::min(*ys.first, *cs.first);
}

// The references point at the caller's own objects, so what a reader has stored stays there even
// if it then fails. ierr is -1 on entry, and a reader sets it to 0 as its last step on success; an
// early return is therefore a failure without further work.
struct Read_Context {
  Diffraction_Pattern& pattern;
  Profile_PRF_Type& prf;
  int& ierr;
  std::string& message;
  std::size_t message_length;
  std::string path;
  std::string_view line2;
};

// Sets the message (cut to the buffer) and leaves ierr at -1.
void Fail(Read_Context& c, std::string_view text) { c.message.assign(Cut(text, c.message_length)); }

// ---- tab-separated forms

void Read_Tab_Separated(Read_Context& c, Line_Reader& lines) {
  Diffraction_Pattern& pat = c.pattern;
  Profile_PRF_Type& prf = c.prf;
  // Count_Columns leaves out the first value, so a line of eight numbers counts as 7 and one of
  // nine as 8.
  const int columns = Count_Columns(Trim_Left_Blanks_Tabs(c.line2));
  if (columns != 7 && columns != 8) return Fail(c, "Error in number of columns");
  int nph = 0, npts = 0, flag = 0;
  float lambda1 = 0, lambda2 = 0, zero = 0, sycos = 0, sysin = 0;
  // Eight values (seven columns after the first) are what the refinement program writes: the
  // last is its x kind, read as the flag in both forms.
  const int status = Read_Format(c.line2, "(I3,I7,5F12.5,I5)", nph, npts, lambda1, lambda2, zero, sycos, sysin, flag);
  if (status != 0)
    return Fail(c, columns == 7 ? "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."
                                : "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...");
  if (nph < 0 || nph > Max_Prf_Phases) return Fail(c, "ERROR: number of phases outside 0 to 16");
  prf.n_phases = nph;
  // Time of flight (flag 1, or a cosine term above 10 in a seven-column line) and energy (flag 2)
  // carry the two conversion constants in place of the displacement terms.
  const bool energy = flag == 2;
  // A seven-column line with flag 0 and a sycos of 7500 is taken as time of flight, while one with
  // 0.02 stays 2theta. In an eight-column line the flag alone decides.
  const bool tof = flag == 1 || (columns == 7 && !energy && sycos > 10.0f);
  const bool zero_only = tof || energy;
  if (zero_only) {
    pat.scat_var = energy ? "Energy" : "TOF";
    pat.wave[0] = sycos;
    pat.wave[1] = sysin;
  } else {
    pat.scat_var = "2theta";
    pat.wave[0] = lambda1;
    pat.wave[1] = lambda2;
  }
  if (npts < 1) return Fail(c, "ERROR Format Special: npts <= 0");
  // Region limits, point positions and reflection positions all pass through this one function, so
  // they stay comparable. With energy or time of flight the zero is the whole shift, since sycos
  // and sysin then hold conversion constants.
  auto corrected = [&](float v) { return zero_only ? v - zero : v - Calc_Peak_Shift(v, zero, sycos, sysin); };

  // Counts of the phases and of the excluded regions.
  Reflection_Counts.fill(0);
  int n_excl = 0;
  {
    List_Reader list(lines);
    // The first eight phases give their reflection counts, then their vector counts. With two
    // phases, "120 95 0 1 0" means 120 and 95 reflections, no vector and one vector, and no
    // excluded region.
    const int first = std::min(nph, 8);
    bool ok = true;
    for (int p = 1; p <= first && ok; ++p) ok = list.Int(Reflection_Counts[p]);
    for (int p = 1; p <= first && ok; ++p) ok = list.Int(Vector_Counts[p]);
    if (ok && nph <= 8) ok = list.Int(n_excl);
    if (ok && nph > 8) {
      // The ninth and later phases start on a new line, which a second reader ensures. For 10
      // phases the first reader takes 16 numbers and this one takes 2 + 2 + 1.
      List_Reader second(lines);
      for (int p = 9; p <= nph && ok; ++p) ok = second.Int(Reflection_Counts[p]);
      for (int p = 9; p <= nph && ok; ++p) ok = second.Int(Vector_Counts[p]);
      if (ok) ok = second.Int(n_excl);
    }
    if (!ok) return Fail(c, "Error reading: ic, nvk");
  }
  long long total_refl = 0;
  // This check comes before any table is sized from the counts and before their sum is narrowed to
  // int.
  if (!Counts_Sound(nph, lines.Remaining(), 1, total_refl)) return Fail(c, "Error reading: ic, nvk");
  if (n_excl < 0 || n_excl > Max_Excluded_Regions) return Fail(c, "ERROR: more than 100 excluded regions");
  prf.n_refl = static_cast<int>(total_refl);
  const bool vectors = Has_Vectors();
  Allocate_Vectors(prf);

  std::string_view line;
  if (vectors) {
    for (int p = 1; p <= nph; ++p)
      for (int v = 1; v <= Vector_Counts[p]; ++v) {
        if (!lines.Next(line) ||
            Read_Format(line, "(3F10.5)", Kvec_At(prf, 1, v, p), Kvec_At(prf, 2, v, p), Kvec_At(prf, 3, v, p)) != 0)
          return Fail(c, "Error reading propagation vectors");
      }
  }
  prf.n_excl = n_excl;
  // The limits are read as they stand in the file and shifted in a second loop, once all of them
  // have been read.
  for (int e = 0; e < n_excl; ++e) {
    float& lo = prf.excl_min[e];
    float& hi = prf.excl_max[e];
    if (!lines.Next(line) || Read_Format(line, "(2F14.5)", lo, hi) != 0)
      return Fail(c, "Error reading excluded regions");
  }
  for (int e = 0; e < n_excl; ++e) {
    prf.excl_min[e] = corrected(prf.excl_min[e]);
    prf.excl_max[e] = corrected(prf.excl_max[e]);
  }

  // Column headings: their length tells the layout.
  if (!lines.Next(line)) return Fail(c, "Error reading headings of columns");
  // Trailing blanks are removed first because the length of the heading chooses the layout: 46
  // characters for separate reflection lines, 52 for reflections that share the lines of the
  // points. A heading with "r.l.u." takes the first layout at any length. It also replaces the
  // kind of x, but not the correction chosen earlier from the flag.
  const std::string_view heading = Trim_Right_Record(Cut(line, 200));
  bool plus3 = false;
  if (heading.find("r.l.u.") != std::string_view::npos) {
    pat.scat_var = "r.l.u.";
    pat.legend_x = "Reciprocal Lattice Units (r.l.u.)";
    pat.legend_y =
        heading.find("Log") != std::string_view::npos ? "Log(Intensity)(arb. units)" : " Intensity (arb. units)";
    plus3 = true;
  } else if (heading.size() == 46) {
    plus3 = true;
  } else if (heading.size() != 52) {
    std::string text = "Error! Prf is not => Prf=+3 or Prf=-3!";
    text += '\r';
    text += "Line read: ";
    text += heading;
    return Fail(c, text);
  }

  const int nref = prf.n_refl;
  // With separate lines the file needs one line for each point and one for each reflection; 3000
  // points and 200 reflections need 3200. In the shared layout reflection i stands on the line of
  // point i, so 3000 lines are enough but there cannot be more reflections than points. The loops
  // below rely on this test and do not look at the result of Next.
  const long long remaining = lines.Remaining();
  if (plus3 ? npts + static_cast<long long>(nref) > remaining : (npts > remaining || nref > npts))
    return Fail(c,
                plus3 ? (npts > remaining ? "Error reading profile for Prf=+3" : "Error reading reflections for Prf=+3")
                      : "Error reading profile for Prf=-3");
  Allocate_Points(pat, npts, true, false);
  Allocate_Reflections(prf, nref);
  Work.Size(nref);

  // These take the separator characters that the formats read between the numbers. Their contents
  // are not used, which is why one of them can appear twice in a list.
  std::string sep1(1, ' '), sep2(1, ' '), sep3(1, ' '), sep4(1, ' '), sep5(1, ' '), sep6(1, ' '), sep7(1, ' ');
  float diff = 0.0f;
  for (int i = 0; i < npts; ++i) {
    const std::size_t u = i;
    float& x = pat.x[u];
    int st = 0;
    lines.Next(line);
    if (plus3 || i >= nref) {
      st = Read_Format(line, "(F12.4,4(A,F8.0))", x, sep1, pat.y[u], sep2, pat.calc[u], sep3, diff, sep4,
                       pat.background[u]);
    } else {
      // The right half of the line is reflection i, which has no relation to point i beyond
      // sharing its line: it has a position of its own, and that is corrected separately from x.
      st = Read_Format(line, "(F12.4,4(A,F8.0),A,F12.4,A,I8,A,A,3I3,A,A,2I3)", x, sep1, pat.y[u], sep2, pat.calc[u],
                       sep3, diff, sep4, pat.background[u], sep5, (*prf.refl_pos)[u], sep6, Work.tick[u], sep7, sep1,
                       Work.h[u], Work.k[u], Work.l[u], sep2, sep3, (*prf.refl_kvec)[u], Work.lambda[u]);
      (*prf.refl_pos)[u] = corrected((*prf.refl_pos)[u]);
    }
    if (st != 0) return Fail(c, plus3 ? "Error reading profile for Prf=+3" : "Error reading profile for Prf=-3");
    x = corrected(x);
  }
  if (plus3) {
    for (int j = 0; j < nref; ++j) {
      const std::size_t u = j;
      lines.Next(line);
      // The position stands in the 12 columns where a point has its x; the next 37 are skipped, so
      // the tick ordinate starts in column 50.
      if (Read_Format(line, "(F12.4,37X,I8,A,A,3I3,A,A,2I3)", (*prf.refl_pos)[u], Work.tick[u], sep1, sep2, Work.h[u],
                      Work.k[u], Work.l[u], sep3, sep4, (*prf.refl_kvec)[u], Work.lambda[u]) != 0)
        return Fail(c, "Error reading reflections for Prf=+3");
      (*prf.refl_pos)[u] = corrected((*prf.refl_pos)[u]);
    }
  }

  // Phases by the ordinate of their ticks: -(j - 1) w with w a sixteenth of the largest
  // intensity; a tick between the rows goes to the nearest one.
  float m0 = -std::numeric_limits<float>::max();
  // The largest intensity is taken over all points, those in excluded regions included. With 1000
  // the row distance is 62 (62.5 truncated), so phases 1, 2 and 3 have their ticks at 0, -62 and
  // -124.
  for (int i = 0; i < npts; ++i) m0 = std::max({m0, pat.y[i], pat.calc[i]});
  const double w = std::trunc(static_cast<double>(m0) * 0.0625);
  Tick_Table.fill(0.0f);
  for (int j = 1; j <= nph; ++j) Tick_Table[j] = static_cast<float>(-(j - 1) * w);
  for (int r = 0; r < nref; ++r) {
    const std::size_t u = r;
    const double tick = Work.tick[u];
    int best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    for (int j = 1; j <= nph; ++j) {
      const double d = std::fabs(tick - Tick_Table[j]);
      // The comparison is strict, so a tick midway between two rows goes to the lower phase
      // number. With rows at 0, -62 and -124, a tick of -60 is 2 away from the second row and gets
      // phase 2.
      if (d < best_distance) best = j, best_distance = d;
      if (d == 0.0) break;
    }
    (*prf.refl_phase)[u] = best;
  }
  // This has to stand between the assignment of the phases, which it reads, and the labels, which
  // use the checked numbers as indices.
  if (const char* refusal = Check_Vector_Numbers(prf, vectors)) return Fail(c, refusal);
  for (int r = 0; r < nref; ++r) {
    const std::size_t u = r;
    const int p = (*prf.refl_phase)[u];
    // Each pass overwrites the field, so Last_Phase_Field returns the value of the last reflection
    // in the file.
    Phase_Field = Phase_Field_Of(p);
    const int h = Work.h[u], k = Work.k[u], l = Work.l[u];
    Refinement_Label(prf, r, h, k, l, p, Work.lambda[u], vectors, false);
    // Phases 9 to 16 take the negative of the code of phase p - 8, so that every code decodes
    // back to its phase.
    const int hkl = (std::clamp(h, -128, 127) + 128) * 65536 + (std::clamp(k, -128, 127) + 128) * 256 +
                    (std::clamp(l, -128, 127) + 128);
    // The indices were clamped to -128..127 so that each fills its own byte and cannot carry into
    // the next. The lambda part is fixed at 1; the label holds the lambda read from the file. The
    // largest base, that of phases 8 and 16, is just above 2^30 and still fits an int.
    const int base = (p <= 8 ? p : p - 8) * Code_Phase_Unit + Code_Lambda_Unit + hkl;
    (*prf.refl_code)[u] = p <= 8 ? base : -base;
  }
  // The first and last points serve as the range, which relies on x rising through the file. There
  // is at least one point here, since npts below 1 was refused.
  pat.x_min = pat.x.front();
  pat.x_max = pat.x.back();
  Refinement_Y_Range(pat, prf);
  c.ierr = 0;
}

// ---- eight-column form

// The counts line of up to 16 values: five-column fields, or eight of five columns then
// three-column fields; a line exactly as long as five columns per value is read in fives.
int Read_Counts_Line(std::string_view line, int count, std::array<int, 16>& values) {
  values.fill(0);
  // For 16 values, 80 characters mean fields of five throughout, while eight fields of five and
  // eight of three make 64. Up to eight values both formats read the same columns, so the length
  // does not matter.
  const bool fives = count > 8 && Trim_Right_Record(line).size() == static_cast<std::size_t>(5 * count);
  // The scratch list is shared by the functions that build a target list, so it is cleared, filled
  // and used at once, with no other use in between.
  auto& list = quellix::system::detail::Target_Scratch();
  list.clear();
  for (int k = 0; k < count; ++k) list.emplace_back(values[k]);
  return quellix::system::Read_Format(line, fives ? "(16I5)" : "(8I5,8I3)",
                                      std::span<const quellix::system::Format_Target>(list));
}

// Reads n values of a block of `per_line` values a line (at least one line, even for none).
template <class T>
bool Read_Block(Line_Reader& lines, std::string_view format, int per_line, std::vector<T>& values, int n) {
  std::string_view line;
  std::array<T, 24> buffer{};
  // The loop runs at least once because an empty block still takes up a line; leaving that line
  // unread would put all later blocks one line out of step. For 20 values at 8 to a line it takes
  // 8, 8 and 4. The buffer of 24 sets the upper limit of per_line.
  int done = 0;
  do {
    if (!lines.Next(line)) return false;
    auto& list = quellix::system::detail::Target_Scratch();
    list.clear();
    const int take = std::min(per_line, n - done);
    for (int k = 0; k < take; ++k) list.emplace_back(buffer[k]);
    if (take > 0 &&
        quellix::system::Read_Format(line, format, std::span<const quellix::system::Format_Target>(list)) != 0)
      return false;
    for (int k = 0; k < take; ++k) values[done + k] = buffer[k];
    done += take;
  } while (done < n);
  return true;
}

// The counts of reflections and of propagation vectors of the nph phases (the line of the ninth
// and later phases ending with the count of excluded regions); the refusal, or nullptr.
const char* Read_Phase_Counts(Line_Reader& lines, int nph, int& n_excl) {
  std::string_view line;
  Reflection_Counts.fill(0);
  std::array<int, 16> values{};
  if (nph <= 8) {
    // One line holds 2 x nph values: with three phases, entries 0 to 2 are reflection counts and 3
    // to 5 are vector counts. n_excl is left alone on this path.
    if (!lines.Next(line) || Read_Counts_Line(line, 2 * nph, values) != 0) return "ERROR: reading nphases <= 8";
    for (int p = 1; p <= nph; ++p) {
      Reflection_Counts[p] = values[p - 1];
      Vector_Counts[p] = values[nph + p - 1];
    }
  } else {
    if (!lines.Next(line) || Read_Counts_Line(line, 16, values) != 0) return "ERROR: reading nphases > 8 (Part 1)";
    for (int p = 1; p <= 8; ++p) {
      Reflection_Counts[p] = values[p - 1];
      Vector_Counts[p] = values[8 + p - 1];
    }
    const int m = nph - 8;
    // The format is built for the number of phases beyond eight: 12 phases give "(4i5,4i5,i5)".
    // The one-digit fields are enough because the caller has already limited nph to 16, so m is 1
    // to 8.
    const std::string built = quellix::system::Write_Format("(A1,I1,A3,I1,A6)", "(", m, "i5,", m, "i5,i5)");
    auto& list = quellix::system::detail::Target_Scratch();
    list.clear();
    for (int p = 9; p <= nph; ++p) list.emplace_back(Reflection_Counts[p]);
    for (int p = 9; p <= nph; ++p) list.emplace_back(Vector_Counts[p]);
    list.emplace_back(n_excl);
    if (!lines.Next(line) ||
        quellix::system::Read_Format(line, built, std::span<const quellix::system::Format_Target>(list)) != 0)
      return "ERROR: reading nphases > 8 (Part 2)";
  }
  return nullptr;
}

void Read_Eight_Column(Read_Context& c, Line_Reader& lines) {
  Diffraction_Pattern& pat = c.pattern;
  Profile_PRF_Type& prf = c.prf;
  std::string_view line;
  float xmax = 0, x0 = 0, step = 0;
  int version = 0, unit = 0;
  if (!lines.Next(line) || Read_Format(line, "(2F8.3,F8.5,2I8)", xmax, x0, step, version, unit) != 0)
    return Fail(c, "ERROR: thmax,thmin,ste,ivers");
  // The x kind is the fifth value of the line (0 2theta, 1 time of flight, 2 energy); a file
  // without it is time of flight when it starts above 180.
  const bool unit_given = Trim_Right_Record(line).size() > 32;
  pat.x_min = x0;
  pat.x_max = xmax;
  int nph = 0, npts = 0;
  float zero = 0, sycos = 0, sysin = 0;
  if (!lines.Next(line) ||
      Read_Format(line, "(I3,I7,5F10.5)", nph, npts, pat.wave[0], pat.wave[1], zero, sycos, sysin) != 0)
    return Fail(c, "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9");
  if (npts < 1) return Fail(c, "ERROR: npts <= 0");
  if (nph < 0 || nph > Max_Prf_Phases) return Fail(c, "ERROR: number of phases outside 0 to 16");
  prf.n_phases = nph;
  const bool tof = unit_given ? unit == 1 : x0 > 180.0f;
  const bool energy = unit_given && unit == 2;
  const bool zero_only = tof || energy;
  auto corrected = [&](float v) { return zero_only ? v - zero : v - Calc_Peak_Shift(v, zero, sycos, sysin); };

  int n_excl = 0;
  if (const char* refusal = Read_Phase_Counts(lines, nph, n_excl)) return Fail(c, refusal);
  long long total_refl = 0;
  const long long remaining = lines.Remaining();
  if (!Counts_Sound(nph, remaining, 10, total_refl))
    return Fail(c, nph <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)");
  prf.n_refl = static_cast<int>(total_refl);
  const int nref = prf.n_refl;
  const bool vectors = Has_Vectors();
  // The observed values stand eight to a line, so 4000 points need at least 500 more lines. The
  // test comes before the arrays are allocated.
  if (npts > 8 * remaining) return Fail(c, "ERROR: reading Yobs values");
  Allocate_Points(pat, npts, true, false);
  Allocate_Vectors(prf);
  Allocate_Reflections(prf, nref);

  if (!Read_Block(lines, "(8(F7.0,1X))", 8, pat.y, npts)) return Fail(c, "ERROR: reading Yobs values");
  if (!Read_Block(lines, "(8(F7.0,1X))", 8, pat.calc, npts)) return Fail(c, "ERROR: reading Ycalc values");
  // Without reflections the tables do not exist, yet Read_Block needs some vector to refer to. It
  // stores nothing for a count of 0 and just passes the one line of the empty block, so other
  // vectors of the right type can serve.
  std::vector<int>& codes = nref > 0 ? *prf.refl_code : Work.tick;
  std::vector<float>& positions = nref > 0 ? *prf.refl_pos : pat.background;
  if (!Read_Block(lines, "(8I10)", 8, codes, nref)) return Fail(c, "ERROR: loading reflection codes");
  for (int j = 0; j < nref; ++j) {
    // The phase from the code is checked here because the vector check and the labels later use it
    // as an index.
    const int p = Decode((*prf.refl_code)[j]).phase;
    if (p < 1 || p > nph) return Fail(c, "ERROR: loading reflection codes");
    (*prf.refl_phase)[j] = p;
  }
  if (!Read_Block(lines, "(10F8.3)", 10, positions, nref))
    return Fail(c, "ERROR: loading angular positions of reflections");
  // The number of excluded regions is read from its own line in this form and replaces one taken
  // from the counts of the ninth and later phases.
  if (!lines.Next(line) || Read_Format(line, "(I8)", n_excl) != 0)
    return Fail(c, "ERROR: reading number of excluded regions");
  if (n_excl < 0 || n_excl > Max_Excluded_Regions) return Fail(c, "ERROR: more than 100 excluded regions");
  prf.n_excl = n_excl;
  for (int e = 0; e < n_excl; ++e) {
    if (!lines.Next(line) || Read_Format(line, "(2F8.2)", prf.excl_min[e], prf.excl_max[e]) != 0)
      return Fail(c, "ERROR: reading excluded regions");
  }
  for (int e = 0; e < n_excl; ++e) {
    prf.excl_min[e] = corrected(prf.excl_min[e]);
    prf.excl_max[e] = corrected(prf.excl_max[e]);
  }
  // In this form the vectors come after the excluded regions. When there are none the block of
  // vector numbers is not read either, and the numbers stay at the 0 they were allocated with.
  if (vectors) {
    for (int p = 1; p <= nph; ++p)
      for (int v = 1; v <= Vector_Counts[p]; ++v) {
        if (!lines.Next(line) ||
            Read_Format(line, "(3F10.5)", Kvec_At(prf, 1, v, p), Kvec_At(prf, 2, v, p), Kvec_At(prf, 3, v, p)) != 0)
          return Fail(c, "ERROR: reading propagation vectors");
      }
    std::vector<int>& kv = nref > 0 ? *prf.refl_kvec : Work.tick;
    if (!Read_Block(lines, "(24I3)", 24, kv, nref)) return Fail(c, "ERROR: reading indices of propagation vectors");
  }
  if (nref > 0)
    if (const char* refusal = Check_Vector_Numbers(prf, vectors)) return Fail(c, refusal);
  for (int j = 0; j < nref; ++j) {
    const Decoded_Code d = Decode((*prf.refl_code)[j]);
    Refinement_Label(prf, j, d.h, d.k, d.l, d.phase, d.lambda, vectors, true);
  }
  for (int i = 0; i < npts; ++i) {
    // Each x is computed from its index and not by repeated adding, so rounding errors do not
    // build up along the profile. With x0 = 10 and a step of 0.05, point 200 is at 20 before the
    // correction.
    const float x = x0 + static_cast<float>(i) * step;
    pat.x[i] = corrected(x);
  }
  Refinement_Y_Range(pat, prf);
  pat.scat_var = energy ? "Energy" : tof ? "TOF" : "2theta";
  c.ierr = 0;
}

// ---- peak-fit output

bool Count_After_Colon(std::string_view line, int& value) {
  // Callers look for the colon first: without one, npos + 1 wraps to 0 and the number would be
  // sought from the start of the line. Only the first token after the first colon counts, so
  // "Points: 1200 total" gives 1200.
  const std::size_t colon = line.find(':');
  List_Reader list(line.substr(colon + 1));
  return list.Int(value);
}

void Read_Peak_Fit_Output(Read_Context& c, Line_Reader& lines) {
  Diffraction_Pattern& pat = c.pattern;
  Profile_PRF_Type& prf = c.prf;
  std::string_view line;
  if (!lines.Next(line)) return Fail(c, "ERROR: Reading line 3 in XRF file");
  pat.scat_var = "2Theta";
  pat.legend_y = "Intensity (arb.units)";
  if (const std::size_t at = line.find("Scattering Variable:"); at != std::string_view::npos) {
    const std::string_view name = Cut(Trim_Record(line.substr(at + 20)), 20);
    pat.scat_var = name;
    if (name == "Distance") pat.legend_x = "Distance (Pixels)";
  }
  int npts = 0, npeaks = 0;
  if (!lines.Next(line)) return Fail(c, "ERROR: Reading line 4 in XRF file containing npts");
  if (line.find(':') == std::string_view::npos) return Fail(c, "ERROR: Reading npts in XRF file, ':' is missing!");
  if (!Count_After_Colon(line, npts)) return Fail(c, "ERROR: Reading npts in XRF file");
  if (!lines.Next(line) || line.find(':') == std::string_view::npos)
    return Fail(c, "ERROR: Reading npeaks in XRF file, ':' is missing!");
  if (!Count_After_Colon(line, npeaks)) return Fail(c, "ERROR: Reading npeaks in XRF file");
  if (npts < 1) return Fail(c, "ERROR: npts <= 0 in XRF file");
  // The peaks are written at the right of the first npeaks point lines, so there cannot be more of
  // them than points.
  if (npeaks < 0 || npeaks > npts) return Fail(c, "ERROR: more peaks than points in XRF file");
  lines.Skip(1);
  const long long remaining = lines.Remaining();
  auto numeric_error = [&](long long i) {
    return Fail(c, quellix::system::Write_Format("(A,I6,A)", "ERROR: Reading numeric line #", static_cast<int>(i),
                                                 " in XRF file"));
  };
  // When lines are missing, the message names the first missing one: with 40 lines left for 50
  // points it is number 41, counted from the first numeric line.
  if (npts > remaining) return numeric_error(remaining + 1);
  Allocate_Points(pat, npts, true, false);
  pat.wave[0] = pat.wave[1] = 1.0f;
  prf.n_phases = 1;
  prf.n_refl = npeaks;
  prf.n_excl = 0;
  Allocate_Reflections(prf, npeaks);
  for (int j = 0; j < npeaks; ++j) (*prf.refl_phase)[j] = 1;
  float ignored = 0, intensity = 0, width = 0, eta = 0;
  for (int i = 0; i < npts; ++i) {
    const std::size_t u = i;
    lines.Next(line);
    List_Reader list(i < npeaks ? Cut(line, 200) : line);
    // The columns are x, observed, calculated, one value that is not kept, and background. A peak
    // line goes on with position, another value that is not kept, intensity, width and eta.
    bool ok = list.Real(pat.x[u]) && list.Real(pat.y[u]) && list.Real(pat.calc[u]) && list.Real(ignored) &&
              list.Real(pat.background[u]);
    if (ok && i < npeaks)
      ok = list.Real((*prf.refl_pos)[u]) && list.Real(ignored) && list.Real(intensity) && list.Real(width) &&
           list.Real(eta);
    if (!ok) return numeric_error(i + 1);
    if (i < npeaks) {
      const std::string_view text = Cut(line, 200);
      const std::size_t open = text.find('(');
      const std::string_view peak =
          open == std::string_view::npos ? std::string_view() : Cut(Trim_Record(text.substr(open)), 60);
      // The label text is a blank, at most 60 characters from the first "(" of the line onward,
      // and the 6 of " Int.:", together at most 67 of the 72. A line without "(" gives an empty
      // middle part.
      char item[72] = " ";
      std::copy(peak.begin(), peak.end(), item + 1);
      const std::string_view head(" Int.:");
      std::copy(head.begin(), head.end(), item + 1 + peak.size());
      Write_Label((*prf.refl_label)[u], "(A,F10.1,A,F8.2,A,F7.3)",
                  {std::string_view(item, 1 + peak.size() + head.size()), intensity, " Fwhm:", width, " Eta:", eta});
    }
  }
  pat.x_min = pat.x.front();
  pat.x_max = pat.x.back();
  const auto ys = std::minmax_element(pat.y.begin(), pat.y.end());
  const auto cs = std::minmax_element(pat.calc.begin(), pat.calc.end());
  pat.y_max = std::max(*ys.second, *cs.second);
  pat.y_min = std::min(*ys.first, *cs.first);
  c.ierr = 0;
}

// ---- single-crystal form

bool Read_Single_Crystal_Line(std::string_view line, float& x, float& obs, float& calc, float& sigma, int& h, int& k,
                              int& l) {
  // Both passes over the file use this one test, so the number of lines counted equals the number
  // stored. The indices are limited to -128..127 because each must fit one byte of the packed
  // code.
  List_Reader list(line);
  float ignored = 0;
  return list.Real(x) && list.Real(obs) && list.Real(calc) && list.Real(sigma) && list.Real(ignored) && list.Int(h) &&
         list.Int(k) && list.Int(l) && h >= -128 && h <= 127 && k >= -128 && k <= 127 && l >= -128 && l <= 127;
}

void Read_Single_Crystal(Read_Context& c, Line_Reader& lines) {
  Diffraction_Pattern& pat = c.pattern;
  Profile_PRF_Type& prf = c.prf;
  std::string_view line;
  float x, obs, calc, sigma;
  int h, k, l;
  // Lines that cannot be read are skipped: count the readable ones first.
  int n = 0;
  while (lines.Next(line))
    if (Read_Single_Crystal_Line(line, x, obs, calc, sigma, h, k, l)) ++n;
  if (n > 0) Allocate_Points(pat, n, false, true);
  prf.n_phases = 1;
  prf.n_refl = n;
  Allocate_Reflections(prf, n);
  // The counting pass has used up the lines, so the reader goes back to the start and again passes
  // the title line and the line that named the form.
  lines.Rewind();
  lines.Skip(2);
  int r = 0;
  while (r < n && lines.Next(line)) {
    if (!Read_Single_Crystal_Line(line, x, obs, calc, sigma, h, k, l)) continue;
    const std::size_t u = r;
    // Each line is a point and a reflection at once, with the same x. The constant added to the
    // code below is the packed form of phase 1, lambda 1 and indices 0 0 0, with the three offsets
    // of 128 included, so 1 0 -1 gives 159481983 and Decode returns the same indices.
    pat.x[u] = x, pat.y[u] = obs, pat.calc[u] = calc, pat.sigma[u] = sigma;
    (*prf.refl_phase)[u] = 1;
    (*prf.refl_pos)[u] = x;
    (*prf.refl_code)[u] = 159416448 + h * 65536 + k * 256 + l;
    Write_Label((*prf.refl_label)[u], "(A,3I3,A,I2)", {" (", h, k, l, ") ph:", 1});
    ++r;
  }
  Phase_Field = 1;
  if (n >= 1) {
    Full_Ranges(pat, n);
    pat.scat_var = "mono";
    prf.kind = "MONO";
  }
  c.ierr = 0;
}

// ---- distance form

// The counts of a pair file's groups; false when the file cannot be read.
bool Pair_File_Groups(const std::string& path, std::vector<int>& counts) {
  counts.clear();
  if (!Exists_As_File(path) || !Load_File(path, Pair_Buffer)) return false;
  Line_Reader lines(Pair_Buffer);
  std::string_view line;
  int groups = 0;
  // Expected are one line that is ignored, a line with the number of groups after a colon, another
  // ignored line, and then one count line for each group. The number of groups is compared with
  // the lines left before any count is read.
  if (!lines.Skip(1) || !lines.Next(line) || line.find(':') == std::string_view::npos ||
      !Count_After_Colon(line, groups) || groups < 0 || !lines.Skip(1) || groups > lines.Remaining())
    return false;
  long long total = 0;
  for (int g = 0; g < groups; ++g) {
    int count = 0;
    if (!lines.Next(line) || Read_Format(line, "(I8)", count) != 0 || count < 0) return false;
    total += count;
    counts.push_back(count);
  }
  // Every pair takes a line after its group's three.
  return total + 3LL * groups <= lines.Remaining();
}

void Read_Distance(Read_Context& c, Line_Reader& lines) {
  Diffraction_Pattern& pat = c.pattern;
  Profile_PRF_Type& prf = c.prf;
  quellix::Slots<std::string, Max_Prf_Phases> pair_names;
  int n_pair_lines = 0;
  std::string_view line;
  bool have_line = false;
  // The loop ends on the first line without "Pairs", and that same line is then searched for the
  // number of points.
  while ((have_line = lines.Next(line)) && line.find("Pairs") != std::string_view::npos) {
    if (n_pair_lines == Max_Prf_Phases) return Fail(c, "ERROR: more than 16 pair files");
    ++n_pair_lines;
    const std::size_t colon = line.rfind(':');
    const std::string_view name = colon == std::string_view::npos ? line : line.substr(colon + 1);
    pair_names[n_pair_lines] = Cut(Trim_Record(name), 200);
  }
  // This return and the two below set no message; ierr is still -1, so the caller sees a failure
  // without a text of its own.
  if (!have_line) return;
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  int npts = 0;
  if (!Count_After_Colon(line, npts)) return;
  if (npts < 1) return Fail(c, "ERROR: npts <= 0");
  lines.Skip(2);
  // The header may promise more points than the file has: 5000 promised with 1200 lines left
  // allocates 1200.
  const int size = static_cast<int>(std::min<long long>(npts, std::max<long long>(lines.Remaining(), 1)));
  Allocate_Points(pat, size, false, true);
  int read = 0;
  while (read < size && lines.Next(line)) {
    const std::size_t u = read;
    List_Reader list(line);
    // The order in this form is x, observed, sigma, calculated. The first line that cannot be read
    // ends the data, and its half-filled entries are zeroed before the arrays are cut back to the
    // points read.
    if (!(list.Real(pat.x[u]) && list.Real(pat.y[u]) && list.Real(pat.sigma[u]) && list.Real(pat.calc[u]))) {
      pat.x[u] = pat.y[u] = pat.sigma[u] = pat.calc[u] = 0.0f;
      break;
    }
    ++read;
  }
  // Only the points read are kept.
  for (auto* v : {&pat.x, &pat.y, &pat.calc, &pat.sigma}) v->resize(read);
  pat.n_points = read;
  for (int i = 0; i < read; ++i) {
    const std::size_t u = i;
    pat.y[u] *= 1000.0f, pat.calc[u] *= 1000.0f, pat.sigma[u] *= 1000.0f;
  }

  // Pair files, named relative to the profile file's directory.
  quellix::Slots<std::string, Max_Prf_Phases> paths;
  quellix::Slots<std::vector<int>, Max_Prf_Phases> groups;
  quellix::Slots<bool, Max_Prf_Phases> usable{};
  long long total = 0;
  for (int j = 1; j <= n_pair_lines; ++j) {
    const std::string& name = pair_names[j];
    // A blank name or a file that cannot be used keeps its number j, so the phase of a reflection
    // remains the position of its "Pairs" line in the header.
    if (name.empty()) continue;
    const bool absolute = name.front() == '/' || name.front() == '\\' || (name.size() > 1 && name[1] == ':');
    paths[j] = absolute || prf.directory.empty() ? name : prf.directory + Separator() + name;
    usable[j] = Pair_File_Groups(paths[j], groups[j]);
    if (usable[j])
      for (int g : groups[j]) total += g;
  }
  // A total that does not fit an int leaves the pattern without reflections, and the points are
  // still kept.
  if (total > std::numeric_limits<int>::max()) total = 0;
  prf.n_refl = static_cast<int>(total);
  prf.n_phases = prf.n_refl != 0 ? n_pair_lines : 1;
  Allocate_Reflections(prf, prf.n_refl);
  int k = 0;
  for (int j = 1; j <= n_pair_lines && prf.n_refl > 0; ++j) {
    // The first pass left just the last pair file in the buffer, so each file is loaded again
    // here. The group names are views into that buffer and must be used before the next load.
    if (!usable[j] || !Load_File(paths[j], Pair_Buffer)) continue;
    const std::vector<int>& counts = groups[j];
    Line_Reader pair(Pair_Buffer);
    pair.Skip(3 + static_cast<int>(counts.size()));
    for (std::size_t g = 0; g < counts.size(); ++g) {
      std::string_view text;
      pair.Skip(1);
      pair.Next(text);
      std::string_view group = Trim_Left_Blanks_Tabs(Cut(text, 60));
      group = group.substr(0, std::min(group.find(' '), group.size()));
      pair.Skip(1);
      // The bound on k keeps the writes inside the tables sized from the first pass, even if a
      // file reads differently the second time.
      for (int m = 0; m < counts[g] && k < prf.n_refl; ++m, ++k) {
        const std::size_t u = k;
        float d = 0, ignored = 0;
        int number = 0, mult = 0;
        pair.Next(text);
        List_Reader list(text);
        // A pair that cannot be read still takes its place, with distance 0 and multiplicity 0, so
        // the later pairs stay aligned with the counts.
        if (!(list.Int(number) && list.Real(d) && list.Real(ignored) && list.Int(mult))) d = 0, mult = 0;
        (*prf.refl_pos)[u] = d;
        (*prf.refl_phase)[u] = j;
        (*prf.refl_code)[u] = static_cast<int>(g) + 1;
        char item[80] = " ";
        const std::string_view tail(" mult=");
        const std::string_view name = Cut(group, 60);
        std::copy(name.begin(), name.end(), item + 1);
        std::copy(tail.begin(), tail.end(), item + 1 + name.size());
        Write_Label((*prf.refl_label)[u], "(A,F8.4,A,I4)",
                    {" d=", d, std::string_view(item, 1 + name.size() + tail.size()), mult});
      }
    }
  }
  // Pair files alone do not make the read succeed: without one readable point ierr remains -1.
  if (read >= 1) {
    Full_Ranges(pat, read);
    pat.scat_var = "Distance";
    prf.kind = "PRF";
    c.ierr = 0;
  }
}

}  // namespace

float Calc_Peak_Shift(float x, float zero, float sycos, float sysin, bool tof) {
  if (tof) return zero;
  // The displacement terms depend on half the angle, in degrees. With zero 0.1, sycos 0.02 and
  // sysin 0, x = 60 gives 0.1 + 0.02 x cos 30 = 0.1173. The callers subtract the result from x.
  const float half = 0.5f * x;
  return zero + sycos * quellix::math::Cos_Deg(half) + sysin * quellix::math::Sin_Deg(half);
}

int Count_Columns(std::string_view line) {
  line = Trim_Record(line);
  int n = 0;
  // Counted are the places where a blank is followed by something else, so the first value is left
  // out: "2 3000 1.5" gives 2. Tabs and commas do not separate here, and a blank line gives 0.
  for (std::size_t i = 1; i < line.size(); ++i)
    if (line[i] != ' ' && line[i - 1] == ' ') ++n;
  return n;
}

// The caller gets a reference to the reader's own table, whose contents change with the next
// tab-separated file.
const quellix::Slots<float, Max_Prf_Phases>& Tick_Offset_Table() { return Tick_Table; }
int Last_Phase_Field() { return Phase_Field; }

void Read_Prf_File(std::string_view path_text, Diffraction_Pattern& pattern, Profile_PRF_Type& prf, int& ierr,
                   std::string& message, std::size_t message_length) {
  vistrell::Clear_Diffraction_Pattern(pattern);
  pattern = Diffraction_Pattern{};
  Clear_Prf_Profile(prf);
  // The failure state is set before anything can go wrong, and the form readers change it to 0
  // when they finish.
  ierr = -1;
  Vector_Counts.fill(0);
  Read_Context c{pattern, prf, ierr, message, message_length, std::string(Trim_Right_Record(path_text)), {}};
  if (!Exists_As_File(c.path)) return Fail(c, "ERROR 00: File not found");
  if (!Load_File(c.path, File_Buffer)) return Fail(c, "Error open file");
  Split_Path(c.path, prf.directory, prf.file_name);
  prf.kind = "PRF";

  Line_Reader lines(File_Buffer);
  std::string_view line;
  if (!lines.Next(line)) return Fail(c, "ERROR: Reading line 1");
  line = Cut(line, 256);
  if (line.substr(0, 4) == "IGOR") return Fail(c, "ERROR: file type IGOR");
  std::string_view title = Trim_Left_Blanks_Tabs(line);
  if (title.substr(0, 6) == "Title:") title.remove_prefix(6);
  pattern.title = Cut(Trim_Right_Record(title), 180);
  // The temperature is looked for in the whole first line, so it also stays part of the title. If
  // no number follows the mark it is 0.
  if (const std::size_t at = line.find("TEMP:"); at != std::string_view::npos) {
    List_Reader list(line.substr(at + 5));
    if (!list.Real(pattern.t_sample)) pattern.t_sample = 0.0f;
  }
  if (!lines.Next(line)) return Fail(c, "ERROR: Reading line 2");
  c.line2 = Cut(line, 256);
  const std::size_t dot = c.path.rfind('.');
  // The comparison covers four characters from the last dot and respects case, so ".XRF" is not
  // recognised. A match overrides whatever the second line says.
  const bool xrf = dot != std::string::npos && c.path.compare(dot, 4, ".xrf") == 0;
  // The second line is compared untrimmed, because the leading blank of " Sin" is part of the
  // mark. A line that matches none of the marks goes to the tab-separated reader, which makes its
  // own checks.
  const std::string_view form =
      xrf ? std::string_view("xrft") : c.line2.substr(0, std::min<std::size_t>(4, c.line2.size()));
  if (form == "xrft") Read_Peak_Fit_Output(c, lines);
  else if (form == "3111") Read_Eight_Column(c, lines);
  else if (form == " Sin") Read_Single_Crystal(c, lines);
  else if (form == "# R ") Read_Distance(c, lines);
  else Read_Tab_Separated(c, lines);
}

// ---- raw multi-detector files

namespace {

// Clears the profiles n_loaded + 1 to n_loaded + ndet and gives each the npts points, the
// wavelength and the names of a detector of the file.
void Clear_Detector_Profiles(int n_loaded, int ndet, int npts, float lambda, const std::string& file_name,
                             const std::string& directory) {
  Plotter_State& s = State();
  for (int d = 1; d <= ndet; ++d) {
    // With 2 profiles loaded and 3 detectors, slots 3, 4 and 5 are filled. What they held before
    // is cleared.
    const std::size_t m = n_loaded + d;
    Diffraction_Pattern& pat = s.PAT[m];
    Profile_PRF_Type& prf = s.Prf_Profiles[m];
    vistrell::Clear_Diffraction_Pattern(pat);
    Clear_Prf_Profile(prf);
    pat.x.assign(npts, 0.0f);
    pat.y.assign(npts, 0.0f);
    pat.alloc_x = pat.alloc_y = pat.has_y = true;
    pat.wave[0] = pat.wave[1] = lambda;
    pat.n_points = npts;
    pat.scat_var = "2theta";
    pat.title = Cut(quellix::system::Write_Format("(A,I6,A,A)", "Detector No. ", d, " of ", file_name), 180);
    prf.file_name = file_name;
    prf.directory = directory;
    prf.kind = "RAW";
  }
}

// The ranges of x and y of the profiles n_loaded + 1 to n_loaded + ndet.
void Set_Detector_Ranges(int n_loaded, int ndet, int npts) {
  Plotter_State& s = State();
  for (int d = 1; d <= ndet; ++d) {
    Diffraction_Pattern& pat = s.PAT[n_loaded + d];
    // The limits start reversed so that the first point replaces them. With no points they stay
    // that way, the minimum above the maximum.
    pat.x_min = pat.y_min = quellix::patterns::Huge_Real;
    pat.x_max = pat.y_max = -quellix::patterns::Huge_Real;
    for (int i = 0; i < npts; ++i) {
      pat.x_min = std::min(pat.x_min, pat.x[i]);
      pat.x_max = std::max(pat.x_max, pat.x[i]);
      pat.y_min = std::min(pat.y_min, pat.y[i]);
      pat.y_max = std::max(pat.y_max, pat.y[i]);
    }
  }
}

}  // namespace

void Read_Raw_Detector_File(std::string_view path_text, int ndet, int& n_loaded, int& ierr, std::string& message,
                            std::size_t message_length) {
  ierr = -1;
  auto fail = [&](std::string_view text) { message.assign(Cut(text, message_length)); };
  const std::string path(Trim_Right_Record(path_text));
  if (!Exists_As_File(path)) return fail("ERROR 00: File not found");
  if (!Load_File(path, File_Buffer)) return fail("Error open file");
  // The sum is formed in 64 bits so that it cannot overflow before the comparison. The profile
  // slots are first written after this test and all header checks, so a refused file leaves the
  // loaded profiles as they were.
  if (ndet < 1 || n_loaded < 0 || static_cast<long long>(n_loaded) + ndet > Max_Profiles)
    return fail("The maximum number of profiles has been attained!");
  std::string directory, file_name;
  Split_Path(path, directory, file_name);

  Line_Reader lines(File_Buffer);
  std::string_view line;
  if (!lines.Next(line)) return fail("ERROR: Reading line #1");
  if (!lines.Next(line)) return fail("ERROR: Reading line #2: wavelength");
  // A wavelength the file does not give is 0.
  float lambda = 0.0f;
  if (line.find("lambda :") != std::string_view::npos) {
    List_Reader list(line.substr(line.find(':') + 1));
    if (!list.Real(lambda)) lambda = 0.0f;
  }
  if (!lines.Skip(1) || !lines.Next(line)) return fail("ERROR: Reading line #4:");
  // These keep their memory between calls and are reset each time, as the number of detectors may
  // differ.
  static std::vector<float> efficiency, shift, counts;
  efficiency.assign(ndet, 1.0f);
  shift.assign(ndet, 0.0f);
  counts.assign(ndet, 0.0f);
  {
    List_Reader list(line);
    bool ok = true;
    for (int d = 0; d < ndet && ok; ++d) ok = list.Real(efficiency[d]);
    // One unreadable efficiency sets all of them to 1, since a partly read line would scale the
    // detectors unequally. Zero, negative and NaN values become 1 below, because the counts are
    // divided by them.
    if (!ok || !State().Use_Detector_Efficiencies) std::fill(efficiency.begin(), efficiency.end(), 1.0f);
    for (float& e : efficiency)
      if (!(e > 0.0f)) e = 1.0f;
  }
  if (!lines.Next(line)) return fail("ERROR: Reading line #5: detectors shift");
  {
    // Shifts the line does not give are 0.
    List_Reader list(line);
    for (int d = 0; d < ndet; ++d)
      if (!list.Real(shift[d])) {
        // Shifts already read are kept, unlike the efficiencies: with four detectors, "0.1 0.2 x
        // 0.4" gives 0.1, 0.2, 0, 0.
        std::fill(shift.begin() + d, shift.end(), 0.0f);
        break;
      }
  }
  static constexpr const char* header_messages[] = {
      "ERROR: Reading line #6: alpha1 divergency", "ERROR: Reading line #7: monitor value",
      "ERROR: Reading line #8: omega", "ERROR: Reading line #9: sample temperature",
      "ERROR: Reading line #10: sample owner"};
  for (const char* text : header_messages)
    if (!lines.Next(line)) return fail(text);
  lines.Skip(1);
  if (!lines.Next(line)) return fail("ERROR: Reading line #12: descriptors");

  // Points: the readable non-blank lines (a line that cannot be read is skipped).
  auto read_point = [&](std::string_view text, float& angle) {
    // The counts go into the shared array as they are read, so after a false result it may hold a
    // mixture of two lines and must not be used.
    List_Reader list(Cut(text, 575));
    if (!list.Real(angle)) return false;
    for (int d = 0; d < ndet; ++d)
      if (!list.Real(counts[d])) return false;
    return true;
  };
  int npts = 0;
  float angle = 0.0f;
  // The copy has its own position, so counting the points leaves the original reader at the first
  // data line for the second pass. Both passes apply the same test, so p ends at npts.
  Line_Reader data = lines;
  while (data.Next(line))
    if (!Trim_Record(line).empty() && read_point(line, angle)) ++npts;

  Clear_Detector_Profiles(n_loaded, ndet, npts, lambda, file_name, directory);
  Plotter_State& s = State();
  int p = 0;
  while (p < npts && lines.Next(line)) {
    if (Trim_Record(line).empty() || !read_point(line, angle)) continue;
    for (int d = 1; d <= ndet; ++d) {
      Diffraction_Pattern& pat = s.PAT[n_loaded + d];
      // Each detector sees the same angle through its own shift: angle 10 with shift 0.2 is stored
      // as 9.8, and 500 counts at efficiency 0.5 as 1000.
      pat.x[p] = angle - shift[d - 1];
      pat.y[p] = counts[d - 1] / efficiency[d - 1];
    }
    ++p;
  }
  Set_Detector_Ranges(n_loaded, ndet, npts);
  // The number of loaded profiles grows last, because the calls above still use the old value to
  // find the new slots.
  n_loaded += ndet;
  ierr = 0;
}

}  // namespace vistrell
