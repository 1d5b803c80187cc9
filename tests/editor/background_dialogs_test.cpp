// The background-type and excluded-regions dialogs without their windows: the radio shown for
// each background kind and the kind an OK stores, the Fourier window, and the excluded regions
// checked before they are stored; an OK without an edit writes the same control file.
#include <gtest/gtest.h>

#include <string>

#include "background_dialogs.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"

namespace tarnvale::editor {
namespace {

// Adds nothing to the base fixture; TEST_F needs a class of this name, and it becomes the suite
// name of the tests below.
class Background_Dialogs : public testing_support::Editor_Directory {};

// Each case runs the dialog's whole course on pattern 1: fill from the model, pick a radio, apply
// the rules, store. The first nine cases keep the radio that was shown, the last five move to
// another one.
TEST_F(Background_Dialogs, Kinds_Shown_And_Stored) {
  // nba: the model's kind; item: the radio shown; chosen: the radio at OK; stored: Nba after.
  const struct {
    int nba, item, chosen, stored;
  } cases[] = {{0, 1, 1, 0},    {-3, 2, 2, -3},  {-1, 3, 3, -1},   {-4, 4, 4, -4}, {-2, 5, 5, -2},
               {1, 6, 6, 1},    {15, 7, 7, 15},  {-20, 8, 8, -20}, {-5, 9, 9, -5}, {0, 1, 7, 10},
               {-4, 4, 8, -10}, {-5, 9, 8, -10}, {15, 7, 1, 0},    {-20, 8, 7, 10}};
  for (const auto& c : cases) {
    // The kind and its sign are separate fields of the model, so both are set for every case and
    // nothing carries over from the case before. Zero takes the sign 1.
    PCR_Patterns[1].Nba = c.nba;
    PCR_Patterns[1].Nba_Sign = c.nba < 0 ? -1 : 1;
    Background_Controls controls = Fill_Background_Type(1);
    EXPECT_EQ(controls.Item, c.item) << c.nba;
    EXPECT_EQ(controls.File_Enabled, c.nba == 1);
    EXPECT_EQ(controls.Window_Enabled, c.nba == -2);
    // A point count survives only under its own radio: 15 with item 7 kept stays 15, while -20
    // switched from item 8 to item 7 gives 10, not 20. Coming from a kind without points, 0 to
    // item 7 also gives 10, and -4 to item 8 gives -10.
    controls.Item = c.chosen;
    Background_Rules(controls);
    ASSERT_TRUE(Store_Background_Type(1, controls));
    EXPECT_EQ(PCR_Patterns[1].Nba, c.stored) << c.nba << " -> item " << c.chosen;
    EXPECT_EQ(PCR_Patterns[1].Nba_Sign, c.stored < 0 ? -1 : 1);
  }
}

TEST_F(Background_Dialogs, Fourier_Window_Origin_And_Refused_Fields) {
  PCR_Patterns[1].Nba = 0;
  PCR_Patterns[1].Bkpos = 40.0004f;
  PCR_Patterns[1].Fourier_Filter_Window = 3.0f;
  Background_Controls c = Fill_Background_Type(1);
  EXPECT_EQ(c.Bkpos, "40.000");
  c.Item = 5;
  Background_Rules(c);
  EXPECT_TRUE(c.Window_Enabled);
  EXPECT_FALSE(c.File_Enabled);
  c.Window = "20.5";
  ASSERT_TRUE(Store_Background_Type(1, c));
  EXPECT_EQ(PCR_Patterns[1].Nba, -2);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Fourier_Filter_Window, 20.5f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Bkpos, 40.0004f);  // shown rounded, kept
  // Each pair is an origin and a window. The last two have the readable origin 41 with a bad
  // window, so an origin stored before the window was checked would show up as a changed Bkpos.
  for (const auto& spoil : {std::pair<std::string, std::string>{"x", "1"}, {"41", "-1"}, {"41", "wide"}}) {
    // Filled anew each time, so a field spoiled in one case can't cause the refusal in the next.
    Background_Controls bad = Fill_Background_Type(1);
    bad.Item = 5;
    bad.Bkpos = spoil.first;
    bad.Window = spoil.second;
    EXPECT_FALSE(Store_Background_Type(1, bad)) << spoil.first << " " << spoil.second;
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Bkpos, 40.0004f);
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Fourier_Filter_Window, 20.5f);
  }
  // The dot in the folder d.v1 does not count as an extension, so .bac is still added.
  EXPECT_EQ(Background_File_Name("/d.v1/back"), "/d.v1/back.bac");
  EXPECT_EQ(Background_File_Name("/d/back.dat"), "/d/back.dat");
  EXPECT_EQ(Background_File_Name(""), "");
}

TEST_F(Background_Dialogs, Excluded_Regions_Checked_Before_Stored) {
  PCR_Patterns[1].Nex = 2;
  // The model counts regions from 1 and the dialog's lists from 0: Excl_Low[1] is shown in Low[0].
  PCR_Patterns[1].Excl_Low[1] = 0.004f;
  PCR_Patterns[1].Excl_High[1] = 10.126f;
  PCR_Patterns[1].Excl_Low[2] = 150.0f;
  PCR_Patterns[1].Excl_High[2] = 180.0f;
  Excluded_Controls c = Fill_Excluded_Regions(1);
  EXPECT_EQ(c.Title, "Exclude Regions: Pattern 1 ");
  ASSERT_EQ(c.Labels.size(), 2u);
  EXPECT_EQ(c.Labels[1], "Region 2");
  // 0.004 shows as 0.00 at two decimals, so reading this text back as a number would turn the
  // bound into 0.
  EXPECT_EQ(c.Low[0], "0.00");
  EXPECT_TRUE(c.Grid_Enabled);
  // Raised to 3: the third row is empty, and the OK is refused with nothing stored.
  c.Count = 3;
  Excluded_Rules(c);
  ASSERT_EQ(c.Low.size(), 3u);
  EXPECT_EQ(c.Low[0], "0.00");
  EXPECT_TRUE(c.Low[2].empty());
  EXPECT_EQ(c.Labels[2], "Region 3");
  std::string message;
  EXPECT_FALSE(Store_Excluded_Regions(1, c, message));
  EXPECT_EQ(message, "Cells are undefined. Please check it!");
  EXPECT_EQ(PCR_Patterns[1].Nex, 2);
  // A readable low bound beside an unreadable high one: Excl_Low[3] must stay 0, so the whole row
  // is checked before any of it is stored.
  c.Low[2] = "20";
  c.High[2] = "x";
  EXPECT_FALSE(Store_Excluded_Regions(1, c, message));
  EXPECT_EQ(PCR_Patterns[1].Nex, 2);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_Low[3], 0.0f);
  c.High[2] = "25.5";
  ASSERT_TRUE(Store_Excluded_Regions(1, c, message));
  EXPECT_EQ(PCR_Patterns[1].Nex, 3);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_Low[1], 0.004f);  // unchanged texts keep their values
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_High[1], 10.126f);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_High[3], 25.5f);
  // A count of 0 keeps the bounds; more than the dialog's 25 is refused.
  c.Count = 0;
  Excluded_Rules(c);
  EXPECT_FALSE(c.Grid_Enabled);
  ASSERT_TRUE(Store_Excluded_Regions(1, c, message));
  EXPECT_EQ(PCR_Patterns[1].Nex, 0);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Excl_High[3], 25.5f);
  c.Count = 26;
  Excluded_Rules(c);
  EXPECT_FALSE(Store_Excluded_Regions(1, c, message));
  EXPECT_EQ(PCR_Patterns[1].Nex, 0);
  EXPECT_EQ(Region_Label(10), "Region 10");
}

TEST_F(Background_Dialogs, OK_Without_Edit_Writes_The_Same_File) {
  int files = 0;
  for (const char* example : {"pnma_n", "pnma_x", "mix_x", "rigid_n", "pnma_s", "mag_k"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    // The reference is the program's own first save, so the comparison does not depend on how the
    // example file was laid out.
    const std::string before = Read(std::string(example) + ".pcr");
    for (int p = 1; p <= PCR.NPATT; ++p) {
      ASSERT_TRUE(Store_Background_Type(p, Fill_Background_Type(p))) << example;
      std::string message;
      ASSERT_TRUE(Store_Excluded_Regions(p, Fill_Excluded_Regions(p), message)) << example << message;
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
    ++files;
  }
  EXPECT_EQ(files, 6);
}

}  // namespace
}  // namespace tarnvale::editor
