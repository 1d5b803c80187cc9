// Start of the Fourier-map program: settings, file names, files, banner, closing and the run
// sequence.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <new>
#include <stdexcept>

#include "export/grid_export.h"
#include "export/pdb_export.h"
#include "fourier_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace fourier {

namespace {

// One blank, 75 stars and the two "!" make 78 columns, the width the other lines of the box are
// built to.
std::string Star_Line() { return " !" + std::string(75, '*') + "!"; }

// The frame takes 8 columns before the text and 7 after it, so 63 columns of text give the 78 of
// Star_Line.
std::string Box_Line(std::string_view text) { return " !****  " + quellix::strings::Fit_Text(text, 63) + "  ****!"; }

// "Date: dd/mm/yyyy" in columns 1-16 and "Time: hh:mm:ss" in columns 50-63.
std::string Date_Field() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // tm_mon runs from 0 to 11 and tm_year counts from 1900, hence the additions: July 2026 is held
  // as 6 and 126.
  return quellix::system::Write_Format("(a,i2.2,a,i2.2,a,i4.4,t50,a,i2.2,a,i2.2,a,i2.2)", "Date: ", t.tm_mday, "/",
                                       t.tm_mon + 1, "/", t.tm_year + 1900, "Time: ", t.tm_hour, ":", t.tm_min, ":",
                                       t.tm_sec);
}

// Processor time of the whole process, with that of its threads added up, so a threaded step can
// count more seconds than the clock on the wall. The cast comes before the division to keep the
// fractions; only the difference of two calls has a meaning.
double Cpu_Seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The message goes to the listing once it is open, else to the screen.
std::ostream& Message_Stream() {
  if (Fourier.Listing.is_open()) return Fourier.Listing;
  return std::cout;
}

// The name up to and including the first "." of its file part, or the whole name and "." when
// it has none.
std::string Stem_With_Dot(const std::string& name) {
  // The search for the "." starts after the last "/", so that dots in folder names do not count:
  // "../runs/a.b.inp" gives "../runs/a.".
  const auto slash = name.find_last_of('/');
  const auto start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = name.find('.', start);
  if (dot == std::string::npos) return name + ".";
  return name.substr(0, dot + 1);
}

}  // namespace

// With the listing open the text goes to both places; without it Message_Stream is already the
// screen, and the second write is left out so that the text does not appear twice. Nothing is
// thrown: the caller has to return by itself, and the flag keeps the later steps from running.
void Fourier_Error_Message(std::string_view text) {
  Message_Stream() << " => Message Error: " << text << '\n';
  if (Fourier.Listing.is_open()) std::cout << " => Message Error: " << text << '\n';
  Fourier.Fourier_Error = true;
}

// Leaves Fourier_Error as it is, so it can only add to an error reported through
// Fourier_Error_Message, not stand in for one.
void Fourier_Error_Detail(std::string_view text) {
  Message_Stream() << " => " << text << '\n';
  if (Fourier.Listing.is_open()) std::cout << " => " << text << '\n';
}

void Fourier_Info_Message(std::string_view text) { Message_Stream() << " => " << text << '\n'; }

// Has to run before Get_Fourier_File_Names, because it clears the file names and the error flag
// which that function sets.
void Init_Fourier_Settings() {
  Fourier.Fourier_Error = false;
  Fourier.Input_File_Name.clear();
  Fourier.Output_File_Name.clear();
  Fourier.Fou_File_Name.clear();
  Fourier.Atm_File_Name.clear();
  Fourier.Pks_File_Name.clear();
  Fourier.Bin_File_Name.clear();
  Fourier.Export_Code.clear();
  Fourier.Mem_File_Name.clear();
  Fourier.Map_Title.clear();
  Fourier.Short_Title.clear();
  Fourier.Keyword_Flags.fill(0);
  Fourier.Fourier_Cell = {};
  Fourier.Fourier_SpG = {};
  Fourier.Fourier_Reflections.clear();
  quellix::atoms::Deallocate_Atom_List(Fourier.Fourier_Atoms);
  quellix::atoms::Allocate_Atom_List(Max_Fourier_Atoms, Fourier.Fourier_Atoms);
  Fourier.Fourier_Atoms.Natoms = 0;
  Fourier.List_Mode = 0;
  Fourier.Dist_Min = 1.0f;
  Fourier.Dist_Max = 2.5f;
  Fourier.Angle_Dist_Max = 0;
  Fourier.Peaks_Found = 0;
  Fourier.Peak_List.clear();
  Fourier.Map_Kind = 1;
  Fourier.Msf_Input = Fourier.Sf_List = Fourier.Use_Mem_File = false;
  Fourier.F000_Value = 0;
  Fourier.Map_Scale = 1;
  Fourier.S_Min = Fourier.S_Max = Fourier.Sigma_Cutoff = 0;
  Fourier.S_Max_Given = false;
  Fourier.Grid_Divisions.fill(0);
  Fourier.Transform_Matrix = {};
  // In the order h k l fo fc sf ph a b: the first five stand in columns 1 to 5 and the phase in
  // column 6; sf, a and b hold 0, which is no column number.
  Fourier.Column_Map = {1, 2, 3, 4, 5, 0, 6, 0, 0};
  Fourier.Peak_Count = 0;
  Fourier.Rho.clear();
  Fourier.Rho_Max = Fourier.Rho_Min = Fourier.Rho_Average = Fourier.Rho_Sigma = 0;
  Fourier.Reflections_Used = 0;
  Fourier.Cpu_Start = Fourier.Cpu_End = 0;
  // Closing an ifstream that is not open sets its failbit, so each close is guarded.
  if (Fourier.Control.is_open()) Fourier.Control.close();
  if (Fourier.Listing.is_open()) Fourier.Listing.close();
  if (Fourier.Fou_File.is_open()) Fourier.Fou_File.close();
  if (Fourier.Atm_File.is_open()) Fourier.Atm_File.close();
}

// Takes the names from two prompts, or from one or two arguments, and derives the others from the
// input name: "data.inp" gives data.fout, data.pks, data.bin and data.fou, with "data" as
// Export_Code. An empty name sets the error flag without a message, and only the closing lines
// then tell of it.
void Get_Fourier_File_Names(const std::vector<std::string>& args) {
  auto& f = Fourier;
  if (args.empty()) {
    Write_Fourier_Banner(std::cout);
    std::cout << " Input Data File (.inp): " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    f.Input_File_Name = std::string(quellix::strings::Trim_Blanks_Tabs_CR(answer));
    if (f.Input_File_Name.empty()) {
      f.Fourier_Error = true;
      return;
    }
    std::cout << " Output Data File (.out): " << std::flush;
    // At the end of the input getline leaves its string untouched, so without this the input name
    // would be taken for the output name too.
    answer.clear();
    std::getline(std::cin, answer);
    f.Output_File_Name = std::string(quellix::strings::Trim_Blanks_Tabs_CR(answer));
    // At the prompt the output name is required, whereas a command line may leave it out and get
    // the default below.
    if (f.Output_File_Name.empty()) {
      f.Fourier_Error = true;
      return;
    }
  } else if (args.size() > 2) {
    Fourier_Error_Message("Wrong arguments in command line");
    return;
  } else {
    f.Input_File_Name = std::string(quellix::strings::Trim_Blanks_Tabs_CR(args[0]));
    if (f.Input_File_Name.empty()) {
      f.Fourier_Error = true;
      return;
    }
    if (args.size() == 2) f.Output_File_Name = std::string(quellix::strings::Trim_Blanks_Tabs_CR(args[1]));
  }
  // The first "." of the file part names the extension: "./data.inp" is data.inp of folder ".".
  const auto slash = f.Input_File_Name.find_last_of('/');
  const auto start = slash == std::string::npos ? 0 : slash + 1;
  const auto dot = f.Input_File_Name.find('.', start);
  if (dot == std::string::npos) {
    // Copied before ".inp" is added, so that the exports are named without an extension:
    // "runs/quartz" stays as it is here, while the input file becomes "runs/quartz.inp".
    f.Export_Code = f.Input_File_Name;
    f.Input_File_Name += ".inp";
  } else {
    f.Export_Code = f.Input_File_Name.substr(0, dot);
  }
  // The input name has a "." in its file part by now, so the stem is Export_Code followed by that
  // dot.
  const std::string stem = Stem_With_Dot(f.Input_File_Name);
  if (f.Output_File_Name.empty()) {
    f.Output_File_Name = stem + "fout";
  } else {
    const auto oslash = f.Output_File_Name.find_last_of('/');
    // Only a "." in the file part counts as an extension: "./map" becomes "./map.fout", while
    // "out/v1.2" is kept.
    if (f.Output_File_Name.find('.', oslash == std::string::npos ? 0 : oslash + 1) == std::string::npos)
      f.Output_File_Name += ".fout";
  }
  f.Pks_File_Name = stem + "pks";
  f.Bin_File_Name = stem + "bin";
  f.Fou_File_Name = stem + "fou";
}

void Open_Fourier_Files() {
  auto& f = Fourier;
  std::error_code ec;
  // The error_code form returns false instead of throwing when the path cannot be examined. The
  // control file is dealt with first, so that a run without one leaves the output name untouched.
  if (!std::filesystem::exists(f.Input_File_Name, ec)) {
    Fourier_Error_Message("Input Control File does not exist");
    return;
  }
  f.Control.open(f.Input_File_Name);
  if (!f.Control) {
    Fourier_Error_Message("Opening the Input Control File: " + f.Input_File_Name);
    return;
  }
  // Cleared so that a value left by some earlier call is not reported as the reason of this
  // failure.
  errno = 0;
  if (!f.Listing.open(f.Output_File_Name)) {
    // Kept before the message is put together, since the calls made for that may change errno.
    const int reason = errno;
    Fourier_Error_Message("Opening the Output File: " + f.Output_File_Name +
                          (reason != 0 ? std::string(" (") + std::strerror(reason) + ")" : std::string()));
    return;
  }
  Write_Fourier_Banner(f.Listing);
}

void Write_Fourier_Banner(std::ostream& out) {
  out << Star_Line() << '\n';
  // 41 columns up to here, the 32 of Version_Text and 5 for the right edge make 78; a Version_Text
  // of another length would shift that edge.
  out << " !****  FOURIER MAPS CALCULATION PROGRAM " << Version_Text << "****!" << '\n';
  // 8 + 49 + 10 + 5 + 6 = 78 columns, which counts on a Release_Text of five characters.
  out << " !****  " << quellix::strings::Fit_Text("Tarnvale crystallographic suite (1990-2026)", 49)
      << "Release:  " << Release_Text << " ****!" << '\n';
  out << Box_Line("The Tarnvale crystallographic suite developers") << '\n';
  out << Box_Line("") << '\n';
  out << Box_Line(Date_Field()) << '\n';
  out << Star_Line() << '\n';
  out << " \n";
}

// Reads Cpu_End and Fourier_Error, so both must be final before the call.
void Write_Fourier_Closing(std::ostream& out) {
  using quellix::system::Write_Format;
  // When a run with names from the command line fails before its listing is open, this is the only
  // banner it prints.
  if (Fourier.Fourier_Error) Write_Fourier_Banner(out);
  out << " \n"
      << Write_Format("(t8,a,f8.2,a)", "Cpu Time: ", static_cast<float>(Fourier.Cpu_End - Fourier.Cpu_Start), " secs")
      << "\n \n";
  out << Write_Format("(t8,a)",
                      Fourier.Fourier_Error ? "Fourier Program finished in Error" : "Fourier Program finished OK")
      << "\n \n";
  out << Star_Line() << '\n';
  out << Box_Line(Fourier.Short_Title.substr(0, std::min<std::size_t>(63, Fourier.Short_Title.size()))) << '\n';
  out << Box_Line(Date_Field()) << '\n';
  out << " !****" << std::string(67, ' ') << "****!" << '\n';
  out << Star_Line() << '\n';
}

namespace {

// What the run is doing, named by the message of a failure no step reports itself.
std::string_view Running_Step = "the start";

// Steps a to g of the run and the exports, each while no step before it failed.
void Run_Fourier_Steps() {
  auto& f = Fourier;
  // Set ahead of every step, even one that is then skipped, because the handlers in Fourier_Main
  // quote it: an allocation failing in the map step reads "Not enough memory for the map". It
  // views string literals, so it is still valid after the stack has unwound.
  Running_Step = "opening the files";
  if (!f.Fourier_Error) Open_Fourier_Files();
  Running_Step = "reading the control file";
  if (!f.Fourier_Error) Read_Fourier_Control_File();
  Running_Step = "reading the reflections";
  if (!f.Fourier_Error) Read_Fourier_Reflections();
  Running_Step = "the map";
  if (!f.Fourier_Error) {
    // Either way the steps below take the density from Rho and its axes from Grid_Divisions;
    // Reflections_Used is checked only for the synthesis.
    if (f.Use_Mem_File) Read_Mem_Density();
    else Calc_Fourier_Map_FFT();
  }
  // A map of no reflection is flat: no result.
  if (!f.Fourier_Error && !f.Use_Mem_File && f.Reflections_Used == 0)
    Fourier_Error_Message("No reflection of " + f.Fou_File_Name +
                          " lies within the sin(theta)/lambda window and the sigma cut-off: the map would be flat");
  Running_Step = "the peak search";
  if (!f.Fourier_Error && f.Keyword_Flags[Flag_Scan] == 1) Search_And_Write_Peaks();
  Running_Step = "the listing";
  // The unit of the open listing is passed because the default, 6, is the screen.
  if (!f.Fourier_Error) Write_Fourier_Results(f.Listing.unit());
  Running_Step = "the binary map file";
  if (!f.Fourier_Error && f.Keyword_Flags[Flag_Bin] == 1) Write_Density_Map_Binary();
  Running_Step = "the map files";
  if (!f.Fourier_Error) {
    // The exports: the map as a VTK structured grid and as a binary grid file.
    namespace ex = quellix::exports;
    const auto& g = f.Grid_Divisions;
    // Column_Major has to match the layout of Rho, where the index along the first axis runs
    // fastest.
    const auto view = ex::Grid_View<float>::Column_Major(f.Rho, g[0], g[1], g[2]);
    const auto& m = f.Map_Limits;
    ex::Reset_Export_Error();
    // The first export that fails ends the chain, so the message carries its reason, and the
    // exports after it are not tried.
    if (!ex::Export_VTK_Grid(view, f.Fourier_Cell, m[0], m[1], m[2], m[3], m[4], m[5], f.Export_Code) ||
        !ex::Export_PDB(f.Fourier_Cell, f.Fourier_SpG, f.Fourier_Atoms, f.Export_Code) ||
        !ex::Export_Grid_Binary(view, f.Fourier_Cell, f.Map_Title, f.Export_Code, "P")) {
      Fourier_Error_Message("Writing the map files " + f.Export_Code +
                            ".vts, .pdb and .pgrid: " + ex::Export_Error_Message);
    }
  }
}

}  // namespace

void Free_Fourier_Arrays() {
  // clear alone keeps the capacity; shrink_to_fit asks for the memory back.
  Fourier.Rho.clear();
  Fourier.Rho.shrink_to_fit();
  Fourier.Peak_List.clear();
  Fourier.Peak_List.shrink_to_fit();
}

// Comes after the closing lines, since once the listing is closed Message_Stream falls back to the
// screen.
void Close_Fourier_Files() {
  auto& f = Fourier;
  if (f.Control.is_open()) f.Control.close();
  if (f.Fou_File.is_open()) f.Fou_File.close();
  if (f.Atm_File.is_open()) f.Atm_File.close();
  if (f.Listing.is_open()) f.Listing.close();
}

int Fourier_Main(const std::vector<std::string>& args) {
  auto& f = Fourier;
  // No exception ends the program: a failed allocation, or any other, ends the run in error with
  // its reason, and the closing lines are written as for every other error.
  try {
    // Set again here because the variable outlives a call and would still name the last step of an
    // earlier run.
    Running_Step = "the start";
    Init_Fourier_Settings();
    Get_Fourier_File_Names(args);
    // Taken after the names are known, so the time printed covers the steps and not the prompts.
    f.Cpu_Start = Cpu_Seconds();
    Run_Fourier_Steps();
  } catch (const std::bad_alloc&) {
    f.Rho = {};
    // bad_alloc is itself a std::exception, so its handler has to stand before the general one to
    // be reached.
    Fourier_Error_Message("Not enough memory for " + std::string(Running_Step));
  } catch (const std::exception& e) {
    Fourier_Error_Message("The run stopped in " + std::string(Running_Step) + ": " + e.what());
  }
  Free_Fourier_Arrays();
  // Read before the closing lines, which print the difference from Cpu_Start.
  f.Cpu_End = Cpu_Seconds();
  // The closing lines go to the listing when it was opened, else to the screen.
  if (f.Listing.is_open()) {
    Write_Fourier_Closing(f.Listing);
    // Forces out what is still buffered, so that a failed write shows in the stream state tested
    // next. The closing lines are already written by then, so such a failure is told on the screen
    // and by the status.
    f.Listing.flush();
    if (!f.Listing) {
      std::cout << " => Message Error: Writing the Output File\n";
      f.Fourier_Error = true;
    }
  } else {
    Write_Fourier_Closing(std::cout);
  }
  Close_Fourier_Files();
  // Read last, so that a listing that could not be written also gives status 1.
  return f.Fourier_Error ? 1 : 0;
}

}  // namespace fourier
