// Removing, adding and copying patterns: the columns of the thirty per-pattern run arrays and of
// WGHT after each operation, the byte tally, the refusals and the copy of a pattern's model data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "model/pattern_operations.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"

namespace tarnvale {
namespace {

// Exercises the decrease, increase and copy of patterns by filling the run arrays with telling
// values, photographing their bytes, running one operation and comparing column by column. All
// state is global: the sizes, the arrays, the byte limit and tally, and PCR.NPATT, so the order of
// calls matters. Sizes are set before an allocation, and a reference tally is taken before the
// arrays are filled, because taking it replaces them. The operations leave PCR.NPATT alone, so a
// test that chains two of them sets it in between. The fixture collects screen lines in a vector
// and puts the shared state back afterwards.
constexpr int Rows_R = 7;   // MaxREFLX of the tests
constexpr int Rows_N = 11;  // MaxPOINT of the tests

// The thirty per-pattern arrays, visited with their position in the run's fixed order.
template <class F>
void Each_Array(F&& f) {
  Refl_Arrays_Type& r = Refl_Arrays;
  Pattern_Arrays_Type& p = Pattern_Arrays;
  // The position is zero-based and doubles as the index into the snapshot vectors. VAR gets 25, a
  // number the decrease test uses literally, so inserting or reordering arrays above it means
  // changing that test too. WGHT is not visited; it holds records and is checked separately.
  int i = 0;
  f(r.SPEC_REF, i++);
  f(r.IREFS, i++);
  f(r.extraSXinfo, i++);
  f(r.MLT, i++);
  f(r.ICOD, i++);
  f(r.IHKL, i++);
  f(r.FF, i++);
  f(r.FHASEN, i++);
  f(r.HALFL, i++);
  f(r.HALFG, i++);
  f(r.GAM, i++);
  f(r.GGI, i++);
  f(r.CCI, i++);
  f(r.ALFI, i++);
  f(r.BETI, i++);
  f(r.SL_I, i++);
  f(r.DL_I, i++);
  f(r.ASFA, i++);
  f(r.BSFA, i++);
  f(r.FOBS, i++);
  f(r.SIGM, i++);
  f(r.CORR, i++);
  f(r.REFS, i++);
  f(p.TXV, i++);
  f(p.Y, i++);
  f(p.VAR, i++);
  f(p.YC, i++);
  f(p.BK, i++);
  f(p.KR, i++);
  f(p.IWW, i++);
}

template <class T>
std::int64_t Columns(const quellix::Table2<T>& a) {
  // The last dimension counts the patterns, here and in the three-dimensional overload.
  return a.n2;
}
template <class T>
std::int64_t Columns(const quellix::Table3<T>& a) {
  return a.n3;
}
template <class T>
std::size_t Column_Bytes(const quellix::Table2<T>& a) {
  // This is the stride between patterns. It works as an offset because the first index runs
  // fastest, which puts the elements of one pattern side by side.
  return static_cast<std::size_t>(a.n1) * sizeof(T);
}
template <class T>
std::size_t Column_Bytes(const quellix::Table3<T>& a) {
  return static_cast<std::size_t>(a.n1) * a.n2 * sizeof(T);
}

// A value that tells array, column and element apart.
template <class T>
T Marker(int array, int column, int element) {
  // Array 2, column 3, element 4 gives 200000 + 3000 + 4 + 1 = 203005. The + 1 keeps the first
  // element of array 0 from relying on its column alone, and the parts stay separate while columns
  // are below 100 and element + 1 is below 1000.
  const int v = array * 100000 + column * 1000 + element + 1;
  if constexpr (std::is_same_v<T, Extra_SX_Info_Type>) {
    // The value-initialised object leaves zeros behind the short text, so byte comparisons do not
    // depend on leftovers.
    T x{};
    std::snprintf(x.Text.data(), x.Text.size(), "%d", v);
    return x;
  } else if constexpr (std::is_same_v<T, Point_Reflections>) {
    // Opposite signs make an exchange of the two members visible.
    return T{v, -v};
  } else if constexpr (std::is_same_v<T, Run_Flag>) {
    // A flag has room for two values only, so neighbouring columns get opposite patterns: element
    // 0 is 1 in column 1 and 0 in column 2. A shift by one column therefore shows.
    return static_cast<T>((column + element) % 2);
  } else {
    return static_cast<T>(v);
  }
}

// Creates the run arrays for np patterns and fills every column of every array with markers,
// and WGHT record j with j in W(1).
void Test_Sizes() {
  // These must be in place before Allocate_Dynamic_Arrays is called, since the row counts of the
  // arrays come from them.
  Run_Dimensions.MaxPOINT = Rows_N;
  Run_Dimensions.MaxREFLX = Rows_R;
  Run_Dimensions.MaxPARAM = 3;
  Run_Dimensions.MaxOVERL = 2;
}

void Allocate_And_Fill(int np) {
  Test_Sizes();
  // Lifts a limit that an earlier step may have lowered, so that this allocation is not refused.
  Run_Array_State.Byte_Limit = INT64_MAX;
  PCR.NPATT = np;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  Each_Array([](auto& a, int index) {
    using T = std::decay_t<decltype(a.values[0])>;
    // Elements per column. With 7 rows, flat index 9 falls in column 9 / 7 + 1 = 2 at element 9 %
    // 7 = 2. The loop runs over the whole storage and not up to np, so the second column VAR has
    // for a single pattern is marked as well.
    const std::size_t block = Column_Bytes(a) / sizeof(T);
    for (std::size_t e = 0; e < a.values.size(); ++e)
      a.values[e] = Marker<T>(index, static_cast<int>(e / block) + 1, static_cast<int>(e % block));
  });
  // Records count from 1. W(1) then names the pattern a record came from, wherever it is moved.
  for (int j = 1; j <= np; ++j) Pattern_Arrays.WGHT[j].W[1] = static_cast<float>(j);
}

// The bytes of column j of every array, in order.
struct Snapshot {
  // Columns serve to follow a pattern that moves, the whole arrays to prove that nothing changed.
  // Both are deep copies and stay valid when the operation reallocates the arrays.
  std::vector<std::vector<std::vector<unsigned char>>> columns;  // [array][column - 1]
  std::vector<std::vector<unsigned char>> whole;                 // [array]: every byte
  std::vector<Weighting_Record_Type> weights;
  std::int64_t tally = 0;
};

template <class T>
std::vector<unsigned char> Bytes_Of(const T* first, std::size_t bytes) {
  std::vector<unsigned char> out(bytes);
  // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (bytes != 0) std::memcpy(out.data(), first, bytes);
  return out;
}

Snapshot Take_Snapshot() {
  Snapshot s;
  Each_Array([&](auto& a, int) {
    std::vector<std::vector<unsigned char>> cols;
    const std::size_t cb = Column_Bytes(a);
    // Comparing bytes makes the checks exact to the bit, with no float tolerance and no need for a
    // comparison operator on the element types.
    const auto* base = reinterpret_cast<const unsigned char*>(a.values.data());
    for (std::int64_t j = 0; j < Columns(a); ++j) cols.push_back(Bytes_Of(base + j * cb, cb));
    s.columns.push_back(cols);
    s.whole.push_back(Bytes_Of(base, a.values.size() * sizeof(a.values[0])));
  });
  s.weights = Pattern_Arrays.WGHT.values;
  s.tally = Run_Array_State.Allocated_Bytes;
  return s;
}

// What a fresh creation of the run arrays tallies for np patterns.
std::int64_t Fresh_Tally(int np) {
  // NPATT is restored but the arrays are not: they stay allocated for np patterns and lose their
  // former contents. Callers therefore ask for the tally first and call Allocate_And_Fill
  // afterwards.
  const int saved = PCR.NPATT;
  PCR.NPATT = np;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  const std::int64_t tally = Run_Array_State.Allocated_Bytes;
  PCR.NPATT = saved;
  return tally;
}

bool Same_Weight(const Weighting_Record_Type& a, const Weighting_Record_Type& b) {
  // Goes by the two fields and not by bytes, so storage belonging to neither cannot cause a
  // difference.
  return a.Refine == b.Refine && a.W == b.W;
}

class Pattern_Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    Message_Unit = 6;
    Console_Screen_Form = false;
    // Needed here although Allocate_And_Fill repeats it, because some tests call Fresh_Tally
    // first.
    Test_Sizes();
    Set_Screen_Line_Writer([this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override {
    // The writer captured this fixture, so it has to be detached before lines_ is destroyed.
    Set_Screen_Line_Writer(nullptr);
    Run_Array_State.Byte_Limit = INT64_MAX;
    Deallocate_Dynamic_Arrays();
    PCR.NPATT = 1;
  }
  std::vector<std::string> lines_;
};

struct Decrease_Case {
  int npatt;
  int removed;
};

TEST_F(Pattern_Operations, DecreaseDropsTheColumnOfThePatternAndMovesTheLaterOnesDown) {
  // Covers the first, a middle and the last pattern. {4, 2} moves two columns, and the pairs with
  // two patterns reach the case where VAR may not shrink to one column.
  const Decrease_Case cases[] = {{3, 2}, {3, 1}, {3, 3}, {2, 1}, {2, 2}, {4, 2}};
  for (const Decrease_Case& c : cases) {
    SCOPED_TRACE("NPATT " + std::to_string(c.npatt) + ", pattern " + std::to_string(c.removed));
    const std::int64_t expected_tally = Fresh_Tally(c.npatt - 1);
    Allocate_And_Fill(c.npatt);
    const Snapshot before = Take_Snapshot();
    ASSERT_TRUE(Decrease_Patterns(c.removed));
    EXPECT_TRUE(lines_.empty());
    // Lowering the count is left to the caller.
    EXPECT_EQ(PCR.NPATT, c.npatt);
    const Snapshot after = Take_Snapshot();
    for (std::size_t a = 0; a < after.columns.size(); ++a) {
      SCOPED_TRACE("array " + std::to_string(a + 1));
      // Y is shifted like every other array; VAR alone keeps at least two columns.
      const std::size_t expected_columns = a == 25 ? std::max(c.npatt - 1, 2) : c.npatt - 1;
      ASSERT_EQ(after.columns[a].size(), expected_columns);
      for (int j = 1; j <= c.npatt - 1; ++j) {
        // For {4, 2} the new columns 1, 2, 3 come from the old 1, 3, 4. The loop ends at npatt -
        // 1, so VAR's spare second column is not compared when one pattern remains.
        const int from = j < c.removed ? j : j + 1;
        EXPECT_EQ(after.columns[a][j - 1], before.columns[a][from - 1]) << "column " << j;
      }
    }
    ASSERT_EQ(Pattern_Arrays.WGHT.Last(), c.npatt - 1);
    for (int j = 1; j <= c.npatt - 1; ++j)
      EXPECT_FLOAT_EQ(Pattern_Arrays.WGHT[j].W[1], static_cast<float>(j < c.removed ? j : j + 1));
    // The tally is what the run arrays for one pattern fewer take.
    EXPECT_EQ(Run_Array_State.Allocated_Bytes, expected_tally);
  }
}

TEST_F(Pattern_Operations, DecreaseWithOnePatternIsRefusedAndChangesNothing) {
  Allocate_And_Fill(1);
  const Snapshot before = Take_Snapshot();
  EXPECT_FALSE(Decrease_Patterns(1));
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
  const Snapshot after = Take_Snapshot();
  // Whole arrays are compared, since a refusal must not even move data within them.
  EXPECT_EQ(after.whole, before.whole);
  EXPECT_EQ(after.tally, before.tally);
}

TEST_F(Pattern_Operations, IncreaseKeepsEveryColumnAndClearsTheNewOne) {
  // 79 is the largest count that can still grow; 1 is the case where VAR already has the column to
  // be added.
  for (int np : {1, 2, 5, 79}) {
    SCOPED_TRACE("NPATT " + std::to_string(np));
    const std::int64_t expected_tally = Fresh_Tally(np + 1);
    Allocate_And_Fill(np);
    const Snapshot before = Take_Snapshot();
    ASSERT_TRUE(Increase_Patterns());
    EXPECT_EQ(PCR.NPATT, np);
    const Snapshot after = Take_Snapshot();
    for (std::size_t a = 0; a < after.columns.size(); ++a) {
      SCOPED_TRACE("array " + std::to_string(a + 1));
      ASSERT_EQ(std::ssize(after.columns[a]), np + 1);
      // The bound is the old column count, not np. For np = 1 this demands that the marked second
      // column of VAR survives.
      for (std::size_t j = 0; j < before.columns[a].size(); ++j) EXPECT_EQ(after.columns[a][j], before.columns[a][j]);
      // The new column of a pattern is clear (VAR of a single pattern already had its second one).
      if (before.columns[a].size() <= static_cast<std::size_t>(np)) {
        const std::vector<unsigned char>& added = after.columns[a][np];
        EXPECT_EQ(added, std::vector<unsigned char>(added.size(), 0));
      }
    }
    ASSERT_EQ(Pattern_Arrays.WGHT.Last(), np + 1);
    for (int j = 1; j <= np; ++j) EXPECT_FLOAT_EQ(Pattern_Arrays.WGHT[j].W[1], static_cast<float>(j));
    // The added record must equal a default-constructed one.
    EXPECT_TRUE(Same_Weight(Pattern_Arrays.WGHT[np + 1], Weighting_Record_Type{}));
    EXPECT_EQ(Run_Array_State.Allocated_Bytes, expected_tally);
  }
  EXPECT_TRUE(lines_.empty());
}

TEST_F(Pattern_Operations, IncreaseThenDecreaseOfTheNewPatternRestoresEveryBit) {
  for (int np : {1, 2, 3}) {
    SCOPED_TRACE("NPATT " + std::to_string(np));
    Allocate_And_Fill(np);
    Pattern_Arrays.WGHT[np].Refine = true;
    const Snapshot before = Take_Snapshot();
    ASSERT_TRUE(Increase_Patterns());
    // Decrease_Patterns works from PCR.NPATT, so the count has to include the new pattern before
    // that pattern can be removed.
    PCR.NPATT = np + 1;
    ASSERT_TRUE(Decrease_Patterns(np + 1));
    PCR.NPATT = np;
    const Snapshot after = Take_Snapshot();
    // For np = 1 this includes VAR's second column, whose marker has to come through both steps.
    EXPECT_EQ(after.whole, before.whole);
    ASSERT_EQ(after.weights.size(), before.weights.size());
    for (std::size_t j = 1; j < after.weights.size(); ++j)
      EXPECT_TRUE(Same_Weight(after.weights[j], before.weights[j]));
    EXPECT_EQ(after.tally, before.tally);
  }
}

TEST_F(Pattern_Operations, EightyPatternsAreTheLimitOfIncreaseAndCopy) {
  Allocate_And_Fill(80);
  const Snapshot before = Take_Snapshot();
  const std::string kept = PCR_Patterns[80].Vary_Line;
  // Both calls are refused at 80, each with its own single message.
  EXPECT_FALSE(Increase_Patterns());
  EXPECT_FALSE(Copy_Pattern(1));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], " => Error increasing the number of Patterns. You have the maximum possible!");
  EXPECT_EQ(lines_[1], " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
  const Snapshot after = Take_Snapshot();
  EXPECT_EQ(after.whole, before.whole);
  EXPECT_EQ(after.tally, before.tally);
}

TEST_F(Pattern_Operations, ARefusedAllocationLeavesArraysTallyAndModelAsTheyWere) {
  Allocate_And_Fill(2);
  // The largest array, extraSXinfo, may keep its two columns but cannot get a third.
  Run_Array_State.Byte_Limit =
      static_cast<std::int64_t>(Refl_Arrays.extraSXinfo.values.size() * sizeof(Extra_SX_Info_Type));
  // Sentinels in slot 3, the one a copy would fill. A copy that wrote the model before its
  // allocation succeeded would overwrite them.
  PCR_Patterns[3].Lambda1 = 9.5f;
  Data_File(3) = "untouched";
  PAR(1, 5, 3) = -1.0f;
  const Snapshot before = Take_Snapshot();
  EXPECT_FALSE(Increase_Patterns());
  EXPECT_FALSE(Copy_Pattern(1));
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0], " => Error Allocating the incremented Pattern Arrays");
  EXPECT_EQ(lines_[1], " => Error Allocating the incremented Pattern Arrays");
  const Snapshot after = Take_Snapshot();
  EXPECT_EQ(after.whole, before.whole);
  EXPECT_EQ(after.tally, before.tally);
  // The copy wrote nothing into the model either.
  EXPECT_FLOAT_EQ(PCR_Patterns[3].Lambda1, 9.5f);
  EXPECT_EQ(Data_File(3), "untouched");
  EXPECT_FLOAT_EQ(PAR(1, 5, 3), -1.0f);
  // Smaller arrays are still allowed.
  EXPECT_TRUE(Decrease_Patterns(1));
}

TEST_F(Pattern_Operations, CopyPatternFillsTheNewSlotFromTheSource) {
  Allocate_And_Fill(2);
  PCR_Patterns[1].Lambda1 = 1.5406f;
  PCR_Patterns[1].GLB[400] = 4.0f;
  PCR_Patterns[1].Excl_High[30] = 150.0f;
  // Anm and Vary_Line get different values in source and slot, so the checks below can tell a
  // copied field from a kept one.
  PCR_Patterns[1].Anm = 3;
  PCR_Patterns[1].Vary_Line = "VARY all";
  PCR_Patterns[3].Vary_Line = "third";
  PCR_Patterns[3].Anm = 7;
  PCR.W_PAT[1] = 0.75f;
  // 312 characters, which must arrive uncut.
  const std::string long_name = std::string(300, 'd') + "/pattern one";
  Data_File(1) = long_name;
  Data_Ext(1) = ".xy";
  Resolution_File(1) = "instrument.irf";
  for (int ph : {1, 16}) {
    PAR(ph, 1800, 1) = 10.0f + static_cast<float>(ph);
    PAR_Code(ph, 1, 1) = 21.0f;
    PAR_Aux(ph, 7, 1) = 3.0f;
    PCR_Phases[ph].Contrib[1] = 1;
    PCR_Phases[ph].Ph_Shift[1] = 2;
    // Differs from the source's 2, because Ph_Shift is not taken over by a copy.
    PCR_Phases[ph].Ph_Shift[3] = 5;
    Pr2(ph, 1) = 1.0f;
  }
  Pattern_Arrays.WGHT[1].Refine = true;
  const Snapshot before = Take_Snapshot();

  ASSERT_TRUE(Copy_Pattern(1));
  EXPECT_EQ(PCR.NPATT, 2);
  const PCR_Pattern_Type& t = PCR_Patterns[3];
  EXPECT_FLOAT_EQ(t.Lambda1, 1.5406f);
  EXPECT_FLOAT_EQ(t.GLB[400], 4.0f);
  EXPECT_FLOAT_EQ(t.Excl_High[30], 150.0f);
  EXPECT_FLOAT_EQ(PCR.W_PAT[3], 0.75f);
  EXPECT_EQ(Data_File(3), long_name);
  EXPECT_EQ(Data_Ext(3), ".xy");
  EXPECT_EQ(Resolution_File(3), "instrument.irf");
  // Fields a copy does not take keep the slot's own values.
  EXPECT_EQ(t.Anm, 7);
  EXPECT_EQ(t.Vary_Line, "third");
  for (int ph : {1, 16}) {
    SCOPED_TRACE("phase " + std::to_string(ph));
    EXPECT_FLOAT_EQ(PAR(ph, 1800, 3), 10.0f + static_cast<float>(ph));
    EXPECT_FLOAT_EQ(PAR_Code(ph, 1, 3), 21.0f);
    EXPECT_FLOAT_EQ(PAR_Aux(ph, 7, 3), 3.0f);
    EXPECT_EQ(PCR_Phases[ph].Contrib[3], 1);
    EXPECT_EQ(PCR_Phases[ph].Ph_Shift[3], 5);
    EXPECT_FLOAT_EQ(Pr2(ph, 3), 1.0f);
  }
  const Snapshot after = Take_Snapshot();
  for (std::size_t a = 0; a < after.columns.size(); ++a) {
    SCOPED_TRACE("array " + std::to_string(a + 1));
    ASSERT_EQ(after.columns[a].size(), 3u);
    EXPECT_EQ(after.columns[a][0], before.columns[a][0]);
    EXPECT_EQ(after.columns[a][1], before.columns[a][1]);
    // The new third column repeats the source's column 1, not its neighbour column 2.
    EXPECT_EQ(after.columns[a][2], before.columns[a][0]);
  }
  EXPECT_TRUE(Same_Weight(Pattern_Arrays.WGHT[3], Pattern_Arrays.WGHT[1]));
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace tarnvale
