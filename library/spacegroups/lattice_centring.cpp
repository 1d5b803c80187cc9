// Lattice centring vectors, lattice letters, crystal systems and the lattice of operator lists.
#include "spacegroups/lattice_centring.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/rotation_classes.h"
#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {
namespace {

constexpr std::string_view Lattice_Letters = "PABCIRFZ";
constexpr float Third = 1.0f / 3.0f;
constexpr float Two_Thirds = 2.0f / 3.0f;

// The six conventional non-zero centrings in twelfths: A, B, C, I and the two R vectors.
constexpr Vec3i Twelfths_Centrings[6] = {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}};

// Tolerances of the centring-list cleaning: a vector whose components add up to less than
// Zero_Tolerance is none, and a component above Keep_Limit is a whole cell, none either.
constexpr float Zero_Tolerance = 0.0006f;
constexpr float Keep_Limit = 0.9994f;

constexpr std::string_view Too_Many_Centrings = Too_Many_Centrings_Message;

float Abs_Sum(const Vec3f& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

bool Near(const Vec3f& a, const Vec3f& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < Zero_Tolerance;
}

// Flags of the conventional centrings met: A, B, C, I, R.
struct Centring_Flags {
  bool a = false, b = false, c = false, i = false, r = false;
};

// Position 0..5 of the twelfths vector in the conventional list, -1 when it is none of them.
int Match_Twelfths(const Vec3i& n) {
  for (int k = 0; k < 6; ++k)
    if (n == Twelfths_Centrings[k]) return k;
  return -1;
}

void Raise_Flag(Centring_Flags& f, int k) {
  switch (k) {
    case 0: f.a = true; break;
    case 1: f.b = true; break;
    case 2: f.c = true; break;
    case 3: f.i = true; break;
    default: f.r = true; break;
  }
}

// The letter of a set of conventional flags: two face centrings make F; later flags overwrite
// earlier ones in the order A, B, C, I, R, F.
char Letter_From_Flags(Centring_Flags f) {
  const bool face = (f.a && (f.b || f.c)) || (f.b && f.c && !f.a);
  if (face) f.a = f.b = f.c = f.i = false;
  char letter = 'P';
  if (f.a) letter = 'A';
  if (f.b) letter = 'B';
  if (f.c) letter = 'C';
  if (f.i) letter = 'I';
  if (f.r) letter = 'R';
  if (face) letter = 'F';
  return letter;
}

int Lattice_Index_Of(char letter) {
  const auto p = Lattice_Letters.find(letter);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Largest over the components of nint(1/component); a near-zero component gives 0.
int Closure_Bound(const Vec3f& v) {
  int m = 0;
  bool first = true;
  for (float x : v) {
    const int k = std::fabs(x) <= Zero_Tolerance ? 0 : static_cast<int>(std::lround(1.0f / x));
    m = first ? k : std::max(m, k);
    first = false;
  }
  return m;
}

void Write_Conventional(char letter) {
  auto& v = Current_Centring_Vectors;
  switch (letter) {
    case 'A':
      v[1] = {0.0f, 0.5f, 0.5f};
      Current_Num_Centrings = 2;
      break;
    case 'B':
      v[1] = {0.5f, 0.0f, 0.5f};
      Current_Num_Centrings = 2;
      break;
    case 'C':
      v[1] = {0.5f, 0.5f, 0.0f};
      Current_Num_Centrings = 2;
      break;
    case 'I':
      v[1] = {0.5f, 0.5f, 0.5f};
      Current_Num_Centrings = 2;
      break;
    case 'R':
      v[1] = {Two_Thirds, Third, Third};
      v[2] = {Third, Two_Thirds, Two_Thirds};
      Current_Num_Centrings = 3;
      break;
    case 'F':
      v[1] = {0.5f, 0.5f, 0.0f};
      v[2] = {0.5f, 0.0f, 0.5f};
      v[3] = {0.0f, 0.5f, 0.5f};
      Current_Num_Centrings = 4;
      break;
    default: Current_Num_Centrings = 1; break;
  }
}

void Make_Centring(std::string_view lattice, bool with_vectors, int count, std::span<const Vec3f> vectors) {
  Reset_Error_Symmetry();
  char found = ' ';
  for (char ch : lattice) {
    if (ch != ' ' && ch != '-') {
      found = ch;
      break;
    }
  }
  Current_Num_Centrings = 1;
  Current_Centring_Vectors[0] = {0.0f, 0.0f, 0.0f};
  const char upper = (found >= 'a' && found <= 'z') ? static_cast<char>(found - 'a' + 'A') : found;
  if (upper != ' ' && upper != 'Z' && upper != 'X' && Lattice_Letters.find(upper) != std::string_view::npos) {
    Current_Lattice_Letter = upper;
    Current_Lattice_Index = Lattice_Index_Of(upper);
    Write_Conventional(upper);
    return;
  }
  if (upper == 'Z' || upper == 'X') {
    if (!with_vectors) {
      Current_Lattice_Letter = found;
      Set_Symmetry_Error("Unconventional Lattice Symbol Z needs centring vectors");
      return;
    }
    const int given = std::max(count, 0);
    if (given + 1 > Max_Centring_Vectors || given > static_cast<int>(vectors.size())) {
      Current_Lattice_Letter = found;
      Set_Symmetry_Error(given + 1 > Max_Centring_Vectors ? Too_Many_Centrings
                                                          : " Fewer centring vectors given than counted");
      return;
    }
    Current_Lattice_Letter = 'Z';
    Current_Lattice_Index = 8;
    Current_Num_Centrings = given + 1;
    for (int k = 0; k < given; ++k) Current_Centring_Vectors[k + 1] = vectors[k];
    return;
  }
  Current_Lattice_Letter = found;
  Set_Symmetry_Error(std::string("Wrong Lattice Symbol ") + found);
}

// Whether every component lies within Grid_Tolerance of a 24th: the translations of every
// space-group operator in a setting with a rational origin do.
constexpr float Grid_Tolerance = 0.0005f;
constexpr int Grid = 24;
bool On_The_Grid(std::span<const Vec3f> vectors) {
  for (const Vec3f& v : vectors)
    for (float x : v)
      if (!(std::fabs(x * Grid - std::nearbyint(x * Grid)) <= Grid * Grid_Tolerance)) return false;
  return true;
}

// The closure's passes over all pairs i <= j, each adding k vi + l vj for k up to m(vi) and l up
// to m(vj) until a pass adds nothing; `m`, `combine` and `known` work on the caller's vectors.
// False when the closure outgrows the list.
template <class Vector, class Bound, class Combine, class Known>
bool Close_By_Passes(int& count, std::span<Vector> vectors, Bound m, Combine combine, Known known) {
  const int capacity = static_cast<int>(vectors.size());
  for (bool added = true; added;) {
    added = false;
    const int n0 = count;
    for (int i = 0; i < n0; ++i) {
      for (int j = i; j < n0; ++j) {
        const int mi = m(vectors[i]);
        const int mj = m(vectors[j]);
        if (mi < 0 || mj < 0) continue;
        for (int k = 0; k <= mi; ++k) {
          for (int l = 0; l <= mj; ++l) {
            Vector w;
            if (!combine(k, vectors[i], l, vectors[j], w) || known(w, count)) continue;
            if (count >= capacity || count + 1 >= Max_Centring_Vectors) return false;
            vectors[count++] = w;
            added = true;
          }
        }
      }
    }
  }
  return true;
}

// The closure under addition modulo one, exact on the grid of 24ths: every sum is kept, and the
// vectors come back as k/24 in float. Vectors that fall on one step (or on zero) there are one.
bool Close_On_The_Grid(int& count, std::span<Vec3f> vectors) {
  static std::array<Vec3i, Max_Centring_Vectors> steps;
  const int capacity = std::min(static_cast<int>(vectors.size()), Max_Centring_Vectors);
  if (count > capacity) return false;
  const int given = count;
  count = 0;
  for (int i = 0; i < given; ++i) {
    Vec3i v;
    for (int c = 0; c < 3; ++c) v[c] = ((static_cast<int>(std::nearbyint(vectors[i][c] * Grid)) % Grid) + Grid) % Grid;
    if (v != Vec3i{0, 0, 0} && std::find(steps.begin(), steps.begin() + count, v) == steps.begin() + count)
      steps[count++] = v;
  }
  // nint(1/component) of the reduced vector, a zero component contributing 0.
  const auto bound = [](const Vec3i& v) {
    int m = 0;
    for (int s : v)
      if (s != 0) m = std::max(m, (2 * Grid + s) / (2 * s));
    return m;
  };
  const auto combine = [](int k, const Vec3i& a, int l, const Vec3i& b, Vec3i& w) {
    for (int c = 0; c < 3; ++c) w[c] = (k * a[c] + l * b[c]) % Grid;
    return w != Vec3i{0, 0, 0};
  };
  const auto known = [&](const Vec3i& w, int n) {
    return std::find(steps.begin(), steps.begin() + n, w) != steps.begin() + n;
  };
  const bool closed = Close_By_Passes(count, std::span<Vec3i>(steps.data(), capacity), bound, combine, known);
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < 3; ++c) vectors[i][c] = static_cast<float>(steps[i][c]) / static_cast<float>(Grid);
  return closed;
}

// The same closure in floats for vectors off the grid: a component within the tolerance of a
// whole cell is none.
bool Close_In_Floats(int& count, std::span<Vec3f> vectors) {
  const auto combine = [](int k, const Vec3f& a, int l, const Vec3f& b, Vec3f& w) {
    for (int c = 0; c < 3; ++c) w[c] = static_cast<float>(k) * a[c] + static_cast<float>(l) * b[c];
    w = math::Reduce_Vector_Modulo_One(w);
    for (float& x : w)
      if (x > Keep_Limit) x = 0.0f;
    return Abs_Sum(w) >= Zero_Tolerance;
  };
  const auto known = [&](const Vec3f& w, int n) {
    for (int q = 0; q < n; ++q)
      if (Near(vectors[q], w)) return true;
    return false;
  };
  return Close_By_Passes(count, vectors, Closure_Bound, combine, known);
}

}  // namespace

Vec3i To_Twelfths(const Vec3f& t) {
  return {static_cast<int>(std::lround(12.0f * t[0])), static_cast<int>(std::lround(12.0f * t[1])),
          static_cast<int>(std::lround(12.0f * t[2]))};
}

void Make_Centring_Vectors(std::string_view lattice) { Make_Centring(lattice, false, 0, {}); }

void Make_Centring_Vectors(std::string_view lattice, int count, std::span<const Vec3f> vectors) {
  Make_Centring(lattice, true, count, vectors);
}

void Deduce_Lattice_Symbol(int& count, std::span<Vec3f> vectors, char& letter) {
  letter = 'P';
  const int capacity = static_cast<int>(vectors.size());
  count = std::clamp(count, 0, capacity);
  if (count == 0) return;

  // Centrings are translations modulo whole cells: reduced first, so that (0,-1/2,1/2) and
  // (0,1/2,1/2) are one vector and (1,0,0) is none.
  for (int i = 0; i < count; ++i) {
    vectors[i] = math::Reduce_Vector_Modulo_One(vectors[i]);
    for (float& x : vectors[i])
      if (x > Keep_Limit) x = 0.0f;
  }
  // Duplicates out, then zero vectors out, keeping the order.
  for (int i = 0; i + 1 < count; ++i) {
    const Vec3f& vi = vectors[i];
    if (vi[0] + vi[1] + vi[2] < Zero_Tolerance) continue;
    for (int j = i + 1; j < count; ++j)
      if (Near(vectors[j], vi)) vectors[j] = {0.0f, 0.0f, 0.0f};
  }
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (Abs_Sum(vectors[i]) >= Zero_Tolerance) vectors[kept++] = vectors[i];
  count = kept;

  const bool closed = On_The_Grid(std::span<const Vec3f>(vectors.data(), count)) ? Close_On_The_Grid(count, vectors)
                                                                                 : Close_In_Floats(count, vectors);
  if (!closed) {
    Set_Symmetry_Error(Too_Many_Centrings);
    letter = 'Z';
    return;
  }

  auto equals_any = [&](const Vec3f& v, std::span<const Vec3f> refs) {
    for (const Vec3f& r : refs)
      if (Near(v, r)) return true;
    return false;
  };
  const Vec3f r_vectors[2] = {{Two_Thirds, Third, Third}, {Third, Two_Thirds, Two_Thirds}};
  const Vec3f f_vectors[3] = {{0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f}, {0.5f, 0.5f, 0.0f}};
  switch (count) {
    case 0: letter = 'P'; break;
    case 1: {
      const Vec3f& v = vectors[0];
      if (Near(v, {0.5f, 0.5f, 0.5f})) letter = 'I';
      else if (Near(v, f_vectors[0])) letter = 'A';
      else if (Near(v, f_vectors[1])) letter = 'B';
      else if (Near(v, f_vectors[2])) letter = 'C';
      else letter = 'Z';
      break;
    }
    case 2: letter = equals_any(vectors[0], r_vectors) && equals_any(vectors[1], r_vectors) ? 'R' : 'Z'; break;
    case 3:
      letter =
          equals_any(vectors[0], f_vectors) && equals_any(vectors[1], f_vectors) && equals_any(vectors[2], f_vectors)
              ? 'F'
              : 'Z';
      break;
    default: letter = 'Z'; break;
  }
}

void Deduce_Crystal_System(int n, std::span<const Mat3i> rotations, int& code, char& letter) {
  n = std::clamp(n, 0, static_cast<int>(rotations.size()));
  // An operation and its product with the inversion count as one kind: 2 with m, 3 with -3 ...
  int n2 = 0, n3 = 0, n4 = 0, n6 = 0;
  for (int k = 0; k < n; ++k) {
    const int o = Find_Rotation_Order(rotations[k]);
    if (o == 0) {
      Set_Symmetry_Error(" Axes rotation wrong");
      return;
    }
    switch (o < 0 ? -o : o) {
      case 2: ++n2; break;
      case 3: ++n3; break;
      case 4: ++n4; break;
      case 6: ++n6; break;
      default: break;
    }
  }
  if (n3 == 8) {
    code = 7;
    letter = 'c';
  } else if (n6 == 2) {
    code = 6;
    letter = 'h';
  } else if (n3 == 2) {
    code = 5;
    letter = 'h';
  } else if (n4 == 2) {
    code = 4;
    letter = 't';
  } else if (n2 == 3) {
    code = 3;
    letter = 'o';
  } else if (n2 == 1) {
    code = 2;
    letter = 'm';
  } else {
    code = 1;
    letter = 'a';
  }
}

void Deduce_Crystal_System(int n, std::span<const std::string> texts, int& code, char& letter) {
  n = std::clamp(n, 0, static_cast<int>(texts.size()));
  std::vector<Mat3i> rotations(n);
  for (int k = 0; k < n; ++k) {
    Parse_Operator_Text(texts[k], 0, rotations[k]);
    if (Symmetry_Error_Flag) return;
  }
  Deduce_Crystal_System(n, rotations, code, letter);
}

void Deduce_Lattice_From_Operators(int& code, int& centre_code, int& lattice_index, int n,
                                   std::span<const Mat3i> rotations, std::span<const Vec3f> translations,
                                   std::string& lattice_symbol, Vec3f& centre, std::string& lattice_text,
                                   char given_lattice) {
  code = 0;
  centre_code = 1;
  lattice_index = 0;
  lattice_symbol = "  ";
  centre = {0.0f, 0.0f, 0.0f};
  lattice_text = std::string(1, given_lattice);
  n = std::clamp(n, 0, static_cast<int>(std::min(rotations.size(), translations.size())));

  const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3i inversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  static std::array<Vec3f, Max_Centring_Vectors> scratch;
  int collected = 0;
  char letter = 'P';
  auto collect = [&](const Vec3f& t) {
    if (collected >= Max_Centring_Vectors - 1) return false;
    scratch[collected++] = t;
    return true;
  };

  if (given_lattice != ' ') {
    for (int k = 1; k < n; ++k) {
      if (rotations[k] != identity) continue;
      if (!collect(translations[k])) {
        Set_Symmetry_Error(Too_Many_Centrings);
        return;
      }
    }
    letter = collected > 0 ? 'Z' : 'P';
  } else {
    Centring_Flags flags;
    bool z_flag = false;
    for (int k = 0; k < n; ++k) {
      if (rotations[k] != identity) continue;
      const Vec3i tw = To_Twelfths(translations[k]);
      if (tw == Vec3i{0, 0, 0}) continue;
      if (!collect(translations[k])) {
        Set_Symmetry_Error(Too_Many_Centrings);
        return;
      }
      const int m = Match_Twelfths(tw);
      if (m < 0) z_flag = true;
      else Raise_Flag(flags, m);
    }
    letter = z_flag ? 'Z' : Letter_From_Flags(flags);
  }
  lattice_index = Lattice_Index_Of(letter);
  lattice_text = std::string(1, letter);
  Make_Centring_Vectors(std::string(1, letter), collected, std::span<const Vec3f>(scratch.data(), collected));
  if (Symmetry_Error_Flag) return;

  // An inversion whose translation is zero or a centring vector sits at the origin, and then the
  // group is centric at the origin whatever other inversion centres the list shows.
  auto is_centring = [&](const Vec3i& tw) {
    for (int c = 0; c < Current_Num_Centrings; ++c) {
      const Vec3i cv = To_Twelfths(Current_Centring_Vectors[c]);
      bool same = true;
      for (int q = 0; q < 3; ++q) same = same && ((tw[q] - cv[q]) % 12 + 12) % 12 == 0;
      if (same) return true;
    }
    return false;
  };
  for (int k = 0; k < n; ++k) {
    if (rotations[k] != inversion) continue;
    if (is_centring(To_Twelfths(translations[k]))) {
      centre_code = 2;
      centre = {0.0f, 0.0f, 0.0f};
    } else if (centre_code != 2) {
      centre_code = 0;
      centre = {0.5f * translations[k][0], 0.5f * translations[k][1], 0.5f * translations[k][2]};
    }
  }

  // The crystal system counts each rotation once, R and -R together: a complete list repeats
  // every rotation in its centring copies and pairs it with its product with the inversion.
  static std::array<Mat3i, Max_Work_Operators> distinct;
  int n_distinct = 0;
  for (int k = 0; k < n; ++k) {
    Mat3i minus = rotations[k];
    for (auto& row : minus)
      for (int& x : row) x = -x;
    bool seen = false;
    for (int q = 0; q < n_distinct && !seen; ++q) seen = distinct[q] == rotations[k] || distinct[q] == minus;
    if (!seen && n_distinct < Max_Work_Operators) distinct[n_distinct++] = rotations[k];
  }
  char family = ' ';
  Deduce_Crystal_System(n_distinct, std::span<const Mat3i>(distinct.data(), n_distinct), code, family);
  lattice_symbol = std::string{family, Lattice_Letters[lattice_index - 1]};
}

char Get_Lattice_Letter_Strict(int count, std::span<const Vec3f> vectors) {
  if (count > 3) return 'Z';
  if (count <= 0) return 'P';
  count = std::min(count, static_cast<int>(vectors.size()));
  Centring_Flags flags;
  for (int k = 0; k < count; ++k) {
    const int m = Match_Twelfths(To_Twelfths(vectors[k]));
    if (m < 0) return 'Z';
    Raise_Flag(flags, m);
  }
  return Letter_From_Flags(flags);
}

char Get_Lattice_Letter_Lenient(int count, std::span<const Vec3f> vectors) {
  if (count <= 0) return 'P';
  count = std::min(count, static_cast<int>(vectors.size()));
  Centring_Flags flags;
  for (int k = 0; k < count; ++k) {
    const int m = Match_Twelfths(To_Twelfths(vectors[k]));
    if (m >= 0) Raise_Flag(flags, m);
  }
  return Letter_From_Flags(flags);
}

}  // namespace quellix::spacegroups
