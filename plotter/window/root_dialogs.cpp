// Dialogs of the main window as the kit's declarative tables: the about box 103, the clipboard
// 128, the constant questions 124 and 134, the constants grids 129 and 135; and the x-space
// questions, grids and menu marks handed to the headless x-space routines.
#include <string>
#include <vector>

#include "dialogs.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "messages/message_boxes.h"
#include "resources.h"
#include "root_handler.h"
#include "xspace.h"

namespace vistrell {

namespace {

using kit::Cell_Kind;
using kit::Control;
using kit::Control_Kind;
using kit::Grid_Column;

// Describes the main window's dialogs as tables of controls and runs the ones that ask for
// wavelengths or TOF constants. Register_Root_Dialogs registers the tables and then fills the
// x-space services with callbacks, so the x-space routines can ask questions without knowing the
// kit. The control numbers tie the halves together: a number in a table has to match the one
// Ask_Constants, Constants_Grid or another user of the dialog reads and writes.
Control Label(std::string text) { return Control{0, Control_Kind::Label, std::move(text)}; }
Control Button(int id, std::string text) { return Control{id, Control_Kind::Push_Button, std::move(text)}; }
// The default limits of plus and minus 1e30 leave a field practically unbounded; a caller passes
// its own where a range matters, as the wavelength field does with 0 to 50.
Control Real(int id, std::string format, double min = -1e30, double max = 1e30) {
  Control c{id, Control_Kind::Real, ""};
  c.Format = std::move(format);
  c.Min = min;
  c.Max = max;
  return c;
}

void Register_Tables() {
  kit::Dialog_Resource about{About_Dialog, "About", {}};
  about.Controls = {Control{1288, Control_Kind::Picture, ""}, Control{1230, Control_Kind::Label, ""},
                    Control{1231, Control_Kind::Label, ""},
                    Label("Powder pattern and refinement profile plotter of the Tarnvale suite"), Button(1, "OK")};
  kit::Register_Dialog(about);

  // Controls 1264, 1266 and 1267 are served by Handle_Clipboard_Dialog from the message loop, not
  // by a modal call.
  Control text{1264, Control_Kind::String, ""};
  text.Multi_Line = true;
  kit::Register_Dialog({Clipboard_Dialog, "Vistrell ClipBoard", {text, Button(1266, "Clear"), Button(1267, "Close")}});

  Control lambda = Real(1314, "(F10.4)", 0.0, 50.0);
  kit::Register_Dialog({Lambda_Dialog,
                        "Set lambda to...",
                        {Label("Filename :"), Control{1315, Control_Kind::Label, ""}, Label("Lambda :"), lambda,
                         Button(1, "OK"), Button(2, "Cancel")}});
  kit::Register_Dialog(
      {DTT_Dialog,
       "Set dtt1/dtt2 to...",
       {Label("Filename :"), Control{1315, Control_Kind::Label, ""}, Label("dtt1 :"), Real(1316, "(F10.4)"),
        Label("dtt2 :"), Real(1317, "(F10.4)"), Button(1, "OK"), Button(2, "Cancel")}});

  Control grid129{1305, Control_Kind::Grid, ""};
  grid129.Columns = {Grid_Column{"Filename", Cell_Kind::String, 260, {}, "", 0, 100, true},
                     Grid_Column{"Lambda 1", Cell_Kind::Real, 90, {}, "(F10.4)"},
                     Grid_Column{"Lambda 2", Cell_Kind::Real, 90, {}, "(F10.4)", 0, 100, true}};
  kit::Register_Dialog({Wavelength_Grid_Dialog,
                        "Convert Xspace",
                        {grid129, Label("Set wavelength"), Real(1327, "(F12.4)"), Button(1328, "Set all"),
                         Button(1, "OK"), Button(2, "Cancel")}});
  Control grid135{1318, Control_Kind::Grid, ""};
  grid135.Columns = {Grid_Column{"Filename", Cell_Kind::String, 260, {}, "", 0, 100, true},
                     Grid_Column{"dtt1", Cell_Kind::Real, 90, {}, "(F10.4)"},
                     Grid_Column{"dtt2", Cell_Kind::Real, 90, {}, "(F10.4)"}};
  kit::Register_Dialog({DTT_Grid_Dialog,
                        "Convert Xspace from TOF",
                        {grid135, Label("dtt1"), Real(1306, "(F8.2)"), Label("dtt2"), Real(1307, "(F8.4)"),
                         Button(1328, "Set all"), Button(1, "OK"), Button(2, "Cancel")}});
}

// Dialog 124 or 134: the file name and the constants; false on Cancel (the values are read back
// either way).
bool Ask_Constants(bool tof, const std::string& name, float& first, float* second) {
  // The flag picks the dialog and its first field together. second must be null for the wavelength
  // dialog, which has no field 1317.
  const int dialog = tof ? DTT_Dialog : Lambda_Dialog;
  kit::WDialogLoad(dialog);
  kit::WDialogPutString(1315, name);
  kit::WDialogPutReal(tof ? 1316 : 1314, first, "(F10.4)");
  if (second) kit::WDialogPutReal(1317, *second, "(F10.4)");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::WDialogSelect(dialog);
  // The fields are read while the dialog is still loaded, so a caller that must keep its old
  // values after Cancel has to save them itself.
  kit::WDialogGetReal(tof ? 1316 : 1314, first);
  if (second) kit::WDialogGetReal(1317, *second);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == 1;
  kit::WDialogUnload(dialog);
  return ok;
}

// Dialog 129 or 135 with its own loop on the push buttons: "Set all", OK, Cancel.
bool Constants_Grid(bool tof, std::vector<Constant_Row>& rows) {
  const int dialog = tof ? DTT_Grid_Dialog : Wavelength_Grid_Dialog;
  const int grid = tof ? 1318 : 1305;
  const int n = static_cast<int>(rows.size());
  kit::WDialogLoad(dialog);
  kit::WGridRows(grid, n);
  // Grid rows count from 1 and the vector from 0, so grid row i belongs to rows[i - 1].
  for (int i = 1; i <= n; ++i) {
    const Constant_Row& r = rows[i - 1];
    kit::WGridPutCellString(grid, 1, i, r.file_name);
    kit::WGridPutCellReal(grid, 2, i, r.first, "(F10.4)");
    kit::WGridPutCellReal(grid, 3, i, r.second, "(F10.4)");
  }
  // The dialog stays open while the loop below waits for its events, which lets "Set all" work
  // without closing it.
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool ok = false;
  for (;;) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message, dialog);
    // Closing the dialog counts as Cancel: the result is false and rows stays unchanged.
    if (kind == kit::Close_Request) break;
    if (kind != kit::Push_Button) continue;
    kit::WDialogSelect(dialog);
    // "Set all" changes the grid cells alone; rows is written on OK. Typing 1.5406 for wavelengths
    // fills column 2 of every row and leaves column 3, while the TOF grid has both columns filled.
    if (message.Command_Value == 1328) {
      float first = 0.0f, second = 0.0f;
      kit::WDialogGetReal(tof ? 1306 : 1327, first);
      if (tof) kit::WDialogGetReal(1307, second);
      for (int i = 1; i <= n; ++i) {
        kit::WGridPutCellReal(grid, 2, i, first, "(F10.4)");
        if (tof) kit::WGridPutCellReal(grid, 3, i, second, "(F10.4)");
      }
    } else if (message.Command_Value == 1) {
      // Columns 2 and 3 are both read back, including any cells edited one by one after "Set all".
      for (int i = 1; i <= n; ++i) {
        Constant_Row& r = rows[i - 1];
        kit::WGridGetCellReal(grid, 2, i, r.first);
        kit::WGridGetCellReal(grid, 3, i, r.second);
      }
      ok = true;
      break;
    } else if (message.Command_Value == 2) {
      break;
    }
  }
  kit::WDialogUnload(dialog);
  return ok;
}

}  // namespace

void Register_Root_Dialogs() {
  Register_Tables();
  // A reference to the shared service object, so the assignments below take effect for every
  // x-space routine that uses it.
  Xspace_Services& ui = Xspace_Ui();
  ui.menu_state = [](int item, int kind, int value) { kit::WMenuSetState(item, kind, value); };
  // The two question callbacks share Ask_Constants; the null pointer marks the wavelength case,
  // which has a single constant.
  ui.ask_lambda = [](const std::string& name, float& lambda) { return Ask_Constants(false, name, lambda, nullptr); };
  ui.ask_dtt = [](const std::string& name, float& dtt1, float& dtt2) { return Ask_Constants(true, name, dtt1, &dtt2); };
  ui.constants_grid = Constants_Grid;
  ui.error_box = [](const std::string& text) { quellix::messages::Show_Error_Box(text); };
}

}  // namespace vistrell
