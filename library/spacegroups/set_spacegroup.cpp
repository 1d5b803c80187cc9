// Set_SpaceGroup: the one road to a complete space-group record.
#include "spacegroups/set_spacegroup.h"

#include <algorithm>
#include <type_traits>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "sgtables/generator_table.h"
#include "sgtables/space_group_info.h"
#include "sgtables/table_rows.h"
#include "sgtables/wyckoff_table.h"
#include "spacegroups/class_names.h"
#include "spacegroups/group_closure.h"
#include "spacegroups/hall_symbol.h"
#include "spacegroups/hm_symbol.h"
#include "spacegroups/identify_spacegroup.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/rotation_classes.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"

namespace quellix::spacegroups {
namespace {

using sgtables::Space_Group_Info_Table;

constexpr std::string_view Crystal_System_Names[7] = {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal",
                                                      "Trigonal",  "Hexagonal",  "Cubic"};

// Working operator list of the parsers and the closure.
struct Work_List {
  std::array<Mat3i, Max_Work_Operators> rotations{};
  std::array<Vec3f, Max_Work_Operators> translations{};
};
Work_List work;
// The work list is zero from this entry on (it starts all zero); the Hall readings keep it, every
// other writer sets it to the end.
std::size_t work_zero_from = 0;

// The road's name: three letters compared in place.
bool Mode_Is(const std::string& mode, const char (&name)[4]) {
  return mode.size() == 3 && mode[0] == name[0] && mode[1] == name[1] && mode[2] == name[2];
}

// Storage lent to a working text for the span of a call and taken back at its end; a call made
// meanwhile finds it lent out and makes its own.
struct Lent_Text {
  std::string& home;
  std::string text;
  explicit Lent_Text(std::string& h) : home(h), text(std::move(h)) { text.clear(); }
  Lent_Text(const Lent_Text&) = delete;
  Lent_Text& operator=(const Lent_Text&) = delete;
  ~Lent_Text() { home = std::move(text); }
};

// Assigns the first `width` characters of text into out, blank-padded, keeping out's storage.
void Fit_Into(std::string& out, std::string_view text, std::size_t width) {
  out.assign(text.substr(0, std::min(width, text.size())));
  out.resize(width, ' ');
}

// Equality of the first `width` characters of two blank-padded texts, optionally ignoring the
// case of ASCII letters; nothing is allocated.
bool Same_Fixed(std::string_view a, std::string_view b, std::size_t width, bool ignore_case = false) {
  const std::size_t na = std::min(a.size(), width), nb = std::min(b.size(), width);
  const std::size_t common = std::min(na, nb);
  if (!ignore_case) {
    if (a.substr(0, common) != b.substr(0, common)) return false;
  } else {
    auto upper = [](char c) { return static_cast<char>(c - (c >= 'a' && c <= 'z' ? 32 : 0)); };
    for (std::size_t i = 0; i < common; ++i)
      if (upper(a[i]) != upper(b[i])) return false;
  }
  // Past the shorter text, the longer must hold blanks up to the width.
  const std::string_view rest = na > nb ? a.substr(nb, na - nb) : b.substr(na, nb - na);
  return rest.find_first_not_of(' ') == std::string_view::npos;
}

// The first `width` characters of a text, blank-padded, optionally upper-cased: texts equal in
// the sense of Same_Fixed have equal keys.
struct Fixed_Key {
  std::array<char, 16> c{};
  std::size_t width = 0;
  // Characters past the width are blanks too.
  Fixed_Key(std::string_view text, std::size_t w, bool ignore_case) : width(std::min<std::size_t>(w, 16)) {
    c.fill(' ');
    std::memcpy(c.data(), text.data(), std::min(text.size(), width));
    if (ignore_case)
      for (char& x : c) x = static_cast<char>(x - (x >= 'a' && x <= 'z' ? 32 : 0));
  }
  std::string_view view() const { return {c.data(), width}; }
};

// A hash of a key of 16 characters from its two 8-byte words.
std::uint64_t Key_Hash(const std::array<char, 16>& key) {
  std::uint64_t w[2];
  std::memcpy(w, key.data(), 16);
  std::uint64_t h = (w[0] * 0x9E3779B97F4A7C15ull) ^ (w[1] * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 32);
}

// The first row of a table under each key (the key blank-padded to 16 characters), in an
// open-addressed table of twice a power of two the rows; made again whenever the table's storage
// changes.
struct Row_Index {
  const void* data = nullptr;
  std::size_t size = 0;
  struct Slot {
    std::array<char, 16> key{};
    int row = -1;  // -1: empty
  };
  std::vector<Slot> slots;
};

template <class Table, class Text>
int Find_Fixed(Row_Index& index, const Table& table, Text text_of, std::string_view symbol, std::size_t width,
               bool ignore_case) {
  auto padded = [&](std::string_view text) { return Fixed_Key(text, width, ignore_case).c; };
  if (index.data != static_cast<const void*>(table.data()) || index.size != table.size()) {
    std::size_t capacity = 16;
    while (capacity < 2 * table.size()) capacity *= 2;
    index.slots.assign(capacity, Row_Index::Slot{});
    for (std::size_t i = 0; i < table.size(); ++i) {
      const std::array<char, 16> key = padded(text_of(table[i]));
      for (std::size_t p = Key_Hash(key) & (capacity - 1);; p = (p + 1) & (capacity - 1)) {
        Row_Index::Slot& slot = index.slots[p];
        if (slot.row < 0) {
          slot = {key, static_cast<int>(i)};
          break;
        }
        if (slot.key == key) break;  // the first row of a key is kept
      }
    }
    index.data = table.data();
    index.size = table.size();
  }
  const std::array<char, 16> key = padded(symbol);
  const std::size_t mask = index.slots.size() - 1;
  int found = -1;
  for (std::size_t p = Key_Hash(key) & mask;; p = (p + 1) & mask) {
    const Row_Index::Slot& slot = index.slots[p];
    if (slot.row < 0) return -1;
    if (slot.key == key) {
      found = slot.row;
      break;
    }
  }
  // A row changed in place since the index was made: the index is made again.
  if (padded(text_of(table[found])) != key) {
    index.data = nullptr;
    return Find_Fixed(index, table, text_of, symbol, width, ignore_case);
  }
  return found;
}

// First row (0-based) matching, or -1.
int Find_By_HM(std::string_view symbol) {
  static Row_Index index;
  return Find_Fixed(
      index, Space_Group_Info_Table,
      [](const sgtables::Space_Group_Info_Entry& e) -> std::string_view { return e.HM_Symbol; }, symbol, 12, false);
}

int Find_By_Hall(std::string_view symbol) {
  static Row_Index index;
  return Find_Fixed(
      index, Space_Group_Info_Table,
      [](const sgtables::Space_Group_Info_Entry& e) -> std::string_view { return e.Hall_Symbol; }, symbol, 16, true);
}

// Rows whose Hermann-Mauguin symbol the parser does not build in the tabulated setting: they are
// built from their Hall symbols.
bool Hall_Only_Row(int index) {
  static constexpr int rows[7] = {211, 213, 215, 375, 429, 457, 463};
  return std::find(std::begin(rows), std::end(rows), index + 1) != std::end(rows);
}

// Upper case, without blanks, tabs and underscores.
// The text with screw axes typed in parentheses ("P2(1)/c", "P 4(2)/m n m") written as the
// subscripts they are (P21/c, P 42/m n m): a digit 1 to 5 in parentheses right after an axis 2,
// 3, 4 or 6.
std::string Screws_Without_Parentheses(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(' && i + 2 < text.size() && text[i + 2] == ')' && text[i + 1] >= '1' && text[i + 1] <= '5' &&
        !out.empty() && std::string_view("2346").find(out.back()) != std::string_view::npos) {
      out.push_back(text[i + 1]);
      i += 2;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string Squeezed(std::string_view text) {
  std::string out;
  for (const char c : Screws_Without_Parentheses(text)) {
    if (c == ' ' || c == '_' || c == '\t') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return out;
}

int Find_By_Number(int number) {
  for (std::size_t i = 0; i < Space_Group_Info_Table.size(); ++i)
    if (Space_Group_Info_Table[i].Group_Number == number) return static_cast<int>(i);
  return -1;
}

// Number of generators of a standard group by its number range.
int Generators_By_Number(int n) {
  if (n <= 2) return 0;
  if (n <= 15) return 1;
  if (n <= 74) return 2;
  if (n <= 88) return 1;
  if (n <= 142) return 2;
  if (n <= 148) return 1;
  if (n <= 167) return 2;
  if (n <= 176) return 1;
  if (n <= 194) return 2;
  return 3;
}

// The Hermann-Mauguin symbol a record of a table row holds: the row's first 12 characters, trimmed.
std::string_view Table_HM_Symbol(const sgtables::Space_Group_Info_Entry& e) {
  return strings::Trim_Right(std::string_view(e.HM_Symbol).substr(0, std::min<std::size_t>(12, e.HM_Symbol.size())));
}

void Fill_From_Table(Spg_Type& g, int index) {
  const sgtables::Space_Group_Info_Entry& e = Space_Group_Info_Table[index];
  g.Group_Number = e.Group_Number;
  g.HM_Symbol.assign(Table_HM_Symbol(e));
  g.Hall_Symbol.assign(strings::Trim_Right(e.Hall_Symbol));
  Get_Laue_Class_Name(e.Laue_Index, g.Laue_Class);
  Get_Point_Group_Name(e.Point_Group_Index, g.Point_Group);
  g.Setting_Choice.assign(strings::Trim_Right(e.Setting_Choice));
  for (int k = 0; k < 3; ++k) {
    g.Asym_Unit[0][k] = static_cast<float>(e.Asym_Unit_Box[k]) / 24.0f;
    g.Asym_Unit[1][k] = static_cast<float>(e.Asym_Unit_Box[3 + k]) / 24.0f;
  }
}

void Fill_Lattice(Spg_Type& g, const std::string& lattice_symbol, int centre_code, const Vec3f& centre) {
  g.Lattice_Type = Current_Lattice_Letter;
  g.Num_Centrings = Current_Num_Centrings;
  g.Centring_Vectors.assign(
      Current_Centring_Vectors.begin(),
      Current_Centring_Vectors.begin() + std::clamp(Current_Num_Centrings, 0, Max_Centring_Vectors));
  g.Centring_Text.assign(strings::Trim_Right(Centring_Text_Of(Current_Lattice_Index)));
  g.Lattice_Symbol = lattice_symbol;
  g.Centre_Code = centre_code;
  g.Centre_Text.assign(Centre_Text_Of(centre_code));
  g.Centre_Coord = centre;
}

void Set_Crystal_System(Spg_Type& g, int code) {
  if (code >= 1 && code <= 7) g.Crystal_System.assign(Crystal_System_Names[code - 1]);
}

// The translations the expansion of an operator list makes from translations on the grid of
// 24ths, looked up: each entry is the float the expansion computes, with its step (or -1).
struct Step_Tables {
  std::array<std::array<float, 24>, 24> sum{};  // Modulo_One(s(a) + s(b)): a centring copy
  std::array<std::array<int, 24>, 24> sum_step{};
  std::array<float, 24> minus{};  // Modulo_One(-s(a)): inverse at the origin
  std::array<int, 24> minus_step{};
  std::array<std::array<float, 24>, 24> through{};  // Modulo_One(2 s(b) - s(a)): inverse through s(b)
  std::array<std::array<int, 24>, 24> through_step{};
};

const Step_Tables& Expansion_Steps() {
  static const Step_Tables tables = [] {
    Step_Tables t;
    for (int a = 0; a < 24; ++a) {
      t.minus[a] = math::Modulo_One(-Step_Value(a));
      t.minus_step[a] = Translation_Step(t.minus[a]);
      for (int b = 0; b < 24; ++b) {
        t.sum[a][b] = math::Modulo_One(Step_Value(a) + Step_Value(b));
        t.sum_step[a][b] = Translation_Step(t.sum[a][b]);
        t.through[a][b] = math::Modulo_One(2.0f * Step_Value(b) - Step_Value(a));
        t.through_step[a][b] = Translation_Step(t.through[a][b]);
      }
    }
    return t;
  }();
  return tables;
}

// The storage of the space-group and Wyckoff tables that a cache of one slot per table row was
// made for: the cache is made again when a table has been freed, moved or resized since.
struct Table_Storage {
  const void* info_data = nullptr;
  const void* wyckoff_data = nullptr;
  std::size_t wyckoff_size = 0;
  // True when the tables' storage is not the one noted or the cache has not a slot per row; the
  // current storage is noted then.
  bool Renew(std::size_t cache_size) {
    if (info_data == static_cast<const void*>(Space_Group_Info_Table.data()) &&
        cache_size == Space_Group_Info_Table.size() &&
        wyckoff_data == static_cast<const void*>(sgtables::Wyckoff_Table.data()) &&
        wyckoff_size == sgtables::Wyckoff_Table.size())
      return false;
    info_data = Space_Group_Info_Table.data();
    wyckoff_data = sgtables::Wyckoff_Table.data();
    wyckoff_size = sgtables::Wyckoff_Table.size();
    return true;
  }
};

// The step (0..23) of a translation on the grid of 1/24, taken modulo 1 (0.3333 is 8, 3/2 is
// 12); -1 for one farther than 0.0005 from the grid (1/5, 0.33) and for no finite number.
int Grid_Step(float t) {
  constexpr float grid = 24.0f;
  const double steps = static_cast<double>(t) * grid;
  if (!std::isfinite(steps)) return -1;
  if (std::fabs(steps) < 1.0e9) {
    // The nearest whole number by truncation, without the library's rounding: a value within
    // the tolerance of the grid lies far from a half, where the two roundings could differ.
    const int k = static_cast<int>(steps + (steps < 0.0 ? -0.5 : 0.5));
    if (std::fabs(steps - static_cast<double>(k)) > 0.0005 * grid) return -1;
    const int r = k % 24;
    return r < 0 ? r + 24 : r;
  }
  const double nearest = std::round(steps);
  if (std::fabs(steps - nearest) > 0.0005 * grid) return -1;
  return static_cast<int>(std::fmod(std::fmod(nearest, grid) + grid, grid));
}

// Reads operator texts into the work list; false (error set) at the first bad text. The
// translations of a space group's operators are multiples of 1/24 in every setting with a rational
// origin: each is taken modulo 1 on that grid (0.3333 is 1/3, 3/2 is 1/2), and one farther than
// 0.0005 from it (1/5, 0.33) is refused with its operator named, as no closure could make a
// finite group of it; so is one too large to be a number. Generators to be closed are put on the
// grid; a whole reduced set (reduce false) keeps its translations as given. Texts marked in
// `read_already` are in the work list already.
bool Read_Operators(const std::vector<std::string>& texts, int count, bool reduce,
                    const std::vector<char>* read_already = nullptr) {
  for (int i = 0; i < count; ++i) {
    if (read_already == nullptr || !(*read_already)[i]) {
      Parse_Operator_Text(texts[i], 0, work.rotations[i], &work.translations[i]);
      if (Symmetry_Error_Flag) return false;
    }
    for (float& t : work.translations[i]) {
      const int step = Grid_Step(t);
      if (step < 0) {
        Set_Symmetry_Error(" Translation off the grid of 1/24 in the operator " +
                           std::string(strings::Trim_Blanks(texts[i])));
        return false;
      }
      if (reduce) t = Step_Value(step);
    }
  }
  return true;
}

// An operator as one number: the base-3 code of its rotation (entries -1, 0 and 1) and the
// steps of its translation on the grid of 1/24, modulo whole translations; -1 for another
// rotation or a translation off that grid. (3^9 24^3 codes fit an int.)
int Grid_Key(const Mat3i& rotation, const Vec3f& translation) {
  int key = 0;
  for (const auto& row : rotation)
    for (const int x : row) {
      if (x < -1 || x > 1) return -1;
      key = 3 * key + x + 1;
    }
  for (const float t : translation) {
    const int step = Grid_Step(t);
    if (step < 0) return -1;
    key = 24 * key + step;
  }
  return key;
}

// The Wyckoff rows a group's row is looked up in: the table when it is loaded, else the constant
// rows it is loaded from (the same rows in the same order), so that building a group does not
// load the table; it is loaded when the orbits are first made.
bool Wyckoff_Table_Loaded() { return !sgtables::Wyckoff_Table.empty(); }
std::string_view Wyckoff_Symbol(std::size_t row) {
  return Wyckoff_Table_Loaded() ? std::string_view(sgtables::Wyckoff_Table[row].HM_Symbol)
                                : sgtables::Wyckoff_Rows[row].hm_symbol;
}
int Wyckoff_Orbit_Count(std::size_t row) {
  return Wyckoff_Table_Loaded() ? sgtables::Wyckoff_Table[row].Num_Orbits : sgtables::Wyckoff_Rows[row].num_orbits;
}

// The Wyckoff row of a setting (its place in the rows, -1 for none): under the group's symbol,
// or, for a tabulated setting, under the symbol of any table row of the same setting (the full
// monoclinic symbol "P 1 21/C 1" and the cubic symbols without bars have twins in the table that
// the Wyckoff rows are filed under).
int Search_Wyckoff_Row(const Spg_Type& g, int table_index);

// A record holding the symbol and number of its table row (as Fill_From_Table writes them) has
// the Wyckoff row of that table row: found once per row while both tables keep their storage.
int Find_Wyckoff_Row(const Spg_Type& g, int table_index) {
  if (table_index < 0 || table_index >= std::ssize(Space_Group_Info_Table)) return Search_Wyckoff_Row(g, table_index);
  const sgtables::Space_Group_Info_Entry& e = Space_Group_Info_Table[table_index];
  if (g.Group_Number != e.Group_Number || g.HM_Symbol != Table_HM_Symbol(e)) return Search_Wyckoff_Row(g, table_index);
  struct Found {
    bool searched = false;
    int row = -1;
    std::string hm;  // the row's symbol then
  };
  static std::vector<Found> found;
  static Table_Storage storage;
  if (storage.Renew(found.size())) found.assign(Space_Group_Info_Table.size(), Found{});
  Found& f = found[table_index];
  // A row or a Wyckoff row changed in place since is searched for again.
  if (f.searched && f.hm == g.HM_Symbol && (f.row < 0 || Same_Fixed(Wyckoff_Symbol(f.row), g.HM_Symbol, 12, true)))
    return f.row;
  f.row = Search_Wyckoff_Row(g, table_index);
  f.hm = g.HM_Symbol;
  f.searched = true;
  return f.row;
}

int Search_Wyckoff_Row(const Spg_Type& g, int table_index) {
  auto lookup = [](std::string_view hm) -> int {
    if (Wyckoff_Table_Loaded()) {
      static Row_Index index;
      return Find_Fixed(
          index, sgtables::Wyckoff_Table,
          [](const sgtables::Wyckoff_Table_Entry& e) -> std::string_view { return e.HM_Symbol; }, hm, 12, false);
    }
    static Row_Index index;
    return Find_Fixed(
        index, sgtables::Wyckoff_Rows, [](const sgtables::Wyckoff_Row& e) { return e.hm_symbol; }, hm, 12, false);
  };
  const Fixed_Key upper(g.HM_Symbol, 12, true);
  if (const int row = lookup(upper.view()); row >= 0) return row;
  if (table_index < 0 || table_index >= std::ssize(Space_Group_Info_Table)) return -1;
  const std::string& hall = Space_Group_Info_Table[table_index].Hall_Symbol;
  const auto twin_of = [&](const sgtables::Space_Group_Info_Entry& e) -> int {
    if (e.Group_Number != g.Group_Number || !strings::Equal_Trimmed(e.Hall_Symbol, hall)) return -1;
    return lookup(e.HM_Symbol);
  };
  // The search's outcome for a table row is kept while both tables keep their storage (they are
  // constant): a twin found is checked before use and searched for again if it no longer fits.
  static const void* twins_of_data = nullptr;
  static const void* twins_of_wyckoff = nullptr;
  static std::vector<int> twins;  // for each table row: its twin's row, -1 not searched, -2 none
  if (twins_of_data != static_cast<const void*>(Space_Group_Info_Table.data()) ||
      twins_of_wyckoff != static_cast<const void*>(sgtables::Wyckoff_Table.data()) ||
      twins.size() != Space_Group_Info_Table.size()) {
    twins.assign(Space_Group_Info_Table.size(), -1);
    twins_of_data = Space_Group_Info_Table.data();
    twins_of_wyckoff = sgtables::Wyckoff_Table.data();
  }
  int& twin = twins[table_index];
  if (twin == -2) return -1;
  if (twin >= 0)
    if (const int row = twin_of(Space_Group_Info_Table[twin]); row >= 0) return row;
  twin = -2;
  // A twin has the group's number: in a table ordered by number only the rows of that number
  // are looked at.
  static const void* sorted_of = nullptr;
  static bool sorted = false;
  if (sorted_of != static_cast<const void*>(Space_Group_Info_Table.data())) {
    sorted = std::is_sorted(Space_Group_Info_Table.begin(), Space_Group_Info_Table.end(),
                            [](const auto& a, const auto& b) { return a.Group_Number < b.Group_Number; });
    sorted_of = Space_Group_Info_Table.data();
  }
  std::size_t first = 0, last = Space_Group_Info_Table.size();
  if (sorted) {
    const auto range = std::equal_range(Space_Group_Info_Table.begin(), Space_Group_Info_Table.end(), g.Group_Number,
                                        [](const auto& a, const auto& b) {
                                          if constexpr (std::is_same_v<std::decay_t<decltype(a)>, int>)
                                            return a < b.Group_Number;
                                          else return a.Group_Number < b;
                                        });
    first = static_cast<std::size_t>(range.first - Space_Group_Info_Table.begin());
    last = static_cast<std::size_t>(range.second - Space_Group_Info_Table.begin());
  }
  for (std::size_t i = first; i < last; ++i)
    if (const int row = twin_of(Space_Group_Info_Table[i]); row >= 0) {
      twin = static_cast<int>(i);
      return row;
    }
  return -1;
}

// The Wyckoff set follows from the table row, the operators of the reduced set and the centring
// vectors alone: a set once made is kept with these inputs and given again when they recur, its
// orbits shared with the records that take it (see Wyckoff_Orbit_Array).
struct Built_Wyckoff {
  const sgtables::Wyckoff_Table_Entry* row = nullptr;
  int multiplicity = 0;
  std::vector<Symmetry_Operator_Type> operators;
  std::vector<Vec3f> centrings;
  Wyckoff_Orbit_Array orbits;
};

std::vector<Built_Wyckoff>& Built_Wyckoff_Sets() {
  static std::vector<Built_Wyckoff> built;
  return built;
}
// The built sets of each table row, by place in Built_Wyckoff_Sets.
std::unordered_map<const sgtables::Wyckoff_Table_Entry*, std::vector<std::size_t>>& Built_By_Row() {
  static std::unordered_map<const sgtables::Wyckoff_Table_Entry*, std::vector<std::size_t>> by_row;
  return by_row;
}

// The orbits of a row: each position of the table's orbit text under the operators of the reduced
// set, a position listed once (also when a centring vector takes it to one listed).
void Build_Wyckoff_Positions(Wyckoff_Orbit_Array& orbits, int num_orbits, const sgtables::Wyckoff_Table_Entry& row,
                             std::span<const Symmetry_Operator_Type> operators, std::span<const Vec3f> centrings) {
  const int nc = std::max(static_cast<int>(centrings.size()), 1);
  for (int o = 0; o < num_orbits; ++o) {
    Wyckoff_Orbit_Type& orbit = orbits[o];
    for (auto& p : orbit.Positions) p.clear();
    orbit.Num_Positions = 0;
    const std::string text(strings::Trim_Left(strings::Trim_Right(row.Orbit_Text[o])));
    if (text.empty()) continue;
    orbit.Num_Positions = 1;
    orbit.Positions[0] = text;
    Mat3i m{};
    Vec3f v{};
    Parse_Operator_Text(text, 0, m, &v);
    Reset_Error_Symmetry();  // a position has a singular matrix
    auto fractional = [](float w) { return w - std::floor(w); };
    for (std::size_t k = 1; k < operators.size(); ++k) {
      const Symmetry_Operator_Type& op = operators[k];
      Mat3f mp{};
      Vec3f vp{};
      for (int i = 0; i < 3; ++i) {
        float w = op.Translation[i] + 10.0f;
        for (int j = 0; j < 3; ++j) {
          float s = 0;
          for (int q = 0; q < 3; ++q) s += static_cast<float>(op.Rotation[i][q] * m[q][j]);
          mp[i][j] = s;
          w += static_cast<float>(op.Rotation[i][j]) * v[j];
        }
        vp[i] = fractional(w);
      }
      const std::string t = Format_Matrix_Text(mp, vp);
      auto listed = [&orbit](const std::string& s) {
        for (int q = 0; q < orbit.Num_Positions; ++q)
          if (strings::Equal_Trimmed(orbit.Positions[q], s)) return true;
        return false;
      };
      bool drop = listed(t);
      for (int j = 1; j < nc && !drop; ++j) {
        Vec3f shifted{};
        for (int i = 0; i < 3; ++i) shifted[i] = fractional(vp[i] + centrings[j][i] + 10.0f);
        drop = listed(Format_Matrix_Text(mp, shifted));
      }
      if (!drop && orbit.Num_Positions < Max_Orbit_Positions) orbit.Positions[orbit.Num_Positions++] = t;
    }
    orbit.Multiplicity = orbit.Num_Positions * nc;
  }
}

// The orbits of a set, given again when built before from the same inputs.
void Make_Wyckoff_Orbits(Wyckoff_Orbit_Array& orbits, int num_orbits, const sgtables::Wyckoff_Table_Entry* row,
                         int multiplicity, std::span<const Symmetry_Operator_Type> operators,
                         std::span<const Vec3f> centrings) {
  // Sets built from a table since freed or moved are forgotten.
  static const void* table_data = nullptr;
  static std::size_t table_size = 0;
  if (table_data != sgtables::Wyckoff_Table.data() || table_size != sgtables::Wyckoff_Table.size()) {
    Built_Wyckoff_Sets().clear();
    Built_By_Row().clear();
    table_data = sgtables::Wyckoff_Table.data();
    table_size = sgtables::Wyckoff_Table.size();
  }
  std::vector<std::size_t>& of_row = Built_By_Row()[row];
  for (const std::size_t place : of_row) {
    const Built_Wyckoff& b = Built_Wyckoff_Sets()[place];
    if (b.row != row || b.multiplicity != multiplicity || b.operators.size() != operators.size() ||
        !std::equal(b.centrings.begin(), b.centrings.end(), centrings.begin(), centrings.end()))
      continue;
    bool same = true;
    for (std::size_t i = 0; i < operators.size() && same; ++i)
      same = b.operators[i].Rotation == operators[i].Rotation && b.operators[i].Translation == operators[i].Translation;
    if (!same) continue;
    orbits = b.orbits;
    return;
  }
  Build_Wyckoff_Positions(orbits, num_orbits, *row, operators, centrings);
  // Enough for every tabulated setting on each road; groups past that are built every time.
  if (Built_Wyckoff_Sets().size() >= 4096) return;
  Built_Wyckoff b;
  b.row = row;
  b.multiplicity = multiplicity;
  b.operators.assign(operators.begin(), operators.end());
  b.centrings.assign(centrings.begin(), centrings.end());
  b.orbits = orbits;
  of_row.push_back(Built_Wyckoff_Sets().size());
  Built_Wyckoff_Sets().push_back(std::move(b));
}

// What a record keeps to make its Wyckoff orbits when they are first used: the place of the row
// in the Wyckoff table (and the table's storage then), the reduced set and the centring vectors.
// Groups of the table have at most 48 operators in the reduced set and 4 centring vectors.
constexpr std::size_t Deferred_Operators = 48;
constexpr std::size_t Deferred_Centrings = 4;
struct Deferred_Wyckoff final : Wyckoff_Orbit_Array::Source {
  using Wyckoff_Orbit_Array::Source::Reset;
  std::size_t row = 0;
  const void* table_data = nullptr;
  std::size_t table_size = 0;
  int num_orbits = 0;
  int multiplicity = 0;
  std::size_t num_operators = 0;
  std::size_t num_centrings = 0;
  std::array<Symmetry_Operator_Type, Deferred_Operators> operators;
  std::array<Vec3f, Deferred_Centrings> centrings;

  void Fill(Wyckoff_Orbit_Array& orbits) const override {
    // The orbits are made from the row as the table holds it; a table not loaded when the row was
    // found, or freed or moved since, is loaded (its rows are constant). Making them leaves the
    // module's error state as it was.
    if (!Wyckoff_Table_Loaded() || sgtables::Wyckoff_Table.data() != table_data ||
        sgtables::Wyckoff_Table.size() != table_size) {
      if (sgtables::Wyckoff_Table.empty()) sgtables::Load_Wyckoff_Table();
      if (row >= sgtables::Wyckoff_Table.size()) return;
    }
    const bool error = Symmetry_Error_Flag;
    std::string error_text = Symmetry_Error_Text;
    Make_Wyckoff_Orbits(orbits, num_orbits, &sgtables::Wyckoff_Table[row], multiplicity,
                        std::span<const Symmetry_Operator_Type>(operators.data(), num_operators),
                        std::span<const Vec3f>(centrings.data(), num_centrings));
    Symmetry_Error_Flag = error;
    Symmetry_Error_Text = std::move(error_text);
  }
};

void Attach_Wyckoff_Positions(Spg_Type& g, int table_index) {
  const int row = Find_Wyckoff_Row(g, table_index);
  if (row < 0) return;
  g.Wyckoff.Num_Orbits = std::min(Wyckoff_Orbit_Count(row), Max_Wyckoff_Orbits);
  const int nc = std::max(g.Num_Centrings, 1);
  const std::size_t reduced = std::min(static_cast<std::size_t>(std::max(g.Multiplicity / nc, 0)), g.Operators.size());
  const std::span<const Vec3f> centrings(g.Centring_Vectors.data(),
                                         std::min<std::size_t>(nc, g.Centring_Vectors.size()));
  const std::span<const Symmetry_Operator_Type> operators(g.Operators.data(), reduced);
  if (reduced > Deferred_Operators || centrings.size() > Deferred_Centrings) {
    if (!Wyckoff_Table_Loaded()) sgtables::Load_Wyckoff_Table();
    if (row >= std::ssize(sgtables::Wyckoff_Table)) return;
    Make_Wyckoff_Orbits(g.Wyckoff.Orbits, g.Wyckoff.Num_Orbits, &sgtables::Wyckoff_Table[row], g.Multiplicity,
                        operators, centrings);
    return;
  }
  // The source of the last build is taken again when no record holds it any more (a record
  // built again in the same place lets it go when it is reset).
  thread_local std::shared_ptr<Deferred_Wyckoff> spare;
  std::shared_ptr<Deferred_Wyckoff> deferred;
  if (spare && spare.use_count() == 1) {
    deferred = spare;
    deferred->Reset();
  } else {
    deferred = std::make_shared<Deferred_Wyckoff>();
    spare = deferred;
  }
  deferred->row = static_cast<std::size_t>(row);
  deferred->table_data = sgtables::Wyckoff_Table.data();
  deferred->table_size = sgtables::Wyckoff_Table.size();
  deferred->num_orbits = g.Wyckoff.Num_Orbits;
  deferred->multiplicity = g.Multiplicity;
  deferred->num_operators = reduced;
  deferred->num_centrings = centrings.size();
  std::copy(operators.begin(), operators.end(), deferred->operators.begin());
  std::copy(centrings.begin(), centrings.end(), deferred->centrings.begin());
  g.Wyckoff.Orbits.Make_From(std::move(deferred));
}

}  // namespace

int Find_HM_Setting(std::string_view symbol) {
  if (Space_Group_Info_Table.empty()) sgtables::Load_Space_Group_Info_Table();
  const std::size_t colon = symbol.find(':');
  std::string base = Squeezed(symbol.substr(0, colon));
  std::string choice = colon == std::string_view::npos ? std::string() : Squeezed(symbol.substr(colon + 1));
  if (colon == std::string_view::npos && base.size() > 2) {
    // No Hermann-Mauguin symbol ends in S or Z, nor, but for the lattice letter, holds an H or R.
    const char last = base.back();
    if (last == 'S' || last == 'Z') {
      choice = last == 'S' ? "1" : "2";
      base.pop_back();
    } else if ((last == 'H' || last == 'R') && base[0] == 'R') {
      choice.assign(1, last);
      base.pop_back();
    }
  }
  // A bare colon names no setting.
  if (colon != std::string_view::npos && choice.empty()) return -1;
  if (base.empty()) return -1;
  // The e-glide names of the five groups that have one, in their standard settings.
  static constexpr std::array<std::array<std::string_view, 2>, 5> e_names{
      {{"CMCE", "CMCA"}, {"CMME", "CMMA"}, {"CCCE", "CCCA"}, {"AEM2", "ABM2"}, {"AEA2", "ABA2"}}};
  for (const auto& [e, old_name] : e_names)
    if (base == e) base = old_name;
  // The rows under each squeezed symbol without its suffix, in the table's order, with the
  // suffixes they carry.
  struct Setting_Row {
    int row = 0;
    std::string choice;
  };
  static std::unordered_map<std::string, std::vector<Setting_Row>> rows_of_base;
  static const void* keyed = nullptr;
  static std::size_t keyed_size = 0;
  if (keyed != static_cast<const void*>(Space_Group_Info_Table.data()) || keyed_size != Space_Group_Info_Table.size()) {
    rows_of_base.clear();
    for (std::size_t i = 0; i < Space_Group_Info_Table.size(); ++i) {
      const std::string key = Squeezed(strings::Trim_Right(Space_Group_Info_Table[i].HM_Symbol));
      const std::size_t c = key.find(':');
      rows_of_base[key.substr(0, c)].push_back(
          {static_cast<int>(i), c == std::string::npos ? std::string() : key.substr(c + 1)});
    }
    keyed = Space_Group_Info_Table.data();
    keyed_size = Space_Group_Info_Table.size();
  }
  const auto found = rows_of_base.find(base);
  if (found == rows_of_base.end()) return -1;
  const auto row_of = [&found](std::string_view wanted) {
    for (const Setting_Row& r : found->second)
      if (r.choice == wanted) return r.row;
    return -1;
  };
  // The table writes origin choice 2 and hexagonal axes without a suffix; they are settings only
  // of the groups that have origin choice 1 or rhombohedral axes beside them.
  if (choice == "2" || choice == "H") {
    if (row_of(choice == "2" ? "1" : "R") < 0) return -1;
    choice.clear();
  }
  return row_of(choice);
}

namespace {

// An operator with its translation in 24ths reduced into [0, 24); -1 in the translation when it
// lies off that grid.
using Operator_Key = std::array<int, 12>;

Operator_Key Key_Of(const Mat3i& r, const Vec3f& t) {
  Operator_Key k{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
  for (int i = 0; i < 3; ++i) {
    const float x = 24.0f * (t[i] - std::floor(t[i]));
    const long n = std::lround(x);
    k[9 + i] = std::fabs(x - static_cast<float>(n)) < 1.0e-3f ? static_cast<int>(n % 24) : -1;
  }
  return k;
}

// The operators of every tabulated setting as sorted keys, with the sorted list of their rotations
// (the point-group part an origin shift leaves alone), made once.
struct Tabulated_Setting {
  std::vector<Operator_Key> operators;
  std::vector<std::array<int, 9>> rotations;
};

std::vector<std::array<int, 9>> Rotations_Of(const std::vector<Operator_Key>& ops) {
  std::vector<std::array<int, 9>> r;
  r.reserve(ops.size());
  for (const Operator_Key& k : ops) r.push_back({k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]});
  std::sort(r.begin(), r.end());
  return r;
}

const std::vector<Tabulated_Setting>& Tabulated_Settings() {
  static std::vector<Tabulated_Setting> settings;
  static bool building = false;
  if (!settings.empty() || building) return settings;
  building = true;
  // The rows are read as any group is, which sets the current lattice: the one of the group
  // whose reading asked for them is kept.
  const int lattice_index = Current_Lattice_Index, centrings = Current_Num_Centrings;
  const char lattice_letter = Current_Lattice_Letter;
  const std::array<Vec3f, Max_Centring_Vectors> vectors = Current_Centring_Vectors;
  const bool hexagonal_axes = Current_Hexagonal_Axes;
  std::vector<Tabulated_Setting> made(Space_Group_Info_Table.size());
  for (std::size_t row = 0; row < made.size(); ++row) {
    Spg_Type g;
    Set_SpaceGroup(Space_Group_Info_Table[row].Hall_Symbol, g, nullptr, -1, "HAL");
    if (Symmetry_Error_Flag) continue;
    for (const Symmetry_Operator_Type& op : g.Operators)
      made[row].operators.push_back(Key_Of(op.Rotation, op.Translation));
    std::sort(made[row].operators.begin(), made[row].operators.end());
    made[row].rotations = Rotations_Of(made[row].operators);
  }
  settings = std::move(made);
  building = false;
  Current_Lattice_Index = lattice_index;
  Current_Lattice_Letter = lattice_letter;
  Current_Num_Centrings = centrings;
  Current_Centring_Vectors = vectors;
  Current_Hexagonal_Axes = hexagonal_axes;
  return settings;
}

// The origin shifts p (24ths, coded 576 px + 24 py + pz) of each value v = (R - 1) p modulo 24:
// `first[v]` .. `first[v + 1]` index `shifts`. Made once for each rotation.
struct Shift_Solutions {
  std::vector<std::uint16_t> first;
  std::vector<std::uint16_t> shifts;
};

int Shift_Code(const std::array<int, 3>& v) { return 576 * v[0] + 24 * v[1] + v[2]; }

const Shift_Solutions& Solutions_Of(const std::array<int, 9>& r) {
  static std::map<std::array<int, 9>, Shift_Solutions> made;
  const auto found = made.find(r);
  if (found != made.end()) return found->second;
  std::vector<int> value(13824);
  for (int p = 0; p < 13824; ++p) {
    const int c[3] = {p / 576, (p / 24) % 24, p % 24};
    std::array<int, 3> v{};
    for (int i = 0; i < 3; ++i) {
      int x = -c[i];
      for (int j = 0; j < 3; ++j) x += r[3 * i + j] * c[j];
      v[i] = ((x % 24) + 24) % 24;
    }
    value[p] = Shift_Code(v);
  }
  Shift_Solutions s;
  s.first.assign(13825, 0);
  for (const int v : value) ++s.first[v + 1];
  for (std::size_t v = 0; v < 13824; ++v) s.first[v + 1] = static_cast<std::uint16_t>(s.first[v + 1] + s.first[v]);
  s.shifts.assign(13824, 0);
  std::vector<std::uint16_t> next(s.first.begin(), s.first.end() - 1);
  for (int p = 0; p < 13824; ++p) s.shifts[next[value[p]]++] = static_cast<std::uint16_t>(p);
  return made.emplace(r, std::move(s)).first->second;
}

// The tabulated settings a group is in but for an origin shift: each row with the same rotations
// whose translations become the group's when the origin moves by some p on the grid of 24ths
// (t = t' + (R - 1) p), handed with the first such p to `found`, which returns true to stop the
// search. The shifts that one operator allows are looked up, not searched, and then tried on all
// operators.
template <class Found>
void Each_Origin_Shift_Of_Table_Row(const Spg_Type& g, Found found) {
  if (g.Multiplicity <= 0) return;
  std::vector<Operator_Key> own;
  own.reserve(g.Operators.size());
  for (const Symmetry_Operator_Type& op : g.Operators) {
    own.push_back(Key_Of(op.Rotation, op.Translation));
    if (own.back()[9] < 0 || own.back()[10] < 0 || own.back()[11] < 0) return;
  }
  const auto own_rotations = Rotations_Of(own);
  // The operator whose shifts are looked up: one whose R - 1 has the largest rank, so that a value
  // has few solutions (an inversion, if there is one); its table of solutions alone is made.
  const auto rank = [](const Operator_Key& k) {
    int m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = k[3 * i + j] - (i == j ? 1 : 0);
    const int det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                    m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                    m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det != 0) return 3;
    for (int a = 0; a < 3; ++a)
      for (int b = a + 1; b < 3; ++b)
        for (int c = 0; c < 3; ++c)
          for (int d = c + 1; d < 3; ++d)
            if (m[a][c] * m[b][d] - m[a][d] * m[b][c] != 0) return 2;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (m[i][j] != 0) return 1;
    return 0;
  };
  std::size_t pivot = 0;
  int largest = -1;
  for (std::size_t k = 0; k < own.size() && largest < 3; ++k) {
    const int r = rank(own[k]);
    if (r > largest) {
      largest = r;
      pivot = k;
    }
  }
  const std::array<int, 9> pivot_rotation{own[pivot][0], own[pivot][1], own[pivot][2], own[pivot][3], own[pivot][4],
                                          own[pivot][5], own[pivot][6], own[pivot][7], own[pivot][8]};
  const Shift_Solutions& solutions = Solutions_Of(pivot_rotation);

  const bool error = Symmetry_Error_Flag;
  const std::string error_text = Symmetry_Error_Text;
  const auto& table = Tabulated_Settings();
  Symmetry_Error_Flag = error;
  Symmetry_Error_Text = error_text;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::vector<Operator_Key>& ops = table[row].operators;
    if (ops.size() != own.size() || table[row].rotations != own_rotations) continue;
    // The tabulated operators of the pivot's rotation: each gives the shifts with
    // (R - 1) p = t - t' modulo 24.
    Operator_Key low = own[pivot], high = own[pivot];
    for (int i = 9; i < 12; ++i) {
      low[i] = -1;
      high[i] = 24;
    }
    bool row_found = false;
    for (auto it = std::lower_bound(ops.begin(), ops.end(), low); it != ops.end() && *it < high && !row_found; ++it) {
      std::array<int, 3> v{};
      for (int i = 0; i < 3; ++i) v[i] = ((own[pivot][9 + i] - (*it)[9 + i]) % 24 + 24) % 24;
      const int code = Shift_Code(v);
      for (int s = solutions.first[code]; s < solutions.first[code + 1] && !row_found; ++s) {
        const int p = solutions.shifts[s];
        const int c[3] = {p / 576, (p / 24) % 24, p % 24};
        bool all = true;
        for (std::size_t k = 0; k < own.size() && all; ++k) {
          Operator_Key shifted = own[k];
          for (int i = 0; i < 3; ++i) {
            int rp = 0;
            for (int j = 0; j < 3; ++j) rp += own[k][3 * i + j] * c[j];
            const int t = own[k][9 + i] - (rp - c[i]);
            shifted[9 + i] = ((t % 24) + 24) % 24;
          }
          all = std::binary_search(ops.begin(), ops.end(), shifted);
        }
        if (all) {
          if (found(static_cast<int>(row), std::array<int, 3>{c[0], c[1], c[2]})) return;
          row_found = true;
        }
      }
    }
  }
}

bool Origin_Shift_Of_Table_Row(const Spg_Type& g, int& found_row, std::array<int, 3>& found_shift) {
  bool any = false;
  Each_Origin_Shift_Of_Table_Row(g, [&](int row, const std::array<int, 3>& shift) {
    found_row = row;
    found_shift = shift;
    any = true;
    return true;
  });
  return any;
}

// The number of the space-group type of a group in a setting the table lacks but for an origin
// shift; 0 when no tabulated setting is.
int Type_Number_By_Origin_Shift(const Spg_Type& g) {
  int row = -1;
  std::array<int, 3> shift{};
  return Origin_Shift_Of_Table_Row(g, row, shift) ? Space_Group_Info_Table[row].Group_Number : 0;
}

// Gives the record the storage of its last operator texts, count of them: texts beyond the count
// are kept aside, with their storage, for a larger group.
void Take_Operator_Texts(Spg_Type& group, std::vector<std::string>& text_storage, std::size_t count) {
  group.Operator_Texts.swap(text_storage);
  thread_local std::vector<std::string> spare_texts;
  std::vector<std::string>& texts = group.Operator_Texts;
  for (; texts.size() > count; texts.pop_back()) spare_texts.push_back(std::move(texts.back()));
  for (; texts.size() < count && !spare_texts.empty(); spare_texts.pop_back())
    texts.push_back(std::move(spare_texts.back()));
  texts.resize(count);
}

// A group read from the Hall symbol of a table row depends on that row alone (and on the tables,
// which are constant): the finished record of each such row is kept, with the current lattice
// its reading set, and given again when the row is built on the same road. A row is kept only at
// its second reading: a row read once costs no more than a plain reading, and a row's record is
// made only when it is kept.
struct Built_Row {
  sgtables::Space_Group_Info_Entry entry;  // the row as it was read: a row changed since is built again
  std::string hall;                        // the symbol read, as the road passes it on
  Spg_Type record;                         // without its operator texts
  std::vector<std::string> texts;          // the operator texts
  int lattice_index = 0;
  char lattice_letter = ' ';
  std::vector<Vec3f> centrings;  // the current centring vectors
  bool hexagonal_axes = false;
};
struct Built_Row_Slot {
  bool seen = false;                // read once already
  std::unique_ptr<Built_Row> made;  // the kept record, once made
};

std::vector<Built_Row_Slot>& Built_Rows() {
  static std::vector<Built_Row_Slot> rows;
  static Table_Storage storage;
  // Rows built from tables since freed, moved or resized are forgotten.
  if (storage.Renew(rows.size())) {
    rows.clear();
    rows.resize(Space_Group_Info_Table.size());
  }
  return rows;
}

// The kept record of a row for the symbol read, into group (reset, its texts in text_storage);
// false when the row has none.
bool Give_Built_Row(int index, std::string_view hall, Spg_Type& group, std::vector<std::string>& text_storage) {
  std::vector<Built_Row_Slot>& rows = Built_Rows();
  if (index < 0 || index >= std::ssize(rows) || !rows[index].made) return false;
  const Built_Row& row = *rows[index].made;
  if (row.hall != hall) return false;
  const sgtables::Space_Group_Info_Entry& e = Space_Group_Info_Table[index];
  if (e.Group_Number != row.entry.Group_Number || e.Laue_Index != row.entry.Laue_Index ||
      e.Point_Group_Index != row.entry.Point_Group_Index || e.Asym_Unit_Box != row.entry.Asym_Unit_Box ||
      e.HM_Symbol != row.entry.HM_Symbol || e.Hall_Symbol != row.entry.Hall_Symbol ||
      e.Setting_Choice != row.entry.Setting_Choice)
    return false;
  group = row.record;
  Take_Operator_Texts(group, text_storage, row.texts.size());
  for (std::size_t k = 0; k < row.texts.size(); ++k) group.Operator_Texts[k] = row.texts[k];
  Current_Lattice_Index = row.lattice_index;
  Current_Lattice_Letter = row.lattice_letter;
  Current_Num_Centrings = static_cast<int>(row.centrings.size());
  std::copy(row.centrings.begin(), row.centrings.end(), Current_Centring_Vectors.begin());
  Current_Hexagonal_Axes = row.hexagonal_axes;
  return true;
}

void Keep_Built_Row(int index, std::string_view hall, Spg_Type& group) {
  std::vector<Built_Row_Slot>& rows = Built_Rows();
  if (index < 0 || index >= std::ssize(rows)) return;
  if (Current_Num_Centrings < 0 || Current_Num_Centrings > Max_Centring_Vectors) return;
  Built_Row_Slot& slot = rows[index];
  if (!slot.seen) {
    slot.seen = true;
    return;
  }
  if (!slot.made) slot.made = std::make_unique<Built_Row>();
  Built_Row& row = *slot.made;
  row.entry = Space_Group_Info_Table[index];
  row.hall = std::string(hall);
  row.texts = group.Operator_Texts;
  // The record is copied without its texts, which stay with the group.
  std::vector<std::string> texts;
  texts.swap(group.Operator_Texts);
  row.record = group;
  texts.swap(group.Operator_Texts);
  row.lattice_index = Current_Lattice_Index;
  row.lattice_letter = Current_Lattice_Letter;
  row.centrings.assign(Current_Centring_Vectors.begin(), Current_Centring_Vectors.begin() + Current_Num_Centrings);
  row.hexagonal_axes = Current_Hexagonal_Axes;
}

// The whole list from the reduced set of work operators 0..n-1 (group.Multiplicity entries): the
// reduced set, its inverses, then each centring of those, with every operator's text; in mode FIX
// the reduced set alone.
void Expand_Operators(Spg_Type& group, int n, bool fixed, std::vector<std::string>& text_storage) {
  const int nc = std::max(group.Num_Centrings, 1);
  // The list in its order: the reduced set, its inverses, then each centring of those; every
  // entry written once.
  std::vector<Symmetry_Operator_Type>& ops = group.Operators;
  ops.clear();
  ops.reserve(group.Multiplicity);
  Take_Operator_Texts(group, text_storage, group.Multiplicity);
  // The steps (24ths) of every translation, followed through the expansion: the translations
  // made from ones on the grid are looked up, the others computed. A sum reduced in floats may
  // lie off the grid by a unit in the last place of 10 + t (thirds, sixths, twelfths): the step
  // of its text is then that of the exact sum, the text being the same.
  thread_local std::vector<std::array<int, 3>> steps;
  thread_local std::vector<std::array<int, 3>> text_steps;
  steps.clear();
  steps.reserve(group.Multiplicity);
  text_steps.clear();
  text_steps.reserve(group.Multiplicity);
  const Step_Tables& st = Expansion_Steps();
  auto steps_of = [](const Vec3f& t) {
    return std::array<int, 3>{Translation_Step(t[0]), Translation_Step(t[1]), Translation_Step(t[2])};
  };
  const auto mod24 = [](int k) { return ((k % 24) + 24) % 24; };
  // The text step of a translation made from text steps a and b (-1 when either is off the grid).
  const auto made_step = [&](int a, int b, int exact, int step_of_float) {
    if (step_of_float >= 0) return step_of_float;
    return a >= 0 && b >= 0 ? mod24(exact) : -1;
  };
  for (int k = 0; k < n; ++k) {
    ops.push_back({work.rotations[k], work.translations[k]});
    steps.push_back(steps_of(work.translations[k]));
    text_steps.push_back(steps.back());
  }
  if (!fixed) {
    if (group.Centre_Code != 1) {
      const std::array<int, 3> centre_steps = steps_of(group.Centre_Coord);
      for (int k = 0; k < n; ++k) {
        // Made in place: a record put together on the stack and copied stalls the copy.
        Symmetry_Operator_Type& inv = ops.emplace_back();
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) inv.Rotation[i][j] = -work.rotations[k][i][j];
        std::array<int, 3> s{}, ts{};
        for (int i = 0; i < 3; ++i) {
          const int a = steps[k][i];
          const int ta = text_steps[k][i];
          if (group.Centre_Code == 0) {
            const int b = centre_steps[i];
            if (a >= 0 && b >= 0) {
              inv.Translation[i] = st.through[a][b];
              s[i] = st.through_step[a][b];
            } else {
              inv.Translation[i] = math::Modulo_One(2.0f * group.Centre_Coord[i] - work.translations[k][i]);
              s[i] = Translation_Step(inv.Translation[i]);
            }
            ts[i] = made_step(ta, b, 2 * b - ta, s[i]);
          } else {
            if (a >= 0) {
              inv.Translation[i] = st.minus[a];
              s[i] = st.minus_step[a];
            } else {
              inv.Translation[i] = math::Modulo_One(-work.translations[k][i]);
              s[i] = Translation_Step(inv.Translation[i]);
            }
            ts[i] = made_step(ta, 0, -ta, s[i]);
          }
        }
        steps.push_back(s);
        text_steps.push_back(ts);
      }
    }
    const std::size_t m = ops.size();
    for (int j = 1; j < nc; ++j) {
      const Vec3f& c = group.Centring_Vectors[j];
      const std::array<int, 3> centring_steps = steps_of(c);
      // A centring vector within 1e-5 of a 24th (2/3 read as 0.666667) has that step's text.
      std::array<int, 3> text_centring_steps{};
      for (int i = 0; i < 3; ++i) {
        const float near = std::nearbyint(24.0f * c[i]);
        text_centring_steps[i] = std::fabs(24.0f * c[i] - near) <= 24.0e-5f ? mod24(static_cast<int>(near)) : -1;
      }
      for (std::size_t k = 0; k < m; ++k) {
        Symmetry_Operator_Type& op = ops.emplace_back();
        op.Rotation = ops[k].Rotation;
        std::array<int, 3> s{}, ts{};
        for (int i = 0; i < 3; ++i) {
          const int a = steps[k][i];
          const int b = centring_steps[i];
          if (a >= 0 && b >= 0) {
            op.Translation[i] = st.sum[a][b];
            s[i] = st.sum_step[a][b];
          } else {
            op.Translation[i] = math::Modulo_One(ops[k].Translation[i] + c[i]);
            s[i] = Translation_Step(op.Translation[i]);
          }
          ts[i] = made_step(text_steps[k][i], text_centring_steps[i], text_steps[k][i] + text_centring_steps[i], s[i]);
        }
        steps.push_back(s);
        text_steps.push_back(ts);
      }
    }
  }
  for (int k = 0; k < group.Multiplicity; ++k)
    Write_Operator_Text_Into(group.Operators[k].Rotation, group.Operators[k].Translation, text_steps[k],
                             group.Operator_Texts[k]);
}

// The text of the centre of symmetry completed with its operator: operator n+1, or in mode FIX
// the given inversion.
void Name_Inversion_Centre(Spg_Type& group, int n, bool fixed) {
  if (group.Centre_Code != 0) return;
  int inversion = -1;
  if (!fixed && group.Multiplicity > n) {
    inversion = n;
  } else {
    const Mat3i minus_one{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
    for (int k = 0; k < group.Multiplicity && inversion < 0; ++k)
      if (group.Operators[k].Rotation == minus_one) inversion = k;
  }
  if (inversion >= 0) {
    group.Centre_Text = (group.Centre_Text + "  Gen(-1):" + group.Operator_Texts[inversion]).substr(0, 80);
  }
}

// The reduced set a road reads into the work list, with what it finds of the crystal system and
// the lattice.
struct Reduced_Set {
  int crystal_system = 0, centre_code = 1, lattice_index = 0, n = 0, generator_count = 0;
  std::string lattice_symbol;
  Vec3f centre{0, 0, 0};
};

// The table row a symbol names (-1 for none) and the Hermann-Mauguin text the HMS road reads: the
// table's own when a typed symbol names a row.
struct Road_Choice {
  int index = -1;
  std::string_view hm_text;
};

// Screw axes typed in parentheses are read as subscripts, but in a Hall symbol, whose only
// parentheses hold the origin shift. `screws` holds the text made, only for a text with
// parentheses.
std::string_view Without_Screw_Parentheses(std::string_view typed, std::string_view mode, std::string& screws) {
  if (typed.find('(') == std::string_view::npos) return typed;
  std::string_view m = mode.substr(std::min(mode.find_first_not_of(' '), mode.size()));
  if (m.size() >= 3 && (m[0] == 'H' || m[0] == 'h') && (m[1] == 'A' || m[1] == 'a') && (m[2] == 'L' || m[2] == 'l'))
    return typed;
  screws = Screws_Without_Parentheses(typed);
  return screws;
}

// The symbol in 20 columns, left-justified and in capitals, in the storage wsym already has.
void Normalise_Symbol(std::string_view symbol, std::string& wsym) {
  const std::size_t first = symbol.find_first_not_of(' ');
  Fit_Into(wsym, first == std::string_view::npos ? std::string_view() : symbol.substr(first), 20);
  char* c = wsym.data();
  for (std::size_t i = 0; i < 20; ++i) c[i] = static_cast<char>(c[i] - (c[i] >= 'a' && c[i] <= 'z' ? 32 : 0));
}

int Typed_HM_Row(std::string_view symbol, Road_Choice& road) {
  const int row = Find_HM_Setting(symbol);
  if (row >= 0) road.hm_text = strings::Trim_Right(Space_Group_Info_Table[row].HM_Symbol);
  return row;
}

// The Hall road of the chosen row, from the row's own Hall symbol.
void Take_Hall_Road_Of_Row(const Road_Choice& road, std::string& wsym, std::string& wmode) {
  wmode = "HAL";
  Fit_Into(wsym, Space_Group_Info_Table[road.index].Hall_Symbol, 20);
}

// Table lookup for a road the caller named. False (with the error set) for a symbol it refuses.
bool Look_Up_Named_Road(std::string_view symbol, std::string& wsym, std::string& wmode, Road_Choice& road) {
  int& index = road.index;
  if (Mode_Is(wmode, "HMS")) {
    index = Find_By_HM(wsym);
    if (index < 0) index = Typed_HM_Row(symbol, road);
    if (index >= 0 && Hall_Only_Row(index)) Take_Hall_Road_Of_Row(road, wsym, wmode);
  } else if (Mode_Is(wmode, "ITC")) {
    int number = 0;
    if (system::Read_List(std::string_view(wsym).substr(0, 12), number) == 0) {
      if (number < 1 || number > 230) {
        Set_Symmetry_Error(" The number of the space group should be in the interval [1,230]");
        return false;
      }
      index = Find_By_Number(number);
    } else {
      index = Find_By_HM(wsym);
    }
  } else if (Mode_Is(wmode, "HAL")) {
    // A symbol written as the table writes it names its row: the row's own text is read.
    if (strings::Trim_Right(wsym).size() <= 16 && (index = Find_By_Hall(wsym)) >= 0) {
      Take_Hall_Road_Of_Row(road, wsym, wmode);
    } else {
      const std::string form = Hall_Symbol_Form(symbol);
      if (form.empty()) {
        Set_Symmetry_Error(" The text is no Hall symbol: " +
                           std::string(strings::Trim_Right(std::string(strings::Trim_Left(symbol)))));
        return false;
      }
      wsym = strings::Fit_Text(form, std::max<std::size_t>(20, form.size()));
      index = Find_By_Hall(wsym);
    }
  }
  return true;
}

// Table lookup and the choice of the road for a symbol given without one: a number, a table
// symbol (Hermann-Mauguin or Hall), a typed Hermann-Mauguin symbol, a Hall symbol, else the
// parsers. False (with the error set) for a number out of range.
bool Choose_Road(std::string_view symbol, std::string& wsym, std::string& wmode, bool have_generators,
                 bool hall_preference, Road_Choice& road) {
  int& index = road.index;
  std::vector<float> reals(4);
  std::vector<int> integers(4);
  int numbers = 0;
  strings::GETNUM(strings::Trim_Right(wsym), reals, integers, numbers);
  strings::Reset_String_Error();
  if (numbers == 1) {
    const int n = integers[0];
    if (n < 1 || n > 230) {
      Set_Symmetry_Error(" Number of Space Group out of limits");
      return false;
    }
    index = Find_By_Number(n);
    Fit_Into(wsym, Space_Group_Info_Table[index].Hall_Symbol, 20);
    wmode = "HAL";
  } else if ((index = Find_By_HM(wsym)) >= 0) {
    wmode = "HMS";
    if (hall_preference || Hall_Only_Row(index)) Take_Hall_Road_Of_Row(road, wsym, wmode);
  } else if ((index = Find_By_Hall(wsym)) >= 0) {
    wmode = "HAL";
  } else if ((index = Typed_HM_Row(symbol, road)) >= 0) {
    // A Hermann-Mauguin symbol as people type it: compact, with suffixes, in any case.
    wmode = "HMS";
    if (hall_preference || Hall_Only_Row(index)) Take_Hall_Road_Of_Row(road, wsym, wmode);
  } else if (const std::string form = Hall_Symbol_Form(symbol); !form.empty()) {
    wmode = "HAL";
    wsym = strings::Fit_Text(form, std::max<std::size_t>(20, form.size()));
    index = Find_By_Hall(wsym);
  } else {
    // Neither in the table nor a Hall symbol: the Hermann-Mauguin parser decides, and refuses
    // what it cannot read.
    wmode = have_generators ? "GEN" : "HMS";
  }
  return true;
}

// A table symbol with an origin shift added ("-P 2ybc (1 -1 2)"): the row's compiled reading
// with every operator moved by the shift V, (R, t) to (R, t + V - R V), and the inversion with
// them, (-1, t) to (-1, t + 2V); neither parse nor closure. False when the symbol is no such text.
bool Read_Shifted_Row(std::string_view wsym, int index, Reduced_Set& r, std::size_t& zero_from) {
  if (index >= 0) return false;
  const std::span<Mat3i> rotations(work.rotations);
  const std::span<Vec3f> translations(work.translations);
  const std::string_view text = strings::Trim_Right(wsym);
  const std::size_t open = text.find(" (");
  if (open == std::string_view::npos || open > 16 || text.back() != ')') return false;
  int v[3] = {0, 0, 0};
  int components = 0;
  for (std::size_t i = open + 2; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    int sign = 1;
    if (text[i] == '-' || text[i] == '+') sign = text[i++] == '-' ? -1 : 1;
    int value = 0;
    const std::size_t from = i;
    for (; i + 1 < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = (10 * value + (text[i] - '0')) % 12;
    if (i == from || components == 3) return false;
    v[components++] = sign * value;
  }
  if (components != 3) return false;
  const int row = Find_By_Hall(strings::Fit_Text(text.substr(0, open), 16));
  if (row < 0 || !Read_Tabulated_Hall_Symbol(row, r.crystal_system, r.centre_code, r.lattice_index, r.n, rotations,
                                             translations, r.lattice_symbol, r.centre, r.generator_count,
                                             Space_Group_Info_Table[row].Hall_Symbol, &zero_from))
    return false;
  const auto mod12 = [](int x) { return ((x % 12) + 12) % 12; };
  for (std::size_t k = 0; k < zero_from; ++k) {
    const Mat3i& m = rotations[k];
    for (int i = 0; i < 3; ++i) {
      const int t = static_cast<int>(std::lround(12.0f * translations[k][i]));
      const int rv = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
      translations[k][i] = static_cast<float>(mod12(t + v[i] - rv)) / 12.0f;
    }
  }
  if (r.centre_code != 1) {
    int inv[3];
    for (int i = 0; i < 3; ++i)
      inv[i] = mod12((r.centre_code == 2 ? 0 : static_cast<int>(std::lround(24.0f * r.centre[i]))) + 2 * v[i]);
    // At the origin when its translation is one of the lattice; as the parser has it, an explicit
    // inversion with a translation ("-1n", centre code 0 in a symbol without a leading "-")
    // only when the translation is zero.
    const bool explicit_centre = r.centre_code == 0 && text[0] != '-';
    bool on_lattice = false;
    for (int c = 0; c < (explicit_centre ? 1 : std::max(Current_Num_Centrings, 1)) && !on_lattice; ++c) {
      on_lattice = true;
      for (int i = 0; i < 3; ++i)
        on_lattice =
            on_lattice && mod12(static_cast<int>(std::lround(12.0f * Current_Centring_Vectors[c][i]))) == inv[i];
    }
    r.centre_code = on_lattice ? 2 : 0;
    for (int i = 0; i < 3; ++i) r.centre[i] = on_lattice ? 0.0f : static_cast<float>(inv[i]) / 24.0f;
  }
  return true;
}

// A Hall symbol read into the work list: from the readings compiled for the table rows, else
// by the parser.
void Read_Hall(std::string_view wsym, int index, Reduced_Set& r, std::size_t& zero_from) {
  const std::span<Mat3i> rotations(work.rotations);
  const std::span<Vec3f> translations(work.translations);
  if (!Read_Shifted_Row(wsym, index, r, zero_from) &&
      !Read_Tabulated_Hall_Symbol(index, r.crystal_system, r.centre_code, r.lattice_index, r.n, rotations, translations,
                                  r.lattice_symbol, r.centre, r.generator_count, wsym, &zero_from))
    Parse_Hall_Symbol(r.crystal_system, r.centre_code, r.lattice_index, r.n, rotations, translations, r.lattice_symbol,
                      r.centre, r.generator_count, wsym, &zero_from);
  work_zero_from = zero_from;
}

// An error of a reader that left no text of its own gets the general one.
void Name_Unread_Symbol() {
  if (strings::Trim_Right(Symmetry_Error_Text).empty())
    Set_Symmetry_Error("Error in the provided symbol/number of the space group");
}

// The FIX road: the given operators as they are, the lattice deduced from them.
bool Reduce_Fixed(Spg_Type& group, std::string_view symbol, const std::vector<std::string>* generators, int given,
                  Reduced_Set& r) {
  if (generators == nullptr) {
    Set_Symmetry_Error(" Generators should be provided if FIX option is Used");
    return false;
  }
  if (!Read_Operators(*generators, given, false)) return false;
  std::string lattice_text;
  const std::string_view passed = strings::Trim_Right(symbol);
  Deduce_Lattice_From_Operators(r.crystal_system, r.centre_code, r.lattice_index, given,
                                std::span<Mat3i>(work.rotations), std::span<Vec3f>(work.translations), r.lattice_symbol,
                                r.centre, lattice_text, passed.empty() ? 'Z' : symbol[0]);
  if (Symmetry_Error_Flag) return false;
  group.HM_Symbol = "unknown";
  group.Hall_Symbol = "unknown";
  group.Setting_Choice = "Fixed";
  group.Setting_Type = "Non-Conventional (user-given operators)";
  Fill_Lattice(group, r.lattice_symbol, r.centre_code, r.centre);
  r.n = given;
  group.Num_Reduced_Ops = r.n;
  group.Num_Generators = std::max(given - 1, 0);
  return true;
}

// The generators of the table's row, read into the work list. Returns their count, -1 on error.
int Read_Table_Generators(const std::string& wsym) {
  std::string gens(130, ' ');
  sgtables::Get_Generators_From_Table(wsym, gens);
  if (sgtables::Space_Group_Tables_Error_Flag) {
    Set_Symmetry_Error(" Problems in SpaceGroup: " + std::string(strings::Trim_Right(wsym)) +
                       " => the HM symbol or the number is incorrect ");
    return -1;
  }
  const std::string_view list = strings::Trim_Right(gens);
  int pieces = 0;
  std::size_t from = 0;
  while (from <= list.size() && pieces < Max_Work_Operators) {
    const std::size_t semi = list.find(';', from);
    const std::string piece =
        strings::Fit_Text(std::string(strings::Trim_Left(list.substr(
                              from, semi == std::string_view::npos ? std::string_view::npos : semi - from))),
                          20);
    Parse_Operator_Text(piece, 0, work.rotations[pieces], &work.translations[pieces]);
    if (Symmetry_Error_Flag) return -1;
    ++pieces;
    if (semi == std::string_view::npos) break;
    from = semi + 1;
  }
  return pieces;
}

// The last step of the roads that read a reduced set: the crystal system, the setting text (none:
// the record's is kept), the lattice and the operator and generator counts.
void Complete_Reduced_Group(Spg_Type& group, const Reduced_Set& r, const char* setting, int generators) {
  Set_Crystal_System(group, r.crystal_system);
  if (setting != nullptr) group.Setting_Type = setting;
  Fill_Lattice(group, r.lattice_symbol, r.centre_code, r.centre);
  group.Num_Reduced_Ops = r.n;
  group.Num_Generators = generators;
}

// The GEN road (the given generators) and the ITC road (the table's generators): the group
// closed from its generators.
bool Reduce_Generated(Spg_Type& group, const std::string& wmode, const std::string& wsym, std::string_view symbol,
                      const std::vector<std::string>* generators, int given, int index, Reduced_Set& r) {
  int pieces = 0;
  if (Mode_Is(wmode, "GEN")) {
    if (generators == nullptr) {
      Set_Symmetry_Error(" Generators should be provided in GEN calling Set_SpaceGroup");
      return false;
    }
    // Every text is checked before any is read; a plain text (as files mostly give them) is
    // checked and read in one pass.
    thread_local std::vector<char> plain;
    plain.assign(given, 0);
    for (int i = 0; i < given; ++i) {
      if (Read_Plain_Generator_Text((*generators)[i], work.rotations[i], work.translations[i])) {
        Reset_Error_Symmetry();  // as the check leaves a valid text
        plain[i] = 1;
        continue;
      }
      bool ok = false;
      Validate_Generator_Text((*generators)[i], ok);
      if (!ok) return false;
    }
    if (!Read_Operators(*generators, given, true, &plain)) return false;
    pieces = given;
  } else {
    pieces = Read_Table_Generators(wsym);
    if (pieces < 0) return false;
  }
  r.n = pieces;
  std::string letter;
  Generate_Group_From_Generators(r.crystal_system, r.centre_code, r.lattice_index, r.n,
                                 std::span<Mat3i>(work.rotations), std::span<Vec3f>(work.translations),
                                 r.lattice_symbol, r.centre, r.generator_count, letter);
  if (Symmetry_Error_Flag) return false;
  const char* setting = nullptr;
  if (Mode_Is(wmode, "GEN")) {
    group.HM_Symbol = "unknown";
    setting = "Non-Conventional (user-given operators)";
  } else if (index >= 0) {
    Fill_From_Table(group, index);
    setting = "Generated from explicit IT generators";
  } else {
    group.HM_Symbol = std::string(strings::Trim_Right(symbol));
  }
  Complete_Reduced_Group(group, r, setting, std::max(r.generator_count, 0));
  return true;
}

// The HAL road: the group read from its Hall symbol.
bool Reduce_Hall(Spg_Type& group, std::string_view wsym, int index, Reduced_Set& r, std::size_t& zero_from) {
  Read_Hall(wsym, index, r, zero_from);
  if (Symmetry_Error_Flag) {
    Name_Unread_Symbol();
    return false;
  }
  if (index >= 0) {
    Fill_From_Table(group, index);
  } else {
    // A longer symbol is kept whole.
    const std::string_view read = strings::Trim_Right(wsym);
    group.Hall_Symbol = std::string(read.size() > 16 ? read : read.substr(0, 16));
    // A table symbol with an origin shift added is a setting the table lacks, of the row's type.
    if (const std::size_t open = read.find(" ("); open != std::string_view::npos && open <= 16) {
      const std::string_view bare = read.substr(0, open);
      int base = Find_By_Hall(strings::Fit_Text(bare, 16));
      // A row whose symbol holds a shift of its own ("P 31 2c (0 0 1)") is of the same type.
      for (std::size_t row = 0; base < 0 && row < Space_Group_Info_Table.size(); ++row) {
        const std::string_view hall = Space_Group_Info_Table[row].Hall_Symbol;
        const std::size_t own = hall.find(" (");
        if (own != std::string_view::npos && strings::Equal_Ignoring_Case(hall.substr(0, own), bare))
          base = static_cast<int>(row);
      }
      if (base >= 0) group.Group_Number = Space_Group_Info_Table[base].Group_Number;
    }
  }
  Complete_Reduced_Group(group, r, "Generated from Hall symbol", std::max(r.generator_count, 0));
  return true;
}

// The words of a text, between blanks.
std::vector<std::string> Blank_Separated_Words(std::string_view text) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', i), text.size());
    words.emplace_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

// The short symbol of a full orthorhombic, tetragonal, hexagonal or cubic one ("P 4/n 2/b 2/m"
// is P 4/n b m, "F 41/d -3 2/m" is F d -3 m): the two-fold parts "2/x" and "21/x" give their
// plane x, and beside a three-fold axis so does the first part; empty for a symbol with no such
// part.
std::string Short_Of_Full_Symbol(std::string_view full) {
  std::vector<std::string> words = Blank_Separated_Words(full);
  if (words.size() < 3) return {};
  const bool cubic = words.size() == 4 && (words[2] == "3" || words[2] == "-3");
  bool changed = false;
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& w = words[k];
    const std::size_t slash = w.find('/');
    if (slash == std::string::npos || slash + 1 >= w.size()) continue;
    const std::string axis = w.substr(0, slash);
    const bool two_fold = axis == "2" || axis == "21";
    const bool first_of_cubic = cubic && k == 1 && !axis.empty() && axis[0] == '4';
    if (!two_fold && !first_of_cubic) continue;
    words[k] = w.substr(slash + 1);
    changed = true;
  }
  if (!changed) return {};
  std::string out = words[0];
  for (std::size_t k = 1; k < words.size(); ++k) out += " " + words[k];
  return out;
}

// The short symbol of a full symbol of the ten groups of class m-3m ("F 41/d -3 2/m" is F d -3 m),
// the four-fold part being the one of the group; empty for any other text.
std::string Full_Cubic_Symbol_Short(std::string_view full) {
  static constexpr std::array<std::array<std::string_view, 3>, 10> groups{{{"P 4/M", "2/M", "P M -3 M"},
                                                                           {"P 4/N", "2/N", "P N -3 N"},
                                                                           {"P 42/M", "2/N", "P M -3 N"},
                                                                           {"P 42/N", "2/M", "P N -3 M"},
                                                                           {"F 4/M", "2/M", "F M -3 M"},
                                                                           {"F 4/M", "2/C", "F M -3 C"},
                                                                           {"F 41/D", "2/M", "F D -3 M"},
                                                                           {"F 41/D", "2/C", "F D -3 C"},
                                                                           {"I 4/M", "2/M", "I M -3 M"},
                                                                           {"I 41/A", "2/D", "I A -3 D"}}};
  std::vector<std::string> words = Blank_Separated_Words(full);
  for (std::string& w : words)
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (words.size() != 4 || (words[2] != "-3" && words[2] != "3")) return {};
  const std::string head = words[0] + " " + words[1];
  for (const auto& [four, two, short_symbol] : groups)
    if (head == four && words[3] == two) return std::string(short_symbol);
  return {};
}

// Whether the group has a rotation of order n about d, in either sense, whose screw is s/n of d:
// (1/n) (1 + R + ... + R^(n-1)) t is s/n d or (n-s)/n d modulo a lattice translation.
bool Has_Axis(const Spg_Type& g, const Vec3i& d, int n, int s) {
  const int trace = n == 2 ? -1 : n == 3 ? 0 : n == 4 ? 1 : 2;
  for (const Symmetry_Operator_Type& op : g.Operators) {
    const Mat3i& r = op.Rotation;
    if (r[0][0] + r[1][1] + r[2][2] != trace || math3d::Determinant_Int3(r) != 1) continue;
    bool on_axis = true;
    for (int i = 0; i < 3; ++i) on_axis = on_axis && r[i][0] * d[0] + r[i][1] * d[1] + r[i][2] * d[2] == d[i];
    if (!on_axis) continue;
    // The screw in 24ths: the sum of t over the powers of R.
    Vec3f w{}, t = op.Translation;
    Mat3i power{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 3; ++i)
        w[i] += static_cast<float>(power[i][0]) * t[0] + static_cast<float>(power[i][1]) * t[1] +
                static_cast<float>(power[i][2]) * t[2];
      Mat3i next{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) next[i][j] = r[i][0] * power[0][j] + r[i][1] * power[1][j] + r[i][2] * power[2][j];
      power = next;
    }
    for (const int screw : {s, n - s}) {
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const float x = (w[i] - static_cast<float>(screw * d[i])) / static_cast<float>(n);
        same = same && std::fabs(x - std::round(x)) < 1.0e-3f;
      }
      if (same) return true;
    }
  }
  return false;
}

// Whether the rotation parts of a full symbol are those of the group: each "2/x" or "21/x" a
// two-fold rotation or screw along the direction of its place (orthorhombic [100], [010], [001];
// tetragonal, trigonal and hexagonal [001], [100], [1-10]; on rhombohedral axes [111], [1-10];
// cubic [001], [111], [1-10]), and the first part "4/x", "41/x", "42/x" or "43/x" of a cubic
// symbol its four-fold axis.
bool Full_Symbol_Axes_Hold(std::string_view full, const Spg_Type& g) {
  const std::vector<std::string> words = Blank_Separated_Words(full);
  const std::string_view system = g.Crystal_System;
  const bool cubic = system.starts_with("Cubic");
  const bool trigonal = system.starts_with("Trigonal");
  const bool rhombohedral = trigonal && Has_Axis(g, {1, 1, 1}, 3, 0);
  int family = -1;
  if (system.starts_with("Orthorhombic")) family = 0;
  else if (system.starts_with("Tetragonal") || system.starts_with("Hexagonal") || trigonal)
    family = rhombohedral ? 2 : 1;
  else if (cubic) family = 3;
  if (family < 0) return true;
  static constexpr Vec3i places[4][3] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                         {{0, 0, 1}, {1, 0, 0}, {1, -1, 0}},
                                         {{1, 1, 1}, {1, -1, 0}, {1, -1, 0}},
                                         {{0, 0, 1}, {1, 1, 1}, {1, -1, 0}}};
  for (std::size_t k = 1; k < words.size() && k <= 3; ++k) {
    const std::string& w = words[k];
    const std::size_t slash = w.find('/');
    if (slash == std::string::npos) continue;
    const std::string axis = w.substr(0, slash);
    const bool two_fold = axis == "2" || axis == "21";
    const bool four_fold = cubic && k == 1 && (axis == "4" || axis == "41" || axis == "42" || axis == "43");
    if (!two_fold && !four_fold) continue;
    const int n = two_fold ? 2 : 4;
    const int screw = axis.size() > 1 ? axis[1] - '0' : 0;
    if (!Has_Axis(g, places[family][k - 1], n, screw)) return false;
  }
  return true;
}

// The short symbols a full or an e-glide symbol may name: its short form, with each glide e of a
// word given as a, b and c in turn (an e plane holds two glides; either names its group). A
// symbol has at most three glide places: one with more e's names no tabulated setting, and is not
// expanded (each e would triple the readings).
std::vector<std::string> Short_Symbol_Readings(const std::string& base) {
  const std::string short_form = base.find('/') == std::string::npos ? base : Short_Of_Full_Symbol(base);
  std::vector<std::string> readings;
  if (short_form.empty()) return readings;
  readings.push_back(short_form);
  const auto e_glides =
      std::count_if(short_form.begin() + 1, short_form.end(), [](char c) { return c == 'e' || c == 'E'; });
  if (e_glides > 3) return readings;
  for (std::size_t i = 1; i < short_form.size(); ++i) {
    if (short_form[i] != 'e' && short_form[i] != 'E') continue;
    std::vector<std::string> more;
    for (const std::string& r : readings)
      for (const char letter : {'a', 'b', 'c'}) {
        std::string t = r;
        t[i] = letter;
        more.push_back(t);
      }
    readings = std::move(more);
  }
  return readings;
}

void Build_SpaceGroup(std::string_view typed, Spg_Type& group, const std::vector<std::string>* generators, int count,
                      std::string_view mode, bool hall_preference);

// A full symbol names the tabulated setting of its short one ("P 4/n 2/b 2/m:1" is P 4/n b m:1),
// and a symbol with an e glide the setting of its a, b or c glide ("B m e 2" is B m a 2), when
// the two-fold parts of the full symbol are those of that setting: the record is then the
// table's, with its symbols. A full symbol whose parts are not is refused, naming the short
// symbol; one the parser reads into another group keeps its reading.
void Read_As_Short_Symbol(std::string_view typed, Spg_Type& group) {
  // Subscript marks ("2_1/n") are read as the screw digits they mark.
  std::string text(strings::Trim_Blanks(typed));
  for (std::size_t i = 1; i + 1 < text.size(); ++i)
    if (text[i] == '_' && text[i + 1] >= '1' && text[i + 1] <= '5' && text[i - 1] >= '2' && text[i - 1] <= '6')
      text.erase(i, 1);
  const std::size_t colon = text.find(':');
  const std::string base(strings::Trim_Blanks(std::string_view(text).substr(0, colon)));
  const bool read = !Symmetry_Error_Flag;
  if (read && !strings::Trim_Blanks(group.Hall_Symbol).empty()) return;
  // A symbol read into the operators of a tabulated setting ("B b m b" is the table's B a m b)
  // names that setting.
  int exact = -1;
  std::array<int, 3> shift{};
  if (read && Find_Tabulated_Origin_Shift(group, exact, shift) && shift == std::array<int, 3>{0, 0, 0}) {
    Spg_Type table;
    Build_SpaceGroup(Space_Group_Info_Table[exact].Hall_Symbol, table, nullptr, -1, "HAL", false);
    if (!Symmetry_Error_Flag && Same_Operator_Sets(table, group)) group = std::move(table);
    Reset_Error_Symmetry();
    return;
  }
  const bool e_glide = base.find_first_of("eE", 1) != std::string::npos;
  if (base.find('/') == std::string::npos && !e_glide) return;
  const std::string suffix =
      colon == std::string::npos ? std::string() : ":" + std::string(strings::Trim_Blanks(text.substr(colon + 1)));
  const bool error = Symmetry_Error_Flag;
  const std::string error_text = Symmetry_Error_Text;
  std::string named;
  for (const std::string& reading : Short_Symbol_Readings(base)) {
    const int row = Find_HM_Setting(reading + suffix);
    if (row < 0) continue;
    if (named.empty()) named = reading + suffix;
    Spg_Type table;
    Build_SpaceGroup(Space_Group_Info_Table[row].Hall_Symbol, table, nullptr, -1, "HAL", false);
    const bool built = !Symmetry_Error_Flag;
    Symmetry_Error_Flag = error;
    Symmetry_Error_Text = error_text;
    if (!built) continue;
    const bool same = read && Same_Operator_Sets(table, group);
    const bool fits = (!read || table.Group_Number == group.Group_Number) && Full_Symbol_Axes_Hold(base, table);
    if (same || fits) {
      Reset_Error_Symmetry();
      group = std::move(table);
      return;
    }
  }
  if (!read && !named.empty() && base.find('/') != std::string::npos)
    Set_Symmetry_Error(" The full symbol " + base + " names other axes than the group of its short symbol " + named);
}

// The HMS road: the group read from its Hermann-Mauguin symbol, or for a setting suffix of the
// table from the row's Hall symbol.
bool Reduce_HM(Spg_Type& group, std::string& wsym, std::string_view symbol, const Road_Choice& road, Reduced_Set& r,
               std::size_t& zero_from) {
  const int index = road.index;
  const std::string_view hm = road.hm_text;
  const bool colon = hm.find(':') != std::string_view::npos;
  if (colon && index < 0) {
    // A suffix that names no setting of the table is not dropped.
    const std::size_t at = hm.find(':');
    const std::string base(strings::Trim_Right(strings::Trim_Left(hm.substr(0, at))));
    const std::string suffix(strings::Trim_Right(strings::Trim_Left(hm.substr(at + 1))));
    if (suffix.empty()) {
      Set_Symmetry_Error(" The setting suffix after the colon is empty: it names no setting of " + base);
    } else {
      Set_Symmetry_Error(" The setting suffix :" + suffix + " names no setting of " + base);
    }
    return false;
  }
  if (colon && index >= 0) {
    Fit_Into(wsym, Space_Group_Info_Table[index].Hall_Symbol, 20);
    Read_Hall(wsym, index, r, zero_from);
  } else {
    const std::string_view text = colon ? hm.substr(0, hm.find(':')) : hm;
    r.centre = {0, 0, 0};
    // The table's own symbol, as the table writes it, names its group.
    bool tabulated = false;
    if (index >= 0 && !colon && !Hall_Only_Row(index)) {
      const std::string_view own = strings::Trim_Right(Space_Group_Info_Table[index].HM_Symbol);
      tabulated = strings::Equal_Ignoring_Case(own, strings::Trim_Right(text));
    }
    // Subscript marks ("2_1/n") are read as the screw digits they mark.
    std::string unmarked(text);
    for (std::size_t i = 0; i + 1 < unmarked.size(); ++i)
      if (unmarked[i] == '_' && unmarked[i + 1] >= '1' && unmarked[i + 1] <= '5' && i > 0 && unmarked[i - 1] >= '2' &&
          unmarked[i - 1] <= '6')
        unmarked.erase(i, 1);
    Parse_HM_Symbol(r.crystal_system, r.centre_code, r.lattice_index, r.n, std::span<Mat3i>(work.rotations),
                    std::span<Vec3f>(work.translations), r.lattice_symbol, unmarked, tabulated);
    // A full cubic symbol, which the parser does not read ("F 41/d -3 2/m"), names the row of its
    // short one.
    if (Symmetry_Error_Flag && index < 0 && !colon) {
      const std::string short_symbol = Full_Cubic_Symbol_Short(unmarked);
      const int row = short_symbol.empty() ? -1 : Find_HM_Setting(short_symbol);
      if (row >= 0) {
        Reset_Error_Symmetry();
        Fit_Into(wsym, Space_Group_Info_Table[row].Hall_Symbol, 20);
        Read_Hall(wsym, row, r, zero_from);
        if (Symmetry_Error_Flag) {
          Name_Unread_Symbol();
          return false;
        }
        Fill_From_Table(group, row);
        Complete_Reduced_Group(group, r, "IT (Generated from Hermann-Mauguin symbol)",
                               Generators_By_Number(group.Group_Number));
        return true;
      }
    }
  }
  if (Symmetry_Error_Flag) {
    Name_Unread_Symbol();
    return false;
  }
  if (index >= 0) {
    Fill_From_Table(group, index);
  } else {
    group.HM_Symbol = std::string(strings::Trim_Right(symbol));
  }
  if (colon && index >= 0)
    Complete_Reduced_Group(group, r, "Generated from Hall symbol", std::max(r.generator_count, 0));
  else
    Complete_Reduced_Group(group, r, "IT (Generated from Hermann-Mauguin symbol)",
                           index >= 0 ? Generators_By_Number(group.Group_Number) : 0);
  return true;
}

// Completion from the reduced set of n operators: the axes, the whole list with its texts, the
// classes, the inversion centre, the Wyckoff positions; a table row read from its own Hall symbol
// is kept for the next build of it.
void Complete_Group(Spg_Type& group, int n, const std::string& wmode, int index, std::vector<std::string>& text_storage,
                    bool row_road, std::string_view wsym) {
  if (Symmetry_Error_Flag) {
    Name_Unread_Symbol();
    return;
  }
  n = std::clamp(n, 0, Max_Work_Operators);
  group.Hexagonal_Axes = false;
  for (int k = 1; k < n; ++k) {
    const Mat3i& r = work.rotations[k];
    if (std::abs(r[0][0]) + std::abs(r[1][0]) + std::abs(r[2][0]) > 1 ||
        std::abs(r[0][1]) + std::abs(r[1][1]) + std::abs(r[2][1]) > 1) {
      group.Hexagonal_Axes = true;
      break;
    }
  }
  Current_Hexagonal_Axes = group.Hexagonal_Axes;

  const bool fixed = Mode_Is(wmode, "FIX");
  const int nc = std::max(group.Num_Centrings, 1);
  const long long multiplicity = fixed ? n : static_cast<long long>(n) * nc * (group.Centre_Code == 1 ? 1 : 2);
  if (multiplicity > Max_Group_Operators) {
    Set_Symmetry_Error(" Set_SpaceGroup: the group has more operators than a record can hold");
    return;
  }
  group.Multiplicity = static_cast<int>(multiplicity);
  Expand_Operators(group, n, fixed, text_storage);

  if (index < 0) Deduce_Laue_And_Point_Group(group, group.Laue_Class, group.Point_Group);

  Name_Inversion_Centre(group, n, fixed);

  if (Mode_Is(wmode, "GEN")) {
    Identify_SpaceGroup(group);
    if (Symmetry_Error_Flag) return;
  }

  if (strings::Trim_Right(group.HM_Symbol).empty()) return;
  Attach_Wyckoff_Positions(group, index);
  for (std::size_t i = 1; i < group.HM_Symbol.size(); ++i)
    if (group.HM_Symbol[i] >= 'A' && group.HM_Symbol[i] <= 'Z')
      group.HM_Symbol[i] = static_cast<char>(group.HM_Symbol[i] - 'A' + 'a');
  if (row_road && !Symmetry_Error_Flag && Symmetry_Error_Text.empty() && group.Group_Number != 0)
    Keep_Built_Row(index, wsym, group);
}

void Build_SpaceGroup(std::string_view typed, Spg_Type& group, const std::vector<std::string>* generators, int count,
                      std::string_view mode, bool hall_preference) {
  std::string screws;
  const std::string_view symbol = Without_Screw_Parentheses(typed, mode, screws);
  // Reset. The operator texts of the record's last build lend their storage to this one's.
  thread_local std::vector<std::string> text_storage;
  text_storage.swap(group.Operator_Texts);
  Reset_Spg(group);
  Reset_Error_Symmetry();
  group.Asym_Unit[1] = {1, 1, 1};
  // The tables are constant: they are written once, on the first build, not at every call (the
  // Wyckoff table when orbits are first made).
  if (Space_Group_Info_Table.empty()) sgtables::Load_Space_Group_Info_Table();
  const bool have_generators = generators != nullptr && count >= 0;
  const int given = have_generators ? std::min(count, static_cast<int>(generators->size())) : 0;
  if (have_generators && given > Max_Work_Operators) {
    Set_Symmetry_Error(" Too many generators or operators: at most 384 can be given");
    return;
  }

  thread_local std::string wsym_storage;
  Lent_Text lent_wsym(wsym_storage);
  std::string& wsym = lent_wsym.text;
  Normalise_Symbol(symbol, wsym);
  std::string wmode;
  const bool mode_given = !mode.empty();
  if (mode_given) {
    const std::size_t first = std::min(mode.find_first_not_of(' '), mode.size());
    wmode.assign(strings::Trim_Right(mode.substr(first, 3)));
    strings::Change_To_Upper_Case(wmode);
  }
  Road_Choice road{-1, strings::Trim_Right(symbol)};
  if (mode_given ? !Look_Up_Named_Road(symbol, wsym, wmode, road)
                 : !Choose_Road(symbol, wsym, wmode, have_generators, hall_preference, road))
    return;
  const int index = road.index;

  // A table row read from its own Hall symbol: built once.
  const bool row_road =
      Mode_Is(wmode, "HAL") && index >= 0 && Same_Fixed(wsym, Space_Group_Info_Table[index].Hall_Symbol, 20);
  if (row_road && Give_Built_Row(index, wsym, group, text_storage)) return;

  // The reduced set, by road.
  Reduced_Set r;
  std::size_t zero_from = work_zero_from;
  work_zero_from = Max_Work_Operators;
  const std::vector<std::string>* given_generators = have_generators ? generators : nullptr;
  bool read = false;
  if (Mode_Is(wmode, "FIX")) {
    read = Reduce_Fixed(group, symbol, given_generators, given, r);
  } else if (Mode_Is(wmode, "GEN") || Mode_Is(wmode, "ITC")) {
    read = Reduce_Generated(group, wmode, wsym, symbol, given_generators, given, index, r);
  } else if (Mode_Is(wmode, "HAL")) {
    read = Reduce_Hall(group, wsym, index, r, zero_from);
  } else if (Mode_Is(wmode, "HMS")) {
    read = Reduce_HM(group, wsym, symbol, road, r, zero_from);
  } else {
    Set_Symmetry_Error(" Problems in SpaceGroup");
  }
  if (!read) return;
  Complete_Group(group, r.n, wmode, index, text_storage, row_road, wsym);
}

}  // namespace

void Set_SpaceGroup(std::string_view symbol, Spg_Type& group, const std::vector<std::string>* generators, int count,
                    std::string_view mode, bool hall_preference) {
  Build_SpaceGroup(symbol, group, generators, count, mode, hall_preference);
  const std::string_view road = strings::Trim_Blanks(mode);
  if (generators == nullptr && (road.empty() || strings::Equal_Ignoring_Case(road.substr(0, 3), "HMS")))
    Read_As_Short_Symbol(symbol, group);
  // A setting the table lacks still is one of the 230 types: its number says which, while the
  // setting texts keep saying that it is not tabulated.
  if (!Symmetry_Error_Flag && group.Group_Number == 0 && group.Multiplicity > 0)
    group.Group_Number = Type_Number_By_Origin_Shift(group);
}

bool Find_Tabulated_Origin_Shift(const Spg_Type& group, int& row, std::array<int, 3>& shift) {
  if (Space_Group_Info_Table.empty()) sgtables::Load_Space_Group_Info_Table();
  row = -1;
  shift = {0, 0, 0};
  return Origin_Shift_Of_Table_Row(group, row, shift);
}

std::vector<Tabulated_Origin_Shift> Find_Tabulated_Origin_Shifts(const Spg_Type& group) {
  if (Space_Group_Info_Table.empty()) sgtables::Load_Space_Group_Info_Table();
  std::vector<Tabulated_Origin_Shift> found;
  Each_Origin_Shift_Of_Table_Row(group, [&](int row, const std::array<int, 3>& shift) {
    found.push_back({row, shift});
    return false;
  });
  return found;
}

void Intersect_Space_Groups(const std::vector<Spg_Type>& groups, Spg_Type& result) {
  result = Spg_Type{};
  if (groups.empty()) return;
  std::size_t ref = 0;
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].Multiplicity < groups[ref].Multiplicity) ref = i;
  std::vector<std::string> list{"x,y,z"};
  const Spg_Type& r = groups[ref];
  for (int i = 1; i < r.Multiplicity && list.size() < 192; ++i) {
    const std::string text(strings::Trim_Right(r.Operator_Texts[i].substr(0, 40)));
    bool common = true;
    for (std::size_t g = 0; g < groups.size() && common; ++g) {
      if (g == ref) continue;
      bool found = false;
      for (int k = 1; k < groups[g].Multiplicity && !found; ++k)
        found = strings::Equal_Trimmed(groups[g].Operator_Texts[k].substr(0, 40), text);
      common = found;
    }
    if (common) list.push_back(text);
  }
  Set_SpaceGroup(" ", result, &list, static_cast<int>(list.size()), "GEN");
}

bool Operator_Texts_List_Group(const std::vector<std::string>& texts, const Spg_Type& group) {
  const int m = group.Multiplicity;
  if (m <= 0 || std::ssize(texts) != m || m > Max_Work_Operators || std::ssize(group.Operators) < m) return false;
  // The closure works on the grid of 24ths with the conventional lattices: a group of another
  // lattice is read.
  const char letter = group.Lattice_Type;
  if (std::string_view("PABCIRF").find(letter) == std::string_view::npos) return false;
  thread_local std::vector<int> keys;
  thread_local std::vector<bool> listed;
  keys.resize(m);
  for (int k = 0; k < m; ++k) {
    keys[k] = Grid_Key(group.Operators[k].Rotation, group.Operators[k].Translation);
    if (keys[k] < 0) return false;
  }
  std::sort(keys.begin(), keys.end());
  if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) return false;
  listed.assign(m, false);
  bool all = true;
  for (const std::string& text : texts) {
    // As the generator road reads a text: checked, then parsed (a plain text in one pass).
    Mat3i rotation{};
    Vec3f translation{};
    if (!Read_Plain_Generator_Text(text, rotation, translation)) {
      bool valid = false;
      Validate_Generator_Text(text, valid);
      if (valid) Parse_Operator_Text(text, 0, rotation, &translation);
      if (!valid || Symmetry_Error_Flag) {
        all = false;
        break;
      }
    }
    const int key = Grid_Key(rotation, translation);
    const auto at = std::lower_bound(keys.begin(), keys.end(), key);
    if (key < 0 || at == keys.end() || *at != key || listed[at - keys.begin()]) {
      all = false;
      break;
    }
    listed[at - keys.begin()] = true;
  }
  Reset_Error_Symmetry();
  if (!all) return false;
  // The current lattice as the closure leaves it: the group's conventional one, the rest of the
  // vectors cleared, and the group's axes.
  Current_Num_Centrings = 0;
  Current_Centring_Vectors.fill(Vec3f{0.0f, 0.0f, 0.0f});
  Make_Centring_Vectors(std::string_view(&letter, 1));
  Current_Hexagonal_Axes = group.Hexagonal_Axes;
  Reset_Error_Symmetry();
  return true;
}

void Forget_Built_Rows() {
  Forget_Hall_Readings();
  Forget_HM_Readings();
  Built_Wyckoff_Sets().clear();
  Built_By_Row().clear();
  // The records kept are freed, and every row loses its mark.
  for (Built_Row_Slot& row : Built_Rows()) {
    row.made.reset();
    row.seen = false;
  }
}

}  // namespace quellix::spacegroups
