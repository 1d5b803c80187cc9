// A small window program's resources (menu, tool bar, dialogs) and a fixture that starts the kit
// on them and closes it after each test.
#pragma once

#include <gtest/gtest.h>

#include "dialogs.h"
#include "events.h"
#include "kit_types.h"
#include "menus.h"
#include "resources.h"
#include "testing.h"
#include "windows.h"

namespace kit_test {

// Describes one set of window resources in code and gives each test a kit started on them. Menus,
// tool bars and dialogs are registered under fixed numeric ids, and tests reach them later by
// those ids alone, so changing an id here breaks tests in other files. The fixture registers the
// set and then initialises the kit. Opening the main window is a separate step for the test or a
// derived fixture, since it refers to the menu and tool bar by id.
inline void Register_Test_Resources() {
  using namespace kit;
  Register_Menu({30001,
                 {{40001,
                   "&File",
                   "",
                   {{40010, "&Open", "Open a file"},
                    {40011, "&Save", "Save the file"},
                    {0, "", "", {}, true},
                    {40012, "E&xit", "Quit"}}},
                  {40020, "&View", "", {{40021, "&Grid", "Show the grid"}, {40022, "&Zoom", "Zoom"}}},
                  {40030, "&Run", "Run at once"}}});
  // The buttons reuse the ids of the menu entries 40010, 40011 and 40021, so keep the two tables
  // in step.
  Register_Toolbar(
      {30101, {{40010, "Open", "Open a file"}, {0}, {40011, "Save", "Save"}, {40021, "Grid", "Grid", "", true}}});
  Register_Toolbar({30102, {{40022, "Zoom", "Zoom"}}});
  Dialog_Resource d104;
  d104.Id = 104;
  d104.Caption = "Test Dialog";
  // The initialisers are positional, so a control that needs a late field spells out the earlier
  // ones. Grid tests rely on the columns of 1012: the format (f10.5) makes 0.123456 read back as
  // 0.12346, and the range 0 to 20 turns 50 into 20.
  d104.Controls = {
      {1000, Control_Kind::Label, "Values"},
      {1001, Control_Kind::String, "Title"},
      {1002, Control_Kind::Integer, "Cycles"},
      {1003, Control_Kind::Real, "Wavelength", {}, {}, 0, 0, 1, "(f8.3)"},
      {1004, Control_Kind::Check_Box, "Refine"},
      {1005, Control_Kind::Radio, "Neutrons"},
      {1006, Control_Kind::Radio, "X-rays"},
      {1007, Control_Kind::Radio, "Electrons"},
      {1017, Control_Kind::Radio, "Left", {}, {}, 0, 0, 1, "", {}, 0, "", false, true},
      {1018, Control_Kind::Radio, "Right"},
      {1008, Control_Kind::Option_List, "Profile", {"Gaussian", "Lorentzian", "Pseudo-Voigt"}},
      {1009, Control_Kind::Track_Bar, "Speed", {}, {}, 2, 100},
      {1010, Control_Kind::Integer_Spinner, "Phases", {}, {}, 1, 9, 1},
      {1011, Control_Kind::Real_Spinner, "Scale", {}, {}, 0, 10, 0.5, "(f6.2)"},
      {1012,
       Control_Kind::Grid,
       "",
       {},
       {},
       0,
       100,
       1,
       "",
       {{"Value", Cell_Kind::Real, 90, {}, "(f10.5)"},
        {"Refine", Cell_Kind::Check_Box, 50},
        {"Kind", Cell_Kind::Option_List, 90, {"fixed", "refin", "refco"}},
        {"Count", Cell_Kind::Integer_Spinner, 60, {}, "", 0, 20},
        {"Label", Cell_Kind::String, 90}},
       3},
      {1013, Control_Kind::Progress_Bar, "Progress", {}, {}, 0, 100},
      {1014, Control_Kind::Tree_View, "Relations"},
      {1015, Control_Kind::Picture, ""},
      {1019, Control_Kind::List_Box, "Files", {"a.dat", "b.dat"}},
      {1020, Control_Kind::Colour_Box, "Colour"},
      {1016, Control_Kind::Tab, "", {}, {105, 106}},
      {Id_OK, Control_Kind::Push_Button, "OK"},
      {Id_Cancel, Control_Kind::Push_Button, "Cancel"},
      {1099, Control_Kind::Push_Button, "Apply"},
  };
  Register_Dialog(d104);
  // Dialogs 105 and 106 are the ones the tab control 1016 in dialog 104 lists by id.
  Register_Dialog({105, "Cell", {{1101, Control_Kind::Real, "a"}, {1102, Control_Kind::Check_Box, "Fixed"}}});
  Register_Dialog({106, "Atoms", {{1201, Control_Kind::String, "Label"}}});
  Register_Dialog({107,
                   "Running",
                   {{1301, Control_Kind::Label, "Program is running..."}, {Id_OK, Control_Kind::Push_Button, "OK"}}});
}

// A derived fixture that overrides these hooks calls this SetUp before its own work and this
// TearDown after it, as Drawing_Test does.
class Kit_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Register_Test_Resources();
    kit::Kit_Init();
  }
  // GoogleTest runs this even after a failed ASSERT in the test body, so a script begun there is
  // ended before the kit closes.
  void TearDown() override {
    kit::testing::Script_End();
    kit::Kit_Close();
  }
  // The main window with menu, tool bar and a status bar.
  static void Open_Main(int width = 400, int height = 300) {
    kit::Window_Spec spec;
    spec.Flags = 39;
    // Drawing_Test reads the drawing area's size back after opening instead of relying on these
    // figures.
    spec.Width = width;
    spec.Height = height;
    spec.Menu = 30001;
    spec.Toolbars = {30101};
    spec.Title = "Kit Test Program";
    kit::WindowOpen(spec);
  }
};

}  // namespace kit_test
