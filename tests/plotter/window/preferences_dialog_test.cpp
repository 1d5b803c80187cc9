// The Preferences dialog driven by scripted user actions: each tab filled and read back by "Apply"
// returns every code it shows; changes in several tabs applied; "Exit" drops unapplied working
// copies; "Save local pref.", a change and "Load local pref." restore the settings through the
// preference file; a broken file leaves the defaults. A picture of each tab is kept.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "plotter_fixture.h"
#include "preference_file.h"
#include "preference_tabs.h"
#include "preferences_dialog.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

// Each test queues its user actions as script steps first and then calls
// Open_Preferences_Dialog(), which runs them in the order they were queued. The start-up is
// already over when a test body begins.
class Preferences_Dialog_Test : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    box_texts_.clear();
  }
  // Queues a step that answers one message box, so it has to be called at the place in the script
  // where the box is expected. With no box open the step does nothing, and the missing text then
  // shows in the test's check of the size.
  void Answer_Box() {
    kt::Script_Step([this] {
      if (!kt::Box_Open()) return;
      box_texts_.push_back(kt::Box_Text());
      kt::Answer_Box(1);
    });
  }
  // The settings the dialog shows, as one comparable text.
  static std::string Shown_Settings() {
    // Two calls give the same text only if every setting listed here is equal. Use_Internal_Editor
    // is not among them, so a test that changes it has to check it by itself.
    const Plotter_State& s = State();
    std::string out;
    auto add = [&](int v) { out += std::to_string(v) + " "; };
    for (int r = 1; r <= 12; ++r) {
      const Profile_Style& st = s.Default_Profile_Styles[r];
      for (int v : {st.line_colour, st.line_style, st.line_pitch, st.marker_colour, st.marker_type, st.marker_size,
                    static_cast<int>(st.match_colour)})
        add(v);
    }
    for (int v : {s.Graph_Title_Placement,
                  s.Graph_Title_Font,
                  s.Graph_Title_Style,
                  s.Graph_Title_Size,
                  s.Graph_X_Title_Placement,
                  s.Graph_X_Title_Font,
                  s.Graph_X_Title_Style,
                  s.Graph_Y_Title_Option,
                  s.Graph_Y_Title_Font,
                  s.Graph_Y_Title_Style,
                  s.Legend_Position,
                  s.Legend_Font_Family,
                  s.Legend_Font_Style,
                  s.Graph_X_Axis_Font,
                  s.Graph_X_Axis_Style,
                  s.Graph_Y_Axis_Font,
                  s.Graph_Y_Axis_Style,
                  s.Ycalc_Line_Style,
                  s.Ydif_Line_Style,
                  s.Ycalc_Pitch,
                  s.Ydif_Pitch,
                  s.Ycalc_Marker_Type,
                  s.Ydif_Marker_Type,
                  s.Reflections_Pitch,
                  s.Contour_Type,
                  s.Contour_Levels,
                  s.Contour_Granularity,
                  s.Surface_Type,
                  s.Graph2D_Foreground,
                  s.Contour_Level_Colours[20],
                  static_cast<int>(s.Show_Excluded_Regions),
                  static_cast<int>(s.Hide_Negative_Values)})
      add(v);
    // The texts come last and are parted by "|" because they may hold spaces themselves, as
    // "single title" does, while the numbers are parted by spaces.
    return out + s.Graph2D_Title + "|" + s.Contour_Title + "|" + s.Console_Prefix + "|" + s.Editor_Command;
  }
  // Hides the base fixture's member of the same name. Start() stores the start-up's boxes in the
  // base one and Answer_Box() stores in this one, so the sizes checked below count only a test's
  // own boxes.
  std::vector<std::string> box_texts_;
};

TEST_F(Preferences_Dialog_Test, ApplyReturnsEveryCodeEachTabShows) {
  Plotter_State& s = State();
  // Every line style and marker over the twelve rows, every list position somewhere.
  for (int r = 1; r <= 12; ++r) {
    Profile_Style& st = s.Default_Profile_Styles[r];
    // Runs through -1, 0, ..., 4 and starts again at row 7, so each line style stands in two rows.
    // The pitch below repeats after five rows and the marker type after eight: row 9 has style 1,
    // pitch 4 and marker 1.
    st.line_style = (r - 1) % 6 - 1;
    st.line_pitch = (r - 1) % 5 + 1;
    st.marker_type = (r - 1) % 8 + 1;
    st.marker_size = 3 + r;
    st.match_colour = r % 2 == 0;
    st.line_colour = RGB(10 * r, 0, 0);
    // A matched (even) row has one colour for both. An odd row keeps them apart, row 3 with red 30
    // for the line and green 30 for the marker, so mixing up the two colours changes the compared
    // text.
    st.marker_colour = st.match_colour ? st.line_colour : RGB(0, 10 * r, 0);
  }
  s.Graph_Title_Placement = 4, s.Graph_Title_Font = 4, s.Graph_Title_Style = 9, s.Graph_Title_Size = 17;
  s.Graph_X_Title_Placement = 1, s.Graph_X_Title_Font = 2, s.Graph_X_Title_Style = 6;
  s.Graph_Y_Title_Option = 10, s.Graph_Y_Title_Font = 3, s.Graph_Y_Title_Style = 7;
  s.Legend_Position = 4, s.Legend_Font_Family = 1, s.Legend_Font_Style = 5;
  s.Graph_X_Axis_Font = 3, s.Graph_X_Axis_Style = 8, s.Graph_Y_Axis_Font = 4, s.Graph_Y_Axis_Style = 2;
  // The calculated and the difference curve get different codes in each pair (style 4 and 3, pitch
  // 5 and 2, marker 8 and 7), so a value read back into the other curve's setting is noticed.
  s.Ycalc_Line_Style = 4, s.Ydif_Line_Style = 3, s.Ycalc_Pitch = 5, s.Ydif_Pitch = 2;
  s.Ycalc_Marker_Type = 8, s.Ydif_Marker_Type = 7, s.Reflections_Pitch = 4;
  s.Contour_Type = 5, s.Contour_Levels = 16, s.Contour_Granularity = 12, s.Surface_Type = 4;
  s.Show_Excluded_Regions = true, s.Hide_Negative_Values = true;
  s.Graph2D_Title = "single title", s.Contour_Title = "contour title", s.Console_Prefix = "nice";
  s.Editor_Command = "/usr/bin/vi";
  // Taken before the dialog opens. No step below changes a field, so "Apply" has to write back
  // exactly these values.
  const std::string before = Shown_Settings();
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    for (int page : {Environment_Tab, Graphic2D_Tab, Graphic3D_Tab, Surface_Tab, Profiles_Data_Tab, Profile_Prf_Tab,
                     Quick_View_Tab, Contour_Tab}) {
      kt::Choose_Tab(Preferences_Dialog, Preferences_Tabs, page);
      kt::Save_Screen_Picture(
          Preferences_Dialog,
          (plotter_test::Build_Folder() / ("vistrell_dialog_115_" + std::to_string(page) + ".png")).string());
    }
    // Id_OK is "Apply" here and leaves the dialog open; the next step ends it with Id_Cancel.
    kt::Press_Button(Preferences_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  Open_Preferences_Dialog();
  kt::Script_End();
  EXPECT_EQ(Shown_Settings(), before);
}

TEST_F(Preferences_Dialog_Test, ChangesAppliedDroppedOnExitAndRestoredFromTheLocalFile) {
  Plotter_State& s = State();
  // Copied before anything is changed. It serves twice: to overwrite the applied styles before the
  // local file is loaded, and as the expected result after the broken file.
  const auto defaults = s.Default_Profile_Styles;
  const int default_levels = s.Contour_Levels;
  // Starts off so that the click on check box 1236 turns it on, which the check after "Apply"
  // expects.
  s.Use_Internal_Editor = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kt::Type_Into_Field(Environment_Tab, 1576, "nice -n 5");
    kt::Click_Check_Box(Environment_Tab, 1236);
  });
  // Starts true, so the check fails if the step that reads the field never runs.
  bool editor_enabled = true;
  // A step of its own, because the click queued in the step before is handled only after that step
  // has returned.
  kt::Script_Step([&] {
    // Greyed at once, before "Apply".
    editor_enabled = kt::Field_Enabled(Environment_Tab, 1233);
    // List positions count from 1 while the line style codes start at -1, so position 6 is stored
    // as style 4. For the marker type below, position and code are the same, 8.
    kt::Choose_Option(Profiles_Data_Tab, 1108, 6);  // row 1: DotDotDash
    kt::Choose_Option(Profiles_Data_Tab, 1131, 8);  // row 6: custom6
    kt::Choose_Option(Contour_Tab, 1442, 3);        // 12 levels
  });
  // Comes after the step that chooses the level count, since the colours expected below are those
  // of Palette_A for 12 levels.
  kt::Script_Step([] { kt::Press_Button(Contour_Tab, 1506); });
  // Asks for a colour, which the next step answers; the colour ends up as the line colour of row
  // 1.
  kt::Script_Step([] { kt::Press_Button(Profiles_Data_Tab, 1187); });
  kt::Script_Step([] { kt::Answer_Colour(RGB(1, 2, 3)); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_OK); });
  // Writes the local preference file. It follows "Apply", so the file holds the applied settings
  // and can be compared with them when it is loaded back.
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, 1321); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  Open_Preferences_Dialog();
  kt::Script_End();
  EXPECT_FALSE(editor_enabled);
  EXPECT_TRUE(s.Use_Internal_Editor);
  EXPECT_EQ(s.Console_Prefix, "nice -n 5");
  EXPECT_EQ(s.Default_Profile_Styles[1].line_style, 4);
  EXPECT_EQ(s.Default_Profile_Styles[6].marker_type, 8);
  EXPECT_EQ(s.Default_Profile_Styles[1].line_colour, RGB(1, 2, 3));
  EXPECT_EQ(s.Contour_Levels, 12);
  const std::vector<int> palette = Palette_A(12);
  // The level colours are counted from 1, the palette from 0.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(s.Contour_Level_Colours[k], palette[k - 1]);
  const std::string applied = Shown_Settings();
  // An assertion that stops the test, because the loading further down needs this file.
  ASSERT_TRUE(std::filesystem::exists(Preferences_File_Path("local")));

  // A colour changed and Exit: dropped.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Profiles_Data_Tab, 1191); });
  kt::Script_Step([] { kt::Answer_Colour(RGB(7, 7, 7)); });
  kt::Script_Step([] { kt::Choose_Option(Profiles_Data_Tab, 1214, 3); });
  // Leaves without Id_OK before it, so neither the new colour nor the option chosen above may
  // reach the state.
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  Open_Preferences_Dialog();
  kt::Script_End();
  EXPECT_EQ(Shown_Settings(), applied);

  // Changed settings, then the local file loaded back.
  s.Default_Profile_Styles = defaults;
  // Set directly in the state and not through the dialog. Without these changes the comparison
  // after the loading would hold even if nothing had been loaded.
  s.Contour_Levels = default_levels;
  s.Console_Prefix = "other";
  kt::Script_Begin([] {});
  // Loads the local file. The next step leaves without "Apply", so the loading itself has to put
  // the values into the state.
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, 1393); });
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  Open_Preferences_Dialog();
  kt::Script_End();
  EXPECT_EQ(Shown_Settings(), applied);

  // A broken file: its box, then every preference at its default.
  { std::ofstream(Preferences_File_Path("local")) << "not a preference file\n"; }
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, 1393); });
  // Stands between the load and the exit, as the error box has to be answered before the dialog
  // can be left.
  Answer_Box();
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  Open_Preferences_Dialog();
  kt::Script_End();
  ASSERT_EQ(box_texts_.size(), 1u);
  // rfind with start position 0 can match only at the beginning, so this checks that the text
  // starts with the error line.
  EXPECT_EQ(box_texts_[0].rfind("ERROR: Reading local preferences file.\n", 0), 0u) << box_texts_[0];
  EXPECT_NE(box_texts_[0].find("The preferences default will be restore"), std::string::npos);
  // Before this load the state held the applied values: colour (1, 2, 3), marker 8 in row 6 and 12
  // levels. Finding the defaults shows that a failed reading resets the settings and does not just
  // keep them.
  EXPECT_EQ(s.Default_Profile_Styles[1].line_colour, defaults[1].line_colour);
  EXPECT_EQ(s.Default_Profile_Styles[1].line_style, defaults[1].line_style);
  EXPECT_EQ(s.Default_Profile_Styles[6].marker_type, defaults[6].marker_type);
  EXPECT_EQ(s.Contour_Levels, default_levels);
}

TEST_F(Preferences_Dialog_Test, TabChosenByPlotModeAndLongProgramNamesRefused) {
  Plotter_State& s = State();
  // Has to be set before the dialog opens: with a contour plot the dialog starts on Contour_Tab
  // and the tab for profile data cannot be chosen.
  s.Plot_Mode = "graph_2dcontour";
  s.Use_Internal_Editor = false;
  bool data_enabled = true;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kt::Choose_Tab(Preferences_Dialog, Preferences_Tabs, Profiles_Data_Tab);  // disabled: not taken
    int page = 0;
    kit::WDialogSelect(Preferences_Dialog);
    kit::WDialogGetTab(Preferences_Tabs, page);
    data_enabled = page != Contour_Tab;
    kt::Press_Button(Environment_Tab, 1238);
  });
  // The slash and 250 letters make a name of 251 characters, above the limit of 200.
  kt::Script_Step([] { kt::Answer_File("/" + std::string(250, 'e')); });
  Answer_Box();
  kt::Script_Step([] { kt::Press_Button(Preferences_Dialog, kit::Id_Cancel); });
  const std::string editor = s.Editor_Command;
  Open_Preferences_Dialog();
  kt::Script_End();
  EXPECT_FALSE(data_enabled);
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "The name chosen is longer than 200 characters");
  EXPECT_EQ(s.Editor_Command, editor);
}

}  // namespace
