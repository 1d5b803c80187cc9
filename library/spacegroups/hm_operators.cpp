// Operators of Hermann-Mauguin symbols, crystal system by crystal system.
//
// Directions: a, b, c for the lower systems; [001], [100], [110] for tetragonal; [001], [100],
// [1-10] for trigonal and hexagonal (hexagonal axes); [100], [111], [110] for cubic. The secondary
// generator g is combined with the powers of the principal axis, g after each of them.
#include "spacegroups/hm_operators.h"

#include <cmath>

#include "math/vector_matrix.h"

namespace quellix::spacegroups {

namespace {

// The orthorhombic components compared with this slack are multiples of one half, so it only has
// to absorb rounding and stay far below 0.5.
constexpr float Tolerance = 0.0002f;

// Arguments run row by row, and row i gives coordinate i of the image: the first row 0, -1, 0 of
// Tetrad_Z reads x' = -y.
constexpr Mat3i Matrix(int a, int b, int c, int d, int e, int f, int g, int h, int i) {
  return {{{a, b, c}, {d, e, f}, {g, h, i}}};
}
constexpr Mat3i Diagonal(int a, int b, int c) { return Matrix(a, 0, 0, 0, b, 0, 0, 0, c); }

// Rotations in the coordinate-triplet form they are named by.
constexpr Mat3i Tetrad_Z = Matrix(0, -1, 0, 1, 0, 0, 0, 0, 1);               // -y,x,z
// Tetrad_Z with every sign turned, so its determinant is -1.
constexpr Mat3i Bar_Tetrad_Z = Matrix(0, 1, 0, -1, 0, 0, 0, 0, -1);          // y,-x,-z
constexpr Mat3i Triad_Z = Matrix(0, -1, 0, 1, -1, 0, 0, 0, 1);               // -y,x-y,z
constexpr Mat3i Triad_Z_Squared = Matrix(-1, 1, 0, -1, 0, 0, 0, 0, 1);       // -x+y,-x,z
// Applied twice this gives Triad_Z, so the even powers of the sixfold axis are the threefold
// rotations.
constexpr Mat3i Hexad_Z = Matrix(1, -1, 0, 1, 0, 0, 0, 0, 1);                // x-y,x,z
constexpr Mat3i Triad_Diagonal = Matrix(0, 1, 0, 0, 0, 1, 1, 0, 0);          // y,z,x
constexpr Mat3i Triad_Diagonal_Squared = Matrix(0, 0, 1, 1, 0, 0, 0, 1, 0);  // z,x,y
constexpr Mat3i Dyad_XY = Matrix(0, 1, 0, 1, 0, 0, 0, 0, -1);                // y,x,-z
constexpr Mat3i Dyad_X_Minus_Y = Matrix(0, -1, 0, -1, 0, 0, 0, 0, -1);       // -y,-x,-z
constexpr Mat3i Mirror_XY = Matrix(0, 1, 0, 1, 0, 0, 0, 0, 1);               // y,x,z
constexpr Mat3i Mirror_X_Minus_Y = Matrix(0, -1, 0, -1, 0, 0, 0, 0, 1);      // -y,-x,z

// Character j (1..4) of direction i (1..3).
struct Directions {
  // Held by reference: the table must outlive this view of it. Indices are 1-based and unchecked.
  const HM_Direction_Table& table;
  char operator()(int i, int j) const { return table[i - 1][j - 1]; }
  // Looks at all four characters, so the glide letter behind a slash is found too: 'C' in "21/C".
  bool holds(int i, char letter) const {
    for (char ch : table[i - 1])
      if (ch == letter) return true;
    return false;
  }
  // The direction begins with the screw 21.
  bool screw_21(int i) const { return (*this)(i, 1) == '2' && (*this)(i, 2) == '1'; }
};

int Next(int k) { return k == 3 ? 1 : k + 1; }
int Prev(int k) { return k == 1 ? 3 : k - 1; }

// Component k (1..3) of a translation.
float& T(Symmetry_Operator_Type& op, int k) { return op.Translation[k - 1]; }

// Leaves the translation unfolded, so sums such as 1.0 or 1.5 can stand in the list until the
// caller of Build_HM_Operators reduces them modulo one.
Symmetry_Operator_Type After(const Symmetry_Operator_Type& g, const Symmetry_Operator_Type& h) {
  return Multiply_Symmetry_Operators_Reduced(g, h, false);
}

// For the matrices used here the result is +1 for a rotation and -1 for a mirror, which is how the
// orthorhombic rules tell a dyad from a plane.
int Determinant(const Mat3i& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool Near(float x, float value) { return std::fabs(x - value) <= Tolerance; }

// Mirror perpendicular to axis k: the diagonal +1 except -1 at k.
Mat3i Mirror_Normal_To(int k) {
  Mat3i m = Diagonal(1, 1, 1);
  m[k - 1][k - 1] = -1;
  return m;
}

// Operators base+1..2 base are g after operators 1..base.
void Append_Products(const Symmetry_Operator_Type& g, int base, std::span<Symmetry_Operator_Type> ops) {
  // Only the lower half is read and only the upper half written. ops[0] is the identity, so
  // ops[base] becomes g itself; the first `base` operators must be final before this runs, since
  // later changes to them would not reach their products.
  for (int k = 0; k < base; ++k) ops[base + k] = After(g, ops[k]);
}

void Build_Monoclinic(const Directions& c, int& count, std::span<Symmetry_Operator_Type> ops) {
  int k = 0;
  for (int i = 1; i <= 3; ++i)
    if (c(i, 1) != '1') k = i;
  // Three directions of "1" name no unique axis: only the identity is left.
  if (k == 0) return;
  count = 2;
  Symmetry_Operator_Type& op = ops[1];
  // For "2/m" types only the dyad is stored; the plane follows from it and the inversion, which is
  // carried by the centre flag and not by the list.
  if (c(k, 1) == '2') {
    op.Rotation = Diagonal(-1, -1, -1);
    op.Rotation[k - 1][k - 1] = 1;
  } else {
    op.Rotation = Mirror_Normal_To(k);
  }
  // Screw and glide add up in one operator. "21/C" in direction 2 gives 0.5 along b from the screw
  // and 0.5 along c from the glide: -x, y+1/2, -z+1/2.
  for (int i = 1; i <= 3; ++i) {
    if (c.screw_21(i)) T(op, i) = 0.5f;
    if (c.holds(i, 'A')) T(op, 1) = 0.5f;
    if (c.holds(i, 'B')) T(op, 2) = 0.5f;
    if (c.holds(i, 'C')) T(op, 3) = 0.5f;
    if (c.holds(i, 'N')) T(op, Next(i)) = T(op, Prev(i)) = 0.5f;
  }
}

// Origin shift s of a centric orthorhombic group: t -> t + (I - R) s, folded once into [0,1].
void Shift_Origin(const Vec3f& s, int count, std::span<Symmetry_Operator_Type> ops) {
  for (int n = 0; n < count; ++n) {
    Symmetry_Operator_Type& op = ops[n];
    // The rotations here are diagonal, so the shift is 0 where the entry is +1 and 2 s[i] where it
    // is -1. With s = 1/4, a component of 0.5 becomes exactly 1.0, which the strict test below
    // keeps; the later reduction modulo one takes it to 0.
    for (int i = 0; i < 3; ++i) {
      float shift = s[i];
      for (int j = 0; j < 3; ++j) shift -= static_cast<float>(op.Rotation[i][j]) * s[j];
      float& t = op.Translation[i];
      t += shift;
      if (t > 1.0f) t -= 1.0f;
      if (t < 0.0f) t += 1.0f;
    }
  }
}

void Build_Orthorhombic(const Directions& c, int lattice_index, int& acentric, int& count,
                        std::span<Symmetry_Operator_Type> ops) {
  count = 4;
  // A symbol of three planes and no dyad implies the inversion even without a slash, so the centre
  // flag is lowered here.
  const bool has_dyad = c(1, 1) == '2' || c(2, 1) == '2' || c(3, 1) == '2';
  const int s = has_dyad ? 1 : -1;
  if (!has_dyad) acentric = 0;
  bool d_glide = false;
  for (int k = 1; k <= 3; ++k) {
    Symmetry_Operator_Type& o = ops[k];
    const int q = c(k, 1) == '2' ? -1 : 1;
    o.Rotation = Mirror_Normal_To(k);
    // s * q picks the form to store. Beside a dyad, a plane keeps its mirror (+1) and a '2' turns
    // it into the dyad (-1). With three planes s is -1, so each mirror is stored as its product
    // with the inversion, which is a dyad.
    for (int i = 0; i < 3; ++i) o.Rotation[i][i] *= s * q;
    if (c.screw_21(k)) T(o, k) = 0.5f;
    if (c.holds(k, 'A')) T(o, 1) = 0.5f;
    if (c.holds(k, 'B')) T(o, 2) = 0.5f;
    if (c.holds(k, 'C')) T(o, 3) = 0.5f;
    if (c.holds(k, 'N')) T(o, Next(k)) = T(o, Prev(k)) = 0.5f;
    // Without a centre both d planes take a quarter along all three axes; with one, only the two
    // components across direction k get it. These sets already close modulo the F centring, so the
    // closing rules further down must not touch them.
    if (c.holds(k, 'D')) {
      if (acentric == 1) {
        o.Translation = {0.25f, 0.25f, 0.25f};
      } else {
        T(o, Next(k)) = T(o, Prev(k)) = 0.25f;
      }
      d_glide = true;
    }
  }
  if (d_glide) return;  // F d d 2, F d d d

  // op(k): the operator of direction k.
  auto op = [&](int k) -> Symmetry_Operator_Type& { return ops[k]; };
  auto fold_one = [](float x) { return Near(x, 1.0f) ? 0.0f : x; };

  if (acentric == 0) {
    // The product of two of the dyads must be the third, and for halves the signs do not matter
    // modulo one, so the component along an axis is the sum of the other two operators' components
    // there. "P N M A" starts with (0,1/2,1/2), (0,0,0), (1/2,0,0) and ends with (1/2,1/2,1/2),
    // (0,1/2,0), (1/2,0,1/2).
    T(op(1), 1) = fold_one(T(op(2), 1) + T(op(3), 1));
    T(op(2), 2) = fold_one(T(op(3), 2) + T(op(1), 2));
    T(op(3), 3) = fold_one(T(op(1), 3) + T(op(2), 3));
    // Centred lattices whose glides leave the inversion off the origin of the rules above.
    int mirrors = 0;
    // Four entries so that directions 1 to 3 index it directly; entry 0 stays false.
    std::array<bool, 4> mirror_direction{};
    for (int k = 1; k <= 3; ++k)
      if (c.holds(k, 'M')) {
        mirror_direction[k] = true;
        ++mirrors;
      }
    Vec3f shift = {0.25f, 0.25f, 0.25f};
    bool apply = false;
    if (lattice_index == 5) {
      apply = mirrors == 2;
    } else if (lattice_index >= 2 && lattice_index <= 4) {
      // For a one-face centring the origin moves only when the direction normal to the centred
      // face carries no mirror, and then only within that face. "C M C A" shifts by (1/4,1/4,0);
      // "C C C M" has its mirror in direction 3 and stays.
      const int named = lattice_index - 1;  // A: direction 1, B: 2, C: 3
      apply = (mirrors == 1 || mirrors == 2) && !mirror_direction[named];
      shift[named - 1] = 0.0f;
    } else if (lattice_index == 6) {
      apply = mirrors == 1 || mirrors == 2;
    }
    if (apply) Shift_Origin(shift, count, ops);
    return;
  }

  bool has_mirror = false;
  for (int k = 1; k <= 3; ++k)
    if (Determinant(op(k).Rotation) < 0) has_mirror = true;

  if (has_mirror) {  // the mm2 types
    int dyad = 0;
    for (int k = 1; k <= 3; ++k)
      if (Determinant(op(k).Rotation) > 0) dyad = k;
    auto adjacent = [&](char first, char second) {
      for (int k = 1; k <= 3; ++k)
        if (c(k, 1) == first && c(Next(k), 1) == second) return true;
      return false;
    };
    const bool m_then_n = adjacent('M', 'N');
    // The mirror image of the M N case (P n m 21, P 21 n m, P m 21 n): the glide's
    // translation across the mirror goes to the operator after it, which keeps the mirror
    // on the origin.
    const bool n_then_m = adjacent('N', 'M');
    // Each component must add up to 0 or 1 over the three operators, or the product of two is not
    // the third. "P M N 21" has 1/2 along a from the n glide alone; M before N sends the missing
    // half to operator 3, giving -x+1/2, -y, z+1/2.
    for (int comp = 1; comp <= 3; ++comp) {
      const float sum = T(op(1), comp) + T(op(2), comp) + T(op(3), comp);
      if (Near(sum, 0.0f) || Near(sum, 1.0f)) continue;
      if (m_then_n) {
        T(op(Prev(comp)), comp) = 0.5f;
      } else if (n_then_m) {
        T(op(Next(comp)), comp) = 0.5f;
      } else {
        // The half goes to the plane that lacks it, and the dyad keeps its place. In "P N A 21"
        // the first plane gains 1/2 along a and the second 1/2 along b.
        for (int k = 1; k <= 3; ++k)
          if (k != dyad && !Near(T(op(k), comp), 0.5f)) T(op(k), comp) = 0.5f;
      }
    }
    return;
  }

  // The 222 types: place the screw axes so that the products close.
  const float sum = T(op(1), 1) + T(op(2), 2) + T(op(3), 3);
  if (std::fabs(sum) < Tolerance) return;
  for (int k = 1; k <= 3; ++k) {
    if (sum > 0.5f && sum > 1.0f) {
      // Three screws: each axis is moved off the others by a half along the next direction, giving
      // (1/2,1/2,0), (0,1/2,1/2) and (1/2,0,1/2).
      T(op(k), Next(k)) = 0.5f;
    } else if (sum > 0.5f) {
      // Two screws: k is the plain dyad. For "P 21 21 2" that is direction 3, which stays on the
      // origin while both screws become (1/2,1/2,0).
      if (std::fabs(T(op(k), k)) < 0.000001f) {
        T(op(Next(k)), Next(Next(k))) = 0.5f;
        T(op(Next(Next(k))), Next(k)) = 0.5f;
      }
    } else if (std::fabs(T(op(k), k)) >= Tolerance) {
      // One screw: the operator before it takes the same half along the screw axis. "P 2 2 21"
      // gives -x, y, -z+1/2 beside -x, -y, z+1/2.
      T(op(Prev(k)), k) = 0.5f;
    }
  }
}

// Translation of the secondary mirror of the tetragonal groups from the letter of direction 2.
Vec3f Tetragonal_Glide(char letter) {
  // The x component for N and B lies across the mirror -x,y,z: it does not glide but moves the
  // plane to x = 1/4.
  switch (letter) {
    case 'C': return {0.0f, 0.0f, 0.5f};
    case 'N': return {0.5f, 0.5f, 0.5f};
    case 'B': return {0.5f, 0.5f, 0.0f};
    default: return {0.0f, 0.0f, 0.0f};
  }
}

void Build_Tetragonal(const Directions& c, int num_directions, int lattice_index, int acentric, int& count,
                      std::span<Symmetry_Operator_Type> ops) {
  count = num_directions == 3 ? 8 : 4;
  Symmetry_Operator_Type& four = ops[1];
  if (c(1, 1) == '-') {
    four.Rotation = Bar_Tetrad_Z;
  } else {
    four.Rotation = Tetrad_Z;
    // A screw digit n rises n/4 per quarter turn.
    if (c(1, 2) >= '1' && c(1, 2) <= '3') T(four, 3) = static_cast<float>(c(1, 2) - '0') * 0.25f;
    // The n plane below the axis is in the third character for "4/N" and the fourth for "42/N".
    // The half on the fourfold axis keeps the inversion at the origin; for "42/N" its direction
    // depends on whether further directions follow.
    if (c(1, 3) == 'N') {
      T(four, 1) = 0.5f;
    } else if (c(1, 4) == 'N') {
      if (num_directions == 3) T(four, 1) = 0.5f;
      if (num_directions == 1) T(four, 2) = 0.5f;
    }
    bool centric_41 = false;
    if (c(1, 2) == '1' && lattice_index == 5) {
      if (acentric == 1) {
        T(four, 2) = 0.5f;
      } else {
        centric_41 = true;
        T(four, 1) = num_directions == 1 ? 0.75f : 0.25f;
        T(four, 2) = num_directions == 1 ? 0.25f : 0.75f;
      }
    }
    // centric_41 guards the quarter positions just set; without it a matching symbol would have
    // them overwritten by halves. The axis otherwise moves to (1/2,1/2) for a 21 in direction 2 or
    // for types such as "P 42 N M".
    if (!centric_41 && (c(2, 2) == '1' || (c(1, 4) != 'N' && c(2, 1) == 'N' && c(3, 1) == 'M')))
      T(four, 1) = T(four, 2) = 0.5f;
  }
  // The powers carry the screw along: for 41 the heights are 0.25, 0.5 and 0.75.
  ops[2] = After(ops[1], ops[1]);
  ops[3] = After(ops[1], ops[2]);
  if (num_directions != 3) return;

  Symmetry_Operator_Type g;
  if (acentric == 0) {
    g.Rotation = Diagonal(-1, 1, 1);
    g.Translation = Tetragonal_Glide(c(2, 1));
    // Replaces the x component set by the glide. In "P 4/N B M" it becomes 0.5 + 0.5 = 1.0, hence
    // 0 once reduced, and the operator is -x, y+1/2, z.
    if (c(1, 3) == 'N' || c(1, 4) == 'N') T(g, 1) = 0.5f + ((c(2, 1) == 'B' || c(2, 1) == 'N') ? 0.5f : 0.0f);
  } else if (c(2, 1) == '2' && c(3, 1) == '2') {  // 422
    g.Rotation = Dyad_XY;
    // The height of the diagonal dyad cancels the screw so that a dyad along b lies at z = 0. For
    // 41, g at 3/4 after the third power at 3/4 gives -x, y, -z with 3/4 - 3/4 = 0.
    if (c(2, 2) == ' ' && lattice_index != 5 && c(1, 2) != ' ') {
      if (c(1, 2) == '1') T(g, 3) = 0.75f;
      if (c(1, 2) == '2') T(g, 3) = 0.5f;
      if (c(1, 2) == '3') T(g, 3) = 0.25f;
    }
  } else if (c(2, 1) == '2') {  // -42m
    g.Rotation = Diagonal(1, -1, -1);
    if (c(3, 1) == 'C') T(g, 3) = 0.5f;
    if (c(3, 1) == 'D') {
      T(g, 3) = 0.25f;
      T(g, 2) = 0.5f;
    }
    if (c(2, 2) == '1') T(g, 1) = T(g, 2) = 0.5f;
  } else {  // 4mm and -4m2
    g.Rotation = Diagonal(-1, 1, 1);
    g.Translation = Tetragonal_Glide(c(2, 1));
  }
  Append_Products(g, 4, ops);
}

void Build_Hexagonal_Family(const Directions& c, int num_directions, int& acentric, int& count,
                            std::span<Symmetry_Operator_Type> ops) {
  bool threefold;
  int base;
  if (c(1, 1) == '3') {
    threefold = true;
    base = 3;
  } else if (c(1, 1) == '-' && c(1, 2) == '3') {
    // The bar threefold axis is the triad times the inversion, so three operators and the lowered
    // centre flag describe it.
    threefold = true;
    base = 3;
    acentric = 0;
  } else if (c(1, 1) == '-' && c(1, 2) == '6') {
    // The bar sixfold axis is a triad with a mirror normal to it: six operators and no centre.
    threefold = true;
    base = 6;
  } else if (c(1, 1) == '6') {
    threefold = false;
    base = 6;
  } else {
    return;  // no principal axis read: only the identity
  }

  if (threefold) {
    ops[1].Rotation = Triad_Z;
    if (c(1, 2) == '1') T(ops[1], 3) = 1.0f / 3.0f;
    if (c(1, 2) == '2') T(ops[1], 3) = 2.0f / 3.0f;
    ops[2].Rotation = Triad_Z_Squared;
    T(ops[2], 3) = 2.0f * T(ops[1], 3);
    // For 32 the doubled height 4/3 folds to 1/3.
    if (T(ops[2], 3) >= 1.0f) T(ops[2], 3) -= 1.0f;
    if (base == 6) {
      Symmetry_Operator_Type mirror;
      mirror.Rotation = Diagonal(1, 1, -1);
      for (int k = 0; k < 3; ++k) {
        ops[3 + k] = After(mirror, ops[k]);
        ops[3 + k].Translation = {0.0f, 0.0f, 0.0f};
      }
    }
  } else {
    ops[1].Rotation = Hexad_Z;
    if (c(1, 2) >= '1' && c(1, 2) <= '5') T(ops[1], 3) = static_cast<float>(c(1, 2) - '0') / 6.0f;
    for (int k = 2; k < 6; ++k) {
      ops[k] = After(ops[1], ops[k - 1]);
      ops[k].Translation = {0.0f, 0.0f, T(ops[k - 1], 3) + T(ops[1], 3)};
      // The strict test leaves 1.0 as it is: 63 gives 0.5, 1.0, then 1.5 folded to 0.5.
      if (T(ops[k], 3) > 1.0f) T(ops[k], 3) -= 1.0f;
    }
  }
  count = base;
  if (num_directions == 1) return;

  count = 2 * base;
  if (threefold && (c(2, 1) == 'C' || c(3, 1) == 'C'))
    for (int k = 3; k < 6; ++k) T(ops[k], 3) = 0.5f;
  Symmetry_Operator_Type g;
  if (c(2, 1) == '1') {
    if (c(3, 1) == '2') {
      g.Rotation = Dyad_X_Minus_Y;
      // Twice the screw height: 2/3 for 31, and 4/3 folded to 1/3 for 32.
      T(g, 3) = 2.0f * T(ops[1], 3);
      if (T(g, 3) > 1.0f) T(g, 3) -= 1.0f;
    } else {
      g.Rotation = Mirror_XY;
      if (c(3, 1) == 'C') T(g, 3) = 0.5f;
    }
  } else if (c(2, 1) == '2') {
    g.Rotation = Dyad_XY;
    T(g, 3) = 2.0f * T(ops[1], 3);
    // With the dyads in direction 2, the 31 and 32 groups keep this one at z = 0; the doubled
    // height remains for the sixfold screws, such as 1/3 for 61.
    if (c(1, 1) == '3' && (c(1, 2) == '1' || c(1, 2) == '2')) T(g, 3) = 0.0f;
  } else {
    g.Rotation = Mirror_X_Minus_Y;
    if (c(2, 1) == 'C') T(g, 3) = 0.5f;
  }
  Append_Products(g, base, ops);
}

void Build_Cubic(const Directions& c, int num_directions, int lattice_index, int& acentric, int& count,
                 std::span<Symmetry_Operator_Type> ops) {
  count = num_directions == 3 ? 24 : 12;
  // A first direction that opens with a plane letter means a centric group, though the symbol may
  // have no slash.
  if (c(1, 1) != '2' && c(1, 1) != '4' && c(1, 1) != '-') acentric = 0;
  ops[1].Rotation = Diagonal(1, -1, -1);
  ops[2].Rotation = Diagonal(-1, 1, -1);
  ops[3].Rotation = Diagonal(-1, -1, 1);
  if (c(1, 1) == 'N' || c(1, 1) == 'D') {
    const float h = c(1, 1) == 'N' ? 0.5f : 0.25f;
    ops[1].Translation = {0.0f, h, h};
    ops[2].Translation = {h, 0.0f, h};
    ops[3].Translation = {h, h, 0.0f};
  }
  // Places the dyads as three screw axes that do not meet, the first being x+1/2, -y+1/2, -z. The
  // F lattice is left out and keeps the translations it has.
  if (lattice_index != 7 && (c(1, 1) == 'A' || c(3, 1) == 'D' || c(1, 2) == '1' || c(1, 2) == '3')) {
    T(ops[1], 1) = T(ops[1], 2) = 0.5f;
    T(ops[2], 2) = T(ops[2], 3) = 0.5f;
    T(ops[3], 3) = T(ops[3], 1) = 0.5f;
  }
  Symmetry_Operator_Type triad;
  triad.Rotation = Triad_Diagonal;
  // Twelve operators are the four dyads under the identity, the triad and its square. The square
  // is applied to the first four by hand, because Append_Products with base 8 would fill sixteen
  // places.
  Append_Products(triad, 4, ops.subspan(0, 8));
  triad.Rotation = Triad_Diagonal_Squared;
  for (int k = 0; k < 4; ++k) ops[8 + k] = After(triad, ops[k]);
  if (num_directions != 3) return;

  Symmetry_Operator_Type g;
  g.Rotation = c(3, 1) == '2' ? Dyad_XY : Mirror_XY;
  const bool n_like = c(3, 1) == 'N' || c(1, 2) == '2';
  const bool d_like = c(3, 1) == 'D' || c(1, 2) == '1' || c(1, 2) == '3';
  if (c(3, 1) == 'C') T(g, 3) = 0.5f;
  if (n_like) T(g, 1) = T(g, 2) = 0.5f;
  if (d_like) T(g, 1) = T(g, 2) = 0.25f;
  if (n_like) T(g, 3) = 0.5f;
  if (d_like) {
    T(g, 3) = 0.25f;
    if (c(1, 2) == '1') {
      if (lattice_index == 1) T(g, 1) = 0.75f;
      if (lattice_index == 5) T(g, 2) = T(g, 3) = 0.75f;
    }
    if (c(1, 2) == '3' && lattice_index == 1) T(g, 2) = T(g, 3) = 0.75f;
  }
  Append_Products(g, 12, ops);
}

}  // namespace

Symmetry_Operator_Type Multiply_Symmetry_Operators_Reduced(const Symmetry_Operator_Type& op1,
                                                           const Symmetry_Operator_Type& op2, bool reduce) {
  // The result is built apart from the operands, so a caller may assign it over one of them.
  Symmetry_Operator_Type out;
  for (int i = 0; i < 3; ++i) {
    float t = op1.Translation[i];
    for (int j = 0; j < 3; ++j) {
      t += static_cast<float>(op1.Rotation[i][j]) * op2.Translation[j];
      int r = 0;
      for (int k = 0; k < 3; ++k) r += op1.Rotation[i][k] * op2.Rotation[k][j];
      out.Rotation[i][j] = r;
    }
    out.Translation[i] = t;
  }
  if (reduce) out.Translation = math::Reduce_Vector_Modulo_One(out.Translation);
  return out;
}

void Build_HM_Operators(const HM_Direction_Table& directions, int crystal_system, int num_directions, int lattice_index,
                        int& acentric, int& count, std::span<Symmetry_Operator_Type> ops) {
  const Directions c{directions};
  // Set before the branches: a system or symbol that adds nothing still leaves the identity in
  // ops[0] as a list of one.
  count = 1;
  switch (crystal_system) {
    case 1:
      // Triclinic groups need no second operator; a leading '-' only lowers the centre flag.
      if (c(1, 1) == '-') acentric = 0;
      break;
    case 2: Build_Monoclinic(c, count, ops); break;
    case 3: Build_Orthorhombic(c, lattice_index, acentric, count, ops); break;
    case 4: Build_Tetragonal(c, num_directions, lattice_index, acentric, count, ops); break;
    case 5:
    case 6: Build_Hexagonal_Family(c, num_directions, acentric, count, ops); break;
    case 7: Build_Cubic(c, num_directions, lattice_index, acentric, count, ops); break;
    default: break;
  }
}

}  // namespace quellix::spacegroups
