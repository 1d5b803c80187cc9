// The clusters of overlapped reflections and the file that carries them, read back by the
// integrated-intensity reader as observation groups; the data file of the maximum-entropy
// program, one per pattern whatever the number of phases, counting the records it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../setup/setup_fixture.h"
#include "data/integrated_intensities.h"
#include "exchange/cif_report.h"
#include "exchange/mem_files.h"
#include "exchange/overlap_clusters.h"
#include "exchange_fixture.h"
#include "output/exchange_files.h"
#include "base/reflection_code.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"

namespace tarnvale {
namespace {

namespace ex = exchange;

// A table of reflection lists in order of position, each with the cluster numbers expected of it.
// Widths and gaps are chosen close to the limit on both sides, so a changed factor or a sum in
// place of the mean shows up here.
TEST(Overlap_Clusters, NeighboursWithinHalfTheirMeanWidthShareACluster) {
  struct Case {
    const char* name;
    std::vector<ex::Cluster_Reflection> list;  // in order of position
    // One number per reflection, in the order of the list, counted from 0 and raised by one at
    // each gap.
    std::vector<int> clusters;
  };
  auto r = [](double x, double w) {
    ex::Cluster_Reflection c;
    c.Position = x;
    c.FWHM = w;
    return c;
  };
  // At equal widths of 0.1 the limit is 0.05, so a gap of 0.049 joins and 0.051 splits. In the
  // chain the first and third lie 0.18 apart, beyond their limit of 0.1, yet share a cluster
  // through the second. With unequal widths, 0.1 and 0.35 give a limit of 0.1125 and join across
  // 0.1, while 0.35 and 0.05 give 0.1 and split across 0.15.
  const std::vector<Case> cases = {
      {"empty", {}, {}},
      {"one", {r(10.0, 0.1)}, {0}},
      {"apart", {r(10.0, 0.1), r(10.2, 0.1)}, {0, 1}},
      {"just within half the width", {r(10.0, 0.1), r(10.049, 0.1)}, {0, 0}},
      {"just beyond it", {r(10.0, 0.1), r(10.051, 0.1)}, {0, 1}},
      {"chain: each overlaps the one before", {r(10.0, 0.2), r(10.09, 0.2), r(10.18, 0.2), r(11.0, 0.2)}, {0, 0, 0, 1}},
      {"the mean width decides", {r(20.0, 0.1), r(20.1, 0.35), r(20.25, 0.05)}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ex::Overlap_Clusters(c.list), c.clusters);
  }
}

TEST(Cluster_File, ReadsBackAsObservationGroupsWithTheSummedIntensity) {
  testing::Run_Files files;
  testing::Make_Small_Run(1, 200, 500, 20);
  PCR.Nph = 1;
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  PCR_Phases[1].Irf[1] = 4;
  PCR_Phases[1].Rmub[1] = 0.0f;
  PCR_Phases[1].Jtyp[1] = 0;
  Set_Screen_Line_Writer([](std::string_view) {});

  // (1 0 0) alone; (1 1 0) and (1 1 1) overlapped; (2 0 0) alone.
  std::vector<ex::Cluster_Reflection> list = {{1, 0, 0, 22.2, 0.1, 100.0, 3.0},
                                              {1, 1, 0, 31.60, 0.12, 40.0, 3.0},
                                              {1, 1, 1, 31.65, 0.12, 20.0, 4.0},
                                              {2, 0, 0, 45.3, 0.15, 50.0, 2.0}};
  // The middle pair is 0.05 apart with a limit of 0.06, so it alone is joined.
  const std::vector<int> clusters = ex::Overlap_Clusters(list);
  ASSERT_EQ(clusters, (std::vector<int>{0, 1, 1, 2}));
  ex::Cluster_File_Header h;
  h.Title = "clusters";
  h.Lambda = 1.5406;
  h.Xray = true;
  h.K_Polar = 0.5;
  const std::string base = quellix::testing_support::Unique_Temp_Path("cltr");
  // The reader is given the name without its extension, so this must be set before the read, and
  // the file is written as the same base with .int added.
  Data_File(1) = base;
  ASSERT_EQ(ex::Write_Text_Lines(base + ".int", ex::Cluster_Int_Lines(h, list, clusters)), 0);
  ASSERT_EQ(Read_Integrated_Intensities(1, 1), Read_Status::Done);
  std::filesystem::remove(base + ".int");

  const Integrated_Data_Type& d = Integrated_Data[1][1];
  EXPECT_EQ(d.iPow, 2);
  EXPECT_NEAR(d.Lambda, 1.5406f, 1e-4);
  // Members of a cluster stay separate reflections, so four come back from three clusters. The
  // loop below relies on this count.
  ASSERT_EQ(d.Nref, 4);
  // The reflections are stored from the top slot down, in file order.
  const int top = Run_Dimensions.MaxREFLX;
  const int h_of[] = {1, 1, 1, 2}, k_of[] = {0, 1, 1, 0}, l_of[] = {0, 0, 1, 0};
  // The cluster's sum stands on its last member: 40 + 20 = 60, with sigma sqrt(3*3 + 4*4) = 5. The
  // member before it carries -1 as its intensity and 1 as its sigma.
  const float fobs[] = {100.0f, -1.0f, 60.0f, 50.0f};
  const float sigma[] = {3.0f, 1.0f, 5.0f, 2.0f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(top - i, 1));
    EXPECT_EQ(c.h, h_of[i]);
    EXPECT_EQ(c.k, k_of[i]);
    EXPECT_EQ(c.l, l_of[i]);
    EXPECT_NEAR(Refl_Arrays.FOBS(top - i, 1), fobs[i], 1e-3);
    EXPECT_NEAR(Refl_Arrays.SIGM(top - i, 1), sigma[i], 1e-3);
    EXPECT_EQ(Refl_Arrays.ICOD(top - i, 1), 1);
  }
}

TEST(MEM_Data, OneFilePerPatternWhoseCountIsItsRecords) {
  testing::Run_Files files;
  testing::Make_Small_Run(1, 200, 500, 20);
  PCR.Nph = 2;
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4.0f, 4.0f, 4.0f, 90.0f, 90.0f, 90.0f);
  testing::Set_Phase_Symmetry(2, "F m -3 m", 5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f);
  Set_Screen_Line_Writer([](std::string_view) {});
  const std::string base = quellix::testing_support::Unique_Temp_Path("memrun");
  // The output name is built from this entry, so it has to be set before the first Write_MEM_Data.
  Shell_Files.Names[1] = base;
  int first = 0, second = 0;
  ASSERT_EQ(Write_MEM_Data(1, 1, first), 0);
  ASSERT_NE(first, 0);
  Write_MEM_Record(first, 1, 0, 0, 10.0f, 0.0f, 0.5f);
  Write_MEM_Record(first, 1, 1, 0, -5.0f, 1.0f, 0.5f);
  // The second phase writes into the same open file.
  ASSERT_EQ(Write_MEM_Data(2, 1, second), 0);
  // The same unit shows that the second call joined the open file and did not start it again,
  // which would have lost the first phase's two records.
  EXPECT_EQ(second, first);
  Write_MEM_Record(second, 1, 1, 1, 7.0f, 0.0f, 0.25f);
  Close_MEM_Data();
  // Read only after the close, since the count stands ahead of records that were added later.
  const std::vector<std::string> lines = exchange_test::File_Lines(MEM_Data_Name(1));
  std::filesystem::remove(MEM_Data_Name(1));
  ASSERT_GE(lines.size(), 5u);
  // The header is the first phase's: its cell, its group and a grid of 0.1 A pixels.
  EXPECT_EQ(lines[1], std::string(quellix::strings::Trim_Right(PCR.Title)));
  EXPECT_EQ(lines[3], "    4.000000    4.000000    4.000000   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[5], " 221  P m -3 m");
  const auto mark = std::find(lines.begin(), lines.end(), "# NREF1");
  ASSERT_NE(mark, lines.end());
  // The mark, the count and three records, with nothing after them.
  ASSERT_EQ(lines.end() - mark, 5);
  // Two records from phase 1 and one from phase 2.
  EXPECT_EQ(*(mark + 1), "       3");
  EXPECT_EQ(*(mark + 2), "   1   0   0     10.000000      0.000000      0.500000");
  // An edge of 4.0 A at 0.1 A per pixel gives 40; the second phase's 5.0 would give 50.
  EXPECT_EQ(*(mark - 2), "    40    40    40");
  // A file that cannot be opened is reported and gives no unit.
  Shell_Files.Names[1] = "/nonexistent_folder_for_mem/run";
  // Starts nonzero so that the zero expected below must come from the failed call.
  int none = 5;
  EXPECT_EQ(Write_MEM_Data(1, 1, none), 1);
  EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace tarnvale
