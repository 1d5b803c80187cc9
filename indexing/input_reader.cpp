// The input file of an indexing run and the preparation of its observed lines.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "pravik.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"

namespace pravik {

namespace strings = quellix::strings;

namespace {

namespace sys = quellix::system;

// The input file held as records; `next` is the index of the next record (0-based), so the
// line number of record i is i + 1.
struct Input_Records {
  std::vector<std::string> records;
  std::size_t next = 0;
  bool at_end() const { return next >= records.size(); }
};

Input_Records In;

// A real item is a finite number: NaN or an infinity is as unreadable as a letter.
bool Parse_Item(const std::string& item, float& value) {
  return sys::Read_List(item, value) == 0 && std::isfinite(value);
}
bool Parse_Item(const std::string& item, int& value) {
  // An integer item holds digits and a sign only.
  if (item.find_first_not_of("+-0123456789") != std::string::npos) return false;
  return sys::Read_List(item, value) == 0;
}

// A list-directed read of `count` reals from the next records; the rest of the last record is
// left unread. Returns 0, -1 at the end of the file, or the line number of an unreadable item.
int Read_Reals(int count, float* values) {
  static std::vector<std::string> items;
  int got = 0;
  while (got < count) {
    if (In.at_end()) return -1;
    const int line = static_cast<int>(In.next) + 1;
    Refuse_Hidden_Values(Input_Name, line, In.records[In.next], In.records[In.next]);
    items = strings::Split_Words_At(In.records[In.next++], strings::Blanks_Commas_Tabs);
    for (const std::string& item : items) {
      if (got == count) break;
      if (item == "/") return 0;
      if (!Parse_Item(item, values[got])) return line;
      ++got;
    }
  }
  return 0;
}

template <class T>
int Read_Items(std::initializer_list<T*> targets) {
  std::vector<std::string> items;
  std::size_t got = 0;
  const std::vector<T*> list(targets);
  while (got < list.size()) {
    if (In.at_end()) return -1;
    const int line = static_cast<int>(In.next) + 1;
    Refuse_Hidden_Values(Input_Name, line, In.records[In.next], In.records[In.next]);
    items = strings::Split_Words_At(In.records[In.next++], strings::Blanks_Commas_Tabs);
    for (const std::string& item : items) {
      if (got == list.size()) break;
      if (item == "/") return 0;
      if (!Parse_Item(item, *list[got])) return line;
      ++got;
    }
  }
  return 0;
}

// The next record as text; a missing record is a read error at the line after the last.
const std::string& Next_Record() {
  if (In.at_end()) Report_File_Error(Input_Name, static_cast<int>(In.records.size()) + 1);
  return In.records[In.next++];
}

void Check(int status) {
  if (status == -1) Report_File_Error(Input_Name, static_cast<int>(In.records.size()) + 1);
  if (status > 0) Report_File_Error(Input_Name, status);
}

// A value read that the run cannot take: the message names the line that gave it.
[[noreturn]] void Refuse_At_Line(int line, std::string_view what) {
  Fatal_Error(" ! ERROR IN THE INPUT FILE AT LINE " + std::to_string(line) + ": " + std::string(what) + " !");
}

// Parameter line 4: its words after "!" is cut, read by their count; returns its line number.
int Read_Parameter_Line_4() {
  const int line = static_cast<int>(In.next) + 1;
  std::string text = Next_Record();
  const std::size_t bang = text.find('!');
  if (bang != std::string::npos) text.resize(bang);
  const int words = Count_Words(text);
  if (strings::Trim_Right_Blanks_Tabs_CR(text).empty() || words == 1) {
    Write_Listing_List(" ERROR IN READING !");
    Write_Screen_Line(" ERROR IN READING !");
    throw Run_Stop{1};
  }
  if (words == 4 || words > 7) Report_File_Error(Input_Name, line, &text);
  Refuse_Hidden_Values(Input_Name, line, text, text);
  std::vector<std::string> items;
  items = strings::Split_Words_At(text, strings::Blanks_Commas_Tabs);
  bool ok = items.size() >= static_cast<std::size_t>(words);
  auto real = [&](int i, float& v) { ok = ok && Parse_Item(items[i], v); };
  auto integer = [&](int i, int& v) { ok = ok && Parse_Item(items[i], v); };
  Indexing_Options_Type& o = Options;
  if (ok) {
    real(0, o.EPS);
    real(1, o.FOM);
    if (words == 3) integer(2, o.ISUP);
    if (words >= 5) {
      integer(2, o.N_IMP);
      real(3, o.ZERO_search);
      integer(4, o.ZERO_refinement);
    }
    if (words == 6) integer(5, o.ISUP);
    if (words == 7) {
      integer(5, o.PRAVIK06_OPTION);
      integer(6, o.ISUP);
    }
  }
  if (!ok) Report_File_Error(Input_Name, line, &text);
  if (o.PRAVIK06_OPTION != 0 && o.PRAVIK06_OPTION != 1) o.PRAVIK06_OPTION = 1;
  // The tolerated lines count the lines a search takes (|N_IMP| + 1 of them must stay below N):
  // a count beyond every search is refused here, before it becomes a loop bound or an index.
  if (o.N_IMP < -Max_Search_Lines || o.N_IMP > Max_Search_Lines)
    Refuse_At_Line(line, "N_IMP (" + std::to_string(o.N_IMP) + ") MUST LIE BETWEEN -" +
                             std::to_string(Max_Search_Lines) + " AND " + std::to_string(Max_Search_Lines) +
                             ", THE LINES A SEARCH TAKES AT MOST");
  return line;
}

}  // namespace

namespace {

constexpr float Max_Wave_Line_Wavelength = 100.0f;
constexpr float Max_Wave_Line_Ratio = 1000.0f;

// The wave line, when the next record is one: the two wavelengths and their ratio.
void Read_Wave_Line() {
  Indexing_Options_Type& o = Options;
  const int line = static_cast<int>(In.next) + 1;
  const std::string& r = Next_Record();
  if (r.rfind("! WAVE:", 0) == 0) {
    float v[3] = {0, 0, 0};
    Refuse_Hidden_Values(Input_Name, line, std::string_view(r).substr(r.find(':') + 1), r);
    std::vector<std::string> items;
    items = strings::Split_Words_At(r.substr(r.find(':') + 1), strings::Blanks_Commas_Tabs);
    if (items.size() < 3) Report_File_Error(Input_Name, line);
    for (int i = 0; i < 3; ++i)
      if (!Parse_Item(items[i], v[i])) Report_File_Error(Input_Name, line);
    // The wavelengths and their ratio go into the solution table and the control files, whose
    // fields hold below 100 A and 1000: a negative wavelength, or one of 2147483648, was written
    // there as it stood or as asterisks.
    if (!(v[0] >= 0.0f && v[0] < Max_Wave_Line_Wavelength) || !(v[1] >= 0.0f && v[1] < Max_Wave_Line_Wavelength) ||
        !(v[2] >= 0.0f && v[2] < Max_Wave_Line_Ratio))
      Refuse_At_Line(line, "THE WAVE LINE MUST GIVE WAVELENGTHS OF 0 TO 100 A AND A RATIO OF 0 TO 1000");
    o.lambda1 = v[0];
    o.lambda2 = v[1];
    o.ratio = v[2];
    o.wave_line_given = true;
    Write_Table_Wave_Line();
  }
}

// The data lines: per_line numbers each (the position, its error when given, the second
// extra value).
void Read_Data_Lines(int per_line) {
  const Indexing_Options_Type& o = Options;
  Powder_Lines_Type& p = Lines;
  p.position_read.Resize(0);
  p.extra_2.Resize(0);
  p.d.Resize(0);
  p.d_error.Resize(0);
  float values[4] = {0, 0, 0, 0};
  for (;;) {
    while (!In.at_end() && strings::Trim_Right_Blanks_Tabs_CR(In.records[In.next]).empty()) ++In.next;
    if (In.at_end()) break;
    const int status = Read_Reals(per_line, values);
    if (status == -1) break;
    if (status > 0) Report_File_Error(Input_Name, status);
    p.position_read.Push_Back(values[0]);
    p.d.Push_Back(values[0]);
    p.d_error.Push_Back(o.per_line_errors ? values[1] : 0.0f);
    p.extra_2.Push_Back(o.ISUP == 2 ? values[per_line - 1] : 0.0f);
  }
  p.N_read = p.N_all = p.d.Last();
}

}  // namespace

void Read_Indexing_Input() {
  Indexing_Options_Type& o = Options;
  In = Input_Records{};
  {
    std::string record;
    int status = 0;
    while ((status = sys::Read_Record(Input_Unit, record)) == 0) In.records.push_back(record);
    if (status > 0) Report_File_Error(Input_Name, static_cast<int>(In.records.size()) + 1);
    sys::Close_Unit(Input_Unit);
  }
  // 1. Comment lines, then one more line, none of them used.
  while (!In.at_end() && !In.records[In.next].empty() && In.records[In.next][0] == '#') ++In.next;
  Next_Record();
  // 2. The instrument line, or the file read again from its first line.
  o.instrument_code = -99;
  if (!In.at_end() && In.records[In.next].rfind("! INSTRM:", 0) == 0) {
    const std::string& r = In.records[In.next++];
    const std::string field = r.substr(r.find(':') + 1, 3);
    int code = 0;
    if (sys::Read_Format(field, "(i3)", code) != 0) Report_File_Error(Input_Name, static_cast<int>(In.next));
    o.instrument_code = code;
  } else {
    In.next = 0;
  }
  Write_Table_Instrument_Line();
  // 3. The wave line.
  Read_Wave_Line();
  // 4. The title: its first 64 characters.
  o.title = Next_Record().substr(0, 64);
  o.title.resize(64, ' ');
  // 5-7. Parameter lines 1 to 3.
  while (!In.at_end() && strings::Trim_Right_Blanks_Tabs_CR(In.records[In.next]).empty()) ++In.next;
  const int line1 = static_cast<int>(In.next) + 1;
  Check(Read_Items<int>({&o.N, &o.ITYPE, &o.JC, &o.JT, &o.JH, &o.JO, &o.JM, &o.JTR}));
  // A crystal system is searched when its switch is not 0: one written otherwise than 1 (-1 for
  // "no") is taken for yes, as it always was, and the screen says so, since the triclinic search
  // alone takes minutes.
  const std::pair<const char*, int> switches[] = {{"JC", o.JC}, {"JT", o.JT}, {"JH", o.JH},
                                                  {"JO", o.JO}, {"JM", o.JM}, {"JTR", o.JTR}};
  for (const auto& [name, value] : switches)
    if (value != 0 && value != 1)
      Write_Screen_Line(std::string(" => ") + name + " = " + std::to_string(value) +
                        " is not 0: its crystal system is searched (0 leaves it out)");
  if (o.N > Max_Search_Lines) {
    Write_Screen_Line(" Only the first 50 lines will be considered !");
    o.N = Max_Search_Lines;
  }
  Check(Read_Items<float>({&o.AMAX, &o.BMAX, &o.CMAX, &o.VOLMIN, &o.VOLMAX, &o.BEMIN, &o.BEMAX}));
  Check(Read_Items<float>({&o.WAVE, &o.POIMOL, &o.DENS, &o.DELDEN}));
  if (!o.wave_line_given) {
    o.lambda1 = o.WAVE;
    o.lambda2 = o.WAVE;
    o.ratio = 1.0f;
  }
  Write_Table_Headings();
  // 8. Parameter line 4.
  const int line4 = Read_Parameter_Line_4();
  if (o.ITYPE < 1 || o.ITYPE > 4) Refuse_At_Line(line1, "THE KIND OF THE POSITIONS (ITYPE) MUST BE 1, 2, 3 OR 4");
  if (o.ISUP < 0 || o.ISUP > 2) Refuse_At_Line(line4, "ISUP MUST BE 0, 1 OR 2");
  if (o.N < 1) Refuse_At_Line(line1, "THE NUMBER OF LINES N MUST BE AT LEAST 5");
  Check_Zero_Search_Value();
  // A zero wavelength asks for the default; a negative one is an input error, not a default.
  if (o.WAVE < 0.0f) Fatal_Error(" ! ERROR IN THE INPUT FILE: THE WAVELENGTH (WAVE) MUST BE POSITIVE !");
  // A zero figure of merit asks for the default; a negative one is an input error, as is one no
  // solution can reach.
  if (o.FOM < 0.0f || o.FOM >= Max_Figure_Of_Merit)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE FIGURE OF MERIT (FOM) MUST HOLD 0 <= FOM < " +
                std::to_string(static_cast<int>(Max_Figure_Of_Merit)) + " !");
  // A zero limit asks for the default; a negative one is an input error, not a default.
  if (o.AMAX < 0.0f || o.BMAX < 0.0f || o.CMAX < 0.0f)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: AMAX, BMAX AND CMAX MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !");
  if (o.VOLMAX < 0.0f)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= " +
                std::to_string(static_cast<int>(Max_Cell_Volume)) + " A**3 !");
  if (o.BEMIN < 0.0f || o.BEMAX < 0.0f)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE BETA LIMITS MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !");
  if (o.EPS < 0.0f)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE TOLERANCE (EPS) MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !");
  // The density enters the search when the three numbers are given: a negative one, or an error
  // as large as the density, gave volume windows below zero that no cell could fill, and a
  // search that found nothing without a word.
  if (o.POIMOL < 0.0f || o.DENS < 0.0f || o.DELDEN < 0.0f ||
      (o.POIMOL * o.DENS * o.DELDEN > 1e-4f && o.DELDEN >= o.DENS))
    Fatal_Error(
        " ! ERROR IN THE INPUT FILE: THE MOLECULAR WEIGHT, THE DENSITY AND ITS ERROR MUST NOT BE NEGATIVE, THE ERROR "
        "BELOW THE DENSITY !");
  // Defaults.
  auto not_given = [](float v) { return v <= 1e-5f; };
  if (not_given(o.WAVE)) {
    o.WAVE = 1.540598f;
    // A pattern exported without its wavelength gives 0: the search then runs in Cu K-alpha1,
    // which the user must know before reading any cell it finds.
    Write_Screen_Line(" => No wavelength is given (WAVE 0): the search takes the default, Cu K-alpha1 1.540598 A");
  }
  if (not_given(o.AMAX)) o.AMAX = 25.0f;
  if (not_given(o.BMAX)) o.BMAX = 25.0f;
  if (not_given(o.CMAX)) o.CMAX = 25.0f;
  if (not_given(o.VOLMAX)) o.VOLMAX = 2500.0f;
  if (not_given(o.BEMIN)) o.BEMIN = 90.0f;
  if (not_given(o.BEMAX)) o.BEMAX = 125.0f;
  if (not_given(o.FOM)) o.FOM = 10.0f;
  // Limits the search can go through in a bounded time, with counts that fit their integers.
  if (o.AMAX > Max_Cell_Edge || o.BMAX > Max_Cell_Edge || o.CMAX > Max_Cell_Edge)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: AMAX, BMAX AND CMAX MUST NOT EXCEED " +
                std::to_string(static_cast<int>(Max_Cell_Edge)) + " A !");
  if (o.VOLMAX > Max_Cell_Volume || o.VOLMIN < 0.0f || o.VOLMIN >= o.VOLMAX)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= " +
                std::to_string(static_cast<int>(Max_Cell_Volume)) + " A**3 !");
  if (o.BEMIN > o.BEMAX || o.BEMAX >= 180.0f)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: THE BETA LIMITS MUST HOLD BEMIN <= BEMAX < 180 DEGREES !");
  o.per_line_errors = std::fabs(o.EPS - 1.0f) <= 1e-5f;
  // 9. Data lines.
  const int per_line = 1 + (o.per_line_errors ? 1 : 0) + o.ISUP;
  Read_Data_Lines(per_line);
  if (!o.per_line_errors && not_given(o.EPS)) o.EPS = o.WAVE * 0.03f / 1.540598f;
}

void Check_Scaled_Line(int j) {
  const Powder_Lines_Type& p = Lines;
  // The search holds 1/d^2 and its window in units of 1e-8 in 32-bit integers.
  constexpr float limit = 2147483520.0f;
  const float q = 1e8f * p.Q[j], w = 1e8f * p.Q_error[j];
  if (!(std::fabs(q) < limit) || !(std::fabs(w) < limit))
    Fatal_Error(" ! ERROR IN THE INPUT FILE: DATA LINE " + std::to_string(j) +
                " GIVES D = " + sys::List_Directed_Real_Text(p.d[j]) + " A WITH ITS ERROR " +
                sys::List_Directed_Real_Text(p.d_error[j]) +
                ": THE SEARCH TAKES D-SPACINGS ABOVE 0.22 A (CHECK THE WAVELENGTH) !");
}

float Two_Theta_Error_From_D(float d, float d_error, float wave) {
  const float theta = std::asin(wave / (2.0f * d));
  return 2.0f * Rad_To_Deg * std::tan(theta) * d_error / d;
}

void Recompute_Line_Statistics() {
  Powder_Lines_Type& p = Lines;
  float sum = 0;
  for (int j = 1; j <= p.N; ++j) sum += p.two_theta_error[j];
  p.mean_two_theta_error = sum / static_cast<float>(p.N);
  const float dn = p.d[p.N];
  p.volume_estimate = 0.6f / (1.0f / static_cast<float>(p.N) - 0.0052f) * dn * dn * dn;
}

namespace {

// The errors of the n_all lines, in the units of their positions (of the given kind), and the
// largest error in 2-theta.
void Set_Line_Errors(const Indexing_Options_Type& o, float lambda, int kind, int n_all, Powder_Lines_Type& p) {
  quellix::Slot_Vector<float>& err = p.d_error;
  if (o.per_line_errors) {
    float largest = 0;
    for (int j = 1; j <= n_all; ++j) {
      const float x = p.d[j], e = err[j];
      float e2t = 0;
      if (kind == 1) e2t = 2.0f * e + 0.015f;
      if (kind == 2) e2t = e + 0.015f;
      if (kind == 3) e2t = 2.0f * e * Rad_To_Deg * lambda / (x * std::sqrt(4.0f * x * x - lambda * lambda)) + 0.015f;
      if (kind == 4) e2t = Rad_To_Deg * lambda * e / std::sqrt(x * (4.0f - lambda * lambda * x)) + 0.015f;
      largest = std::max(largest, e2t);
    }
    p.max_two_theta_error = largest;
  } else {
    p.max_two_theta_error = o.EPS + 0.015f;
    const float eps = kind == 1 ? o.EPS / 2.0f : o.EPS;
    for (int j = 1; j <= n_all; ++j) {
      const float x = p.d[j];
      if (kind <= 2) err[j] = eps;
      if (kind == 3)
        err[j] = (x / lambda) * (eps / 2.0f * 3.14159265f / 180.0f) * std::sqrt(4.0f * x * x - lambda * lambda);
      if (kind == 4)
        err[j] = (eps / 2.0f * 2.0f * 3.14159265f / 180.0f / lambda) * std::sqrt(x * (4.0f - lambda * lambda * x));
    }
  }
}

// The listing of the input: the title and the N lines with their errors.
void List_Input_Lines(const Indexing_Options_Type& o, int kind, const Powder_Lines_Type& p) {
  const quellix::Slot_Vector<float>& v = p.d;
  const quellix::Slot_Vector<float>& err = p.d_error;
  Write_Listing("('1',/,' ',6X,68('-'),/,' ',6X,'| ',A,' |',/,' ',6X,68('-'))", o.title);
  Write_Listing("(/,36X,'INPUT DATA',/,36X,10('*'))");
  static const char* headings[5] = {"", "(12X,'EXPERIMENTAL',35X,'EXPERIMENTAL',/,15X,'THETA',43X,'ERROR',/)",
                                    "(12X,'EXPERIMENTAL',35X,'EXPERIMENTAL',/,14X,'2-THETA',42X,'ERROR',/)",
                                    "(12X,'EXPERIMENTAL',35X,'EXPERIMENTAL',/,14X,'D VALUES',41X,'ERROR',/)",
                                    "(12X,'EXPERIMENTAL',35X,'EXPERIMENTAL',/,14X,'Q VALUES',41X,'ERROR',/)"};
  Write_Listing(headings[kind]);
  for (int j = 1; j <= p.N; ++j) {
    if (kind == 3) Write_Listing("(11X,F10.4,37X,F10.4)", v[j], err[j]);
    else Write_Listing("(11X,F10.3,36X,F10.3)", v[j], err[j]);
  }
}

}  // namespace

void Prepare_Observed_Lines() {
  Indexing_Options_Type& o = Options;
  Powder_Lines_Type& p = Lines;
  const float lambda = o.WAVE;
  const int kind = o.ITYPE;
  const int n_all = p.N_all;
  if (n_all < 5)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: AT LEAST 5 LINES ARE NEEDED, THE FILE GIVES " + std::to_string(n_all) +
                " !");
  // Every position must be reachable with the wavelength.
  for (int j = 1; j <= n_all; ++j) {
    const float x = p.d[j];
    bool ok = true;
    if (kind == 1) ok = x > 0.0f && x < 90.0f;
    if (kind == 2) ok = x > 0.0f && x < 180.0f;
    if (kind == 3) ok = x > lambda / 2.0f;
    if (kind == 4) ok = x > 0.0f && x < 4.0f / (lambda * lambda);
    if (!ok)
      Fatal_Error(" ! ERROR IN THE INPUT FILE: DATA LINE " + std::to_string(j) + " (" +
                  sys::List_Directed_Real_Text(x) + ") CANNOT BE OBSERVED WITH THE WAVELENGTH " +
                  sys::List_Directed_Real_Text(lambda) + " !");
  }
  // Errors of the lines, in the units of their positions.
  Set_Line_Errors(o, lambda, kind, n_all, p);
  quellix::Slot_Vector<float>& err = p.d_error;
  // Order and duplicates: d decreasing, the other kinds increasing.
  quellix::Slot_Vector<float>& v = p.d;
  if (kind == 3 && !o.per_line_errors && v[1] < v[2] && v[2] < v[3] && v[3] < v[4]) {
    std::reverse(v.begin() + 1, v.begin() + 1 + n_all);
    std::reverse(err.begin() + 1, err.begin() + 1 + n_all);
  }
  auto in_order = [&](float first, float second) { return kind == 3 ? first > second : first < second; };
  bool ordered = true;
  for (int j = 1; j < p.N_all; ++j)
    if (!in_order(v[j], v[j + 1])) ordered = false;
  if (!ordered) {
    for (int i = 1; i <= p.N_all; ++i) {
      for (int j = i + 1; j <= p.N_all; ++j) {
        while (j <= p.N_all && v[j] == v[i]) {
          v[j] = v[p.N_all];
          err[j] = err[p.N_all];
          --p.N_all;
        }
        if (j > p.N_all) break;
        if (!in_order(v[i], v[j])) {
          std::swap(v[i], v[j]);
          std::swap(err[i], err[j]);
        }
      }
    }
  }
  p.N = std::min(o.N, p.N_all);
  if (p.N < 5)
    Fatal_Error(" ! ERROR IN THE INPUT FILE: AT LEAST 5 DIFFERENT LINES ARE NEEDED, THE SEARCHES WOULD HAVE " +
                std::to_string(p.N) + " !");
  p.M = p.N;
  // Listing of the input.
  List_Input_Lines(o, kind, p);
  Start_Time = std::chrono::steady_clock::now();
  // Conversion to d, 2-theta and Q.
  const float h = lambda / 2.0f;
  p.two_theta.Resize(n_all, 0.0f);
  p.two_theta_error.Resize(n_all, 0.0f);
  p.Q.Resize(n_all, 0.0f);
  p.Q_error.Resize(n_all, 0.0f);
  p.Q_scaled.Resize(n_all, 0);
  p.Q_window_scaled.Resize(n_all, 0);
  p.d.Resize_Keeping(n_all);
  p.d_error.Resize_Keeping(n_all);
  for (int j = 1; j <= p.N_all; ++j) {
    const float x = v[j], e = err[j];
    if (kind <= 2) {
      const float tt = kind == 1 ? 2.0f * x : x;
      const float theta_error = (kind == 1 ? e : e / 2.0f) * Deg_To_Rad;
      p.two_theta[j] = tt;
      p.d[j] = h / std::sin(tt / 2.0f * Deg_To_Rad);
      p.d_error[j] = p.d[j] * theta_error / std::tan(tt / 2.0f * Deg_To_Rad);
      p.two_theta_error[j] = kind == 1 ? 2.0f * e : e;
    } else {
      if (kind == 3) {
        p.d[j] = x;
        p.d_error[j] = e;
      } else {
        p.d[j] = 1.0f / std::sqrt(x);
        p.d_error[j] = 0.5f * p.d[j] * (e / x);
      }
      p.two_theta[j] = 2.0f * Rad_To_Deg * std::asin(h / p.d[j]);
      p.two_theta_error[j] = Two_Theta_Error_From_D(p.d[j], p.d_error[j], lambda);
    }
    const float d = p.d[j];
    p.Q[j] = 1.0f / (d * d);
    p.Q_error[j] = 2.0f * p.d_error[j] / (d * d * d);
    Check_Scaled_Line(j);
  }
  Recompute_Line_Statistics();
  Size_Work_Area(p.N_all);
}

}  // namespace pravik
