// The run file catalogue: option -> unit, names tried in order, open mode and failure
// message.
#include "base/run_files.h"

#include <string>
#include <vector>

#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

using quellix::system::File_Action;
using quellix::system::File_Position;
using quellix::system::File_Status;

// Position defaults to Rewind, so the constants below name a position only where writing must
// start at the end of the file.
struct Mode {
  File_Status status;
  File_Action action;
  File_Position position = File_Position::Rewind;
};

const Mode Old_Read{File_Status::Old, File_Action::Read};
const Mode Old_Read_Write{File_Status::Old, File_Action::Read_Write};
const Mode Replace_Write{File_Status::Replace, File_Action::Write};
const Mode Replace_Read_Write{File_Status::Replace, File_Action::Read_Write};
const Mode Unknown_Read_Write{File_Status::Unknown, File_Action::Read_Write};
const Mode Append_Write{File_Status::Old, File_Action::Write, File_Position::Append};

// Opens `name` on `unit` with `mode`, first disconnecting whatever the unit holds; the name is
// kept as the last one tried.
bool Try_Open(int unit, const std::string& name, const Mode& mode) {
  // The name is stored before the attempt because Report_Open_Error reads it from slot 0
  // afterwards. When several names are tried, the slot ends with the one that opened or, after a
  // failure, the last one refused.
  Shell_Files.Open_Names[0] = name;
  // The close comes before the outcome of the open is known, so a failed attempt also costs the
  // unit its former file.
  quellix::system::Close_Unit(unit);
  quellix::system::Open_Options options;
  options.status = mode.status;
  options.action = mode.action;
  options.position = mode.position;
  return quellix::system::Open_Unit(unit, name, options) == 0;
}

// " (reason)" of the last file that could not be opened.
std::string Reason_Text() { return " (" + quellix::system::Open_Failure_Reason() + ")"; }

// A file kept from run to run and appended to: appended when it exists, else created.
bool Open_Appended(int unit, const std::string& name) {
  // Append_Write has status Old and suits a file that is already there. Replace_Write would
  // discard earlier runs' records, so it is reached only when the existence test fails.
  if (quellix::system::File_Exists(name)) return Try_Open(unit, name, Append_Write);
  return Try_Open(unit, name, Replace_Write);
}

// The i2 field right-aligns the number in two columns: unit 4 gives " Unit: 4" and unit 12 gives "
// Unit:12".
std::string Unit_Text(int unit) { return quellix::system::Write_Format("(' Unit:',i2)", unit); }

// A message of a file that could not be opened, with the system's reason for the last one tried.
void Own_Message(const std::string& text) { Set_Run_Error(text + Reason_Text()); }

// Rebuilds the shared suffix from the pattern number of the current call. With the suffix on, n =
// 3 gives "_3", n = 12 gives "_12" and n = 0 gives "_"; with it off the result is empty whatever n
// is.
void Build_Pattern_Suffix(int n) {
  if (!Pattern_Names.Suffix_On) {
    Pattern_Names.Suffix.clear();
  } else if (n < 1) {
    Pattern_Names.Suffix = "_";
  } else {
    // Plain digits, however many the number has.
    Pattern_Names.Suffix = "_" + std::to_string(n);
  }
}

}  // namespace

// A phase below 1 gives an empty tag, so names built with it fall back to the form without a phase
// number. There is no upper check.
std::string Phase_Tag(int phase) {
  if (phase < 1) return "";
  return std::to_string(phase);
}

// Works out the suffix from its own n instead of reading Pattern_Names.Suffix, so a caller gets
// the right name whichever pattern was opened last, and the shared suffix stays untouched. With
// code "abc", n = 3, phase 2 and the suffix on, the result is "abc2_3.hkl", or "hkl_out2_3.hkl"
// when Alt_Reflection_Name is set.
std::string Phase_Reflection_File_Name(int n, int phase) {
  const std::string suffix = !Pattern_Names.Suffix_On ? std::string()
                             : n < 1                  ? std::string("_")
                                                      : "_" + std::to_string(n);
  return (Alt_Reflection_Name ? std::string("hkl_out") : Shell_Files.Names[1]) + Phase_Tag(phase) + suffix + ".hkl";
}

// The file name and the reason both come from the latest attempt, so call this before another open
// is tried. The unit argument serves the text alone.
void Report_Open_Error(int unit) {
  std::string line = " => Error opening file: " + Shell_Files.Open_Names[0] + Unit_Text(unit) + Reason_Text();
  Set_Run_Error(line);
}

// Failure is reported through the run error and not by a return value, so callers must look there.
// Open_Unit is set before each attempt and keeps the new unit even when the open fails.
void Open_Run_File(int option, int n, int phase, std::optional<std::string_view> kind) {
  // Returns before the suffix is rebuilt, so Pattern_Names.Suffix keeps its old text until the
  // next call that opens a file.
  if (option == run_file::Pattern_Suffix) {
    Pattern_Names.Suffix_On = true;
    return;
  }
  Build_Pattern_Suffix(n);
  const std::string& C = Shell_Files.Names[1];
  // Slot 1 of Names holds the run's code, so data-file names sit one slot higher: pattern 1 is in
  // slot 2 and pattern 80 in slot 81. An n outside 1..80, such as the default 0, leaves D and E
  // empty instead of indexing out of range.
  const std::string D = (n >= 1 && n <= 80) ? Shell_Files.Names[n + 1] : std::string();
  // Extensions are not shifted as the names are: pattern n uses slot n. The copy matters in the
  // Data case, which overwrites that slot while it searches.
  const std::string E = (n >= 1 && n <= 80) ? Shell_Files.Data_Extensions[n] : std::string();
  const std::string& S = Pattern_Names.Suffix;
  const std::string P = Phase_Tag(phase);

  // The open is an argument of this helper and has therefore finished when the body runs, so the
  // report sees the name and reason of that open.
  auto generic = [](int unit, bool opened) {
    if (!opened) Report_Open_Error(unit);
  };

  switch (option) {
    case run_file::Background_Update: {
      Open_Unit = Background_Unit;
      if (Try_Open(Background_Unit, C + S + ".bac", Unknown_Read_Write)) return;
      if (Try_Open(Background_Unit, D + ".bac", Unknown_Read_Write)) return;
      // The text names the second file, and the reason appended to it also belongs to that second
      // attempt.
      Own_Message(" => Error opening a BAC-file: " + D + ".bac");
      return;
    }
    case run_file::Refined_Control:
    case run_file::Control: {
      // The control file is always opened as an existing file, and only read: a code that
      // begins with "starting" must never empty the file it names, and the refined file is
      // written beside it and put in its place at the end.
      Open_Unit = Control_Unit;
      generic(Control_Unit, Try_Open(Control_Unit, C + (option == run_file::Control ? ".pcr" : ".new"), Old_Read));
      return;
    }
    case run_file::Listing: {
      Open_Unit = Listing_Unit;
      if (!Try_Open(Listing_Unit, C + ".out", Replace_Write)) {
        Report_Open_Error(Listing_Unit);
        // A run cannot go on without its listing: the non-zero stop ends the program after the box
        // is shown. A summary that fails to open, below, merely sets the run error.
        Show_Stop_Warning(Run_Error_Message, 1);
        return;
      }
      Open_Unit = Summary_Unit;
      generic(Summary_Unit, Try_Open(Summary_Unit, C + ".sum", Replace_Write));
      return;
    }
    case run_file::Symmetry:
      Open_Unit = Symmetry_Unit;
      generic(Symmetry_Unit, Try_Open(Symmetry_Unit, C + ".sym", Replace_Write));
      return;
    case run_file::Rpa:
      Open_Unit = Rpa_Unit;
      generic(Rpa_Unit, Open_Appended(Rpa_Unit, C + ".rpa"));
      return;
    case run_file::Data: {
      Open_Unit = Data_Unit;
      static const std::vector<std::string> Extensions = {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
      // This is a reference into the shell's table, so the search leaves its result there. An n
      // outside 1..80 uses slot 0 as a scratch place.
      std::string& extension = Shell_Files.Data_Extensions[n >= 1 && n <= 80 ? n : 0];
      const std::string first = E.empty() ? std::string(".dat") : E;
      // Set before each attempt, so on success the slot holds the extension that worked. If
      // "abc.dat" is refused and "abc.uxd" opens, the slot keeps ".uxd"; the next Data call for
      // this pattern starts with it, and Reflection_Input can build the data file's name from it.
      extension = first;
      if (Try_Open(Data_Unit, D + first, Old_Read)) return;
      for (const std::string& e : Extensions) {
        extension = e;
        if (Try_Open(Data_Unit, D + e, Old_Read)) return;
      }
      std::string code = D.empty() ? std::string(C.empty() ? "" : C.substr(0, 1)) : D;
      // The reason added here is that of the last extension tried, not of the first name.
      Own_Message(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + code +
                  Unit_Text(Data_Unit));
      return;
    }
    case run_file::Reflection_Input: {
      Open_Unit = Reflection_Input_Unit;
      // Cleared on every call, so the flag describes the latest Reflection_Input alone.
      // Phase_Reflection_File_Name reads it later to choose between the run's code and "hkl_out".
      Alt_Reflection_Name = false;
      // The range test must stay in front, since it keeps the table from being indexed with an n
      // outside 1..80.
      const bool own = n >= 1 && n <= 80 && Shell_Files.Use_Data_File_Name[n];
      // With code "abc", data name "dat3", phase 2, n = 3 and the suffix on, the names tried are
      // "abc2_3.hkl", "dat3_3.int", "hkl2_3.hkl" and "abc2_3.int". When the pattern uses its
      // data-file name, the first becomes that name with its stored extension.
      if (Try_Open(Reflection_Input_Unit, own ? D + E : C + P + S + ".hkl", Old_Read_Write)) return;
      Alt_Reflection_Name = true;
      if (Try_Open(Reflection_Input_Unit, D + S + ".int", Old_Read_Write)) return;
      if (Try_Open(Reflection_Input_Unit, "hkl" + P + S + ".hkl", Old_Read_Write)) return;
      if (Try_Open(Reflection_Input_Unit, C + P + S + ".int", Old_Read_Write)) return;
      Own_Message(" => Error opening a (hkl)-file: " + C + P + ".hkl," + "hkl" + P + ".hkl," + D + S + ".int" +
                  Unit_Text(Reflection_Input_Unit));
      return;
    }
    case run_file::Fourier:
      Open_Unit = Fourier_Unit;
      // Only the presence of kind counts; its text is not read.
      generic(Fourier_Unit, Try_Open(Fourier_Unit, C + S + (kind ? ".msf" : ".fou"), Replace_Read_Write));
      return;
    case run_file::Reflections:
      Open_Unit = Reflection_File_Unit;
      generic(Reflection_File_Unit, Try_Open(Reflection_File_Unit, C + S + ".hkl", Replace_Write));
      return;
    case run_file::Saved_Reflections:
      Open_Unit = Saved_Reflections_Unit;
      generic(Saved_Reflections_Unit, Open_Appended(Saved_Reflections_Unit, C + ".sav"));
      return;
    case run_file::Phase_Reflections: {
      Open_Unit = Phase_Reflection_Unit;
      generic(Phase_Reflection_Unit,
              Try_Open(Phase_Reflection_Unit, Phase_Reflection_File_Name(n, phase), Replace_Write));
      return;
    }
    case run_file::Prf: {
      Open_Unit = Prf_Unit;
      // A negative phase asks for the plot of one phase: with the suffix off, -3 gives "abc3.prf".
      // The values -1, 0 and above all give "abc.prf".
      const std::string name = (phase < 0 && phase != -1) ? C + S + Phase_Tag(-phase) + ".prf" : C + S + ".prf";
      generic(Prf_Unit, Try_Open(Prf_Unit, name, Replace_Write));
      return;
    }
    case run_file::Background: {
      Open_Unit = Background_Unit;
      const std::string first = C + S + ".bac";
      const std::string message = " => Error opening a BAC-file: " + first + "   - or - " + D + ".bac";
      // Existence decides which file is used: a first file that is present but cannot be opened is
      // reported, and the second is not tried in its place.
      if (quellix::system::File_Exists(first)) {
        if (!Try_Open(Background_Unit, first, Old_Read)) Own_Message(message);
        return;
      }
      const std::string second = D + ".bac";
      if (quellix::system::File_Exists(second)) {
        if (!Try_Open(Background_Unit, second, Old_Read)) Own_Message(message);
        return;
      }
      // No open has been attempted on this path, so the name is recorded by hand to keep slot 0 on
      // the last candidate.
      Shell_Files.Open_Names[0] = second;
      Own_Message(message);
      return;
    }
    case run_file::IRF: {
      Open_Unit = IRF_Unit;
      // Here the name comes ready-made from Open_Names and not from the code. It is copied because
      // Try_Open writes slot 0, which is also the slot read for n = 0.
      const std::string name = (n >= 0 && n <= 80) ? Shell_Files.Open_Names[n] : std::string();
      if (!Try_Open(IRF_Unit, name, Old_Read)) Own_Message("Error opening Instrumental Resolution File: " + name);
      return;
    }
    case run_file::Simulated:
      Open_Unit = Simulated_Unit;
      generic(Simulated_Unit, Try_Open(Simulated_Unit, C + ".sim", Replace_Write));
      return;
    case run_file::Structure_Plot:
      Open_Unit = Structure_Plot_Unit;
      generic(Structure_Plot_Unit, Try_Open(Structure_Plot_Unit, C + P + ".sch", Replace_Write));
      return;
    case run_file::New_Control:
      Open_Unit = New_Control_Unit;
      generic(New_Control_Unit, Try_Open(New_Control_Unit, C + ".new", Replace_Write));
      return;
    case run_file::Program_Input:
      Open_Unit = Program_Input_Unit;
      // n = 0 selects the ".ins" name, which leaves out the suffix because that would be a bare
      // "_" when suffixes are on. Pattern 2 gives "abc_2.inp" then.
      generic(Program_Input_Unit, Try_Open(Program_Input_Unit, n == 0 ? C + ".ins" : C + S + ".inp", Replace_Write));
      return;
    case run_file::Atom_File:
      Open_Unit = Atom_File_Unit;
      generic(Atom_File_Unit, Try_Open(Atom_File_Unit, C + P + ".atm", Replace_Write));
      return;
    case run_file::Phase_Profile:
      Open_Unit = Phase_Profile_Unit;
      generic(Phase_Profile_Unit, Try_Open(Phase_Profile_Unit, C + P + S + ".sub", Replace_Write));
      return;
    case run_file::Numerical_Profile: {
      Open_Unit = Numerical_Profile_Unit;
      if (Try_Open(Numerical_Profile_Unit, C + ".shp", Old_Read)) return;
      // If both opens fail, the report names "global.shp", the later of the two.
      generic(Numerical_Profile_Unit, Try_Open(Numerical_Profile_Unit, "global.shp", Old_Read));
      return;
    }
    case run_file::Corrections: {
      Open_Unit = Correction_Unit;
      if (Try_Open(Correction_Unit, C + S + ".cor", Old_Read)) return;
      generic(Correction_Unit, Try_Open(Correction_Unit, "cor" + S + ".cor", Old_Read));
      return;
    }
    case run_file::Cluster: {
      Open_Unit = Cluster_Unit;
      // The suffix enters from pattern 2 on: for phase 1 with suffixes on, n = 1 gives
      // "abc1_cltr.int" and n = 2 gives "abc1_2_cltr.int".
      const std::string name = n < 2 ? C + P + "_cltr.int" : C + P + S + "_cltr.int";
      generic(Cluster_Unit, Try_Open(Cluster_Unit, name, Replace_Write));
      return;
    }
    case run_file::Microstructure:
      Open_Unit = Microstructure_Unit;
      generic(Microstructure_Unit, Try_Open(Microstructure_Unit, C + P + S + ".mic", Replace_Write));
      return;
    case run_file::Superflip:
      Open_Unit = Superflip_Unit;
      generic(Superflip_Unit, Try_Open(Superflip_Unit, C + ".spf", Replace_Write));
      return;
    case run_file::EDMA:
      Open_Unit = EDMA_Unit;
      // The name carries neither code nor suffix, so runs in the same directory replace each
      // other's file.
      generic(EDMA_Unit, Try_Open(EDMA_Unit, "edma.input", Replace_Write));
      return;
    // Plot files of the pattern beside the profile file: the Grace project, the difference
    // profile for PGF plots and the anomalous-scattering patterns.
    case run_file::Grace:
      Open_Unit = Grace_Unit;
      generic(Grace_Unit, Try_Open(Grace_Unit, C + S + ".agr", Replace_Write));
      return;
    case run_file::Difference_Plot:
      Open_Unit = Difference_Plot_Unit;
      generic(Difference_Plot_Unit, Try_Open(Difference_Plot_Unit, C + S + "_dif.pgf", Replace_Write));
      return;
    case run_file::Anomalous_Plot:
      Open_Unit = Anomalous_Plot_Unit;
      generic(Anomalous_Plot_Unit, Try_Open(Anomalous_Plot_Unit, C + S + "_ano.dat", Replace_Write));
      return;
    // Numbers without a case, such as 0 or 23, end here with Open_Unit unchanged, though the
    // pattern suffix has already been rebuilt.
    default: Set_Run_Error(quellix::system::Write_Format("(' => Illegal option nopf:',i0)", option)); return;
  }
}

}  // namespace tarnvale
