// The File menu's profile-file and recent-file commands.
#include "file_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <array>
#include <tuple>
#include <vector>

#include "buffer_file.h"
#include "choosers.h"
#include "command_ids.h"
#include "editor.h"
#include "windows.h"
#include "instrument/numor_paths.h"
#include "messages/message_boxes.h"
#include "pattern_exports.h"
#include "numor_files.h"
#include "numor_range_dialog.h"
#include "peak_lists.h"
#include "data_file_loader.h"
#include "dialogs.h"
#include "events.h"
#include "kit_types.h"
#include "plot_redraw.h"
#include <utility>
#include "resources.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "preference_file.h"
#include "profile_file_commands.h"
#include "root_handler.h"

namespace vistrell {

namespace {

// Runs the plotter's file, export and indexing dialogs and binds the matching menu commands to
// them. Register_File_Commands is the way in: it installs the start-up readers, registers the
// dialog layouts, then passes the dialog functions as callbacks to the loaders, exports and
// peak-list writers. A dialog function loads its layout by number, shows it, reads the fields and
// unloads it, so a control id must be the same in the layout and in the function that runs it.
// Commands that load data end with Plot_ReMake.
constexpr int Format_Dialog = 104;
// The radio buttons of dialog 104 in the order of the format codes 1..15.
constexpr std::array<int, 15> Format_Buttons{1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                             1010, 1011, 1599, 1601, 1600, 1602, 1603};
// Parallel to Format_Buttons: entry k labels button k, whose format code is k + 1. The "Inst."
// number in a caption is not that code: "GSAS (TOF)  (Inst. 12)" is entry 10, button 1599, code
// 11. Reorder both arrays together.
constexpr std::array<const char*, 15> Format_Captions{"Free Format (Inst. 0)",
                                                      "KB7, KL7 (Inst. 3)",
                                                      "NLS (Inst. 4)",
                                                      "PB5, NewKB7, KL7 (Inst. 5)",
                                                      "KC7, PA5, PC5 (Inst. 6)",
                                                      "Old: KA7 (Inst. 1)",
                                                      "DMC, HRPT PSI (Inst.8)",
                                                      "SOCABIM (Inst. 9)",
                                                      "XYSIGMA (Inst. 10)",
                                                      "GSAS (CW)",
                                                      "GSAS (TOF)  (Inst. 12)",
                                                      "PANALYTICAL (Inst. 13)",
                                                      "Variable Time (Inst. 11)",
                                                      "ISIS (Inst. 14)",
                                                      "CIF - File"};

// The picker returns the whole multiple selection in one string, which the caller has to split.
// The string is emptied first, so names from an earlier call are not offered or returned again.
bool Choose_Data_Files(std::string& names) {
  names.clear();
  kit::WSelectFile(
      "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss;*.sim;*.mdi;*.cif|",
      kit::Multiple_Files + kit::Dir_Change, names, "Select data files to open");
  // Exit value 1 means that a file was chosen; an empty name counts as a cancelled choice as well.
  return kit::Dialog_Info(kit::Exit_Button) == 1 && !names.empty();
}

// The code is read as the proposal and written as the answer. Cancel leaves it unchanged; OK with
// no button set stores 0 and still returns false, so use the code only after a true result.
bool Choose_Format(int& code) {
  kit::WDialogLoad(Format_Dialog);
  // A proposal outside 1..15 gives way to the format in use. That one may be out of range too,
  // hence the clamp in the next step: 0 selects the first button, 1002.
  const int current = code >= 1 && code <= 15 ? code : State().Data_Format_Code;
  kit::WDialogPutRadioButton(Format_Buttons[std::clamp(current, 1, 15) - 1]);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    int selected = 0;
    // A radio group is read through its first button and yields the position of the set button,
    // counted from 1. Because the layout adds the buttons in Format_Buttons order, that position
    // is the format code: button 1601 gives 12 and button 1600 gives 13.
    kit::WDialogGetRadioButton(Format_Buttons[0], selected);
    code = selected;
  }
  kit::WDialogUnload(Format_Dialog);
  return ok && code >= 1 && code <= 15;
}

constexpr int Raw_Dialog = 158;

// Two steps: the file picker, which can be cancelled without effect, then dialog 158 for the
// efficiency correction. That dialog has OK as its one push button, so its exit is not tested, and
// the radio button set when it closes decides.
void Open_Raw_Data_Command() {
  std::string name;
  kit::WSelectFile("Input RawData File (*.pa5,*.pe5,*.pa5o)|*.pa5;*.pe5;*.pa5o|", kit::Dir_Change, name,
                   "Select RawData file to open");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || name.empty()) return;
  kit::WDialogLoad(Raw_Dialog);
  kit::WDialogPutRadioButton(1525);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int selected = 0;
  kit::WDialogGetRadioButton(1525, selected);
  kit::WDialogUnload(Raw_Dialog);
  // Position 1 is button 1525, "Correct for Efficiency", and passes true; button 1526 gives
  // position 2 and passes false.
  Open_Raw_Data_File(name, selected == 1);
  Plot_ReMake();
}

constexpr int XYS_Dialog = 183;
constexpr int Pravik_Dialog = 150;

// Dialog 150: the indexing program's settings; EPS exactly 1 is refused.
bool Pravik_Dialog_Run(Pravik_Settings& p) {
  kit::WDialogLoad(Pravik_Dialog);
  kit::WDialogPutString(1386, p.title);
  kit::WDialogPutInteger(1384, p.lines_used);
  // Indexed by spacing code minus 1. Buttons 1023 and 1022 are swapped on purpose: code 3 is the
  // d-spacing, button 1023, and code 4 is Q, button 1022. The layout adds the buttons in the same
  // order, so that reading the group back gives the same codes.
  static constexpr int spacing[] = {1020, 1021, 1023, 1022};
  kit::WDialogPutRadioButton(spacing[std::clamp(p.spacing, 1, 4) - 1]);
  kit::WDialogFieldState(1020, 0);
  kit::WDialogFieldState(1022, 0);
  for (int k = 0; k < 6; ++k) kit::WDialogPutCheckBox(1360 + k, p.symmetry[k]);
  // Each control id is paired with the setting it edits. The same table serves to fill the fields
  // and to read them back, so a new real setting needs one entry here and one in the layout.
  const std::pair<int, float*> reals[] = {{1366, &p.amax},   {1367, &p.bmax},   {1368, &p.cmax},   {1369, &p.bemin},
                                          {1370, &p.bemax},  {1371, &p.volmin}, {1372, &p.volmax}, {1373, &p.wave},
                                          {1374, &p.poimol}, {1375, &p.dens},   {1376, &p.delden}, {1377, &p.eps},
                                          {1378, &p.fom}};
  for (const auto& [id, v] : reals) kit::WDialogPutReal(id, *v, id == 1377 ? "(F10.4)" : "");
  kit::WDialogPutInteger(1379, p.impurities);
  kit::WDialogPutCheckBox(1380, p.zero_search);
  kit::WDialogPutCheckBox(1381, p.zero_refinement);
  kit::WDialogPutCheckBox(1593, p.pravik06);
  // Shown without waiting for an exit, so the loop below gets the events itself. This lets OK be
  // refused while the dialog stays open with the user's entries.
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    // The dialog's own loop has to repaint the plot when a window is uncovered, since the main
    // loop does not get these events meanwhile.
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    if (type != kit::Push_Button && type != kit::Close_Request) continue;
    // The field calls below name no dialog, so dialog 150 is made the current one before anything
    // is read or unloaded.
    kit::WDialogSelect(Pravik_Dialog);
    if (type == kit::Close_Request || m.Command_Value == kit::Id_Cancel) {
      kit::WDialogUnload(Pravik_Dialog);
      return false;
    }
    if (m.Command_Value != kit::Id_OK) continue;
    kit::WDialogGetString(1386, p.title);
    kit::WDialogGetInteger(1384, p.lines_used);
    // The buttons' positions in the group are the spacing codes; none chosen keeps the code.
    int radio = 0;
    kit::WDialogGetRadioButton(1020, radio);
    if (radio >= 1 && radio <= 4) p.spacing = radio;
    for (int k = 0; k < 6; ++k) kit::WDialogGetCheckBox(1360 + k, p.symmetry[k]);
    for (const auto& [id, v] : reals) kit::WDialogGetReal(id, *v);
    kit::WDialogGetInteger(1379, p.impurities);
    // These three settings are bools while the kit fills an int, so each box goes through a
    // temporary. The symmetry flags above are read in place.
    int box = 0;
    kit::WDialogGetCheckBox(1380, box), p.zero_search = box != 0;
    kit::WDialogGetCheckBox(1381, box), p.zero_refinement = box != 0;
    kit::WDialogGetCheckBox(1593, box), p.pravik06 = box != 0;
    if (p.eps == 1.0f) {
      // After the message the loop goes back to waiting with the dialog still loaded, so the user
      // can correct EPS without typing the other fields again.
      quellix::messages::Show_Error_Box(Eps_One_Message);
      continue;
    }
    kit::WDialogUnload(Pravik_Dialog);
    return true;
  }
}

// The dialog shows the range to four decimals: a field left as shown keeps the profile's own
// end, which the rounded text could put inside the first or the last point.
bool XYS_Settings(float& xmin, float& xmax, float& a, float& b) {
  kit::WDialogLoad(XYS_Dialog);
  const std::pair<int, float*> fields[] = {{1674, &xmin}, {1681, &xmax}, {1685, &a}, {1686, &b}};
  // Holds the text of each field as first displayed, to tell an edited field from an untouched one
  // after OK.
  std::string shown[std::size(fields)];
  for (std::size_t k = 0; k < std::size(fields); ++k) {
    kit::WDialogPutReal(fields[k].first, *fields[k].second, "(f12.4)");
    // The text is read back from the control instead of being formatted here, so the later
    // comparison is between two strings made by the kit and cannot differ through padding or
    // rounding.
    kit::WDialogGetString(fields[k].first, shown[k]);
  }
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    for (std::size_t k = 0; k < std::size(fields); ++k) {
      std::string text;
      kit::WDialogGetString(fields[k].first, text);
      // Only an edited field is converted. An xmin of 10.00004 is shown as 10.0000; if that text
      // is left alone, xmin stays 10.00004 instead of becoming 10.0.
      if (text != shown[k]) kit::WDialogGetReal(fields[k].first, *fields[k].second);
    }
  }
  kit::WDialogUnload(XYS_Dialog);
  return ok;
}

constexpr int Sombrix_Dialog = 164;

// Edits the settings in place and writes to them only after OK. The texts table pairs control ids
// with strings and is used in both directions.
bool Sombrix_Dialog_Run(Sombrix_Settings& o) {
  kit::WDialogLoad(Sombrix_Dialog);
  const std::pair<int, std::string*> texts[] = {{1565, &o.title},     {1566, &o.lattice}, {1567, &o.cell},
                                                {1568, &o.tolerance}, {1569, &o.k_range}, {1570, &o.k_divisions},
                                                {1575, &o.wavelength}};
  for (const auto& [id, t] : texts) kit::WDialogPutString(id, *t);
  // Output codes 1, 2 and 3 are buttons 1571, 1572 and 1573; any other value falls back to "Short
  // Output".
  kit::WDialogPutRadioButton(o.output == 2 ? 1572 : o.output == 3 ? 1573 : 1571);
  kit::WDialogPutCheckBox(1574, o.special_k ? 1 : 0);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    for (const auto& [id, t] : texts) kit::WDialogGetString(id, *t);
    // Returns the position within the group that starts at 1571, so the order of the three radio
    // buttons in Register_Sombrix_Dialog defines the output codes.
    kit::WDialogGetRadioButton(1571, o.output);
    int box = 0;
    kit::WDialogGetCheckBox(1574, box);
    o.special_k = box != 0;
  }
  kit::WDialogUnload(Sombrix_Dialog);
  return ok;
}

void Register_Sombrix_Dialog() {
  using K = kit::Control_Kind;
  auto make = [](int id, K kind, const char* caption) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    return c;
  };
  std::vector<kit::Control> c;
  const std::pair<int, const char*> fields[] = {{1565, "Title"},
                                                {1566, "Lattice Type"},
                                                {1567, "Cell Parameters"},
                                                {1568, "Tolerance (TOF/2theta)"},
                                                {1569, "K range (kxmin,kxmax, ...)"},
                                                {1570, "Number of Points (Na* Nb* Nc*)"},
                                                {1575, "Wavelength (CW) / Dtt1(TOF)"}};
  // Labels take ids 1040 to 1046, one for each of the seven fields, clear of the ids that
  // Sombrix_Dialog_Run reads and writes.
  int label = 1040;
  for (const auto& [id, text] : fields) {
    c.push_back(make(label++, K::Label, text));
    c.push_back(make(id, K::String, ""));
  }
  c.push_back(make(1571, K::Radio, "Short Output"));
  c.push_back(make(1572, K::Radio, "Long Output"));
  c.push_back(make(1573, K::Radio, "No output of intermediate calculations"));
  c.push_back(make(1574, K::Check_Box, "Search only special k-vectors"));
  c.push_back(make(kit::Id_OK, K::Push_Button, "OK"));
  c.push_back(make(kit::Id_Cancel, K::Push_Button, "Cancel"));
  kit::Register_Dialog({Sombrix_Dialog, "Input parameters for Sombrix", c});
}

constexpr int Instrument_Dialog = 180;

// One row of the instrument choice: a type, the group it belongs to and its instruments. The group
// text must match an entry of Instrument_Groups letter for letter, or the row is not listed.
struct Instrument_Type {
  const char* group;
  const char* type;
  std::vector<std::string> names;
};
// Built on the first call and never changed after that, so the dialog can keep pointers to the
// rows. The last row has an empty type and no names, which gives the triple-axis group a blank
// second entry.
const std::vector<Instrument_Type>& Instrument_Types() {
  static const std::vector<Instrument_Type> types{
      {"Diffraction (DIF)", "Powder Diffractometers", {"KA7", "KB7", "KC7", "KD7", "KL7", "KNRS"}},
      {"Diffraction (DIF)",
       "Single-crystal Diffractometers",
       {"KSC7", "KM7", "KE7", "KF7", "KG7", "KJ7", "KSD7", "KSE7", "KSF7"}},
      {"Large Scale Structures (LSS)", "Large-scale structure Diffractometers", {"KLA7", "KH7", "KLB7", "KLC7"}},
      {"Large Scale Structures (LSS)", "Reflectometers", {"KRA7", "KRB7", "KRC7"}},
      {"Time of Flight (TOF / HR)", "Time of Flight Spectrometers", {"KTA7", "KTB7", "KTC7", "KTD7", "KTE7"}},
      {"Time of Flight (TOF / HR)", "High-resolution Spectometers", {"KHA7", "KHB7", "KHC7", "KHD7", "KHE7"}},
      {"Triple Axis (TAS)", "Three-axis Spectrometers", {"KXA7", "KXB7", "KXC7", "KXD7", "KXE7", "KXF7"}},
      {"Triple Axis (TAS)", "", {}}};
  return types;
}
// The order is that of menu 1642: the selected position minus 1 indexes this vector in fill_types.
// The menu call below states the count 4 separately, so change it when a group is added.
const std::vector<std::string> Instrument_Groups{"Diffraction (DIF)", "Large Scale Structures (LSS)",
                                                 "Time of Flight (TOF / HR)", "Triple Axis (TAS)"};

// Dialog 180: the instrument's name (4 characters), blank after Cancel.
std::string Instrument_Dialog_Run() {
  kit::WDialogLoad(Instrument_Dialog);
  std::vector<const Instrument_Type*> shown;
  // Refills the type menu for a group counted from 1. The pointers in shown and the menu entries
  // are added in step, so a menu position finds its row: group 2, type 2 is shown[1], the
  // reflectometers KRA7, KRB7 and KRC7.
  auto fill_types = [&](int group) {
    shown.clear();
    std::vector<std::string> entries;
    for (const Instrument_Type& t : Instrument_Types())
      if (Instrument_Groups[group - 1] == t.group) shown.push_back(&t), entries.push_back(t.type);
    kit::WDialogPutMenu(1643, entries, static_cast<int>(entries.size()), 1);
  };
  auto fill_names = [&](int type) {
    // A position outside the listed types, such as 0 for no selection, gives an empty name menu
    // instead of reading past shown.
    const std::vector<std::string> empty;
    const std::vector<std::string>& names =
        type >= 1 && type <= static_cast<int>(shown.size()) ? shown[type - 1]->names : empty;
    kit::WDialogPutMenu(1644, names, static_cast<int>(names.size()), 1);
  };
  kit::WDialogPutMenu(1642, Instrument_Groups, 4, 1);
  // Types come before names, because fill_names looks up its row in the list that fill_types has
  // just built.
  fill_types(1);
  fill_names(1);
  // The type and name menus depend on the choice above them, so they are refilled by handling
  // field changes while the dialog is open, which a modal call would not allow here.
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  std::string name;
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    kit::WDialogSelect(Instrument_Dialog);
    if (type == kit::Field_Changed) {
      int selected = 0;
      if (m.Command_Value == 1642) {
        kit::WDialogGetMenu(1642, selected);
        // No selection is reported as 0 and would index before the first group, so it is taken as
        // group 1.
        fill_types(std::max(selected, 1));
        // The old type position has no meaning in the new group, so the names restart from its
        // first type.
        fill_names(1);
      } else if (m.Command_Value == 1643) {
        kit::WDialogGetMenu(1643, selected);
        fill_names(selected);
      }
      continue;
    }
    // Leaving here or by Cancel keeps name empty, which callers take as no instrument chosen.
    if (type == kit::Close_Request) break;
    if (type != kit::Push_Button) continue;
    if (m.Command_Value == kit::Id_Cancel) break;
    if (m.Command_Value == kit::Id_OK) {
      int selected = 0;
      kit::WDialogGetMenu(1644, selected, &name);
      // Cuts a longer entry to four characters. An empty name stays empty, so OK with no
      // instrument in the menu has the same result as Cancel.
      name = name.substr(0, 4);
      break;
    }
  }
  kit::WDialogUnload(Instrument_Dialog);
  return name;
}

// The numors the user picks and their instrument (from the directory, or asked); nothing when
// either choice is cancelled.
struct Chosen_Numors {
  // Paths ready to open, with the chosen directory already put in front, all for the one
  // instrument below.
  std::vector<std::string> paths;
  std::string instrument;
};
std::optional<Chosen_Numors> Choose_Numors() {
  quellix::instrument::Set_Default_Data_Directory();
  std::string names;
  kit::WSelectFile("Numor Data File |*.*;*.Z|", kit::Multiple_Files + kit::Dir_Change, names, "Select Numors to open");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || names.empty()) return std::nullopt;
  while (!names.empty() && names.back() == '\0') names.pop_back();
  // The first character of the configured separator is used, with '/' when none is set.
  const char sep = State().Dir_Separator.empty() ? '/' : State().Dir_Separator[0];
  const auto [directory, files] = Split_Chosen_Files(names, sep);
  Chosen_Numors chosen;
  // The separator is put back so that the directory name is closed on both sides, as it would be
  // inside a full path.
  chosen.instrument = Instrument_From_Path(directory + sep);
  // The user is asked only when the directory does not tell the instrument.
  if (chosen.instrument.empty()) chosen.instrument = Instrument_Dialog_Run();
  if (chosen.instrument.empty()) return std::nullopt;
  // With directory "/data/run" and file "012345" the path becomes "/data/run/012345". Without a
  // directory the bare name is kept, since a leading separator would point to the root.
  for (const std::string& f : files) chosen.paths.push_back(directory.empty() ? f : directory + sep + f);
  return chosen;
}

// A cancelled choice returns before anything is loaded, so the current plot stays as it is and is
// not redrawn.
void Open_Numor_File_Command() {
  const std::optional<Chosen_Numors> chosen = Choose_Numors();
  if (!chosen) return;
  Load_Numor_Files(chosen->paths, chosen->instrument, true);
  Plot_ReMake();
}

// "View Header Numor...": the listing goes to a private temporary file, shown in the kit's text
// viewer and deleted afterwards.
void View_Numor_Header_Command() {
  const std::optional<Chosen_Numors> chosen = Choose_Numors();
  if (!chosen) return;
  std::error_code ec;
  // The configured temporary directory comes first, then the system's. The error-code overload
  // does not throw; if it fails the base is empty and the pattern becomes a name relative to the
  // current directory.
  std::filesystem::path base = quellix::instrument::Temp_Directory.empty()
                                   ? std::filesystem::temp_directory_path(ec)
                                   : std::filesystem::path(quellix::instrument::Temp_Directory);
  std::string pattern = (base / "headerinfo_XXXXXX").string();
  // mkstemp creates the file and replaces the six X characters in the string itself, so from here
  // on pattern is the real file name. The descriptor is closed at once because the listing is
  // written by name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    quellix::messages::Show_Error_Box("Unable to create a temporary file for the header listing");
    return;
  }
  ::close(fd);
  // When the listing cannot be written the viewer is skipped, but the temporary file is still
  // removed below.
  if (Write_Numor_Headers(chosen->paths, chosen->instrument, pattern)) {
    kit::Window_Spec spec;
    spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button;
    spec.Width = 600;
    spec.Height = 400;
    spec.Title = "Internal Viewer Window";
    int handle = 0;
    kit::WindowOpenChild(handle, spec);
    // WEditFile takes no window handle, so the new child window has to be the selected one before
    // the call.
    kit::Window_Select(handle);
    // The modal flag keeps the call from returning until the viewer is closed; only then may the
    // window be closed and the file deleted.
    kit::WEditFile(pattern, kit::Edit_Modal + kit::Edit_View_Only);
    kit::WindowCloseChild(handle);
    // Selects window 0 again, so that later drawing does not go to the handle just closed.
    kit::Window_Select(0);
  }
  std::filesystem::remove(pattern, ec);
}

constexpr int Treor_Dialog = 168, Ito_Dialog = 167;

// Control ids count within one dialog only: 1603 is the title here and the CIF radio button in
// dialog 104. The settings are written only after OK.
bool Treor_Dialog_Run(Treor_Settings& t) {
  kit::WDialogLoad(Treor_Dialog);
  kit::WDialogPutString(1603, t.title);
  // Code 1 is theta and code 3 the d-spacing; 2 and any unexpected value select "2Theta angle".
  kit::WDialogPutRadioButton(t.spacing == 1 ? 1604 : t.spacing == 3 ? 1606 : 1605);
  // The display formats repeat those in Register_Treor_Ito_Dialogs; change both together. The
  // order of the rows does not matter, only the pairing of id and setting.
  const std::tuple<int, float*, const char*> reals[] = {{1607, &t.cem, "(F8.4)"},  {1608, &t.vol, "(F10.2)"},
                                                        {1609, &t.mono, "(F6.2)"}, {1611, &t.wave, "(F12.5)"},
                                                        {1610, &t.zero, "(F8.3)"}, {1613, &t.merit, "(F6.1)"}};
  for (const auto& [id, v, f] : reals) kit::WDialogPutReal(id, *v, f);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    kit::WDialogGetString(1603, t.title);
    // The position in the group starting at 1604 is the spacing code, so the layout must keep
    // theta, 2theta, d-spacing in that order.
    kit::WDialogGetRadioButton(1604, t.spacing);
    for (const auto& [id, v, f] : reals) kit::WDialogGetReal(id, *v);
  }
  kit::WDialogUnload(Treor_Dialog);
  return ok;
}

// As with TREOR, Cancel leaves the settings as they were. There is no spacing choice here, only
// the title, the wavelength and the zero shift.
bool Ito_Dialog_Run(Ito_Settings& t) {
  kit::WDialogLoad(Ito_Dialog);
  kit::WDialogPutString(1594, t.title);
  kit::WDialogPutReal(1598, t.wave, "(F12.5)");
  kit::WDialogPutReal(1602, t.zero, "(F8.3)");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  const bool ok = kit::Dialog_Info(kit::Exit_Button) == kit::Id_OK;
  if (ok) {
    kit::WDialogGetString(1594, t.title);
    kit::WDialogGetReal(1598, t.wave);
    kit::WDialogGetReal(1602, t.zero);
  }
  kit::WDialogUnload(Ito_Dialog);
  return ok;
}

// Layouts of dialogs 168 and 167. The labels and group boxes are numbered 1050 to 1063 across
// both, apart from the ids of the input fields.
void Register_Treor_Ito_Dialogs() {
  using K = kit::Control_Kind;
  auto make = [](int id, K kind, const char* caption, const char* format = "") {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    c.Format = format;
    return c;
  };
  kit::Register_Dialog({Treor_Dialog,
                        "Input paramaters for TREOR",
                        {make(1050, K::Label, "Title"),
                         make(1603, K::String, ""),
                         make(1051, K::Group_Box, "Spacing data type"),
                         make(1604, K::Radio, "Theta Bragg (\u00ba)"),
                         make(1605, K::Radio, "2Theta angle (\u00ba)"),
                         make(1606, K::Radio, "d- spacing (A)"),
                         make(1052, K::Group_Box, "Unit cell limits"),
                         make(1053, K::Label, "Cell edge max (A):"),
                         make(1607, K::Real, "", "(F8.4)"),
                         make(1054, K::Label, "Vol_max (A**3):"),
                         make(1608, K::Real, "", "(F10.2)"),
                         make(1055, K::Label, "Beta_max (\u00ba):"),
                         make(1609, K::Real, "", "(F6.2)"),
                         make(1056, K::Group_Box, "Experimental parameters"),
                         make(1057, K::Label, "Wavelength (A):"),
                         make(1611, K::Real, "", "(F12.5)"),
                         make(1058, K::Label, "Zero shift:"),
                         make(1610, K::Real, "", "(F8.3)"),
                         make(1059, K::Group_Box, "Stop condition"),
                         make(1060, K::Label, "F.O.M.:"),
                         make(1613, K::Real, "", "(F6.1)"),
                         make(kit::Id_OK, K::Push_Button, "OK"),
                         make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
  kit::Register_Dialog(
      {Ito_Dialog,
       "Input parameters for ITO",
       {make(1061, K::Label, "Title"), make(1594, K::String, ""), make(1062, K::Label, "Wavelength (A):"),
        make(1598, K::Real, "", "(F12.5)"), make(1063, K::Label, "zero shift:"), make(1602, K::Real, "", "(F8.3)"),
        make(kit::Id_OK, K::Push_Button, "OK"), make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
}

// Does more than its name says: it registers the instrument dialog 180 and the Sombrix, TREOR and
// ITO dialogs before the PRAVIK one.
void Register_Pravik_Dialog() {
  {
    using K = kit::Control_Kind;
    // The size must equal the number of rows in items, because the loop below runs to c.size() and
    // indexes items with the same k.
    std::vector<kit::Control> c(8);
    const std::tuple<int, K, const char*> items[] = {
        {1001, K::Label, "Instrument Group:"}, {1642, K::Option_List, ""},
        {1002, K::Label, "Instrument Type:"},  {1643, K::Option_List, ""},
        {1003, K::Label, "Instrument Name:"},  {1644, K::Option_List, ""},
        {kit::Id_OK, K::Push_Button, "OK"},    {kit::Id_Cancel, K::Push_Button, "Cancel"}};
    for (std::size_t k = 0; k < c.size(); ++k) {
      c[k].Id = std::get<0>(items[k]);
      c[k].Kind = std::get<1>(items[k]);
      c[k].Caption = std::get<2>(items[k]);
    }
    kit::Register_Dialog({Instrument_Dialog, "KVR Instrument", c});
  }
  Register_Sombrix_Dialog();
  Register_Treor_Ito_Dialogs();
  using K = kit::Control_Kind;
  auto make = [](int id, K kind, const char* caption) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    // The limits are for the one spinner in this layout, the number of lines used, which is
    // thereby kept within 1 to 300.
    if (kind == K::Integer_Spinner) c.Min = 1, c.Max = 300;
    return c;
  };
  // The radio buttons go in as 1020, 1021, 1023, 1022, not in the order of their ids. Their
  // positions are the spacing codes that Pravik_Dialog_Run reads, so sorting them would swap
  // d-spacing and Q.
  std::vector<kit::Control> c = {make(1001, K::Label, "Title"),
                                 make(1386, K::String, ""),
                                 make(1002, K::Label, "# of lines used"),
                                 make(1384, K::Integer_Spinner, ""),
                                 make(1003, K::Group_Box, "Spacing Data:"),
                                 make(1020, K::Radio, "Theta Bragg"),
                                 make(1021, K::Radio, "2-theta angle"),
                                 make(1023, K::Radio, "d-spacing"),
                                 make(1022, K::Radio, "Q specified"),
                                 make(1004, K::Group_Box, "Tested Crystal Symmetry:")};
  const char* systems[] = {"Cubic", "Tetragonal", "Hexagonal", "Orthorhombic", "Monoclinic", "Triclinic"};
  // Box 1360 + k belongs to symmetry[k], from cubic at 0 to triclinic at 5. The ids end at 1365,
  // just below the first real field, 1366.
  for (int k = 0; k < 6; ++k) c.push_back(make(1360 + k, K::Check_Box, systems[k]));
  c.push_back(make(1005, K::Group_Box, "Unit Cell Limits"));
  const std::pair<int, const char*> reals[] = {{1366, "Amax (A)"},
                                               {1367, "Bmax (A)"},
                                               {1368, "Cmax (A)"},
                                               {1369, "BEmin (o)"},
                                               {1370, "BEmax (o)"},
                                               {1371, "VOLmin (A3)"},
                                               {1372, "VOLmax (A3)"},
                                               {1373, "Wavelength (A)"},
                                               {1374, "Mol. weight (g)"},
                                               {1375, "Density (g/cm3)"},
                                               {1376, "Density error"},
                                               {1377, "Data absolute error (EPS)"},
                                               {1378, "Lower figure of merit (FOM)"}};
  // The labels are numbered after the impurity label: 1020 to 1023 are the spacing buttons.
  int label = 1031;
  for (const auto& [id, text] : reals) {
    // A group box is put in just before the first field of its section, so the order of the rows
    // in reals also decides which section a field comes under.
    if (id == 1373) c.push_back(make(1006, K::Group_Box, "Experimental parameters"));
    if (id == 1377) c.push_back(make(1007, K::Group_Box, "Pravik 04 parameters"));
    c.push_back(make(label++, K::Label, text));
    kit::Control f = make(id, K::Real, "");
    // The wavelength is shown to a millionth of an angstrom, so that OK keeps what it was given.
    f.Format = id == 1377 ? "(F10.4)" : id == 1373 ? "(F10.6)" : "(F10.3)";
    c.push_back(f);
  }
  c.push_back(make(1030, K::Label, "# Max. impurity lines (eg. 3 or -3)"));
  c.push_back(make(1379, K::Integer, ""));
  c.push_back(make(1380, K::Check_Box, "A priori search of zero shift"));
  c.push_back(make(1381, K::Check_Box, "Zero shift refinement"));
  c.push_back(make(1593, K::Check_Box, "PraVIK06 option"));
  c.push_back(make(kit::Id_OK, K::Push_Button, "OK"));
  c.push_back(make(kit::Id_Cancel, K::Push_Button, "Cancel"));
  kit::Register_Dialog({Pravik_Dialog, "Input parameters for PRAVIK", c});
}

// Registers all the dialogs of this group, first those of Register_Pravik_Dialog, then dialogs
// 183, 158 and 104.
void Register_Format_Dialog() {
  Register_Pravik_Dialog();
  {
    auto make = [](int id, kit::Control_Kind kind, const char* caption) {
      kit::Control c;
      c.Id = id;
      c.Kind = kind;
      c.Caption = caption;
      // The same format that XYS_Settings uses to fill the four fields.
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
    // Button 1525 must stay first: Open_Raw_Data_Command takes position 1 of the group as the wish
    // to correct for efficiency.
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
  // Adding the buttons in array order makes the position in the group equal to the format code, on
  // which Choose_Format relies.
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

// Gives code outside the unnamed namespace access to the instrument dialog; the result is empty
// when the user cancels.
std::string Select_Instrument_Dialog() { return Instrument_Dialog_Run(); }

// Fills only the hooks that are still empty, so a repeated call replaces nothing.
void Install_File_Hooks() {
  if (!Start_Up().load_data_file) Start_Up().load_data_file = [](const std::string& file) { Load_Data_File(file); };
  // A start-up whose readers were given already (a test) keeps them.
  if (!Start_Up().open_prf_file) Start_Up().open_prf_file = [](const std::string& file) { Open_Prf_File(file); };
  if (!Start_Up().read_preferences) Start_Up().read_preferences = Read_Preferences_File;
}

void Register_File_Commands() {
  Install_File_Hooks();
  Register_Format_Dialog();
  // From here on the loaders ask the user through these callbacks and need no knowledge of the
  // kit's dialogs.
  Data_Dialogs().choose_files = Choose_Data_Files;
  Data_Dialogs().choose_format = Choose_Format;
  Register_Root_Command(cmd::Open_Raw_Data_File, Open_Raw_Data_Command);
  Register_Root_Command(cmd::Open_Numor_File, Open_Numor_File_Command);
  Register_Root_Command(cmd::View_Numor_Header, View_Numor_Header_Command);
  Register_Numor_Range_Commands();
  Recent_Loaders().load_buffer_file = [](const std::string& file) { Load_Buffer_File(file); };
  Buffer_Dialogs().choose_save = [](std::string& name) {
    name.clear();
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Save_Dialog + kit::Dir_Change, name,
                     "Save Buffer Data File");
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Buffer_Dialogs().choose_load = [](std::string& name) {
    name.clear();
    kit::WSelectFile("Buffer Data File (*.buf)|*.buf|", kit::Dir_Change, name, "Load Buffer Data File");
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Register_Root_Command(cmd::Save_Buffer_File, [] { Save_Buffer_File(); });
  // Unlike the two buffer choosers above, this one does not empty the name, so a name set by the
  // caller reaches the picker as its starting value.
  Exports().choose_save = [](std::string_view filter, std::string_view title, std::string& name) {
    kit::WSelectFile(filter, kit::Save_Dialog, name, title);
    return kit::Dialog_Info(kit::Exit_Button) == 1 && !name.empty();
  };
  Exports().xys_settings = XYS_Settings;
  Peak_Dialogs().pravik = Pravik_Dialog_Run;
  Peak_Dialogs().sombrix = Sombrix_Dialog_Run;
  Peak_Dialogs().treor = Treor_Dialog_Run;
  Peak_Dialogs().ito = Ito_Dialog_Run;
  // Copies the callback as it is now, so this line has to come after Exports().choose_save is set.
  // A later change to that one does not carry over.
  Peak_Dialogs().choose_save = Exports().choose_save;
  // A writer installed earlier is kept.
  if (!Root_Ops().write_indexing_peak_list)
    Root_Ops().write_indexing_peak_list = [](const std::string& format, std::string& file, std::string& message) {
      // Starts as true, so a writer that returns without setting the flag counts as failed. The
      // hook reports the opposite sense, true for success.
      bool failed = true;
      Write_Indexing_Peak_List(format, failed, message, &file);
      return !failed;
    };
  Register_Root_Command(cmd::Export_Free_Format, [] { Export_Free_Format_Pattern(); });
  Register_Root_Command(cmd::Export_XYS, [] { Export_XYS_Pattern(); });
  Register_Root_Command(cmd::Save_Background, [] {
    bool failed = false;
    std::string message;
    Save_Background_Points(failed, message);
    // A cancelled save also comes back as a failure, told apart only by the message text
    // "Cancelled". No box is shown for it; changing that text in the writer would bring one up.
    if (failed && message != "Cancelled") quellix::messages::Show_Error_Box(message);
  });
  Register_Root_Command(cmd::Open_Buffer_File, [] {
    Load_Buffer_File("");
    Plot_ReMake();
  });
  Recent_File_Loaders& loaders = Recent_Loaders();
  loaders.update_recent_files = Update_Recent_Files;
  // Looks up the start-up hook at the time of the call, so a reader installed after this
  // registration is used as well. Without one the call does nothing.
  loaders.load_data_file = [](const std::string& file) {
    if (Start_Up().load_data_file) Start_Up().load_data_file(file);
  };
  // The commands are indexed from 0 but the recent files from 1: items[0], Recent_File_1, opens
  // State().Recent_Files[1].
  static constexpr std::array<int, 5> items{cmd::Recent_File_1, cmd::Recent_File_2, cmd::Recent_File_3,
                                            cmd::Recent_File_4, cmd::Recent_File_5};
  for (int k = 1; k <= 5; ++k)
    Register_Root_Command(items[k - 1], [k] {
      // Taken as a copy, so that a change to the recent-file list during loading cannot alter the
      // name being opened.
      const std::string entry = State().Recent_Files[k];
      Open_Recent_File(entry);
      Plot_ReMake();
    });
}

}  // namespace vistrell
