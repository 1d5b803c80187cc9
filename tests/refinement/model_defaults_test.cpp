// Defaults of the control-file model and the shapes, order and tally of the run arrays.
#include <gtest/gtest.h>

#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"

#include <cstdio>
#include <string>

namespace tarnvale {
namespace {

// The run dimensions and NPATT are globals that outlive a test, so each array test calls this
// first and then changes single sizes. The allocation reads them when it is called, and later
// changes act at the next allocation.
void Standard_Sizes(int npatt) {
  Run_Dimensions.MaxPOINT = Standard_MaxPOINT;
  Run_Dimensions.MaxREFLX = Standard_MaxREFLX;
  Run_Dimensions.MaxPARAM = Standard_MaxPARAM;
  Run_Dimensions.MaxOVERL = Standard_MaxOVERL;
  PCR.NPATT = npatt;
}

TEST(ControlFileDefaults, PatternsGlobalSwitchesAndVaryFixLinesReturnToTheirDefaults) {
  // Fill the model as a first control file would, then reset it.
  PCR.NCY = 30;
  PCR.Eps = 0.5f;
  PCR.Cry = 3;
  PCR.Nph = 4;
  PCR.Pcr = 0;
  PCR.Rpa = -1;
  // NPATT is 2, yet patterns 3 and 5 are filled below as well: the reset has to reach every
  // pattern up to PCR_Max_Patterns, not just those in use.
  PCR.NPATT = 2;
  PCR.Pattern_Refined[2] = 0;
  PCR.W_PAT[1] = 0.25f;
  PCR.Title = "kept";
  PCR_Patterns[1].Lambda1 = 0.7f;
  PCR_Patterns[2].Lambda1 = 1.2f;
  PCR_Patterns[2].Thmax = 90.0f;
  PCR_Patterns[1].Vary_Line = "VARY zero";
  PCR_Patterns[1].Has_Vary = true;
  PCR_Patterns[3].Fix_Line = "FIX backgd";
  PCR_Patterns[3].Has_Fix = true;
  PCR_Patterns[5].GLB[14] = 3.0f;
  PCR_Patterns[5].Ls2 = 4;
  PCR_Patterns[5].Ioc = 0;
  // An error left by an earlier run must be cleared too, both the flag and its text.
  Run_Error = true;
  Run_Error_Message = "left over";

  Init_PCR_Defaults();

  EXPECT_EQ(PCR.NCY, 1);
  EXPECT_FLOAT_EQ(PCR.Eps, 0.1f);
  EXPECT_FLOAT_EQ(PCR.R_gl, 1.0f);
  EXPECT_EQ(PCR.Cry, 0);
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR.Pcr, 1);
  EXPECT_EQ(PCR.Rpa, 0);
  EXPECT_EQ(PCR.Pattern_to_plot, 1);
  EXPECT_FALSE(Run_Error);
  EXPECT_TRUE(Run_Error_Message.empty());
  // What the reader sets before the defaults is not touched.
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PCR.Pattern_Refined[2], 0);
  EXPECT_FLOAT_EQ(PCR.W_PAT[1], 0.25f);
  EXPECT_EQ(PCR.Title, "kept");
  // Pattern 1 has the Cu K-alpha doublet; the others no wavelength.
  const PCR_Pattern_Type& p1 = PCR_Patterns[1];
  EXPECT_FLOAT_EQ(p1.Lambda1, 1.54056f);
  EXPECT_FLOAT_EQ(p1.Lambda2, 1.54439f);
  EXPECT_FLOAT_EQ(p1.Ratio[1], 1.0f);
  EXPECT_FLOAT_EQ(p1.Ratio[2], 0.5f);
  // The loop starts at 2 because pattern 1 alone has default wavelengths.
  for (int p = 2; p <= PCR_Max_Patterns; ++p) {
    EXPECT_EQ(PCR_Patterns[p].Lambda1, 0.0f) << p;
    EXPECT_EQ(PCR_Patterns[p].Ratio[2], 0.0f) << p;
  }
  for (int p = 1; p <= PCR_Max_Patterns; ++p) {
    const PCR_Pattern_Type& q = PCR_Patterns[p];
    EXPECT_FLOAT_EQ(q.Thmin, 1.0f);
    EXPECT_FLOAT_EQ(q.Step, 0.02f);
    EXPECT_FLOAT_EQ(q.Thmax, 150.0f);
    EXPECT_EQ(q.Job, 2);
    EXPECT_EQ(q.Npr, 7);
    EXPECT_EQ(q.Ioc, 1);
    EXPECT_EQ(q.Prf, 1);
    EXPECT_EQ(q.Iabscor, 2);
    EXPECT_FLOAT_EQ(q.Bkpos, 40.0f);
    EXPECT_FLOAT_EQ(q.Wdt, 8.0f);
    EXPECT_FLOAT_EQ(q.Cthm, 0.91f);
    EXPECT_EQ(q.Ls2, 0);
    EXPECT_EQ(q.GLB[14], 0.0f);
    EXPECT_FALSE(q.Has_Vary);
    EXPECT_FALSE(q.Has_Fix);
    EXPECT_TRUE(q.Vary_Line.empty());
    EXPECT_TRUE(q.Fix_Line.empty());
  }
}

TEST(RunArrays, StandardSizesGiveTheExtentsAndTheTallyOfTheTables) {
  Standard_Sizes(1);
  Allocate_Dynamic_Arrays(PCR.NPATT);
  ASSERT_TRUE(Run_Array_State.Allocated);
  // RJAC is square in the number of parameters, so its size grows with the square of MaxPARAM.
  EXPECT_EQ(Refined_Params.RJAC.values.size(), 500u * 500u);
  EXPECT_EQ(Pattern_Arrays.Y.values.size(), 70000u);
  // VAR has two columns for one pattern, where Y has one.
  EXPECT_EQ(Pattern_Arrays.VAR.values.size(), 70000u * 2u);
  EXPECT_EQ(Refl_Arrays.REFS.values.size(), 20000u * 6u);
  EXPECT_EQ(Refl_Arrays.Code_ph.values.size(), 20000u * 80u);
  // Element 0 of VALX and SVALX exists: 501 entries for 500 parameters.
  EXPECT_EQ(Refined_Params.VALX.size(), 501u);
  EXPECT_EQ(Refined_Params.SVALX.size(), 501u);
  // Every weighting record starts as (false; 0.2, 0, 0, 0, 0, 1/3).
  const Weighting_Record_Type& w = Pattern_Arrays.WGHT[1];
  EXPECT_FALSE(w.Refine);
  EXPECT_FLOAT_EQ(w.W[1], 0.2f);
  EXPECT_FLOAT_EQ(w.W[6], 0.33333334f);
  // The tally by the tables' byte rules, one pattern: P = 500, R = 20000, N = 70000, O = 2024.
  const std::int64_t P = 500, R = 20000, N = 70000, O = 2024;
  // Collected by size, the terms are 109 P + 4 P * P, 12 O + 4 O * P, 273 R, 32 N and 25, which
  // gives 12826813 bytes on top of Static_Array_Bytes. The 25 is one weighting record counted as a
  // flag byte and six reals of 4 bytes. An array added to the allocation needs its term here.
  const std::int64_t expected = Static_Array_Bytes + 20 * P + 4 * 4 * P + 3 * 4 * P + P + 3 * 4 * P + 2 * 4 * P +
                                4 * P * P + 3 * 4 * O + 4 * O * P + 40 * P + R + 4 * R + 60 * R + 25 + 3 * 4 * R +
                                80 * R + 8 * 4 * R + 16 * R + 8 * 4 * R + 24 * R + 12 * R + 2 * 4 * N + 4 * N * 2 +
                                4 * 4 * N;
  EXPECT_EQ(Run_Array_State.Allocated_Bytes, expected);
  Deallocate_Dynamic_Arrays();
  EXPECT_FALSE(Run_Array_State.Allocated);
  EXPECT_FALSE(Pattern_Arrays.Y_Exists);
}

TEST(RunArrays, PatternColumnsAreContiguousAndAnnealingReplacesY) {
  Standard_Sizes(3);
  Run_Dimensions.MaxPOINT = 10;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  EXPECT_EQ(Pattern_Arrays.Y.values.size(), 30u);
  EXPECT_EQ(Refl_Arrays.Code_ph.values.size(), 20000u * 80u);
  Pattern_Arrays.Y(10, 2) = 5.0f;
  // Columns lie one after another: Y(10, 2) is entry 9 of column 2, and Y(1, 3) follows at offset
  // 2 * 10 = 20.
  EXPECT_EQ(Pattern_Arrays.Y.Column(2)[9], 5.0f);
  EXPECT_EQ(&Pattern_Arrays.Y(1, 3), Pattern_Arrays.Y.data() + 20);
  const std::int64_t before = Run_Array_State.Allocated_Bytes;
  // Y shrinks from 30 to 20 entries, and the tally must give back the old 120 bytes before it adds
  // the new 80, a net change of -40.
  Allocate_SimAnn_Arrays(PCR.NPATT);
  EXPECT_EQ(Pattern_Arrays.Y.values.size(), 20u);
  EXPECT_EQ(Run_Array_State.Allocated_Bytes, before - 4 * 10 * 3 + 8 * 10);
  // A second run with smaller sizes recreates every array with them, and the tally restarts.
  Standard_Sizes(1);
  Run_Dimensions.MaxPARAM = 3;
  Deallocate_Dynamic_Arrays();
  Allocate_Dynamic_Arrays(PCR.NPATT);
  // MaxPARAM = 3 gives 3 * 3 = 9 entries, so nothing of the earlier 500 by 500 table remains.
  EXPECT_EQ(Refined_Params.RJAC.values.size(), 9u);
  EXPECT_EQ(Pattern_Arrays.Y.values.size(), 70000u);
  // Sizes below 1 give empty arrays and no error; the arrays of the points exist with no entries.
  Run_Dimensions.MaxREFLX = -5;
  Run_Dimensions.MaxPOINT = -4;
  // The arrays of the previous allocation are still in place here, so this call also has to
  // replace existing arrays.
  Allocate_Dynamic_Arrays(PCR.NPATT);
  EXPECT_TRUE(Run_Array_State.Allocated);
  // A negative size counts as 0 in its own dimension while the other keeps its extent, so REFS is
  // 0 by 6 and not -5 by 6.
  EXPECT_EQ(Refl_Arrays.REFS.n1, 0);
  EXPECT_EQ(Refl_Arrays.REFS.n2, 6);
  EXPECT_TRUE(Refl_Arrays.REFS.values.empty());
  // The existence flags tell an allocated array without entries from one that was never created;
  // the size alone cannot.
  EXPECT_TRUE(Pattern_Arrays.Y_Exists && Pattern_Arrays.YC_Exists && Pattern_Arrays.TXV_Exists);
  EXPECT_TRUE(Pattern_Arrays.Y.values.empty());
  EXPECT_EQ(Pattern_Arrays.Y.n2, 1);
  Deallocate_Dynamic_Arrays();
  EXPECT_FALSE(Pattern_Arrays.Y_Exists || Pattern_Arrays.YC_Exists || Pattern_Arrays.TXV_Exists);
}

TEST(RunArrays, TheTablesBlockClearsAllocatedArraysAndLeavesOthersAlone) {
  Standard_Sizes(1);
  Run_Dimensions.MaxPOINT = 4;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  // A number, a name and a weighting record are changed because they reset differently: to zero,
  // to empty text and to the starting weight 0.2.
  Pattern_Arrays.Y(2, 1) = 7.0f;
  Refined_Params.NAMPAR[1] = "Zero_pat1";
  Pattern_Arrays.WGHT[1].W[1] = 9.0f;
  Init_PCR_Defaults();
  EXPECT_EQ(Pattern_Arrays.Y(2, 1), 0.0f);
  EXPECT_TRUE(Refined_Params.NAMPAR[1].empty());
  EXPECT_FLOAT_EQ(Pattern_Arrays.WGHT[1].W[1], 0.2f);
  Deallocate_Dynamic_Arrays();
  Init_PCR_Defaults();  // nothing allocated: nothing to clear, no fault
  EXPECT_FALSE(Pattern_Arrays.Y_Exists);
}

TEST(RunArraysDeathTest, ARefusedCreationNamesTheArrayAndTheMemoryTakenThenStops) {
  // In this style the child process runs the test anew from a fresh start of the program. The byte
  // limit and the line writer set in the lambda therefore do not reach the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // RJAC (500 x 500 reals, a megabyte) is the first array above the limit.
  auto run = [] {
    // EXPECT_EXIT compares what is written to stderr, so the screen lines are sent there. The
    // length is passed along because a string_view need not end in a null character.
    Set_Screen_Line_Writer(
        [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    Standard_Sizes(1);
    // The limit applies to the size of a single array and not to the tally, which is far above
    // 500000 before RJAC. RJAC asks for 4 * 500 * 500 = 1000000 bytes. The tally in the expected
    // message includes the static arrays, so a change in their size changes that number.
    Run_Array_State.Byte_Limit = 500000;
    Allocate_Dynamic_Arrays(PCR.NPATT);
  };
  // Before RJAC: 20 + 4*4 + 3*4 + 1 + 3*4 + 2*4 bytes per parameter, 69 x 500.
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              " => Error allocating RJAC\n => +Already allocated memory:  +98464648 bytes\n"
              " => +Deallocation of memory and stop proceeds");
}

TEST(RunArraysDeathTest, TheTallyOfLargeRunsIsCountedAndShownBeyond32Bits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = [] {
    Set_Screen_Line_Writer(
        [](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    Standard_Sizes(1);
    // The tally is set by hand, so no such memory is needed. Kept in 32 bits, 5000000000 would
    // wrap to 705032704.
    Run_Array_State.Allocated_Bytes = 5000000000LL;  // what 80 patterns of a few million points take
    // The annealing array needs 8 * 70000 = 560000 bytes, so this limit refuses it.
    Run_Array_State.Byte_Limit = 1000;
    Allocate_SimAnn_Arrays(PCR.NPATT);
  };
  // The expected text is a regular expression: a space followed by a plus matches one or more
  // spaces, not a plus sign.
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              " => Error allocating Y_SimAnneal\n => +Already allocated memory: 5000000000 bytes");
}

}  // namespace
}  // namespace tarnvale
