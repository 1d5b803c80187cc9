// The Pattern Contribution dialog without its window: the items of the kind, shape and
// reflection-list controls both ways, the page a phase opens on, the rules after a change, the
// stores of a tab change and of OK (pages never shown keep their patterns), and the file an OK
// without edit writes.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "pattern_contributions.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Pattern_Contributions : public testing_support::Editor_Directory {
 protected:
  Pattern_Contributions() { example_data_ = {{"pnma_x.dat", "pnma_n.dat", "mix_x.dat"}, {}}; }
};

TEST(Contribution_Lists, Items_And_Values_Both_Ways) {
  const struct {
    int Item, Npr;
  } shapes[] = {{1, 1},  {2, 0},  {3, 2},  {4, 3},  {5, 8},  {6, 6},   {7, 5},
                {8, 12}, {9, 11}, {10, 7}, {11, 4}, {12, 9}, {13, 10}, {14, 13}};
  for (const auto& s : shapes) {
    EXPECT_EQ(Peak_Shape_Npr(s.Item), s.Npr) << s.Item;
    EXPECT_EQ(Peak_Shape_Item(s.Npr), s.Item) << s.Npr;
  }
  EXPECT_EQ(Peak_Shape_Item(14), 0);
  EXPECT_EQ(Peak_Shape_Item(-1), 0);
  EXPECT_STREQ(Peak_Shape_Text(14), "T.O.F. Ikeda-Carpenter * p-Voigt");
  const int irfs[] = {0, -1, 1, 2, 3, 4};
  for (int item = 1; item <= Reflection_List_Items; ++item) {
    EXPECT_EQ(Reflection_List_Irf(item), irfs[item - 1]);
    EXPECT_EQ(Reflection_List_Item(irfs[item - 1]), item);
  }
  EXPECT_EQ(Reflection_List_Item(-4), 6);
  EXPECT_EQ(Reflection_List_Item(-3), 0);
  EXPECT_EQ(Reflection_List_Item(-2), 0);
  const int jtyps[] = {0, 1, -1, 2, 3, -3};
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(Pattern_Kind_Button(jtyps[b - 1]), b);
  EXPECT_EQ(Pattern_Kind_Button(-2), 0);
}

TEST_F(Pattern_Contributions, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_xn", "mix_x", "fr_fe", "rigid_n"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    for (int iph = 1; iph <= PCR.Nph; ++iph) {
      Contributions_Controls c = Open_Contributions(iph);
      for (int p = 1; p <= PCR.NPATT; ++p) Contributions_Tab(c, p);
      Close_Contributions(c);
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Pattern_Contributions, Opening_Page_Title_And_Tabs) {
  Load_Example("pnma_xn");
  ASSERT_EQ(PCR.NPATT, 2);
  PCR_Phases[1].Contrib[1] = 0;
  Contributions_Controls c = Open_Contributions(1);
  EXPECT_EQ(c.Title, "Pattern Contribution Information for Phase   1");
  EXPECT_EQ(c.Page, 2);
  EXPECT_TRUE(c.Tab_Enabled[1] && c.Tab_Enabled[2]);
  EXPECT_FALSE(c.Tab_Enabled[3] || c.Tab_Enabled[7]);
  const Contribution_Page& p = c.Pages[2];
  EXPECT_TRUE(p.Filled && p.Contributes && p.Kind_Enabled);
  EXPECT_EQ(p.Kind, 2);   // Jtyp 1
  EXPECT_EQ(p.Shape, 7);  // Npr 5
  EXPECT_EQ(p.List, 1);
  EXPECT_FALSE(c.Pages[1].Filled);
  Contributions_Tab(c, 5);  // disabled tab: nothing happens
  EXPECT_EQ(c.Page, 2);
}

TEST_F(Pattern_Contributions, Rules_And_Stores) {
  Load_Example("pnma_xn");
  PCR_Phases[1].More = 1;
  PCR_Phases[1].Irf[1] = -4;
  PCR_Phases[1].Rmua[1] = 0.12345f;
  Contributions_Controls c = Open_Contributions(1);
  Contribution_Page& p = c.Pages[1];
  EXPECT_EQ(p.List, 6);
  EXPECT_TRUE(p.Rmua_Enabled && p.Brind_Enabled && p.Rmub_Enabled);
  EXPECT_EQ(p.Rmua, "0.123");
  // Numerical profile enables the shape files, another shape disables them.
  p.Shape = 5;
  Contribution_Rules(1, p, 1307);
  EXPECT_TRUE(p.Shape_Files_Enabled);
  p.Shape = 14;  // Ikeda-Carpenter, stored as shape 13
  Contribution_Rules(1, p, 1307);
  EXPECT_FALSE(p.Shape_Files_Enabled);
  // The tab change stores page 1: Irf -4 kept (item 6 untouched), Rmua kept unrounded.
  Contributions_Tab(c, 2);
  EXPECT_EQ(PCR_Phases[1].Npr[1], 13);
  EXPECT_EQ(PCR_Phases[1].Irf[1], -4);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Rmua[1], 0.12345f);
  // Unchecking the contribution on page 2 disables the page and stores Cont 0 only.
  Contribution_Page& q = c.Pages[2];
  const int npr2 = PCR_Phases[1].Npr[2];
  q.Contributes = false;
  q.Shape = 1;
  Contribution_Rules(1, q, 1300);
  EXPECT_FALSE(q.Kind_Enabled || q.Brind_Enabled || q.Rmua_Enabled || q.Shape_Files_Enabled);
  // The special control off warns and disables the numbers; OK stores More 0.
  Contribution_Page& r = c.Pages[1];
  Contributions_Tab(c, 1);
  r.Special = false;
  EXPECT_TRUE(Contribution_Rules(1, r, 1568));
  EXPECT_FALSE(r.Brind_Enabled || r.Rmua_Enabled || r.Rmub_Enabled);
  r.List = 3;
  Close_Contributions(c);
  EXPECT_EQ(PCR_Phases[1].Contrib[2], 0);
  EXPECT_EQ(PCR_Phases[1].Npr[2], npr2);
  EXPECT_EQ(PCR_Phases[1].More, 0);
  EXPECT_EQ(PCR_Phases[1].Irf[1], 1);
}

TEST_F(Pattern_Contributions, Cluster_Condition_Labels) {
  Load_Example("pnma_xn");
  PCR_Phases[1].More = 1;
  PCR_Phases[1].Jvi = 11;
  PCR_Phases[1].Jbt = -2;
  PCR_Phases[1].Irf[1] = 1;
  Contributions_Controls c = Open_Contributions(1);
  Contribution_Page& p = c.Pages[1];
  EXPECT_EQ(p.Label_1317, Label_Cluster_1);
  EXPECT_EQ(p.Label_1318, Label_Cluster_2);
  EXPECT_FALSE(p.Rmua_Enabled);
  p.List = 6;
  Contribution_Rules(1, p, 1308);
  EXPECT_EQ(p.Label_1317, Label_Factor_Changed);
  EXPECT_EQ(p.Label_1318, Label_Weights_Changed);
  EXPECT_TRUE(p.Rmua_Enabled);
  p.Rmua = "2.5";
  Close_Contributions(c);
  EXPECT_EQ(PCR_Phases[1].Irf[1], 4);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Rmua[1], 2.5f);
}

}  // namespace
}  // namespace tarnvale::editor
