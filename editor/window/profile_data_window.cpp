/*
 * Edits the profile data of one pattern in a tabbed dialog of three pages. Fill_Profile_Data
 * supplies a Profile_Controls record, Edit_Profile_Data writes it to the pages, and Get reads the
 * pages back before a rule is applied or the data is stored. Profile_Rules works out what a
 * changed variable, peak shape or anode means for the other fields, and Put_Variable shows the
 * labels, limits and enabled states. A page has to be selected before its fields are touched, and
 * Name_Buffer is the one piece of state that outlives the dialog.
 */
#include "window/profile_data_window.h"

#include <string>

#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "editor_state.h"
#include "events.h"
#include "kit_types.h"
#include "profile_data.h"
#include "window/dialog_tables.h"

namespace tarnvale::editor::window {

namespace {

constexpr int Tabs = 1441, Name_Field = 1099, Browse = 1105, Lambda1_Field = 1159, Lambda2_Field = 1160,
              Ratio_Field = 1161, Anode_List = 1207, Thmin_Field = 1165, Thmax_Field = 1166, Step_Field = 1167,
              Wdt_Field = 1168, PSD_Field = 1169, Shape_List = 1107, Label_Min = 1098, Label_Max = 1130;

// The name buffer of the file field and Browse keeps its last text between openings.
std::string Name_Buffer;

void State(int field, bool on) { kit::WDialogFieldState(field, on ? kit::Enabled : kit::Disabled); }

// Shows only what depends on the chosen variable, shape and radiation, and rewrites no typed
// value. It leaves the radiation page selected, so a caller that needs another page must select
// it.
void Put_Variable(const Profile_Controls& c) {
  kit::WDialogSelect(Profile_Shape_Page);
  kit::WDialogPutString(Label_Min, c.Label_Min);
  kit::WDialogPutString(Label_Max, c.Label_Max);
  for (const int f : {Thmin_Field, Thmax_Field, Step_Field, Wdt_Field, PSD_Field})
    kit::WDialogRangeReal(f, 0, c.Range_High);
  State(PSD_Field, c.PSD_Enabled);
  State(1286, c.Shp_Enabled);
  State(1288, c.Shp_Enabled);
  kit::WDialogSelect(Profile_Radiation_Page);
  for (const int f : {Lambda1_Field, Lambda2_Field, Ratio_Field, Anode_List}) State(f, c.Wavelengths_Enabled);
}

// Each radio call names the first button of its group and gets the position within it, counted
// from 1: with "T.O.F." (1163) pressed, the group starting at 1162 gives Variable = 2. The shape
// page stays selected on return.
void Get(Profile_Controls& c) {
  kit::WDialogSelect(Profile_File_Page);
  kit::WDialogGetString(Name_Field, c.Data_Name);
  kit::WDialogGetRadioButton(1100, c.Format);
  kit::WDialogSelect(Profile_Radiation_Page);
  kit::WDialogGetRadioButton(1153, c.Radiation);
  kit::WDialogGetString(Lambda1_Field, c.Lambda1);
  kit::WDialogGetString(Lambda2_Field, c.Lambda2);
  kit::WDialogGetString(Ratio_Field, c.Ratio);
  kit::WDialogGetMenu(Anode_List, c.Anode);
  kit::WDialogSelect(Profile_Shape_Page);
  kit::WDialogGetRadioButton(1162, c.Variable);
  kit::WDialogGetString(Thmin_Field, c.Thmin);
  kit::WDialogGetString(Thmax_Field, c.Thmax);
  kit::WDialogGetString(Step_Field, c.Step);
  kit::WDialogGetString(PSD_Field, c.PSD);
  kit::WDialogGetString(Wdt_Field, c.Wdt);
  kit::WDialogGetMenu(Shape_List, c.Peak_Shape);
}

}  // namespace

void Register_Profile_Dialog() {
  kit::Dialog_Resource d;
  d.Id = Profile_Dialog;
  d.Caption = "Profile Data Information";
  kit::Control tabs = Make_Control(Tabs, kit::Control_Kind::Tab);
  tabs.Pages = {Profile_File_Page, Profile_Radiation_Page, Profile_Shape_Page};
  d.Controls = {tabs, Button_Control(kit::Id_OK, "OK"), Button_Control(kit::Id_Cancel, "Cancel")};
  kit::Register_Dialog(d);

  kit::Dialog_Resource file;
  file.Id = Profile_File_Page;
  file.Caption = "Data File / Format";
  file.Controls = {String_Control(Name_Field), Button_Control(Browse, "Browse")};
  const char* formats[] = {"KA7/KC7 (Old Format)",
                           "KA7/KC7/PA5/PC5",
                           "KB7 (Old Format)",
                           "KB7/KL7",
                           "KD7/KL7L",
                           "DMC/HRPD (P.S.I.)",
                           "Free Format (2thetaI, step, 2ThetaF)",
                           "Two Axis Instrument, PB5",
                           "GSAS Format",
                           "Socabim Software",
                           "Synchroton (Brookhaven)",
                           "Synchroton (DBWS Software)",
                           "Variable Time X-ray Data",
                           "X,Y,SIGMA (XYDATA)",
                           "X'Celerator (PANalytical)",
                           "ISIS multi-bank normalized"};
  // Format_Radios is used from index 1 and the captions from 0: format 4 pairs Format_Radios[4]
  // with formats[3], "KB7/KL7". A new format needs an entry in both tables and a higher loop
  // limit.
  for (int i = 1; i <= 16; ++i) file.Controls.push_back(Radio_Control(Format_Radios[i], formats[i - 1]));
  kit::Register_Dialog(file);

  kit::Dialog_Resource rad;
  rad.Id = Profile_Radiation_Page;
  rad.Caption = "Refinement / Simulation";
  rad.Controls = {Radio_Control(1153, "X-Ray"),
                  Radio_Control(1154, "Neutron - CW (Nuclear and Magnetic)"),
                  Radio_Control(1155, "Neutron - T.O.F (Nuclear and Magnetic)"),
                  Radio_Control(1156, "Pattern Calculation (X-Ray)"),
                  Radio_Control(1157, "Pattern Calculation (Neutron - CW)"),
                  Radio_Control(1158, "Pattern Calculation (Neutron - T.O.F.)"),
                  Real_Control(Lambda1_Field, "(f9.6)"),
                  Real_Control(Lambda2_Field, "(f9.6)"),
                  Real_Control(Ratio_Field, "(f8.4)"),
                  List_Control(Anode_List, {"User Defined", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"})};
  kit::Register_Dialog(rad);

  kit::Dialog_Resource shape;
  shape.Id = Profile_Shape_Page;
  shape.Caption = "Pattern Calculation/Peak Shape";
  shape.Controls = {
      Radio_Control(1162, "2Theta"),
      Radio_Control(1163, "T.O.F."),
      Radio_Control(1164, "Energy"),
      Label_Control(Label_Min, "Theta_min:"),
      Real_Control(Thmin_Field, "(f11.4)"),
      Label_Control(Label_Max, "Theta_max:"),
      Real_Control(Thmax_Field, "(f11.4)"),
      Label_Control(1024, "Step:"),
      Real_Control(Step_Field, "(f11.4)"),
      Label_Control(1033, "Range of calculation of a single reflection in units of FWHM:"),
      Real_Control(Wdt_Field, "(f8.4)"),
      Label_Control(1044, "Incident beam angle at sample surface (º):"),
      Real_Control(PSD_Field, "(f8.3)"),
      List_Control(Shape_List,
                   {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian", "Modified 2 Lorentzian",
                    "Numerical profile", "Pearson VII", "Pseudo-Voigt", "Pseudo-Voigt * Axial divergence asymmetry",
                    "Split pseudo-Voigt", "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry",
                    "Tripled pseudo-Voigt", "T.O.F. p-Voigt * B-t-B exponential",
                    "T.O.F. p-Voigt * B-t-B exponential (d-spacing)", "T.O.F. Ikeda-Carpenter * pVoigt"}),
      Radio_Control(1286, "Codefil.SHP", true),
      Radio_Control(1288, "Global.SHP")};
  kit::Register_Dialog(shape);
}

void Edit_Profile_Data(int& pattern) {
  // Remembers the dialog that was selected at the call, so that it can be selected again after
  // this one is unloaded.
  const int parent = kit::Dialog_Current();
  kit::WDialogLoad(Profile_Dialog);
  kit::WDialogSetTab(Tabs, Profile_File_Page);
  Profile_Controls c = Fill_Profile_Data(pattern);
  // Browse offers this text as its starting name, so each opening sets it to the name of the
  // pattern being edited.
  Name_Buffer = c.Data_Name;
  kit::WDialogSelect(Profile_File_Page);
  kit::WDialogPutString(Name_Field, c.Data_Name);
  kit::WDialogPutRadioButton(Format_Radios[c.Format]);
  kit::WDialogSelect(Profile_Radiation_Page);
  kit::WDialogRangeReal(Lambda1_Field, 0, 50);
  kit::WDialogRangeReal(Lambda2_Field, 0, 50);
  kit::WDialogRangeReal(Ratio_Field, 0, 10);
  // The radios of this group run from 1153 to 1158, so Radiation 1 gives 1153 and 6 gives 1158.
  // The value has to lie in 1 to 6 to hit a button of the group.
  kit::WDialogPutRadioButton(1152 + c.Radiation);
  kit::WDialogPutString(Lambda1_Field, c.Lambda1);
  kit::WDialogPutString(Lambda2_Field, c.Lambda2);
  kit::WDialogPutString(Ratio_Field, c.Ratio);
  kit::WDialogPutOption(Anode_List, c.Anode);
  kit::WDialogSelect(Profile_Shape_Page);
  // Variable 1 to 3 gives the radios 1162 to 1164. A 0 would address 1161, which is the ratio
  // field.
  kit::WDialogPutRadioButton(1161 + c.Variable);
  kit::WDialogPutString(Thmin_Field, c.Thmin);
  kit::WDialogPutString(Thmax_Field, c.Thmax);
  kit::WDialogPutString(Step_Field, c.Step);
  kit::WDialogPutString(PSD_Field, c.PSD);
  kit::WDialogPutString(Wdt_Field, c.Wdt);
  State(Wdt_Field, c.Wdt_Enabled);
  // A shape below 1 stands for no entry, and the list is then left as it is.
  if (c.Peak_Shape >= 1) kit::WDialogPutOption(Shape_List, c.Peak_Shape);
  if (c.Shp >= 1) kit::WDialogPutRadioButton(c.Shp == 1 ? 1286 : 1288);
  Put_Variable(c);
  // Put_Variable leaves a page selected, and the show call acts on the selected dialog, so the
  // outer one is selected again.
  kit::WDialogSelect(Profile_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const bool events_were_on = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m, Profile_Dialog);
    if (kind == kit::Field_Changed) {
      // The whole record is refreshed before a rule runs, so the rule works on what the fields
      // hold now, including text typed since the last event.
      Get(c);
      const int field = m.Value2;
      // A new variable or peak shape can alter labels, limits and enabled states, which
      // Put_Variable shows. A new anode alters the wavelengths and their ratio, so those three
      // texts are written back instead.
      if (field == 1162 || field == 1163 || field == 1164 || field == Shape_List) {
        Profile_Rules(pattern, c, field);
        Put_Variable(c);
      } else if (field == Anode_List || m.Command_Value == Anode_List) {
        Profile_Rules(pattern, c, Anode_List);
        kit::WDialogSelect(Profile_Radiation_Page);
        kit::WDialogPutString(Lambda1_Field, c.Lambda1);
        kit::WDialogPutString(Lambda2_Field, c.Lambda2);
        kit::WDialogPutString(Ratio_Field, c.Ratio);
      }
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == Browse) {
        // The chooser works on a copy: if it is left without a choice, Name_Buffer still holds the
        // earlier name. An Exit_Button of 1 stands for an accepted choice.
        std::string name = Name_Buffer;
        kit::WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", 0, name, "Tarnvale Input Files");
        if (kit::Dialog_Info(kit::Exit_Button) == 1) Name_Buffer = Profile_Data_Name(name);
        kit::WDialogSelect(Profile_File_Page);
        kit::WDialogPutString(Name_Field, Name_Buffer);
      } else if (m.Command_Value == kit::Id_Help) {
        kit::WHelpFile(Editor.Help_Dir + "dialog_patdatafile.htm");
      } else if (m.Command_Value == kit::Id_OK) {
        Get(c);
        std::string message;
        // A refused store shows its message and the loop goes on, with the dialog open and the
        // entries still in the fields. The model is marked changed only after a store that
        // succeeded.
        if (Store_Profile_Data(pattern, c, message)) {
          Mark_Model_Changed();
          break;
        }
        Show_Error(message);
      } else if (m.Command_Value == kit::Id_Cancel) {
        break;
      }
    } else if (kind == kit::Close_Request) {
      break;
    }
  }
  // Puts back the opener's event setting before the dialog is unloaded.
  kit::Event_Enable(kit::Field_Changed, events_were_on);
  kit::WDialogUnload(Profile_Dialog);
  if (parent > 0) kit::WDialogSelect(parent);
}

}  // namespace tarnvale::editor::window
