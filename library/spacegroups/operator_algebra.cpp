// Operator arithmetic, lattice translations and group comparisons.
#include "spacegroups/operator_algebra.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "math/comparisons.h"
#include "math/vector_matrix.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::spacegroups {
namespace {

// Bounds the direct comparison of translations in Equal_Symmetry_Operators. The lattice tests go
// through math::Is_Integer_Vector and Same_Operator_Sets has its own 1e-3, so changing this value
// does not move them.
constexpr float Translation_Tolerance = 2.0e-4f;
constexpr float Half = 0.5f;
constexpr float Third = 1.0f / 3.0f;
constexpr float Two_Thirds = 2.0f / 3.0f;

// The arguments may lie in different cells, since only a whole-number difference counts: 1/2 and
// -1/2 differ by 1 and match.
bool Integral_Difference(const Vec3f& c, const Vec3f& v) {
  const Vec3f d{c[0] - v[0], c[1] - v[1], c[2] - v[2]};
  return math::Is_Integer_Vector(d);
}

}  // namespace

// On success the span points at static arrays and stays valid after the call; on false it is left
// untouched. Trailing blanks are trimmed, but a leading one makes the text longer than one
// character and fails.
bool Conventional_Lattice_Vectors(std::string_view letter, std::span<const Vec3f>& out) {
  static constexpr Vec3f A[1] = {{0, Half, Half}};
  static constexpr Vec3f B[1] = {{Half, 0, Half}};
  static constexpr Vec3f C[1] = {{Half, Half, 0}};
  static constexpr Vec3f I[1] = {{Half, Half, Half}};
  // The obverse setting on hexagonal axes. The two vectors are each other's negatives modulo 1
  // (2/3 + 1/3 = 1), so together with zero they are closed under addition.
  static constexpr Vec3f R[2] = {{Two_Thirds, Third, Third}, {Third, Two_Thirds, Two_Thirds}};
  static constexpr Vec3f F[3] = {{0, Half, Half}, {Half, 0, Half}, {Half, Half, 0}};
  const std::string_view t = strings::Trim_Right(letter);
  if (t.size() != 1) return false;
  switch (t[0]) {
    case 'A':
    case 'a': out = A; return true;
    case 'B':
    case 'b': out = B; return true;
    case 'C':
    case 'c': out = C; return true;
    case 'I':
    case 'i': out = I; return true;
    case 'R':
    case 'r': out = R; return true;
    case 'F':
    case 'f': out = F; return true;
    default: return false;
  }
}

Vec3f Apply_Symmetry_Operator(const Symmetry_Operator_Type& op, const Vec3f& x) {
  Vec3f y;
  for (int i = 0; i < 3; ++i)
    y[i] = static_cast<float>(op.Rotation[i][0]) * x[0] + static_cast<float>(op.Rotation[i][1]) * x[1] +
           static_cast<float>(op.Rotation[i][2]) * x[2] + op.Translation[i];
  return y;
}

bool Equal_Symmetry_Operators(const Symmetry_Operator_Type& op1, const Symmetry_Operator_Type& op2) {
  // Translations of 0 and 1 along an axis count as different here; Equal_Operators_Modulo_Lattice
  // is the comparison that ignores whole cells.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(op1.Translation[i] - op2.Translation[i]) > Translation_Tolerance) return false;
  return op1.Rotation == op2.Rotation;
}

bool Equal_Operators_Modulo_Lattice(const Symmetry_Operator_Type& op1, const Symmetry_Operator_Type& op2,
                                    std::string_view lattice) {
  const Vec3f d{op1.Translation[0] - op2.Translation[0], op1.Translation[1] - op2.Translation[1],
                op1.Translation[2] - op2.Translation[2]};
  return Is_Lattice_Translation(d, lattice) && op1.Rotation == op2.Rotation;
}

Symmetry_Operator_Type Multiply_Symmetry_Operators(const Symmetry_Operator_Type& op1,
                                                   const Symmetry_Operator_Type& op2) {
  Symmetry_Operator_Type p;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      p.Rotation[i][j] = op1.Rotation[i][0] * op2.Rotation[0][j] + op1.Rotation[i][1] * op2.Rotation[1][j] +
                         op1.Rotation[i][2] * op2.Rotation[2][j];
  // Applying op1 to the translation of op2 gives R1 t2 + t1, the translation of the product. The
  // screw -x,-y,z+1/2 times itself has the unit rotation and the translation (0,0,1), which stays
  // 1.
  p.Translation = Apply_Symmetry_Operator(op1, op2.Translation);
  return p;
}

bool Is_Lattice_Translation(const Vec3f& v, std::string_view lattice, std::span<const Vec3f> centrings) {
  // Whole cells are accepted before the letter is looked at, so P passes them too and the later
  // tests need only the non-zero centrings.
  if (math::Is_Integer_Vector(v)) return true;
  std::span<const Vec3f> vectors;
  if (Conventional_Lattice_Vectors(lattice, vectors)) {
    for (const Vec3f& c : vectors)
      if (Integral_Difference(c, v)) return true;
    return false;
  }
  if (strings::Trim_Right(lattice) == "Z") {
    // Starts at 1 because the zero vector at place 0 could only repeat the integer test above.
    for (std::size_t i = 1; i < centrings.size(); ++i)
      if (Integral_Difference(centrings[i], v)) return true;
  }
  return false;
}

bool Is_Lattice_Translation(const Vec3f& v, std::string_view lattice) {
  // The clamp keeps the span length within 0..Max_Centring_Vectors whatever the module count
  // holds. For "Z" the answer depends on the lattice set last.
  const int n = std::clamp(Current_Num_Centrings, 0, Max_Centring_Vectors);
  return Is_Lattice_Translation(v, lattice, std::span<const Vec3f>(Current_Centring_Vectors.data(), n));
}

bool Is_Lattice_Vector(const Vec3f& v, std::string_view lattice) { return Is_Lattice_Translation(v, lattice); }

bool Is_New_Operator(const Symmetry_Operator_Type& op, int n, std::span<const Symmetry_Operator_Type> list) {
  // A count beyond the list searches the whole list; zero or less compares nothing, and the
  // operator counts as new.
  n = std::min(n, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i)
    if (Equal_Symmetry_Operators(op, list[i])) return false;
  return true;
}

bool Has_Hexagonal_Axes(int n, std::span<const Mat3i> rotations) {
  n = std::min(n, static_cast<int>(rotations.size()));
  // Place 0 is skipped as the identity. The hexagonal threefold -y,x-y,z has the second column
  // (-1,-1,0), whose sum of 2 gives true, while a permutation such as z,x,y has a single 1 in each
  // column and does not.
  for (int k = 1; k < n; ++k)
    for (int c = 0; c < 2; ++c)
      if (std::abs(rotations[k][0][c]) + std::abs(rotations[k][1][c]) + std::abs(rotations[k][2][c]) > 1) return true;
  return false;
}

bool Equal_Space_Groups(const Spg_Type& g1, const Spg_Type& g2) {
  if (g1.Multiplicity == 0 || g2.Multiplicity == 0 || g1.Multiplicity != g2.Multiplicity) return false;
  // The texts are fields of 50 characters: compared at that declared length.
  auto fixed = [](const Spg_Type& g) {
    std::vector<std::string> texts;
    texts.reserve(g.Operator_Texts.size());
    for (const auto& t : g.Operator_Texts) texts.push_back(strings::Fit_Text(t, 50));
    return texts;
  };
  return strings::Equal_String_Sets(fixed(g1), g1.Multiplicity, fixed(g2), g2.Multiplicity);
}

bool Same_Operator_Sets(const Spg_Type& a, const Spg_Type& b) {
  if (a.Multiplicity != b.Multiplicity || a.Multiplicity <= 0) return false;
  const std::size_t n = a.Multiplicity;
  // The loops below index both lists up to n, so a record storing fewer operators than its
  // multiplicity is refused first.
  if (a.Operators.size() < n || b.Operators.size() < n) return false;
  auto same = [](const Symmetry_Operator_Type& p, const Symmetry_Operator_Type& q) {
    if (p.Rotation != q.Rotation) return false;
    for (int k = 0; k < 3; ++k) {
      // A difference of 0.9995 has the nearest integer 1 and leaves 0.0005, so it matches; 0.5
      // goes to 1 and fails.
      const float d = p.Translation[k] - q.Translation[k];
      // The nearest integer, halves away from zero, found inline where it fits in 32 bits.
      const float nearest =
          d >= -2147483648.0f && d < 2147483648.0f
              ? static_cast<float>(static_cast<long>(static_cast<double>(d) + (d < 0.0f ? -0.5 : 0.5)))
              : std::round(d);
      if (std::fabs(d - nearest) > 1.0e-3f) return false;
    }
    return true;
  };
  // Records built alike (from the same symbol) list their operators in the same order.
  bool in_order = true;
  for (std::size_t i = 0; i < n && in_order; ++i) in_order = same(a.Operators[i], b.Operators[i]);
  if (in_order) return true;
  // An operator of a is looked for among those of b with its rotation only. Rotations of -1, 0
  // and 1 (those of every group of the tables) are told apart by their base-3 codes; another
  // rotation of b leaves the search to every pair.
  const auto code_of = [](const Mat3i& r) {
    // Each entry plus 1 is a base-3 digit, so distinct rotations get distinct codes from 0 to
    // 19682. The identity, with digits 211121112, gives 16484.
    int code = 0;
    for (const auto& row : r)
      for (const int x : row) {
        if (x < -1 || x > 1) return -1;
        code = 3 * code + x + 1;
      }
    return code;
  };
  // b's places chained by the codes of their rotations (3^9 codes), the chains' heads cleared
  // again after the search.
  constexpr int Rotation_Codes = 19683;
  // Stays allocated between calls with its heads at -1, which the last loop restores. A return
  // placed between the chaining and that loop would leave places of this b for the next call to
  // follow.
  thread_local std::vector<int> head(Rotation_Codes, -1);
  thread_local std::vector<int> next;
  // Old contents may remain after the resize; each place is written before a chain can lead to it.
  next.resize(n);
  std::size_t chained = 0;
  for (; chained < n; ++chained) {
    const int code = code_of(b.Operators[chained].Rotation);
    if (code < 0) break;
    // A new place goes to the front of its chain. Centred copies share a rotation, as x,y,z and
    // x+1/2,y+1/2,z+1/2 do, so a chain can hold several translations to try.
    next[chained] = head[code];
    head[code] = static_cast<int>(chained);
  }
  bool all = true;
  // The chaining stopped at a rotation with an entry outside -1..1, so that operator and those
  // after it are in no chain and the pairs are compared directly.
  if (chained < n) {
    for (std::size_t i = 0; i < n && all; ++i) {
      bool found = false;
      for (std::size_t j = 0; j < n && !found; ++j) found = same(a.Operators[i], b.Operators[j]);
      all = found;
    }
  } else {
    for (std::size_t i = 0; i < n && all; ++i) {
      const Symmetry_Operator_Type& p = a.Operators[i];
      // A rotation with another entry is none of b's.
      const int code = code_of(p.Rotation);
      bool found = false;
      for (int j = code < 0 ? -1 : head[code]; j >= 0 && !found; j = next[j]) found = same(p, b.Operators[j]);
      all = found;
    }
  }
  // Clears just the heads this call set, not all 19683. It has to run on both paths, since heads
  // may have been set before the chaining stopped.
  for (std::size_t j = 0; j < chained; ++j) head[code_of(b.Operators[j].Rotation)] = -1;
  return all;
}

void Get_Coset_Operator_Texts(const Spg_Type& g, std::string_view op_text, int& n, std::span<std::string> texts) {
  for (auto& t : texts) t.clear();
  n = 0;
  if (strings::Len_Trim(op_text) == 0 || texts.empty()) return;
  std::string first(op_text);
  strings::Adjust_Left(first);
  n = 1;
  texts[0] = std::string(strings::Trim_Right(first));

  Mat3i r_op{};
  Vec3f t_op{};
  Parse_Operator_Text(op_text, 0, r_op, &t_op);
  Symmetry_Error_Flag = false;

  auto listed = [&](const std::string& text) {
    for (int i = 0; i < n; ++i)
      if (strings::Equal_Trimmed(texts[i], text)) return true;
    return false;
  };
  // Takes one operator per centring class: a multiplicity of 8 with 2 centrings gives m = 4. This
  // needs the first m operators of the record to be free of centring copies.
  const int m = g.Num_Centrings > 0 ? g.Multiplicity / g.Num_Centrings : g.Multiplicity;
  const int last = std::min(m, static_cast<int>(g.Operators.size()));
  // Operator 0 is passed over because, as the identity, it would only give op again, which
  // texts[0] already holds.
  for (int j = 1; j < last; ++j) {
    const Symmetry_Operator_Type& op = g.Operators[j];
    Mat3f product{};
    Vec3f t{};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        int s = 0;
        for (int k = 0; k < 3; ++k) s += op.Rotation[a][k] * r_op[k][b];
        product[a][b] = static_cast<float>(s);
      }
      t[a] = static_cast<float>(op.Rotation[a][0]) * t_op[0] + static_cast<float>(op.Rotation[a][1]) * t_op[1] +
             static_cast<float>(op.Rotation[a][2]) * t_op[2] + op.Translation[a];
    }
    // Candidates are compared as texts, so translations must first be brought into one cell;
    // otherwise z+1 and z would be listed as two operators.
    t = math::Reduce_Vector_Modulo_One(t);
    const std::string candidate = strings::Fit_Text(Format_Matrix_Text(product, t), 40);
    if (listed(candidate)) continue;
    bool seen = false;
    // A candidate that a centring carries onto a listed text belongs to the same class. With the
    // centring (1/2,1/2,1/2), x+1/2,y+1/2,z+1/2 reduces to x,y,z and is dropped if that is listed.
    for (int k = 1; k < g.Num_Centrings && k < static_cast<int>(g.Centring_Vectors.size()) && !seen; ++k) {
      const Vec3f& c = g.Centring_Vectors[k];
      const Vec3f tc = math::Reduce_Vector_Modulo_One(Vec3f{t[0] + c[0], t[1] + c[1], t[2] + c[2]});
      seen = listed(strings::Fit_Text(Format_Matrix_Text(product, tc), 40));
    }
    if (seen) continue;
    if (n >= static_cast<int>(texts.size())) return;  // the caller's array is full
    std::string text = candidate;
    strings::Adjust_Left(text);
    texts[n++] = std::string(strings::Trim_Right(text));
  }
}

void Allocate_Integer_Vector_List(Integer_Vector_List_Type& list, int n, std::optional<bool> four_rows) {
  // An absent four_rows means three rows.
  const int rows = four_rows.value_or(false) ? 4 : 3;
  list.Vectors = Matrix<int>(rows, std::max(n, 0), 0);
  list.Count = n;
  list.Second = 0;
}

}  // namespace quellix::spacegroups
