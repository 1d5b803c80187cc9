/*
 * Shows one pattern's diffraction geometry, resolution and correction settings in a dialog with
 * two tab pages, and stores them on OK. The registration function describes the dialog and its
 * pages to the kit. The edit function fills a Geometry_Controls record, copies it to the screen
 * and waits for events. On a field change or OK, Get reads the screen back into that record, and
 * the headless rules or the store then work on it. Kit calls address the currently selected dialog
 * or page, so a WDialogSelect must come before the fields of another page are touched.
 */
#include "window/geometry_page_window.h"

#include <string>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "geometry_page.h"
#include "kit_types.h"
#include "window/dialog_tables.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor::window {

namespace {

// Label_1184 is a label with an id of its own because its text is rewritten while the dialog is
// open.
constexpr int Geometry_List = 1114, Tabs = 1487, Irf_Field = 1185, Browse = 1105, Sent0_Field = 1183,
              Rpolarz_Field = 1095, Cthm_Field = 1096, MuR_Field = 1036, AsyLim_Field = 1037, Absorption_List = 1109,
              Label_1184 = 1184;

// The Browse name keeps its last text between openings.
std::string Browse_Name;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Reads the screen back into c and leaves the corrections page selected, so callers select again
// before touching other fields. The enable flags and the label text in c are not read here; they
// keep what the fill or the last rules call gave them.
void Get(Geometry_Controls& c) {
  kit::WDialogSelect(Geometry_Dialog);
  kit::WDialogGetMenu(Geometry_List, c.Geometry);
  kit::WDialogSelect(Geometry_IRF_Page);
  // A radio group is named by its first button, and the result is used as a position counted from
  // 1, not as a control id. Edit_Pattern_Geometry turns positions back into ids when it fills the
  // page.
  kit::WDialogGetRadioButton(1108, c.Resolution);
  kit::WDialogGetString(Irf_Field, c.Irf_Name);
  kit::WDialogSelect(Geometry_Corrections_Page);
  kit::WDialogGetRadioButton(1291, c.Correction);
  kit::WDialogGetRadioButton(1110, c.Orientation);
  kit::WDialogGetString(Sent0_Field, c.Sent0);
  kit::WDialogGetString(Rpolarz_Field, c.Rpolarz);
  kit::WDialogGetString(Cthm_Field, c.Cthm);
  kit::WDialogGetString(MuR_Field, c.MuR);
  kit::WDialogGetString(AsyLim_Field, c.AsyLim);
  kit::WDialogGetMenu(Absorption_List, c.Absorption);
}

}  // namespace

// Registers the outer dialog and both tab pages as three separate resources. The page ids in
// tabs.Pages tie them together, so they must match the ids registered for irf and cor.
void Register_Geometry_Dialog() {
  kit::Dialog_Resource d;
  d.Id = Geometry_Dialog;
  d.Caption = "Pattern Diffraction Geometry";
  kit::Control tabs = Make_Control(Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Geometry_IRF_Page, Geometry_Corrections_Page};
  d.Controls = {
      Group_Control("Diffraction Geometry"),
      List_Control(Geometry_List, {"Bragg-Brentano or Debye-Scherrer  Geometry", "Flat Plate PSD Geometry",
                                   "Lorent Polarization NOT perfomed", "Transmission Geometry (Stoe Geometry)",
                                   "Special Polarization Correction (Synchrotron)"}),
      tabs, Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);

  kit::Dialog_Resource irf;
  irf.Id = Geometry_IRF_Page;
  irf.Caption = "IRF";
  // The radio ids of this group do not run in sequence, which is why a position is turned into an
  // id through Resolution_Radios and not by adding an offset.
  irf.Controls = {Group_Control("Instrumental Resolution Function"),
                  Radio_Control(1108, "None"),
                  Radio_Control(1295, "Ireso1"),
                  Radio_Control(20001, "Ireso2"),
                  Radio_Control(1296, "Ireso3"),
                  Radio_Control(20002, "Ireso4"),
                  Radio_Control(1297, ""),
                  Radio_Control(1298, "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter)"),
                  Radio_Control(1299, "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter), d-spacing"),
                  Label_Control(0, "Name of IRF file:"),
                  String_Control(Irf_Field),
                  Button_Control(Browse, "Browse")};
  kit::Register_Dialog(irf);

  kit::Dialog_Resource cor;
  cor.Id = Geometry_Corrections_Page;
  cor.Caption = "Corrections";
  cor.Controls = {Group_Control("External Correction of Integrated/Profile Intensities"),
                  Radio_Control(1291, "None"),
                  Radio_Control(1292, "Linear Interpolation"),
                  Radio_Control(1293, "Empirical Function"),
                  Group_Control("Preferred Orientation"),
                  Radio_Control(1110, "Rietveld-Toraya (Exponential Function)", true),
                  Radio_Control(1187, "Modified March's Function"),
                  Radio_Control(1188, "March-Dollase Multiaxial Function"),
                  Radio_Control(1189, "March-Dollase Numeric Multiaxial Function"),
                  Label_Control(1013, "Correction for iluminated area exceeding the Sample surface:"),
                  Real_Control(Sent0_Field, "(f8.3)"),
                  Label_Control(Label_1184, "Fraction of mosaic-crystal (transmission):"),
                  Real_Control(Rpolarz_Field, "(f9.4)"),
                  Label_Control(1011, "Monochromator Polarization Correction (cos^2ThetaMon):"),
                  Real_Control(Cthm_Field, "(f8.4)"),
                  Label_Control(1012, "Absorption Correction Coefficient (muR):"),
                  Real_Control(MuR_Field, "(f8.4)"),
                  Label_Control(1056, "Peaks below this 2Theta limit are corrected for asymmetry:"),
                  Real_Control(AsyLim_Field, "(f8.2)"),
                  Group_Control("Absorption correction (T.O.F.)"),
                  List_Control(Absorption_List,
                               {"None", "Flat plate perpendicular to the incident beam", "Cylindrical sample (Hewat)",
                                "Exponential correction", "Cylindrical  sample (Lobanov)"})};
  kit::Register_Dialog(cor);
}

// Runs the dialog until OK stores successfully, Cancel is pressed or the window is closed. Edits
// live in the local c until Store_Pattern_Geometry is called, so leaving by Cancel or by closing
// skips the store.
void Edit_Pattern_Geometry(int& pattern) {
  // Taken before the load, so that the caller's dialog can be selected again at the end.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Geometry_Dialog);
  Geometry_Controls c = Fill_Pattern_Geometry(pattern);
  kit::WDialogSelect(Geometry_Dialog);
  if (c.Geometry >= 1) kit::WDialogPutOption(Geometry_List, c.Geometry);
  kit::WDialogSelect(Geometry_IRF_Page);
  // A position below 1 falls back to the first button, "None".
  kit::WDialogPutRadioButton(c.Resolution >= 1 ? Resolution_Radios[c.Resolution] : 1108);
  kit::WDialogPutString(Irf_Field, c.Irf_Name);
  State(Irf_Field, c.Name_Enabled);
  State(Browse, c.Name_Enabled);
  State(1298, c.Tof_Kind5_Enabled);
  State(1299, c.Tof_Kind6_Enabled);
  kit::WDialogSelect(Geometry_Corrections_Page);
  kit::WDialogRangeReal(Sent0_Field, 0, 360);
  kit::WDialogRangeReal(AsyLim_Field, 0, 360);
  // The three correction radios have consecutive ids, so position 2 gives 1292, "Linear
  // Interpolation". A position below 1 leaves the group as it is.
  if (c.Correction >= 1) kit::WDialogPutRadioButton(1290 + c.Correction);
  // Indexed by the position from 1, with an unused 0 in front: position 3 gives 1188. The table is
  // needed because the ids jump from 1110 to 1187.
  static constexpr int orientation[] = {0, 1110, 1187, 1188, 1189};
  if (c.Orientation >= 1) kit::WDialogPutRadioButton(orientation[c.Orientation]);
  kit::WDialogPutString(Sent0_Field, c.Sent0);
  State(Sent0_Field, c.Sent0_Enabled);
  kit::WDialogPutString(Label_1184, c.Label_1184);
  kit::WDialogPutString(Rpolarz_Field, c.Rpolarz);
  State(Rpolarz_Field, c.Rpolarz_Enabled);
  // These three fields share one enable flag, unlike Sent0 and Rpolarz above, which have their
  // own.
  for (const auto& [field, text] : {std::pair{Cthm_Field, c.Cthm}, {MuR_Field, c.MuR}, {AsyLim_Field, c.AsyLim}}) {
    kit::WDialogPutString(field, text);
    State(field, c.Corrections_Enabled);
  }
  if (c.Absorption >= 1) kit::WDialogPutOption(Absorption_List, c.Absorption);
  State(Absorption_List, c.Absorption_Enabled);
  kit::WDialogSelect(Geometry_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  // Field_Changed events are switched on after the fields are filled, and the earlier setting is
  // kept so that it can be put back on exit.
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Geometry_Dialog);
    if (kind == kit::Field_Changed) {
      // The rules work on c and not on the screen, so c must be brought up to date first.
      Get(c);
      // The geometry list can be named in either message value, so both are compared. Its rules
      // may change the label text, which is why the label is written again.
      if (m.Value2 == Geometry_List || m.Command_Value == Geometry_List) {
        Geometry_Rules(pattern, c, Geometry_List);
        kit::WDialogSelect(Geometry_Corrections_Page);
        kit::WDialogPutString(Label_1184, c.Label_1184);
      }
      // The resolution rules run on any field change, whichever control caused it, and decide
      // whether the file name and Browse are enabled.
      Geometry_Rules(pattern, c, 1108);
      kit::WDialogSelect(Geometry_IRF_Page);
      State(Irf_Field, c.Name_Enabled);
      State(Browse, c.Name_Enabled);
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == Browse) {
        std::string name;
        kit::WSelectFile("Instrumental Resolution File|*.irf|", 0, name, "Tarnvale Input Files");
        // The exit button tells whether the chooser was accepted. If it was not, the name becomes
        // empty and the field is blanked below.
        Browse_Name = kit::Dialog_Info(kit::Exit_Button) == 1 ? Geometry_Resolution_Name(name) : std::string();
        kit::WDialogSelect(Geometry_IRF_Page);
        kit::WDialogPutString(Irf_Field, Browse_Name);
      } else if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_patgeometry.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        Get(c);
        std::string message;
        // The message and the result are handled separately: a message is shown even when the
        // store succeeded, and the dialog stays open with its entries when it did not.
        const bool stored = Store_Pattern_Geometry(pattern, c, message);
        if (!message.empty()) Show_Error(message);
        if (stored) {
          Mark_Model_Changed();
          break;
        }
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  // Each way out of the loop ends here, so the event setting is restored and the dialog unloaded
  // on OK, Cancel and close alike.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Geometry_Dialog);
  if (parent > 0) kit::WDialogSelect(parent);
}

}  // namespace tarnvale::editor::window
