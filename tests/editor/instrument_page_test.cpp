// The instrumental parameters page without its window: the layout of each kind of pattern
// (2-theta, time of flight with and without the epithermal form, energy), the bank angle edited
// but never refined, and OKs without an edit writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "instrument_page.h"
#include "model/pcr_model.h"

namespace tarnvale::editor {
namespace {

class Instrument_Page_Test : public testing_support::Editor_Directory {
 protected:
  // Set in the constructor because GoogleTest runs it before SetUp, so the base class can already
  // use the value there.
  Instrument_Page_Test() { example_data_ = testing_support::All_Example_Data(); }
};

TEST_F(Instrument_Page_Test, Layouts_By_Kind) {
  Init_PCR_Defaults();
  PCR.NPATT = 1;
  PCR_Pattern_Type& p = PCR_Patterns[1];
  // Seven decimals, more than the page shows, so storing the displayed text would change the
  // number.
  for (int k = 1; k <= 9; ++k) p.GLB[k] = static_cast<float>(k) + 0.1234567f;
  p.GLB_Code[2] = 21.0f;
  p.GLB_Code[5] = 1.0f;
  p.TwoThetaBank = 144.8461f;
  const struct {
    int uni, npr;
    const char* caption;
    const char* label2;
    const char* label4;
    const char* format;
    // 140 marks the epithermal form, the one kind that uses the lower grid; the checks below use
    // the height as that flag.
    int height;
    const char* help;
  } kinds[] = {
      {0, 5, "2_Theta", "Displacement", "Wavelength", "(f11.6)", 70, "dialog_refpatinstrum.htm"},
      {1, 9, "T.O.F. (TOF vs D_Spacing -> quadratic)", "Dtt1", "2Theta(\u00ba)", "(f10.4)", 70,
       "dialog_refpatinstrum2.htm"},
      {1, 10, Epithermal_Caption, "Dtt1-epithermal", "2Theta(\u00ba)", "(f10.4)", 140, "dialog_refpatinstrum2.htm"},
      {2, 5, "Energy", "Energy Pos.1", "2Theta(\u00ba)", "(f10.4)", 70, "dialog_refpatinstrum2.htm"}};
  for (const auto& k : kinds) {
    p.Uni = k.uni;
    p.Npr = k.npr;
    Instrument_Page page = Fill_Instrument_Page(1);
    EXPECT_EQ(page.Title, "Instrumental Parameters Refinement: Pattern 1 ");
    EXPECT_EQ(page.Group_Caption, k.caption);
    EXPECT_EQ(page.Upper_Labels[0], k.height == 140 ? "Zero-epithermal" : "Zero");
    EXPECT_EQ(page.Upper_Labels[1], k.label2);
    EXPECT_EQ(page.Upper_Labels[3], k.label4);
    EXPECT_EQ(page.Upper_Format, k.format);
    EXPECT_EQ(page.Height, k.height);
    EXPECT_EQ(page.Help_Topic, k.help);
    // Columns 3 and 4 are the value and box of the second parameter, whose code 21 makes it
    // refined.
    EXPECT_EQ(page.Upper.At(3, 1).Colour, Colour_Refin);
    EXPECT_TRUE(page.Upper.At(4, 1).Checked);
    // The fourth pair shows GLB 9 for 2-theta, 9.1234567 rounded to 9.123457, and the bank angle
    // for the other kinds.
    EXPECT_EQ(page.Upper.At(7, 1).Text, k.uni == 0 ? "9.123457" : "144.8461");
    EXPECT_EQ(page.Lower.At(3, 1).Text.empty(), k.height == 70);
    if (k.height == 140) {
      // GLB 5 as a float is about 5.12345648, hence a last digit of 6 and not 7.
      EXPECT_EQ(page.Lower.At(3, 1).Text, "5.123456");
    }

    // Refine All paints the bank angle too; OK reads no code for it.
    Instrument_Set_All(page, "refin");
    page.Upper.At(7, 1).Text = k.uni == 0 ? page.Upper.At(7, 1).Text : "150.0";
    std::string message;
    ASSERT_TRUE(Store_Instrument_Page(1, page, message));
    EXPECT_EQ(p.GLB_Code[1], 1.0f);
    // Refine All gives code 1 to a parameter that had 0 but keeps an existing code such as 21.
    EXPECT_EQ(p.GLB_Code[2], 21.0f);
    EXPECT_EQ(p.GLB[2], 2.1234567f);
    // Column 8 is a real refinement box only for 2-theta; for the other kinds it sits beside the
    // bank angle and is ignored.
    EXPECT_EQ(p.GLB_Code[9], k.uni == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(p.TwoThetaBank, k.uni == 0 ? 144.8461f : 150.0f);
    EXPECT_EQ(p.GLB_Code[4], k.height == 140 ? 1.0f : 0.0f);
    EXPECT_EQ(p.GLB_Code[5], 1.0f);
    // Unreadable: refused, nothing stored.
    page.Upper.At(1, 1).Text = "x";
    // Clearing this box would turn code 21 into 0 if the page were stored in part, so the check
    // below shows that nothing was.
    page.Upper.At(4, 1).Checked = false;
    EXPECT_FALSE(Store_Instrument_Page(1, page, message));
    EXPECT_EQ(message, "Some fields are undefined");
    EXPECT_EQ(p.GLB_Code[2], 21.0f);
    // Clears the codes Refine All set and restores the bank angle, so the next kind starts from
    // the same model. Codes 2 and 5 kept their starting values.
    for (int s : {1, 4, 6, 7, 8, 9}) p.GLB_Code[s] = 0.0f;
    p.TwoThetaBank = 144.8461f;
  }
  // Another kind leaves the resource's labels and fills nothing.
  p.Uni = 3;
  Instrument_Page page = Fill_Instrument_Page(1);
  EXPECT_FALSE(page.Filled);
  EXPECT_EQ(page.Upper_Labels[1], "Displacement");
  EXPECT_TRUE(page.Upper.At(1, 1).Text.empty());
}

TEST_F(Instrument_Page_Test, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_xn", "tof_si", "tof_banks", "ed_nacl", "two_patterns_si"}) {
    Load_Example(example);
    // The first save puts the example into the writer's own layout, so the later comparison shows
    // only what the page changed.
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    // Every pattern goes through its own page, since a file may mix several.
    for (int n = 1; n <= PCR.NPATT; ++n)
      ASSERT_TRUE(Store_Instrument_Page(n, Fill_Instrument_Page(n), message)) << example;
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

}  // namespace
}  // namespace tarnvale::editor
