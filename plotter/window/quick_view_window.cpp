// The Quick View PRF window: a child window browsing a directory of profile files, with its tool
// bar 30105, the progress dialog 120, its plot, zoom, read-out and the transfer to the main window.
#include <algorithm>
#include <cmath>
#include <string>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "presentation.h"
#include "quick_view.h"
#include "quick_view_window.h"
#include "resources.h"
#include "root_handler.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "windows.h"
#include "child_command_ids.h"

namespace vistrell {

// Browses a directory of profile files in a child window, drawing one file at a time and offering
// zoom, a coordinate read-out and transfer to the main window. Events reach ihand_winqvprf, which
// hands tool bar buttons to Select_Directory, Step, Set_To_Main and Close_Window and works out the
// mouse zoom itself. The file index, count, pattern and bitmap live in Plotter_State, while the
// ranges and the drag live in the single Window() object. A directory has to be scanned before
// there is a file to step through or draw. Plots are drawn into a bitmap and then copied to the
// window, so an expose event needs no redraw.
inline constexpr int Quick_View_Toolbar = 30105, Progress_Dialog = 120;

namespace {

namespace qm = quellix::messages;

// The three ranges hold x1, x2, y1, y2 in that order. full spans the current file, requested is
// what a resize redraws, and shown is what the last drawing used and what converts pixels to user
// units.
struct Quick_View_Window {
  std::string directory;
  float full[4]{0, 1, 0, 1}, requested[4]{0, 1, 0, 1}, shown[4]{0, 1, 0, 1};
  bool dragging = false, inside = false;
  // Start is the fixed corner of the zoom rectangle and last is the moving corner as it was last
  // drawn. The last corner has to match the screen, because the same rectangle is drawn again to
  // take it away.
  int start_px = 0, start_py = 0, last_px = 0, last_py = 0;
};
// One object serves the whole run and outlives the child window, so the directory chosen before is
// offered again when the window is reopened.
Quick_View_Window& Window() {
  static Quick_View_Window w;
  return w;
}

// Runs each time the window is opened, before the window itself is created. The button identifiers
// are the ones ihand_winqvprf compares, and control 1221 is the bar that Select_Directory
// advances.
void Register_Resources() {
  kit::Toolbar_Resource bar{Quick_View_Toolbar, {}};
  bar.Buttons = {{child_cmd::Quick_View_Directory, "Dir", "Select directory", "", false},
                 {},
                 {child_cmd::Quick_View_Previous, "<", "Previous file", "", false},
                 {child_cmd::Quick_View_Next, ">", "Next file", "", false},
                 {},
                 {child_cmd::Quick_View_Set, "Set", "Set PRF file to Main Window", "", false},
                 {},
                 {child_cmd::Quick_View_Close, "Close", "Close QuickView PRF window", "", false}};
  kit::Register_Toolbar(bar);
  kit::Control bar_control{1221, kit::Control_Kind::Progress_Bar, ""};
  kit::Register_Dialog({Progress_Dialog, "Analizing directory for PRF files", {bar_control}});
}

// The window's pixels to the user units of the displayed range.
void To_User(int px, int py, float& x, float& y) {
  // Pixels become fractions of the window, with y turned over because pixel rows count from the
  // top, and then positions inside the plot frame. With a width of 400, frame edges 0.1 and 0.9
  // and x shown from 10 to 90, pixel 200 gives 0.5 and so x = 50. Pixels outside the frame give
  // values outside the shown range.
  const Plotter_State& s = State();
  const Quick_View_Window& w = Window();
  kit::Window_Select(s.Quick_View_Window_Handle);
  // The lower limit of 1 avoids a division by zero when the window has no extent.
  const float width = static_cast<float>(std::max(1, kit::Window_Info(1)));
  const float height = static_cast<float>(std::max(1, kit::Window_Info(2)));
  const float fx = static_cast<float>(px) / width, fy = 1.0f - static_cast<float>(py) / height;
  x = w.shown[0] + (fx - s.Plot_Frame_Left) / (s.Plot_Frame_Right - s.Plot_Frame_Left) * (w.shown[1] - w.shown[0]);
  y = w.shown[2] + (fy - s.Plot_Frame_Bottom) / (s.Plot_Frame_Top - s.Plot_Frame_Bottom) * (w.shown[3] - w.shown[2]);
}

// Draws the zoom rectangle from two pixel corners. The units are set to the window's pixels, so
// only y needs turning over: in a window 300 high, row 50 is drawn at 250. The caller sets the
// plot mode before the call and puts it back afterwards.
void Rubber(int x1, int y1, int x2, int y2) {
  const Plotter_State& s = State();
  kit::Window_Select(s.Quick_View_Window_Handle);
  const float width = static_cast<float>(std::max(1, kit::Window_Info(1)));
  const float height = static_cast<float>(std::max(1, kit::Window_Info(2)));
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(0.0, 0.0, width, height);
  kit::IGrColour("Yellow");
  kit::Fill_Style(0);
  kit::IGrRectangle(x1, height - y1, x2, height - y2);
}

// Loads the file at Quick_View_Index, so callers set the index first. It refreshes the status bar
// and the full range but draws nothing; the caller chooses the range to draw.
void Show_File() {
  const Plotter_State& s = State();
  Quick_View_Window& w = Window();
  Read_Quick_View_File(w.directory);
  kit::Window_Select(s.Quick_View_Window_Handle);
  kit::Status_Bar_Text(1, Quick_View_File_Text());
  kit::Status_Bar_Text(2, Quick_View_Position_Text());
  Quick_View_Full_Range(w.full[0], w.full[1], w.full[2], w.full[3]);
}

void Select_Directory() {
  Plotter_State& s = State();
  Quick_View_Window& w = Window();
  // The dialog works on a copy, so leaving it without OK keeps the current directory.
  std::string directory = w.directory;
  kit::WSelectDir(0, directory, "Select Directory to Search");
  if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
  w.directory = Fit_Field(directory, 250);
  std::string unreadable;
  kit::WDialogLoad(Progress_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  // The scan calls back with its position k out of n. The total is known only inside the callback,
  // which is why the bar's range is set there on each call.
  const int result = Scan_Quick_View_Directory(w.directory, unreadable, [](int k, int n) {
    kit::WDialogSelect(Progress_Dialog);
    kit::WDialogRangeProgressBar(1221, 1, n);
    kit::WDialogPutProgressBar(1221, k);
  });
  kit::WDialogUnload(Progress_Dialog);
  kit::Window_Select(s.Quick_View_Window_Handle);
  if (s.Quick_View_Bitmap != 0) kit::WBitmapPut(s.Quick_View_Bitmap, 0, 0, 0);
  if (result == 1) {
    qm::Show_Error_Box("No PRF/XRF file in the selected directory ");
    return;
  }
  if (result == 2) {
    qm::Show_Error_Box("Too many PRF/XRF files in the selected directory (at most 2000)");
    return;
  }
  // Unreadable files are reported without stopping; the remaining valid ones can still be viewed.
  if (!unreadable.empty())
    kit::WMessageBox(kit::Ok_Only, kit::Exclamation_Icon, 1, std::string("Unkown format files:") + '\r' + unreadable,
                     "Attention");
  if (s.Quick_View_Count == 0) {
    kit::WMenuSetState(child_cmd::Quick_View_Previous, kit::Item_Enabled, 0);
    kit::WMenuSetState(child_cmd::Quick_View_Next, kit::Item_Enabled, 0);
    qm::Show_Error_Box("No valid PRF file in the selected directory");
    return;
  }
  // The index counts from 1. With a single file both stepping buttons stay disabled, with two or
  // more Next is enabled.
  s.Quick_View_Index = 1;
  kit::WMenuSetState(child_cmd::Quick_View_Previous, kit::Item_Enabled, 0);
  kit::WMenuSetState(child_cmd::Quick_View_Next, kit::Item_Enabled, s.Quick_View_Count > 1 ? 1 : 0);
  kit::WMenuSetState(child_cmd::Quick_View_Set, kit::Item_Enabled, 1);
  Show_File();
  std::copy(w.full, w.full + 4, w.requested);
  Draw_Quick_View_Plot(w.full[0], w.full[1], w.full[2], w.full[3]);
  kit::Event_Enable(kit::Mouse_Move, true);
  kit::Event_Enable(kit::Mouse_Button_Down, true);
  // Button releases are of interest only during a drag, so they stay off until a press turns them
  // on.
  kit::Event_Enable(kit::Mouse_Button_Up, false);
}

void Step(int delta) {
  Plotter_State& s = State();
  Quick_View_Window& w = Window();
  // The index stops at both ends: on file 3 of 3, a step of +1 stays at 3. The inner maximum keeps
  // the upper bound from falling below the lower one when the count is 0, which std::clamp does
  // not allow.
  const int index = std::clamp(s.Quick_View_Index + delta, 1, std::max(1, s.Quick_View_Count));
  s.Quick_View_Index = index;
  kit::WMenuSetState(child_cmd::Quick_View_Previous, kit::Item_Enabled, index > 1 ? 1 : 0);
  kit::WMenuSetState(child_cmd::Quick_View_Next, kit::Item_Enabled, index < s.Quick_View_Count ? 1 : 0);
  Show_File();
  std::copy(w.full, w.full + 4, w.requested);
  Draw_Quick_View_Plot(w.shown[0], w.shown[1], w.shown[2], w.shown[3]);  // the zoom stays
}

void Set_To_Main() {
  Plotter_State& s = State();
  const std::string& mode = s.Plot_Mode;
  // Comparing the first five characters accepts both "multi" and "multi_log".
  if (mode != "single" && mode != "none" && mode.compare(0, 5, "multi") != 0) {
    kit::WMessageBox(kit::Ok_Only, kit::Exclamation_Icon, 1,
                     std::string("Unable to add profile to main") + '\r' + "window in mode 2D contour, 3D, 3D Surf" +
                         '\r' + "or fitting",
                     "Warning");
    return;
  }
  kit::Window_Select(0);
  std::string message;
  // The callback is asked before a loaded profile is replaced and returns true for Yes. Result 1
  // shows the message, 0 rebuilds the main plot, and any other value ends the command without
  // either.
  const int result = Quick_View_To_Main(message, [](const std::string& name) {
    kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 2,
                     std::string("The main window contain a PRF profile:") + '\r' + '\r' + name + '\r' + '\r' +
                         "Do you want overwrite this profile?",
                     "Warning");
    return kit::Dialog_Info(kit::Exit_Button) == 1;
  });
  if (result == 1) {
    qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks(message)));
    return;
  }
  if (result == 0) Plot_ReMake();
}

void Close_Window() {
  Plotter_State& s = State();
  // The mouse events are switched off only when the main window has no plot, since its own mouse
  // modes depend on them otherwise.
  if (s.Plot_Mode == "none")
    for (int kind : {kit::Mouse_Move, kit::Mouse_Button_Down, kit::Mouse_Button_Up}) kit::Event_Enable(kind, false);
  kit::Window_Select(0);
  // Undoes the disabling done by the opening command, so the window can be opened again.
  kit::WMenuSetState(cmd::Quick_View_Prf, kit::Item_Enabled, 1);
  kit::WindowCloseChild(s.Quick_View_Window_Handle);
  s.Quick_View_Open = false;
}

}  // namespace

void Show_Quick_View_Start_Screen() {
  Plotter_State& s = State();
  kit::Window_Select(s.Quick_View_Window_Handle);
  // The old bitmap is released before its handle is overwritten, and the new one takes the
  // window's present size, at least one pixel each way.
  if (s.Quick_View_Bitmap != 0) kit::WBitmapDestroy(s.Quick_View_Bitmap);
  kit::WBitmapCreate(s.Quick_View_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  // Drawing goes to the bitmap from here until the window is selected again. The finished picture
  // is then copied in one step and stays available for expose events.
  kit::IGrSelect(2, s.Quick_View_Bitmap);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(0.0, 0.0, 1.0, 1.0);
  kit::Colour_Mode(24);
  kit::Palette_Colour(0, s.Quick_View_Background);
  kit::Clear_Area();
  kit::IGrColour("black");
  kit::Text_Justify('C');
  kit::WGrTextFont(0, -1, 0.02f, 0.05f);
  kit::Draw_Text(0.5, 0.5, "Select the directory to view");
  kit::Window_Select(s.Quick_View_Window_Handle);
  kit::WBitmapPut(s.Quick_View_Bitmap, 0, 0, 0);
}

// Expects the graphics area to be set to the plot frame already. It sets the units itself and
// fills each region over the full height of the range.
void Draw_Quick_View_Excluded_Regions(float x1, float x2, float y1, float y2) {
  const Plotter_State& s = State();
  const Profile_PRF_Type& prf = s.Quick_View_Prf;
  kit::IGrUnits(x1, y1, x2, y2);
  kit::IGrColourN(s.Quick_View_Region_Colour);
  kit::Fill_Style(1);
  // The count is held within the size of the region arrays. A region crossing an edge is cut
  // there: 10 to 30 in a plot starting at 20 is filled from 20 to 30.
  for (int k = 0; k < std::clamp(prf.n_excl, 0, Max_Excluded_Regions); ++k)
    kit::IGrRectangle(std::max(x1, prf.excl_min[k]), y1, std::min(x2, prf.excl_max[k]), y2);
  kit::Fill_Style(0);
}

void Draw_Quick_View_Plot(float x1, float x2, float y1, float y2) {
  Plotter_State& s = State();
  Quick_View_Window& w = Window();
  kit::Event_Enable(kit::Mouse_Move, true);
  // The range is recorded here because To_User and Step read it back.
  w.shown[0] = x1, w.shown[1] = x2, w.shown[2] = y1, w.shown[3] = y2;
  // An empty or reversed range is widened to one unit so the axes have an extent: 5 to 5 becomes 5
  // to 6.
  if (!(x2 > x1)) x2 = x1 + 1.0f;
  if (!(y2 > y1)) y2 = y1 + 1.0f;
  kit::Window_Select(s.Quick_View_Window_Handle);
  if (s.Quick_View_Bitmap != 0) kit::WBitmapDestroy(s.Quick_View_Bitmap);
  kit::WBitmapCreate(s.Quick_View_Bitmap, std::max(kit::Window_Info(1), 1), std::max(kit::Window_Info(2), 1));
  kit::IGrSelect(2, s.Quick_View_Bitmap);
  kit::Colour_Mode(24);
  const Diffraction_Pattern& p = s.Quick_View_Pattern;
  // The smallest of the declared count and the two vector sizes keeps every index below inside
  // both vectors.
  const int n = std::min({p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  float ymin = 0, ymax = 0;
  if (n > 0) {
    ymin = *std::min_element(p.y.begin(), p.y.begin() + n);
    ymax = *std::max_element(p.y.begin(), p.y.begin() + n);
  }
  // Zero level of the difference curve, 14 percent of the data's height below the minimum. Counts
  // from 100 to 1100 put it at -40. It comes from all points, not just those in view, so zooming
  // does not move it.
  const float base = ymin - 0.14f * (ymax - ymin);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Palette_Colour(0, s.Graph2D_Background);
  kit::Clear_Area();
  kit::IGrColourN(s.Graph2D_Foreground);
  kit::Fill_Style(1);
  kit::IGrRectangle(s.Plot_Frame_Left * s.Win_Xmax, s.Plot_Frame_Bottom * s.Win_Ymax, s.Plot_Frame_Right * s.Win_Xmax,
                    s.Plot_Frame_Top * s.Win_Ymax);
  kit::Fill_Style(0);
  kit::IGrArea(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  // Filled before the curves so that the curves lie on top of the regions.
  if (s.Quick_View_Show_Excluded_Regions) Draw_Quick_View_Excluded_Regions(x1, x2, y1, y2);
  kit::IGrUnits(x1, y1, x2, y2);
  const bool mono = quellix::strings::Trim_Blanks(s.Quick_View_Prf.kind) == "MONO";
  // Draws v shifted by shift, less the values of minus when given. With base -40, an observed 120
  // and a calculated 100 are drawn at -20. A vector shorter than n is skipped whole, and lines
  // begin at the second point because each joins to the one before.
  auto curve = [&](const std::vector<float>& v, int colour, bool line, bool symbols, float shift,
                   const std::vector<float>* minus) {
    if (static_cast<int>(v.size()) < n) return;
    kit::IGrColourN(colour);
    kit::WGrTextFont(0, -1, 0.01f, 0.01f);
    for (int i = 0; i < n; ++i) {
      const float yi = v[i] + shift - (minus ? (*minus)[i] : 0.0f);
      if (symbols) kit::Draw_Marker(p.x[i], yi, 2);
      if (line && i > 0) {
        const float yp = v[i - 1] + shift - (minus ? (*minus)[i - 1] : 0.0f);
        kit::Join_Points(p.x[i - 1], yp, p.x[i], yi);
      }
    }
  };
  curve(p.y, s.Quick_View_Plot_Colour, !mono, true, 0.0f, nullptr);
  if (p.has_calc || !p.calc.empty()) {
    curve(p.calc, s.Ycalc_Colour, !mono, mono, 0.0f, nullptr);
    // The curve helper checks the length of v but not of minus, so the calculated values are
    // checked here before they are subtracted.
    if (static_cast<int>(p.calc.size()) >= n) curve(p.y, s.Ydif_Colour, !mono, mono, base, &p.calc);
  }
  // Reflection ticks, by phase, below the difference curve.
  const Profile_PRF_Type& prf = s.Quick_View_Prf;
  if (prf.refl_pos && prf.refl_phase) {
    kit::IGrColourN(RGB(0, 128, 0));
    const int count =
        std::min({prf.n_refl, static_cast<int>(prf.refl_pos->size()), static_cast<int>(prf.refl_phase->size())});
    for (int r = 0; r < count; ++r) {
      const float x = (*prf.refl_pos)[r];
      // The comparison is strict, so a reflection exactly on the left or right edge gets no tick.
      if (!(x > x1 && x < x2)) continue;
      float lo = 0, hi = 0;
      Quick_View_Tick_Rows(ymin, ymax, (*prf.refl_phase)[r], lo, hi);
      // A tick whose lower end is not above the bottom of the range is left out whole, not
      // shortened.
      if (!(lo > y1)) continue;
      kit::Join_Points(x, std::max(lo, y1), x, std::max(hi, y1));
    }
  }
  kit::Pg_Area(s.Plot_Frame_Left, s.Plot_Frame_Bottom, s.Plot_Frame_Right, s.Plot_Frame_Top);
  kit::IPgUnits(x1, y1, x2, y2);
  kit::IGrColourN(s.Graph_Title_Colour);
  kit::WGrTextFont(0, -1, 0.013333f, 0.04f);
  kit::Pg_Title(std::string(quellix::strings::Trim_Blanks(p.title)), 'C');
  const std::string v(quellix::strings::Trim_Blanks(p.scat_var));
  // The axis texts follow the scattering variable; one that is not listed gets a blank x label.
  kit::Pg_X_Label(v == "2theta" ? "2Theta" : v == "TOF" ? "TOF (usec)" : v == "mono" ? "Intensity (arb. units)" : " ");
  kit::Pg_Y_Label(v == "mono" ? "Fcalc. - Fobs." : "Intensity (arb. units)");
  kit::IGrColourN(RGB(0, 0, 0));
  kit::Pg_X_Scale("TN");
  kit::Pg_Y_Scale("TN");
  kit::Pg_Border();
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Window_Select(s.Quick_View_Window_Handle);
  kit::WBitmapPut(s.Quick_View_Bitmap, 0, 0, 0);
}

void Open_Quick_View_Window() {
  Plotter_State& s = State();
  Register_Resources();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button | kit::Status_Bar;
  spec.Width = 400;
  spec.Height = 300;
  spec.Title = "Quick View PRF Window";
  spec.Toolbars = {Quick_View_Toolbar};
  int handle = 0;
  kit::WindowOpenChild(handle, spec);
  // Stored before the start screen is drawn, because that routine selects the window through this
  // handle.
  s.Quick_View_Window_Handle = handle;
  kit::Window_Select(handle);
  // Part 1 takes the file text, part 2 the position in the list, and parts 3 and 4 the X and Y
  // read-out.
  kit::Status_Bar_Parts({750, 80, 100, -1});
  for (int item : {child_cmd::Quick_View_Previous, child_cmd::Quick_View_Next, child_cmd::Quick_View_Set})
    kit::WMenuSetState(item, kit::Item_Enabled, 0);
  Show_Quick_View_Start_Screen();
}

// Works on the event that the message loop has left in Plotter_State. Button 1 drags a zoom
// rectangle and button 3 goes back to the full range.
void ihand_winqvprf() {
  Plotter_State& s = State();
  Quick_View_Window& w = Window();
  kit::Window_Select(s.Quick_View_Window_Handle);
  const int type = s.Event_Type, value = s.Event_Message.Command_Value;
  const int px = s.Event_Message.Pixel_X, py = s.Event_Message.Pixel_Y;
  switch (type) {
    case kit::Menu_Select:
      if (value == child_cmd::Quick_View_Directory) Select_Directory();
      else if (value == child_cmd::Quick_View_Previous) Step(-1);
      else if (value == child_cmd::Quick_View_Next) Step(+1);
      else if (value == child_cmd::Quick_View_Set) Set_To_Main();
      else if (value == child_cmd::Quick_View_Close) Close_Window();
      return;
    case kit::Mouse_Button_Down:
      if (value == 1) {
        kit::Event_Enable(kit::Mouse_Button_Up, true);
        w.dragging = true;
        // Both corners start at the pressed pixel, so the first move has a rectangle to take away.
        w.start_px = w.last_px = px, w.start_py = w.last_py = py;
        kit::Plot_Mode(3);
        Rubber(w.start_px, w.start_py, w.last_px, w.last_py);
        kit::Plot_Mode(0);
      } else if (value == 3) {
        std::copy(w.full, w.full + 4, w.requested);
        Draw_Quick_View_Plot(w.requested[0], w.requested[1], w.requested[2], w.requested[3]);
      }
      return;
    case kit::Mouse_Button_Up:
      if (value != 1 || !w.dragging) return;
      w.dragging = false;
      kit::Event_Enable(kit::Mouse_Button_Up, false);
      kit::Plot_Mode(3);
      // Removes the last rectangle before the corners are converted and the plot is redrawn.
      Rubber(w.start_px, w.start_py, w.last_px, w.last_py);
      kit::Plot_Mode(0);
      {
        float xa = 0, ya = 0, xb = 0, yb = 0;
        To_User(w.start_px, w.start_py, xa, ya);
        To_User(px, py, xb, yb);
        // The drag must cover more than 0.02 x units to count as a zoom; from 30.00 to 30.01 the
        // range stays as shown. Sorting the corners lets the user drag in any direction.
        if (std::fabs(xa - xb) > 0.02f) {
          w.requested[0] = std::min(xa, xb), w.requested[1] = std::max(xa, xb);
          w.requested[2] = std::min(ya, yb), w.requested[3] = std::max(ya, yb);
        } else {
          std::copy(w.shown, w.shown + 4, w.requested);
        }
      }
      Draw_Quick_View_Plot(w.requested[0], w.requested[1], w.requested[2], w.requested[3]);
      return;
    case kit::Mouse_Move: {
      float x = 0, y = 0;
      To_User(px, py, x, y);
      w.inside = w.shown[0] <= x && x <= w.shown[1] && w.shown[2] <= y && y <= w.shown[3];
      kit::Status_Bar_Text(
          3, w.inside ? "X= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.4)", x)))
                      : " ");
      kit::Status_Bar_Text(
          4, w.inside ? "Y= " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.1)", y)))
                      : " ");
      if (w.dragging) {
        kit::Plot_Mode(3);
        // The old rectangle is drawn over first and the new one second, and only then is the new
        // corner remembered.
        Rubber(w.start_px, w.start_py, w.last_px, w.last_py);
        Rubber(w.start_px, w.start_py, px, py);
        kit::Plot_Mode(0);
        w.last_px = px, w.last_py = py;
      }
      return;
    }
    case kit::Expose:
      if (s.Quick_View_Bitmap != 0) kit::WBitmapPut(s.Quick_View_Bitmap, 0, 0, 0);
      return;
    case kit::Resize:
      // The bitmap has the old size, so the picture is drawn anew: the plot when files are listed,
      // the start screen otherwise.
      if (s.Quick_View_Count > 0) Draw_Quick_View_Plot(w.requested[0], w.requested[1], w.requested[2], w.requested[3]);
      else Show_Quick_View_Start_Screen();
      return;
    case kit::Close_Request: Close_Window(); return;
    default: return;
  }
}

void Quick_View_Displayed_Range(float& x1, float& x2, float& y1, float& y2) {
  const Quick_View_Window& w = Window();
  x1 = w.shown[0], x2 = w.shown[1], y1 = w.shown[2], y2 = w.shown[3];
}

void Install_Quick_View() {
  Set_Window_Handler(Quick_View_Handler, ihand_winqvprf);
  // The menu item is disabled before the window opens and enabled again by Close_Window, which
  // keeps a second window from being opened.
  Register_Root_Command(cmd::Quick_View_Prf, [] {
    kit::WMenuSetState(cmd::Quick_View_Prf, kit::Item_Enabled, 0);
    Open_Quick_View_Window();
    State().Quick_View_Open = true;
  });
}

}  // namespace vistrell
