// The input dialog: the pages show the Fourier input and read it back with their checks.
#include "input_dialog.h"

#include <algorithm>
#include <cctype>

#include "choosers.h"
#include "dialogs.h"
#include "events.h"
#include "grids.h"
#include "kit_types.h"
#include "lunmaris_state.h"
#include "resources.h"
#include "sgtables/space_group_info.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace lunmaris::window {

namespace {

using kit::Control;
using kit::Control_Kind;

int Last_Control = 0;  // the control of the field-changed event a modify answers

Control Make(int id, Control_Kind kind, const char* caption = "") { return {id, kind, caption}; }
Control Real(int id, const char* caption, double lo, double hi, const char* format) {
  Control c = Make(id, Control_Kind::Real, caption);
  c.Min = lo, c.Max = hi, c.Format = format;
  return c;
}
Control Spin(int id, const char* caption, int lo, int hi) {
  Control c = Make(id, Control_Kind::Integer_Spinner, caption);
  c.Min = lo, c.Max = hi;
  return c;
}
Control Radio(int id, const char* caption, bool first = false) {
  Control c = Make(id, Control_Kind::Radio, caption);
  c.New_Group = first;
  return c;
}

// Reduces an action word to its first letter in lower case, so "write", "Write" and "w" reach the
// same case. An empty word gives a blank, which falls to the default branch of the handlers. The
// cast to unsigned char is needed because tolower is undefined for negative values other than EOF.
char Action(std::string_view action) {
  return action.empty() ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(action[0])));
}

// Reports a problem but does not leave the calling handler. The flag it raises is what
// Edit_Fourier_Input tests after each page's "read" to decide whether OK may close the dialog.
void Fail(const char* message) {
  Show_Error(message);
  State.Error_Flag = true;
}

void Enable(std::initializer_list<int> fields, bool on) {
  for (int f : fields) kit::WDialogFieldState(f, on ? kit::Enabled : kit::Disabled);
}

// Reads a real field written with the format: a field that still shows the text written for the
// record's value keeps that value whole, so that an OK without an edit never rounds the input to
// the digits shown (a reflection limit rounded inwards would leave reflections out).
void Get_Real(int field, float& value, std::string_view format) {
  std::string text;
  kit::WDialogGetString(field, text);
  const std::string shown = quellix::system::Write_Format(format, static_cast<double>(value));
  // Both texts are trimmed because the format pads to its full width. With (f8.4) a value of
  // 1.23456 is shown as 1.2346; if the field still says 1.2346 the record keeps 1.23456, and only
  // a different text is read as a new number.
  if (quellix::strings::Trim_Blanks(text) == quellix::strings::Trim_Blanks(shown)) return;
  kit::WDialogGetReal(field, value);
}

}  // namespace

// The ids given here are repeated as plain numbers in the page handlers below, so an id changed in
// one place must be changed in the other. The order of the tab pages is also the order of the
// handler table in Edit_Fourier_Input.
void Register_Input_Dialog() {
  Control tabs = Make(Input_Tabs, Control_Kind::Tab);
  tabs.Pages = {Page_Data, Page_Cell_Id, Page_Group, Page_Synthesis, Page_Atom_List, Page_Refl, Page_Peak, Page_Output};
  kit::Register_Dialog(
      {Input_Dialog,
       "Input Data",
       {Make(0, Control_Kind::Group_Box, "Title"), Make(Title_Field, Control_Kind::String, "Title"), tabs,
        Make(kit::Id_OK, Control_Kind::Push_Button, "OK"), Make(kit::Id_Cancel, Control_Kind::Push_Button, "Cancel")}});
  kit::Register_Dialog(
      {Page_Data,
       "Data Files",
       {Make(1028, Control_Kind::String, "Codefile:"), Make(1063, Control_Kind::Check_Box, "Binary file"),
        Make(1078, Control_Kind::String, "Work Directory:"), Make(1082, Control_Kind::Push_Button, "Change..."),
        Make(1049, Control_Kind::String, "Output file:")}});
  kit::Register_Dialog({Page_Cell_Id,
                        "Cell Parameters",
                        {Real(1008, "a:", 0, 200, "(f8.4)"), Real(1009, "b:", 0, 200, "(f8.4)"),
                         Real(1010, "c:", 0, 200, "(f8.4)"), Real(1011, "alpha:", 0, 150, "(f8.3)"),
                         Real(1012, "beta:", 0, 150, "(f8.3)"), Real(1013, "gamma:", 0, 150, "(f8.3)")}});
  // Both symbol lists are filled in table order, so option n of either list is entry n - 1 of the
  // table. Page_Space_Group relies on this to go from a menu choice to a table entry and to keep
  // the two lists in step.
  quellix::sgtables::Load_Space_Group_Info_Table();
  Control hm = Make(1017, Control_Kind::Option_List), hall = Make(1018, Control_Kind::Option_List);
  for (const auto& e : quellix::sgtables::Space_Group_Info_Table) {
    hm.Entries.push_back(std::string(quellix::strings::Trim_Right(e.HM_Symbol)));
    hall.Entries.push_back(std::string(quellix::strings::Trim_Right(e.Hall_Symbol)));
  }
  // The lists hold their own copies of the symbols, so the table can go now; Page_Space_Group
  // loads it again when it needs it.
  quellix::sgtables::Remove_Space_Group_Info_Table();
  kit::Register_Dialog({Page_Group,
                        "Space Group",
                        {Radio(1021, "Number on International Tables:", true), Spin(1020, "", 0, 230),
                         Radio(1022, "Hermann-Mauguin Symbol:"), hm, Radio(1023, "Hall Symbol:"), hall}});
  // The position in this list, counted from 1, is the number Page_Fourier stores in
  // Synthesis_Kind, so reordering the entries would change the meaning of stored inputs.
  Control kinds = Make(1016, Control_Kind::Option_List, "Fourier Synthesis");
  kinds.Entries = {"Fobs Synthesis", "Fcal Synthesis", "(Fo-Fc) Difference",
                   "Fobs Patterson", "Fcal Patterson", "A,B User defined"};
  kit::Register_Dialog(
      {Page_Synthesis,
       "Fourier Calculations",
       {kinds, Real(1014, "F000:", -1e30, 1e30, "(f10.4)"), Real(1015, "Scale:", -1e30, 1e30, "(f10.4)"),
        Make(0, Control_Kind::Group_Box, "Grid Dimensions"), Radio(1019, "Automatic", true),
        Radio(1024, "User defined"), Spin(1025, "Nx:", 0, 1000), Spin(1026, "Ny:", 0, 1000),
        Spin(1027, "Nz:", 0, 1000)}});
  Control grid = Make(1007, Control_Kind::Grid);
  // The label is grid column 1 and the five reals follow as columns 2 to 6, which is why
  // Page_Atoms adds 2 to its value index.
  grid.Columns = {{"Label", kit::Cell_Kind::String, 60, {}, "", 0, 100, false}};
  for (const char* h : {"x/a", "y/b", "z/c", "Occ", "B"})
    grid.Columns.push_back({h, kit::Cell_Kind::Real, 70, {}, "(f8.4)", 0, 100, false});
  grid.Rows = 5;
  kit::Register_Dialog({Page_Atom_List,
                        "Atoms List",
                        {Radio(1003, "Not using atoms", true), Radio(1004, "Atoms in a file"),
                         Make(1006, Control_Kind::String), Make(1271, Control_Kind::Push_Button, "Browse"),
                         Radio(1005, "Atoms list"), Spin(1268, "Number of Atoms:", 0, 800), grid}});
  std::vector<Control> refl = {Make(1050, Control_Kind::String, "Reflection file:"),
                               Make(1271, Control_Kind::Push_Button, "Browse"),
                               Make(0, Control_Kind::Group_Box, "Column Sort")};
  // The ids are not in numeric order. Page_Reflections repeats the same sequence, and the index
  // ties each spinner to Column_Pos: 1131, the "Ph" column, is at index 6 and so goes with
  // Column_Pos[6].
  const int columns[9] = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
  const char* names[9] = {"h", "k", "l", "Fo", "Fc", "SFo", "Ph", "A", "B"};
  for (int i = 0; i < 9; ++i) refl.push_back(Spin(columns[i], names[i], 0, 10));
  refl.push_back(Make(0, Control_Kind::Group_Box, "Limits"));
  for (auto [id, caption] : {std::pair{1077, "S min:"}, {1149, "S max:"}, {1150, "Sigma:"}})
    refl.push_back(Real(id, caption, -1e30, 1e30, "(f8.4)"));
  kit::Register_Dialog({Page_Refl, "Reflections", refl});
  Control count = Spin(1030, "Numer of peaks to found:", 0, 100000);
  Control pks = Make(1123, Control_Kind::String, "Peaks File:");
  kit::Register_Dialog(
      {Page_Peak, "Search Peaks", {Make(1031, Control_Kind::Check_Box, "Active search procedure"), count, pks}});
  kit::Register_Dialog(
      {Page_Output,
       "Output Information",
       {Make(1064, Control_Kind::Check_Box, "List atoms on Unit cell"),
        Make(1118, Control_Kind::Check_Box, "Geometric Calculations"),
        Make(0, Control_Kind::Label, "For interatomic distances  :"), Real(1119, "d min (A) :", 0, 1e30, "(f8.3)"),
        Real(1122, "d max (A):", 0, 1e30, "(f8.3)"), Make(0, Control_Kind::Label, "For interatomic angles  :"),
        Real(1126, "d max (A) :", 0, 1e30, "(f8.3)")}});
}

// Like the other page handlers, it selects its own page before touching any field and then acts on
// the first letter of the action: i sets up an empty page, w shows the current input, r stores the
// fields and b runs the chooser behind a button. Letters without a case do nothing.
void Page_Data_Files(std::string_view action) {
  kit::WDialogSelect(Page_Data);
  switch (Action(action)) {
    case 'i':
      for (int f : {1028, 1078, 1049}) kit::WDialogPutString(f, "");
      kit::WDialogPutCheckBox(1063, 0);
      break;
    case 'w':
      kit::WDialogPutString(1028, State.Code_Name);
      kit::WDialogPutCheckBox(1063, Input.Binary_Output ? 1 : 0);
      kit::WDialogPutString(1078, State.Work_Dir);
      kit::WDialogPutString(1049, State.Output_File);
      break;
    case 'r': {
      int box = 0;
      kit::WDialogGetString(1028, State.Code_Name);
      kit::WDialogGetString(1078, State.Work_Dir);
      kit::WDialogGetCheckBox(1063, box);
      kit::WDialogGetString(1049, State.Output_File);
      // Trimming comes before the check, so that a name made only of blanks counts as missing.
      State.Code_Name = std::string(quellix::strings::Trim_Blanks(State.Code_Name));
      Input.Binary_Output = box != 0;
      if (kit::Field_Error() != 0 || State.Code_Name.empty()) Fail("Some fields are undefined on Data File Dialog");
      break;
    }
    case 'b': {
      std::string dir = State.Work_Dir;
      kit::WSelectDir(0, dir, "Working Directory");
      // The page is selected again because the chooser may have made another dialog the current
      // one. The chosen directory goes only into the field; State.Work_Dir follows when the page
      // is read on OK.
      kit::WDialogSelect(Page_Data);
      if (kit::Dialog_Info(kit::Exit_Button) == 1) kit::WDialogPutString(1078, dir);
      break;
    }
    default: break;
  }
}

void Page_Cell(std::string_view action) {
  kit::WDialogSelect(Page_Cell_Id);
  auto& cell = Input.Inp_Cell;
  const int fields[6] = {1008, 1009, 1010, 1011, 1012, 1013};
  switch (Action(action)) {
    case 'i':
      for (int f : fields) kit::WDialogPutString(f, "");
      break;
    case 'w':
      // Indices 0 to 2 are the lengths and 3 to 5 the angles, so i = 4 writes Angles[1] into field
      // 1012, beta, with three decimals instead of four.
      for (int i = 0; i < 6; ++i)
        kit::WDialogPutReal(fields[i], i < 3 ? cell.Lengths[i] : cell.Angles[i - 3], i < 3 ? "(f8.4)" : "(f8.3)");
      break;
    case 'r': {
      // The working copy starts from the stored cell because Get_Real compares each field with the
      // value it was written from.
      std::array<float, 6> v{cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                             cell.Angles[0],  cell.Angles[1],  cell.Angles[2]};
      for (int i = 0; i < 6; ++i) Get_Real(fields[i], v[i], i < 3 ? "(f8.4)" : "(f8.3)");
      // Returning here leaves Inp_Cell as it was, since the cell is replaced only at the end of
      // this case.
      if (kit::Field_Error() != 0) return Fail("Some fields are undefined on Cell parameters");
      quellix::metrics::Cell_Type made;
      // The error state is cleared before the call so that the test below sees only this cell's
      // outcome, and cleared again afterwards so that it does not reach later users of the metrics
      // code.
      quellix::metrics::Reset_Metrics_Error();
      quellix::metrics::Set_Cell_From_Parameters({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, made);
      if (quellix::metrics::Metrics_Error_State.Flag) {
        // Parameters that cannot form a cell are not refused on this page: the six numbers are
        // kept as typed in a fresh record whose other members have their defaults.
        made = {};
        made.Lengths = {v[0], v[1], v[2]};
        made.Angles = {v[3], v[4], v[5]};
      }
      quellix::metrics::Reset_Metrics_Error();
      cell = made;
      break;
    }
    default: break;
  }
}

void Page_Space_Group(std::string_view action) {
  namespace sg = quellix::sgtables;
  kit::WDialogSelect(Page_Group);
  // The "read" action below removes the table, and the dialog stays open if a later page then
  // fails, so each call loads it again when it is empty.
  if (sg::Space_Group_Info_Table.empty()) sg::Load_Space_Group_Info_Table();
  const auto& table = sg::Space_Group_Info_Table;
  // Returns the option number, counted from 1, of the first table entry with this group number, or
  // 0 when there is none. When several entries share a number, the earliest one stands for the
  // group.
  auto first_of_group = [](int number) {
    const auto& groups = sg::Space_Group_Info_Table;
    for (std::size_t i = 0; i < groups.size(); ++i)
      if (groups[i].Group_Number == number) return static_cast<int>(i) + 1;
    return 0;
  };
  switch (Action(action)) {
    case 'i':
      kit::WDialogPutRadioButton(1021);
      kit::WDialogPutOption(1017, 0);
      kit::WDialogPutOption(1018, 0);
      Enable({1017, 1018}, false);
      break;
    case 'w': {
      kit::WDialogPutRadioButton(1022);
      Enable({1020, 1018}, false);
      std::string symbol = Input.Inp_SpG;
      for (auto& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // Both symbols are fitted to 12 characters so that padding cannot make them differ. Only the
      // input's symbol is put in capitals, so the comparison relies on the table's symbols being
      // in capitals.
      symbol = quellix::strings::Fit_Text(symbol, 12);
      int entry = 0;
      for (std::size_t i = 0; i < table.size() && entry == 0; ++i)
        if (quellix::strings::Fit_Text(table[i].HM_Symbol, 12) == symbol) entry = static_cast<int>(i) + 1;
      if (entry == 0) {
        // Show_Error is called directly instead of Fail, because an unknown symbol should not
        // block the filling of the pages; the number and both lists are simply not set.
        Show_Error("Space Group undetermined");
      } else {
        kit::WDialogPutInteger(1020, table[entry - 1].Group_Number);
        kit::WDialogPutOption(1017, entry);
        kit::WDialogPutOption(1018, entry);
      }
      break;
    }
    case 'm': {
      int entry = 0, number = 0;
      // A choice in one list sets the group number and moves the other list to the same option,
      // which works because both follow the table order. Option 0, no choice, gives number 0.
      if (Last_Control == 1017 || Last_Control == 1018) {
        kit::WDialogGetMenu(Last_Control, entry);
        kit::WDialogPutInteger(1020, entry > 0 ? table[entry - 1].Group_Number : 0);
        kit::WDialogPutOption(Last_Control == 1017 ? 1018 : 1017, entry);
      } else if (Last_Control == 1020) {
        kit::WDialogGetInteger(1020, number);
        // A typed number moves both lists to the first entry of that group; a number not in the
        // table sets them to 0.
        entry = first_of_group(number);
        kit::WDialogPutOption(1017, entry);
        kit::WDialogPutOption(1018, entry);
      } else if (Last_Control == 1021) {
        // The three radio cases leave only the field of the chosen way of input open; the other
        // two are still kept up to date by the branches above.
        Enable({1020}, true);
        Enable({1017, 1018}, false);
      } else if (Last_Control == 1022) {
        Enable({1017}, true);
        Enable({1020, 1018}, false);
      } else if (Last_Control == 1023) {
        Enable({1018}, true);
        Enable({1020, 1017}, false);
      }
      break;
    }
    case 'r': {
      // Cleared first, so that a lookup that finds nothing leaves the symbol empty and is caught
      // by the check below.
      Input.Inp_SpG.clear();
      int radio = 1, entry = 0, number = 0;
      kit::WDialogGetRadioButton(1021, radio);
      if (radio == 1) {
        kit::WDialogGetInteger(1020, number);
        entry = first_of_group(number);
      } else {
        // This serves the Hall choice as well: "modify" keeps list 1017 on the same option as list
        // 1018. Reading the option instead of the number keeps a setting that is not the first of
        // its group.
        kit::WDialogGetMenu(1017, entry);
      }
      if (entry > 0) Input.Inp_SpG = std::string(quellix::strings::Trim_Right(table[entry - 1].HM_Symbol));
      if (kit::Field_Error() != 0 || Input.Inp_SpG.empty()) Fail("The SpaceGroup Information is undefined");
      sg::Remove_Space_Group_Info_Table();
      break;
    }
    default: break;
  }
}

void Page_Fourier(std::string_view action) {
  kit::WDialogSelect(Page_Synthesis);
  switch (Action(action)) {
    case 'i':
      kit::WDialogPutOption(1016, 1);
      kit::WDialogPutRadioButton(1019);
      Enable({1025, 1026, 1027}, false);
      break;
    case 'w': {
      // A kind outside 1 to 6 is shown as the nearest valid option, since the list has only six
      // entries.
      kit::WDialogPutOption(1016, std::clamp(Input.Synthesis_Kind, 1, 6));
      kit::WDialogPutReal(1014, Input.F000, "(f10.4)");
      kit::WDialogPutReal(1015, Input.Inp_Scale, "(f10.4)");
      const auto& g = Input.Inp_Grid;
      // A grid counts as user defined only when all three divisions are positive, so {64, 64, 0}
      // is shown as automatic with its fields closed.
      const bool given = g[0] > 0 && g[1] > 0 && g[2] > 0;
      kit::WDialogPutRadioButton(given ? 1024 : 1019);
      Enable({1025, 1026, 1027}, given);
      if (given)
        for (int i = 0; i < 3; ++i) kit::WDialogPutInteger(1025 + i, g[i]);
      break;
    }
    case 'm':
      if (Last_Control == 1019 || Last_Control == 1024) Enable({1025, 1026, 1027}, Last_Control == 1024);
      break;
    case 'r': {
      // Three zeros are how the record says "automatic", so the grid is cleared first and filled
      // only when the second radio button, 1024, is chosen.
      Input.Inp_Grid = {0, 0, 0};
      int kind = 1, radio = 1;
      kit::WDialogGetMenu(1016, kind);
      // A menu without a choice gives 0, which is raised to 1, the first synthesis in the list.
      Input.Synthesis_Kind = std::max(1, kind);
      Get_Real(1014, Input.F000, "(f10.4)");
      Get_Real(1015, Input.Inp_Scale, "(f10.4)");
      kit::WDialogGetRadioButton(1019, radio);
      if (radio == 2)
        for (int i = 0; i < 3; ++i) kit::WDialogGetInteger(1025 + i, Input.Inp_Grid[i]);
      if (kit::Field_Error() != 0) Fail("Some fields on Fourier FFT are undefined");
      break;
    }
    default: break;
  }
}

namespace {

// Fits the grid to n atoms but never shows fewer than 3 rows. For n = 2, rows 1 and 2 are labelled
// and open while row 3 is read only; n = 0 closes the whole grid and leaves its rows alone. The
// state of each cell is set anew every time, because a row that was surplus before may now belong
// to an atom.
void Size_Atom_Grid(int n) {
  if (n == 0) {
    kit::WDialogFieldState(1007, kit::Disabled);
    return;
  }
  kit::WDialogFieldState(1007, kit::Enabled);
  kit::WGridRows(1007, std::max(n, 3));
  for (int r = 1; r <= std::max(n, 3); ++r) {
    if (r <= n) kit::WGridLabelRow(1007, r, "Atom " + std::to_string(r));
    for (int c = 1; c <= 6; ++c) kit::WGridStateCell(1007, c, r, r <= n ? kit::Enabled : kit::Read_Only);
  }
}

}  // namespace

void Page_Atoms(std::string_view action) {
  kit::WDialogSelect(Page_Atom_List);
  auto& atoms = Input.Inp_Atoms;
  switch (Action(action)) {
    case 'i': Enable({1006, 1271, 1268, 1007}, false); break;
    case 'w':
      // The number of atoms is looked at first, then the file name: with atoms present, a file
      // name shows them as coming from a file, and only without one are they listed in the grid.
      if (atoms.Natoms == 0) {
        kit::WDialogPutRadioButton(1003);
        Enable({1006, 1271, 1268, 1007}, false);
      } else if (!Input.Atoms_File.empty()) {
        Enable({1268, 1007}, false);
        kit::WDialogPutRadioButton(1004);
        kit::WDialogPutString(1006, Input.Atoms_File);
      } else {
        Enable({1006, 1271}, false);
        kit::WDialogPutRadioButton(1005);
        kit::WDialogPutInteger(1268, atoms.Natoms);
        Size_Atom_Grid(atoms.Natoms);
        for (int i = 0; i < atoms.Natoms; ++i) {
          const auto& a = atoms.Atom[i];
          // Labels are limited to 4 characters here and again when the grid is read. The min only
          // keeps the count within a shorter label.
          kit::WGridPutCellString(1007, 1, i + 1, a.Label.substr(0, std::min<std::size_t>(4, a.Label.size())));
          const float values[5] = {a.X[0], a.X[1], a.X[2], a.Occ, a.Biso};
          for (int c = 0; c < 5; ++c) kit::WGridPutCellReal(1007, c + 2, i + 1, values[c], "(f8.4)");
        }
      }
      break;
    case 'm': {
      int n = 0;
      if (Last_Control == 1003) {
        Enable({1006, 1271, 1268, 1007}, false);
      } else if (Last_Control == 1004) {
        Enable({1006, 1271}, true);
        Enable({1268, 1007}, false);
      } else if (Last_Control == 1005) {
        Enable({1006, 1271}, false);
        Enable({1268}, true);
        // Going back to the list opens the grid only if the count is not zero, matching what
        // Size_Atom_Grid does for 0.
        kit::WDialogGetInteger(1268, n);
        Enable({1007}, n != 0);
      } else if (Last_Control == 1268) {
        kit::WDialogGetInteger(1268, n);
        // The count is held to the spinner's own range before it sizes the grid, and "read"
        // applies the same limits, so the grid and the stored list agree on the number of rows.
        Size_Atom_Grid(std::clamp(n, 0, 800));
      }
      break;
    }
    case 'r': {
      int radio = 1;
      kit::WDialogGetRadioButton(1003, radio);
      if (radio == 2) {
        kit::WDialogGetString(1006, Input.Atoms_File);
        Input.Atoms_File = std::string(quellix::strings::Trim_Blanks(Input.Atoms_File));
        if (Input.Atoms_File.empty()) return Fail("Some fields on Atoms informations are undefined");
      } else if (radio == 3) {
        int n = 0;
        kit::WDialogGetInteger(1268, n);
        n = std::clamp(n, 0, 800);
        if (n == 0) {
          atoms = {};
        } else {
          // The old list is copied before the new allocation so that atom data the grid does not
          // show survive an OK. Going from 5 atoms to 3 keeps the first three records; going from
          // 3 to 5 adds two new ones. The grid's columns are then written over them.
          const quellix::atoms::Atom_List_Type old = atoms;
          quellix::atoms::Allocate_Atom_List(n, atoms);
          for (int i = 0; i < n && i < old.Natoms; ++i) atoms.Atom[i] = old.Atom[i];
          atoms.Natoms = n;
          for (int i = 0; i < n; ++i) {
            auto& a = atoms.Atom[i];
            kit::WGridGetCellString(1007, 1, i + 1, a.Label);
            a.Label = std::string(quellix::strings::Trim_Blanks(a.Label)).substr(0, 4);
            float v[5] = {};
            for (int c = 0; c < 5; ++c) kit::WGridGetCellReal(1007, c + 2, i + 1, v[c]);
            a.X = {v[0], v[1], v[2]};
            a.Occ = v[3];
            a.Biso = v[4];
            a.Active = true;
          }
        }
      }
      if (kit::Field_Error() != 0) Fail("Some fields on Atoms informations are undefined");
      break;
    }
    case 'b': {
      // The chooser is started in the work directory, with a slash added to mark it as a
      // directory; without one the name starts empty.
      std::string name = State.Work_Dir.empty() ? "" : State.Work_Dir + "/";
      kit::WSelectFile("Fourier Atoms File|*.atm|", kit::Must_Exist, name, "Load Atoms File");
      kit::WDialogSelect(Page_Atom_List);
      if (kit::Dialog_Info(kit::Exit_Button) == 1) kit::WDialogPutString(1006, name);
      break;
    }
    default: break;
  }
}

void Page_Reflections(std::string_view action) {
  kit::WDialogSelect(Page_Refl);
  // The sequence matches the spinners made in Register_Input_Dialog, and position i belongs to
  // Column_Pos[i].
  const int columns[9] = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
  const int limits[3] = {1077, 1149, 1150};
  auto enable_all = [&](bool on) {
    for (int f : columns) kit::WDialogFieldState(f, on ? kit::Enabled : kit::Disabled);
    for (int f : limits) kit::WDialogFieldState(f, on ? kit::Enabled : kit::Disabled);
  };
  switch (Action(action)) {
    // On an empty page the columns and limits stay closed until a reflection file has been picked
    // with the Browse button.
    case 'i': enable_all(false); break;
    case 'w': {
      kit::WDialogPutString(1050, Input.Refl_File);
      // As many decimals as the input file holds, so that OK keeps what the file said.
      const float values[3] = {Input.S_Min, Input.S_Max, Input.Sigma_Cut};
      for (int i = 0; i < 3; ++i) kit::WDialogPutReal(limits[i], values[i], "(f8.4)");
      for (int i = 0; i < 9; ++i) kit::WDialogPutInteger(columns[i], Input.Column_Pos[i]);
      break;
    }
    case 'r': {
      kit::WDialogGetString(1050, Input.Refl_File);
      Input.Refl_File = std::string(quellix::strings::Trim_Blanks(Input.Refl_File));
      // Leaving here keeps the limits and column positions as they were; only the file name has
      // been replaced by the empty text.
      if (Input.Refl_File.empty()) return Fail("You need select a reflection file");
      Get_Real(1077, Input.S_Min, "(f8.4)");
      Get_Real(1149, Input.S_Max, "(f8.4)");
      Get_Real(1150, Input.Sigma_Cut, "(f8.4)");
      for (int i = 0; i < 9; ++i) kit::WDialogGetInteger(columns[i], Input.Column_Pos[i]);
      if (kit::Field_Error() != 0) Fail("Some fields are undefined on Reflections Information");
      break;
    }
    case 'b': {
      std::string name = State.Work_Dir.empty() ? "" : State.Work_Dir + "/";
      kit::WSelectFile("Fourier Reflections File|*.fou|", kit::Must_Exist, name, "Load Reflections File");
      kit::WDialogSelect(Page_Refl);
      if (kit::Dialog_Info(kit::Exit_Button) == 1) {
        kit::WDialogPutString(1050, name);
        // With a file chosen, its columns and limits can be given, so the fields closed by "init"
        // are opened.
        enable_all(true);
      }
      break;
    }
    default: break;
  }
}

void Page_Peaks(std::string_view action) {
  kit::WDialogSelect(Page_Peak);
  switch (Action(action)) {
    case 'i': kit::WDialogFieldState(1030, kit::Disabled); break;
    case 'w':
      // The peaks file name is for display only: it is formed from the code name, "abc" giving
      // "abc.pks", and "read" does not take it back.
      kit::WDialogFieldState(1123, kit::Read_Only);
      // A count of 0 means no search. That is why "read" sets Peak_Count to 0 first and takes the
      // spinner's value only when the box is ticked.
      if (Input.Peak_Count == 0) {
        kit::WDialogPutCheckBox(1031, 0);
      } else {
        kit::WDialogPutCheckBox(1031, 1);
        kit::WDialogPutInteger(1030, Input.Peak_Count);
        kit::WDialogPutString(1123, State.Code_Name + ".pks");
      }
      break;
    case 'm':
      if (Last_Control == 1031) {
        int box = 0;
        kit::WDialogGetCheckBox(1031, box);
        kit::WDialogFieldState(1030, box ? kit::Enabled : kit::Disabled);
        kit::WDialogPutString(1123, box ? "codefil.pks" : "");
      }
      break;
    case 'r': {
      int box = 0;
      Input.Peak_Count = 0;
      kit::WDialogGetCheckBox(1031, box);
      Input.Scan_Peaks = box != 0;
      if (box) kit::WDialogGetInteger(1030, Input.Peak_Count);
      if (kit::Field_Error() != 0) Fail("Some fields are undefined on Peaks Dialog");
      break;
    }
    default: break;
  }
}

void Page_Output_Info(std::string_view action) {
  kit::WDialogSelect(Page_Output);
  switch (Action(action)) {
    case 'i': Enable({1119, 1122, 1126}, false); break;
    case 'w': {
      // List_Kind is a sum of two flags: 1 lists the atoms and 2 asks for the geometric
      // calculations. A value of 3 ticks both boxes, 2 only the second; "read" puts the sum
      // together again.
      const int k = Input.List_Kind;
      kit::WDialogPutCheckBox(1064, (k & 1) ? 1 : 0);
      kit::WDialogPutCheckBox(1118, (k & 2) ? 1 : 0);
      Enable({1119, 1122, 1126}, (k & 2) != 0);
      if (k & 2) {
        kit::WDialogPutReal(1119, Input.Dist_Min, "(f8.3)");
        kit::WDialogPutReal(1122, Input.Dist_Max, "(f8.3)");
        kit::WDialogPutReal(1126, Input.Angle_Dist_Max, "(f8.3)");
      }
      break;
    }
    case 'm':
      if (Last_Control == 1118) {
        int box = 0;
        kit::WDialogGetCheckBox(1118, box);
        Enable({1119, 1122, 1126}, box != 0);
      }
      break;
    case 'r': {
      int atoms = 0, geometry = 0;
      kit::WDialogGetCheckBox(1064, atoms);
      kit::WDialogGetCheckBox(1118, geometry);
      Input.List_Kind = (atoms ? 1 : 0) + (geometry ? 2 : 0);
      // The distance limits are read only when the calculations are wanted, so unticking the box
      // keeps the limits already stored.
      if (geometry) {
        Get_Real(1119, Input.Dist_Min, "(f8.3)");
        Get_Real(1122, Input.Dist_Max, "(f8.3)");
        Get_Real(1126, Input.Angle_Dist_Max, "(f8.3)");
      }
      if (kit::Field_Error() != 0) Fail("Some fields are undefined on List Information");
      break;
    }
    default: break;
  }
}

// With a start value the pages are filled from the current input, and a value above 0 names the
// tab to open; without one they are set up empty. The function runs its own event loop and returns
// only after an accepted OK, Cancel or a close request.
void Edit_Fourier_Input(std::optional<int> start) {
  using Handler = void (*)(std::string_view);
  // OK reads the pages in this order and stops at the first one that fails; the page id is also
  // used to find the handler of the front tab.
  const std::array<std::pair<int, Handler>, 8> pages{{{Page_Data, Page_Data_Files},
                                                      {Page_Cell_Id, Page_Cell},
                                                      {Page_Group, Page_Space_Group},
                                                      {Page_Synthesis, Page_Fourier},
                                                      {Page_Atom_List, Page_Atoms},
                                                      {Page_Refl, Page_Reflections},
                                                      {Page_Peak, Page_Peaks},
                                                      {Page_Output, Page_Output_Info}}};
  // Cleared at the start and set again only by an accepted OK, so after a cancelled edit it stays
  // false. A call without a start value leaves the flag alone.
  if (start) State.Input_Modified = false;
  kit::WDialogLoad(Input_Dialog);
  for (const auto& [page, handler] : pages) handler(start ? "write" : "init");
  // Each handler has selected its own page, so the dialog itself must be selected again before the
  // title and the tabs are touched.
  kit::WDialogSelect(Input_Dialog);
  // The title field shows the current title, also for the Title command, so that OK keeps it.
  if (start) kit::WDialogPutString(Title_Field, Input.Inp_Title);
  if (start && *start > 0) kit::WDialogSetTab(Input_Tabs, *start);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  // Field-changed events are switched on only after the pages are filled and off again when the
  // loop ends.
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    // The handlers and choosers of the previous event may have left another page selected; the tab
    // and title calls below need the main dialog.
    kit::WDialogSelect(Input_Dialog);
    int front = Page_Data;
    kit::WDialogGetTab(Input_Tabs, front);
    if (kind == kit::Push_Button) {
      const int button = m.Command_Value;
      // The front tab is checked along with the button, which matters most for 1271: that id is
      // the Browse button of both the atoms page and the reflections page.
      if (button == 1082 && front == Page_Data) {
        Page_Data_Files("button");
      } else if (button == 1271 && front == Page_Atom_List) {
        Page_Atoms("button");
      } else if (button == 1271 && front == Page_Refl) {
        Page_Reflections("button");
      } else if (button == kit::Id_Cancel) {
        State.Dialog_Cancelled = true;
        break;
      } else if (button == kit::Id_OK) {
        std::string title;
        kit::WDialogGetString(Title_Field, title);
        // The title is limited to 80 characters; the min only keeps the count within a shorter
        // title.
        Input.Inp_Title = title.substr(0, std::min<std::size_t>(80, title.size()));
        State.Error_Flag = false;
        for (const auto& [page, handler] : pages) {
          // The page that fails has already shown its message through Fail. The pages after it are
          // not read, the flag is cleared and the loop goes on with the dialog still open, so the
          // user can correct the field and press OK again.
          handler("read");
          if (State.Error_Flag) break;
        }
        if (State.Error_Flag) {
          State.Error_Flag = false;
          continue;
        }
        if (start) State.Input_Modified = true;
        break;
      }
    } else if (kind == kit::Field_Changed && m.Command_Value == m.Value2) {
      // Reached only when the event carries the same number in Command_Value and Value2. It must
      // be stored before the handlers run, because "modify" has no other way to learn which
      // control changed.
      Last_Control = m.Command_Value;
      // Only the front page is told of the change. The cell page is left out, as its fields do not
      // depend on one another.
      for (const auto& [page, handler] : pages)
        if (page == front && page != Page_Cell_Id) handler("modify");
    } else if (kind == kit::Close_Request && m.Window_Id == Input_Dialog) {
      // Closing the window counts as Cancel: the fields are not read.
      State.Dialog_Cancelled = true;
      break;
    }
  }
  kit::Event_Enable(kit::Field_Changed, false);
  kit::WDialogUnload(Input_Dialog);
  // After Cancel or a close request the space group table may still be loaded, since on the page
  // itself only "read" removes it.
  quellix::sgtables::Remove_Space_Group_Info_Table();
}

}  // namespace lunmaris::window
