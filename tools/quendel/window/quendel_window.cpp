// The space-group checker's window on the kit.
#include "quendel_window.h"

#include <string>
#include <vector>

#include "check_program.h"
#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "kit_types.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "os_calls.h"
#include "resources.h"
#include "sgtables/space_group_info.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "windows.h"

namespace quendel::window {

namespace {

using kit::Control;
using kit::Control_Kind;
using kit::Control_Of;
using kit::With_Format;
namespace qm = quellix::messages;

// These two lists are used by several routines, so their control numbers have names. The other
// controls are addressed by bare numbers, which have to agree with Register_Check_Dialog.
constexpr int Format_List = 1024, System_List = 1005;

// Works on its own copy of the control and returns it, so the call can be nested directly inside
// push_back around With_Format.
Control Ranged(Control c, double lo, double hi) {
  c.Min = lo;
  c.Max = hi;
  return c;
}

// Reads from whichever dialog is selected, so callers select Main_Dialog first. A text longer than
// length is cut and a shorter one comes back whole; blanks are not trimmed here.
std::string Text(int id, std::size_t length) {
  std::string t;
  kit::WDialogGetString(id, t);
  return t.substr(0, length);
}

// Single-crystal fields enabled and the powder ones disabled, or the reverse.
void Mode_Fields(bool powder) {
  // 1026 and 1027 are the sigma label and spinner; the second group holds the maximum scattering
  // variable and the FWHM factor with their labels. The intensity threshold 1012 serves both modes
  // and is left alone.
  for (int id : {1026, 1027}) kit::WDialogFieldState(id, powder ? kit::Disabled : kit::Enabled);
  for (int id : {1009, 1010, 1011, 1015}) kit::WDialogFieldState(id, powder ? kit::Enabled : kit::Disabled);
}

// An empty path from Check_Help_File means there is no help to show, and the command then does
// nothing.
void Open_Help() {
  const std::string file = Check_Help_File(Settings);
  if (!file.empty()) kit::WHelpFile(file);
}

// The main dialog is selected again straight after the file selector, before any field is touched.
// A cancelled selector or a blank name leaves the fields as they were.
void Browse() {
  std::string name;
  kit::WSelectFile("Reflections File|*.hkl;*.cif|", kit::Must_Exist | kit::Dir_Change, name, "Load Reflections File");
  kit::WDialogSelect(Main_Dialog);
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || quellix::strings::Trim_Blanks(name).empty()) return;
  Show_Reflection_Preview(name);
}

}  // namespace

// Has to run before Check_Dialog_Loop loads Main_Dialog. The control numbers given here are the
// ones Fill_Check_Dialog, Read_Check_Dialog, Show_Reflection_Preview and the event loop use, so a
// number changed here must change there too.
void Register_Check_Dialog() {
  kit::Dialog_Resource d{Main_Dialog, "Quendel Program", {}, 0, 0};
  auto& c = d.Controls;
  c.push_back(Control_Of(1007, Control_Kind::Group_Box, "General Information"));
  c.push_back(Control_Of(1016, Control_Kind::Label, "CodeFile:"));
  c.push_back(Control_Of(1008, Control_Kind::String));
  c.push_back(Control_Of(1017, Control_Kind::Label, "Title:"));
  c.push_back(Control_Of(1018, Control_Kind::String));
  c.push_back(Control_Of(1019, Control_Kind::Label, "Cell Parameters:"));
  c.push_back(Control_Of(1020, Control_Kind::String));
  c.push_back(Control_Of(1021, Control_Kind::Label, "Lambda:"));
  c.push_back(With_Format(Control_Of(1022, Control_Kind::Real, ""), "(f12.4)"));
  c.push_back(Control_Of(1004, Control_Kind::Label, "Crystallographic System:"));
  Control systems = Control_Of(System_List, Control_Kind::Option_List);
  // The position in this list, counted from 1, is what Crystal_System_Entry and
  // Crystal_System_Letter exchange for the system's letter; a new order here needs the same order
  // in them.
  systems.Entries = {"Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal/Rombohedral", "Hexagonal", "Cubic", " "};
  c.push_back(systems);
  c.push_back(Control_Of(1006, Control_Kind::Check_Box, "Check centred lattices"));
  c.push_back(Control_Of(1001, Control_Kind::Group_Box, "Reflection File"));
  c.push_back(Control_Of(1025, Control_Kind::Label, "File:"));
  c.push_back(Control_Of(1002, Control_Kind::String));
  c.push_back(Control_Of(1003, Control_Kind::Push_Button, "Browse..."));
  c.push_back(Control_Of(1023, Control_Kind::Label, "Format:"));
  Control formats = Control_Of(Format_List, Control_Kind::Option_List);
  // Entries 1 to 3 stand for Hkl_Format 0 to 2 and entry 4 for powder data. The readers and
  // writers of Format_List rely on this order.
  formats.Entries = {"Single Crystal (Shelx Format)", "Single Crystal (Free Format)", "Single Crystal (CIF format)",
                     "Integrated Intensities (Powder data)"};
  c.push_back(formats);
  c.push_back(Control_Of(1014, Control_Kind::Group_Box, "Setting Parameters"));
  c.push_back(Control_Of(1013, Control_Kind::Label, "Intensity observed Def. (% Max. Intensity):"));
  c.push_back(Ranged(With_Format(Control_Of(1012, Control_Kind::Real, ""), "(f8.2)"), 0.0, 0.34028e+39));
  c.push_back(Control_Of(1026, Control_Kind::Label, "Intensities > n * Sigma (Intensities) :"));
  c.push_back(Ranged(With_Format(Control_Of(1027, Control_Kind::Real_Spinner, ""), "(f4.2)"), 0.0, 0.34028e+39));
  c.push_back(Control_Of(1009, Control_Kind::Label, "Max. Scattering Variable:"));
  c.push_back(With_Format(Control_Of(1010, Control_Kind::Real, ""), "(f12.4)"));
  c.push_back(Control_Of(1011, Control_Kind::Label, "Min. FWHM distance between 2 adjacent reflections:"));
  c.push_back(With_Format(Control_Of(1015, Control_Kind::Real, ""), "(f12.4)"));
  c.push_back(Control_Of(1028, Control_Kind::Push_Button, "Run"));
  c.push_back(Control_Of(1029, Control_Kind::Push_Button, "Exit"));
  // The dialog's help command.
  c.push_back(Control_Of(kit::Id_Help, Control_Kind::Push_Button, "Help"));
  kit::Register_Dialog(d);
}

// The kit starts first, since the message backend, the dialog and the window all belong to it. The
// main window is opened hidden, so the dialog is what the user sees.
void Init_Check_Program(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  qm::Set_Message_Backend(kit::Window_Message_Backend());
  Register_Check_Dialog();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Hide_Window;
  spec.Title = "Quendel Program";
  kit::WindowOpen(spec);
  // Clears the whole record, so it has to precede the assignments below; placed later it would
  // wipe out the system kind, the separator and the directories.
  Settings = Check_Settings_Type{};
  Settings.Os_Kind = kit::Os_Info(kit::Os_Kind) == kit::Os_Windows ? "WIND" : "UNIX";
  const std::string sep = kit::Os_Separator();
  // One character is kept from the kit's separator, with '/' standing in when the kit returns an
  // empty text.
  Settings.Path_Separator = sep.empty() ? '/' : sep[0];
  std::string suite;
  kit::IOsVariable("TARNVALE", suite);
  Settings.Suite_Directory = std::string(quellix::strings::Trim_Blanks(suite)).substr(0, 150);
  std::string dir;
  kit::IOsDirName(dir);
  dir = std::string(quellix::strings::Trim_Blanks(dir));
  // Makes the directory end in a separator, so that /data/run becomes /data/run/. The empty test
  // comes first because back() on an empty string is undefined.
  if (dir.empty() || dir.back() != Settings.Path_Separator) dir += Settings.Path_Separator;
  Settings.Working_Directory = dir;
  Set_Check_Defaults();
  quellix::sgtables::Load_Space_Group_Info_Table();
}

// Turns argv into strings without the program name and passes them with the current directory to
// the routine of the same name in quendel. When that returns true, the process moves to
// Settings.Working_Directory.
void Get_Check_Argument(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  std::string dir;
  kit::IOsDirName(dir);
  // The quendel:: qualifier is needed: the plain name would find this window routine, whose
  // parameters do not fit.
  if (quendel::Get_Check_Argument(args, std::string(quellix::strings::Trim_Blanks(dir))))
    kit::IOsDirChange(Settings.Working_Directory);
}

// Copies Settings into the fields. It expects the dialog to be loaded and its starting values to
// be in place, because some fields are skipped below.
void Fill_Check_Dialog() {
  const Check_Settings_Type& s = Settings;
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1008, s.Code);
  kit::WDialogPutString(1018, s.Title);
  kit::WDialogPutString(1020, Cell_Field_Text(s));
  // A wavelength of 0.05 or less is not written, so the field keeps the 0.0000 that
  // Check_Dialog_Loop put there.
  if (s.Wavelength > 0.05f) kit::WDialogPutReal(1022, s.Wavelength, "(f12.4)");
  kit::WDialogPutOption(System_List, Crystal_System_Entry(s.Crystal_System));
  kit::WDialogPutCheckBox(1006, s.Centring_Letter == 'Y' || s.Centring_Letter == 'y' ? 1 : 0);
  kit::WDialogPutString(1002, s.Reflection_File);
  // Powder data wins over Hkl_Format. With neither powder nor a format of 0 to 2, the list entry
  // and the enabled fields stay as they are.
  if (s.Powder) {
    kit::WDialogPutOption(Format_List, 4);
    Mode_Fields(true);
    kit::WDialogPutReal(1010, s.Max_Angle, "(f12.4)");
    kit::WDialogPutReal(1015, s.Fwhm_Factor, "(f12.4)");
  } else if (s.Hkl_Format >= 0 && s.Hkl_Format <= 2) {
    kit::WDialogPutOption(Format_List, s.Hkl_Format + 1);
    Mode_Fields(false);
    kit::WDialogPutReal(1027, s.N_Sigma, "(f4.2)");
  }
  kit::WDialogPutReal(1012, s.Threshold_Percent, "(f8.2)");
}

// Writes into Settings as it goes, so after a refusal the fields read up to that point have
// already replaced the old values. Callers must look at the result before using Settings.
bool Read_Check_Dialog() {
  Check_Settings_Type& s = Settings;
  // Clears the mark of an earlier refused Run, which would otherwise block this one as well.
  s.Blocked = false;
  kit::WDialogSelect(Main_Dialog);
  (void)kit::Field_Error();
  int errors = 0;
  // Counts a field that cannot be read and goes on, so one warning at the end covers all the
  // numeric fields.
  auto real = [&errors](int id, float& value) {
    kit::WDialogGetReal(id, value);
    if (kit::Field_Error() != 0) ++errors;
  };
  s.Code = std::string(quellix::strings::Trim_Blanks(Text(1008, 40)));
  s.Title = Text(1018, 80);
  const std::string cell = Text(1020, 80);
  std::vector<float> reals(8);
  std::vector<int> integers(8);
  int count = 0;
  // Cleared just before GETNUM, so that the flag tested below speaks of this cell text and not of
  // an earlier conversion.
  quellix::strings::Reset_String_Error();
  quellix::strings::GETNUM(cell, reals, integers, count);
  // Exactly six numbers are wanted: lengths first, then angles. A text such as "5 5 5 90 90" gives
  // five and is refused before the remaining fields are read.
  if (count != 6 || quellix::strings::String_Error_Flag) {
    qm::Show_Error_Box("Bad Cell Parameters!");
    s.Blocked = true;
    return false;
  }
  s.Cell = {reals[0], reals[1], reals[2]};
  s.Angles = {reals[3], reals[4], reals[5]};
  real(1022, s.Wavelength);
  int checked = 0;
  kit::WDialogGetCheckBox(1006, checked);
  // The centring choice is held twice, as a letter for Fill_Check_Dialog and as a flag; both are
  // set together to keep them in step.
  s.Centring_Letter = checked != 0 ? 'Y' : 'N';
  s.Check_Centred = checked != 0;
  int entry = 1;
  kit::WDialogGetMenu(System_List, entry);
  s.Crystal_System = Crystal_System_Letter(entry);
  s.Reflection_File = std::string(quellix::strings::Trim_Blanks(Text(1002, 256)));
  real(1012, s.Threshold_Percent);
  kit::WDialogGetMenu(Format_List, entry);
  // The fields of the chosen mode alone are read, so the disabled ones cannot raise an error and
  // their settings keep their values.
  if (entry >= 1 && entry <= 3) {
    s.Hkl_Format = entry - 1;
    s.Powder = false;
    real(1027, s.N_Sigma);
  } else if (entry == 4) {
    s.Powder = true;
    real(1010, s.Max_Angle);
    real(1015, s.Fwhm_Factor);
  }
  if (errors != 0 || s.Reflection_File.empty()) {
    qm::Show_Warning_Box("Please, Check your Input Information. Try again!");
    s.Blocked = true;
    return false;
  }
  return true;
}

// The preview returns a record in which an absent optional or an entry of 0 means "leave this
// field". The dialog is selected once to read the code field and again after the preview, so that
// the writes reach it.
void Show_Reflection_Preview(const std::string& chosen) {
  kit::WDialogSelect(Main_Dialog);
  const Reflection_Preview p = Preview_Reflection_File(chosen, Text(1008, 40));
  kit::WDialogSelect(Main_Dialog);
  kit::WDialogPutString(1002, p.File_Field);
  if (p.Code_Field) kit::WDialogPutString(1008, *p.Code_Field);
  if (p.Format_Entry != 0) kit::WDialogPutOption(Format_List, p.Format_Entry);
  if (p.Mode_Fields) {
    const bool powder = p.Format_Entry == 4;
    Mode_Fields(powder);
    // These values come from Settings, not from the dialog, so unsaved typing in the fields is
    // replaced when the mode is set.
    if (powder) {
      kit::WDialogPutReal(1010, Settings.Max_Angle, "(f12.4)");
      kit::WDialogPutReal(1015, Settings.Fwhm_Factor, "(f12.4)");
    } else {
      kit::WDialogPutReal(1027, Settings.N_Sigma, "(f4.2)");
    }
    kit::WDialogPutReal(1012, Settings.Threshold_Percent, "(f8.2)");
  }
  if (p.Cell_Field) kit::WDialogPutString(1020, *p.Cell_Field);
  // The wavelength arrives as text and is put in as text, trimmed, without a conversion to a
  // number and back.
  if (p.Lambda_Field) kit::WDialogPutString(1022, std::string(quellix::strings::Trim_Blanks(*p.Lambda_Field)));
  if (p.System_Entry != 0) kit::WDialogPutOption(System_List, p.System_Entry);
}

// The control file is read before the dialog is loaded, so that Fill_Check_Dialog shows its
// values. When it blocks the program, the return comes before any dialog exists.
bool Check_Dialog_Loop() {
  Settings.Blocked = false;
  if (!quellix::strings::Trim_Blanks(Settings.Control_File).empty()) {
    Read_Check_Control_File();
    if (Settings.Blocked) return false;
  }
  kit::WDialogLoad(Main_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  // The values the dialog shows before it is filled.
  kit::WDialogSelect(Main_Dialog);
  for (int id : {1022, 1010, 1015}) kit::WDialogPutString(id, "0.0000");
  kit::WDialogPutString(1012, "0.00");
  kit::WDialogPutReal(1027, 3.0f, "(f4.2)");  // a spin field: it takes a value, not a text
  kit::WDialogPutCheckBox(1006, 1);
  Fill_Check_Dialog();
  // Change events are asked for once the fields are filled, and switched off again when the loop
  // ends.
  kit::Event_Enable(kit::Field_Changed, true);
  while (true) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Field_Changed) {
      // Both numbers must name the format list; an event that involves another control in either
      // place is ignored.
      if (m.Command_Value != Format_List || m.Value2 != Format_List) continue;
      kit::WDialogSelect(Main_Dialog);
      int entry = 1;
      kit::WDialogGetMenu(Format_List, entry);
      if (entry >= 1 && entry <= 3) {
        // Settings follows the list at once, ahead of Run, together with the enabled fields.
        Settings.Hkl_Format = entry - 1;
        Settings.Powder = false;
        Mode_Fields(false);
      } else if (entry == 4) {
        Settings.Powder = true;
        Mode_Fields(true);
      }
    } else if (kind == kit::Close_Request) {
      // The Info Window's close box closes that window alone.
      if (qm::Info_Window_Open && m.Window_Id == qm::Info_Window_Handle) {
        qm::Close_Info_Window();
        continue;
      }
      break;
    } else if (kind == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Help) {
        Open_Help();
      } else if (m.Command_Value == 1003) {
        Browse();
      } else if (m.Command_Value == 1029) {
        if (qm::Info_Window_Open)
          for (const char* line : {"   ", " Program finished OK!", "   "}) qm::Append_Info_Window(line);
        kit::WDialogUnload(Main_Dialog);
        break;
      } else if (m.Command_Value == 1028) {
        // A refused reading skips the check and the loop goes on, so the user can correct the
        // fields and run again. The dialog is selected afresh afterwards for the next event.
        if (Read_Check_Dialog() && !Settings.Blocked) Check_Space_Groups();
        kit::WDialogSelect(Main_Dialog);
      }
    }
  }
  kit::Event_Enable(kit::Field_Changed, false);
  return true;
}

int Check_Program_Main(int argc, char** argv) {
  Init_Check_Program(argc, argv);
  Get_Check_Argument(argc, argv);
  const bool finished = Check_Dialog_Loop();
  // Teardown runs whether or not the loop was reached: table and Info Window go while the kit is
  // still open, and messages return to the console after it has closed.
  quellix::sgtables::Remove_Space_Group_Info_Table();
  qm::Close_Info_Window();
  kit::Kit_Close();
  qm::Set_Message_Backend(qm::Console_Backend());
  // A control file that could not be used ends the program after its message.
  return finished ? 0 : 1;
}

}  // namespace quendel::window
