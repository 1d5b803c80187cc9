// The Hermann-Mauguin symbol parser and its syntax checks.
#include "spacegroups/hm_symbol.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "math/vector_matrix.h"
#include "spacegroups/hm_symbol_check.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::spacegroups {

namespace {

constexpr std::string_view Lattice_Letters = "PABCIRF";
constexpr std::string_view Axis_Digits = "123456";
constexpr std::string_view Plane_Letters = "ABCDMN";
constexpr std::string_view Allowed_Characters = "123456ABCDMNP/- ";
constexpr std::string_view Family_Letters =
    "amoth"
    "hc";
constexpr std::size_t Symbol_Length = 20;

bool In(std::string_view set, char ch) { return set.find(ch) != std::string_view::npos; }

// The text is one character of the set, trailing blanks ignored.
bool Single_Of(std::string_view text, std::string_view set) {
  const std::string_view t = strings::Trim_Right(text);
  return t.size() == 1 && In(set, t[0]);
}

// The module's current lattice, kept so that a refused symbol leaves it as it was.
struct Saved_Lattice {
  int index = Current_Lattice_Index;
  char letter = Current_Lattice_Letter;
  int count = Current_Num_Centrings;
  std::array<Vec3f, Max_Centring_Vectors> vectors = Current_Centring_Vectors;
  void restore() const {
    Current_Lattice_Index = index;
    Current_Lattice_Letter = letter;
    Current_Num_Centrings = count;
    Current_Centring_Vectors = vectors;
  }
};

}  // namespace

bool Is_Axis_Digit(std::string_view text) { return Single_Of(text, Axis_Digits); }
bool Is_Plane_Letter(std::string_view text) { return Single_Of(text, Plane_Letters); }
bool Is_Axis_Letter(std::string_view text) { return Single_Of(text, "xXyYzZ"); }
bool Is_Decimal_Digit(std::string_view text) {
  return !text.empty() && std::string_view("0123456789").find(text) != std::string_view::npos;
}

void Reduce_Vectors_To_Cell(int n, int acentric, std::span<Vec3f> vectors, int* centre_code) {
  const int m = std::min<int>(n, static_cast<int>(vectors.size()));
  for (int k = 0; k < m; ++k) vectors[k] = math::Reduce_Vector_Modulo_One(vectors[k]);
  if (centre_code) *centre_code = 2 - acentric;
}

void Check_HM_Symbol_Syntax(const HM_Direction_Table& directions) {
  Reset_Error_Symmetry();
  for (const auto& d : directions)
    for (int j = 0; j < 4; ++j) {
      if (!In(Allowed_Characters, d[j])) {
        Set_Symmetry_Error(std::string(" The symbol: ") + d[j] + " is not allowed");
        return;
      }
      if (j == 0 && d[0] == '5') {
        Set_Symmetry_Error(" The fivefold axis is not allowed");
        return;
      }
    }
  for (const auto& d : directions)
    for (int j = 0; j < 3; ++j) {
      const char ch = d[j];
      if (ch == ' ') continue;
      if (std::find(d.begin() + j + 1, d.end(), ch) != d.end()) {
        Set_Symmetry_Error(std::string(" The symbol: ") + ch + " has been repeated within the same symmetry direction");
        return;
      }
      if (In(Axis_Digits, ch) && In(Plane_Letters, d[j + 1])) {
        Set_Symmetry_Error(
            " A rotation axis cannot be immediately followed by a plane\r within the same symmetry direction");
        return;
      }
      if (In(Plane_Letters, ch) && In(Axis_Digits, d[j + 1])) {
        Set_Symmetry_Error(
            " A mirror plane cannot be immediately followed by a rotation axis\r within the same symmetry direction");
        return;
      }
    }
  for (const auto& d : directions)
    if (std::count_if(d.begin(), d.end(), [](char ch) { return In(Plane_Letters, ch); }) > 1) {
      Set_Symmetry_Error(" There is more than one plane within the same symmetry direction");
      return;
    }
  for (const auto& d : directions)
    if (std::count_if(d.begin(), d.end(), [](char ch) { return In(Axis_Digits, ch); }) > 1 && d[0] < d[1]) {
      Set_Symmetry_Error(std::string(" Screw axis: ") + d[0] + " " + d[1] + " not allowed");
      return;
    }
}

namespace {

void Read_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count, std::span<Mat3i> rotations,
                    std::span<Vec3f> translations, std::string& lattice_symbol, std::string_view symbol,
                    bool tabulated) {
  std::array<Symmetry_Operator_Type, Max_HM_Operators> ops{};
  ops[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  count = 1;
  lattice_index = 0;
  // Every return hands back the operators as they stand (on failure the identity and zeros).
  auto publish = [&] {
    const std::size_t n = std::min({rotations.size(), translations.size(), ops.size()});
    for (std::size_t k = 0; k < n; ++k) {
      rotations[k] = ops[k].Rotation;
      translations[k] = ops[k].Translation;
    }
  };
  Reset_Error_Symmetry();
  if (rotations.size() < ops.size() || translations.size() < ops.size()) {
    Set_Symmetry_Error(" No room for the operators of a Hermann-Mauguin symbol");
    publish();
    return;
  }

  std::string work = strings::Fit_Text(symbol.substr(0, std::min(symbol.size(), Symbol_Length)), Symbol_Length);
  strings::Adjust_Left(work);
  strings::Change_To_Upper_Case(work);
  // The messages are written only when they are given.
  const auto wrong_symbol = [&] { return " Wrong space-group symbol: " + strings::Fit_Text(symbol, Symbol_Length); };
  const std::string_view text = strings::Trim_Right(work);
  // A blank symbol names no lattice, hence no group.
  if (text.empty()) {
    Set_Symmetry_Error(wrong_symbol());
    publish();
    return;
  }

  // Words after the lattice letter become the symmetry directions.
  HM_Direction_Table d;
  for (auto& row : d) row.fill(' ');
  char letter = ' ';
  int acentric = 1;
  int words = 0, position = 0, longest = 0;
  bool word_start = false;
  for (char ch : text) {
    if (letter == ' ') {
      if (ch == ' ') continue;
      const std::size_t k = Lattice_Letters.find(ch);
      if (k == std::string_view::npos) {
        Set_Symmetry_Error(wrong_symbol());
        publish();
        return;
      }
      letter = ch;
      lattice_index = static_cast<int>(k) + 1;
      word_start = true;
      continue;
    }
    if (ch == ' ') {
      word_start = true;
      continue;
    }
    if (word_start) {
      ++words;
      position = 0;
      word_start = false;
    }
    if (ch == '/') acentric = 0;
    d[std::min(words, 3) - 1][std::min(position, 3)] = ch;
    longest = std::max(longest, ++position);
  }
  const int num_directions = std::min(words, 3);

  // Crystal system: the first position holding a 3 in direction 2 (cubic) or a 3, 6 or 4 in
  // direction 1 decides.
  crystal_system = 0;
  for (int j = 0; j < 4 && crystal_system == 0; ++j) {
    if (d[1][j] == '3') crystal_system = 7;
    else if (d[0][j] == '3') crystal_system = 5;
    else if (d[0][j] == '6') crystal_system = 6;
    else if (d[0][j] == '4') crystal_system = 4;
  }
  if (crystal_system == 0) {
    if (num_directions < 2) {
      if (d[0][0] == '1' || d[0][0] == '-') {
        crystal_system = 1;
      } else {
        crystal_system = 2;  // read as P 1 x 1, b unique
        d[1] = d[0];
        d[0] = {'1', ' ', ' ', ' '};
        d[2] = d[0];
      }
    } else {
      crystal_system = (d[0][0] == '1' || d[1][0] == '1') ? 2 : 3;
    }
  }
  lattice_symbol = std::string(1, Family_Letters[crystal_system - 1]) + (crystal_system == 6 ? 'P' : letter);

  // Every table symbol passes the syntax checks.
  if (!tabulated) Check_HM_Symbol_Syntax(d);
  if (Symmetry_Error_Flag) {
    publish();
    return;
  }
  const auto names_no_group = [&] { return " The symbol names no space group: " + std::string(text); };
  // Words beyond the third, or longer than any symmetry direction, would be read over others.
  if (words > 3 || longest > 4) {
    Set_Symmetry_Error(names_no_group());
    publish();
    return;
  }

  const Saved_Lattice saved;
  Make_Centring_Vectors(std::string_view(&letter, 1));
  if (Symmetry_Error_Flag) {
    saved.restore();
    publish();
    return;
  }

  Build_HM_Operators(d, crystal_system, num_directions, lattice_index, acentric, count, ops);
  std::array<Vec3f, Max_HM_Operators> shifts;
  for (int k = 0; k < count; ++k) shifts[k] = ops[k].Translation;
  int centre = 1;
  Reduce_Vectors_To_Cell(count, acentric, shifts, &centre);
  for (int k = 0; k < count; ++k) ops[k].Translation = shifts[k];

  if (!tabulated &&
      !HM_Symbol_Names_Group(d, crystal_system, count, ops, centre == 2,
                             std::span<const Vec3f>(Current_Centring_Vectors.data(), Current_Num_Centrings))) {
    saved.restore();
    ops.fill(Symmetry_Operator_Type{});
    ops[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    count = 1;
    Set_Symmetry_Error(names_no_group());
    publish();
    return;
  }
  centre_code = centre;
  publish();
}

// Everything a successful reading leaves: its results, the operators it handed back and the
// current lattice it set.
struct Read_Symbol {
  int crystal_system = 0, centre_code = 1, lattice_index = 0, count = 0;
  std::string lattice_symbol;
  std::array<Mat3i, Max_HM_Operators> rotations{};
  std::array<Vec3f, Max_HM_Operators> translations{};
  int current_index = 0;
  char current_letter = ' ';
  std::vector<Vec3f> current_vectors;
};

std::unordered_map<std::string, Read_Symbol>& Read_Symbols() {
  static std::unordered_map<std::string, Read_Symbol> read;
  return read;
}

// The symbols read once, by a hash of their key: a reading is kept only at the second reading of
// its symbol, so that a symbol read once costs no more than a plain reading (a symbol whose hash
// another one has is kept at its first).
std::unordered_set<std::size_t>& Symbols_Seen() {
  static std::unordered_set<std::size_t> seen;
  return seen;
}

}  // namespace

void Parse_HM_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count, std::span<Mat3i> rotations,
                     std::span<Vec3f> translations, std::string& lattice_symbol, std::string_view symbol,
                     bool tabulated) {
  // A symbol is read once: its reading depends on its first 20 characters alone (upper case,
  // left-adjusted), and is given again, with the current lattice it set, when the symbol recurs.
  const bool room = rotations.size() >= Max_HM_Operators && translations.size() >= Max_HM_Operators;
  std::string key = strings::Fit_Text(symbol.substr(0, std::min(symbol.size(), Symbol_Length)), Symbol_Length);
  strings::Adjust_Left(key);
  strings::Change_To_Upper_Case(key);
  auto& read = Read_Symbols();
  if (const auto found = read.find(key); room && found != read.end()) {
    const Read_Symbol& r = found->second;
    crystal_system = r.crystal_system;
    centre_code = r.centre_code;
    lattice_index = r.lattice_index;
    count = r.count;
    lattice_symbol = r.lattice_symbol;
    std::copy(r.rotations.begin(), r.rotations.end(), rotations.begin());
    std::copy(r.translations.begin(), r.translations.end(), translations.begin());
    Reset_Error_Symmetry();
    Current_Lattice_Index = r.current_index;
    Current_Lattice_Letter = r.current_letter;
    Current_Num_Centrings = static_cast<int>(r.current_vectors.size());
    std::copy(r.current_vectors.begin(), r.current_vectors.end(), Current_Centring_Vectors.begin());
    return;
  }
  Read_HM_Symbol(crystal_system, centre_code, lattice_index, count, rotations, translations, lattice_symbol, symbol,
                 tabulated);
  if (!room || Symmetry_Error_Flag || read.size() >= 4096) return;
  if (Current_Num_Centrings < 0 || Current_Num_Centrings > Max_Centring_Vectors) return;
  // The marks are bounded as the readings are: past 8192 symbols they start again.
  std::unordered_set<std::size_t>& seen = Symbols_Seen();
  if (seen.size() >= 8192) seen.clear();
  if (seen.insert(std::hash<std::string>{}(key)).second) return;
  Read_Symbol r;
  r.crystal_system = crystal_system;
  r.centre_code = centre_code;
  r.lattice_index = lattice_index;
  r.count = count;
  r.lattice_symbol = lattice_symbol;
  std::copy(rotations.begin(), rotations.begin() + Max_HM_Operators, r.rotations.begin());
  std::copy(translations.begin(), translations.begin() + Max_HM_Operators, r.translations.begin());
  r.current_index = Current_Lattice_Index;
  r.current_letter = Current_Lattice_Letter;
  r.current_vectors.assign(Current_Centring_Vectors.begin(), Current_Centring_Vectors.begin() + Current_Num_Centrings);
  read.emplace(std::move(key), std::move(r));
}

void Forget_HM_Readings() {
  std::unordered_map<std::string, Read_Symbol> gone;
  gone.swap(Read_Symbols());
  std::unordered_set<std::size_t>().swap(Symbols_Seen());
}

}  // namespace quellix::spacegroups
