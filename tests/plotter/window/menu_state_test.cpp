// Plot modes: menu items, check marks, tool-bar rows, mouse messages, cursor and status bar after
// each mode routine, on the started plotter.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "command_tables.h"
#include "events.h"
#include "menu_state.h"
#include "menus.h"
#include "plot_view.h"
#include "plotter_fixture.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Menu_State : public plotter_test::Plotter_Test {
 protected:
  // Expected enabled states (1 enabled, 0 greyed) of selected commands.
  void Expect_Enabled(const std::map<int, int>& expected, const char* step) {
    for (const auto& [id, on] : expected) EXPECT_EQ(kit::WMenuGetState(id, kit::Item_Enabled), on) << step << " " << id;
  }
  void Expect_Window(const char* mode, int row1, int row4, bool mouse) {
    EXPECT_EQ(State().Plot_Mode, mode);
    EXPECT_EQ(State().MoveMode, 0);
    EXPECT_EQ(kt::Toolbar_In_Row(0, 1), row1) << mode;
    EXPECT_EQ(kt::Toolbar_In_Row(0, 4), row4) << mode;
    EXPECT_EQ(kit::Event_Is_Enabled(kit::Mouse_Move), mouse) << mode;
    EXPECT_EQ(kit::Event_Is_Enabled(kit::Mouse_Button_Down), mouse) << mode;
    EXPECT_FALSE(kit::Event_Is_Enabled(kit::Mouse_Button_Up)) << mode;
    EXPECT_EQ(kt::Cursor_Shape(), 0);
    EXPECT_EQ(kit::Status_Bar_Get(5), mode);
  }
};

}  // namespace

TEST_F(Menu_State, NoneSingleCalculationSingleMultiGraph3D) {
  Start({});
  // After the start-up: "none".
  Expect_Window("none", 30101, 0, false);
  Expect_Enabled(
      {{40014, 1}, {40016, 1}, {40009, 0}, {40122, 0}, {40021, 0}, {40141, 0}, {40105, 0}, {40113, 0}, {40027, 0},
       {40028, 0}, {40031, 0}, {40125, 0}, {40023, 0}, {40006, 1}, {40042, 0}, {40088, 0}, {40024, 0}, {40091, 0},
       {40120, 0}, {40154, 0}, {40215, 0}, {40095, 1}, {40097, 0}, {40092, 0}, {40180, 0}, {40093, 0}},
      "none");
  for (int id : {40024, 40091, 40120}) EXPECT_EQ(kit::WMenuGetState(id, kit::Item_Checked), 0);
  EXPECT_EQ(State().Xspace, "----");
  EXPECT_EQ(State().nperfiles, 0);

  State().nperfiles = 1;
  Set_Menu_State_Single();
  Expect_Window("single", 30102, 30104, true);
  Expect_Enabled({{40014, 1}, {40009, 1}, {40021, 1}, {40141, 0}, {40105, 1}, {40113, 0}, {40027, 0},
                  {40028, 0}, {40023, 1}, {40006, 1}, {40042, 0}, {40024, 1}, {40091, 1}, {40120, 1},
                  {40154, 1}, {40215, 1}, {40095, 1}, {40097, 0}, {40092, 0}, {40093, 0}},
                 "single");

  Set_Menu_State_Calculation(2);
  Expect_Window("calculation", 30102, 30104, true);
  EXPECT_EQ(State().Calc_Kind, 2);
  Expect_Enabled({{40014, 0}, {40016, 0}, {40009, 1}, {40021, 1}, {40105, 0}, {40113, 0}, {40027, 0}, {40023, 1},
                  {40006, 0}, {40024, 1}, {40091, 1}, {40120, 1}, {40154, 0}, {40215, 0}, {40095, 0}, {40097, 1},
                  {40092, 1}, {40180, 0}, {40147, 1}, {40093, 1}, {40094, 1}, {40008, 1}, {40138, 0}, {40159, 0}},
                 "calculation 2");
  EXPECT_EQ(kit::WMenuGetState(40091, kit::Item_Checked), 1);
  EXPECT_EQ(kit::WMenuGetState(40024, kit::Item_Checked), 0);
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40095));  // the buttons of tool bar 30102 follow
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(0, 40097));

  Set_Menu_State_Single();
  Expect_Window("single", 30102, 30104, true);
  // The single column leaves the calculation items as the calculation set them.
  Expect_Enabled({{40014, 1}, {40105, 1}, {40006, 1}, {40154, 1}, {40095, 0}, {40097, 1}, {40093, 1}}, "single again");

  State().nperfiles = 2;
  Set_Menu_State_Multi();
  Expect_Window("multi", 30103, 30104, true);
  Expect_Enabled({{40014, 1}, {40141, 1}, {40105, 1}, {40113, 0}, {40026, 1}, {40027, 1}, {40226, 1},
                  {40028, 1}, {40031, 1}, {40227, 1}, {40125, 1}, {40022, 1}, {40158, 1}, {40100, 1},
                  {40024, 0}, {40095, 0}, {40099, 0}, {40150, 0}, {40091, 0}, {40120, 1}},
                 "multi");
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40113));
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(0, 40027));

  Set_Menu_State_Graph3D();
  Expect_Window("graph3d", 30103, 0, true);
  Expect_Enabled({{40014, 0}, {40009, 1}, {40122, 1}, {40021, 0}, {40105, 0}, {40027, 1}, {40226, 1},
                  {40028, 0}, {40031, 1}, {40125, 1}, {40022, 1}, {40023, 0}, {40006, 0}, {40024, 0},
                  {40095, 0}, {40225, 0}, {40224, 0}, {40091, 0}, {40120, 0}, {40154, 0}, {40215, 0}},
                 "graph3d");
}

TEST_F(Menu_State, SeriesGraphsGreyTheirOwnItem) {
  Start({});
  State().nperfiles = 3;
  Set_Menu_State_Multi();
  Set_Menu_State_Calculation(1);  // 40225 and 40224 enabled by profile fitting
  const struct {
    void (*enter)();
    const char* mode;
    int own;
    int pik;  // expected state of 40225 and 40224
  } rows[] = {{Set_Menu_State_Graph3D_Surface, "graph3dsurf", 40125, 0},
              {Set_Menu_State_Contour, "graph2dcontour", 40031, 0},
              {Set_Menu_State_Contour_Log, "graph2dcontour_log", 40227, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mode);
    r.enter();
    Expect_Window(r.mode, 30103, 0, true);
    EXPECT_EQ(kit::WMenuGetState(40028, kit::Item_Enabled), 1);
    EXPECT_EQ(kit::WMenuGetState(r.own, kit::Item_Enabled), 0);
    EXPECT_EQ(kit::WMenuGetState(40225, kit::Item_Enabled), r.pik);
  }
  // The contour routines leave the peak-file items alone.
  Set_Menu_State_Calculation(1);
  Set_Menu_State_Contour();
  EXPECT_EQ(kit::WMenuGetState(40225, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40224, kit::Item_Enabled), 1);
}

TEST_F(Menu_State, CalculationKindsAndTheFittingModel) {
  Start({});
  State().nperfiles = 2;
  Set_Menu_State_Multi("log");
  Expect_Window("multi_log", 30103, 30104, true);
  kit::WMenuToolbar(0, 4);  // a switch between the two multi modes loads no tool bar
  Set_Menu_State_Multi();
  EXPECT_EQ(kt::Toolbar_In_Row(0, 4), 0);
  Set_Menu_State_Calculation(3);  // from a multi mode: no background auto detection
  EXPECT_EQ(kit::WMenuGetState(40159, kit::Item_Enabled), 0);
  EXPECT_EQ(kit::WMenuGetState(40139, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40120, kit::Item_Checked), 1);
  Set_Menu_State_Single();
  Set_Menu_State_Calculation(3);
  EXPECT_EQ(kit::WMenuGetState(40159, kit::Item_Enabled), 1);
  State().Prf_Loaded = true;
  Set_Menu_State_Calculation(2);
  EXPECT_EQ(kit::WMenuGetState(40180, kit::Item_Enabled), 1);
  EXPECT_EQ(kit::WMenuGetState(40120, kit::Item_Checked), 0);
  Set_Menu_State_Calculation(7);  // as kind 4: nothing enabled after the greying
  EXPECT_EQ(State().Calc_Kind, 7);
  for (int id : {40095, 40097, 40138, 40154, 40215}) EXPECT_EQ(kit::WMenuGetState(id, kit::Item_Enabled), 0) << id;

  Plotter_State& s = State();
  s.Fit_Cycles = 5;
  s.Fit_N_Peaks = 3;
  s.Fit_Peaks[300].position = 9.0f;
  s.Fit_Peaks[300].codes = {0, 0, 0, 0};
  s.Fit_Range_Low_Set = true;
  Set_Menu_State_Single(0);  // any argument keeps the model
  EXPECT_EQ(s.Fit_Cycles, 5);
  EXPECT_EQ(s.Fit_N_Peaks, 3);
  Set_Menu_State_Single();
  EXPECT_EQ(s.Fit_Cycles, 30);
  EXPECT_EQ(s.Fit_N_Peaks, 0);
  EXPECT_FALSE(s.Fit_Range_Low_Set);
  EXPECT_FLOAT_EQ(s.Fit_Peaks[300].position, 0.0f);
  EXPECT_EQ(s.Fit_Peaks[300].codes[3], 1);
}

TEST_F(Menu_State, MenuAndToolBarsCarryEveryCommandText) {
  Start({});
  for (const Command_Text& c : Command_Texts)
    if (!c.tip_only) {
      EXPECT_EQ(kt::Menu_Caption(0, c.id), c.text) << c.id;
    }
  EXPECT_EQ(kt::Menu_Caption(0, 40207), "Run Pelgrin");
  EXPECT_EQ(kt::Menu_Caption(0, 40006), "&X space");
  EXPECT_EQ(kt::Toolbar_Button_Count(0), 21);  // tool bar 30101 without its gaps and 40112
  kit::WMenuToolbar(30104, 4);
  EXPECT_EQ(kt::Toolbar_Button_Count(0), 21 + 11);
}

// Every button of the mode bars shows a text of its own: neither its bare number nor the text of
// another button of the bar (the three "Enable" / "Disabled" pairs say what they switch).
TEST_F(Menu_State, EveryButtonOfTheModeBarsShowsATextOfItsOwn) {
  Start({});
  const struct {
    const char* mode;
    std::function<void()> enter;
    std::vector<int> buttons;
  } bars[] = {
      {"none", [] { Set_Menu_State_None(); }, {Toolbar_30101.begin(), Toolbar_30101.end()}},
      {"single", [] { State().nperfiles = 1, Set_Menu_State_Single(); }, {Toolbar_30102.begin(), Toolbar_30102.end()}},
      {"multi", [] { State().nperfiles = 2, Set_Menu_State_Multi(); }, {Toolbar_30103.begin(), Toolbar_30103.end()}},
  };
  for (const auto& bar : bars) {
    SCOPED_TRACE(bar.mode);
    bar.enter();
    std::set<std::string> texts;
    for (int id : bar.buttons) {
      if (id == 0) continue;
      const std::string text = kt::Toolbar_Button_Text(0, id);
      if (id == 40112) {
        EXPECT_EQ(text, "") << "the button without a command is not on the bar";
        continue;
      }
      EXPECT_FALSE(text.empty()) << id;
      EXPECT_EQ(text.find(std::to_string(id)), std::string::npos) << id;
      EXPECT_TRUE(texts.insert(text).second) << id << " shows \"" << text << "\" as another button does";
    }
  }
  bars[1].enter();
  EXPECT_EQ(kt::Toolbar_Button_Text(0, 40095), "Enable (profile fitting)");
  EXPECT_EQ(kt::Toolbar_Button_Text(0, 40139), "Disabled (background)");
}

TEST_F(Menu_State, ClearingTheProfilesRemovesTheirMarks) {
  Start({});
  kit::WMenuSetState(40111, kit::Item_Checked, 1);
  kit::Status_Bar_Text(3, " Rotation :     0.00");
  kit::Status_Bar_Text(4, " Elevation :    22.00");
  State().nperfiles = 4;
  State().View_Target_At_Centre = true;
  Clear_Loaded_Profiles();
  EXPECT_EQ(kit::WMenuGetState(40111, kit::Item_Checked), 0);
  EXPECT_EQ(kit::Status_Bar_Get(3), " ");
  EXPECT_EQ(kit::Status_Bar_Get(4), " ");
  EXPECT_EQ(State().nperfiles, 0);
  EXPECT_FALSE(State().View_Target_At_Centre);
}

// Mode changes grey and enable the buttons of bars that are not shown at the time too (40105,
// 40113 of bar 30104 in the mode "none"): quietly, and the bar shows those states when it comes.
// Every button of the shift bar shows a text of its own, none its bare number.
TEST_F(Menu_State, ModeChangesAreQuietAndTheShiftBarsButtonsHaveTexts) {
  Start({});
  const int errors = kt::Error_Count();
  State().nperfiles = 1;
  Set_Menu_State_Single();
  Set_Menu_State_Calculation(1);
  Set_Menu_State_Single();
  State().nperfiles = 2;
  Set_Menu_State_Multi();
  Set_Menu_State_Graph3D();
  Set_Menu_State_Multi("log");
  Set_Menu_State_None();
  EXPECT_EQ(kt::Error_Count(), errors) << kt::Last_Error_Text();
  // In "none" 40105 was greyed while its bar was away; "single" loads the bar and enables it.
  State().nperfiles = 1;
  Set_Menu_State_Single();
  EXPECT_TRUE(kt::Toolbar_Button_Enabled(0, 40105));
  EXPECT_FALSE(kt::Toolbar_Button_Enabled(0, 40113));
  // No two buttons of the bar look alike: "Right" moves by a tenth, "All right" to the end.
  std::map<std::string, int> seen;
  for (int id : Toolbar_30104) {
    if (id == 0) continue;
    const std::string text = kt::Toolbar_Button_Text(0, id);
    EXPECT_FALSE(text.empty()) << id;
    EXPECT_NE(text, std::to_string(id));
    const auto [at, fresh] = seen.emplace(text, id);
    EXPECT_TRUE(fresh) << id << " shows \"" << text << "\" as " << at->second << " does";
  }
  EXPECT_EQ(kt::Toolbar_Button_Text(0, 40116), "All right");
}
