// The powder-pattern calculator ostrevan without its window: the conditions and program state,
// the keyword input file (structure keywords read by the library, pattern keywords here), its
// writer and the SrTiO3 template, the random super-cell, the reflections and structure factors,
// the profile sum, the pattern file and the listing.
//
// File choosers belong to the window: the routines that need one take the chosen path, an empty
// optional meaning the chooser was cancelled (which changes nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "patterns/diffraction_pattern.h"
#include "reflections/reflection_types.h"
#include "spacegroups/spg_types.h"
#include "structures/structure_file_frame.h"

namespace ostrevan {

inline constexpr std::string_view Default_Title = "Default Powder Pattern (neutrons)";

// Largest working atom list a super-cell may give (N1 N2 N3 times the expanded cell).
inline constexpr std::int64_t Max_Super_Cell_Atoms = 2000000;

struct Pattern_Conditions {
  std::string Title{Default_Title};  // 140 characters
  int Radiation = 1;                 // 1 neutrons, 0 X-rays
  float Lambda = 1.56f;
  float U = 0.02f, V = -0.02f, W = 0.12f, X = 0.0015f;
  float Ls = 4900.0f, Gs = 4900.0f;
  float Thmin = 1.0f, Thmax = 140.0f, Step = 0.05f;
  float Scale = 0.0f;  // inverse cell volume, set by the calculation
  float Bkg = 20.0f;
  float Sinthl_Max = 0.0f;  // derived from Thmax and Lambda
};

struct Calculator_State {
  std::string File_Name;     // 80, no directory
  std::string Code;          // 80, the file name without its extension
  std::string Pattern_File;  // 80
  std::string Work_Directory;
  int Status = 0;  // 0 nothing pending, 1 an error was reported, -1 end of the program
  std::string OS_Code = "UNIX";
  char Dir_Sep = '/';
  bool Super_Cell = false;
  bool Save_Atoms = false;
  bool Reflection_List = false;
  int N1 = 1, N2 = 1, N3 = 1;
  float Random_Distortion = 0.0f;
};

// The structure and the results of the last calculation.
struct Pattern_Model {
  quellix::metrics::Cell_Type Cell;
  quellix::spacegroups::Spg_Type Spg;
  std::string Spg_Text;  // the group as typed or read (40 characters)
  quellix::atoms::Atom_List_Type Atoms;
  quellix::metrics::Cell_Type Super_Cell;
  quellix::spacegroups::Spg_Type Super_Spg;  // "P 1"
  quellix::atoms::Atom_List_Type Work_Atoms;
  quellix::reflections::Reflection_List_Type Reflections;
  quellix::structures::File_Lines_Type File_Lines;
  quellix::patterns::Diffraction_Pattern Pattern;
};

inline Pattern_Conditions Conditions;
inline Calculator_State State;
inline Pattern_Model Model;

// sin(min(0.5 (Thmax + 10), 90) degrees) / Lambda.
float Max_Sinthl(const Pattern_Conditions& c);
// Every default of the conditions, radiation neutrons, and the derived maximum sin(theta)/lambda.
void Set_Default_Conditions();

// Conditions that the profile sum can use: an empty text, or the message that refuses them.
std::string Check_Pattern_Conditions(const Pattern_Conditions& c);

// ---- Input file --------------------------------------------------------------------------------
// The pattern keywords of the lines, first to last, up to the first ATOM line.
void Scan_Pattern_Keywords(const std::vector<std::string>& lines, int nlines);
// Reads the file named in the state (CIF or keyword file); status 0, 1 after a message, -1 for
// a blank name.
void Read_Pattern_Input_File();
// Writes the model as a keyword file: to the code followed by ".xtd", or with a blank code to the
// chosen path (nothing written when there is none). Returns the name written, empty when none.
std::string Write_Pattern_Input_File(const std::optional<std::string>& chosen = std::nullopt);
// Writes the SrTiO3 template to the chosen path and sets file name, code and pattern file name;
// a cancelled chooser writes nothing and changes nothing. True when written.
bool Write_Template_File(const std::optional<std::string>& chosen);
// The Open chooser's result: file name and code (up to the last "."); cancelled changes nothing.
// True when a file was chosen.
bool Select_Input_File(const std::optional<std::string>& chosen);
// The name after the last directory separator ('/' or '\').
std::string Base_Name(std::string_view path);

// ---- Calculation --------------------------------------------------------------------------------
// Fills list with N1 N2 N3 T atoms from the expanded cell contents, displaced at random within
// +-half_box (fractions of the unit cell); labels are the symbol, "_" and the three indices of the
// copy with two digits or more. Returns the number of atoms written, -1 when the count passes
// Max_Super_Cell_Atoms (the list is then untouched).
std::int64_t Generate_Super_Cell_Atoms(const std::vector<quellix::Vec3f>& positions, const std::vector<float>& biso,
                                       const std::vector<float>& occ, const std::vector<std::string>& symbols, int n1,
                                       int n2, int n3, const quellix::Vec3f& half_box,
                                       quellix::atoms::Atom_List_Type& list, unsigned seed);
// Every position of the unit cell (orbits of the atoms under the group) with Biso, the
// 4-character symbol and the occupancy M occ / m.
void Expand_Cell_Contents(const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& g,
                          std::vector<quellix::Vec3f>& positions, std::vector<float>& biso, std::vector<float>& occ,
                          std::vector<std::string>& symbols);

// The Pattern Calculation command after the dialog was read: status 0, or 1 after a message
// (nothing is then written).
void Calculate_Powder_Pattern(std::optional<unsigned> seed = std::nullopt);
// The calculated intensities of the conditions' grid; an empty text on success, else the
// message that refused the reflection or the conditions (the pattern is then reset).
std::string Calculate_Profile_Sum(const Pattern_Conditions& c, const quellix::reflections::Reflection_List_Type& reflex,
                                  quellix::patterns::Diffraction_Pattern& pattern);

// ---- Outputs ------------------------------------------------------------------------------------
// The pattern file: "!" and the title, x(1), step, x(n), then y + background eight to a line.
bool Write_Pattern_File(const std::string& name, const quellix::patterns::Diffraction_Pattern& pattern, float bkg);
// The listing named by the code followed by ".powder".
bool Write_Pattern_Listing();

// ---- Viewers -------------------------------------------------------------------------------------
// What the window provides: starting a program from an argument vector without waiting, and
// a read-only view of a text file that the user closes. Unset hooks do nothing.
struct Viewer_Hooks {
  std::function<void(const std::vector<std::string>& argv)> Start_Program;
  std::function<void(const std::string& title, const std::string& file)> Show_Text_File;
};
inline Viewer_Hooks Hooks;

// The plotting program on a pattern file: [suite directory/vistrell-2006, file], the suite
// directory being the TARNVALE environment variable (the bare name, found by the program search,
// when it is not set).
std::vector<std::string> Plotter_Command(const std::string& pattern_file);
// Starts the plotter on the state's pattern file when it exists; else the error box "Sorry, the
// file <name> was not found". True when started.
bool Show_Pattern_In_Plotter();
// The listing (the code followed by ".powder") in the "Ostrevan Text Editor" view, or the
// information box "The file <name> does not exist!".
bool View_Pattern_Listing();

}  // namespace ostrevan
