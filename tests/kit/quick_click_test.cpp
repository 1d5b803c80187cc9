// Quick clicks: a press and its release that arrive together (a tap, a click sent by a tool),
// while the program switches releases on only when it handles the press. The release must reach
// a program that asks for it, and no release may reach one that did not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit_fixture.h"

namespace {

using namespace kit;
namespace kt = kit::testing;

class Quick_Click : public kit_test::Kit_Test {};

struct Click_Case {
  std::string Name;
  bool Ask_For_Release;       // the press handler switches releases on
  int Clicks;                 // clicks sent in one step, each press and release together
  bool Hold;                  // the release sent in a later step, after the press was handled
  std::vector<int> Expected;  // kinds seen (menu 40030 at the end), then the buttons' x
};

TEST_F(Quick_Click, ReleaseArrivingWithItsPressReachesTheProgramThatAsksForIt) {
  const std::vector<Click_Case> cases = {
      {"one quick click", true, 1, false, {Mouse_Button_Down, Mouse_Button_Up, Menu_Select}},
      {"two quick clicks",
       true,
       2,
       false,
       {Mouse_Button_Down, Mouse_Button_Up, Mouse_Button_Down, Mouse_Button_Up, Menu_Select}},
      {"held click", true, 1, true, {Mouse_Button_Down, Mouse_Button_Up, Menu_Select}},
      // Releases stay off: the quick click's release is not delivered later, not even once the
      // program switches releases on for the menu command at the end.
      {"releases not asked for", false, 1, false, {Mouse_Button_Down, Menu_Select}},
      {"two clicks, releases not asked for", false, 2, false, {Mouse_Button_Down, Mouse_Button_Down, Menu_Select}},
  };
  Open_Main(400, 300);
  for (const Click_Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Event_Enable(Mouse_Button_Up, false);
    Event_Clear();
    kt::Script_Begin([] {});
    kt::Script_Step([&c] {
      for (int k = 0; k < c.Clicks; ++k) {
        kt::Mouse_Press(0, 50 + 100 * k, 60, Left_Button);
        if (!c.Hold) kt::Mouse_Release(0, 55 + 100 * k, 65, Left_Button);
      }
    });
    if (c.Hold) kt::Script_Step([] { kt::Mouse_Release(0, 55, 65, Left_Button); });
    kt::Script_Step([] { kt::Choose_Menu(0, 40030); });
    std::vector<int> kinds, xs;
    for (;;) {
      int kind = 0;
      Win_Message m;
      Event_Wait(kind, m);
      if (kind == Expose || kind == Resize || kind == Mouse_Move) continue;
      kinds.push_back(kind);
      if (kind == Mouse_Button_Down || kind == Mouse_Button_Up) xs.push_back(m.X);
      if (kind == Mouse_Button_Down && c.Ask_For_Release) Event_Enable(Mouse_Button_Up, true);
      if (kind == Mouse_Button_Up) Event_Enable(Mouse_Button_Up, false);
      if (kind == Menu_Select) {
        // A program that now wants releases gets none left over from the clicks.
        Event_Enable(Mouse_Button_Up, true);
        int late = 0;
        Win_Message lm;
        Event_Poll(late, lm);
        while (late == Expose || late == Resize || late == Mouse_Move) Event_Poll(late, lm);
        EXPECT_EQ(late, 0) << "a left-over event of kind " << late;
        break;
      }
    }
    kt::Script_End();
    EXPECT_EQ(kinds, c.Expected);
    // The releases report where the button came up, each after its own press.
    for (std::size_t i = 0; i + 1 < kinds.size(); ++i)
      if (kinds[i] == Mouse_Button_Up) {
        EXPECT_EQ(xs[i], xs[i - 1] + 5);
      }
  }
}

}  // namespace
