// The launcher's menu, tool bar and dialogs as the kit's declarative tables.
#include "launcher_resources.h"

#include "file_selection.h"
#include "resources.h"

namespace tarnvale::launcher::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Menu_Entry;

// Builds the launcher's menu, tool bar and six dialogs as plain data and hands them to the kit; no
// window is opened and no command is run here. Small makers fill in one record each, and the table
// functions string these records together in the order listed. Register_Launcher_Resources calls
// each table function once and passes the result on. Numbers tie the records to other code: the
// menu and the tool bar share many command numbers, while control numbers are distinct just within
// their own dialog. The file type entries take their captions from File_Type_Of_Command instead of
// from text written here.
Menu_Entry Item(int id, const char* caption, const char* hint = "") { return Menu_Entry{id, caption, hint, {}, false}; }
// Nothing but the filled list marks a submenu: with an empty list the record would equal the one
// Item makes. The list is taken by value and moved into the record, so callers can write the
// nested entries as a braced list in place.
Menu_Entry Popup(int id, const char* caption, std::vector<Menu_Entry> entries, const char* hint = "") {
  return Menu_Entry{id, caption, hint, std::move(entries), false};
}
// Sets the flag alone and leaves the other fields at their defaults, so a separator carries no
// command number from this table.
Menu_Entry Separator() {
  Menu_Entry entry;
  entry.Separator = true;
  return entry;
}

// Takes the caption from the file type table, so menu text and file type stay in step. The lookup
// result is dereferenced without a test: a number passed here must be one that
// File_Type_Of_Command knows.
Menu_Entry Type_Item(int id) { return Item(id, tarnvale::launcher::File_Type_Of_Command(id)->Menu_Text); }

// The order of the numbers is the order of the entries in the submenu. The popup's own number,
// such as 40127, is not looked up; just the numbers in the list need a file type behind them.
Menu_Entry Type_Popup(int id, const char* caption, std::initializer_list<int> items) {
  std::vector<Menu_Entry> entries;
  for (int item : items) entries.push_back(Type_Item(item));
  return Popup(id, caption, entries);
}

// Builds the whole menu tree anew on each call. The file submenus are resolved through
// File_Type_Of_Command while the table is built, so the file type data must be usable before this
// runs.
kit::Menu_Resource Launcher_Menu_Table() {
  kit::Menu_Resource menu;
  menu.Id = Launcher_Menu;
  // The nesting of the braces is the nesting of the menu. Seven entries stand at the top level,
  // and three of them, Settings, TV Dimensions and Edit Results, are plain items with a command
  // number of their own and no submenu. The three "Not Defined" items, 40117, 40112 and 40114,
  // have the same numbers as the buttons T1, T2 and T3, so a renumbering has to be made in both
  // tables.
  menu.Entries = {
      Popup(40001, "&File",
            {Item(40043, "Select Working Directory...", "Select Working Directory"),
             Item(40055, "Remove current selected file from TB"), Separator(),
             Type_Popup(40127, "Input Control Files of TVS",
                        {40035, 40126, 40048, 40051, 40031, 40018, 40037, 40065, 40033}),
             Type_Popup(40128, "Input Data/Intensity Files", {40019, 40027, 40021, 40059}),
             Type_Popup(40129, "Ouput Files of TVS",
                        {40029, 40017, 40032, 40036, 40030, 40023, 40024, 40056, 40052, 40066, 40026, 40028}),
             Type_Popup(40130, "Information/tpcr/Correction/IRF Files", {40034, 40135, 40022, 40020, 40025, 40131}),
             Type_Popup(40134, "Reflections Files", {40039, 40042, 40041, 40038, 40057, 40040}), Separator(),
             Item(40009, "&Exit", "Quit from Tarnvale Program")},
            "File"),
      Popup(40044, "Programs",
            {Item(40103, "Morvo", "Run Morvo"),
             Item(40104, "Tarnvale", "Run Tarnvale"),
             Item(40053, "Rureve"),
             Item(40108, "Vistrell", "Run Vistrell Program"),
             Item(40111, "Vistrell-2006", "Run Vistrell-2006"),
             Item(40107, "Orrimex", "Run Orrimex Program"),
             Item(40105, "Lunmaris", "Run Lunmaris"),
             Separator(),
             Item(40006, "Sorbane", "Run Sorbane"),
             Item(40007, "Quendel", "Run Quendel"),
             Item(40102, "Pravik"),
             Item(40109, "Treor-90", "Run TREOR-90"),
             Item(40118, "Sombrix"),
             Item(40120, "Varcosin"),
             Item(40125, "Trelvik"),
             Item(40133, "Pelgrin"),
             Separator(),
             Item(40101, "Draskel", "Run Draskel"),
             Item(40110, "Wendral", "Run Wendral"),
             Item(40113, "Helvox", "Run Helvox"),
             Item(40067, "HELVOXc (Q.V.)"),
             Item(40069, "Helvoxcon"),
             Item(40115, "Open Quorvis"),
             Separator(),
             Popup(40138, "External Programs",
                   {Item(40117, "---- Not Defined ----"), Item(40112, "---- Not Defined ----"),
                    Item(40114, "---- Not Defined ----")})}),
      Item(40010, "Settings", "Settings of Toolbar Program"),
      Item(40071, "TV Dimensions"),
      Popup(40002, "Tools",
            {Item(40070, "Run a Script"), Item(40003, "Text Editor", "Run Editor Program"),
             Item(40011, "Open a Terminal"), Item(40122, "Explorer/File Manager"), Separator(),
             Item(40140, "Create a Buffer File"), Item(40132, "Felvarin"), Item(40123, "mFelvarin"),
             Item(40124, "Brennic")}),
      Item(40136, "Edit Results"),
      Popup(
          40004, "&Help",
          {Popup(
               40012, "Manuals",
               {Popup(40063, "Help Files",
                      {Item(40074, "Wendral"), Item(40046, "Draskel"), Item(40047, "Sorbane"), Item(40083, "Quendel"),
                       Item(40086, "Pravik06"), Item(40092, "Morvo"), Item(40062, "Fourier"), Item(40090, "Orrimex")}),
                Popup(40076, "PDF Files",
                      {Item(40077, "Wendral"), Item(40080, "Draskel"), Item(40075, "Sorbane"), Item(40084, "Quendel"),
                       Item(40087, "Pravik06"), Item(40093, "Morvo"), Item(40064, "Rureve"), Item(40089, "Fourier"),
                       Item(40098, "Tarnvale"), Item(40049, "Tarnvale Flipping Ratios"), Item(40099, "Tarnvale TOF"),
                       Item(40121, "Varcosin"), Item(40008, "Pelgrin"), Item(40137, "PDF Refinements (Math)"),
                       Item(40091, "Orrimex"), Item(40095, "Vistrell")}),
                Popup(40078, "Text Files",
                      {Item(40079, "Wendral"), Item(40081, "Draskel"), Item(40082, "Sorbane"), Item(40085, "Quendel"),
                       Item(40088, "Pravik06"), Item(40054, "Ver15"), Item(40094, "Sombrix"), Item(40058, "Kemlor"),
                       Item(40015, "SuperCell"), Item(40073, "Treor90"), Item(40096, "Vistrell")}),
                Popup(40045, "News...", {Item(40061, "Tarnvale"), Item(40097, "Vistrell"), Item(40100, "HELVOXc")})},
               "User's Guides"),
           Item(40050, "Morvo Manual (HTML)"), Item(40072, "HELVOXc (HTML)"), Item(40060, "Local Tarnvale News (HTML)"),
           Item(40068, "Local Vistrell News (HTML)"), Item(40106, "HELVOXc (HTML, Web)"),
           Item(40016, "Tarnvale News (Web)", "Last news from Tarnvale Suite"),
           Item(40013, "Check for Updates", "Connect to the Web Page of Tarnvale Suite"), Separator(),
           Item(40014, "About", "About")},
          "Help"),
  };
  return menu;
}

// Most buttons reuse a menu command number, for example 40104 for Tarnvale, so that one number
// stands for the command in both places. Four numbers, 40005, 40119, 40116 and 40139, occur on the
// tool bar but not in the menu table; a handler for them cannot be found by searching the menu.
kit::Toolbar_Resource Launcher_Toolbar_Table() {
  kit::Toolbar_Resource toolbar;
  toolbar.Id = Launcher_Toolbar;
  // Fills the two fields that are the same for each real button, so the list below states just
  // number, caption and tip.
  auto button = [](int id, const char* caption, const char* tip) {
    return kit::Tool_Button{id, caption, tip, "", false};
  };
  // A value-initialised button, copied between the groups of buttons. It gets no number or caption
  // here, and one object serves for all gaps because the list copies it.
  const kit::Tool_Button gap{};
  toolbar.Buttons = {
      button(40005, "Files", "Search Input Files"),
      button(40003, "Edit", "Run Editor"),
      gap,
      button(40006, "Sorb", "Run Sorbane"),
      button(40007, "Quen", "Run Quendel"),
      button(40102, "Prv", "Run PRAVIK"),
      button(40109, "T90", "Run TREOR-90"),
      button(40118, "Sat", "Run  sombrix"),
      gap,
      button(40103, "Morvo", "Run Morvo"),
      button(40119, "M2", "Morvo 2.0"),
      button(40104, "TV", "Run Tarnvale"),
      button(40053, "Flts", "Run STAVEL"),
      button(40120, "Varc", "Run Varcosin"),
      button(40108, "Vis", "Run  Vistrell"),
      button(40111, "V06", "Run Vistrell-2006"),
      button(40107, "Orx", "Run Orrimex"),
      gap,
      button(40105, "Lun", "Run Lunmaris"),
      button(40101, "Drsk", "Run Draskel"),
      button(40110, "Wend", "Run Wendral"),
      button(40113, "Calc", "Run Crystallographic Calculator"),
      button(40133, "Pelg", "Run the program Pelgrin"),
      gap,
      button(40116, "VESTA", "Run VESTA"),
      button(40139, "Dys", "Run Dysnomia"),
      button(40117, "T1", ""),
      button(40112, "T2", ""),
      button(40114, "T3", ""),
      gap,
      button(40013, "Web", "Connect to the Tarnvale Web"),
  };
  return toolbar;
}

// Sets number, kind and caption only. Range, format and group flag keep the defaults of Control,
// so a maker or table that needs them must set them afterwards, as Radio, Spinner and the "(f8.5)"
// field do.
Control Make(int id, Control_Kind kind, const char* caption = "") {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  return c;
}

// The flag marks the first button of a set, and the buttons after it pass false to join that set.
// The order of the push_back calls therefore decides which buttons belong together.
Control Radio(int id, const char* caption, bool new_group) {
  Control c = Make(id, Control_Kind::Radio, caption);
  c.New_Group = new_group;
  return c;
}

// The limits are doubles although the spinner holds integers. This loses nothing for 32-bit
// limits, since a double represents 2147483647 exactly.
Control Spinner(int id, const char* caption, double low, double high) {
  Control c = Make(id, Control_Kind::Integer_Spinner, caption);
  c.Min = low;
  c.Max = high;
  return c;
}

kit::Dialog_Resource Dimensions_Table() {
  kit::Dialog_Resource d{Dimensions_Dialog_Id, "Setting the dimensions of Tarnvale Arrays", {}, 0, 0};
  // Each pair holds the number of a label and then that of its spinner, and labels[n] belongs to
  // rows[n]. For n = 0, label 1007 shows the data points text and spinner 1048 holds the value. A
  // new row needs an entry in both arrays and a higher loop bound.
  const std::pair<int, int> rows[] = {{1007, 1048}, {1008, 1049}, {1009, 1050}, {1010, 1051}};
  const char* labels[] = {"Maximum number of data points per pattern", "Maximum number of reflections",
                          "Maximum number of free parameters", "Maximum number of reflections contributing to a point"};
  for (int n = 0; n < 4; ++n) {
    d.Controls.push_back(Make(rows[n].first, Control_Kind::Label, labels[n]));
    // The spinner's caption is empty because the separate label before it carries the text. The
    // limits are symmetric, so the lowest value is one above the smallest 32-bit integer.
    d.Controls.push_back(Spinner(rows[n].second, "", -2147483647.0, 2147483647.0));
  }
  d.Controls.push_back(Make(1013, Control_Kind::Label, "Fractional size of the windows reserved for tarnwin"));
  Control fraction = Make(1052, Control_Kind::Real);
  // A Fortran edit descriptor with eight columns and five decimals: 0.25 becomes 0.25000 with one
  // leading blank. Two columns remain before the point, sign included.
  fraction.Format = "(f8.5)";
  d.Controls.push_back(fraction);
  d.Controls.push_back(Make(1, Control_Kind::Push_Button, "OK"));
  d.Controls.push_back(Make(2, Control_Kind::Push_Button, "Cancel"));
  return d;
}

// The dialog has a single button, number 1, and no Cancel; its other controls are labels, so it
// returns no input.
kit::Dialog_Resource About_Table() {
  return {About_Dialog_Id,
          "About...",
          {Make(1013, Control_Kind::Label, "Version"), Make(1021, Control_Kind::Label, "Toolbar Tarnvale Suite  (2.0)"),
           Make(1023, Control_Kind::Label, "July - 2017"), Make(1022, Control_Kind::Label, ""),
           Make(1, Control_Kind::Push_Button, "OK")},
          0,
          0};
}

// The text field carries its prompt as its own caption, unlike the Dimensions dialog, where a
// label control stands before each field. Browse directly follows the field it belongs to.
kit::Dialog_Resource Script_Table() {
  return {
      Script_Dialog_Id,
      "Running a Script File or a Program",
      {Make(1046, Control_Kind::String, "Name of the Program/Script:"), Make(1047, Control_Kind::Push_Button, "Browse"),
       Make(1, Control_Kind::Push_Button, "OK"), Make(2, Control_Kind::Push_Button, "Cancel")},
      0,
      0};
}

// Lays out the general part, then five equal blocks of eleven controls, one block per pattern,
// then the closing buttons. Code that reads the dialog has to use the numbers of the right block,
// as the captions inside the blocks are mostly the same.
kit::Dialog_Resource Converter_Table() {
  kit::Dialog_Resource d{Converter_Dialog_Id, "Program Felvarin", {}, 0, 0};
  d.Controls.push_back(Make(1006, Control_Kind::Group_Box, "Dialog for running the program Felvarin"));
  d.Controls.push_back(Make(1007, Control_Kind::Label, "Buffer File (or single CIF, PCR, XTD, RES file)"));
  d.Controls.push_back(Make(1056, Control_Kind::String));
  d.Controls.push_back(Make(1055, Control_Kind::Push_Button, "Browse"));
  d.Controls.push_back(Make(1057, Control_Kind::Push_Button, "Edit Buffer File"));
  d.Controls.push_back(Radio(1122, "Include Path", true));
  d.Controls.push_back(Radio(1123, "No Path", false));
  // The members are all int and the rows below are filled by position, so two swapped numbers
  // would still compile and would attach a control to the wrong role.
  struct Row_Ids {
    int pattern, pattern_browse, irf, irf_browse, radiation[3], kind[2], irf_type, instrument;
  };
  // The numbers are listed because they follow no fixed step. The radiation buttons start 4 above
  // the pattern field in the third row (1077 to 1081) but 5 above it in the fourth (1087 to 1092),
  // so computing a row from its index would hit wrong controls.
  const Row_Ids rows[5] = {{1058, 1059, 1063, 1064, {1060, 1061, 1062}, {1065, 1066}, 1039, 1109},
                           {1067, 1069, 1068, 1070, {1071, 1072, 1073}, {1074, 1075}, 1076, 1110},
                           {1077, 1079, 1078, 1080, {1081, 1082, 1083}, {1084, 1085}, 1086, 1112},
                           {1087, 1089, 1088, 1090, {1092, 1093, 1094}, {1095, 1096}, 1091, 1114},
                           {1097, 1099, 1098, 1100, {1102, 1103, 1104}, {1105, 1106}, 1101, 1116}};
  // Static, so the pointers from c_str() stay valid after the function returns, whether or not a
  // control copies its caption.
  static const std::string pattern_labels[5] = {
      "Pattern file #1:", "Pattern file #2:", "Pattern file #3:", "Pattern file #4:", "Pattern file #5:"};
  static const std::string irf_labels[5] = {
      "IRF file #1:", "IRF file #2:", "IRF file #3:", "IRF file #4:", "IRF file #5:"};
  for (int n = 0; n < 5; ++n) {
    const Row_Ids& r = rows[n];
    d.Controls.push_back(Make(r.pattern, Control_Kind::String, pattern_labels[n].c_str()));
    d.Controls.push_back(Make(r.pattern_browse, Control_Kind::Push_Button, "Browse"));
    Control irf = Make(r.irf, Control_Kind::String, irf_labels[n].c_str());
    d.Controls.push_back(irf);
    d.Controls.push_back(Make(r.irf_browse, Control_Kind::Push_Button, "Browse"));
    // The five radio buttons of a block form two sets: true here starts the three radiation
    // choices, and true on "Profile" starts the two data kinds. Without the second flag nothing
    // would mark where the first set ends.
    d.Controls.push_back(Radio(r.radiation[0], "X-rays", true));
    d.Controls.push_back(Radio(r.radiation[1], "Neutrons CW", false));
    d.Controls.push_back(Radio(r.radiation[2], "Neutrons TOF", false));
    d.Controls.push_back(Radio(r.kind[0], "Profile", true));
    d.Controls.push_back(Radio(r.kind[1], "Int. Intensities", false));
    d.Controls.push_back(Spinner(r.irf_type, "IRF-type", -100, 100));
    d.Controls.push_back(Spinner(r.instrument, "Instrm.", -100, 100));
  }
  d.Controls.push_back(Make(1124, Control_Kind::Push_Button, "Edit Final PCR File"));
  d.Controls.push_back(Make(1, Control_Kind::Push_Button, "Run Felvarin"));
  d.Controls.push_back(Make(1108, Control_Kind::Push_Button, "Save File FELVAR"));
  d.Controls.push_back(Make(2, Control_Kind::Push_Button, "Cancel / Exit"));
  return d;
}

// Closing is done through button 1127, as this dialog has no control numbered 1 or 2. Control 1061
// is "no Path" here but "Neutrons CW" of the first pattern in the Felvarin dialog, so a control
// number means something only together with its dialog.
kit::Dialog_Resource Buffer_Table() {
  return {Buffer_Dialog_Id,
          "Creating a Buffer File",
          {Make(1007, Control_Kind::Label, "Enter extensions as: *.ext1    *.ext2    *.ext3 ..."),
           Make(1119, Control_Kind::String), Make(1118, Control_Kind::Push_Button, "Change Directory"),
           Make(1008, Control_Kind::Label, "Name of the buffer file"), Make(1120, Control_Kind::String),
           Radio(1121, "Include Full Path", true), Radio(1061, "no Path", false),
           Make(1125, Control_Kind::Push_Button, "Edit Buffer"), Make(1126, Control_Kind::Push_Button, "Create Buffer"),
           Make(1127, Control_Kind::Push_Button, "Exit")},
          0,
          0};
}

kit::Dialog_Resource Settings_Table() {
  kit::Dialog_Resource d{Settings_Dialog_Id, "Settings for Tarnvale Suite Toolbar", {}, 0, 0};
  // An alias, not a copy: what is pushed through c lands in the dialog that is returned.
  auto& c = d.Controls;
  c.push_back(Make(1006, Control_Kind::Group_Box,
                   "Tarnvale Suite Programs: control the automatic run of a program after running Tarnvale"));
  c.push_back(Make(1011, Control_Kind::Check_Box, "Run automatically Fourier"));
  c.push_back(Make(1012, Control_Kind::Check_Box, "Run automatically Vistrell-2006"));
  c.push_back(Make(1028, Control_Kind::Check_Box, "Run automatically Vistrell"));
  c.push_back(Make(1029, Control_Kind::Check_Box, "Run automatically Orrimex_"));
  c.push_back(Make(1031, Control_Kind::Check_Box, "Run automatically VESTA"));
  c.push_back(Make(1030, Control_Kind::Check_Box, "Run Tarnvale Console (tarncon) intead of tarnwin"));
  c.push_back(Make(1002, Control_Kind::Group_Box, "General Programs"));
  // Each row gives the number of the text field, the number of its Browse button and the caption.
  // The editor, for example, has field 1014 and button 1040.
  const std::tuple<int, int, const char*> programs[] = {{1014, 1040, "Editor:"},     {1015, 1041, "Browser:"},
                                                        {1001, 1042, "PDF Viewer:"}, {1003, 1043, "PS Viewer:"},
                                                        {1053, 1054, "VESTA"},       {1037, 1038, "Dysnomia"}};
  for (const auto& [field, browse, caption] : programs) {
    c.push_back(Make(field, Control_Kind::String, caption));
    c.push_back(Make(browse, Control_Kind::Push_Button, "Browse"));
  }
  c.push_back(Make(1004, Control_Kind::Group_Box, "External Programs"));
  // Each row gives command field, label field, Browse button and caption. Program 1 thus has its
  // command in 1005, its label in 1019 and its button in 1034; the label field's caption is the
  // same for all three programs.
  const std::tuple<int, int, int, const char*> tools[] = {
      {1005, 1019, 1034, "Program 1:"}, {1020, 1023, 1035, "Program 2:"}, {1024, 1027, 1036, "Program 3:"}};
  for (const auto& [command, label, browse, caption] : tools) {
    c.push_back(Make(command, Control_Kind::String, caption));
    Control text = Make(label, Control_Kind::String, "Label Program:");
    c.push_back(text);
    c.push_back(Make(browse, Control_Kind::Push_Button, "Browse"));
  }
  c.push_back(Make(1032, Control_Kind::Check_Box, "Toolbar always on TOP"));
  c.push_back(Make(1045, Control_Kind::String, "Prefix for console programs"));
  c.push_back(Make(1, Control_Kind::Push_Button, "OK"));
  c.push_back(Make(1033, Control_Kind::Push_Button, "Save settings"));
  c.push_back(Make(2, Control_Kind::Push_Button, "Cancel"));
  return d;
}

}  // namespace

// Has to run before code that looks these resources up by number. The builders do not depend on
// one another, so the order of the calls carries no meaning, but a new table function takes effect
// only once it is registered here.
void Register_Launcher_Resources() {
  kit::Register_Menu(Launcher_Menu_Table());
  kit::Register_Toolbar(Launcher_Toolbar_Table());
  kit::Register_Dialog(Dimensions_Table());
  kit::Register_Dialog(About_Table());
  kit::Register_Dialog(Script_Table());
  kit::Register_Dialog(Converter_Table());
  kit::Register_Dialog(Buffer_Table());
  kit::Register_Dialog(Settings_Table());
}

}  // namespace tarnvale::launcher::window
