// The Preferences dialog's values without the dialog: every choice list offered whole, the codes
// of list positions, the contour clamps and level buttons, palette A, the working copies and the
// refusal of chosen names longer than their settings.
#include <gtest/gtest.h>

#include <string>

#include "plotter_state.h"
#include "preference_tabs.h"

using namespace vistrell;

namespace {

TEST(Preference_Tabs, ListsCodesAndClamps) {
  // Eight markers in one list and nine in the other: the lists differ in length, so a position in
  // one cannot be used in the other.
  EXPECT_EQ(Markers().size(), 8u);
  EXPECT_EQ(Markers()[7], "custom6");
  EXPECT_EQ(All_Markers().size(), 9u);
  EXPECT_EQ(Profile_Line_Styles().size(), 6u);
  EXPECT_EQ(Profile_Line_Styles()[5], "DotDotDash");
  EXPECT_EQ(Prf_Line_Styles().size(), 5u);
  EXPECT_EQ(All_Line_Styles().size(), 7u);
  EXPECT_EQ(Label_Y_Positions()[0], " -none-");
  EXPECT_EQ(Character_Styles().size(), 9u);
  // Every code survives the position it is shown at.
  for (int code = -1; code <= 4; ++code) {
    // Going to a position and back must give the same code, so no two codes may share a position.
    // Positions count from 1, hence the - 1 in the next check.
    EXPECT_EQ(Profile_Style_Code(Profile_Style_Position(code)), code);
    EXPECT_EQ(Profile_Line_Styles()[Profile_Style_Position(code) - 1].empty(), false);
  }
  // The five codes 0 to 4 match the five styles of this shorter list; -1 is not tried here.
  for (int code = 0; code <= 4; ++code) EXPECT_EQ(Prf_Style_Code(Prf_Style_Position(code)), code);
  for (int levels : {4, 8, 12, 16, 20}) EXPECT_EQ(Levels_Code(Levels_Position(levels)), levels);
  struct Clamp {
    int in, out;
  };
  // Values outside 3 to 50 move to the nearer end.
  for (const Clamp& c : {Clamp{1, 3}, Clamp{80, 50}, Clamp{30, 30}}) EXPECT_EQ(Clamp_Granularity(c.in), c.out);
  // Level counts go down to a multiple of four and stay within 4 to 20: 13 becomes 12, 7 becomes
  // 4, 2 is raised to 4 and 99 is cut to 20.
  for (const Clamp& c : {Clamp{13, 12}, Clamp{2, 4}, Clamp{20, 20}, Clamp{99, 20}, Clamp{7, 4}})
    EXPECT_EQ(Clamp_Levels(c.in), c.out) << c.in;
  struct Level {
    int level, levels;
    bool enabled;
  };
  // A level's button is enabled up to and including the number of levels in use, so each pair
  // tests the last one in and the first one out.
  for (const Level& l :
       {Level{4, 4, true}, Level{5, 4, false}, Level{8, 8, true}, Level{9, 8, false}, Level{12, 12, true},
        Level{13, 12, false}, Level{20, 20, true}, Level{17, 16, false}, Level{1, 4, true}})
    EXPECT_EQ(Level_Enabled(l.level, l.levels), l.enabled) << l.level << " of " << l.levels;
}

TEST(Preference_Tabs, PaletteAAndWorkingCopies) {
  EXPECT_EQ(Palette_A(4), (std::vector<int>{RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 0, 0)}));
  const std::vector<int> p12 = Palette_A(12), p16 = Palette_A(16), p20 = Palette_A(20);
  ASSERT_EQ(p12.size(), 12u);
  ASSERT_EQ(p16.size(), 16u);
  ASSERT_EQ(p20.size(), 20u);
  EXPECT_EQ(p12[6], RGB(0, 192, 64));
  // The 16-colour palette is compared with the 12-colour one over the first eight colours only,
  // while the 20-colour palette must repeat all 16.
  EXPECT_EQ(std::vector<int>(p16.begin(), p16.begin() + 8), std::vector<int>(p12.begin(), p12.begin() + 8));
  EXPECT_EQ(p16[8], RGB(200, 193, 255));
  EXPECT_EQ(std::vector<int>(p20.begin(), p20.begin() + 16), p16);
  EXPECT_EQ(p20[19], RGB(255, 0, 0));
  // A count without a palette gives an empty list, not the nearest palette.
  EXPECT_TRUE(Palette_A(10).empty());

  Reset_Plotter_State();
  Set_Default_Plot_Attributes();
  Plotter_State& s = State();
  s.Contour_Levels = 13;  // shown and applied as 12
  // A real copy, not a reference, so the later comparison would notice a change to the live
  // styles.
  const auto before_styles = s.Default_Profile_Styles;
  Preference_Working_Copies w = Working_Copies_From_State();
  // The count is already clamped when the copies are made, so the palette set below has 12
  // colours.
  EXPECT_EQ(w.contour_levels, 12);
  w.styles[3].line_colour = RGB(1, 2, 3);
  // Level 13 lies just past the 12 in use. The palette fills levels 1 to 12 only, so this colour
  // must survive it and still be applied.
  w.level_colours[13] = RGB(9, 9, 9);
  Set_Palette_A(w);
  // Until applied, the settings keep their values.
  EXPECT_EQ(s.Default_Profile_Styles[3].line_colour, before_styles[3].line_colour);
  Apply_Working_Copies(w);
  EXPECT_EQ(s.Default_Profile_Styles[3].line_colour, RGB(1, 2, 3));
  EXPECT_EQ(s.Contour_Levels, 12);
  // Levels count from 1 and the palette from 0.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.Contour_Level_Colours[k], p12[k - 1]);
  EXPECT_EQ(s.Contour_Level_Colours[13], RGB(9, 9, 9));
  Reset_Plotter_State();

  // The limit is inclusive: a name of 30 characters passes and one of 31 is refused, with the
  // limit quoted in the message.
  EXPECT_EQ(Chosen_Path_Refusal(std::string(30, 'x'), 30), "");
  EXPECT_EQ(Chosen_Path_Refusal(std::string(31, 'x'), 30), "The name chosen is longer than 30 characters");
  EXPECT_EQ(Chosen_Path_Refusal(std::string(201, 'x'), 200), "The name chosen is longer than 200 characters");
}

}  // namespace
