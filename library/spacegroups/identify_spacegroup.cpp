// Hall symbol of a group from its reduced operators, and its entry in the information table.
//
// Hall's notation names a group by its lattice (with "-" for an inversion at the origin) and at
// most four generators, each a rotation of order N about a reference axis (x, y, z, the body
// diagonal *, the face diagonals ' and ") with a screw digit or translation letters in twelfths
// of the cell edges. The generators are chosen among the recognised rotations by the principal
// axis of the group, then put in Hall's order.
#include "spacegroups/identify_spacegroup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "math3d/primitives.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/class_names.h"
#include "spacegroups/rotation_classes.h"
#include "strings/fixed_text.h"

namespace quellix::spacegroups {

namespace {

constexpr Mat3i Matrix(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  return {{{a, b, c}, {d, e, f}, {g, h, i}}};
}

// Hall's reference rotations (Table H) and the axis symbols they carry.
struct Reference_Rotation {
  int order;
  char axis;       // x, y, z, '*', '\'' or '"'
  char reference;  // the column of the face-diagonal twofold axes, else the axis itself
  Mat3i matrix;
};

// In the order in which an operator's axis is looked for.
constexpr std::array<Reference_Rotation, 19> Hall_Rotations = {{
    {2, 'x', 'x', Matrix(1, 0, 0, 0, -1, 0, 0, 0, -1)},   {2, 'y', 'y', Matrix(-1, 0, 0, 0, 1, 0, 0, 0, -1)},
    {2, 'z', 'z', Matrix(-1, 0, 0, 0, -1, 0, 0, 0, 1)},   {2, '\'', 'x', Matrix(-1, 0, 0, 0, 0, -1, 0, -1, 0)},
    {2, '\'', 'y', Matrix(0, 0, -1, 0, -1, 0, -1, 0, 0)}, {2, '\'', 'z', Matrix(0, -1, 0, -1, 0, 0, 0, 0, -1)},
    {2, '"', 'x', Matrix(-1, 0, 0, 0, 0, 1, 0, 1, 0)},    {2, '"', 'y', Matrix(0, 0, 1, 0, -1, 0, 1, 0, 0)},
    {2, '"', 'z', Matrix(0, 1, 0, 1, 0, 0, 0, 0, -1)},    {3, 'x', 'x', Matrix(1, 0, 0, 0, 0, -1, 0, 1, -1)},
    {3, 'y', 'y', Matrix(-1, 0, 1, 0, 1, 0, -1, 0, 0)},   {3, 'z', 'z', Matrix(0, -1, 0, 1, -1, 0, 0, 0, 1)},
    {3, '*', '*', Matrix(0, 0, 1, 1, 0, 0, 0, 1, 0)},     {4, 'x', 'x', Matrix(1, 0, 0, 0, 0, -1, 0, 1, 0)},
    {4, 'y', 'y', Matrix(0, 0, 1, 0, 1, 0, -1, 0, 0)},    {4, 'z', 'z', Matrix(0, -1, 0, 1, 0, 0, 0, 0, 1)},
    {6, 'x', 'x', Matrix(1, 0, 0, 0, 1, -1, 0, 1, 0)},    {6, 'y', 'y', Matrix(0, 0, 1, 0, 1, 0, -1, 0, 1)},
    {6, 'z', 'z', Matrix(1, -1, 0, 1, 0, 0, 0, 0, 1)},
}};

// Translation letters (Table L) in twelfths, in the order they are tried.
struct Translation_Letter {
  char letter;
  Vec3i twelfths;
};
constexpr std::array<Translation_Letter, 8> Hall_Letters = {{
    {'n', {6, 6, 6}},
    {'a', {6, 0, 0}},
    {'b', {0, 6, 0}},
    {'c', {0, 0, 6}},
    {'d', {3, 3, 3}},
    {'u', {3, 0, 0}},
    {'v', {0, 3, 0}},
    {'w', {0, 0, 3}},
}};

// Centring vectors in twelfths of the lattice letters, in the order they are tried.
std::vector<Vec3i> Centrings_Of(char lattice) {
  switch (lattice) {
    case 'A': return {{0, 6, 6}};
    case 'B': return {{6, 0, 6}};
    case 'C': return {{6, 6, 0}};
    case 'I': return {{6, 6, 6}};
    case 'R': return {{8, 4, 4}, {4, 8, 8}};
    case 'F': return {{6, 6, 0}, {6, 0, 6}, {0, 6, 6}};
    default: return {};
  }
}

int Sum(const Vec3i& v) { return v[0] + v[1] + v[2]; }

// The twelfths of a translation, nint(12 t) (halves away from zero) reduced into 0..11.
Vec3i Twelfths(const Vec3f& t) {
  Vec3i n{};
  for (int i = 0; i < 3; ++i) n[i] = (static_cast<int>(std::lround(12.0 * t[i])) + 48) % 12;
  return n;
}

// The centred copy of the vector with the smallest component sum (candidates from the vector
// as given; a candidate must beat the best so far strictly).
Vec3i Reduce_By_Centring(const Vec3i& t, const std::vector<Vec3i>& centrings) {
  Vec3i best = t;
  for (const Vec3i& c : centrings) {
    Vec3i candidate{};
    for (int i = 0; i < 3; ++i) candidate[i] = (t[i] - c[i] + 48) % 12;
    if (Sum(candidate) < Sum(best)) best = candidate;
  }
  return best;
}

// Up to three translation letters taken greedily from the vector; a remainder is dropped.
std::string Letters_Of(Vec3i t) {
  std::string letters;
  for (int step = 0; step < 3; ++step) {
    if (t == Vec3i{0, 0, 0}) break;
    const auto fit = std::find_if(Hall_Letters.begin(), Hall_Letters.end(), [&](const Translation_Letter& l) {
      return t[0] >= l.twelfths[0] && t[1] >= l.twelfths[1] && t[2] >= l.twelfths[2];
    });
    if (fit == Hall_Letters.end()) break;
    letters += fit->letter;
    for (int i = 0; i < 3; ++i) t[i] -= fit->twelfths[i];
  }
  return letters;
}

Mat3i Negated(Mat3i m) {
  for (auto& row : m)
    for (int& x : row) x = -x;
  return m;
}

bool In_Hall_Table(const Mat3i& m) {
  return std::any_of(Hall_Rotations.begin(), Hall_Rotations.end(),
                     [&](const Reference_Rotation& h) { return h.matrix == m; });
}

// One generator of the Hall symbol.
struct Generator {
  int order = 0;  // signed: negative for a rotoinversion
  char axis = 'z';
  char reference = 'z';
  std::string translation;
};

// Hall entries 1..14 hold groups 1-2, 15..162 groups 3-15, 163..426 groups 16-88, 427..494
// groups 89-142, 495..502 groups 143-148: a match there needs the reduced count of its classes.
bool Plausible(int entry, int reduced) {
  if (entry <= 14) return reduced == 1;
  if (entry <= 162) return reduced == 2;
  if (entry <= 426) return reduced == 4;
  if (entry <= 494) return reduced == 8;
  if (entry <= 502) return reduced == 3;
  return true;
}

// Steps of the derivation: the Hall text of the working operators (a copy of the reduced set)
// with the group's lattice and centre, or false for more than four generators.
bool Derive_Hall_Text(const Spg_Type& group, const Vec3f& centre, std::vector<Symmetry_Operator_Type> work,
                      std::string& text) {
  std::vector<Generator> records;
  auto add_record = [&](const Generator& g) {
    if (records.size() == 4) return false;
    records.push_back(g);
    return true;
  };
  // In a centrosymmetric group an improper operator stands for its proper partner, the product
  // with the inversion (-W, 2c - t) through the centre c; Hall's symbols name the proper one.
  // Kept improper, a mirror would later lose its sign with the lattice's "-" and name another
  // group.
  if (group.Centre_Code == 0 || group.Centre_Code == 2) {
    const Vec3f c = group.Centre_Code == 0 ? centre : Vec3f{};
    for (auto& op : work)
      if (math3d::Determinant_Int3(op.Rotation) < 0) {
        op.Rotation = Negated(op.Rotation);
        for (int i = 0; i < 3; ++i) op.Translation[i] = 2.0f * c[i] - op.Translation[i];
      }
  }

  text = group.Centre_Code == 2 ? std::string("-") + group.Lattice_Type : std::string(1, group.Lattice_Type);
  const std::vector<Vec3i> centrings = Centrings_Of(group.Lattice_Type);

  if (group.Centre_Code == 0) {
    // Hall's -1 generator carries twice the centre as its translation.
    Vec3i v{};
    for (int i = 0; i < 3; ++i) v[i] = static_cast<int>(std::lround(24.0 * centre[i]));
    add_record({-1, 'z', 'z', Letters_Of(Reduce_By_Centring(v, centrings))});
  }

  // Only rotations of Hall's table (or their negatives) take part.
  for (auto& op : work)
    if (!In_Hall_Table(op.Rotation) && !In_Hall_Table(Negated(op.Rotation))) op.Rotation = Mat3i{};

  int n = 0;
  for (int order = 6; order >= 1; --order)
    for (std::size_t i = 0; i < work.size(); ++i) {
      const int o = Find_Rotation_Order(work[i].Rotation);
      if (o != 0 && std::abs(o) == order) std::swap(work[i], work[n++]);
    }
  if (n == 0 && !add_record({1, 'z', 'z', ""})) {
    return false;
  }
  std::array<int, 7> c{};
  for (int i = 0; i < n; ++i) ++c[std::abs(Find_Rotation_Order(work[i].Rotation))];
  if (c[6] > 0) c[3] = 0;

  // Axis and reference axis of each sorted operator.
  std::vector<const Reference_Rotation*> axes(n, nullptr);
  bool triad_z = false, triad_diagonal = false;
  for (int i = 0; i < n; ++i) {
    const Mat3i& w = work[i].Rotation;
    const int order = Find_Rotation_Order(w);
    const Mat3i proper = order > 0 ? w : Negated(w);
    for (const Reference_Rotation& h : Hall_Rotations)
      if (h.order == std::abs(order) && h.matrix == proper) {
        axes[i] = &h;
        break;
      }
    if (std::abs(order) == 3 && axes[i]) {
      triad_z = triad_z || axes[i]->axis == 'z';
      triad_diagonal = triad_diagonal || axes[i]->axis == '*';
    }
  }
  // On rhombohedral axes (3* without 3 along z) all three face-diagonal twofold axes are
  // recognised; Hall's symbol names only the one after 3*, along a-b (P 3* 2).
  const bool rhombohedral_axes = triad_diagonal && !triad_z;

  for (int i = 0; i < n; ++i) {
    const Symmetry_Operator_Type& op = work[i];
    const int order = Find_Rotation_Order(op.Rotation);
    const int m = std::abs(order);
    if (c[m] == 0) continue;
    Generator g;
    g.order = order;
    if (const Reference_Rotation* h = axes[i]) {
      g.axis = h->axis;
      g.reference = h->reference;
    }
    Vec3i t = Reduce_By_Centring(Twelfths(op.Translation), centrings);
    const int along = g.axis == 'x' ? 0 : g.axis == 'y' ? 1 : g.axis == 'z' ? 2 : -1;
    bool screw = false;
    if ((m == 3 || m == 6) && along >= 0 && t[(along + 1) % 3] == 0 && t[(along + 2) % 3] == 0) {
      const int s = t[along];
      const char digit = m == 3 ? (s == 4   ? '1'
                                   : s == 8 ? '2'
                                            : 0)
                                : (s == 2    ? '1'
                                   : s == 4  ? '2'
                                   : s == 8  ? '4'
                                   : s == 10 ? '5'
                                             : 0);
      if (digit) {
        g.translation = std::string(1, digit);
        screw = true;
      }
    }
    if (!screw) g.translation = Letters_Of(t);

    const bool diagonal = g.axis == '\'' || g.axis == '"';
    bool chosen = n == 1;
    if (!chosen) {
      if (c[6] > 0 && m == 6 && g.axis == 'z') chosen = true;
      else if (c[6] > 0 && m == 2 && diagonal && g.reference == 'z') chosen = true;
      else if (c[4] > 0 && m == 4 && g.axis == 'z') chosen = true;
      else if (c[4] > 0 && m == 3 && g.axis == '*') chosen = true;
      else if (c[4] > 0 && m == 2 && g.axis == 'x') chosen = true;
      else if (c[3] > 0 && c[4] == 0 && m == 3 && (g.axis == 'z' || g.axis == '*')) chosen = true;
      else if (c[3] > 0 && c[4] == 0 && m == 2 &&
               (g.axis == 'z' || g.axis == 'x' || (diagonal && (!rhombohedral_axes || g.reference == 'z'))))
        chosen = true;
      else if (c[2] > 0 && c[3] == 0 && c[4] == 0 && c[6] == 0 && m == 2 && (g.axis == 'z' || g.axis == 'x'))
        chosen = true;
    }
    if (chosen && !add_record(g)) {
      return false;
    }
  }

  // Of the two kinds of face-diagonal twofold axes only one is written.
  auto last_with = [&](char axis) {
    int k = -1;
    for (std::size_t i = 0; i < records.size(); ++i)
      if (records[i].axis == axis) k = static_cast<int>(i);
    return k;
  };
  const int p = last_with('\''), q = last_with('"');
  if (p >= 0 && q >= 0) records.erase(records.begin() + (records[p].reference == 'z' ? q : p));

  // Hall's order: the principal axis first, the inversion and the body diagonal last.
  const std::size_t r = records.size();
  auto abs_order = [&](std::size_t k) { return std::abs(records[k].order); };
  auto closing_rule = [&] {
    if (abs_order(1) > abs_order(0) || (abs_order(1) == abs_order(0) && records[1].axis == 'z'))
      std::swap(records[0], records[1]);
  };
  if (r == 2) {
    closing_rule();
  } else if (r == 3) {
    if (abs_order(0) == 1 || abs_order(0) == 3) std::rotate(records.begin(), records.begin() + 1, records.end());
    if (abs_order(1) == 1 || abs_order(1) == 3) std::swap(records[1], records[2]);
    closing_rule();
  } else if (r == 4) {
    if (abs_order(0) == 1) std::rotate(records.begin(), records.begin() + 1, records.end());
    if (abs_order(1) == 1) std::rotate(records.begin() + 1, records.begin() + 2, records.end());
    if (abs_order(2) == 1) std::swap(records[2], records[3]);
    if (abs_order(0) == 3) std::rotate(records.begin(), records.begin() + 1, records.begin() + 3);
    if (abs_order(1) == 3) std::swap(records[1], records[2]);
    closing_rule();
  }

  text += ' ';
  for (std::size_t i = 0; i < r; ++i) {
    const Generator& g = records[i];
    const int a = std::abs(g.order);
    if (g.order < 0) text += '-';
    text += static_cast<char>('0' + a);
    bool write_axis = false;
    if (a != 1) {
      if (i == 0) write_axis = g.axis != 'z';
      if (i == 1 && a == 2) {
        const int first = abs_order(0);
        write_axis = ((first == 2 || first == 4) && g.axis != 'x') || ((first == 3 || first == 6) && g.axis != '\'');
      }
      if (i == 1 && a != 2) write_axis = true;
      if (i == 2 && a != 3) write_axis = true;
    }
    if (write_axis) text += g.axis;
    text += g.translation;
    text += ' ';
  }
  // -P -2 is written -P 2: a second minus sign goes, but only beside the lattice's; the mirrors
  // of an acentric group (P -2 -2) keep theirs.
  if (text[0] == '-' && std::count(text.begin(), text.end(), '-') > 1) text.erase(text.rfind('-'), 1);
  text = strings::Fit_Text(text, 40);
  return true;
}

// The first entry of each Hall symbol of the table (blanks at its end left out), made again when
// the table's storage changes: its symbols are constant but for a reload.
const std::unordered_map<std::string, int>& First_Entry_Of_Hall_Symbols() {
  static std::unordered_map<std::string, int> first;
  static const void* storage = nullptr;
  static std::size_t size = 0;
  const auto& table = sgtables::Space_Group_Info_Table;
  if (storage != static_cast<const void*>(table.data()) || size != table.size()) {
    first.clear();
    for (std::size_t k = 0; k < table.size(); ++k)
      first.emplace(std::string(strings::Trim_Right(table[k].Hall_Symbol)), static_cast<int>(k));
    storage = table.data();
    size = table.size();
  }
  return first;
}

// Entry (0-based) of the table whose Hall symbol is the text, -1 when none stands: the first
// entry of the symbol, when it is plausible.
int Find_Entry(std::string_view text, int reduced) {
  const auto& index = First_Entry_Of_Hall_Symbols();
  const auto found = index.find(std::string(strings::Trim_Right(text.substr(0, 16))));
  if (found == index.end()) return -1;
  return Plausible(found->second + 1, reduced) ? found->second : -1;
}

// The tabulated Hall symbols with an origin shift, "P 31 2c (0 0 1)": their operators are those
// of the symbol before the shift, moved by the shift v (in twelfths) to t + (I - W) v. The group
// is such an entry when its operators moved back derive the symbol before the shift.
int Find_Shifted_Entry(const Spg_Type& group, const std::vector<Symmetry_Operator_Type>& ops) {
  const auto& table = sgtables::Space_Group_Info_Table;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const std::string_view hall = table[k].Hall_Symbol;
    const std::size_t open = hall.find('(');
    if (open == std::string_view::npos) continue;
    Vec3f v{};
    std::istringstream numbers{std::string(hall.substr(open + 1))};
    if (!(numbers >> v[0] >> v[1] >> v[2])) continue;
    for (float& x : v) x /= -12.0f;
    std::vector<Symmetry_Operator_Type> moved = ops;
    for (auto& op : moved)
      for (int i = 0; i < 3; ++i) {
        float shift = v[i];
        for (int j = 0; j < 3; ++j) shift -= static_cast<float>(op.Rotation[i][j]) * v[j];
        op.Translation[i] += shift;
      }
    Vec3f centre = group.Centre_Coord;
    for (int i = 0; i < 3; ++i) centre[i] += v[i];
    std::string text;
    if (Derive_Hall_Text(group, centre, moved, text) &&
        strings::Equal_Trimmed(text, strings::Trim_Right(hall.substr(0, open))) &&
        Plausible(static_cast<int>(k) + 1, group.Num_Reduced_Ops))
      return static_cast<int>(k);
  }
  return -1;
}

// Whether a translation is a whole number of twelfths (within 1e-4 of a cell edge).
bool On_Twelfths(const Vec3f& t) {
  for (const float x : t)
    if (std::fabs(12.0 * x - std::nearbyint(12.0 * x)) > 1.2e-3) return false;
  return true;
}

// Hall's letters, screws and origin shifts write translations in twelfths: a group with an
// operator (or twice its centre) off that grid, as with its origin at z = 1/16, is no entry of
// the table, whose derived text would round its translations to another group.
bool Hall_Notation_Holds(const Spg_Type& group, const std::vector<Symmetry_Operator_Type>& ops) {
  for (const Symmetry_Operator_Type& op : ops)
    if (!On_Twelfths(op.Translation)) return false;
  const Vec3f& c = group.Centre_Coord;
  return group.Centre_Code != 0 || On_Twelfths(Vec3f{2.0f * c[0], 2.0f * c[1], 2.0f * c[2]});
}

}  // namespace

void Identify_SpaceGroup(Spg_Type& group, std::string* hall_text) {
  const int reduced = std::clamp<int>(group.Num_Reduced_Ops, 0, static_cast<int>(group.Operators.size()));
  const std::vector<Symmetry_Operator_Type> ops(group.Operators.begin(), group.Operators.begin() + reduced);
  std::string text;
  if (!Hall_Notation_Holds(group, ops)) {
    group.HM_Symbol = "Unknown";
    group.Setting_Choice = "Gen.";
    group.Setting_Type = "Non-standard Setting";
    if (hall_text) hall_text->clear();
    return;
  }
  if (!Derive_Hall_Text(group, group.Centre_Coord, ops, text)) {
    Set_Symmetry_Error(" Error in generators");
    return;
  }
  int match = Find_Entry(text, group.Num_Reduced_Ops);
  if (match < 0) match = Find_Shifted_Entry(group, ops);
  const auto& table = sgtables::Space_Group_Info_Table;
  if (text[0] != '-') text = strings::Fit_Text(" " + text, 40);

  if (match >= 0) {
    const auto& entry = table[match];
    group.Group_Number = entry.Group_Number;
    group.HM_Symbol = std::string(strings::Trim_Right(entry.HM_Symbol));
    group.Hall_Symbol = std::string(strings::Trim_Right(entry.Hall_Symbol));
    Get_Laue_Class_Name(entry.Laue_Index, group.Laue_Class);
    Get_Point_Group_Name(entry.Point_Group_Index, group.Point_Group);
    group.Setting_Choice = std::string(strings::Trim_Right(entry.Setting_Choice));
    group.Setting_Type = "Tabulated Setting";
    for (int i = 0; i < 3; ++i) {
      group.Asym_Unit[0][i] = static_cast<float>(entry.Asym_Unit_Box[i]) / 24.0f;
      group.Asym_Unit[1][i] = static_cast<float>(entry.Asym_Unit_Box[i + 3]) / 24.0f;
    }
  } else {
    group.HM_Symbol = "Unknown";
    group.Setting_Choice = "Gen.";
    group.Setting_Type = "Non-standard Setting";
  }
  if (hall_text) *hall_text = std::string(strings::Trim_Right(text));
}

}  // namespace quellix::spacegroups
