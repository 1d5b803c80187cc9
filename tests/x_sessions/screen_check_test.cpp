// The screen check of the sessions: which windows it judges and what it finds in them, on
// records of windows, and on a real window the window manager moves off the screen.
#include <gtest/gtest.h>

#include <string>

#include "x_session.h"

namespace x_sessions {
namespace {

// A window of 400 x 300 framed by openbox (extents 1, 1, 20, 5) with an OK button in it.
Window Placed_Window() {
  Window w;
  w.Title = "Probe";
  w.Inner = Box{59, 102, 400, 300};
  w.Frame = Box{58, 82, 402, 325};
  w.Program_Inner = w.Inner;
  w.Placed = true;
  Control ok;
  ok.Kind = "button";
  ok.Caption = "OK";
  ok.Where = Box{300, 360, 80, 25};
  ok.Visible = true;
  w.Controls.push_back(ok);
  return w;
}

// The window placed elsewhere by the window manager: the client area and the frame as the server
// has them, with the controls left where the program last saw them.
void Move_To(Window& w, int x, int y) {
  w.Frame.X += x - w.Inner.X;
  w.Frame.Y += y - w.Inner.Y;
  w.Inner.X = x;
  w.Inner.Y = y;
}

TEST(Screen_Check, Judges_Placed_Windows_Only) {
  struct Case {
    const char* What;
    void (*Change)(Window&);
    std::string Fault;
  };
  const Case cases[] = {
      {"placed on the screen", [](Window&) {}, ""},
      // Reparented into a frame still at the screen's corner, the extents already read.
      {"being framed at the corner",
       [](Window& w) {
         Move_To(w, 0, 0);
         w.Placed = false;
       },
       ""},
      {"placed with its title bar above the screen", [](Window& w) { Move_To(w, 0, 0); },
       "does not fit the screen: 402x325 at -1,-20"},
      {"placed beyond the right edge", [](Window& w) { Move_To(w, 1000, 300); },
       "does not fit the screen: 402x325 at 999,280"},
      {"placed beyond the bottom edge", [](Window& w) { Move_To(w, 59, 800); },
       "does not fit the screen: 402x325 at 58,780"},
      {"the left border over the edge", [](Window& w) { Move_To(w, 0, 20); }, ""},
      {"moved before the program saw it", [](Window& w) { Move_To(w, 600, 500); }, ""},
      {"resized before the program saw it", [](Window& w) { w.Inner.Width = w.Inner.Height = 100; }, ""},
      {"moved by the program, not yet by the server",
       [](Window& w) {
         w.Program_Inner.X = 600;
         w.Program_Inner.Y = 500;
       },
       ""},
      {"a button beyond the client area", [](Window& w) { w.Controls[0].Where.X = 440; },
       "button \"OK\" out of sight at 80x25 at 440,360"},
      {"a button clipped", [](Window& w) { w.Controls[0].Visible = false; },
       "button \"OK\" out of sight at 80x25 at 300,360"},
      {"a button clipped, the window not placed yet",
       [](Window& w) {
         w.Controls[0].Visible = false;
         w.Placed = false;
       },
       ""},
  };
  for (const Case& c : cases) {
    Window w = Placed_Window();
    c.Change(w);
    EXPECT_EQ(Screen_Fault(w), c.Fault) << c.What;
  }
}

// A window the window manager has placed half off the screen is reported: the session fails
// unless the test takes the fault.
TEST_F(X_Session, A_Window_Moved_Off_The_Screen_Is_Reported) {
  Start({KIT_PUMP_PROBE_EXE, Dir.string()});
  const Window shown = Wait_Window("Kit Pump Probe");
  ASSERT_NE(shown.Id, 0u);
  EXPECT_EQ(Take_Fault("Kit Pump Probe"), "") << "on the screen where it was placed";
  // The kit brings a window just shown back onto the screen for a while: moved again until seen.
  std::string fault;
  for (int i = 0; i < 100 && fault.empty(); ++i) {
    Run_Tool({"xdotool", "windowmove", "--sync", std::to_string(shown.Id), "1000", "300"});
    Windows();
    fault = Take_Fault("Kit Pump Probe");
  }
  EXPECT_EQ(fault.rfind("does not fit the screen: ", 0), 0u) << fault;
}

}  // namespace
}  // namespace x_sessions
