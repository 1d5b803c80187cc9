// Hall-symbol parser: rotation parts to generators (translations read in twelfths, as the notation
// writes them, and closed on the closure's grid), origin shift, closure.
#include "spacegroups/hall_symbol.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "spacegroups/group_closure.h"
#include "spacegroups/hall_operator_rows.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace quellix::spacegroups {
namespace {

constexpr std::string_view Lattice_Letters = "PABCIRF";
constexpr std::string_view Orders = "12346";
constexpr int Max_Parts = 4;
constexpr std::string_view Ordinal_Names[Max_Parts] = {"first", "second", "third", "fourth"};

// Axis codes: 1 x, 2 y, 3 z, 4 first face diagonal ('), 5 second face diagonal ("), 6 body diagonal (*).
int Axis_Code(char c) {
  switch (c) {
    case 'X': return 1;
    case 'Y': return 2;
    case 'Z': return 3;
    case '\'': return 4;
    case '"': return 5;
    case '*': return 6;
    default: return 0;
  }
}

// Translation letters in twelfths; false for a character that is none.
bool Letter_Translation(char c, Vec3i& t) {
  switch (c) {
    case 'A': t = {6, 0, 0}; return true;
    case 'B': t = {0, 6, 0}; return true;
    case 'C': t = {0, 0, 6}; return true;
    case 'N': t = {6, 6, 6}; return true;
    case 'U': t = {3, 0, 0}; return true;
    case 'V': t = {0, 3, 0}; return true;
    case 'W': t = {0, 0, 3}; return true;
    case 'D': t = {3, 3, 3}; return true;
    default: return false;
  }
}

// Proper rotation of an order about an axis (first_axis chooses the face diagonals); false for
// a combination that the notation does not allow.
bool Rotation_Of(int order, int axis, int first_axis, Mat3i& m) {
  using M = Mat3i;
  if (order == 1) {
    if (axis > 3) return false;
    m = M{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    return true;
  }
  if (axis == 4 || axis == 5) {
    if (order != 2) return false;
    static constexpr M prime[3] = {M{{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}}, M{{{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}},
                                   M{{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}}};
    static constexpr M second[3] = {M{{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}}, M{{{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}},
                                    M{{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}}};
    if (axis == 4) {
      if (first_axis == 6) first_axis = 3;
      if (first_axis < 1 || first_axis > 3) return false;
      m = prime[first_axis - 1];
    } else {
      if (first_axis < 1 || first_axis > 3) return false;
      m = second[first_axis - 1];
    }
    return true;
  }
  if (axis == 6) {
    if (order != 3) return false;
    m = M{{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}};
    return true;
  }
  if (axis < 1 || axis > 3) return false;
  static constexpr M two[3] = {M{{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, M{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
                               M{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}};
  static constexpr M three[3] = {M{{{1, 0, 0}, {0, 0, -1}, {0, 1, -1}}}, M{{{-1, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                                 M{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}};
  static constexpr M four[3] = {M{{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
                                M{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
  static constexpr M six[3] = {M{{{1, 0, 0}, {0, 1, -1}, {0, 1, 0}}}, M{{{0, 0, 1}, {0, 1, 0}, {-1, 0, 1}}},
                               M{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
  switch (order) {
    case 2: m = two[axis - 1]; return true;
    case 3: m = three[axis - 1]; return true;
    case 4: m = four[axis - 1]; return true;
    case 6: m = six[axis - 1]; return true;
    default: return false;
  }
}

int Mod12(int x) { return ((x % 12) + 12) % 12; }
int Mod_Grid(int x) { return ((x % Grid_Steps) + Grid_Steps) % Grid_Steps; }
int Grid_Key(const Vec3i& d) { return (d[0] * Grid_Steps + d[1]) * Grid_Steps + d[2]; }
// Steps of the closure's grid in one twelfth.
constexpr int Steps_Per_Twelfth = Grid_Steps / 12;

// Longest text read as one Hall symbol.
constexpr std::size_t Max_Hall_Length = 64;

// The text the parser reads: upper case, left-adjusted, its first 16 characters, or the whole
// of a longer symbol that holds no two blanks in a row ("-P 2ac 2ab (1 2 3)" is read in full,
// "P 2 2 3          junk" up to its 16th character). At least 16 characters, blank-padded.
std::string Hall_Buffer(std::string_view hall) {
  const std::size_t first = std::min(hall.find_first_not_of(' '), hall.size());
  std::string_view text = strings::Trim_Right(hall.substr(first));
  std::size_t width = 16;
  if (text.size() > 16 && text.size() <= Max_Hall_Length && text.find("  ") == std::string_view::npos)
    width = text.size();
  std::string buffer = strings::Fit_Text(text, width);
  for (char& c : buffer)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return buffer;
}

// A closure that overflowed its table: the rotations together make no finite group of a lattice.
void No_Group_Message(std::string_view hall) {
  if (Symmetry_Error_Text.find("Dimension of Table exceeded") == std::string::npos) return;
  const std::string_view text = strings::Trim_Right(hall.substr(std::min(hall.find_first_not_of(' '), hall.size())));
  Set_Symmetry_Error(" The rotations of the Hall symbol " + std::string(text) +
                     " generate no space group: more than 48 of them");
}

// Whether the table and the inversion times the table make the group: (R, t) -> inversion (R, t)
// inversion maps every operator of the table to one of it (the same rotation, translations apart
// by a lattice vector), and an inversion the table holds already (from a -3 or a -1 of the other
// parts, "I 1 -1b -3cu") is this one, else their product is a translation outside the lattice.
bool Inversion_Keeps_Table(const Grid_Operator& inversion, std::span<const Grid_Operator> table, int n,
                           const Grid_Lattice& lattice) {
  const Vec3i& c = inversion.Translation;
  for (int k = 0; k < n; ++k) {
    const Mat3i& r = table[k].Rotation;
    if (r == inversion.Rotation) {
      const Vec3i d{Mod_Grid(c[0] - table[k].Translation[0]), Mod_Grid(c[1] - table[k].Translation[1]),
                    Mod_Grid(c[2] - table[k].Translation[2])};
      if (!lattice.Member[Grid_Key(d)]) return false;
    }
    // (-1, c)(R, t)(-1, c) = (R, c - t - R c).
    Vec3i t{};
    for (int i = 0; i < 3; ++i)
      t[i] = c[i] - table[k].Translation[i] - (r[i][0] * c[0] + r[i][1] * c[1] + r[i][2] * c[2]);
    bool found = false;
    for (int j = 0; j < n && !found; ++j) {
      if (table[j].Rotation != r) continue;
      const Vec3i d{Mod_Grid(t[0] - table[j].Translation[0]), Mod_Grid(t[1] - table[j].Translation[1]),
                    Mod_Grid(t[2] - table[j].Translation[2])};
      found = lattice.Member[Grid_Key(d)];
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

namespace {

// The symbol as the parser reads it (Hall_Buffer) and the length of its text; At(i) is character
// i counted from 1, a blank past the buffer.
struct Hall_Text {
  std::string buffer;
  int length = 0;
  char At(int i) const { return i >= 1 && i <= static_cast<int>(buffer.size()) ? buffer[i - 1] : ' '; }
};

// An explicit inversion with a translation ("-1n"): its translation (in twelfths as read, in steps
// of the closure's grid once the parts are read) and the number of
// parts before it, which the default axes of the parts after it count.
struct Explicit_Centre {
  bool present = false;
  Vec3i translation{0, 0, 0};
  int part = 0;
};

// A translation in twelfths as a centre: half of it, in cell fractions.
Vec3f Centre_Of_Twelfths(const Vec3i& t) {
  return {static_cast<float>(t[0]) / 24.0f, static_cast<float>(t[1]) / 24.0f, static_cast<float>(t[2]) / 24.0f};
}

// A translation in steps of the closure's grid as a centre.
Vec3f Centre_Of_Steps(const Vec3i& t) {
  constexpr float two_steps = 2.0f * Grid_Steps;
  return {static_cast<float>(t[0]) / two_steps, static_cast<float>(t[1]) / two_steps,
          static_cast<float>(t[2]) / two_steps};
}

// Twelfths as steps of the closure's grid.
void Twelfths_To_Steps(Vec3i& t) {
  for (int& x : t) x *= Steps_Per_Twelfth;
}

// A "-1" part of a symbol without the leading '-' (the origin shift not searched). Without a
// translation it is read below as an ordinary part and the inversion enters the closure. With
// one it is not a generator of the closure but the centre of the group: its part is taken out
// of the text; the parts after it and the origin shift are still read (the shift moves the
// centre). False after setting the error.
bool Take_Explicit_Inversion(Hall_Text& text, int& centre_code, Vec3f& centre, Explicit_Centre& explicit_centre) {
  const int length = text.length;
  int p = length;
  for (int i = 1; i <= length; ++i)
    if (text.At(i) == '(') {
      p = i;
      break;
    }
  int q = 0;
  for (int i = 1; i < p; ++i)
    if (text.At(i) == '-' && text.At(i + 1) == '1') q = i;
  if (q == 0) return true;
  int part_end = q + 1;
  while (part_end + 1 <= length && text.At(part_end + 1) != ' ') ++part_end;
  Vec3i t{0, 0, 0};
  for (int i = q + 2; i <= part_end; ++i) {
    Vec3i v;
    if (Letter_Translation(text.At(i), v))
      for (int c = 0; c < 3; ++c) t[c] += v[c];
    if (Axis_Code(text.At(i)) > 3) {
      Set_Symmetry_Error(" The text is no Hall symbol: the rotation part " +
                         text.buffer.substr(q - 1, part_end - q + 1) + " names an axis that its order does not take");
      return false;
    }
  }
  for (int& x : t) x = Mod12(x);
  centre = Centre_Of_Twelfths(t);
  if (t == Vec3i{0, 0, 0}) {
    centre_code = 2;
    return true;
  }
  centre_code = 0;
  explicit_centre.present = true;
  explicit_centre.translation = t;
  for (int i = 3; i < q; ++i) explicit_centre.part += text.At(i) == ' ' && text.At(i - 1) != ' ';
  const int from = text.At(q - 1) == ' ' ? q - 1 : q;
  text.buffer.erase(from - 1, part_end - from + 1);
  text.buffer.resize(std::max<std::size_t>(text.buffer.size(), 16), ' ');
  text.length = strings::Len_Trim(text.buffer);
  return true;
}

// The origin shift that opens at `start`: three whole numbers in twelfths, each with its sign,
// between blanks, and the closing parenthesis as the symbol's last character. False after
// setting the error.
bool Read_Origin_Shift(const Hall_Text& text, int start, Vec3i& shift) {
  const int length = text.length;
  if (text.At(length) != ')') {
    Set_Symmetry_Error(" Origin shift of the Hall symbol without its closing parenthesis");
    return false;
  }
  int component = 0;
  for (int i = start + 1; i <= length - 1;) {
    if (text.At(i) == ' ') {
      ++i;
      continue;
    }
    int sign = 1;
    if (text.At(i) == '-' || text.At(i) == '+') sign = text.At(i++) == '-' ? -1 : 1;
    int value = 0;
    const int digits_from = i;
    for (; i <= length - 1 && text.At(i) >= '0' && text.At(i) <= '9'; ++i)
      value = (10 * value + (text.At(i) - '0')) % 12;
    if (i == digits_from || (i <= length - 1 && text.At(i) != ' ')) {
      Set_Symmetry_Error(" Origin shift of the Hall symbol with a component that is no whole number");
      return false;
    }
    if (component >= 3) {
      Set_Symmetry_Error(" Origin shift of the Hall symbol with more than three components");
      return false;
    }
    shift[component++] = sign * value;
  }
  if (component < 3) {
    Set_Symmetry_Error(" Origin shift of the Hall symbol with fewer than three components");
    return false;
  }
  return true;
}

// The axis a part without one takes by Hall's rules: z for the first; for the second, a
// two-fold after a two- or four-fold one takes x, after a three- or six-fold one the face
// diagonal '; for the third, a three-fold takes the body diagonal *. Any other part but an
// identity or inversion (order 1) names its axis: 0 when it is missing.
int Default_Axis(int order, int part, int previous_order) {
  if (order == 1) return 3;
  if (part == 1) return 3;
  if (part == 2 && order == 2 && (previous_order == 2 || previous_order == 4)) return 1;
  if (part == 2 && order == 2 && (previous_order == 3 || previous_order == 6)) return 4;
  if (part == 3 && order == 3) return 6;
  return 0;
}

// The axis and translation of a rotation part of an order from its characters after the order,
// pos + 1 .. end: an axis character names the axis (the default applies without one), letters
// add translations, a screw digit sets the translation along the axis. False after setting the
// error.
bool Read_Axis_And_Translation(const Hall_Text& text, int pos, int end, int order, int default_axis,
                               const std::string& part_text, int& axis, Vec3i& t) {
  axis = 0;
  t = {0, 0, 0};
  int screw_digits = 0;
  const int first_examined = end > pos ? pos + 1 : pos;
  for (int i = first_examined; i <= end; ++i) {
    const char c = text.At(i);
    const int code = Axis_Code(c);
    if (axis == 0) axis = default_axis;
    if (code != 0) {
      axis = code;
      continue;
    }
    if (end == pos) continue;  // only the order character: nothing to translate
    Vec3i v;
    if (Letter_Translation(c, v)) {
      for (int k = 0; k < 3; ++k) t[k] += v[k];
    } else if (c >= '1' && c <= '5') {
      const int d = c - '0';
      if (order == 1 || order == 2 || axis > 3) {
        Set_Symmetry_Error(" The text is no Hall symbol: the rotation part " + part_text +
                           " has a screw digit that its order or axis takes none of");
        return false;
      }
      if (++screw_digits > 1) {
        // "P 312" is no P 32: a part has one screw at most.
        Set_Symmetry_Error(" The text is no Hall symbol: two screw digits in the rotation part " + part_text);
        return false;
      }
      const int value = order == 6 ? 2 * d : 12 * d / order;
      t = {0, 0, 0};
      t[axis - 1] = value;
    }
  }
  if (axis == 0) axis = default_axis;
  return true;
}

// What the parts read so far tell the next: the order of the last one and the axis of the first.
struct Parts_Read {
  int previous_order = 0;
  int first_axis = 0;
};

// The rotation part that opens at `start`, the part-th of the symbol (from 1), as an operator;
// `end` is its last character. False after setting the error.
bool Read_Rotation_Part(const Hall_Text& text, int start, int part, Parts_Read& read, Grid_Operator& op, int& end) {
  int pos = start;
  const bool improper = text.At(pos) == '-';
  if (improper) ++pos;
  const auto order_pos = Orders.find(text.At(pos));
  if (text.At(pos) == ' ' || order_pos == std::string_view::npos) {
    std::size_t part_end = static_cast<std::size_t>(start - 1);
    while (part_end < text.buffer.size() && text.buffer[part_end] != ' ') ++part_end;
    const std::string part_text = text.buffer.substr(start - 1, part_end - (start - 1));
    Set_Symmetry_Error(part_text.empty()
                           ? std::string(" The text is no Hall symbol: a blank where a rotation part opens")
                           : " The text is no Hall symbol: the rotation part " + part_text +
                                 " does not open with an order 1, 2, 3, 4 or 6");
    return false;
  }
  static constexpr int Order_Values[5] = {1, 2, 3, 4, 6};
  const int order = Order_Values[order_pos];
  end = pos;
  while (end + 1 <= text.length && text.At(end + 1) != ' ') ++end;

  const std::string part_text = text.buffer.substr(start - 1, end - start + 1);
  const int default_axis = Default_Axis(order, part, read.previous_order);
  bool explicit_axis = false;
  for (int i = pos + 1; i <= end; ++i) explicit_axis = explicit_axis || Axis_Code(text.At(i)) != 0;
  if (!explicit_axis && default_axis == 0) {
    Set_Symmetry_Error(" The text is no Hall symbol: the rotation part " + part_text + " (the " +
                       std::string(Ordinal_Names[part - 1]) + ") needs an explicit axis");
    return false;
  }
  int axis = 0;
  Vec3i t{0, 0, 0};
  if (!Read_Axis_And_Translation(text, pos, end, order, default_axis, part_text, axis, t)) return false;
  if (part == 1) read.first_axis = axis;
  read.previous_order = order;
  Mat3i m{};
  if (!Rotation_Of(order, axis, read.first_axis, m)) {
    Set_Symmetry_Error(" The text is no Hall symbol: the rotation part " + part_text +
                       " names an axis that its order does not take");
    return false;
  }
  if (improper)
    for (auto& row : m)
      for (int& x : row) x = -x;
  op = Grid_Operator{m, t};
  return true;
}

// The rotation parts after the lattice letter, up to the origin shift, which `shifted` tells.
// False after setting the error.
bool Read_Rotation_Parts(const Hall_Text& text, int letter_at, const Explicit_Centre& explicit_centre,
                         std::array<Grid_Operator, Max_Parts>& parts, int& n_parts, Vec3i& shift, bool& shifted) {
  n_parts = 0;
  shift = {0, 0, 0};
  shifted = false;
  Parts_Read read;
  for (int start = letter_at + 2; start <= text.length;) {
    if (text.At(start) == '(') {
      if (!Read_Origin_Shift(text, start, shift)) return false;
      shifted = true;
      return true;
    }
    if (n_parts == Max_Parts) {
      Set_Symmetry_Error(" Hall symbol with more than four rotation parts");
      return false;
    }
    if (explicit_centre.present && n_parts == explicit_centre.part) read.previous_order = 1;
    const int part = n_parts + 1 + (explicit_centre.present && n_parts >= explicit_centre.part ? 1 : 0);
    int end = start;
    if (!Read_Rotation_Part(text, start, part, read, parts[n_parts], end)) return false;
    ++n_parts;
    start = end + 2;
  }
  return true;
}

// The origin shift moves an operator: (R, t) becomes (R, t + V - R V).
void Shift_Origin(Grid_Operator& op, const Vec3i& shift) {
  for (int i = 0; i < 3; ++i) {
    int rv = 0;
    for (int j = 0; j < 3; ++j) rv += op.Rotation[i][j] * shift[j];
    op.Translation[i] += shift[i] - rv;
  }
}

// The origin shift moves every generator, and the inversion of a centric letter.
void Shift_Generators(std::span<Grid_Operator> parts, Grid_Operator& inversion, bool centric_letter,
                      const Vec3i& shift) {
  for (Grid_Operator& op : parts) Shift_Origin(op, shift);
  if (centric_letter) Shift_Origin(inversion, shift);
}

// Writes the first n operators of the table, as many as the lists hold, translations in cell
// fractions; returns how many it wrote.
std::size_t Write_Operators(std::span<const Grid_Operator> table, int n, std::span<Mat3i> rotations,
                            std::span<Vec3f> translations) {
  const int written = std::min<int>(n, static_cast<int>(std::min(rotations.size(), translations.size())));
  for (int k = 0; k < written; ++k) {
    const Grid_Operator& op = table[k];
    rotations[k] = op.Rotation;
    constexpr float steps = static_cast<float>(Grid_Steps);
    translations[k] = {static_cast<float>(op.Translation[0]) / steps, static_cast<float>(op.Translation[1]) / steps,
                       static_cast<float>(op.Translation[2]) / steps};
  }
  return static_cast<std::size_t>(std::max(written, 0));
}

// Closes the generators, with the inversion of a centric letter, into `table`. The explicit
// inversion must carry the group of the other parts to itself; one that does not ("I 2zd -1nv
// 2cv") is a generator as the others are, and the closure takes it in. False after setting the
// error.
bool Close_Hall_Group(std::span<const Grid_Operator> parts, std::span<const Grid_Operator> inversion,
                      const Grid_Operator* explicit_inversion, Grid_Lattice& lattice, std::span<Grid_Operator> table,
                      int& n, std::string_view hall) {
  if (!Close_Operator_Table(parts, inversion, lattice, table, n, false)) {
    No_Group_Message(hall);
    return false;
  }
  if (explicit_inversion != nullptr && !Inversion_Keeps_Table(*explicit_inversion, table, n, lattice)) {
    if (!Close_Operator_Table(parts, std::span<const Grid_Operator>(explicit_inversion, 1), lattice, table, n, false)) {
      No_Group_Message(hall);
      return false;
    }
  }
  return true;
}

// The current lattice of a closure's lattice: its letter, or Z with its centring vectors.
char Set_Current_Lattice(const Grid_Lattice& lattice) {
  const char letter = lattice.Index == 8 ? 'Z' : Lattice_Letters[lattice.Index - 1];
  if (lattice.Index == 8) {
    std::array<Vec3f, Max_Centring_Vectors> vectors{};
    for (int k = 1; k < lattice.Count; ++k) {
      const Vec3i& v = lattice.Vectors[k];
      constexpr float steps = static_cast<float>(Grid_Steps);
      vectors[k - 1] = {static_cast<float>(v[0]) / steps, static_cast<float>(v[1]) / steps,
                        static_cast<float>(v[2]) / steps};
    }
    Make_Centring_Vectors("Z", lattice.Count - 1, std::span<const Vec3f>(vectors.data(), lattice.Count - 1));
  } else {
    Make_Centring_Vectors(std::string(1, letter));
  }
  return letter;
}

void Read_Hall_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count, std::span<Mat3i> rotations,
                      std::span<Vec3f> translations, std::string& lattice_symbol, Vec3f& centre, int& generator_count,
                      std::string_view hall, std::size_t zero_from, std::size_t& written_count) {
  crystal_system = 0;
  centre_code = 1;
  lattice_index = 0;
  count = 0;
  // The lists are zero from zero_from on already.
  std::fill(rotations.begin(), rotations.begin() + static_cast<std::ptrdiff_t>(std::min(zero_from, rotations.size())),
            Mat3i{});
  std::fill(translations.begin(),
            translations.begin() + static_cast<std::ptrdiff_t>(std::min(zero_from, translations.size())), Vec3f{});
  written_count = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  generator_count = 1;
  Reset_Error_Symmetry();

  Hall_Text text{Hall_Buffer(hall), 0};
  text.length = strings::Len_Trim(text.buffer);
  const bool centric_letter = text.At(1) == '-';
  Explicit_Centre explicit_centre;
  int letter_at = 1;
  if (centric_letter) {
    centre_code = 2;
    letter_at = 2;
  } else if (!Take_Explicit_Inversion(text, centre_code, centre, explicit_centre)) {
    return;
  }

  const auto lattice_pos = Lattice_Letters.find(text.At(letter_at));
  if (text.At(letter_at) == ' ' || lattice_pos == std::string_view::npos) {
    Set_Symmetry_Error(" IBRAVL is Equal Zero");
    return;
  }
  lattice_index = static_cast<int>(lattice_pos) + 1;

  std::array<Grid_Operator, Max_Parts> parts{};
  int n_parts = 0;
  Vec3i shift{0, 0, 0};
  bool shifted = false;
  if (!Read_Rotation_Parts(text, letter_at, explicit_centre, parts, n_parts, shift, shifted)) return;

  // From here on the translations are steps of the closure's grid.
  for (int k = 0; k < n_parts; ++k) Twelfths_To_Steps(parts[k].Translation);
  Twelfths_To_Steps(shift);
  Twelfths_To_Steps(explicit_centre.translation);
  Grid_Operator inversion{Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}};
  if (shifted) Shift_Generators(std::span(parts.data(), n_parts), inversion, centric_letter, shift);
  for (int k = 0; k < n_parts; ++k)
    for (int& x : parts[k].Translation) x = Mod_Grid(x);
  for (int& x : inversion.Translation) x = Mod_Grid(x);

  Grid_Operator centre_inversion = inversion;
  if (explicit_centre.present) {
    // The inversion (-1, t) moved with the origin: (-1, t + 2V), its centre half of that.
    Vec3i c{};
    for (int i = 0; i < 3; ++i) c[i] = Mod_Grid(explicit_centre.translation[i] + 2 * shift[i]);
    centre_inversion.Translation = c;
    centre = Centre_Of_Steps(c);
    centre_code = c == Vec3i{0, 0, 0} ? 2 : 0;
  }

  generator_count = n_parts;
  Grid_Lattice& lattice = *[] {
    static Grid_Lattice l;
    return &l;
  }();
  Set_Conventional_Lattice(lattice, lattice_index);
  static std::array<Grid_Operator, Max_Closure_Operators> table;
  int n = 0;
  if (!Close_Hall_Group(std::span<const Grid_Operator>(parts.data(), n_parts),
                        std::span<const Grid_Operator>(&inversion, centric_letter ? 1 : 0),
                        explicit_centre.present ? &centre_inversion : nullptr, lattice, table, n, hall))
    return;

  bool has_inversion = false;
  Vec3i inv{};
  const int reduced = Split_Proper_Half(table, n, has_inversion, inv);
  if (reduced > static_cast<int>(std::min(rotations.size(), translations.size()))) {
    Set_Symmetry_Error(" Too many operators for the operator list");
    return;
  }
  if (has_inversion) {
    // The inversion of the closure: at the origin when its translation is a lattice vector.
    const std::size_t key = Grid_Key(inv);
    centre_code = lattice.Member[key] ? 2 : 0;
    centre = lattice.Member[key] ? Vec3f{0.0f, 0.0f, 0.0f} : Centre_Of_Steps(inv);
  }
  written_count = Write_Operators(table, n, rotations, translations);
  count = reduced;

  char family = ' ';
  Deduce_Crystal_System(count, rotations.first(count), crystal_system, family);
  lattice_index = lattice.Index;
  lattice_symbol = std::string{family, Set_Current_Lattice(lattice)};
}

// Everything a successful reading leaves: its results, the operators it wrote and the current
// lattice it set.
struct Read_Symbol {
  int crystal_system = 0, centre_code = 1, lattice_index = 0, count = 0, generator_count = 0;
  std::string lattice_symbol;
  Vec3f centre{};
  std::vector<Mat3i> rotations;
  std::vector<Vec3f> translations;
  int current_index = 0;
  char current_letter = ' ';
  std::vector<Vec3f> current_vectors;
};

std::unordered_map<std::string, Read_Symbol>& Read_Symbols() {
  static std::unordered_map<std::string, Read_Symbol> read;
  return read;
}

}  // namespace

void Parse_Hall_Symbol(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                       std::span<Mat3i> rotations, std::span<Vec3f> translations, std::string& lattice_symbol,
                       Vec3f& centre, int& generator_count, std::string_view hall, std::size_t* zero_from) {
  // A symbol is read once: its reading depends on its 16 characters alone (upper case,
  // left-adjusted), and is given again, with the current lattice it set, when the symbol recurs.
  std::string key = Hall_Buffer(hall);
  auto& read = Read_Symbols();
  const auto found = read.find(key);
  if (found != read.end() && found->second.rotations.size() <= std::min(rotations.size(), translations.size())) {
    const Read_Symbol& r = found->second;
    crystal_system = r.crystal_system;
    centre_code = r.centre_code;
    lattice_index = r.lattice_index;
    count = r.count;
    generator_count = r.generator_count;
    lattice_symbol = r.lattice_symbol;
    centre = r.centre;
    std::copy(r.rotations.begin(), r.rotations.end(), rotations.begin());
    std::copy(r.translations.begin(), r.translations.end(), translations.begin());
    // Zeros after the operators, up to where the lists are zero already.
    const std::size_t n = r.rotations.size();
    const std::size_t end = std::min(zero_from != nullptr ? *zero_from : rotations.size(), rotations.size());
    if (n < end) {
      std::fill(rotations.begin() + static_cast<std::ptrdiff_t>(n),
                rotations.begin() + static_cast<std::ptrdiff_t>(end), Mat3i{});
      std::fill(translations.begin() + static_cast<std::ptrdiff_t>(n),
                translations.begin() + static_cast<std::ptrdiff_t>(std::min(end, translations.size())), Vec3f{});
    }
    if (zero_from != nullptr) *zero_from = n;
    Reset_Error_Symmetry();
    Current_Lattice_Index = r.current_index;
    Current_Lattice_Letter = r.current_letter;
    Current_Num_Centrings = static_cast<int>(r.current_vectors.size());
    std::copy(r.current_vectors.begin(), r.current_vectors.end(), Current_Centring_Vectors.begin());
    return;
  }
  std::size_t n = 0;
  Read_Hall_Symbol(crystal_system, centre_code, lattice_index, count, rotations, translations, lattice_symbol, centre,
                   generator_count, hall,
                   zero_from != nullptr ? *zero_from : std::max(rotations.size(), translations.size()), n);
  if (zero_from != nullptr) *zero_from = n;
  if (Symmetry_Error_Flag || read.size() >= 4096) return;
  if (Current_Num_Centrings < 0 || Current_Num_Centrings > Max_Centring_Vectors) return;
  Read_Symbol r;
  r.crystal_system = crystal_system;
  r.centre_code = centre_code;
  r.lattice_index = lattice_index;
  r.count = count;
  r.generator_count = generator_count;
  r.lattice_symbol = lattice_symbol;
  r.centre = centre;
  // A reading cut short by the caller's storage is not kept.
  if (n == std::min(rotations.size(), translations.size())) return;
  r.rotations.assign(rotations.begin(), rotations.begin() + static_cast<std::ptrdiff_t>(n));
  r.translations.assign(translations.begin(), translations.begin() + static_cast<std::ptrdiff_t>(n));
  r.current_index = Current_Lattice_Index;
  r.current_letter = Current_Lattice_Letter;
  r.current_vectors.assign(Current_Centring_Vectors.begin(), Current_Centring_Vectors.begin() + Current_Num_Centrings);
  read.emplace(std::move(key), std::move(r));
}

bool Read_Tabulated_Hall_Symbol(int row, int& crystal_system, int& centre_code, int& lattice_index, int& count,
                                std::span<Mat3i> rotations, std::span<Vec3f> translations, std::string& lattice_symbol,
                                Vec3f& centre, int& generator_count, std::string_view hall, std::size_t* zero_from) {
  const std::span<const Hall_Operator_Row> rows = Hall_Operator_Rows();
  if (row < 0 || row >= std::ssize(rows)) return false;
  const Hall_Operator_Row& r = rows[row];
  if (r.hall.empty() || r.written > std::min(rotations.size(), translations.size())) return false;
  // The symbol read: its first 16 characters, upper case, against the compiled row's.
  for (std::size_t i = 0; i < 16; ++i) {
    char a = i < hall.size() ? hall[i] : ' ';
    char b = i < r.hall.size() ? r.hall[i] : ' ';
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  Reset_Error_Symmetry();
  crystal_system = r.crystal_system;
  centre_code = r.centre_code;
  lattice_index = r.lattice_index;
  count = r.count;
  generator_count = r.generator_count;
  const char letter = Lattice_Letters[r.lattice_index - 1];
  lattice_symbol.assign({r.family, letter});
  centre = {static_cast<float>(r.centre[0]) / 24.0f, static_cast<float>(r.centre[1]) / 24.0f,
            static_cast<float>(r.centre[2]) / 24.0f};
  // The rows of a rotation by their base-3 codes 0..26, and the twelfths as the parser writes them.
  static constexpr std::array<std::array<int, 3>, 27> matrix_rows = [] {
    std::array<std::array<int, 3>, 27> m{};
    for (int c = 0; c < 27; ++c) m[c] = {c / 9 - 1, (c / 3) % 3 - 1, c % 3 - 1};
    return m;
  }();
  static constexpr std::array<float, 16> twelfths = [] {
    std::array<float, 16> t{};
    for (int i = 0; i < 16; ++i) t[i] = static_cast<float>(i) / 12.0f;
    return t;
  }();
  const std::span<const std::uint32_t> codes = Hall_Operator_Codes().subspan(r.first, r.written);
  const std::size_t n = codes.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::uint32_t code = codes[k];
    const std::uint32_t rotation = code & 0x7fffu;
    rotations[k] = {matrix_rows[rotation / 729], matrix_rows[(rotation / 27) % 27], matrix_rows[rotation % 27]};
    translations[k] = {twelfths[(code >> 15) & 0xfu], twelfths[(code >> 19) & 0xfu], twelfths[(code >> 23) & 0xfu]};
  }
  // Zeros after the operators, up to where the lists are zero already.
  const std::size_t end = zero_from != nullptr ? *zero_from : std::max(rotations.size(), translations.size());
  if (n < end) {
    std::fill(rotations.begin() + static_cast<std::ptrdiff_t>(n),
              rotations.begin() + static_cast<std::ptrdiff_t>(std::min(end, rotations.size())), Mat3i{});
    std::fill(translations.begin() + static_cast<std::ptrdiff_t>(n),
              translations.begin() + static_cast<std::ptrdiff_t>(std::min(end, translations.size())), Vec3f{});
  }
  if (zero_from != nullptr) *zero_from = n;
  Make_Centring_Vectors(std::string_view(&letter, 1));
  return true;
}

void Forget_Hall_Readings() {
  std::unordered_map<std::string, Read_Symbol> gone;
  gone.swap(Read_Symbols());
}

std::string Hall_Symbol_Form(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c == '\t') c = ' ';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  const std::size_t first = upper.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  upper = upper.substr(first, upper.find_last_not_of(' ') - first + 1);
  // One blank between the pieces, put in where the grammar lets it be left out: after the
  // lattice letter, before a part that opens with "-", before the shift.
  std::string spaced;
  std::size_t i = 0;
  if (upper[i] == '-') spaced.push_back(upper[i++]);
  if (i < upper.size()) spaced.push_back(upper[i++]);
  spaced.push_back(' ');
  bool in_shift = false;
  for (; i < upper.size(); ++i) {
    const char c = upper[i];
    if (c == ' ') {
      if (spaced.back() != ' ') spaced.push_back(' ');
      continue;
    }
    if (!in_shift && (c == '-' || c == '(') && spaced.back() != ' ') spaced.push_back(' ');
    if (c == '(') in_shift = true;
    if (c == ')') in_shift = false;
    spaced.push_back(c);
  }
  while (!spaced.empty() && spaced.back() == ' ') spaced.pop_back();
  if (spaced.empty() || spaced.size() > Max_Hall_Length) return {};

  thread_local std::vector<std::string_view> words;  // storage kept between calls
  words.clear();
  for (std::size_t i = 0; i < spaced.size();) {
    std::size_t end = spaced[i] == '(' ? spaced.find(')', i) : spaced.find(' ', i);
    end = end == std::string::npos ? spaced.size() : end + (spaced[i] == '(' ? 1 : 0);
    words.push_back(std::string_view(spaced).substr(i, end - i));
    i = end;
    while (i < spaced.size() && spaced[i] == ' ') ++i;
  }
  // The lattice.
  const std::string_view lattice = words[0];
  const std::string_view letter = lattice.substr(lattice.size() > 1 && lattice[0] == '-' ? 1 : 0);
  if (letter.size() != 1 || Lattice_Letters.find(letter[0]) == std::string_view::npos) return {};
  // The rotation parts, then at most the shift.
  std::size_t parts = 0;
  for (std::size_t w = 1; w < words.size(); ++w) {
    std::string_view part = words[w];
    if (part.front() == '(') {
      if (w + 1 != words.size() || part.back() != ')' || parts == 0) return {};
      // Three whole numbers of twelfths, each with its sign, between blanks.
      int components = 0;
      for (std::size_t i = 1; i + 1 < part.size();) {
        if (part[i] == ' ') {
          ++i;
          continue;
        }
        if (part[i] == '-' || part[i] == '+') ++i;
        const std::size_t digits = i;
        while (i + 1 < part.size() && part[i] >= '0' && part[i] <= '9') ++i;
        if (i == digits || (part[i] != ' ' && part[i] != ')')) return {};
        ++components;
      }
      if (components != 3) return {};
      continue;
    }
    if (++parts > static_cast<std::size_t>(Max_Parts)) return {};
    if (part.front() == '-') part.remove_prefix(1);
    if (part.empty() || Orders.find(part[0]) == std::string_view::npos) return {};
    std::size_t i = 1;
    if (i < part.size() && Axis_Code(part[i]) != 0) ++i;
    for (; i < part.size(); ++i) {
      Vec3i t;
      if (!Letter_Translation(part[i], t) && !(part[i] >= '1' && part[i] <= '5')) return {};
    }
  }
  if (parts == 0) return {};
  return spaced;
}

}  // namespace quellix::spacegroups
