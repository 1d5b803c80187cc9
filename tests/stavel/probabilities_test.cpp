// Existence probabilities, layer sequences, pair factors and layer-count digits.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Starts a new model and sets the number of layer types. The tests write just the nonzero
// probabilities afterwards, so they rely on alpha_ij and layer_prob being zero when this returns.
void Types(int n) {
  Begin_Model(3, 3, 3, 90);
  Eng.n_layers = n;
}
}  // namespace

TEST(ExistenceProbabilities, TableOfStackings) {
  struct Case {
    const char* name;
    int n;
    std::vector<std::tuple<int, int, double>> alpha;  // from, to, probability
    // Expected layer_prob of type i stands at g[i - 1], because the engine counts its layer types
    // from 1.
    std::vector<double> g;
  };
  // The expected values solve g = alpha g with a sum of 1. For the two-state chain g1 = 0.7 g1 +
  // 0.6 g2, so 0.3 g1 = 0.6 g2, which gives 2/3 and 1/3. Two self-repeating types have no unique
  // solution; they are expected to share the probability equally, and type 3, which nothing leads
  // to, gets 0.
  const std::vector<Case> cases = {
      {"self repeating", 2, {{1, 1, 1.0}, {2, 1, 1.0}}, {1.0, 0.0}},
      {"two self repeating", 3, {{1, 1, 1.0}, {2, 2, 1.0}, {3, 1, 1.0}}, {0.5, 0.5, 0.0}},
      {"strict alternation", 2, {{1, 2, 1.0}, {2, 1, 1.0}}, {0.5, 0.5}},
      {"two-state chain", 2, {{1, 1, 0.7}, {1, 2, 0.3}, {2, 1, 0.6}, {2, 2, 0.4}}, {2.0 / 3.0, 1.0 / 3.0}},
      {"three-cycle", 3, {{1, 2, 1.0}, {2, 3, 1.0}, {3, 1, 1.0}}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
  };
  for (const auto& c : cases) {
    Types(c.n);
    // The first index of alpha_ij is the layer that follows and the second the layer it follows:
    // {1, 2, 0.3} goes to alpha_ij[2][1].
    for (auto [i, j, a] : c.alpha) Eng.alpha_ij[j][i] = a;
    ASSERT_TRUE(GET_G()) << c.name;
    for (int i = 1; i <= c.n; ++i) EXPECT_NEAR(Eng.layer_prob[i], c.g[i - 1], 1e-12) << c.name << " " << i;
  }
}

TEST(ExistenceProbabilities, RefusesSingularAndOversizedSystems) {
  Screen_Capture screen;
  // Two closed classes (1 <-> 2 and 3 <-> 4): no unique stationary stacking.
  Types(4);
  Eng.alpha_ij[2][1] = Eng.alpha_ij[1][2] = Eng.alpha_ij[4][3] = Eng.alpha_ij[3][4] = 1.0;
  EXPECT_FALSE(GET_G());
  EXPECT_TRUE(screen.Has(" => ERROR: Stacking probabilities give a singular matrix in GET_G"));
  // More layer types than the engine holds: refused before any slot past the table is read, even
  // when a self-repeating layer would otherwise settle the probabilities at once.
  screen.lines.clear();
  Types(Max_Layers + 1);
  Eng.alpha_ij[1][1] = 1.0;
  EXPECT_FALSE(GET_G());
  // One refusal leaves two messages, that of the matrix routine and that of GET_G.
  EXPECT_TRUE(screen.Has("Matrix too large for LUDCMP"));
  EXPECT_TRUE(screen.Has("singular matrix in GET_G"));
}

TEST(LayerSequence, RandomSequencesFollowTheProbabilities) {
  Screen_Capture screen;
  // Returning the same seed at each call is what lets two runs of GETLAY be compared further down.
  Set_Sequence_Seed_Source([] { return std::uint64_t{12345}; });
  // One layer type: 1 1 1 1 1.
  Types(1);
  Eng.alpha_ij[1][1] = 1.0;
  // GET_G has to come before GETLAY: the first layer is drawn from layer_prob, the later ones from
  // alpha_ij.
  ASSERT_TRUE(GET_G());
  Eng.l_cnt = 5;
  ASSERT_TRUE(GETLAY());
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(Eng.stack_sequence[p], 1);
  EXPECT_TRUE(screen.Has(" => Generating a random sequence of "));
  // Strict alternation: whatever the first layer, the rest alternate.
  Types(2);
  Eng.alpha_ij[2][1] = Eng.alpha_ij[1][2] = 1.0;
  ASSERT_TRUE(GET_G());
  Eng.l_cnt = 40;
  ASSERT_TRUE(GETLAY());
  for (int p = 2; p <= 40; ++p) EXPECT_NE(Eng.stack_sequence[p], Eng.stack_sequence[p - 1]) << p;
  // The same seed gives the same sequence.
  auto first = Eng.stack_sequence;
  // Nonzero entries count as given layers, so without clearing them the second call would keep the
  // first sequence and the comparison would prove nothing.
  Eng.stack_sequence = {};
  ASSERT_TRUE(GETLAY());
  EXPECT_EQ(first, Eng.stack_sequence);
  Set_Sequence_Seed_Source(nullptr);
}

TEST(LayerSequence, RepairsAGivenLayerThatCannotFollow) {
  Screen_Capture screen;
  Set_Sequence_Seed_Source([] { return std::uint64_t{7}; });
  Types(2);
  Eng.alpha_ij[1][1] = 1.0;  // type 1 only follows itself
  // After a type-2 layer both types are equally likely, so the redrawn positions can be checked
  // for being filled but not for a type.
  Eng.alpha_ij[2][2] = 0.5;
  Eng.alpha_ij[1][2] = 0.5;
  Eng.layer_prob[1] = 1.0;
  Eng.stack_sequence = {};
  Eng.stack_sequence[1] = 1;
  // Positions 2 and 3 are 0 and get drawn, and after type 1 that can only give type 1. The
  // sequence 1 1 1 2 _ thus becomes 1 1 2 x y, with x and y drawn.
  Eng.stack_sequence[4] = 2;  // after drawn type-1 layers, where 2 may not follow 1
  Eng.l_cnt = 5;
  ASSERT_TRUE(GETLAY());
  EXPECT_EQ(Eng.stack_sequence[3], 2);  // moved back over position 3
  EXPECT_NE(Eng.stack_sequence[4], 0);  // position 4 drawn again after type 2
  EXPECT_NE(Eng.stack_sequence[5], 0);
  Set_Sequence_Seed_Source(nullptr);
}

TEST(LayerSequence, RefusesCountsBeyondTheSequenceAndImpossibleLayers) {
  Screen_Capture screen;
  Types(1);
  Eng.alpha_ij[1][1] = 1.0;
  Eng.layer_prob[1] = 1.0;
  // The probabilities are valid here, so the count alone has to cause the refusal.
  Eng.l_cnt = 5001;
  EXPECT_FALSE(GETLAY());
  Types(2);
  Eng.layer_prob[1] = 1.0;  // type 1 has no successor
  // The first layer can be drawn as type 1; the failure comes at layer 2, the number the message
  // names.
  Eng.l_cnt = 3;
  EXPECT_FALSE(GETLAY());
  EXPECT_TRUE(screen.Has(" ERROR: GETLAY could not generate layer    2.$"));
  Types(2);
  Eng.l_cnt = 3;  // existence probabilities all zero
  EXPECT_FALSE(GETLAY());
  EXPECT_TRUE(screen.Has(" ERROR: GETLAY could not generate the first layer."));
}

TEST(LayerCountDigits, TableOfCounts) {
  Screen_Capture screen;
  struct Case {
    float x;
    bool ok;
    int highest;
    std::vector<int> set;
  };
  // Digit p stands for 2^(p-1), and highest is the position of the top digit set. 5.9 is cut to 5
  // = 4 + 1, digits 3 and 1; 1023 fills the ten digits and 1024 would need an eleventh.
  for (const Case& c : std::vector<Case>{{1023, true, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                         {0, true, 0, {}},
                                         {5.9f, true, 3, {1, 3}},
                                         {2, true, 2, {2}},
                                         {1024, false, 0, {}}}) {
    Eng.pow_bits = {};
    EXPECT_EQ(BINPOW(c.x), c.ok) << c.x;
    // n_pow_digits is not reset between cases: 1024 comes after 2, which left it at 2, so a
    // refused count has to write the 0 itself.
    EXPECT_EQ(Eng.n_pow_digits, c.highest) << c.x;
    if (!c.ok) continue;
    for (int p = 1; p <= 10; ++p)
      EXPECT_EQ(Eng.pow_bits[p], std::find(c.set.begin(), c.set.end(), p) != c.set.end() ? 1 : 0) << c.x << " " << p;
  }
  EXPECT_TRUE(screen.Has("  ERROR in BINPOW: Invalid exponent     1024"));
  EXPECT_TRUE(screen.Has("  Maximum No. of layers allowed =     1022"));
  EXPECT_TRUE(screen.Has("  Maximum supported by Plicax is    2047"));
}

TEST(PairFactorsAndRandomProbabilities, FillOnlyTheModelsBlock) {
  Types(3);
  // A marker just outside the 3 by 3 block shows whether the fill runs past the model's layer
  // types.
  Eng.pair_factor[4][4] = 7.0;
  Set_Layer_Pair_Factors();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(Eng.pair_factor[j][i], 0.999);
  EXPECT_EQ(Eng.pair_factor[4][4], 7.0);
  EXPECT_EQ(Eng.pair_factor[1][4], 0.0);
  Randomize_Stacking_Probabilities();
  for (int i = 1; i <= 3; ++i) {
    double sum = 0;
    // The sum runs over the layers j that may follow type i, since those are the probabilities
    // that must add up to 1.
    for (int j = 1; j <= 3; ++j) {
      EXPECT_GE(Eng.alpha_ij[j][i], 0.0);
      sum += Eng.alpha_ij[j][i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12);
  }
}
