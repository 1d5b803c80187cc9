// Plot rebuild, start screen and the emptying of the profile table.
#include "plot_view.h"

#include <cstdio>
#include <string>

#include "command_ids.h"
#include "dialogs.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "menu_state.h"
#include "menus.h"
#include "messages/message_boxes.h"
#include "plot_range.h"
#include "plotter_state.h"
#include "windows.h"

namespace vistrell {

void Plot_ReMake() {
  Plotter_State& s = State();
  const std::string& mode = s.Plot_Mode;
  // The prefix test accepts both "multi" and "multi_log". Another mode is only reported on
  // standard output, and the rebuild goes on.
  if (mode != "none" && mode != "single" && mode.compare(0, 5, "multi") != 0) {
    std::printf("Fault /vstrl_graphics/Plot_ReMake/02 mode invalid por this subroutine\n");
    std::fflush(stdout);
  }
  // With no profile loaded there is no range to compute and no PAT[1] to read, so the start screen
  // is shown instead.
  if (s.nperfiles == 0) {
    Reset_Plot_View();
    return;
  }
  kit::Window_Select(0);
  Compute_Plot_Ranges();
  kit::WMenuSetState(cmd::Open_Prf_File, kit::Item_Enabled, 1);
  // Conversions apply to the whole set: with mixed scattering variables both are disabled,
  // otherwise the first profile speaks for all and enables the one that matches its variable.
  if (s.Mixed_Scat_Var) {
    kit::WMenuSetState(cmd::To_Two_Theta, kit::Item_Enabled, 0);
    kit::WMenuSetState(cmd::To_TOF, kit::Item_Enabled, 0);
  } else {
    kit::WMenuSetState(cmd::To_Two_Theta, kit::Item_Enabled, s.PAT[1].scat_var == "2theta" ? 1 : 0);
    kit::WMenuSetState(cmd::To_TOF, kit::Item_Enabled, s.PAT[1].scat_var == "TOF" ? 1 : 0);
  }
  if (s.nperfiles == 1) {
    Set_Menu_State_Calculation(0);
    Set_Menu_State_Single();
    // Zero counts are enough to empty these lists, because the overlay functions return early on
    // them; the entries themselves stay in place.
    s.N_Peaks = 0;
    s.N_Background_Points = 0;
    s.HKLGen_N = 0;
    // Comes after the menu calls for a single pattern, so that these items end up disabled when a
    // refinement profile is loaded.
    if (s.Prf_Loaded)
      for (int id :
           {cmd::Profile_Fitting, cmd::Fitting_Enable, cmd::Fitting_Disable, cmd::HKL_Gen, cmd::Spectral_Lines})
        kit::WMenuSetState(id, kit::Item_Enabled, 0);
  } else if (s.Plot_Mode == "multi_log") {
    Set_Menu_State_Multi("log");
  } else {
    Set_Menu_State_Multi();
  }
  // The range in the units of the mode (0 and ln(Y_Plot_Max) for "multi_log"), kept so that a
  // redraw, a zoom or a pick reads the plot in the units drawn.
  Plot_Y_Range_For_Mode();
  plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max,
               s.Plot_Mode == "multi_log" ? "log" : "");
}

void Reset_Plot_View() {
  Plotter_State& s = State();
  kit::Window_Select(0);
  // A window without any extent could report a size of 0; at least one pixel each way is asked
  // for.
  const int width = std::max(kit::Window_Info(1), 1), height = std::max(kit::Window_Info(2), 1);
  // The old bitmap is released before its handle is overwritten by the new one, or it would be
  // lost.
  if (s.Plot_Bitmap != 0) kit::WBitmapDestroy(s.Plot_Bitmap);
  kit::WBitmapCreate(s.Plot_Bitmap, width, height);
  // Drawing goes into the bitmap from here on and reaches the window only with the final put. The
  // bitmap is kept in Plot_Bitmap, so Restore_Plot_Bitmap can show the start screen again.
  kit::IGrSelect(2, s.Plot_Bitmap);
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Palette_Colour(0, s.Default_Colour_1);
  kit::IGrColourN(s.Default_Colour_1);
  kit::Fill_Style(1);
  kit::IGrRectangle(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::IGrColourN(s.Default_Colour_2);
  kit::Text_Justify('C');
  const double xc = s.Win_Xmin + 0.5 * (s.Win_Xmax - s.Win_Xmin);
  // Turns a fraction of the window height into window units, counted from the bottom: for 0 to
  // 1000, 0.6 gives 600.
  auto at = [&](double f) { return s.Win_Ymin + f * (s.Win_Ymax - s.Win_Ymin); };
  kit::WGrTextFont(101, 0, 0.05f, 0.07f);
  kit::Draw_Text(xc, at(0.6), s.Program_Name);
  kit::WGrTextFont(101, 0, 0.02f, 0.04f);
  kit::Draw_Text(xc, at(0.5), s.Program_Description);
  kit::Draw_Text(xc, at(0.45), s.Program_Platforms);
  kit::WGrTextFont(101, 0, 0.015f, 0.03f);
  kit::Draw_Text(xc, at(0.2), s.Program_Version + "  " + s.Program_Date);
  kit::WGrTextFont();
  kit::Window_Select(0);
  kit::WBitmapPut(s.Plot_Bitmap, 0, 0, 0);
}

void Clear_Loaded_Profiles() {
  Plotter_State& s = State();
  // Both flags are read before the state is cleared, so the dialogs are still unloaded even if
  // clearing resets the flags.
  const bool hkl_open = s.Hkl_Gen_Open, clipboard_open = s.Clipboard_Open;
  Clear_Loaded_Profiles_State();
  kit::WMenuSetState(cmd::View_Target_At_Centre, kit::Item_Checked, 0);
  kit::Status_Bar_Text(3, " ");
  kit::Status_Bar_Text(4, " ");
  if (hkl_open) {
    // Dialogs 156 and 128 are the same numbers by which Plotter_Dispatch_One finds the handlers of
    // these two windows.
    kit::WDialogUnload(156);
    s.Hkl_Gen_Open = false;
  }
  if (clipboard_open) {
    kit::WDialogUnload(128);
    s.Clipboard_Open = false;
  }
  quellix::messages::Close_Info_Window();
}

}  // namespace vistrell
