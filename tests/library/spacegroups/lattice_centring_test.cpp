// Lattice letters, centring vectors, crystal systems and the lattice of operator lists.
#include "spacegroups/lattice_centring.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// Compares to within 1e-6, so that thirds reached by different arithmetic still match, and goes
// through all three components even after one has failed.
void Expect_Vector(const Vec3f& got, const Vec3f& want) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-6f) << "component " << c;
}

// Rotations and translations of a list of operator texts.
struct Op_List {
  // Entry k of `rot` and entry k of `tra` come from the same text, so the two lists have the same
  // length and order.
  std::vector<Mat3i> rot;
  std::vector<Vec3f> tra;
};
// Keeps the order of the texts and gives two empty lists for no texts. The outcome of the parse is
// not looked at, so the texts must be ones the parser reads.
Op_List Ops(const std::vector<std::string>& texts) {
  Op_List l;
  for (const auto& t : texts) {
    Mat3i r{};
    Vec3f v{};
    qs::Parse_Operator_Text(t, 0, r, &v);
    l.rot.push_back(r);
    l.tra.push_back(v);
  }
  return l;
}

}  // namespace

TEST(MakeCentringVectors, ConventionalLetters) {
  struct Case {
    std::string text;
    char letter;
    int index;
    std::vector<Vec3f> columns;  // after the zero vector
  };
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  const std::vector<Case> cases = {
      {"p", 'P', 1, {}},
      {"-P", 'P', 1, {}},
      {"   P 21 21 21", 'P', 1, {}},
      {"A", 'A', 2, {{0, 0.5f, 0.5f}}},
      {"b", 'B', 3, {{0.5f, 0, 0.5f}}},
      {"C 2/c", 'C', 4, {{0.5f, 0.5f, 0}}},
      {"-I 4", 'I', 5, {{0.5f, 0.5f, 0.5f}}},
      {"r", 'R', 6, {{tt, t, t}, {t, tt, tt}}},
      {"F", 'F', 7, {{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The results are left in the Current_ globals, so they must be read before the next call
    // replaces them.
    qs::Make_Centring_Vectors(c.text);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(qs::Current_Lattice_Letter, c.letter);
    EXPECT_EQ(qs::Current_Lattice_Index, c.index);
    // The count includes the zero vector: F has three columns here and a count of 4. It is
    // asserted because the loop below indexes up to it.
    ASSERT_EQ(qs::Current_Num_Centrings, static_cast<int>(c.columns.size()) + 1);
    Expect_Vector(qs::Current_Centring_Vectors[0], {0, 0, 0});
    for (std::size_t k = 0; k < c.columns.size(); ++k) Expect_Vector(qs::Current_Centring_Vectors[k + 1], c.columns[k]);
  }
}

TEST(MakeCentringVectors, UnconventionalAndErrors) {
  const std::vector<Vec3f> given = {{0.25f, 0.25f, 0}, {0.5f, 0.5f, 0}};
  // Vectors given with a letter that names no conventional lattice are stored under Z with index
  // 8, whatever the letter was. The count becomes 3, the two given and the zero vector in slot 0.
  qs::Make_Centring_Vectors("X", 2, given);
  EXPECT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Current_Lattice_Letter, 'Z');
  EXPECT_EQ(qs::Current_Lattice_Index, 8);
  ASSERT_EQ(qs::Current_Num_Centrings, 3);
  Expect_Vector(qs::Current_Centring_Vectors[1], given[0]);
  Expect_Vector(qs::Current_Centring_Vectors[2], given[1]);

  // Sets the index to 5, so that the failing call after it can show that it leaves the index
  // alone.
  qs::Make_Centring_Vectors("I");
  qs::Make_Centring_Vectors("Z");
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Symmetry_Error_Text, "Unconventional Lattice Symbol Z needs centring vectors");
  EXPECT_EQ(qs::Current_Lattice_Letter, 'Z');
  EXPECT_EQ(qs::Current_Lattice_Index, 5);  // kept from the previous call
  EXPECT_EQ(qs::Current_Num_Centrings, 1);

  // A letter that is not a lattice letter is still recorded as the current one, but just the zero
  // vector remains.
  qs::Make_Centring_Vectors("Q 2");
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Symmetry_Error_Text, "Wrong Lattice Symbol Q");
  EXPECT_EQ(qs::Current_Lattice_Letter, 'Q');
  EXPECT_EQ(qs::Current_Num_Centrings, 1);

  // More vectors than the current lattice can hold, or than were given, fail without writing.
  const std::vector<Vec3f> many(qs::Max_Centring_Vectors, Vec3f{0.5f, 0, 0});
  // One of the Max_Centring_Vectors slots belongs to the zero vector, so this many given vectors
  // are one too many.
  qs::Make_Centring_Vectors("Z", qs::Max_Centring_Vectors, many);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Current_Num_Centrings, 1);
  // The count says 3 but `given` holds two vectors.
  qs::Make_Centring_Vectors("Z", 3, given);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  // The largest count that fits, filling the slots exactly together with the zero vector. The
  // vectors are all equal and each is still counted, so duplicates are not merged here as they are
  // in Deduce_Lattice_Symbol.
  qs::Make_Centring_Vectors("Z", qs::Max_Centring_Vectors - 1, many);
  EXPECT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Current_Num_Centrings, qs::Max_Centring_Vectors);
}

namespace {

// Deduce_Lattice_Symbol on the vectors given, in a list of the current lattice's capacity: the
// count it leaves, the list in `v`.
int Deduce(const std::vector<Vec3f>& in, std::vector<Vec3f>& v, char& letter) {
  // Sized to the full capacity and not to the input, because the closure adds sums behind the
  // given vectors. Entries from the returned count on are not part of the result, and `in` must
  // not be longer than the capacity.
  v.assign(qs::Max_Centring_Vectors, Vec3f{});
  std::copy(in.begin(), in.end(), v.begin());
  int n = static_cast<int>(in.size());
  // Clears an error left by an earlier call, which would otherwise be taken for one of this call.
  qs::Reset_Error_Symmetry();
  // `n` goes in as the number of vectors given and comes back as the number after zero vectors and
  // duplicates are dropped and sums added. The zero vector is not counted.
  qs::Deduce_Lattice_Symbol(n, v, letter);
  return n;
}

}  // namespace

TEST(DeduceLatticeSymbol, CleansClosesAndNames) {
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  struct Case {
    std::vector<Vec3f> in;
    char letter;
    int count;
  };
  const std::vector<Case> cases = {
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 'F', 3},
      {{{t, tt, tt}}, 'R', 2},
      {{{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}, 'I', 1},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}, 'Z', 3},
      {{{0, 0, 0}}, 'P', 0},
      {{{0.5f, 0, 0}}, 'Z', 1},
      {{{0.25f, 0, 0}}, 'Z', 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    std::vector<Vec3f> v;
    char letter = ' ';
    EXPECT_EQ(Deduce(c.in, v, letter), c.count);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(letter, c.letter);
  }
  // The closure of (1/12, 0, 0), (0, 1/12, 0) and (0, 0, 1/12) has 1727 vectors.
  std::vector<Vec3f> v(qs::Max_Centring_Vectors);
  // Each of the three has order 12, so the closure has 12 * 12 * 12 = 1728 members with the zero
  // vector.
  v[0] = {1.0f / 12, 0, 0};
  v[1] = {0, 1.0f / 12, 0};
  v[2] = {0, 0, 1.0f / 12};
  int n = 3;
  char letter = ' ';
  qs::Reset_Error_Symmetry();
  qs::Deduce_Lattice_Symbol(n, v, letter);
  // The closure does not fit the list, which is reported as an error, while the letter is still
  // set to Z.
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(letter, 'Z');
  // The count stays one below the capacity even when the closure is cut short, as the current
  // lattice also has to hold the zero vector.
  EXPECT_LE(n, qs::Max_Centring_Vectors - 1);
}

// Every sum of the vectors given is kept, on the grid of 24ths exactly (k/24 in float): the
// multiples of one vector are its cyclic group, whatever a sum in floats would drift to; spellings
// of one 24th are one vector; vectors off the grid are closed in floats.
TEST(DeduceLatticeSymbol, KeepsEverySumOnTheGridExactly) {
  struct Case {
    std::vector<Vec3f> in;
    int count;
  };
  // A vector of order m gives m - 1 non-zero multiples: (1/2,1/3,0) has order 6 and gives 5.
  // Independent vectors multiply their orders, 2 * 3 * 4 - 1 = 23. In the last case 24 * 0.0004
  // rounds to 0, so that vector vanishes, and 24 * 0.9997 rounds to 24, a whole cell, which leaves
  // (0,1/2,0) alone.
  const std::vector<Case> cases = {
      {{{0.5f, 1.0f / 3, 0}}, 5},
      {{{1.0f / 3, 2.0f / 3, 0.5f}}, 5},
      {{{1.0f / 12, 1.0f / 3, 0}}, 11},
      {{{0.3333f, 0.6667f, 0}, {1.0f / 3, 2.0f / 3, 0}, {0.3337f, 0.6663f, 0}}, 2},
      {{{0.5f, 0, 0}, {0, 1.0f / 3, 0}, {0, 0, 0.25f}}, 23},
      {{{0.0004f, 0.0004f, 0}, {0.9997f, 0.5f, 0}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<Vec3f> v;
    char letter = ' ';
    const int n = Deduce(c.in, v, letter);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    ASSERT_EQ(n, c.count);
    // Each vector exactly a 24th, each once, and the set closed under addition.
    std::set<std::array<int, 3>> steps;
    for (int k = 0; k < n; ++k) {
      std::array<int, 3> s{};
      for (int i = 0; i < 3; ++i) {
        s[i] = static_cast<int>(std::lround(24.0f * v[k][i]));
        // Compared for equality on purpose: the value must be the very float that k/24 gives, not
        // one close to it.
        EXPECT_EQ(v[k][i], static_cast<float>(s[i]) / 24.0f);
      }
      steps.insert(s);
    }
    // The set drops repeats, so equal sizes mean that no vector was listed twice.
    EXPECT_EQ(steps.size(), static_cast<std::size_t>(n));
    // The zero vector is not listed in `v` but is reached by sums such as 1/2 + 1/2, so it has to
    // be added before closure is checked.
    steps.insert({0, 0, 0});
    for (const auto& a : steps)
      for (const auto& b : steps)
        EXPECT_EQ(steps.count({(a[0] + b[0]) % 24, (a[1] + b[1]) % 24, (a[2] + b[2]) % 24}), 1u);
  }
  // Off the grid: the fifths of a.
  std::vector<Vec3f> v;
  char letter = ' ';
  // 24 * 0.2 is 4.8, no whole step of the grid. The multiples 0.2, 0.4, 0.6 and 0.8 are still
  // found, without an error.
  EXPECT_EQ(Deduce({{0.2f, 0, 0}}, v, letter), 4);
  EXPECT_FALSE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(letter, 'Z');
}

TEST(DeduceCrystalSystem, ByRotationCounts) {
  struct Case {
    std::vector<std::string> ops;
    int code;
    char letter;
  };
  // Codes 5 and 6 share the letter h, so the letter alone does not separate them. A twofold
  // rotation with the identity gives 2, but the same pair listed with its inversion products gives
  // 1, as does an empty list.
  const std::vector<Case> cases = {
      {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y", "z,-x,-y", "-z,-x,y", "-z,x,-y", "y,z,x", "-y,z,-x",
        "y,-z,-x", "-y,-z,x"},
       7,
       'c'},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z", "-x,-y,z", "y,-x+y,z", "x-y,x,z", "y,x,-z", "x-y,-y,-z", "-x,-x+y,-z",
        "-y,-x,-z", "-x+y,y,-z", "x,x-y,-z"},
       6,
       'h'},
      {{"x,y,z", "-y,x-y,z", "-x+y,-x,z"}, 5, 'h'},
      {{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}, 4, 't'},
      {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, 3, 'o'},
      {{"x,y,z", "-x,y,-z"}, 2, 'm'},
      {{"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"}, 1, 'a'},
      {{}, 1, 'a'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const Op_List l = Ops(c.ops);
    int code = 0;
    char letter = ' ';
    qs::Reset_Error_Symmetry();
    qs::Deduce_Crystal_System(static_cast<int>(l.rot.size()), l.rot, code, letter);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(letter, c.letter);
    // Cleared so that the result of the matrix overload cannot pass for that of the text overload
    // called next.
    code = 0;
    letter = ' ';
    qs::Deduce_Crystal_System(static_cast<int>(c.ops.size()), c.ops, code, letter);
    EXPECT_EQ(code, c.code);
  }
  // A singular matrix has no rotation order.
  int code = 42;
  char letter = '?';
  qs::Reset_Error_Symmetry();
  Mat3i trace2{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  trace2[2][2] = 0;  // determinant 0
  std::vector<Mat3i> l = {trace2};
  qs::Deduce_Crystal_System(1, l, code, letter);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_EQ(qs::Symmetry_Error_Text, " Axes rotation wrong");
  // A failing call leaves both outputs as they were, so callers have to look at the error flag
  // before using them.
  EXPECT_EQ(code, 42);
  EXPECT_EQ(letter, '?');
}

TEST(DeduceLatticeFromOperators, LatticeCentreAndSymbol) {
  struct Case {
    std::vector<std::string> ops;
    // A blank asks for the letter to be deduced from the list. Z keeps the listed translations as
    // they stand, while C on a list without translations still gives P.
    char given;
    char letter;
    int index;
    int centrings;
    // 1 means no inversion in the list, 0 an inversion whose centre lies off the origin, and 2 one
    // at the origin. With both kinds listed the answer is 2, whichever comes first.
    int centre_code;
    Vec3f centre;
    std::string symbol;
  };
  // The first two cases share one list: deduced, the sum (1/2,0,1/2) is added and F has 4 vectors;
  // given as Z, the list is not closed and stays at 3. An inversion with translation 1/2 has its
  // centre at half of that, 1/4.
  const std::vector<Case> cases = {
      {{"x,y,z", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2"}, ' ', 'F', 7, 4, 1, {0, 0, 0}, "aF"},
      {{"x,y,z", "x+1/2,y+1/2,z", "x,y+1/2,z+1/2"}, 'Z', 'Z', 8, 3, 1, {0, 0, 0}, "aZ"},
      {{"x,y,z", "x+1,y,z"}, ' ', 'Z', 8, 2, 1, {0, 0, 0}, "aZ"},
      {{"x,y,z", "-x+1/2,-y+1/2,-z+1/2"}, ' ', 'P', 1, 1, 0, {0.25f, 0.25f, 0.25f}, "aP"},
      {{"x,y,z", "-x,-y,-z", "-x+1/2,-y+1/2,-z+1/2"}, ' ', 'P', 1, 1, 2, {0, 0, 0}, "aP"},
      {{"x,y,z", "-x+1/2,-y+1/2,-z+1/2", "-x,-y,-z"}, ' ', 'P', 1, 1, 2, {0, 0, 0}, "aP"},
      {{"x,y,z", "-x,y,-z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z"}, ' ', 'C', 4, 2, 1, {0, 0, 0}, "mC"},
      {{"x,y,z"}, 'C', 'P', 1, 1, 1, {0, 0, 0}, "aP"},
      // A complete list: centring copies and inversion products name the rotation once.
      {{"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,y+1/2,-z", "-x+1/2,-y+1/2,-z",
        "x+1/2,-y+1/2,z"},
       ' ',
       'C',
       4,
       2,
       2,
       {0, 0, 0},
       "mC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Op_List l = Ops(c.ops);
    // `code` is received but not compared; the crystal system is checked through the first letter
    // of the symbol, such as the m of mC.
    int code = 0, centre_code = 0, index = 0;
    std::string symbol, text;
    Vec3f centre{};
    qs::Deduce_Lattice_From_Operators(code, centre_code, index, static_cast<int>(l.rot.size()), l.rot, l.tra, symbol,
                                      centre, text, c.given);
    EXPECT_FALSE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(text, std::string(1, c.letter));
    EXPECT_EQ(index, c.index);
    // The call also makes the deduced lattice the current one, so it replaces whatever
    // Make_Centring_Vectors had set up.
    EXPECT_EQ(qs::Current_Lattice_Index, c.index);
    EXPECT_EQ(qs::Current_Num_Centrings, c.centrings);
    EXPECT_EQ(centre_code, c.centre_code);
    Expect_Vector(centre, c.centre);
    EXPECT_EQ(symbol, c.symbol);
  }
}

TEST(LatticeLetters, StrictAndLenient) {
  const float t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  struct Case {
    std::vector<Vec3f> v;
    char strict;
    char lenient;
  };
  const std::vector<Case> cases = {
      {{}, 'P', 'P'},
      {{{0.5f, 0.5f, 0}}, 'C', 'C'},
      {{{0, 0.5f, 0.5f}, {0.5f, 0, 0.5f}}, 'F', 'F'},
      {{{0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}}, 'F', 'F'},
      {{{0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}}, 'I', 'I'},
      {{{0, 0.5f, 0.5f}, {tt, t, t}}, 'R', 'R'},
      {{{0.5f, 0.5f, 0.5f}, {0.1f, 0, 0}}, 'Z', 'I'},
      {{{0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}}, 'Z', 'C'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v.size());
    const int n = static_cast<int>(c.v.size());
    EXPECT_EQ(qs::Get_Lattice_Letter_Strict(n, c.v), c.strict);
    EXPECT_EQ(qs::Get_Lattice_Letter_Lenient(n, c.v), c.lenient);
  }
}
