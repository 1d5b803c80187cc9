// Wendral's state, the resolution of its input file and the run sequence of its main routine.
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "system/format_engine.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;

// The one shared state of a run: name resolution writes the file names here and the main routine
// reads them back.
Wendral_State State;

// Starts from a fresh state, then sizes the flat tables. Each dimension has one slot more than its
// limit, so an index equal to the limit is still in range.
void Reset_State() {
  State = Wendral_State{};
  const std::size_t chars = (Max_Irreps + 1) * (Max_Ops + 1);
  State.Irrep_Char_Re.assign(chars, 0.0f);
  State.Irrep_Char_Im.assign(chars, 0.0f);
  // The index of the first element for operator Max_Ops + 1 serves as the length, so the size
  // follows the same formula as the lookups.
  const std::size_t elements = Wendral_State::Element_Index(0, 0, 0, Max_Ops + 1);
  State.Irrep_Amp.assign(elements, 0.0f);
  State.Irrep_Phase.assign(elements, 0.0f);
  const std::size_t atoms = (Max_Sites + 1) * (Max_Site_Atoms + 1);
  State.Site_Atom_Label.assign(atoms, std::string());
  State.Site_Atom_Generator.assign(atoms, std::string());
  State.Site_Atom_Symm.assign(atoms, std::string());
  State.Site_Atom_Pos.assign(atoms, quellix::Vec3f{});
  State.Group_K = quellix::reflections::Default_Group_K();
}

namespace {

// Strips spaces but not tabs or carriage returns; an all-blank text gives an empty string. For "
// ab " first is 2 and last is 3, so two characters are kept.
std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void Console(std::string_view line) { std::cout << line << '\n'; }

}  // namespace

// Does not return to its caller: the Run_Stop it throws is caught in Irreps_Main, which closes the
// units. Call it from code running inside that try block.
void Stop_Run(std::string_view message) {
  std::cout << message << '\n';
  // The listing is opened after the input file, so an early stop may have the console alone to
  // write to.
  if (sys::Is_Unit_Connected(Listing_Unit)) sys::Write_Record(Listing_Unit, message);
  throw Run_Stop{1};
}

// Sets both the input file's name and the code from which the output names are built. The text is
// cut to 40 characters, then a "!" and what follows it are dropped, then the blanks around it.
void Resolve_Input_File(std::string_view given) {
  std::string code(given.substr(0, 40));
  if (const auto bang = code.find('!'); bang != std::string::npos) code.erase(bang);
  code = Trim(code);
  // Only a "." in the last component of the path starts an extension.
  const auto slash = code.find_last_of("/\\");
  // With "run.1/mn3" the slash is at 5 and the search starts at 6, so the dot in the directory
  // name is ignored and the name counts as having no extension.
  const auto base_start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = code.find('.', base_start);
  if (dot != std::string::npos) {
    State.Input_File_Name = code;
    // The code ends at the first dot of the last component: "data/mn3.smb" gives "data/mn3", while
    // the input name keeps its extension.
    State.File_Code = code.substr(0, dot);
    return;
  }
  State.File_Code = code;
  // When both files exist the .xtd one wins; .smb is the fallback and is not tested here.
  if (sys::File_Exists(code + ".xtd")) {
    State.Input_File_Name = code + ".xtd";
  } else {
    State.Input_File_Name = code + ".smb";
  }
}

// Failures to open a file return 1 at once; later ones arrive as Run_Stop, whose status is
// returned after the units are closed.
int Irreps_Main(int argc, char** argv) {
  Reset_State();
  Console("  ");
  Console("  ");
  Console("");
  Console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  Console("   +++ PROGRAM:Wendral (Version 5.00, July 2016)  +++");
  Console("   +++ Tarnvale suite: representation analysis    +++");
  Console("   +++++++++++++++++++++++++++++++++++++++++++++++++++");
  Console("");
  Console(" ");

  std::string given;
  if (argc > 1) given = std::string(argv[1]).substr(0, 132);
  // A missing or blank argument leads to the prompt, which is flushed because it ends without a
  // newline.
  if (Trim(given).empty()) {
    std::cout << " => Code of the Input file (XX for XX.opr or XX.smb): " << std::flush;
    std::getline(std::cin, given);
    given = given.substr(0, 40);
  }
  Resolve_Input_File(given);

  int lines = 0;
  if (!sys::File_Exists(State.Input_File_Name)) {
    Console("  => Error opening the input file of code: " + State.File_Code);
  } else {
    sys::Open_Options in;
    in.status = sys::File_Status::Old;
    in.action = sys::File_Action::Read;
    if (const int ier = sys::Open_Unit(Input_Unit, State.Input_File_Name, in); ier != 0) {
      Console("   IER:  " + std::to_string(ier));
      Console(" => Error opening the input file of code: " + State.File_Code);
      return 1;
    }
    // A first pass counts the records for Read_Input_File; the rewind then puts the unit back at
    // the first record, without which the reader would start at the end.
    std::string record;
    while (sys::Read_Record(Input_Unit, record) == 0) ++lines;
    sys::Rewind_Unit(Input_Unit);
  }

  // The outputs go beside the input: code "data/mn3" gives "data/mn3.bsr" and "data/mn3.tv".
  // Existing files of those names are replaced.
  State.Listing_File_Name = State.File_Code + ".bsr";
  State.Block_File_Name = State.File_Code + ".tv";
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(Listing_Unit, State.Listing_File_Name, out) != 0 ||
      sys::Open_Unit(Block_Unit, State.Block_File_Name, out) != 0) {
    Console(" => Error opening the output files of code: " + State.File_Code);
    // The input, and the listing if only the second open failed, may already be connected here.
    sys::Close_All_Units();
    return 1;
  }
  for (const char* line : {"   -------------------------------", "   Output of WENDRAL for Tarnvale",
                           "   -------------------------------",
                           "   The group of lines starting with the symbol of space groups and ",
                           "   finishing with the last keyword BASI, may be pasted into the PCR file", "  "}) {
    sys::Write_Record(Block_Unit, line);
  }

  int status = 0;
  try {
    Read_Input_File(lines);
    if (!State.Kvec_Given) {
      const char* message = " => Calculation of IRreps omitted ... no KVEC keyword given! ";
      Console(message);
      sys::Write_Record(Listing_Unit, message);
      throw Run_Stop{1};
    }
    // The irreps of the run, the per-site analysis and the basis functions are not built yet:
    // the run ends here, in error, rather than report results it has not computed.
    const char* missing = " => The analysis of the irreducible representations is not available in this version of Wendral";
    Console(missing);
    sys::Write_Record(Listing_Unit, missing);
    throw Run_Stop{1};
  } catch (const Run_Stop& stop) {
    status = stop.status;
  }
  sys::Close_All_Units();
  return status;
}

}  // namespace wendral
