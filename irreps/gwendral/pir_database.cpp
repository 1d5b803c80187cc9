// The database of physically irreducible representations: reader, export and matrix access.
#include "pir_database.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace gwendral {

namespace sy = quellix::system;

// Parses the text table of irreps into a set of shared arrays and pools, then rebuilds real
// representation matrices from them on request. Each record keeps 1-based offsets into three byte
// pools: k-vector arms, operators and matrix entries, the last stored as one-byte codes for a few
// constants. Read_PIR_Data has to fill this shared state before the export or the matrix functions
// have data to work on. A matrix for an arbitrary group operator is the stored matrix of the
// operator with the same rotation, multiplied from the left by a phase matrix for the remaining
// translation. Errors go into a module-wide flag and message, which callers test after a call
// instead of a return value.
PIR_Database_Type PIR_Database;

// The non-rational values are the double widening of their single-precision values.
const std::array<double, 18> PIR_Constants = {0.0,
                                              0.0,
                                              1.0,
                                              -1.0,
                                              0.5,
                                              -0.5,
                                              0.25,
                                              -0.25,
                                              0.8660253882408142,
                                              -0.8660253882408142,
                                              0.7071067690849304,
                                              -0.7071067690849304,
                                              0.4330126941204071,
                                              -0.4330126941204071,
                                              0.6830127239227295,
                                              -0.6830127239227295,
                                              0.1830127090215683,
                                              -0.1830127090215683};

namespace {

constexpr double Two_Pi = 6.283185307179586;

// Returns false so that a bool function can record the error and leave in one statement. A later
// failure replaces the message of an earlier one.
bool Fail(std::string message) {
  PIR_Error_Flag = true;
  PIR_Error_Message = std::move(message);
  return false;
}

// Free-format items of a text file: every group starts on a new line, items are separated by
// blanks, commas, tabs or line ends, texts may be quoted with " or '; what a group leaves on its
// last line is skipped.
class Free_Items {
 public:
  explicit Free_Items(std::string text) : text_(std::move(text)) {}

  // Leaves in_line_ false, so the first Start_Group afterwards stays on the line reached here
  // instead of dropping it.
  void Skip_Lines(int n) {
    for (int i = 0; i < n && pos_ < text_.size(); ++i) Next_Line();
  }
  // Starts a group on the next line (the rest of the current one is dropped).
  void Start_Group() {
    // After an item has been taken, pos_ may stand on the line end just behind it; Next_Line then
    // moves exactly one line on. With nothing taken yet, the current line is still unread and must
    // be kept.
    if (in_line_) Next_Line();
    in_line_ = false;
  }
  // The next item of the group; false at the end of the file.
  bool Next(std::string_view& item) {
    for (;;) {
      if (pos_ >= text_.size()) return false;
      const char c = text_[pos_];
      // A line end inside a group only separates items, so a long group may wrap over several
      // lines of the file. Only Start_Group ties the reading to a line.
      if (c == '\n') {
        ++pos_;
        continue;
      }
      if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
        ++pos_;
        in_line_ = true;
        continue;
      }
      in_line_ = true;
      // A quoted item may contain blanks and commas or be empty, and ends only at the same kind of
      // quote. Without a closing quote it runs to the end of the text. The view points into text_
      // and is valid only while this object lives.
      if (c == '"' || c == '\'') {
        const std::size_t end = text_.find(c, pos_ + 1);
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        item = std::string_view(text_).substr(pos_ + 1, stop - pos_ - 1);
        pos_ = stop == text_.size() ? stop : stop + 1;
        return true;
      }
      std::size_t end = pos_;
      while (end < text_.size() && text_[end] != ' ' && text_[end] != ',' && text_[end] != '\t' && text_[end] != '\r' &&
             text_[end] != '\n')
        ++end;
      item = std::string_view(text_).substr(pos_, end - pos_);
      pos_ = end;
      return true;
    }
  }

 private:
  void Next_Line() {
    const std::size_t end = text_.find('\n', pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
  }
  std::string text_;
  std::size_t pos_ = 0;
  bool in_line_ = false;
};

// from_chars takes no leading plus sign, so it is removed first. The whole item must be used up:
// "12" passes, "12a" and "1.5" are refused.
bool To_Integer(std::string_view s, long long& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool To_Real(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  // Works on a copy because the exponent letter is rewritten: "1.0D0" becomes "1.0e0", the form
  // from_chars knows. The finite test at the end refuses "inf" and "nan", which from_chars would
  // accept.
  std::string t(s);
  for (char& c : t)
    if (c == 'd' || c == 'D') c = 'e';
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

// Reads `count` integers of a group into the pool, each in -128..127.
bool Read_Bytes(Free_Items& items, int count, std::vector<std::int8_t>& pool) {
  // On a failure the values already appended stay in the pool; Read_PIR_Data then clears the whole
  // database, so no half-read group survives.
  items.Start_Group();
  std::string_view item;
  for (int i = 0; i < count; ++i) {
    long long v = 0;
    if (!items.Next(item) || !To_Integer(item, v) || v < -128 || v > 127) return false;
    pool.push_back(static_cast<std::int8_t>(v));
  }
  return true;
}

int Gcd4(const std::array<long long, 4>& v) {
  long long g = 0;
  for (long long x : v) g = std::gcd(g, x < 0 ? -x : x);
  return static_cast<int>(g);
}

// Brings three numerators and their denominator to lowest terms, for example {4, 0, 2, 6} to {2,
// 0, 1, 3}. Signs are kept, and four zeros, whose divisor is 0, are left alone.
void Reduce(std::array<long long, 4>& v) {
  const long long g = Gcd4(v);
  if (g > 1)
    for (long long& x : v) x /= g;
}

// The empty test covers a call made before the arrays were ever sized. A number in range passes
// even when the file had no such record; the operator functions then refuse it because its
// operator count is 0.
bool Check_Record(int irnumber, std::string_view routine) {
  if (irnumber < 1 || irnumber > PIR_Max_Records || PIR_Database.Dimension.empty())
    return Fail("Error in " + std::string(routine) + ": invalid value of irnumber");
  return true;
}

// Centring matrices C (rows) with C t integral for a lattice vector t, and three primitive
// lattice translations over a common denominator, for P A B C F I R.
constexpr std::string_view Centring_Letters = "PABCFIR";
// Rows follow the order of Centring_Letters. For A, t = (0, 1/2, 1/2) gives (0, 1, 0), which is
// integral, while (0, 1/2, 0) gives (0, 1/2, -1/2) and is thereby recognised as no lattice vector.
constexpr int Centring_Matrix[7][3][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},    {{1, 0, 0}, {0, 1, 1}, {0, -1, 1}},
                                          {{1, 0, 1}, {0, 1, 0}, {-1, 0, 1}},   {{1, 1, 0}, {-1, 1, 0}, {0, 0, 1}},
                                          {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}}, {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},
                                          {{1, 0, 1}, {-1, 1, 1}, {0, -1, 1}}};
// Same order of letters; each row is divided by the entry of Primitive_Denominator, so the first
// one for R, {2, 1, 1} over 3, is (2/3, 1/3, 1/3).
constexpr int Primitive_Translations[7][3][3] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{2, 0, 0}, {0, 1, -1}, {0, 1, 1}}, {{1, 0, -1}, {0, 2, 0}, {1, 0, 1}},
    {{1, -1, 0}, {1, 1, 0}, {0, 0, 2}},  {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},  {{-1, 1, 1}, {1, -1, 1}, {1, 1, -1}},
    {{2, 1, 1}, {-1, 1, 1}, {-1, -2, 1}}};
constexpr int Primitive_Denominator[7] = {1, 2, 2, 2, 2, 2, 3};

// The first character of the stored symbol decides. A record number that was never filled has a
// blank symbol and gives -1, which the callers turn into an error.
int Centring_Index(int irnumber) {
  const std::string& symbol = PIR_Database.SG_Symbol[irnumber];
  if (symbol.empty()) return -1;
  const std::size_t i = Centring_Letters.find(symbol[0]);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

}  // namespace

// Sets the state that means "no record": a K_Count of 0, which the export uses to skip a number,
// and offsets of 0, which no stored record has because real offsets start at 1.
void Clear_PIR_Database() {
  auto& db = PIR_Database;
  for (auto* v :
       {&db.Second_Integer, &db.Dimension, &db.Type_Code, &db.Star_Size, &db.K_Count, &db.Op_Count, &db.K_Offset})
    v->Resize(PIR_Max_Records, 0);
  db.SG_Symbol.Resize(PIR_Max_Records, std::string(10, ' '));
  db.Irrep_Label.Resize(PIR_Max_Records, std::string(8, ' '));
  db.Special.Resize(PIR_Max_Records, 1);
  db.Op_Offset.Resize(PIR_Max_Ops, PIR_Max_Records, 0);
  db.Code_Offset.Resize(PIR_Max_Ops, PIR_Max_Records, 0);
  db.Extra_Translation.Resize(PIR_Max_Ops, PIR_Max_Records, PIR_Translation{});
  db.K_Pool.clear();
  db.Op_Pool.clear();
  db.Code_Pool.clear();
}

namespace {

// The nine items of a record's header, the symbol and label texts among them; false at the end
// of the file or at an unreadable header.
bool Read_Record_Header(Free_Items& items, std::array<long long, 9>& header, std::string& symbol, std::string& label) {
  items.Start_Group();
  std::string_view item;
  for (int i = 0; i < 9; ++i) {
    if (!items.Next(item)) return false;
    // The two texts are returned separately, so header[2] and header[3] stay 0 and the other
    // numbers keep their position in the line as index.
    if (i == 2) {
      symbol = std::string(item);
    } else if (i == 3) {
      label = std::string(item);
    } else if (!To_Integer(item, header[i])) {
      return false;
    }
  }
  return true;
}

// Why a record of this header cannot be stored: its number, operators, dimension or arms out of
// range, or a pool it would overflow; empty when it can.
std::string Header_Refusal(const std::array<long long, 9>& header, const PIR_Database_Type& db) {
  // All limits are tested before anything is stored. The range tests come first, which bounds the
  // products below: at most 48 x 48 x 48 = 110592 matrix entries are asked for by one record.
  const long long n = header[0], d = header[4], nk = header[7], m_count = header[8];
  const std::string record = std::to_string(n);
  if (n < 1 || n > PIR_Max_Records) return "Record number " + record + " outside 1..10294";
  if (m_count < 0 || m_count > PIR_Max_Ops) return "More than 48 operators in record " + record;
  if (d < 1 || d > PIR_Max_Dim) return "Dimension outside 1..48 in record " + record;
  // Testing nk first keeps the remainder from dividing by zero. The dimension must be a multiple
  // of the arm count because pir_data_get_irmatrix_translation gives every arm a diagonal block of
  // d / nk rows.
  if (nk < 1 || d % nk != 0) return "Invalid number of k-vector arms in record " + record;
  if (db.K_Pool.size() + 16 * nk > PIR_K_Pool_Capacity) return "The k-vector pool is full at record " + record;
  if (db.Op_Pool.size() + 16 * m_count > PIR_Op_Pool_Capacity) return "The operator pool is full at record " + record;
  if (db.Code_Pool.size() + static_cast<std::size_t>(m_count * d * d) > PIR_Code_Pool_Capacity)
    return "The matrix pool is full at record " + record;
  return {};
}

// Expects a header that Header_Refusal has accepted, since n is used as an index unchecked. If a
// number occurs twice, the later record replaces the header and offsets, while the earlier bytes
// stay in the pools without being referred to.
void Store_Record_Header(int n, const std::array<long long, 9>& header, const std::string& symbol,
                         const std::string& label, PIR_Database_Type& db) {
  db.Second_Integer[n] = static_cast<int>(header[1]);
  db.SG_Symbol[n] = quellix::strings::Fit_Text(symbol, 10);
  db.Irrep_Label[n] = quellix::strings::Fit_Text(label, 8);
  db.Dimension[n] = static_cast<int>(header[4]);
  db.Type_Code[n] = static_cast<int>(header[5]);
  db.Star_Size[n] = static_cast<int>(header[6]);
  db.K_Count[n] = static_cast<int>(header[7]);
  db.Op_Count[n] = static_cast<int>(header[8]);
}

// How the reading of a part of a record ended: read, refused (with the reason), or stopped by a
// matrix entry that is none of the constants (the module error tells it).
enum class Part_Read { Read, Refused, Not_A_Constant };

// The nk arms of record n, 16 bytes each, into the k pool; the record is special when no arm
// has a free parameter.
Part_Read Read_Record_Arms(Free_Items& items, int n, int nk, PIR_Database_Type& db, std::string& refusal) {
  // The offset is 1-based and must be taken before the bytes are appended; readers subtract 1
  // again.
  db.K_Offset[n] = static_cast<int>(db.K_Pool.size()) + 1;
  if (!Read_Bytes(items, 16 * nk, db.K_Pool)) {
    refusal = "Read error in record " + std::to_string(n);
    return Part_Read::Refused;
  }
  const std::int8_t* k = &db.K_Pool[db.K_Offset[n] - 1];
  // An arm is four groups of three numerators and a denominator: the constant part, then one group
  // for each free parameter. A constant group 0 1 0 2 means (0, 1/2, 0), and its denominator is at
  // position 3 of the arm.
  for (int j = 0; j < nk; ++j)
    if (k[16 * j + 3] == 0) {
      refusal = "Zero denominator of a k-vector (constant part of arm " + std::to_string(j + 1) + ") in record " +
                std::to_string(n);
      return Part_Read::Refused;
    }
  // The numerators of the first arm's three parameter groups decide for the record. The flag must
  // be set before the operators are read, because it tells Read_Record_Operator whether a line
  // with an extra translation follows.
  bool special = true;
  for (int g = 1; g <= 3; ++g)
    for (int c = 0; c < 3; ++c)
      if (k[4 * g + c] != 0) special = false;
  db.Special[n] = special ? 1 : 0;
  return Part_Read::Read;
}

// Operator m of record n (of dimension d): its 16 bytes, the extra translation of a record that
// is not special, and its d x d matrix entries as codes of the constants.
Part_Read Read_Record_Operator(Free_Items& items, int n, int m, int d, PIR_Database_Type& db, std::string& refusal) {
  const auto read_error = [&] {
    refusal = "Read error in record " + std::to_string(n);
    return Part_Read::Refused;
  };
  db.Op_Offset(m, n) = static_cast<int>(db.Op_Pool.size()) + 1;
  if (!Read_Bytes(items, 16, db.Op_Pool)) return read_error();
  // The 16 bytes are a 4 x 4 matrix by rows, so the last one is the common denominator of the
  // operator. pir_data_get_irmatrix divides by it.
  if (db.Op_Pool[db.Op_Offset(m, n) - 1 + 15] == 0) {
    refusal = "Zero denominator of an operator in record " + std::to_string(n);
    return Part_Read::Refused;
  }
  std::string_view item;
  db.Extra_Translation(m, n) = PIR_Translation{};
  // The file has this line only for records with free parameters. Reading it for a special record
  // would take the first numbers of the matrix, and the zero translation set above stays in place
  // there.
  if (db.Special[n] == 0) {
    items.Start_Group();
    for (int i = 0; i < 4; ++i) {
      long long v = 0;
      if (!items.Next(item) || !To_Integer(item, v) || v < -128 || v > 127) return read_error();
      db.Extra_Translation(m, n)[i] = static_cast<int>(v);
    }
  }
  db.Code_Offset(m, n) = static_cast<int>(db.Code_Pool.size()) + 1;
  items.Start_Group();
  for (int e = 0; e < d * d; ++e) {
    double x = 0;
    if (!items.Next(item) || !To_Real(item, x)) return read_error();
    std::uint8_t code = 0;
    // Turns the entry into its one-byte code. The flag tested next was cleared at the start of
    // Read_PIR_Data, so when it is set here this entry is the cause.
    pir_data_constant(2, code, x);
    if (PIR_Error_Flag) return Part_Read::Not_A_Constant;
    db.Code_Pool.push_back(code);
  }
  return Part_Read::Read;
}

}  // namespace

void Read_PIR_Data(std::optional<std::string_view> directory) {
  // Must come before the records are read, since Read_Record_Operator takes a set flag as a
  // failure of its own entry.
  Reset_PIR_Error();
  Clear_PIR_Database();
  // The file name is joined without a separator, so the directory has to end in one: "data/  "
  // gives "data/PIR_data.txt".
  const std::string name =
      directory ? std::string(quellix::strings::Trim_Right(*directory)) + "PIR_data.txt" : "PIR_data.txt";
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    Fail("The database of irreducible representations cannot be opened: " + name);
    return;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  Free_Items items(buffer.str());
  // Three title lines precede the records; Write_PIR_Data2 writes the same number.
  items.Skip_Lines(3);
  auto& db = PIR_Database;
  // A refused record empties the database; so does an entry that is none of the constants,
  // whose message is kept.
  const auto stop = [&](Part_Read end, const std::string& refusal) {
    // Taken over first because this message, set by pir_data_constant, is the reason to report
    // when an entry matched no constant. Only a refused record has its own text, to which the file
    // name is added.
    const std::string why = PIR_Error_Message;
    Clear_PIR_Database();
    if (end == Part_Read::Refused) {
      Fail(refusal + " in " + name);
    } else {
      PIR_Error_Flag = true;
      PIR_Error_Message = why;
    }
  };
  for (;;) {
    std::array<long long, 9> header{};
    std::string symbol, label;
    if (!Read_Record_Header(items, header, symbol, label)) break;  // the end of the file or an unreadable header
    // Records are filed under their own number, so their order in the file does not matter. The
    // check has to precede the storing, which indexes the arrays with that number.
    std::string refusal = Header_Refusal(header, db);
    if (!refusal.empty()) return stop(Part_Read::Refused, refusal);
    const int n = static_cast<int>(header[0]), d = static_cast<int>(header[4]);
    Store_Record_Header(n, header, symbol, label, db);
    Part_Read end = Read_Record_Arms(items, n, static_cast<int>(header[7]), db, refusal);
    for (int m = 1; m <= db.Op_Count[n] && end == Part_Read::Read; ++m)
      end = Read_Record_Operator(items, n, m, d, db, refusal);
    if (end != Part_Read::Read) return stop(end, refusal);
  }
}

// Mode 1 turns a code into its value; any other mode looks up the code of x. On an error the
// output argument keeps its old content.
void pir_data_constant(int mode, std::uint8_t& code, double& x) {
  if (mode == 1) {
    if (code < 1 || code > 17) {
      Fail("Error in pir_data_constant: invalid code.");
      return;
    }
    x = PIR_Constants[code];
    return;
  }
  // The constants lie far more than 2e-4 apart, so at most one distinct value matches, even when
  // the text is rounded: 0.86603 is 5e-6 away from entry 8 and gets code 8. Zero gets code 1,
  // because the search starts there and code 0 is invalid.
  for (int c = 1; c <= 17; ++c) {
    if (std::fabs(PIR_Constants[c] - x) < 1e-4) {
      code = static_cast<std::uint8_t>(c);
      return;
    }
  }
  Fail("Error in pir_data_constant: value of x not found.");
}

// Writes the layout that Read_PIR_Data parses, into the current directory. If the arrays were
// never sized, the file ends after the three title lines.
void Write_PIR_Data2() {
  Reset_PIR_Error();
  auto& db = PIR_Database;
  quellix::system::Checked_Ofstream out("PIR_data2.txt", std::ios::binary | std::ios::trunc);
  if (!out) {
    Fail("PIR_data2.txt cannot be written");
    return;
  }
  out << "Physically Irreducible Representations of the 230 Crystallographic Space Groups\n";
  out << "2011 Version\n";
  out << "Tabulation of H. T. Stokes, B. J. Campbell and R. Cordes, Acta Cryst. A69 (2013)\n";
  if (db.Dimension.empty()) return;
  std::vector<int> values;
  for (int n = 1; n <= PIR_Max_Records; ++n) {
    if (db.K_Count[n] == 0) continue;
    const std::string text = " \"" + db.SG_Symbol[n] + "\" \"" + db.Irrep_Label[n] + "\"";
    out << sy::Write_Format("(I5,I4,A,5I3)", n, db.Second_Integer[n], text, db.Dimension[n], db.Type_Code[n],
                            db.Star_Size[n], db.K_Count[n], db.Op_Count[n])
        << '\n';
    values.assign(db.K_Pool.begin() + (db.K_Offset[n] - 1),
                  db.K_Pool.begin() + (db.K_Offset[n] - 1 + 16 * db.K_Count[n]));
    // The format starts a new line after 24 numbers, so two arms, 32 numbers, take lines of 24 and
    // 8. The reader accepts this because a group may wrap.
    out << sy::Write_Format("(24I3)", values) << '\n';
    const int d = db.Dimension[n];
    for (int m = 1; m <= db.Op_Count[n]; ++m) {
      values.assign(db.Op_Pool.begin() + (db.Op_Offset(m, n) - 1), db.Op_Pool.begin() + (db.Op_Offset(m, n) - 1 + 16));
      out << sy::Write_Format("(20I4)", values) << '\n';
      if (!db.Special[n]) {
        const auto& e = db.Extra_Translation(m, n);
        out << sy::Write_Format("(4I3)", e[0], e[1], e[2], e[3]) << '\n';
      }
      std::string matrix;
      for (int e = 0; e < d * d; ++e) {
        std::uint8_t code = db.Code_Pool[db.Code_Offset(m, n) - 1 + e];
        double x = 0;
        pir_data_constant(1, code, x);
        if (std::fabs(x) < 1e-4) {
          matrix += " 0";
        } else if (std::fabs(x - 1) < 1e-4) {
          matrix += " 1";
        } else if (std::fabs(x + 1) < 1e-4) {
          matrix += " -1";
        } else {
          // Five decimals are enough to find the same code again: the rounding error is at most
          // 5e-6 against a tolerance of 1e-4. The padding of the field is dropped, so 0.8660253882
          // becomes " 0.86603".
          std::string f = sy::Write_Format("(F10.5)", x);
          matrix += ' ';
          matrix.append(f, f.find_first_not_of(' '));
        }
      }
      // Lines of at most 80 characters, each cut just before a blank.
      std::size_t start = 0;
      // Every entry begins with a blank, so a cut before a blank never splits a number. For a 7 x
      // 7 matrix of single digits, 98 characters, the first cut falls at 80 and leaves 18 for the
      // last line.
      while (matrix.size() - start > 80) {
        std::size_t cut = matrix.rfind(' ', start + 80);
        if (cut == std::string::npos || cut <= start) cut = start + 80;
        out << matrix.substr(start, cut - start) << '\n';
        start = cut;
      }
      out << matrix.substr(start) << '\n';
    }
  }
  if (!out) Fail("PIR_data2.txt cannot be written");
}

// Gives the operator as integers: rotation and translation are numerators over matrix[3][3]. On an
// error the matrix is left as it was.
void pir_data_unpack_operatormatrix(int irnumber, int opnumber, PIR_Op_Matrix& matrix) {
  if (!Check_Record(irnumber, "pir_data_unpack_operatormatrix")) return;
  if (opnumber < 1 || opnumber > PIR_Database.Op_Count[irnumber]) {
    Fail("Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
    return;
  }
  const std::int8_t* b = &PIR_Database.Op_Pool[PIR_Database.Op_Offset(opnumber, irnumber) - 1];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) matrix[i][j] = b[4 * i + j];
}

// The caller's array has rows of nr values, and nr must be at least the dimension d. Only the
// first d columns of the first d rows are written; unlike the other matrix functions, this one
// does not zero the rest.
void irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, double* matrix, int nr) {
  if (!Check_Record(irnumber, "irr_data_unpack_irmatrix_pointoperator")) return;
  if (opnumber < 1 || opnumber > PIR_Database.Op_Count[irnumber]) {
    Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of opnumber");
    return;
  }
  const int d = PIR_Database.Dimension[irnumber];
  if (nr < d) {
    Fail("Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
    return;
  }
  const std::uint8_t* c = &PIR_Database.Code_Pool[PIR_Database.Code_Offset(opnumber, irnumber) - 1];
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < d; ++j) matrix[i * nr + j] = PIR_Constants[c[i * d + j]];
}

// Adds to the constant part each parameter times its group, so 0 1 0 2 with a first group 1 0 0 1
// and p = (0.3, 0, 0) gives (0.3, 0.5, 0). With all_groups a zero denominator counts as 1; without
// it such groups are left out, as are all of them in a special record. Arms count from 1, and
// neither index is checked.
std::array<double, 3> PIR_Arm_K_Vector(int irnumber, int arm, const PIR_Parameters& p, bool all_groups) {
  const std::int8_t* g = &PIR_Database.K_Pool[PIR_Database.K_Offset[irnumber] - 1 + 16 * (arm - 1)];
  const auto den = [&](int group) {
    const int v = g[4 * group + 3];
    return v == 0 ? 1 : v;
  };
  std::array<double, 3> k{};
  for (int c = 0; c < 3; ++c) {
    k[c] = static_cast<double>(g[c]) / den(0);
    for (int i = 1; i <= 3; ++i) {
      if (all_groups) {
        k[c] += g[4 * i + c] * p[i - 1] / den(i);
      } else if (!PIR_Database.Special[irnumber] && g[4 * i + 3] != 0) {
        k[c] += g[4 * i + c] * p[i - 1] / g[4 * i + 3];
      }
    }
  }
  return k;
}

// Builds a block-diagonal matrix with one block for each arm, of cosines and sines of 2 pi k.t.
// The translation is three numerators over tvector[3]. The array must hold nr x nr values, all of
// which are cleared first.
void pir_data_get_irmatrix_translation(int irnumber, const PIR_Parameters& p, const PIR_Translation& tvector,
                                       double* matrix, int nr) {
  if (!Check_Record(irnumber, "pir_data_get_irmatrix_translation")) return;
  if (tvector[3] == 0) {
    Fail("Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)");
    return;
  }
  const int d = PIR_Database.Dimension[irnumber];
  if (nr < d) {
    Fail("Error in pir_data_get_irmatrix_translation: invalid value of nr");
    return;
  }
  std::fill(matrix, matrix + static_cast<std::size_t>(nr) * nr, 0.0);
  const int nk = PIR_Database.K_Count[irnumber];
  // Each arm owns b consecutive rows; the sines couple row i of the first half with row i of the
  // second half, at distance h.
  const int b = d / nk, h = b / 2;
  const double t[3] = {static_cast<double>(tvector[0]) / tvector[3], static_cast<double>(tvector[1]) / tvector[3],
                       static_cast<double>(tvector[2]) / tvector[3]};
  for (int j = 1; j <= nk; ++j) {
    const auto k = PIR_Arm_K_Vector(irnumber, j, p, false);
    const double phi = Two_Pi * (k[0] * t[0] + k[1] * t[1] + k[2] * t[2]);
    const double c = std::cos(phi), s = std::sin(phi);
    const int i0 = (j - 1) * b;
    // With k = (1/4, 0, 0), t = (1, 0, 0) and b = 2, the angle is pi/2 and the block becomes 0 1 /
    // -1 0, up to rounding of the cosine. With k.t = 1/2 it is minus the unit matrix.
    for (int i = 0; i < b; ++i) matrix[(i0 + i) * nr + i0 + i] = c;
    // Drops rounding remainders such as the sine of pi, about 1e-16, so those entries stay exactly
    // zero and the product in pir_data_get_irmatrix can skip them.
    if (std::fabs(s) > 1e-6) {
      for (int i = 0; i < h; ++i) {
        matrix[(i0 + i) * nr + i0 + h + i] = s;
        matrix[(i0 + h + i) * nr + i0 + i] = -s;
      }
    }
  }
}

// Accepts any operator of the group, not only the stored ones: it finds the stored operator with
// the same rotation, expresses the difference as a lattice translation and multiplies the two
// matrices. The output is not touched until every check has passed.
void pir_data_get_irmatrix(int irnumber, const PIR_Parameters& p, const PIR_Op_Matrix& opmatrix, double* matrix,
                           int nr) {
  if (!Check_Record(irnumber, "pir_data_unpack_operatormatrix")) return;
  const int letter = Centring_Index(irnumber);
  if (letter < 0) {
    Fail("Error in pir_data_get_irmatrix: centering type not found");
    return;
  }
  if (opmatrix[3][3] == 0) {
    Fail("Error in pir_data_get_irmatrix: operator not found");
    return;
  }
  const int count = PIR_Database.Op_Count[irnumber];
  int found = 0;
  PIR_Op_Matrix stored{};
  for (int m = 1; m <= count && found == 0; ++m) {
    pir_data_unpack_operatormatrix(irnumber, m, stored);
    // The matrix functions never clear the flag themselves, so one still set from an earlier error
    // also ends the call here.
    if (PIR_Error_Flag) return;
    // Only the rotation parts are compared, each divided by its own denominator, so 2 over 2
    // equals 1 over 1. The first match is taken, and stored keeps that operator for the steps
    // below.
    bool equal = true;
    for (int i = 0; i < 3 && equal; ++i)
      for (int j = 0; j < 3 && equal; ++j)
        if (opmatrix[i][j] / opmatrix[3][3] != stored[i][j] / stored[3][3]) equal = false;
    if (equal) found = m;
  }
  if (found == 0) {
    Fail("Error in pir_data_get_irmatrix: operator not found");
    return;
  }
  // The difference of the translations is formed over the product of both denominators: 3/2 minus
  // 1/2 is (3 x 2 - 1 x 2) / 4 = 4/4, reduced to 1. The wide type keeps these products from
  // overflowing.
  const long long d_in = opmatrix[3][3], d_db = stored[3][3];
  std::array<long long, 4> tv{};
  for (int i = 0; i < 3; ++i) tv[i] = opmatrix[i][3] * d_db - stored[i][3] * d_in;
  tv[3] = d_in * d_db;
  Reduce(tv);
  // After reduction a denominator of 1 means that all components are integral. For A, the
  // difference (0, 1, 1) over 2 becomes (0, 2, 0) over 2, thus (0, 1, 0) over 1, and passes; (0,
  // 1, 0) over 2 keeps the denominator 2 and is refused.
  std::array<long long, 4> u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i] += static_cast<long long>(Centring_Matrix[letter][i][j]) * tv[j];
  u[3] = tv[3];
  Reduce(u);
  if (u[3] != 1) {
    Fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
    return;
  }
  if (!PIR_Database.Special[irnumber]) {
    const auto& e = PIR_Database.Extra_Translation(found, irnumber);
    // Adds the two fractions, for example 1/2 + 1/3 = (1 x 3 + 1 x 2) / 6. The numerators need the
    // old tv[3], so it is multiplied only afterwards. This comes after the lattice test, which
    // applies to the difference alone. A zero denominator in e ends up in tv[3] and is refused by
    // pir_data_get_irmatrix_translation.
    for (int i = 0; i < 3; ++i) tv[i] = tv[i] * e[3] + static_cast<long long>(e[i]) * tv[3];
    tv[3] = tv[3] * e[3];
    Reduce(tv);
  }
  // Tested before the narrowing to int below, which would otherwise change the value.
  for (long long v : tv)
    if (v < -2147483647LL || v > 2147483647LL) {
      Fail("Error in pir_data_get_irmatrix: translational part of operator is invalid");
      return;
    }
  // Work space of 48 x 48 values each, kept between calls to avoid allocation; every thread has
  // its own pair. Both use rows of PIR_Max_Dim values whatever the caller's nr is.
  static thread_local std::array<double, PIR_Max_Dim * PIR_Max_Dim> phase, point;
  const PIR_Translation t = {static_cast<int>(tv[0]), static_cast<int>(tv[1]), static_cast<int>(tv[2]),
                             static_cast<int>(tv[3])};
  pir_data_get_irmatrix_translation(irnumber, p, t, phase.data(), PIR_Max_Dim);
  if (PIR_Error_Flag) return;
  irr_data_unpack_irmatrix_pointoperator(irnumber, found, point.data(), PIR_Max_Dim);
  if (PIR_Error_Flag) return;
  const int d = PIR_Database.Dimension[irnumber];
  if (nr < d) {
    Fail("Error in pir_data_get_irmatrix: invalid value of nr");
    return;
  }
  std::fill(matrix, matrix + static_cast<std::size_t>(nr) * nr, 0.0);
  for (int i = 0; i < d; ++i)
    for (int l = 0; l < d; ++l) {
      // A row of the phase matrix has at most two entries that are not zero, the cosine and one
      // sine, so skipping zeros saves most of the work for large dimensions.
      const double a = phase[i * PIR_Max_Dim + l];
      if (a == 0) continue;
      for (int j = 0; j < d; ++j) matrix[i * nr + j] += a * point[l * PIR_Max_Dim + j];
    }
}

// Checks that the matrices multiply like the operators, for every ordered pair of the stored
// operators and three primitive translations. It returns at the first failure; with no error the
// flag stays unset.
void pir_data_test_multiplication_table(int irnumber) {
  if (!Check_Record(irnumber, "pir_data_unpack_operatormatrix")) return;
  const int count = PIR_Database.Op_Count[irnumber];
  std::vector<PIR_Op_Matrix> ops(count + 3);
  for (int m = 1; m <= count; ++m) {
    pir_data_unpack_operatormatrix(irnumber, m, ops[m - 1]);
    if (PIR_Error_Flag) return;
  }
  const int letter = Centring_Index(irnumber);
  if (letter < 0) {
    Fail("Error in pir_data_get_test_multiplication_table:centering type not found");
    return;
  }
  // Writes each translation as a 4 x 4 operator over the common denominator: for A, {0, 1, -1}
  // over 2 gets 2 on the diagonal and 0, 1, -1 in the last column. {2, 0, 0} over 2 is reduced to
  // the unit rotation with translation (1, 0, 0).
  for (int t = 0; t < 3; ++t) {
    PIR_Op_Matrix& op = ops[count + t];
    const int den = Primitive_Denominator[letter];
    op = PIR_Op_Matrix{};
    for (int i = 0; i < 3; ++i) {
      op[i][i] = den;
      op[i][3] = Primitive_Translations[letter][t][i];
    }
    op[3][3] = den;
    int g = 0;
    for (const auto& row : op)
      for (int v : row) g = std::gcd(g, v < 0 ? -v : v);
    if (g > 1)
      for (auto& row : op)
        for (int& v : row) v /= g;
  }
  // Three different values that are not zero, so that each free parameter contributes to the
  // phases; a special record ignores them.
  const PIR_Parameters p = {static_cast<double>(0.11f), static_cast<double>(0.12f), static_cast<double>(0.13f)};
  const int d = PIR_Database.Dimension[irnumber];
  const int n = count + 3;
  const std::size_t block = PIR_Max_Dim * PIR_Max_Dim;
  std::vector<double> matrices(block * n), product(block), expected(block);
  for (int i = 0; i < n; ++i) {
    // Each factor is computed once, while the pair loop below uses it many times. The blocks have
    // rows of PIR_Max_Dim values, and the call clears a full block.
    pir_data_get_irmatrix(irnumber, p, ops[i], &matrices[block * i], PIR_Max_Dim);
    if (PIR_Error_Flag) return;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      PIR_Op_Matrix ij{};
      long long g = 0;
      std::array<std::array<long long, 4>, 4> wide{};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          // The denominators multiply as well, 2 and 2 giving 4, so the product is formed in a
          // wide type and divided by the common divisor of all 16 entries before it is narrowed to
          // int.
          for (int l = 0; l < 4; ++l) wide[r][c] += static_cast<long long>(ops[i][r][l]) * ops[j][l][c];
          g = std::gcd(g, wide[r][c] < 0 ? -wide[r][c] : wide[r][c]);
        }
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const long long v = g > 1 ? wide[r][c] / g : wide[r][c];
          if (v < -2147483647LL || v > 2147483647LL) {
            Fail("Error in pir_data_test_multiplication_table: operator product out of range");
            return;
          }
          ij[r][c] = static_cast<int>(v);
        }
      pir_data_get_irmatrix(irnumber, p, ij, expected.data(), PIR_Max_Dim);
      if (PIR_Error_Flag) return;
      const double* a = &matrices[block * i];
      const double* b = &matrices[block * j];
      for (int r = 0; r < d; ++r)
        for (int c = 0; c < d; ++c) {
          double s = 0;
          for (int l = 0; l < d; ++l) s += a[r * PIR_Max_Dim + l] * b[l * PIR_Max_Dim + c];
          // The tolerance absorbs the rounding of the sines and cosines and the single-precision
          // constants, which are off by about 1e-8.
          if (std::fabs(s - expected[r * PIR_Max_Dim + c]) > 1e-6) {
            Fail(
                "Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication "
                "table as the operators");
            return;
          }
        }
    }
  }
}

}  // namespace gwendral
