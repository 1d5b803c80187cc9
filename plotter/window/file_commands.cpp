// The File menu's profile-file and recent-file commands.
#include "file_commands.h"

#include <algorithm>
#include <array>
#include <vector>

#include "buffer_file.h"
#include "choosers.h"
#include "messages/message_boxes.h"
#include "pattern_exports.h"
#include "data_file_loader.h"
#include "dialogs.h"
#include "events.h"
#include "kit_types.h"
#include "plot_redraw.h"
#include "resources.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "preference_file.h"
#include "profile_file_commands.h"
#include "root_handler.h"

namespace vistrell {

namespace {

constexpr int Format_Dialog = 104;
// The radio buttons of dialog 104 in the order of the format codes 1..15.
constexpr std::array<int, 15> Format_Buttons{1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                             1010, 1011, 1599, 1601, 1600, 1602, 1603};
constexpr std::array<const char*, 15> Format_Captions{
    "Free Format (Inst. 0)",  "KB7, KL7 (Inst. 3)",     "NLS (Inst. 4)",        "PB5, NewKB7, KL7 (Inst. 5)",
    "KC7, PA5, PC5 (Inst. 6)", "Old: KA7 (Inst. 1)",    "DMC, HRPT PSI (Inst.8)", "SOCABIM (Inst. 9)",
    "XYSIGMA (Inst. 10)",     "GSAS (CW)",              "GSAS (TOF)  (Inst. 12)", "PANALYTICAL (Inst. 13)",
    "Variable Time (Inst. 11)", "ISIS (Inst. 14)",      "CIF - File"};

bool Choose_Data_Files(std::string& names) {
  names.clear();
  kit::WSelectFile("Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim;*.mdi;*.cif|",
                   kit::Multiple_Files + kit::Dir_Change, names, "Select data files to open");
  return kit::Dialog_Info(kit::Exit_Button) == 1 && !names.empty();
}

bool Choose_Format(int& code) {
  kit::WDialogLoad(Format_Dialog);
  const int current = State().Data_Format_Code;
  kit::WDialogPutRadioButton(Format_Buttons[static_cast<std::size_t>(std::clamp(current, 1, 15) - 1)]);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    int selected = 0;
    kit::WDialogGetRadioButton(Format_Buttons[0], selected);
    code = selected;
  }
  kit::WDialogUnload(Format_Dialog);
  return ok && code >= 1 && code <= 15;
}

constexpr int Raw_Dialog = 158;

void Open_Raw_Data_Command() {
  std::string name;
  kit::WSelectFile("Raw Data File (*.pa5,*.pe5,*.pa5o)|*.pa5;*.pe5;*.pa5o|", kit::Dir_Change, name, "Select Raw Data file");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || name.empty()) return;
  kit::WDialogLoad(Raw_Dialog);
  kit::WDialogPutRadioButton(1525);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int selected = 0;
  kit::WDialogGetRadioButton(1525, selected);
  kit::WDialogUnload(Raw_Dialog);
  Open_Raw_Data_File(name, selected == 1);
  Plot_ReMake();
}

constexpr int XYS_Dialog = 183;

bool XYS_Settings(float& xmin, float& xmax, float& a, float& b) {
  kit::WDialogLoad(XYS_Dialog);
  kit::WDialogPutReal(1674, xmin, "(f12.4)");
  kit::WDialogPutReal(1681, xmax, "(f12.4)");
  kit::WDialogPutReal(1685, a, "(f12.4)");
  kit::WDialogPutReal(1686, b, "(f12.4)");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    kit::WDialogGetReal(1674, xmin);
    kit::WDialogGetReal(1681, xmax);
    kit::WDialogGetReal(1685, a);
    kit::WDialogGetReal(1686, b);
  }
  kit::WDialogUnload(XYS_Dialog);
  return ok;
}

void Register_Format_Dialog() {
  {
    auto make = [](int id, kit::Control_Kind kind, const char* caption) {
      kit::Control c;
      c.Id = id;
      c.Kind = kind;
      c.Caption = caption;
      if (kind == kit::Control_Kind::Real) c.Format = "(f12.4)";
      return c;
    };
    using K = kit::Control_Kind;
    kit::Register_Dialog({XYS_Dialog,
                          "Export Data as *.xys",
                          {make(1001, K::Label, "Xmin ="), make(1674, K::Real, ""), make(1002, K::Label, "Xmax ="),
                           make(1681, K::Real, ""), make(1003, K::Group_Box, "Subtract a linear background"),
                           make(1004, K::Label, "Backg=  A  *  X  +  B"), make(1005, K::Label, "A ="),
                           make(1685, K::Real, ""), make(1006, K::Label, "B ="), make(1686, K::Real, ""),
                           make(kit::Id_OK, K::Push_Button, "OK"), make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
  }
  {
    std::vector<kit::Control> raw(3);
    raw[0].Id = 1525, raw[0].Kind = kit::Control_Kind::Radio, raw[0].Caption = "Correct for Efficiency";
    raw[1].Id = 1526, raw[1].Kind = kit::Control_Kind::Radio, raw[1].Caption = "DO NOT correct for Efficiency";
    raw[2].Id = kit::Id_OK, raw[2].Kind = kit::Control_Kind::Push_Button, raw[2].Caption = "OK";
    kit::Register_Dialog({Raw_Dialog, "Raw Data (Efficiency Correction)", raw});
  }
  std::vector<kit::Control> controls;
  kit::Control group;
  group.Id = 1001;
  group.Kind = kit::Control_Kind::Group_Box;
  group.Caption = "Format of data file:";
  controls.push_back(group);
  for (std::size_t k = 0; k < Format_Buttons.size(); ++k) {
    kit::Control c;
    c.Id = Format_Buttons[k];
    c.Kind = kit::Control_Kind::Radio;
    c.Caption = Format_Captions[k];
    controls.push_back(c);
  }
  for (int id : {kit::Id_OK, kit::Id_Cancel}) {
    kit::Control c;
    c.Id = id;
    c.Kind = kit::Control_Kind::Push_Button;
    c.Caption = id == kit::Id_OK ? "OK" : "Cancel";
    controls.push_back(c);
  }
  kit::Register_Dialog({Format_Dialog, "Format of the data file", controls});
}

}  // namespace

void Install_File_Hooks() {
  if (!Start_Up().load_data_file) Start_Up().load_data_file = [](const std::string& file) { Load_Data_File(file); };
  // A start-up whose readers were given already (a test) keeps them.
  if (!Start_Up().open_prf_file) Start_Up().open_prf_file = [](const std::string& file) { Open_Prf_File(file); };
  if (!Start_Up().read_preferences) Start_Up().read_preferences = Read_Preferences_File;
}

void Register_File_Commands() {
  Install_File_Hooks();
  Register_Format_Dialog();
  Data_Dialogs().choose_files = Choose_Data_Files;
  Data_Dialogs().choose_format = Choose_Format;
  Register_Root_Command(40157, Open_Raw_Data_Command);
  Recent_Loaders().load_buffer_file = [](const std::string& file) { Load_Buffer_File(file); };
  Buffer_Dialogs().choose_save = [](std::string& name) {
    name.clear();
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Save_Dialog + kit::Dir_Change, name, "Save Buffer Data File");
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Buffer_Dialogs().choose_load = [](std::string& name) {
    name.clear();
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Dir_Change, name, "Load Buffer Data File");
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Register_Root_Command(40009, [] { Save_Buffer_File(); });
  Exports().choose_save = [](std::string_view filter, std::string_view title, std::string& name) {
    kit::WSelectFile(filter, kit::Save_Dialog, name, title);
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Exports().xys_settings = XYS_Settings;
  Register_Root_Command(40208, [] { Export_Free_Format_Pattern(); });
  Register_Root_Command(40209, [] { Export_XYS_Pattern(); });
  Register_Root_Command(40002, [] {
    bool failed = false;
    std::string message;
    Save_Background_Points(failed, message);
    if (failed && message != "Cancelled") quellix::messages::Show_Error_Box(message);
  });
  Register_Root_Command(40015, [] {
    Load_Buffer_File("");
    Plot_ReMake();
  });
  Recent_File_Loaders& loaders = Recent_Loaders();
  loaders.update_recent_files = Update_Recent_Files;
  loaders.load_data_file = [](const std::string& file) {
    if (Start_Up().load_data_file) Start_Up().load_data_file(file);
  };
  static constexpr std::array<int, 5> items{40038, 40067, 40068, 40069, 40070};
  for (int k = 1; k <= 5; ++k)
    Register_Root_Command(items[static_cast<std::size_t>(k - 1)], [k] {
      const std::string entry = State().Recent_Files[static_cast<std::size_t>(k)];
      Open_Recent_File(entry);
      Plot_ReMake();
    });
}

}  // namespace vistrell
