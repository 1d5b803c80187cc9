// The map window's dialogs: each reads its fields into the view through the headless routines
// and is shown again while a field does not read.
#include "map_dialogs.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "dialogs.h"
#include "kit_types.h"
#include "levels.h"
#include "lunmaris_state.h"
#include "map_limits.h"
#include "map_window.h"
#include "choosers.h"
#include "resources.h"

namespace lunmaris::window {

namespace {

using kit::Control;
using kit::Control_Kind;

// Describes the map window's dialogs and runs them. Register_Map_Dialogs hands the layouts to the
// kit once; each later function loads one layout, fills it from View or Map, shows it modally and
// reads it back by field number. The values then go to routines such as Set_Map_Limits or
// Define_Plane, which accept or refuse them. Field numbers therefore tie the two halves together
// and must be changed in both. Four of the functions return a bool for the outcome; the colour and
// style dialogs mark State.Settings_Modified instead.
Control Real(int id, const char* caption, double lo, double hi, const char* format) {
  Control c{id, Control_Kind::Real, caption};
  c.Min = lo;
  c.Max = hi;
  c.Format = format;
  return c;
}
Control Text(int id, const char* caption) { return {id, Control_Kind::String, caption}; }
Control Group(const char* caption) { return {0, Control_Kind::Group_Box, caption}; }
// new_group marks the first button of a group. The kit is later asked for the group by that first
// number and answers with the position from 1, so the order of the buttons in the layout matters.
Control Radio(int id, const char* caption, bool new_group = false) {
  Control c{id, Control_Kind::Radio, caption};
  c.New_Group = new_group;
  return c;
}
Control Button(int id, const char* caption) { return {id, Control_Kind::Push_Button, caption}; }

// Valid only straight after the dialog was shown, since the next dialog replaces the exit button.
bool Shown_With_OK() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

}  // namespace

// Called once at start-up, before any of the dialogs can be loaded. The ranges given here belong
// to the fields themselves; checks that involve several fields are left to the routines that take
// the values.
void Register_Map_Dialogs() {
  kit::Register_Dialog({Limits_Dialog,
                        "Limits of Fourier Map",
                        {Group("Fourier Limits"), Real(1071, "X Minimum:", -10, 10, "(f8.3)"),
                         Real(1072, "Y Minimum:", -10, 10, "(f8.3)"), Real(1073, "Z Minimum:", -10, 10, "(f8.3)"),
                         Real(1074, "X Maximum:", -10, 10, "(f8.3)"), Real(1075, "Y Maximum:", -10, 10, "(f8.3)"),
                         Real(1076, "Z Maximum:", -10, 10, "(f8.3)"), Button(kit::Id_OK, "OK")}});
  kit::Register_Dialog(
      {Isosurface_Limits_Dialog,
       "IsoSurface Limits",
       {Group("Central Point"), Real(1261, "x/a", -10, 10, "(f8.4)"), Real(1262, "y/b", -10, 10, "(f8.4)"),
        Real(1263, "z/c", -10, 10, "(f8.4)"), Group("Range (\u00c5)"), Real(1260, "Range", 0, 1000, "(f4.2)"),
        Button(kit::Id_OK, "OK"), Button(kit::Id_Cancel, "Cancel")}});
  kit::Register_Dialog(
      {Adding_Layers_Dialog,
       "Adding Layers",
       {Group("Active View Direction"), Real(1115, "From:", -1, 1.999, "(f6.4)"),
        Real(1173, "To:", -1, 1.999, "(f6.4)"), Radio(1098, "Sum All", true), Radio(1099, "Sum Positive"),
        Radio(1100, "Sum Negative"), Button(kit::Id_OK, "OK"), Button(kit::Id_Cancel, "Cancel")}});
  Control radius{1059, Control_Kind::Real_Spinner, "Visualization radius:"};
  radius.Min = 0;
  radius.Max = 3.4e38;
  radius.Format = "(f8.2)";
  // The three points are numbered 1095 to 1097 without a gap because Define_Plane_Dialog reaches
  // them as 1095 + i.
  kit::Register_Dialog({Plane_Dialog,
                        "Plane defined by 3 points",
                        {radius, Group("Fractional Coordinates"), Text(1095, "P1:"), Text(1096, "P2:"),
                         Text(1097, "P3:"), Button(kit::Id_OK, "OK"), Button(kit::Id_Cancel, "Cancel")}});
  Control count{1088, Control_Kind::Integer_Spinner, "N\u00ba Levels"};
  count.Min = 1;
  count.Max = 20;
  Control increment = Real(1183, "Increment:", -3.4e38, 3.4e38, "(f12.6)");
  kit::Register_Dialog(
      {Level_Density_Dialog,
       "Level Density",
       {count, Group("Levels Type"), Radio(1179, "Density Values", true), Radio(1180, "Sigma Values"),
        Group("Density / Sigma"), Real(1089, "Minimum:", -3.4e38, 3.4e38, "(f14.6)"),
        Real(1090, "Maximum:", -3.4e38, 3.4e38, "(f14.6)"), increment, Button(kit::Id_OK, "OK"),
        Button(kit::Id_Cancel, "Cancel"), Button(Colours_Button, "Colours"), Button(Style_Button, "Style")}});
  std::vector<Control> colours = {Radio(1198, "Use Set #1", true), Radio(1221, "Use Set #2"),
                                  Radio(1242, "Use Set User"), Group("Set User")};
  // Static storage keeps the captions alive after this function returns, whether the controls hold
  // the text itself or only refer to it.
  static const std::array<std::string, 20> level_names = [] {
    std::array<std::string, 20> n;
    for (int k = 0; k < 20; ++k) n[k] = "Level " + std::to_string(k + 1);
    return n;
  }();
  // Level 1 gets button 1222 and level 20 gets 1241. Choose_Level_Colours turns a button back into
  // a level by subtracting 1222, so the run must stay unbroken.
  for (int k = 0; k < 20; ++k) colours.push_back({1222 + k, Control_Kind::Push_Button, level_names[k]});
  colours.push_back(Button(kit::Id_OK, "OK"));
  colours.push_back(Button(kit::Id_Cancel, "Cancel"));
  kit::Register_Dialog({Level_Colours_Dialog, "Levels Colours", colours});
  Control level{1246, Control_Kind::Integer_Spinner, "Level"};
  level.Min = 1, level.Max = 20;
  Control width{1245, Control_Kind::Integer_Spinner, "Width"};
  width.Min = 1, width.Max = 5;
  kit::Register_Dialog({Level_Type_Dialog,
                        "Levels Type",
                        {level, width, Group("Type"), Radio(1247, "Solid", true), Radio(1248, "Dots"),
                         Radio(1249, "Dashes"), Radio(1250, "Dot/Dash"), Button(kit::Id_OK, "OK"),
                         Button(Finish_Button, "Finish"), Button(kit::Id_Cancel, "Cancel")}});
  kit::Register_Dialog({Isosurface_Level_Dialog,
                        "IsoSurface Level",
                        {Real(1256, "Sigma Level:", -1000, 1000, "(f4.1)"), Button(kit::Id_OK, "OK")}});
}

// Isosurfaces (mode 4) are limited by a centre and a range, other views by a minimum and maximum
// on each axis. Returns true only when new limits were handed on.
bool Set_Map_Limits_Dialog() {
  auto& m = Map;
  if (View.View_Mode == 4) {
    kit::WDialogLoad(Isosurface_Limits_Dialog);
    for (int f : {1261, 1262, 1263}) kit::WDialogPutReal(f, 0, "(f8.4)");
    kit::WDialogPutReal(1260, 3, "(f4.2)");
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    bool changed = false;
    if (Shown_With_OK()) {
      float x = 0, y = 0, z = 0, r = 0;
      kit::WDialogGetReal(1261, x);
      kit::WDialogGetReal(1262, y);
      kit::WDialogGetReal(1263, z);
      kit::WDialogGetReal(1260, r);
      // The fields are used only when all four could be read; otherwise the dialog closes with the
      // limits unchanged.
      if (kit::Field_Error() == 0) {
        Set_Isosurface_Limits({x, y, z}, r);
        changed = true;
      }
    }
    kit::WDialogUnload();
    return changed;
  }
  // Minimum and maximum alternate axis by axis, the order Set_Map_Limits is given.
  std::array<float, 6> limits{m.Xlim[0], m.Xlim[1], m.Ylim[0], m.Ylim[1], m.Zlim[0], m.Zlim[1]};
  kit::WDialogLoad(Limits_Dialog);
  bool changed = false;
  for (;;) {
    // The field numbers run through the minima first and the maxima after, so they are listed here
    // in the order of limits: 1071 and 1074 are the two ends of x.
    const int fields[6] = {1071, 1074, 1072, 1075, 1073, 1076};
    for (int i = 0; i < 6; ++i) kit::WDialogPutReal(fields[i], limits[i], "(f8.3)");
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    if (!Shown_With_OK()) break;
    for (int i = 0; i < 6; ++i) kit::WDialogGetReal(fields[i], limits[i]);
    if (kit::Field_Error() != 0) continue;
    std::string message;
    // A refusal is explained and the dialog comes back with the values just read, since the loop
    // refills the fields from limits.
    if (Set_Map_Limits(limits, message)) {
      changed = true;
      break;
    }
    Show_Error(message);
  }
  kit::WDialogHide();
  kit::WDialogUnload();
  return changed;
}

// Asks for an interval and a kind of sum along the view direction. Leaving without OK also
// switches summing off and sets the count back to one layer, so this is the way out of a summed
// view.
bool Add_Layers() {
  kit::WDialogLoad(Adding_Layers_Dialog);
  kit::WDialogPutReal(1115, 0, "(f6.4)");
  kit::WDialogPutReal(1173, 1, "(f6.4)");
  float from = 0, to = 1;
  int kind = 1;
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    if (!Shown_With_OK()) {
      View.Sum_Layers = false;
      View.Sum_Count = 1;
      kit::WDialogUnload();
      return false;
    }
    kit::WDialogGetReal(1115, from);
    kit::WDialogGetReal(1173, to);
    kit::WDialogGetRadioButton(1098, kind);
    // Fields that do not read bring the dialog back. An interval refused by Set_Sum_Intervals is
    // only reported, because the dialog is already closed by then.
    if (kit::Field_Error() == 0) break;
  }
  kit::WDialogUnload();
  std::string message;
  // kind is the position in the group: 1 sums all, 2 the positive and 3 the negative values.
  const Sum_Filter filter = kind == 2 ? Sum_Filter::Positive : kind == 3 ? Sum_Filter::Negative : Sum_Filter::All;
  if (!Set_Sum_Intervals(from, to, filter, message)) {
    Show_Error(message);
    return false;
  }
  return true;
}

// Takes three points as text and a radius, and leaves the geometry to Define_Plane. The point
// fields start from the texts kept in the view, the radius from 5.
bool Define_Plane_Dialog() {
  auto& v = View;
  v.Plane_Angles = {0, 0};
  kit::WDialogLoad(Plane_Dialog);
  for (int i = 0; i < 3; ++i) kit::WDialogPutString(1095 + i, v.Plane_Points_Text[i]);
  kit::WDialogPutReal(1059, 5, "(f8.2)");
  std::array<Point3, 3> points{};
  float radius = 5;
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    if (!Shown_With_OK()) {
      kit::WDialogUnload();
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      std::string text;
      kit::WDialogGetString(1095 + i, text);
      // Numbers are separated by blanks, and a fourth one is looked for so that it can be noticed:
      // "0 0 0.5" counts three and is taken, "0 0 0.5 1" counts four and is not.
      std::istringstream in(text.substr(0, 80));
      std::array<float, 4> x{};
      int n = 0;
      while (n < 4 && in >> x[n]) ++n;
      if (n == 3) points[i] = {x[0], x[1], x[2]};
    }
    kit::WDialogGetReal(1059, radius);
    if (kit::Field_Error() == 0) break;
  }
  kit::WDialogUnload();
  std::string message;
  if (!Define_Plane(points, radius, message)) {
    Show_Info(message);
    return false;
  }
  return true;
}

// In mode 4 only the sigma level of the surface is asked for. Otherwise count, unit and range are
// edited, and the dialog returns until Confirm_Level_Range accepts them or the user leaves.
bool Define_Levels() {
  auto& v = View;
  if (v.View_Mode == 4) {
    kit::WDialogLoad(Isosurface_Level_Dialog);
    kit::WDialogPutReal(1256, v.Sigma_Level, "(f4.1)");
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    float level = v.Sigma_Level;
    const bool ok = Shown_With_OK();
    if (ok) kit::WDialogGetReal(1256, level);
    kit::WDialogUnload();
    return ok && kit::Field_Error() == 0 && Set_Isosurface_Level(level);
  }
  kit::WDialogLoad(Level_Density_Dialog);
  std::array<float, 2> shown{};
  // Level_Range_Shown fills the range and tells which unit it really used, so the radio button
  // follows its answer rather than the request.
  auto show = [&](bool sigma) {
    kit::WDialogPutInteger(1088, v.Level_Count);
    const bool as_sigma = Level_Range_Shown(sigma, shown);
    kit::WDialogPutRadioButton(as_sigma ? 1180 : 1179);
    kit::WDialogPutReal(1089, shown[0], "(f14.6)");
    kit::WDialogPutReal(1090, shown[1], "(f14.6)");
    // The step is the range divided by the number of levels: 0 to 10 with 20 levels shows 0.5. max
    // keeps a count of 0 from dividing by zero.
    kit::WDialogPutReal(1183, std::fabs(shown[1] - shown[0]) / std::max(1, v.Level_Count), "(f12.6)");
  };
  show(v.Levels_In_Sigma);
  // Without spread the map has no sigma units.
  if (!(Map.Rho_Sigma > 0)) kit::WDialogFieldState(1180, kit::Disabled);
  kit::WDialogFieldState(1183, kit::Read_Only);
  // Line styles can be edited only in view mode 1.
  if (v.View_Mode != 1) kit::WDialogFieldState(Style_Button, kit::Disabled);
  bool changed = false;
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int exit = kit::Dialog_Info(kit::Exit_Button);
    // These two buttons open a dialog of their own, after which this one must be selected again
    // before its fields are used. The visit counts as a change, so the function returns true even
    // if the user then cancels here.
    if (exit == Colours_Button || exit == Style_Button) {
      if (exit == Colours_Button) Choose_Level_Colours();
      else Define_Level_Styles();
      kit::WDialogSelect(Level_Density_Dialog);
      changed = true;
      continue;
    }
    if (!Shown_With_OK()) break;
    int count = v.Level_Count, unit = 1;
    std::array<float, 2> typed{};
    kit::WDialogGetInteger(1088, count);
    // Position 1 is density and 2 is sigma, following the order of 1179 and 1180.
    kit::WDialogGetRadioButton(1179, unit);
    kit::WDialogGetReal(1089, typed[0]);
    kit::WDialogGetReal(1090, typed[1]);
    if (kit::Field_Error() != 0) continue;
    if (Confirm_Level_Range(count, unit == 2, typed)) {
      changed = true;
      break;
    }
  }
  kit::WDialogUnload();
  return changed;
}

// Chooses between two fixed colour sets and the user's own. Edits go to a working copy and reach
// the view only with OK while the user set is chosen, so leaving in another way drops them.
void Choose_Level_Colours() {
  auto& v = View;
  kit::WDialogLoad(Level_Colours_Dialog);
  // The numbers of the three buttons do not follow each other, so the mode is translated here; a
  // mode other than 2 or 3 selects set 1. Reading gives the position from 1 to 3, which is the
  // mode itself.
  kit::WDialogPutRadioButton(v.Level_Colour_Mode == 2 ? 1221 : v.Level_Colour_Mode == 3 ? 1242 : 1198);
  auto working = v.Custom_Level_RGB;
  bool edited = false;
  auto paint = [&working](int k) {
    // Packs red into the lowest byte, then green, then blue: 255, 128, 0 becomes 255 + 32768 =
    // 33023.
    kit::WDialogColour(1222 + k, working[k][0] + 256 * working[k][1] + 65536 * working[k][2]);
  };
  if (v.User_Colours_Defined)
    for (int k = 0; k < 20; ++k) paint(k);
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int exit = kit::Dialog_Info(kit::Exit_Button);
    if (exit >= 1222 && exit <= 1241) {
      int mode = 1;
      kit::WDialogGetRadioButton(1198, mode);
      // The level buttons react only while the user set is chosen; in the other modes the dialog
      // simply comes back.
      if (mode != 3) continue;
      auto& c = working[exit - 1222];
      int r = c[0], g = c[1], b = c[2];
      kit::WSelectColour(r, g, b);
      // This is now the exit button of the colour chooser; the pressed level button is still held
      // in exit.
      if (kit::Dialog_Info(kit::Exit_Button) == 1) {
        c = {r, g, b};
        edited = true;
      }
      kit::WDialogSelect(Level_Colours_Dialog);
      paint(exit - 1222);
      continue;
    }
    if (exit == 1) {
      int mode = 1;
      kit::WDialogGetRadioButton(1198, mode);
      const bool changed_set = mode != v.Level_Colour_Mode;
      v.Level_Colour_Mode = mode;
      // The working copy is stored when the user set is newly chosen or a colour was edited.
      // Confirming the dialog unchanged stores nothing and does not raise the settings question on
      // exit.
      if (mode == 3 && (changed_set || edited)) {
        v.Custom_Level_RGB = working;
        v.User_Colours_Defined = true;
      }
      if (changed_set || edited) State.Settings_Modified = true;
      Apply_View_Colours();
    }
    break;
  }
  kit::WDialogUnload(Level_Colours_Dialog);
}

// Each OK records the style of one level and shows the dialog again for the next; Finish records
// the last one and ends.
void Define_Level_Styles() {
  auto& v = View;
  // A width of 0 means the level was not touched, since the spinner starts at 1; the loop at the
  // end skips such levels.
  std::array<std::array<int, 2>, 20> working{};  // width, type
  kit::WDialogLoad(Level_Type_Dialog);
  kit::WDialogPutInteger(1246, 1);
  kit::WDialogPutInteger(1245, 1);
  kit::WDialogPutRadioButton(1247);
  for (;;) {
    kit::WDialogShow(-1, -1, 0, kit::Modal);
    const int exit = kit::Dialog_Info(kit::Exit_Button);
    if (exit != 1 && exit != Finish_Button) break;
    int level = 1, width = 1, type = 1;
    kit::WDialogGetInteger(1246, level);
    kit::WDialogGetInteger(1245, width);
    kit::WDialogGetRadioButton(1247, type);
    if (kit::Field_Error() == 0 && level >= 1 && level <= 20) working[level - 1] = {width, type};
    if (exit == Finish_Button) break;
  }
  kit::WDialogUnload(Level_Type_Dialog);
  for (int i = 0; i < 20; ++i) {
    auto& line = v.Level_Line[i];
    // The line keeps width at index 2 and type at index 1, the reverse of working. Level 3 with
    // width 2 and dashes is stored as working[2] = {2, 3} and ends as line[2] = 2, line[1] = 3.
    // Only a real difference marks the settings as modified.
    if (working[i][0] >= 1 && (working[i][0] != line[2] || working[i][1] != line[1])) {
      line[2] = working[i][0];
      line[1] = working[i][1];
      State.Settings_Modified = true;
    }
  }
}

}  // namespace lunmaris::window
