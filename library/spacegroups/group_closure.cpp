// Closure of generators in 24ths of the cell edges, modulo the centring lattice.
#include "spacegroups/group_closure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/rotation_classes.h"
#include "system/format_engine.h"

namespace quellix::spacegroups {
namespace {

constexpr Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i Inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
constexpr Mat3i Zero_Matrix{};
constexpr std::string_view Symbol_Letters = "ZPABCIRFZ";
// Largest rotation entry the closure accepts; products of such entries stay far inside int.
constexpr int Max_Closure_Entry = 1000;

int Mod24(int x) {
  const int r = x % Grid_Steps;
  return r < 0 ? r + Grid_Steps : r;
}
Vec3i Mod24(const Vec3i& v) { return {Mod24(v[0]), Mod24(v[1]), Mod24(v[2])}; }
int Key(const Vec3i& v) { return (Mod24(v[0]) * Grid_Steps + Mod24(v[1])) * Grid_Steps + Mod24(v[2]); }

Mat3i Negated(const Mat3i& m) {
  Mat3i r = m;
  for (auto& row : r)
    for (int& x : row) x = -x;
  return r;
}

Mat3i Multiply(const Mat3i& a, const Mat3i& b) {
  Mat3i r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

Grid_Operator Product(const Grid_Operator& a, const Grid_Operator& b) {
  Grid_Operator p;
  p.Rotation = Multiply(a.Rotation, b.Rotation);
  for (int i = 0; i < 3; ++i)
    p.Translation[i] = Mod24(a.Rotation[i][0] * b.Translation[0] + a.Rotation[i][1] * b.Translation[1] +
                             a.Rotation[i][2] * b.Translation[2] + a.Translation[i]);
  return p;
}

// Brings a translation of a conventional lattice to a short representative by taking off the
// centring vector it contains; translations of other lattices stay as they are.
void Reduce_By_Centring(Vec3i& t, int index) {
  constexpr int half = Grid_Steps / 2, third = Grid_Steps / 3;
  int& x = t[0];
  int& y = t[1];
  int& z = t[2];
  switch (index) {
    case 2:
      if (y >= half && z >= half) {
        y %= half;
        z %= half;
      }
      break;
    case 3:
      if (x >= half && z >= half) {
        x %= half;
        z %= half;
      }
      break;
    case 4:
      if (x >= half && y >= half) {
        x %= half;
        y %= half;
      }
      break;
    case 5:
      if (x >= half && y >= half && z >= half) {
        x %= half;
        y %= half;
        z %= half;
      }
      break;
    case 6:
      // Subtracting the vector: a remainder modulo a third would take two thirds off a component
      // of two thirds or more.
      if (x >= 2 * third && y >= third && z >= third) {
        x -= 2 * third;
        y -= third;
        z -= third;
      } else if (x >= third && y >= 2 * third && z >= 2 * third) {
        x -= third;
        y -= 2 * third;
        z -= 2 * third;
      }
      break;
    case 7:
      if (y >= half && z >= half) {
        y %= half;
        z %= half;
      } else if (y >= half && x >= half) {
        x %= half;
        y %= half;
      } else if (y < half && x >= half && z >= half) {
        x %= half;
        z %= half;
      }
      break;
    default: break;
  }
}

enum class Add_Result { Known, Added, Grew, Table_Full, Lattice_Full };

// Rotations with entries -1, 0, 1 (all crystallographic ones in these settings) are found in the
// table through their base-3 code; a stamp per closure marks the codes entered in it.
constexpr int Rotation_Codes = 19683;
struct Rotation_Index {
  std::array<unsigned, Rotation_Codes> stamp{};
  std::array<int, Rotation_Codes> entry{};
  unsigned current = 0;
};
Rotation_Index& Index_Of_Rotations() {
  static Rotation_Index index;
  return index;
}
void New_Closure_Table() {
  Rotation_Index& index = Index_Of_Rotations();
  if (++index.current == 0) {
    index.stamp.fill(0);
    index.current = 1;
  }
}
int Rotation_Code(const Mat3i& r) {
  int code = 0;
  for (const auto& row : r)
    for (int x : row) {
      if (x < -1 || x > 1) return -1;
      code = code * 3 + x + 1;
    }
  return code;
}

// Enters an operator unless an entry with its rotation differs from it by a lattice vector; a
// difference outside the lattice is a new centring.
Add_Result Add_Operator(const Grid_Operator& given, std::span<Grid_Operator> table, int& n, Grid_Lattice& lattice) {
  Grid_Operator p;
  p.Rotation = given.Rotation;
  p.Translation = Mod24(given.Translation);
  Reduce_By_Centring(p.Translation, lattice.Index);
  Rotation_Index& index = Index_Of_Rotations();
  const int code = Rotation_Code(p.Rotation);
  // Powers of a rotation without finite order grow without bound (as Fibonacci numbers for
  // some): past a modest size no group can come of them, and the table counts as full before
  // a product could overflow.
  if (code < 0)
    for (const auto& row : p.Rotation)
      for (int x : row)
        if (x < -Max_Closure_Entry || x > Max_Closure_Entry) return Add_Result::Table_Full;
  int same = -1;
  if (code >= 0) {
    if (index.stamp[code] == index.current) same = index.entry[code];
  } else {
    for (int k = 0; k < n && same < 0; ++k)
      if (table[k].Rotation == p.Rotation) same = k;
  }
  if (same >= 0) {
    const Vec3i& t = table[same].Translation;
    const Vec3i d{p.Translation[0] - t[0], p.Translation[1] - t[1], p.Translation[2] - t[2]};
    if (lattice.Member[Key(d)]) return Add_Result::Known;
    return Extend_Lattice(lattice, Mod24(d)) ? Add_Result::Grew : Add_Result::Lattice_Full;
  }
  if (n >= static_cast<int>(table.size())) return Add_Result::Table_Full;
  if (code >= 0) {
    index.stamp[code] = index.current;
    index.entry[code] = n;
  }
  table[n++] = p;
  return Add_Result::Added;
}

// A right factor s of the closure's products a s, looked up by the rows of a that have entries
// -1, 0 and 1 (a row's base-3 code is 0..26): the code of the row times the rotation of s (-1
// when an entry of that leaves -1..1) and the row times the translation of s, reduced to 0..23.
struct Right_Factor {
  std::array<int, 27> row_times{};
  std::array<int, 27> row_dot_translation{};
};

Right_Factor Factor_Of(const Grid_Operator& s) {
  // The row (a, b, c) of entries -1..1 has the code 9 (a + 1) + 3 (b + 1) + c + 1: the rows are
  // taken in the order of their codes, each product the sum of a b part and the c multiple.
  Right_Factor f;
  const auto& m = s.Rotation;
  const Vec3i& t = s.Translation;
  int r = 0;
  for (int a = -1; a <= 1; ++a)
    for (int b = -1; b <= 1; ++b) {
      const int p0 = a * m[0][0] + b * m[1][0], p1 = a * m[0][1] + b * m[1][1], p2 = a * m[0][2] + b * m[1][2];
      const int pt = a * t[0] + b * t[1];
      for (int c = -1; c <= 1; ++c, ++r) {
        const int x0 = p0 + c * m[2][0], x1 = p1 + c * m[2][1], x2 = p2 + c * m[2][2];
        const bool small = x0 >= -1 && x0 <= 1 && x1 >= -1 && x1 <= 1 && x2 >= -1 && x2 <= 1;
        f.row_times[r] = small ? 9 * (x0 + 1) + 3 * (x1 + 1) + x2 + 1 : -1;
        f.row_dot_translation[r] = Mod24(pt + c * t[2]);
      }
    }
  return f;
}

// The base-3 codes of the rows of a rotation, -1 for a row with another entry.
std::array<int, 3> Row_Codes(const Mat3i& r) {
  std::array<int, 3> codes{};
  for (int i = 0; i < 3; ++i) {
    const auto& row = r[i];
    const bool small = row[0] >= -1 && row[0] <= 1 && row[1] >= -1 && row[1] <= 1 && row[2] >= -1 && row[2] <= 1;
    codes[i] = small ? 9 * (row[0] + 1) + 3 * (row[1] + 1) + row[2] + 1 : -1;
  }
  return codes;
}

// Whether the product a s is an operator of the table already, found without making the whole
// product: its rotation is one the table holds (base-3 code stamped) and its translation, reduced
// as Add_Operator reduces it, differs from that entry's by a lattice vector. False means only
// that Add_Operator has to take the product. `rows` are the row codes of a.
bool Known_Product(const Grid_Operator& a, const std::array<int, 3>& rows, const Right_Factor& s,
                   std::span<const Grid_Operator> table, const Grid_Lattice& lattice) {
  if (rows[0] < 0 || rows[1] < 0 || rows[2] < 0) return false;
  const int c0 = s.row_times[rows[0]], c1 = s.row_times[rows[1]], c2 = s.row_times[rows[2]];
  if (c0 < 0 || c1 < 0 || c2 < 0) return false;
  const int code = 729 * c0 + 27 * c1 + c2;
  const Rotation_Index& index = Index_Of_Rotations();
  if (index.stamp[code] != index.current) return false;
  Vec3i t;
  // Both terms lie on the grid (0..23): the sum wraps once at most, and so does the difference of
  // two reduced translations.
  for (int i = 0; i < 3; ++i) {
    t[i] = s.row_dot_translation[rows[i]] + a.Translation[i];
    if (t[i] >= Grid_Steps) t[i] -= Grid_Steps;
  }
  Reduce_By_Centring(t, lattice.Index);
  const Vec3i& u = table[index.entry[code]].Translation;
  int key = 0;
  for (int i = 0; i < 3; ++i) {
    const int d = t[i] - u[i];
    key = key * Grid_Steps + (d < 0 ? d + Grid_Steps : d);
  }
  return lattice.Member[key];
}

// Number of further powers of a generator that can be new, by its rotation order.
// Whether some power of an integer matrix, up to the sixth, is the identity: the rotation part of
// every operation of a crystal (orders 1, 2, 3, 4 and 6), and of no shear.
bool Has_Finite_Order(const Mat3i& rotation) {
  Mat3i power = rotation;
  for (int k = 1; k <= 6; ++k) {
    if (power == Identity) return true;
    Mat3i next{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int m = 0; m < 3; ++m) next[i][j] += power[i][m] * rotation[m][j];
    power = next;
  }
  return false;
}

int Powers_Of(const Mat3i& rotation) {
  switch (Find_Rotation_Order(rotation)) {
    case 2:
    case -1:
    case -2: return 1;
    case 3: return 2;
    case 4:
    case -4: return 3;
    case 6:
    case -3:
    case -6: return 5;
    default: return 0;
  }
}

// Whether a conventional lattice (its few vectors) is the lattice: as many vectors, each a member.
bool Is_Lattice(const Grid_Lattice& conventional, const Grid_Lattice& lattice) {
  if (conventional.Count != lattice.Count) return false;
  for (int k = 0; k < conventional.Count; ++k)
    if (!lattice.Member[Key(conventional.Vectors[k])]) return false;
  return true;
}

// The conventional letter index whose centring set the lattice equals, else 8 (Z).
int Recognise_Lattice(const Grid_Lattice& lattice) {
  thread_local Grid_Lattice ref;
  for (int index = 1; index <= 7; ++index) {
    Set_Conventional_Lattice(ref, index);
    if (Is_Lattice(ref, lattice)) return index;
  }
  return 8;
}

}  // namespace

Vec3i To_Grid_Steps(const Vec3f& t) {
  constexpr float steps = static_cast<float>(Grid_Steps);
  return {static_cast<int>(std::lround(steps * t[0])), static_cast<int>(std::lround(steps * t[1])),
          static_cast<int>(std::lround(steps * t[2]))};
}

void Set_Conventional_Lattice(Grid_Lattice& lattice, int index) {
  constexpr int h = Grid_Steps / 2, t = Grid_Steps / 3;
  static constexpr Vec3i A{0, h, h}, B{h, 0, h}, C{h, h, 0}, I{h, h, h}, R1{2 * t, t, t}, R2{t, 2 * t, 2 * t};
  lattice.Index = index;
  // The table's set bits are those of the vectors: clearing them is cheaper than the whole table.
  for (int k = 0; k < lattice.Count; ++k) lattice.Member.reset(Key(lattice.Vectors[k]));
  lattice.Count = 1;
  lattice.Vectors[0] = {0, 0, 0};
  lattice.Member.set(0);
  auto put = [&](const Vec3i& v) {
    lattice.Vectors[lattice.Count++] = v;
    lattice.Member.set(Key(v));
  };
  switch (index) {
    case 2: put(A); break;
    case 3: put(B); break;
    case 4: put(C); break;
    case 5: put(I); break;
    case 6:
      put(R1);
      put(R2);
      break;
    case 7:
      put(A);
      put(B);
      put(C);
      break;
    default: break;
  }
}

bool Extend_Lattice(Grid_Lattice& lattice, const Vec3i& translation) {
  if (lattice.Member[Key(translation)]) return true;
  // The lattice is a group, so the enlarged one is every old vector plus a multiple of the new.
  const int old_count = lattice.Count;
  for (int k = 1; k < Grid_Steps; ++k) {
    for (int u = 0; u < old_count; ++u) {
      const Vec3i& v = lattice.Vectors[u];
      const Vec3i w = Mod24(Vec3i{v[0] + k * translation[0], v[1] + k * translation[1], v[2] + k * translation[2]});
      const std::size_t key = Key(w);
      if (lattice.Member[key]) continue;
      if (lattice.Count >= Max_Centring_Vectors) return false;
      lattice.Member.set(key);
      lattice.Vectors[lattice.Count++] = w;
    }
  }
  lattice.Index = Recognise_Lattice(lattice);
  return true;
}

bool Close_Operator_Table(std::span<const Grid_Operator> generators, std::span<const Grid_Operator> extra,
                          Grid_Lattice& lattice, std::span<Grid_Operator> table, int& n, bool count_in_message) {
  auto fail = [&](Add_Result r, bool products) {
    if (r == Add_Result::Lattice_Full) {
      Set_Symmetry_Error(Too_Many_Centrings_Message);
    } else if (!products) {
      Set_Symmetry_Error(" Dimension of Table exceeded (I)");
    } else if (count_in_message) {
      // Operators of finite order whose products are not (two rotations of no common lattice).
      Set_Symmetry_Error(" Dimension of Table exceeded (II): " + system::Write_Format("(I5)", n + 1) +
                         ": the products of the operators hold more rotations than any space group");
    } else {
      Set_Symmetry_Error(" Dimension of Table exceeded (II)");
    }
    return false;
  };
  // The factors of the products, looked up.
  thread_local std::vector<Right_Factor> factors;
  factors.clear();
  for (const Grid_Operator& e : generators) factors.push_back(Factor_Of(e));
  for (const Grid_Operator& e : extra) factors.push_back(Factor_Of(e));
restart:
  New_Closure_Table();
  n = 0;
  Add_Operator(Grid_Operator{Identity, {0, 0, 0}}, table, n, lattice);
  for (const Grid_Operator& e : generators) {
    const Add_Result r = Add_Operator(e, table, n, lattice);
    if (r == Add_Result::Grew) goto restart;
    if (r == Add_Result::Table_Full || r == Add_Result::Lattice_Full) return fail(r, false);
  }
  for (const Grid_Operator& e : generators) {
    Grid_Operator p{Identity, {0, 0, 0}};
    const int powers = Powers_Of(e.Rotation);
    for (int k = 0; k < powers; ++k) {
      p = Product(p, e);
      const Add_Result r = Add_Operator(p, table, n, lattice);
      if (r == Add_Result::Grew) goto restart;
      if (r == Add_Result::Table_Full || r == Add_Result::Lattice_Full) return fail(r, false);
    }
  }
  // Every element is a word in the generators: closing the table under multiplication on the
  // right by each generator reaches them all.
  for (int i = 0; i < n; ++i) {
    const std::array<int, 3> rows = Row_Codes(table[i].Rotation);
    for (int pass = 0; pass < 2; ++pass) {
      const auto& list = pass == 0 ? generators : extra;
      for (std::size_t k = 0; k < list.size(); ++k) {
        const Grid_Operator& s = list[k];
        if (Known_Product(table[i], rows, factors[pass == 0 ? k : generators.size() + k], table, lattice)) continue;
        const Add_Result r = Add_Operator(Product(table[i], s), table, n, lattice);
        if (r == Add_Result::Grew) goto restart;
        if (r == Add_Result::Table_Full || r == Add_Result::Lattice_Full) return fail(r, true);
      }
    }
  }
  // The rotations carry each centring vector to another one (R c is the translation of (R, t)
  // (1, c) (R, t)^-1): a lattice the axes do not keep ("B 3c") grows to one they keep.
  for (int i = 0; i < n; ++i) {
    const Mat3i& r = table[i].Rotation;
    if (r == Identity || r == Inversion) continue;
    for (int u = 1; u < lattice.Count; ++u) {
      const Vec3i& c = lattice.Vectors[u];
      const Vec3i w = Mod24(Vec3i{r[0][0] * c[0] + r[0][1] * c[1] + r[0][2] * c[2],
                                  r[1][0] * c[0] + r[1][1] * c[1] + r[1][2] * c[2],
                                  r[2][0] * c[0] + r[2][1] * c[1] + r[2][2] * c[2]});
      if (lattice.Member[Key(w)]) continue;
      if (!Extend_Lattice(lattice, w)) return fail(Add_Result::Lattice_Full, true);
      goto restart;
    }
  }
  return true;
}

int Split_Proper_Half(std::span<Grid_Operator> table, int n, bool& has_inversion, Vec3i& inversion) {
  has_inversion = false;
  inversion = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    if (table[k].Rotation == Inversion) {
      has_inversion = true;
      inversion = table[k].Translation;
      break;
    }
  }
  if (!has_inversion) return n;
  auto proper_end = std::stable_partition(table.begin(), table.begin() + n, [](const Grid_Operator& op) {
    return math3d::Determinant_Int3(op.Rotation) > 0;
  });
  return static_cast<int>(proper_end - table.begin());
}

namespace {

bool Removed(std::span<const Mat3i> rotations, int k) { return rotations[k] == Zero_Matrix; }

void Remove_Operator(std::span<Mat3i> rotations, std::span<Vec3f> translations, int k) {
  rotations[k] = Zero_Matrix;
  translations[k] = {0.0f, 0.0f, 0.0f};
}

// Pairs of the first g operators with one rotation (or opposite rotations): keeps one, and the
// pure translation or the inversion that their quotient is.
void Replace_Pairs_By_Quotients(std::span<Mat3i> rotations, std::span<Vec3f> translations, int g) {
  // Rotations of -1, 0 and 1 are compared by their base-3 codes, that of -R being the largest
  // code less R's; others (code -1) entry by entry.
  constexpr int Opposite_Sum = Rotation_Codes - 1;
  thread_local std::vector<int> codes;
  codes.resize(std::max(g, 0));
  for (int k = 0; k < g; ++k) codes[k] = Rotation_Code(rotations[k]);
  for (int i = 0; i < g; ++i) {
    if (Removed(rotations, i) || rotations[i] == Identity || rotations[i] == Inversion) continue;
    // An operator kept so far keeps its translation: only those paired with it are replaced.
    const Mat3i opposite = Negated(rotations[i]);
    const Vec3i a = To_Grid_Steps(translations[i]);
    const int code = codes[i];
    for (int j = i + 1; j < g; ++j) {
      bool same = false;
      if (code >= 0 && codes[j] >= 0) {
        same = codes[j] == code;
        if (!same && codes[j] != Opposite_Sum - code) continue;
      } else {
        same = rotations[j] == rotations[i];
        if (!same && rotations[j] != opposite) continue;
      }
      // The rotation of a pair is neither zero, nor the identity, nor the inversion.
      const Vec3i b = To_Grid_Steps(translations[j]);
      // (R, b)(R, a)^-1 = (I, b - a); (-R, b)(R, a)^-1 = (-I, a + b).
      const Vec3i s = same ? Mod24(Vec3i{b[0] - a[0], b[1] - a[1], b[2] - a[2]})
                           : Mod24(Vec3i{a[0] + b[0], a[1] + b[1], a[2] + b[2]});
      if (same && s == Vec3i{0, 0, 0}) {
        Remove_Operator(rotations, translations, j);
        codes[j] = Rotation_Code(Zero_Matrix);
        continue;
      }
      rotations[j] = same ? Identity : Inversion;
      codes[j] = Rotation_Code(rotations[j]);
      translations[j] = {static_cast<float>(s[0]) / 24.0f, static_cast<float>(s[1]) / 24.0f,
                         static_cast<float>(s[2]) / 24.0f};
    }
  }
}

// The lattice letters the centring vectors name; z for an unconventional lattice.
struct Centring_Flags {
  bool a = false, b = false, c = false, i = false, r = false, f = false, z = false;
  void Clear_Letters() { a = b = c = i = r = f = false; }
};

// The pure translations among the first g operators, taken out of the lists: the centring
// vectors (a whole-cell translation is none) in `collected`, and the letters they name. False
// after setting the error when there are more than the lattice holds.
bool Collect_Centrings(std::span<Mat3i> rotations, std::span<Vec3f> translations, int g, std::span<Vec3f> collected,
                       int& n_centrings, Centring_Flags& flags) {
  constexpr int h = Grid_Steps / 2, t = Grid_Steps / 3;
  static constexpr Vec3i Reference[6] = {{0, h, h}, {h, 0, h}, {h, h, 0}, {h, h, h}, {2 * t, t, t}, {t, 2 * t, 2 * t}};
  n_centrings = 0;
  for (int k = 0; k < g; ++k) {
    if (rotations[k] != Identity) continue;
    const Vec3i tw = To_Grid_Steps(translations[k]);
    if (Mod24(tw) != Vec3i{0, 0, 0}) {
      if (n_centrings >= Max_Centring_Vectors - 1) {
        Set_Symmetry_Error(Too_Many_Centrings_Message);
        return false;
      }
      int match = -1;
      for (int r = 0; r < 6 && match < 0; ++r)
        if (tw == Reference[r]) match = r;
      switch (match) {
        case 0: flags.a = true; break;
        case 1: flags.b = true; break;
        case 2: flags.c = true; break;
        case 3: flags.i = true; break;
        case 4:
        case 5: flags.r = true; break;
        default: flags.z = true; break;
      }
      collected[n_centrings++] = translations[k];
    }
    Remove_Operator(rotations, translations, k);
  }
  if ((flags.a ? 1 : 0) + (flags.b ? 1 : 0) + (flags.c ? 1 : 0) >= 2) {
    flags.f = true;
    flags.a = flags.b = flags.c = flags.i = false;
  }
  if (flags.r && (flags.f || flags.i || flags.a || flags.b || flags.c)) flags.z = true;
  if (flags.z) flags.Clear_Letters();
  return true;
}

// The translations given may generate more than the letter their flags name (I with an A vector
// holds (1/2,0,0) as well): then the lattice is unconventional. False after setting the error
// when they span more vectors than a lattice holds.
bool Check_Spanned_Lattice(std::span<const Vec3f> collected, int n_centrings, Centring_Flags& flags) {
  Grid_Lattice& spanned = *[] {
    static Grid_Lattice l;
    return &l;
  }();
  Set_Conventional_Lattice(spanned, 1);
  bool fits = true;
  for (int k = 0; k < n_centrings && fits; ++k) fits = Extend_Lattice(spanned, Mod24(To_Grid_Steps(collected[k])));
  if (!fits) {
    Set_Symmetry_Error(Too_Many_Centrings_Message);
    return false;
  }
  if (!flags.z) {
    const int named = flags.f ? 7 : flags.r ? 6 : flags.i ? 5 : flags.c ? 4 : flags.b ? 3 : flags.a ? 2 : 1;
    thread_local Grid_Lattice conventional;
    Set_Conventional_Lattice(conventional, named);
    if (!Is_Lattice(conventional, spanned)) {
      flags.z = true;
      flags.Clear_Letters();
    }
  }
  return true;
}

// Sets the closure's lattice from the flags: a conventional one by its letter, or Z spanned by
// the centring vectors (which the symbol's deduction may reorder). Returns the letter, ' ' after
// setting the error.
char Set_Lattice_Of_Flags(const Centring_Flags& flags, std::span<Vec3f> collected, int& n_centrings,
                          Grid_Lattice& lattice, int& lattice_index) {
  char letter = ' ';
  if (flags.z) {
    lattice_index = 8;
    Deduce_Lattice_Symbol(n_centrings, collected, letter);
    if (Symmetry_Error_Flag) return ' ';
    Set_Conventional_Lattice(lattice, 1);
    for (int k = 0; k < n_centrings; ++k) {
      if (!Extend_Lattice(lattice, Mod24(To_Grid_Steps(collected[k])))) {
        Set_Symmetry_Error(Too_Many_Centrings_Message);
        return ' ';
      }
    }
    lattice.Index = 8;
  } else {
    lattice_index = flags.f ? 7 : flags.r ? 6 : flags.i ? 5 : flags.c ? 4 : flags.b ? 3 : flags.a ? 2 : 1;
    letter = Symbol_Letters[lattice_index];
    Set_Conventional_Lattice(lattice, lattice_index);
  }
  if (letter == ' ') Set_Symmetry_Error(" Lattice Type couldn't be determined");
  return letter;
}

// The inversions among the first g operators, taken out of the lists into `inversions`: they
// give the centre and still take part in the closure. Returns how many.
// An inversion equal to one taken before adds no product to the closure and is not kept again.
int Collect_Inversions(std::span<Mat3i> rotations, std::span<Vec3f> translations, int g,
                       std::span<Grid_Operator> inversions, int& centre_code, Vec3f& centre) {
  int n_inversions = 0;
  for (int k = 0; k < g; ++k) {
    if (rotations[k] != Inversion) continue;
    const Vec3i tw = To_Grid_Steps(translations[k]);
    if (tw == Vec3i{0, 0, 0}) {
      centre_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    } else if (centre_code != 2) {
      centre_code = 0;
      centre = {0.5f * translations[k][0], 0.5f * translations[k][1], 0.5f * translations[k][2]};
    }
    const Vec3i t = Mod24(tw);
    const auto end = inversions.begin() + n_inversions;
    if (std::find_if(inversions.begin(), end, [&](const Grid_Operator& i) { return i.Translation == t; }) == end)
      inversions[n_inversions++] = Grid_Operator{Inversion, t};
    Remove_Operator(rotations, translations, k);
  }
  return n_inversions;
}

// Moves the operators still in the first g places to the front; returns how many.
int Compact_Operators(std::span<Mat3i> rotations, std::span<Vec3f> translations, int g) {
  int kept = 0;
  for (int k = 0; k < g; ++k) {
    if (Removed(rotations, k)) continue;
    rotations[kept] = rotations[k];
    translations[kept] = translations[k];
    ++kept;
  }
  return kept;
}

// The lattice's centring vectors as this routine reports them (conventional ones in their
// order, F as A, B, C).
int Lattice_Centrings(const Grid_Lattice& lattice, std::span<Vec3f> collected) {
  for (int k = 1; k < lattice.Count; ++k) {
    const Vec3i& v = lattice.Vectors[k];
    collected[k - 1] = {static_cast<float>(v[0]) / 24.0f, static_cast<float>(v[1]) / 24.0f,
                        static_cast<float>(v[2]) / 24.0f};
  }
  return lattice.Count - 1;
}

// Sets the current lattice, keeping an error set before.
void Make_Centring_Vectors_Keeping_Error(const std::string& lattice_letter, std::span<const Vec3f> centrings) {
  const bool error_before = Symmetry_Error_Flag;
  const std::string message_before = Symmetry_Error_Text;
  Make_Centring_Vectors(lattice_letter, static_cast<int>(centrings.size()), centrings);
  if (error_before) Set_Symmetry_Error(message_before);
}

}  // namespace

void Generate_Group_From_Generators(int& crystal_system, int& centre_code, int& lattice_index, int& count,
                                    std::span<Mat3i> rotations, std::span<Vec3f> translations,
                                    std::string& lattice_symbol, Vec3f& centre, int& generator_count,
                                    std::string& lattice_letter, int* centring_count,
                                    std::vector<Vec3f>* centring_vectors) {
  crystal_system = 0;
  centre_code = 1;
  lattice_index = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  lattice_letter.clear();
  if (centring_vectors != nullptr) centring_vectors->clear();
  Current_Num_Centrings = 0;
  Current_Centring_Vectors.fill(Vec3f{0.0f, 0.0f, 0.0f});

  const int capacity = static_cast<int>(std::min(rotations.size(), translations.size()));
  int g = std::clamp(count, 0, capacity);
  // A rotation part of no finite order (a shear, x+y,y,z) is no operation of a crystal: its
  // powers are all distinct, and the closure would only say that its table overflowed.
  for (int k = 0; k < g; ++k)
    if (!Has_Finite_Order(rotations[k])) {
      Set_Symmetry_Error(" The operator " + Format_Operator_Text(rotations[k], translations[k]) +
                         " is no crystallographic operation: no power of its rotation part is the identity");
      return;
    }
  Replace_Pairs_By_Quotients(rotations, translations, g);

  // Pure translations make the lattice.
  static std::array<Vec3f, Max_Centring_Vectors> collected;
  int n_centrings = 0;
  Centring_Flags flags;
  if (!Collect_Centrings(rotations, translations, g, collected, n_centrings, flags)) return;
  if (!Check_Spanned_Lattice(collected, n_centrings, flags)) return;
  Grid_Lattice& lattice = *[] {
    static Grid_Lattice l;
    return &l;
  }();
  char letter = Set_Lattice_Of_Flags(flags, collected, n_centrings, lattice, lattice_index);
  if (letter == ' ') return;
  lattice_letter = std::string(1, letter);

  static std::array<Grid_Operator, Max_Work_Operators> inversions;
  const int n_inversions = Collect_Inversions(rotations, translations, g, inversions, centre_code, centre);
  g = Compact_Operators(rotations, translations, g);
  generator_count = g;

  static std::array<Grid_Operator, Max_Work_Operators> generators;
  for (int k = 0; k < g; ++k) generators[k] = Grid_Operator{rotations[k], Mod24(To_Grid_Steps(translations[k]))};

  static std::array<Grid_Operator, Max_Closure_Operators> table;
  int n = 0;
  const int count_before = lattice.Count;
  const bool closed =
      Close_Operator_Table(std::span<const Grid_Operator>(generators.data(), g),
                           std::span<const Grid_Operator>(inversions.data(), n_inversions), lattice, table, n, true);
  // The current lattice: the letter found, or the larger lattice the products revealed.
  const bool grew = lattice.Count != count_before;
  if (grew) {
    lattice_index = lattice.Index;
    letter = Symbol_Letters[lattice_index];
    lattice_letter = std::string(1, letter);
  }
  // The closure's lattice is exact: a list that lacks any of its vectors is replaced by it.
  if (grew || lattice_index != 8 || n_centrings != lattice.Count - 1)
    n_centrings = Lattice_Centrings(lattice, collected);
  if (centring_count != nullptr && centring_vectors != nullptr) {
    *centring_count = n_centrings;
    centring_vectors->assign(collected.begin(), collected.begin() + n_centrings);
  }
  Make_Centring_Vectors_Keeping_Error(lattice_letter, std::span<const Vec3f>(collected.data(), n_centrings));
  if (!closed || Symmetry_Error_Flag) return;

  bool has_inversion = false;
  Vec3i inversion{};
  const int reduced = Split_Proper_Half(table, n, has_inversion, inversion);
  if (reduced > capacity) {
    Set_Symmetry_Error(" Too many operators for the operator list");
    return;
  }
  const int written = std::min(n, capacity);
  for (int k = 0; k < written; ++k) {
    rotations[k] = table[k].Rotation;
    const Vec3i& t = table[k].Translation;
    translations[k] = {static_cast<float>(t[0]) / 24.0f, static_cast<float>(t[1]) / 24.0f,
                       static_cast<float>(t[2]) / 24.0f};
  }
  count = reduced;
  if (has_inversion) {
    if (lattice.Member[Key(inversion)]) {
      centre_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    } else if (centre_code == 1) {
      centre_code = 0;
      centre = {static_cast<float>(inversion[0]) / 48.0f, static_cast<float>(inversion[1]) / 48.0f,
                static_cast<float>(inversion[2]) / 48.0f};
    }
  }

  char family = ' ';
  Deduce_Crystal_System(count, rotations.first(count), crystal_system, family);
  lattice_symbol = std::string{family, Symbol_Letters[lattice_index]};
}

}  // namespace quellix::spacegroups
