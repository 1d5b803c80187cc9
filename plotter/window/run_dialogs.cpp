// Runs of the refinement and PDF programs and the excluded-region dialogs on the kit.
#include "run_dialogs.h"

#include <ctime>
#include <fstream>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "excluded_regions.h"
#include "grids.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "pdf_program_input.h"
#include "plot_redraw.h"
#include "plotter_state.h"
#include "program_starts.h"
#include "refinement_runs.h"
#include "resources.h"
#include "root_handler.h"
#include "strings/trimming.h"
#include "system/checked_files.h"

namespace vistrell {

namespace {

using kit::Control;
using K = kit::Control_Kind;
namespace qm = quellix::messages;

Control Make(int id, K kind, std::string caption = {}) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}

Control Real_Field(int id, const char* format) {
  Control c = Make(id, K::Real);
  c.Format = format;
  return c;
}

Control Spinner(int id, double low, double high) {
  Control c = Make(id, K::Integer_Spinner);
  c.Min = low;
  c.Max = high;
  return c;
}

bool Choose(std::string_view filter, std::string_view title, std::string& name, std::string initial = {}) {
  name = std::move(initial);
  kit::WSelectFile(filter, kit::Dir_Change, name, title);
  return kit::Dialog_Info(kit::Exit_Button) == 1 && !quellix::strings::Trim_Blanks_Tabs(name).empty();
}

// Waits for a push button of the dialog; repaints of the plot meanwhile. 0 on a close request.
int Wait_Button(int dialog) {
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    if (type == kit::Expose) {
      Restore_Plot_Bitmap();
      continue;
    }
    if (m.Window_Id != dialog && type != kit::Push_Button) continue;
    if (type == kit::Close_Request) return 0;
    if (type == kit::Push_Button) {
      kit::WDialogSelect(dialog);
      return m.Command_Value;
    }
  }
}

// Starts a run and waits for it; false with an error box when it could not be started.
bool Start_And_Wait(const std::vector<std::string>& argv, const std::string& directory) {
  if (!directory.empty()) kit::IOsDirChange(directory);
  if (kit::IOsCommand(argv, kit::Process_Wait) < 0 && kit::Os_Exit_Code() == -1) {
    qm::Show_Error_Box("The program could not be started: " + argv.front());
    return false;
  }
  return true;
}

std::string Sequential_Script_Name_Chosen;

void Region_Command(float low, float high) {
  bool failed = false;
  std::string message;
  Add_Excluded_Region(low, high, failed, message);
  if (failed && message != "Cancelled") qm::Show_Error_Box(message);
  if (!failed) Redraw_Plot();
}

}  // namespace

bool Run_Refinement_Program() {
  Plotter_State& s = State();
  std::string control;
  if (!Choose("Input PCR File|*.pcr;*.new|", "Tarnvale Program", control,
              std::string(quellix::strings::Trim_Blanks_Tabs(s.Last_Code_File))))
    return false;
  const Control_File_Probe probe = Probe_Control_File(control);
  std::string data;
  if (probe.needs_data) {
    data = Data_File_Beside(control);
    if (data.empty() &&
        !Choose("Input DAT INT Files|*.dat; *.xy; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|",
                "Tarnvale Program", data, std::string(quellix::strings::Trim_Blanks_Tabs(s.Last_Code_File_2))))
      return false;
  }
  const Refinement_Run run = Plan_Refinement_Run(control, data);
  // A chosen .new file replaces its .pcr only when the user agrees.
  if (!run.new_file.empty()) {
    const std::string pcr = (run.directory.empty() ? "" : run.directory + s.Dir_Separator) + run.code + ".pcr";
    if (qm::Ask_Yes_No("Copy " + run.new_file + " over " + pcr + " before the run?") != qm::Answer_Yes) return false;
    kit::IOsCopyFile(run.new_file, pcr);
  }
  std::string error;
  const std::vector<std::string> argv = Refinement_Run_Argv(run, error);
  if (argv.empty()) {
    qm::Show_Error_Box(error);
    return false;
  }
  const std::time_t started = std::time(nullptr);
  if (!Start_And_Wait(argv, run.directory)) return false;
  if (!Load_Run_Profile(run, started, error)) {
    qm::Show_Error_Box(error);
    return false;
  }
  return true;
}

bool Run_Sequential_Refinement(std::string& arguments, bool& failed, std::string& message) {
  Plotter_State& s = State();
  failed = true;
  kit::WDialogLoad(Sequential_Dialog);
  kit::WDialogPutInteger(1401, 1);
  kit::WDialogPutInteger(1402, 2);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    const int button = Wait_Button(Sequential_Dialog);
    if (button == 0 || button == kit::Id_Cancel) {
      kit::WDialogUnload(Sequential_Dialog);
      message = "Cancelled";
      return false;
    }
    if (button == 1400) {
      std::string name;
      if (Choose("Input PCR File (*.pcr)|*.pcr|", "Select PCR file", name)) {
        const std::size_t dot = name.rfind('.');
        const std::string code = dot == std::string::npos ? name : name.substr(0, dot);
        kit::WDialogPutString(1326, code);
        Sequential_Script_Name_Chosen = Sequential_Script_Name(code, s.OS_Code);
      }
    } else if (button == 1711) {
      std::string name;
      if (Choose("Input temp File |*.*|", "Select Temperature file", name))
        kit::WDialogPutString(1674, Temperature_File_Name(name));
    } else if (button == kit::Id_OK) {
      Sequential_Settings set;
      kit::WDialogGetString(1326, set.control_file);
      kit::WDialogGetString(1407, set.data_code);
      kit::WDialogGetInteger(1401, set.first);
      kit::WDialogGetInteger(1402, set.last);
      int box = 0;
      bool* switches[] = {&set.save_prf, &set.save_hkl, &set.save_mic, &set.save_dis, &set.calc_files};
      const int ids[] = {1403, 1404, 1405, 1406, 1710};
      for (int k = 0; k < 5; ++k) {
        kit::WDialogGetCheckBox(ids[k], box);
        *switches[k] = box != 0;
      }
      kit::WDialogGetString(1674, set.temperature_file);
      int script = 0;
      kit::WDialogGetCheckBox(1736, script);
      std::string error;
      const std::vector<std::string> words = Sequential_Arguments(set, error);
      if (words.empty()) {
        qm::Show_Error_Box(error);
        continue;
      }
      arguments.clear();
      for (const std::string& w : words) arguments += (arguments.empty() ? "" : " ") + w;
      if (script != 0) {
        const std::string name =
            Sequential_Script_Name_Chosen.empty()
                ? Sequential_Script_Name(std::string(quellix::strings::Trim_Blanks_Tabs(set.control_file)), s.OS_Code)
                : Sequential_Script_Name_Chosen;
        quellix::system::Checked_Ofstream(name) << Sequential_Script_Line(words, s.OS_Code) << "\n";
      }
      kit::WDialogUnload(Sequential_Dialog);
      // The run: the suite's refinement program with the words, waited for.
      std::string program;
      if (!Suite_Program(s.Refinement_Exe, program, error)) {
        message = error;
        return false;
      }
      std::vector<std::string> argv{program};
      argv.insert(argv.end(), words.begin(), words.end());
      Start_And_Wait(argv, "");
      failed = false;
      message.clear();
      return true;
    }
  }
}

std::string Write_PDF_Program_Input(bool& run) {
  PDF_Input_State_Type& st = PDF_Input_State();
  run = false;
  kit::WDialogLoad(PDF_Input_Dialog);
  const int reals[] = {1689, 1691, 1693, 1695, 1699, 1697, 1703, 1705};
  for (int k = 0; k < 8; ++k) kit::WDialogPutReal(reals[k], st.values[k], "(f10.4)");
  kit::WDialogPutString(1707, st.output_name);
  kit::WDialogPutRadioButton(st.radiation == 2 ? 1701 : 1700);
  if (!st.cell_text.empty() && !st.symbol_text.empty() && !st.atom_text.empty()) {
    kit::WDialogPutString(1709, st.cell_text);
    kit::WDialogPutString(1373, st.symbol_text);
    kit::WDialogPutString(1687, st.atom_text);
  }
  st.imported = false;
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  struct Import {
    int id;
    const char *filter, *title, *mode;
  };
  static constexpr Import imports[] = {
      {1452, "Select a CIF file (*.cif)|*.cif|", "Import a CIF to a XTD file", "CIF"},
      {1681, "Select a XTD file (*.xtd)|*.xtd|", "Import a XTD file", "XTD"},
      {1685, "Select a PCR file (*.pcr)|*.pcr|", "Import a PCR file", "PCR"},
      {1686, "Select a SHELX file (*.res,*.inp)|*.res;*.inp|", "Import a SHELX file", "SHX"}};
  for (;;) {
    const int button = Wait_Button(PDF_Input_Dialog);
    if (button == 0 || button == kit::Id_Cancel) {
      kit::WDialogUnload(PDF_Input_Dialog);
      return {};
    }
    bool handled = false;
    for (const Import& imp : imports) {
      if (button != imp.id) continue;
      handled = true;
      st.imported = true;
      std::string name, error;
      if (!Choose(imp.filter, imp.title, name)) break;
      if (!Import_PDF_Structure(name, imp.mode, error)) {
        qm::Show_Error_Box(error);
        break;
      }
      kit::WDialogSelect(PDF_Input_Dialog);
      kit::WDialogPutString(1709, st.cell_text);
      kit::WDialogPutString(1373, st.symbol_text);
      kit::WDialogPutString(1687, st.atom_text);
    }
    if (handled || (button != 1706 && button != 1708)) continue;
    for (int k = 0; k < 8; ++k) kit::WDialogGetReal(reals[k], st.values[k]);
    kit::WDialogGetString(1707, st.output_name);
    int radio = 0;
    kit::WDialogGetRadioButton(1700, radio);
    st.radiation = radio == 2 ? 2 : 1;
    kit::WDialogGetString(1709, st.cell_text);
    kit::WDialogGetString(1373, st.symbol_text);
    kit::WDialogGetString(1687, st.atom_text);
    std::string error;
    if (!Write_PDF_Xtd_File(error)) {
      qm::Show_Error_Box(error);
      continue;
    }
    run = button == 1708;
    kit::WDialogUnload(PDF_Input_Dialog);
    return std::string(quellix::strings::Trim_Blanks_Tabs(st.output_name));
  }
}

bool Run_PDF_Program(const std::string& xtd_file) {
  std::string error;
  const std::vector<std::string> argv = PDF_Run_Argv(xtd_file, error);
  if (argv.empty()) {
    qm::Show_Error_Box(error);
    return false;
  }
  const std::size_t sep = xtd_file.find_last_of(State().Dir_Separator.empty() ? "/" : State().Dir_Separator);
  const std::time_t started = std::time(nullptr);
  if (!Start_And_Wait(argv, sep == std::string::npos ? "" : xtd_file.substr(0, sep))) return false;
  if (!Load_PDF_Profile(xtd_file, started, error)) {
    qm::Show_Error_Box(error);
    return false;
  }
  return true;
}

void Add_Excluded_Region(float low, float high, bool& failed, std::string& message) {
  Plotter_State& s = State();
  failed = true;
  const int n = s.nperfiles;
  kit::WDialogLoad(Add_Region_Dialog);
  kit::WDialogPutReal(1225, std::min(low, high), "(F10.2)");
  kit::WDialogPutReal(1224, std::max(low, high), "(F10.2)");
  // A row for every loaded profile.
  kit::WGridRows(1228, n);
  for (int j = 1; j <= n; ++j) {
    kit::WGridPutCellString(1228, 1, j, s.Prf_Profiles[j].file_name);
    kit::WGridPutCellString(1228, 2, j, s.Prf_Profiles[j].kind);
    kit::WGridPutCellCheckBox(1228, 3, j, 0);
  }
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    const int button = Wait_Button(Add_Region_Dialog);
    if (button == 1332 || button == 1333) {
      for (int j = 1; j <= n; ++j) kit::WGridPutCellCheckBox(1228, 3, j, button == 1332 ? 1 : 0);
      continue;
    }
    if (button == 0 || button == kit::Id_Cancel) {
      kit::WDialogUnload(Add_Region_Dialog);
      message = "Cancelled";
      return;
    }
    if (button != kit::Id_OK) continue;
    float from = 0, to = 0;
    kit::WDialogGetReal(1225, from);
    kit::WDialogGetReal(1224, to);
    quellix::Slot_Vector<bool> chosen(n);
    for (int j = 1; j <= n; ++j) {
      int box = 0;
      kit::WGridGetCellCheckBox(1228, 3, j, box);
      chosen[j] = box != 0;
    }
    kit::WDialogUnload(Add_Region_Dialog);
    if (!(from < to)) {
      message = "ERROR: minimal X value >= maximal X value";
      return;
    }
    std::vector<int> full;
    const std::string error = Add_Region_To_Profiles(from, to, chosen, full);
    if (!error.empty()) {
      message = error;
      return;
    }
    for (int slot : full) qm::Show_Error_Box(Too_Many_Regions_Message(slot));
    failed = false;
    return;
  }
}

namespace {
std::vector<Region_Tree_Item> Tree_Items;
}

void Fill_Excluded_Region_Tree() {
  Tree_Items = Excluded_Region_Tree_Items();
  std::vector<int> parents;
  std::vector<std::string> texts;
  int top = 0;
  for (std::size_t k = 0; k < Tree_Items.size(); ++k) {
    if (Tree_Items[k].region == 0) top = static_cast<int>(k) + 1;
    parents.push_back(Tree_Items[k].region == 0 ? 0 : top);
    texts.push_back(Tree_Items[k].text);
  }
  kit::Dialog_Put_Tree(1319, parents, texts);
}

void Admin_Excluded_Regions() {
  Plotter_State& s = State();
  kit::WDialogLoad(Admin_Regions_Dialog);
  Fill_Excluded_Region_Tree();
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    const int button = Wait_Button(Admin_Regions_Dialog);
    if (button == 0 || button == kit::Id_OK) break;
    bool changed = false;
    if (button == 1322) {
      int selected = 0;
      kit::Dialog_Get_Tree(1319, selected);
      if (selected < 1 || selected > static_cast<int>(Tree_Items.size())) continue;
      const Region_Tree_Item item = Tree_Items[selected - 1];
      if (item.region < 0 || s.Prf_Profiles[item.slot].n_excl == 0) continue;
      if (qm::Ask_Yes_No(Delete_Region_Question(item.slot, item.region), "Confirmation....") != qm::Answer_Yes)
        continue;
      if (item.region == 0) Delete_Profile_Regions(item.slot);
      else Delete_Excluded_Region(item.slot, item.region);
      changed = true;
    } else if (button == 1323) {
      if (qm::Ask_Yes_No(Delete_All_Regions_Question, "Confirmation....") != qm::Answer_Yes) continue;
      Delete_All_Regions();
      changed = true;
    } else if (button == 1324) {
      bool failed = false;
      std::string message;
      Add_Excluded_Region(0.0f, 0.0f, failed, message);
      kit::WDialogSelect(Admin_Regions_Dialog);
      if (failed && message != "Cancelled") qm::Show_Error_Box(message);
      changed = !failed;
    }
    if (changed) {
      kit::WDialogSelect(Admin_Regions_Dialog);
      Fill_Excluded_Region_Tree();
      Redraw_Plot();
    }
  }
  kit::WDialogUnload(Admin_Regions_Dialog);
}

void Register_Run_Dialogs() {
  Control grid = Make(1228, K::Grid);
  auto column = [](std::string header, kit::Cell_Kind kind, int width, bool read_only) {
    kit::Grid_Column c;
    c.Header = std::move(header);
    c.Kind = kind;
    c.Width = width;
    c.Read_Only = read_only;
    return c;
  };
  grid.Columns = {column("File name", kit::Cell_Kind::String, 200, true),
                  column("Kind", kit::Cell_Kind::String, 60, true), column("", kit::Cell_Kind::Check_Box, 40, false)};
  kit::Register_Dialog({Add_Region_Dialog,
                        "Add exclude region",
                        {Make(1001, K::Label, "New excluded region:  from"), Real_Field(1225, "(F10.2)"),
                         Make(1002, K::Label, "to"), Real_Field(1224, "(F10.2)"), grid,
                         Make(kit::Id_OK, K::Push_Button, "OK"), Make(kit::Id_Cancel, K::Push_Button, "Cancel"),
                         Make(1332, K::Push_Button, "Selec all"), Make(1333, K::Push_Button, "Deselect all")}});
  kit::Register_Dialog(
      {Admin_Regions_Dialog,
       "Admin. Excluded Regions",
       {Make(1319, K::Tree_View), Make(kit::Id_OK, K::Push_Button, "Return"), Make(1324, K::Push_Button, "Insert"),
        Make(1322, K::Push_Button, "Delete"), Make(1323, K::Push_Button, "Delete all")}});
  kit::Register_Dialog(
      {Sequential_Dialog,
       "Sequential mode of Tarnvale:",
       {Make(1326, K::String), Make(1400, K::Push_Button, "Select PCR file"),
        Make(1003, K::Label, "Data file code [.ext] :"), Make(1407, K::String),
        Make(1004, K::Label, "Enter first number :"), Spinner(1401, 1, 2147483647),
        Make(1005, K::Label, "Enter last number :"), Spinner(1402, 1, 2147483647),
        Make(1403, K::Check_Box, "Save PRF files"), Make(1404, K::Check_Box, "Save HKL files"),
        Make(1405, K::Check_Box, "Save MIC/SIZ/STR files"), Make(1406, K::Check_Box, "Save DIS files"),
        Make(1710, K::Check_Box, "Generate CALC files"), Make(1006, K::Label, "File with temperatures (if needed)"),
        Make(1674, K::String), Make(1711, K::Push_Button, "Select Temperature file"),
        Make(1736, K::Check_Box, "Generate Script for TV-Seq"), Make(kit::Id_OK, K::Push_Button, "OK"),
        Make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
  Control atoms = Make(1687, K::String);
  atoms.Multi_Line = true;
  kit::Register_Dialog({PDF_Input_Dialog,
                        "Preparation of a XTD file appropriate for Pelgrin",
                        {Make(1007, K::Label, "a b c alpha beta gamma"),
                         Make(1709, K::String),
                         Make(1008, K::Label, "Space group"),
                         Make(1373, K::String),
                         Make(1009, K::Label, "Label  Species  x/a  y/b  z/c  Biso  Occ"),
                         atoms,
                         Make(1452, K::Push_Button, "Import Cif"),
                         Make(1681, K::Push_Button, "Import XTD"),
                         Make(1685, K::Push_Button, "Import PCR"),
                         Make(1686, K::Push_Button, "Import SHELX"),
                         Make(1700, K::Radio, "Neutrons"),
                         Make(1701, K::Radio, "X-rays"),
                         Make(1010, K::Label, "Rmin"),
                         Real_Field(1689, "(f10.4)"),
                         Make(1011, K::Label, "Rmax"),
                         Real_Field(1691, "(f10.4)"),
                         Make(1012, K::Label, "step"),
                         Real_Field(1693, "(f10.4)"),
                         Make(1013, K::Label, "Qmax"),
                         Real_Field(1695, "(f10.4)"),
                         Make(1014, K::Label, "Qdamp"),
                         Real_Field(1697, "(f10.4)"),
                         Make(1015, K::Label, "Qbroad"),
                         Real_Field(1699, "(f10.4)"),
                         Make(1016, K::Label, "Linear correlation sharpening coefficient"),
                         Real_Field(1703, "(f10.4)"),
                         Make(1017, K::Label, "Quadratic correlation sharpening coefficient"),
                         Real_Field(1705, "(f10.4)"),
                         Make(1018, K::Label, "Name of the output XTD file"),
                         Make(1707, K::String),
                         Make(1706, K::Push_Button, "Save XTD"),
                         Make(1708, K::Push_Button, "Run Pelgrin"),
                         Make(kit::Id_Cancel, K::Push_Button, "Cancel")}});

  Root_Operations& ops = Root_Ops();
  ops.run_refinement_program = Run_Refinement_Program;
  ops.open_prf_from_dialog = Run_PDF_Program;
  ops.write_pdf_program_input = [] {
    bool run = false;
    const std::string file = Write_PDF_Program_Input(run);
    return run ? file : std::string();
  };
  // The band drawn over several profiles asks in dialog 121 which of them take the region.
  ops.add_excluded_region = Add_Excluded_Region;
  Register_Root_Command(cmd::Run_Sequential_Refinement, [] {
    std::string arguments, message;
    bool failed = false;
    Run_Sequential_Refinement(arguments, failed, message);
    if (failed && !message.empty() && message != "Cancelled") qm::Show_Error_Box(message);
  });
  Register_Root_Command(cmd::Insert_Excluded_Region, [] { Region_Command(0.0f, 0.0f); });
  Register_Root_Command(cmd::Admin_Excluded_Regions, [] { Admin_Excluded_Regions(); });
}

}  // namespace vistrell
