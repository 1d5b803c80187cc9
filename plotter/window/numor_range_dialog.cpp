// Dialog 182 and the command that loads a numor range.
#include "numor_range_dialog.h"

#include <string>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "instrument/numor_paths.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "numor_files.h"
#include "numor_range.h"
#include "plot_redraw.h"
#include "plot_view.h"
#include "plotter_main.h"
#include "resources.h"
#include "root_handler.h"

namespace vistrell {

namespace {

// Builds dialog 182 from a table of controls, runs it in its own event loop and turns its fields
// into a numor range to load. Open_Instrument_Numors asks Select_Instrument_Numors for the choices
// and passes them to Load_Numor_Range, unless the instrument comes back blank or only the
// instruction file was wanted. On OK, Accept_Numor_Range reads the fields into the caller's
// variables and, when asked, writes the Ombrel instruction file. The control numbers tie the
// table, the initial values and the reads together, so a number changed in one place must be
// changed in all of them.
const std::vector<std::string> Powder_Instruments{"KB7", "KL7", "KC7", "KD7", "KA7", "KNRS"};

void Register_Numor_Range_Dialog() {
  using K = kit::Control_Kind;
  // Fills the members that all controls share; limits, formats and list entries are added by hand
  // before the control is stored. new_group is set on the first radio button of each group (1663,
  // 1669, 1673), the number by which the group is later read.
  auto make = [](int id, K kind, const char* caption, bool new_group = false) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = caption;
    c.New_Group = new_group;
    return c;
  };
  std::vector<kit::Control> c;
  kit::Control list = make(1664, K::Option_List, "Instrument Name:");
  list.Entries = Powder_Instruments;
  c.push_back(list);
  c.push_back(make(1659, K::String, "Data Directory"));
  c.push_back(make(1660, K::Push_Button, ".Browse..."));
  kit::Control first = make(1661, K::Integer, "Initial Numor");
  // The upper limit equals the 999999 that stands for "no first numor" elsewhere here, so that
  // value still fits the field.
  first.Min = 0, first.Max = 999999;
  c.push_back(first);
  kit::Control last = make(1662, K::Integer, "Final Numor");
  last.Min = 0, last.Max = 999999;
  c.push_back(last);
  // The buttons of a group need not have consecutive numbers: 1663 is followed by 1021, and their
  // order in the table decides which is button 1 and which is button 2.
  c.push_back(make(1663, K::Radio, "Un-Compressed", true));
  c.push_back(make(1021, K::Radio, "Compressed"));
  c.push_back(make(1680, K::Check_Box, "Save only the Ombrel file"));
  c.push_back(make(1667, K::Check_Box, "Save file to run Ombrel       File Name:"));
  c.push_back(make(1670, K::String, ""));
  c.push_back(make(1679, K::String, "Directory for saving input file for Ombrel and data files"));
  c.push_back(make(1678, K::Push_Button, ".Browse.."));
  kit::Control monitor = make(1668, K::Real, "Monitor for normalization in Ombrel");
  monitor.Format = "(F14.2)", monitor.Min = 0, monitor.Max = 1.0e12;
  c.push_back(monitor);
  c.push_back(make(1696, K::Group_Box, "Format of the data files"));
  c.push_back(make(1669, K::Radio, "X,Y, Sigma", true));
  c.push_back(make(1023, K::Radio, "Inst=5 Format"));
  c.push_back(make(1675, K::Check_Box, "Prepend a CodeFile to names     Codefile:"));
  c.push_back(make(1676, K::String, ""));
  c.push_back(make(1677, K::Check_Box, "Append the Temperature (in 0.01K) to the name of the files"));
  // The position of the chosen button, 1 to 4, is what the request receives as its grouping, so
  // adding or moving a button here changes the meaning of that number.
  c.push_back(make(1673, K::Radio, "Save each Numor independently", true));
  c.push_back(make(1682, K::Radio, "Add blocks of N Numors"));
  c.push_back(make(1683, K::Radio, "Add Numors into a single file"));
  c.push_back(make(1684, K::Radio, "Adds Numors with temperatures within a range of +/- dT"));
  kit::Control block = make(1671, K::Integer_Spinner, "Number of numors in each block to be added:");
  block.Min = 0, block.Max = 99999;
  c.push_back(block);
  kit::Control interval = make(1672, K::Real, "Temperature interval to add numors (in K)");
  interval.Format = "(F8.3)", interval.Min = 0, interval.Max = 10000;
  c.push_back(interval);
  c.push_back(make(kit::Id_OK, K::Push_Button, "OK"));
  c.push_back(make(kit::Id_Cancel, K::Push_Button, "Cancel"));
  kit::Register_Dialog({Numor_Range_Dialog, "KVR 2-axes Diffractometer and Numors", c});
}

// The dialog's "OK": reads the choices, writes the instruction file when asked. False when the
// range is inverted (its box shown).
bool Accept_Numor_Range(std::string& instrument, std::string& directory, int& first, int& last, bool& compressed,
                        bool& only_instruction_file) {
  int selected = 0;
  kit::WDialogGetMenu(1664, selected, &instrument);
  // Cuts the list text to at most four characters, the length of the longest entry: "KNRS" stays
  // whole and "KB7" is unharmed, as substr accepts a shorter or empty string.
  instrument = instrument.substr(0, 4);
  kit::WDialogGetString(1659, directory);
  kit::WDialogGetInteger(1661, first);
  kit::WDialogGetInteger(1662, last);
  // A range of a single numor, with first equal to last, is accepted.
  if (last < first) {
    quellix::messages::Show_Info_Box("No Numors for allocating are present!!!");
    return false;
  }
  int radio = 0;
  kit::WDialogGetRadioButton(1663, radio);
  // The group answers with the position of the pressed button: 1 for 1663, 2 for 1021.
  compressed = radio == 2;
  int box = 0;
  kit::WDialogGetCheckBox(1680, box);
  only_instruction_file = box != 0;
  int write_file = 0;
  kit::WDialogGetCheckBox(1667, write_file);
  // Wanting only the instruction file implies writing it, so the second box is ticked too, both in
  // the variable and on the screen. The comma makes both actions depend on the if.
  if (only_instruction_file) write_file = 1, kit::WDialogPutCheckBox(1667, 1);
  // The caller's six results are complete at this point; the remaining fields matter to the
  // instruction file alone.
  if (write_file == 0) return true;
  Ombrel_Request r;
  r.instrument = instrument;
  r.directory = directory;
  r.first = first;
  r.last = last;
  kit::WDialogGetReal(1668, r.monitor);
  kit::WDialogGetRadioButton(1669, r.format);
  // box is reused for several check boxes, so each answer must be turned into its bool before the
  // next read replaces it.
  kit::WDialogGetCheckBox(1675, box);
  r.code_file = box != 0;
  kit::WDialogGetString(1676, r.code_text);
  kit::WDialogGetCheckBox(1677, box);
  r.temperature_label = box != 0;
  kit::WDialogGetRadioButton(1673, r.grouping);
  kit::WDialogGetInteger(1671, r.block);
  kit::WDialogGetReal(1672, r.interval);
  std::string name, folder;
  kit::WDialogGetString(1670, name);
  kit::WDialogGetString(1679, folder);
  // Built once, so that the message after a successful write shows the same text that went into
  // the file.
  const std::string line = Ombrel_Command_Line(r);
  std::string message;
  // A failed write is reported but still gives true, as false is kept for an inverted range.
  if (!Write_Ombrel_File(Ombrel_File_Path(folder, name), line, message)) {
    quellix::messages::Show_Error_Box(message);
    return true;
  }
  quellix::messages::Show_Info_Box(Ombrel_File_Message(name, folder, line));
  return true;
}

}  // namespace

// Gives the results their "nothing chosen" values before the dialog opens, so leaving by Cancel or
// by closing the window returns a blank instrument, which the caller tests. The input fields are
// reset at each opening, so no entry carries over from the previous use.
void Select_Instrument_Numors(std::string& instrument, std::string& directory, int& first, int& last, bool& compressed,
                              bool& only_instruction_file) {
  instrument.clear();
  directory.clear();
  first = 999999;
  last = 0;
  compressed = false;
  only_instruction_file = false;
  kit::WDialogLoad(Numor_Range_Dialog);
  kit::WDialogPutOption(1664, 1);
  kit::WDialogPutString(1659, "");
  kit::WDialogPutInteger(1661, 0);
  kit::WDialogPutInteger(1662, 0);
  kit::WDialogPutRadioButton(1663);
  kit::WDialogPutCheckBox(1680, 0);
  kit::WDialogPutCheckBox(1667, 0);
  kit::WDialogPutString(1670, "ombrel.inp");
  kit::WDialogPutString(1679, "");
  kit::WDialogPutReal(1668, 10000.0, "(F14.2)");
  kit::WDialogPutRadioButton(1669);
  kit::WDialogPutCheckBox(1675, 0);
  kit::WDialogPutString(1676, "");
  kit::WDialogPutCheckBox(1677, 0);
  kit::WDialogPutRadioButton(1673);
  kit::WDialogPutInteger(1671, 0);
  kit::WDialogPutReal(1672, 0.5, "(F8.3)");
  // Showing the dialog does not wait for an answer; the loop below collects its messages until one
  // of them ends it.
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    // While this loop runs it takes the window's messages itself, so it also has to repaint the
    // plot when a part of it is uncovered.
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    // The field calls name a control but no dialog, so dialog 182 must be the selected one before
    // they run.
    kit::WDialogSelect(Numor_Range_Dialog);
    if (type == kit::Close_Request) break;
    if (type != kit::Push_Button) continue;
    if (m.Command_Value == kit::Id_Cancel) break;
    if (m.Command_Value == 1660) {
      std::string folder;
      kit::WDialogGetString(1659, folder);
      kit::WSelectDir(kit::Dir_Change, folder, "Select Data Directory");
      // When the chooser is left without a choice, the folder and the numor fields keep their
      // contents and the loop goes on waiting.
      if (kit::Dialog_Info(kit::Exit_Button) != 1) continue;
      kit::WDialogPutString(1659, folder);
      // Starts from an inverted range: if the scan of the folder changes neither value, the fields
      // show 999999 and 0, which Accept_Numor_Range reports as holding no numors.
      int low = 999999, high = 0;
      Numor_Range_Of_Folder(folder, low, high);
      kit::WDialogPutInteger(1661, low);
      kit::WDialogPutInteger(1662, high);
    } else if (m.Command_Value == 1678) {
      std::string folder;
      kit::WDialogGetString(1679, folder);
      kit::WSelectDir(kit::Dir_Change, folder, "Select Directory to store dat files and Ombrel input file");
      if (kit::Dialog_Info(kit::Exit_Button) != 1) continue;
      kit::WDialogPutString(1679, folder);
    } else if (m.Command_Value == kit::Id_OK) {
      Accept_Numor_Range(instrument, directory, first, last, compressed, only_instruction_file);
      break;
    }
  }
  kit::WDialogUnload(Numor_Range_Dialog);
}

void Open_Instrument_Numors() {
  quellix::instrument::Set_Default_Data_Directory();
  std::string instrument, directory;
  int first = 999999, last = 0;
  bool compressed = false, only_file = false;
  Select_Instrument_Numors(instrument, directory, first, last, compressed, only_file);
  // An empty string counts as blank too, since the search then finds nothing either.
  auto blank = [](const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; };
  // With only the instruction file wanted, the dialog's OK has already dealt with it and the
  // loaded profiles stay as they are.
  if (blank(instrument) || only_file) return;
  Load_Numor_Range(directory, instrument, first, last, compressed);
}

void Register_Numor_Range_Commands() {
  Register_Numor_Range_Dialog();
  // The plot is rebuilt after each run of the command, also when the dialog was cancelled.
  Register_Root_Command(cmd::Open_Instrument_Numors, [] {
    Open_Instrument_Numors();
    Plot_ReMake();
  });
}

}  // namespace vistrell
