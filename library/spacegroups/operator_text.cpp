// Reading and writing symmetry-operator texts.
#include "spacegroups/operator_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "math/math_state.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "strings/symbolic_expressions.h"

namespace quellix::spacegroups {
namespace {

bool Is_Letter_XYZ(char c) { return c == 'x' || c == 'X' || c == 'y' || c == 'Y' || c == 'z' || c == 'Z'; }

int Letter_Column(char c) {
  switch (c) {
    case 'x':
    case 'X': return 0;
    case 'y':
    case 'Y': return 1;
    default: return 2;
  }
}

std::string Without_Blanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out.push_back(c);
  return out;
}

bool Has_Variable(std::string_view s) { return s.find_first_of("xyz") != std::string_view::npos; }

// Drops the constant term of one generator component (see Validate_Generator_Text).
std::string Drop_Constant(std::string c) {
  auto drop = [&c](char sign, bool keep_sign) {
    const std::size_t last = c.rfind(sign);
    if (last != std::string::npos && !Has_Variable(std::string_view(c).substr(last + 1))) {
      c.erase(last);
      return true;
    }
    const std::size_t first = c.find(sign);
    if (first != std::string::npos && first >= 1 && !Has_Variable(std::string_view(c).substr(0, first))) {
      c.erase(0, keep_sign ? first : first + 1);
      return true;
    }
    return false;
  };
  if (!drop('+', false)) drop('-', true);
  return c;
}

// The rotation of a plain operator text, as the general reading of Validate_Generator_Text
// finds it: three components between two commas, each a run of terms, every term after the
// first signed, a term a letter x, y or z (in either case, each at most once in a component) or
// a constant, a whole number, a decimal or a fraction of whole numbers with a denominator other
// than 0. The constants of a component stand before its letters or after them, as many as the
// text has (their sum is the translation, "-1/2-1-1/2-y"), not between two letters. Blanks are
// passed over. False for any other text, which the general reading takes. With `constants`, the
// sum of each component's constants too, in the arithmetic of Parse_Operator_Text (term by term
// in double precision, a decimal's digits by their powers of ten); a denominator longer than
// that reading takes is then refused as well.
bool Plain_Operator_Rotation(std::string_view text, Mat3f& m, std::array<double, 3>* constants = nullptr) {
  m = Mat3f{};
  if (constants != nullptr) *constants = {0.0, 0.0, 0.0};
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t p = 0;
  const auto skip_blanks = [&] {
    while (p < text.size() && text[p] == ' ') ++p;
  };
  // A run of digits read as Parse_Operator_Text reads a number's whole part.
  const auto digits = [&](double& value) {
    const std::size_t from = p;
    for (; p < text.size() && digit(text[p]); ++p) value = 10.0 * value + (text[p] - '0');
    return p - from;
  };
  for (int i = 0; i < 3; ++i) {
    int terms = 0;
    bool used[3] = {false, false, false};
    bool letters = false, constant_after_letters = false;
    for (;;) {
      skip_blanks();
      float sign = 1.0f;
      if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
        sign = text[p] == '-' ? -1.0f : 1.0f;
        ++p;
        skip_blanks();
      } else if (terms > 0) {
        break;  // a term after the first starts with its sign
      }
      if (p >= text.size()) return false;
      const char c = text[p];
      if (Is_Letter_XYZ(c)) {
        const int column = Letter_Column(c);
        if (used[column] || constant_after_letters) return false;
        used[column] = true;
        letters = true;
        m[i][column] = sign;
        ++p;
      } else if (digit(c) || c == '.') {
        double value = 0.0;
        std::size_t whole = digits(value);
        if (p < text.size() && text[p] == '.') {
          ++p;
          std::size_t decimals = 0;
          for (; p < text.size() && digit(text[p]); ++p)
            value += (text[p] - '0') / std::pow(10.0, static_cast<double>(++decimals));
          if (whole + decimals == 0) return false;
        } else {
          skip_blanks();
          if (p < text.size() && text[p] == '/') {
            ++p;
            skip_blanks();
            bool nonzero = false;
            long long denominator = 0;
            const std::size_t from = p;
            for (; p < text.size() && digit(text[p]); ++p) {
              if (constants != nullptr) {
                if (denominator > 99999999) return false;
                denominator = 10 * denominator + (text[p] - '0');
              }
              nonzero = nonzero || text[p] != '0';
            }
            if (p == from || !nonzero) return false;
            if (constants != nullptr) value /= static_cast<double>(denominator);
          }
        }
        if (constants != nullptr) (*constants)[i] += sign * value;
        constant_after_letters = letters;
      } else {
        return false;
      }
      ++terms;
    }
    skip_blanks();
    if (i < 2) {
      if (p >= text.size() || text[p] != ',') return false;
      ++p;
    }
  }
  skip_blanks();
  return p == text.size();
}

}  // namespace

void Parse_Operator_Text(std::string_view text, int start, Mat3i& rotation, Vec3f* translation, bool det_check) {
  Reset_Error_Symmetry();
  const int length = strings::Len_Trim(text);
  rotation = Mat3i{};
  if (translation != nullptr) *translation = {0, 0, 0};
  int p = std::max(start, 0);
  for (int j = 0; j < 3; ++j) {
    if (p >= length) {
      Set_Symmetry_Error(" Blank operator field");
      return;
    }
    // The constant of a component is the sum of its constant terms, each a signed number, a
    // decimal or a fraction: z+1/2+1 is z+3/2 and -x+1/2-1 is -x-1/2.
    int sign = 1, letter_coefficient = 1, decimals = 0;
    long long denominator = 0;
    bool empty = true, slash = false, point = false, in_term = false;
    double value = 0.0, constant = 0.0;
    int term_sign = 1;
    const auto end_term = [&] {
      if (!in_term) return;
      constant += term_sign * (slash && denominator > 0 ? value / static_cast<double>(denominator) : value);
      in_term = slash = point = false;
      value = 0.0;
      denominator = 0;
      decimals = 0;
    };
    for (; p < length; ++p) {
      const char c = text[p];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        ++p;
        break;
      }
      if (Is_Letter_XYZ(c)) {
        end_term();
        rotation[j][Letter_Column(c)] = sign * letter_coefficient;
        letter_coefficient = 1;
        sign = 1;
        empty = false;
      } else if (c == '+' || c == '-') {
        end_term();
        sign = c == '+' ? 1 : -1;
        empty = false;
      } else if (c == '/') {
        slash = true;
        empty = false;
      } else if (c == '.') {
        if (!in_term) {
          in_term = true;
          term_sign = sign;
        }
        point = true;
        empty = false;
      } else if (c >= '0' && c <= '9') {
        const int d = c - '0';
        const char next = p + 1 < length ? text[p + 1] : ' ';
        if (Is_Letter_XYZ(next) && !in_term) {
          letter_coefficient = d;
        } else {
          if (!in_term) {
            in_term = true;
            term_sign = sign;
          }
          if (slash) {
            // A translation's denominator is a small integer; a run of digits that would not fit
            // is no operator.
            if (denominator > 99999999) {
              Set_Symmetry_Error(" Denominator too large in operator string");
              return;
            }
            denominator = 10 * denominator + d;
          } else if (point) {
            ++decimals;
            value += d / std::pow(10.0, decimals);
          } else {
            value = 10.0 * value + d;
          }
        }
        empty = false;
      } else {
        Set_Symmetry_Error(std::string(" Invalid character... ") + c + " in operator string");
        return;
      }
    }
    if (empty) {
      Set_Symmetry_Error(" Blank operator field");
      return;
    }
    end_term();
    if (translation != nullptr) (*translation)[j] = static_cast<float>(constant);
  }
  if (det_check && math3d::Determinant_Int3(rotation) == 0)
    Set_Symmetry_Error(" The above operator is wrong: " + std::string(text));
}

namespace {

std::string Write_Operator_Text(const Mat3i& rotation, const Vec3f& translation);

// An operator as twelve numbers: the rotation's entries and the bits of the translation's.
struct Operator_Key {
  std::array<int, 12> v{};
  bool operator==(const Operator_Key&) const = default;
};
struct Operator_Key_Hash {
  std::size_t operator()(const Operator_Key& k) const {
    std::size_t h = 1469598103934665603ull;
    for (int x : k.v) h = (h ^ static_cast<unsigned>(x)) * 1099511628211ull;
    return h;
  }
};

}  // namespace

const std::string& Operator_Text_Of(const Mat3i& rotation, const Vec3f& translation) {
  // The text depends on the operator alone: each one is written once and then looked up (the
  // texts of a node-based map stay where they are as it grows).
  thread_local std::unordered_map<Operator_Key, std::string, Operator_Key_Hash> written;
  thread_local std::string last;
  Operator_Key key;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) key.v[3 * i + j] = rotation[i][j];
  for (int i = 0; i < 3; ++i) std::memcpy(&key.v[9 + i], &translation[i], sizeof(float));
  if (const auto found = written.find(key); found != written.end()) return found->second;
  if (written.size() < 65536) return written.emplace(key, Write_Operator_Text(rotation, translation)).first->second;
  last = Write_Operator_Text(rotation, translation);
  return last;
}

std::string Format_Operator_Text(const Mat3i& rotation, const Vec3f& translation) {
  return Operator_Text_Of(rotation, translation);
}

namespace {

// The rotation part of a component ("+x", "-x+y", "+2z"), every term with its sign.
std::string Write_Row_Terms(const std::array<int, 3>& row) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string terms;
  for (int k = 0; k < 3; ++k) {
    const int c = row[k];
    if (c == 1) {
      terms += '+';
      terms += letters[k];
    } else if (c == -1) {
      terms += '-';
      terms += letters[k];
    } else if (c != 0) {
      if (c > 0) terms.push_back('+');
      terms.append(std::to_string(c));
      terms.push_back(letters[k]);
    }
  }
  return terms;
}

// The translation part of a component, without blanks ("+1/2"); empty for none.
std::string Write_Translation_Term(float translation) {
  if (!(std::fabs(translation) > 0.0002f)) return {};
  return Without_Blanks(strings::Write_Real_As_Fraction(translation));
}

// A component from its two parts: no leading plus.
std::string Join_Component(std::string_view terms, std::string_view translation) {
  std::string component(terms);
  component += translation;
  if (!component.empty() && component[0] == '+') component.erase(0, 1);
  return component;
}

// One component of an operator text: the row of the rotation and the translation along it.
std::string Write_Component(const std::array<int, 3>& row, float translation) {
  return Join_Component(Write_Row_Terms(row), Write_Translation_Term(translation));
}

std::string Write_Operator_Text(const Mat3i& rotation, const Vec3f& translation) {
  std::string text;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text += ',';
    text += Write_Component({rotation[i][0], rotation[i][1], rotation[i][2]}, translation[i]);
  }
  return text;
}

// The components of the operators of space groups: rows with entries -1, 0 and 1 (27 rows)
// and translations of k/24 for k = 0..23, written once per thread for the tolerance in force
// (the fraction writer compares within it).
constexpr int Component_Steps = 24;
struct Component_Text {
  std::array<char, 16> text{};  // copied whole: at most "-x-y-z+23/24", 12 characters
  std::size_t size = 0;
};
using Component_Texts = std::array<Component_Text, 27 * Component_Steps>;

const Component_Texts& Component_Table() {
  thread_local Component_Texts table;
  thread_local float written_for = std::numeric_limits<float>::quiet_NaN();
  if (!(written_for == math::Math_Tolerance)) {
    // Each of the 24 translations and 27 rows is written once, the components joined from them.
    std::array<std::string, Component_Steps> translations;
    for (int k = 0; k < Component_Steps; ++k)
      translations[k] = Write_Translation_Term(static_cast<float>(k) / static_cast<float>(Component_Steps));
    for (int code = 0; code < 27; ++code) {
      const std::string terms = Write_Row_Terms({code / 9 - 1, (code / 3) % 3 - 1, code % 3 - 1});
      for (int k = 0; k < Component_Steps; ++k) {
        const std::string c = Join_Component(terms, translations[k]);
        Component_Text& t = table[code * Component_Steps + k];
        t.size = std::min(c.size(), t.text.size());
        std::copy_n(c.begin(), t.size, t.text.begin());
      }
    }
    written_for = math::Math_Tolerance;
  }
  return table;
}

// k/24 as computed in float, looked up rather than divided again.
constexpr std::array<float, Component_Steps> Step_Values = [] {
  std::array<float, Component_Steps> v{};
  for (int j = 0; j < Component_Steps; ++j) v[j] = static_cast<float>(j) / static_cast<float>(Component_Steps);
  return v;
}();

// The code 0..26 of a rotation row of -1, 0 and 1, or -1.
int Row_Code(const Mat3i& rotation, int i) {
  // Entries -1, 0 and 1 become 0, 1 and 2; anything else is larger than 2 as unsigned.
  const auto u0 = static_cast<unsigned>(rotation[i][0] + 1), u1 = static_cast<unsigned>(rotation[i][1] + 1),
             u2 = static_cast<unsigned>(rotation[i][2] + 1);
  if (std::max(u0, std::max(u1, u2)) > 2u) return -1;
  return static_cast<int>(9 * u0 + 3 * u1 + u2);
}

// The place of a component in the table, or -1: a row of -1, 0 and 1 and a translation equal
// to k/24 as computed here.
int Component_Place(const Mat3i& rotation, int i, float translation) {
  const int code = Row_Code(rotation, i);
  if (code < 0) return -1;
  const int k = Translation_Step(translation);
  return k < 0 ? -1 : code * Component_Steps + k;
}

// The text of three table places into a string.
void Write_Places(const std::array<int, 3>& places, std::string& text) {
  const auto& table = Component_Table();
  std::array<char, 3 * 17> line;
  std::size_t size = 0;
  for (int i = 0; i < 3; ++i) {
    const Component_Text& c = table[places[i]];
    std::memcpy(line.data() + size, c.text.data(), c.text.size());
    size += c.size;
    line[size++] = ',';
  }
  // Into the text's own storage (a text of the last build holds enough, mostly).
  text.resize(size - 1);
  std::memcpy(text.data(), line.data(), size - 1);
}

}  // namespace

int Translation_Step(float t) {
  const float steps = t * static_cast<float>(Component_Steps);
  if (!(steps > -0.5f && steps < static_cast<float>(Component_Steps) - 0.5f)) return -1;
  const int k = static_cast<int>(steps + 0.5f);  // nearest, steps lying above -0.5
  return t == Step_Values[k] ? k : -1;
}

float Step_Value(int k) { return Step_Values[k]; }

void Write_Operator_Text_Into(const Mat3i& rotation, const Vec3f& translation, const std::array<int, 3>& steps,
                              std::string& text) {
  std::array<int, 3> places{};
  for (int i = 0; i < 3; ++i) {
    const int code = Row_Code(rotation, i);
    if (code < 0 || steps[i] < 0) {
      Write_Operator_Text_Into(rotation, translation, text);
      return;
    }
    places[i] = code * Component_Steps + steps[i];
  }
  Write_Places(places, text);
}

void Write_Operator_Text_Into(const Mat3i& rotation, const Vec3f& translation, std::string& text) {
  std::array<int, 3> places{};
  for (int i = 0; i < 3; ++i) {
    places[i] = Component_Place(rotation, i, translation[i]);
    if (places[i] < 0) {
      text = Operator_Text_Of(rotation, translation);
      return;
    }
  }
  Write_Places(places, text);
}

std::string Format_Matrix_Text(const Mat3f& matrix, const Vec3f& translation) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  std::string text;
  for (int i = 0; i < 3; ++i) {
    bool written = false;
    float coefficient_sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
      const float a = matrix[i][k];
      coefficient_sum += std::fabs(a);
      if (a == 0.0f) continue;
      std::string f = Without_Blanks(strings::Write_Real_As_Fraction(a));
      if (std::fabs(std::fabs(a) - 1.0f) <= 0.0002f) {
        f.clear();
        if (a < 0) {
          f.push_back('-');
        } else if (written) {
          f.push_back('+');
        }
      } else if (!written && !f.empty() && f[0] == '+') {
        f.erase(0, 1);
      }
      const std::size_t slash = f.find('/');
      if (slash != std::string::npos) {
        const std::size_t digits = f.find_first_of("0123456789");
        if (digits != std::string::npos && slash - digits == 1 && f[digits] == '1') {
          f[digits] = letters[k];
        } else {
          f.insert(slash, 1, letters[k]);
        }
      } else {
        f += letters[k];
      }
      text += f;
      written = true;
    }
    const float t = translation[i];
    if (!(std::fabs(t) <= 0.0002f && written)) {
      std::string f = Without_Blanks(strings::Write_Real_As_Fraction(t));
      if (coefficient_sum <= 0.0006f && !f.empty() && f[0] == '+') f.erase(0, 1);
      text += f;
    }
    if (i < 2) text += ",";
  }
  return text;
}

void Validate_Generator_Text(std::string_view text, bool& ok, std::string* element) {
  Reset_Error_Symmetry();
  ok = false;
  Mat3f m{};
  if (!Plain_Operator_Rotation(text, m)) {
    const std::size_t first = text.find(','), last = text.rfind(',');
    std::string parts[3];
    if (first == std::string_view::npos || first == last) {
      parts[0] = std::string(text);
    } else {
      parts[0] = std::string(text.substr(0, first));
      parts[1] = std::string(text.substr(first + 1, last - first - 1));
      parts[2] = std::string(text.substr(last + 1));
    }
    for (int i = 0; i < 3; ++i) {
      const std::string c = Drop_Constant(strings::Make_Lower_Case(Without_Blanks(parts[i])));
      Vec3f row{};
      strings::Read_Linear_Expression(c, row, "xyz");
      m[i] = row;
    }
  }
  const float d = math3d::Determinant_Real3(m);
  if (element != nullptr) {
    const int di = static_cast<int>(std::lround(d));
    const int ti = static_cast<int>(std::lround(m[0][0] + m[1][1] + m[2][2]));
    const char* name = nullptr;
    if (ti == 3 && di == 1) name = "1";
    else if (ti == 2 && di == 1) name = "6 or 61,62,...";
    else if (ti == 1 && di == 1) name = "4 or 41,42...";
    else if (ti == 1 && di == -1) name = "m or g";
    else if (ti == 0 && di == 1) name = "3 or 31/32";
    else if (ti == 0 && di == -1) name = "-3";
    else if (ti == -1 && di == 1) name = "2 or 21";
    else if (ti == -1 && di == -1) name = "-4";
    else if (ti == -2 && di == -1) name = "-6";
    else if (ti == -3 && di == -1) name = "-1";
    if (name != nullptr) *element = name;
    *element = std::string(strings::Trim_Right(*element)) + "  [undet. loc.]";
  }
  float off = 0.0f;
  for (const auto& row : m)
    for (float x : row) off += std::fabs(x - std::round(x));
  if (off > 0.0002f) {
    Set_Symmetry_Error("The matrix corresponding to a generator has non-integer values!");
    return;
  }
  if (std::fabs(std::fabs(d) - 1.0f) > 0.0002f) {
    Set_Symmetry_Error(
        "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
    return;
  }
  ok = true;
}

bool Read_Plain_Generator_Text(std::string_view text, Mat3i& rotation, Vec3f& translation) {
  Mat3f m{};
  std::array<double, 3> constants{};
  if (!Plain_Operator_Rotation(text, m, &constants)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rotation[i][j] = static_cast<int>(m[i][j]);
  const int d = math3d::Determinant_Int3(rotation);
  if (d != 1 && d != -1) return false;
  for (int i = 0; i < 3; ++i) translation[i] = static_cast<float>(constants[i]);
  return true;
}

void Parse_Magnetic_Operator_Text(std::string_view text, Mat3i& matrix, float& number, bool det_check) {
  Reset_Error_Symmetry();
  const std::size_t comma = text.rfind(',');
  number = 0.0f;
  if (comma != std::string_view::npos) {
    const std::string tail(strings::Trim_Right(text.substr(comma + 1)));
    char* end = nullptr;
    const float v = std::strtof(tail.c_str(), &end);
    const bool whole = end != tail.c_str() && std::string_view(end).find_first_not_of(' ') == std::string_view::npos;
    number = whole ? v : 0.0f;
  }
  matrix = Mat3i{};
  std::string copy = strings::Make_Lower_Case(text);
  strings::Adjust_Left(copy);
  std::size_t p = (copy.rfind("msym", 0) == 0 || copy.rfind("dsym", 0) == 0) ? 5 : 0;
  // The scan region ends just before the last comma of the text as given; left adjustment
  // shifts that position by the leading blanks removed.
  const std::size_t leading = text.find_first_not_of(' ');
  const std::size_t end =
      comma == std::string_view::npos ? 0 : comma - (leading == std::string_view::npos ? 0 : leading);
  for (int j = 0; j < 3; ++j) {
    if (p >= end) {
      Set_Symmetry_Error(" Blank operator field " + std::string(text));
      return;
    }
    int sign = 1;
    bool empty = true;
    for (; p < end; ++p) {
      const char c = copy[p];
      if (c == ' ') continue;
      if (c == ',' || c == '*') {
        ++p;
        break;
      }
      empty = false;
      if (c == 'u' || c == 'v' || c == 'w') {
        matrix[j][c - 'u'] = sign;
        sign = 1;
      } else if (c == '+' || c == '-') {
        sign = c == '+' ? 1 : -1;
      } else {
        Set_Symmetry_Error(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    if (empty) {
      Set_Symmetry_Error(" Blank operator field " + std::string(text));
      return;
    }
  }
  if (det_check && math3d::Determinant_Int3(matrix) == 0)
    Set_Symmetry_Error(" The above operator is wrong " + std::string(text));
}

void Parse_Symmetry_Code(std::string_view text, int& number, Vec3f& translation) {
  number = 1;
  translation = {0, 0, 0};
  std::string t = strings::Fit_Text(text, 20);
  strings::Adjust_Left(t);
  const std::string_view s = strings::Trim_Right(t);
  if (s.empty()) return;
  const std::size_t underscore = s.find('_');
  const std::size_t dot = s.find('.');
  const std::size_t from = underscore == std::string_view::npos ? 0 : underscore + 1;
  const std::size_t to = dot == std::string_view::npos ? s.size() : dot;
  if (to > from) number = std::atoi(std::string(s.substr(from, to - from)).c_str());
  if (dot != std::string_view::npos) {
    const int c = std::atoi(std::string(s.substr(dot + 1)).c_str());
    translation = {static_cast<float>(c / 100 - 5), static_cast<float>((c % 100) / 10 - 5),
                   static_cast<float>(c % 10 - 5)};
  }
}

std::string Format_Symmetry_Code(int number, const Vec3f& translation) {
  if (number <= 0) return std::string();
  std::string text(1, '_');
  text.append(std::to_string(number));
  int klm[3];
  bool shifted = false;
  for (int i = 0; i < 3; ++i) {
    const int r = static_cast<int>(std::lround(translation[i]));
    shifted = shifted || r != 0;
    klm[i] = r + 5;
  }
  if (shifted) {
    text += '.';
    for (int v : klm) text += static_cast<char>('0' + (v >= 0 && v <= 9 ? v : 0));
  } else if (text == "_1") {
    text.clear();
  }
  return text;
}

}  // namespace quellix::spacegroups
