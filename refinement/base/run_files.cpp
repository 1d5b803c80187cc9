// The run file catalogue: option number -> unit, names tried in order, open mode and failure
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
  Open_File_Names[0] = name;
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
  if (quellix::system::File_Exists(name)) return Try_Open(unit, name, Append_Write);
  return Try_Open(unit, name, Replace_Write);
}

std::string Unit_Text(int unit) { return quellix::system::Write_Format("(' Unit:',i2)", unit); }

// A message of a file that could not be opened, with the system's reason for the last one tried.
void Own_Message(const std::string& text) { Set_Run_Error(text + Reason_Text()); }

void Build_Pattern_Suffix(int n) {
  if (!Pattern_Suffix_On) {
    Pattern_Suffix.clear();
  } else if (n < 1) {
    Pattern_Suffix = "_";
  } else {
    // Plain digits, however many the number has.
    Pattern_Suffix = "_" + std::to_string(n);
  }
}

}  // namespace

std::string Phase_Tag(int phase) {
  if (phase < 1) return "";
  return std::to_string(phase);
}

std::string Phase_Reflection_File_Name(int n, int phase) {
  const std::string suffix = !Pattern_Suffix_On ? std::string() : n < 1 ? std::string("_") : "_" + std::to_string(n);
  return (Alt_Reflection_Name ? std::string("hkl_out") : Run_File_Names[1]) + Phase_Tag(phase) + suffix + ".hkl";
}

void Report_Open_Error(int unit) {
  std::string line = " => Error opening file: " + Open_File_Names[0] + Unit_Text(unit) + Reason_Text();
  Set_Run_Error(line);
}

void Open_Run_File(int option, int n, int phase, std::optional<std::string_view> kind) {
  if (option == 1000) {
    Pattern_Suffix_On = true;
    return;
  }
  Build_Pattern_Suffix(n);
  const std::string& C = Run_File_Names[1];
  const std::string D = (n >= 1 && n <= 80) ? Run_File_Names[n + 1] : std::string();
  const std::string E = (n >= 1 && n <= 80) ? Data_File_Extensions[n] : std::string();
  const std::string& S = Pattern_Suffix;
  const std::string P = Phase_Tag(phase);

  auto generic = [](int unit, bool opened) {
    if (!opened) Report_Open_Error(unit);
  };

  switch (option) {
    case -12: {
      Open_Unit = 12;
      if (Try_Open(Background_Unit, C + S + ".bac", Unknown_Read_Write)) return;
      if (Try_Open(Background_Unit, D + ".bac", Unknown_Read_Write)) return;
      Own_Message(" => Error opening a BAC-file: " + D + ".bac");
      return;
    }
    case -1:
    case 1: {
      // The control file is always opened as an existing file, and only read: a code that
      // begins with "starting" must never empty the file it names, and the refined file is
      // written beside it and put in its place at the end.
      Open_Unit = 1;
      generic(1, Try_Open(1, C + (option == 1 ? ".pcr" : ".new"), Old_Read));
      return;
    }
    case 2: {
      Open_Unit = 7;
      if (!Try_Open(Listing_Unit, C + ".out", Replace_Write)) {
        Report_Open_Error(Listing_Unit);
        Show_Stop_Warning(Run_Error_Message, 1);
        return;
      }
      Open_Unit = 8;
      generic(8, Try_Open(Summary_Unit, C + ".sum", Replace_Write));
      return;
    }
    case 3:
      Open_Unit = 3;
      generic(3, Try_Open(Symmetry_Unit, C + ".sym", Replace_Write));
      return;
    case 4:
      Open_Unit = 2;
      generic(2, Open_Appended(Rpa_Unit, C + ".rpa"));
      return;
    case 5: {
      Open_Unit = 4;
      static const std::vector<std::string> Extensions = {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"};
      std::string& extension = Data_File_Extensions[n >= 1 && n <= 80 ? n : 0];
      const std::string first = E.empty() ? std::string(".dat") : E;
      extension = first;
      if (Try_Open(4, D + first, Old_Read)) return;
      for (const std::string& e : Extensions) {
        extension = e;
        if (Try_Open(4, D + e, Old_Read)) return;
      }
      std::string code = D.empty() ? std::string(C.empty() ? "" : C.substr(0, 1)) : D;
      Own_Message(" ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + code + Unit_Text(4));
      return;
    }
    case 6: {
      Open_Unit = 15;
      Alt_Reflection_Name = false;
      const bool own = n >= 1 && n <= 80 && Use_Data_File_Name[n];
      if (Try_Open(15, own ? D + E : C + P + S + ".hkl", Old_Read_Write)) return;
      Alt_Reflection_Name = true;
      if (Try_Open(15, D + S + ".int", Old_Read_Write)) return;
      if (Try_Open(15, "hkl" + P + S + ".hkl", Old_Read_Write)) return;
      if (Try_Open(15, C + P + S + ".int", Old_Read_Write)) return;
      Own_Message(" => Error opening a (hkl)-file: " + C + P + ".hkl," + "hkl" + P + ".hkl," + D + S + ".int" +
                  Unit_Text(15));
      return;
    }
    case 7:
      Open_Unit = 9;
      generic(9, Try_Open(9, C + S + (kind ? ".msf" : ".fou"), Replace_Read_Write));
      return;
    case 8:
      Open_Unit = 10;
      generic(10, Try_Open(Reflection_File_Unit, C + S + ".hkl", Replace_Write));
      return;
    case 9:
      Open_Unit = 11;
      generic(11, Open_Appended(11, C + ".sav"));
      return;
    case 10: {
      Open_Unit = 16;
      generic(Phase_Reflection_Unit,
              Try_Open(Phase_Reflection_Unit, Phase_Reflection_File_Name(n, phase), Replace_Write));
      return;
    }
    case 11: {
      Open_Unit = 17;
      const std::string name = (phase < 0 && phase != -1) ? C + S + Phase_Tag(-phase) + ".prf" : C + S + ".prf";
      generic(17, Try_Open(Prf_Unit, name, Replace_Write));
      return;
    }
    case 12: {
      Open_Unit = 12;
      const std::string first = C + S + ".bac";
      const std::string message = " => Error opening a BAC-file: " + first + "   - or - " + D + ".bac";
      if (quellix::system::File_Exists(first)) {
        if (!Try_Open(Background_Unit, first, Old_Read)) Own_Message(message);
        return;
      }
      const std::string second = D + ".bac";
      if (quellix::system::File_Exists(second)) {
        if (!Try_Open(Background_Unit, second, Old_Read)) Own_Message(message);
        return;
      }
      Open_File_Names[0] = second;
      Own_Message(message);
      return;
    }
    case 13: {
      Open_Unit = 13;
      const std::string name = (n >= 0 && n <= 80) ? Open_File_Names[n] : std::string();
      if (!Try_Open(13, name, Old_Read)) Own_Message("Error opening Instrumental Resolution File: " + name);
      return;
    }
    case 14:
      Open_Unit = 14;
      generic(14, Try_Open(14, C + ".sim", Replace_Write));
      return;
    case 15:
      Open_Unit = 18;
      generic(18, Try_Open(18, C + P + ".sch", Replace_Write));
      return;
    case 16:
      Open_Unit = 19;
      generic(19, Try_Open(19, C + ".new", Replace_Write));
      return;
    case 17:
      Open_Unit = 21;
      generic(21, Try_Open(21, n == 0 ? C + ".ins" : C + S + ".inp", Replace_Write));
      return;
    case 18:
      Open_Unit = 22;
      generic(22, Try_Open(22, C + P + ".atm", Replace_Write));
      return;
    case 19:
      Open_Unit = 23;
      generic(23, Try_Open(23, C + P + S + ".sub", Replace_Write));
      return;
    case 20: {
      Open_Unit = 24;
      if (Try_Open(24, C + ".shp", Old_Read)) return;
      generic(24, Try_Open(24, "global.shp", Old_Read));
      return;
    }
    case 21: {
      Open_Unit = 25;
      if (Try_Open(25, C + S + ".cor", Old_Read)) return;
      generic(25, Try_Open(25, "cor" + S + ".cor", Old_Read));
      return;
    }
    case 22: {
      Open_Unit = 26;
      const std::string name = n < 2 ? C + P + "_cltr.int" : C + P + S + "_cltr.int";
      generic(26, Try_Open(26, name, Replace_Write));
      return;
    }
    case 24:
      Open_Unit = 29;
      generic(Microstructure_Unit, Try_Open(Microstructure_Unit, C + P + S + ".mic", Replace_Write));
      return;
    case 25:
      Open_Unit = 31;
      generic(31, Try_Open(31, C + ".spf", Replace_Write));
      return;
    case 26:
      Open_Unit = 32;
      generic(32, Try_Open(32, "edma.input", Replace_Write));
      return;
    // Plot files of the pattern beside the profile file: the Grace project, the difference
    // profile for PGF plots and the anomalous-scattering patterns.
    case 27:
      Open_Unit = 36;
      generic(36, Try_Open(36, C + S + ".agr", Replace_Write));
      return;
    case 28:
      Open_Unit = 37;
      generic(37, Try_Open(37, C + S + "_dif.pgf", Replace_Write));
      return;
    case 29:
      Open_Unit = 38;
      generic(38, Try_Open(38, C + S + "_ano.dat", Replace_Write));
      return;
    default: Set_Run_Error(quellix::system::Write_Format("(' => Illegal option nopf:',i0)", option)); return;
  }
}

}  // namespace tarnvale
