// The control data of one sorbane run as the data-reduction front end keeps them (Red_Input),
// the control file <code>.red (reader with its twin-law block, and writer), the codes of a
// chosen name and the run's argument vector. Nothing here uses the window kit: the boxes the
// window would show are collected in Messages, and a failed read or write is reported by the
// return value (the program goes on with its edits).
#pragma once

#include <array>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages/queued_boxes.h"
#include "system/toolbar_settings.h"

namespace wsorbane {

inline constexpr int Max_Domains = 24;

using Matrix9 = std::array<float, 9>;  // row by row

struct Red_Input_Type {
  std::string File_Code;          // [40]
  std::string Control_File;       // [256] without directory
  std::string Working_Directory;  // [512] with its final separator
  std::string Title;              // [80]
  std::string Input_File;         // [256]
  std::string Output_Name;        // [256] code of the result files
  std::array<float, 6> Cell{};
  bool Cell_Given = false;
  std::string Spg_Text;  // [60]
  float Wavelength = 0;
  bool Wave_Given = false;
  int Format_Code = 0;  // 0 to 9
  float Warning = 0;
  bool Warning_Given = false;
  Matrix9 Transf{};
  bool Transf_Given = false;
  bool Friedel = true;
  float Scale = 0;
  bool Scale_Given = false;
  bool Powder = false;
  float Epsilon = 0;
  bool Epsilon_Given = false;
  bool Statistics = false;  // a STATISTICS line: sorbane's sigmas of averages from counting statistics
  std::array<float, 3> Kvec{};
  bool Kvec_Given = false;
  bool Domain = false;
  bool Twin = false;
  std::string Twin_Name;       // [80]
  int Twin_Type = 0;           // 1 to 3
  std::string Diffractometer;  // [20]
  std::string Twin_Spg;        // [40]
  bool Twin_Spg_Given = false;
  Matrix9 UB{};
  bool UB_Given = false;
  Matrix9 UB_Transf{};
  bool UB_Transf_Given = false;
  int Domains = 0;
  std::array<Matrix9, Max_Domains> Domain_Matrices{};
};

inline Red_Input_Type Red_Input;

// The boxes the window shows after a call, in their order.
inline std::vector<quellix::messages::Queued_Box> Messages;

// Everything but the working directory to its initial value.
void Reset_Red_Data();
// A chosen or given name: the working directory up to and with its last separator, the control
// file the rest, the file code the control file before its last ".".
void Set_Names_From(std::string_view name);
// The first argument as the control file; a directory in it becomes the current directory,
// else the working directory is the start directory.
void Read_Sorbane_Command_Line(const std::vector<std::string>& args);

// Reads the control file (relative to the current directory). False, with its error box, when
// the file is missing or a line cannot be read; the lines before the failure are kept.
bool Read_Red_File();
// The TWIN_ items after a TWIN line, up to TWIN_end.
bool Read_Twin_Block(std::istream& in);
// The lines Write_Red_File writes.
std::vector<std::string> Red_File_Lines();
// Reals in fields of `width` with `decimals` (the front end's Fw.d), without the blanks before the
// first: each written with the more decimals that give it back where its field would round it,
// so that a save, or the dialog shown and read back, leaves every value of the file as it was.
std::string Fixed_Text(std::span<const float> values, int width, int decimals);
// The scale in the front end's G12.4 (four significant digits) where that text gives it back to a
// millionth of itself, otherwise as a fixed-point number with the decimals that do.
std::string Scale_Text(float scale);
// Writes the control file; its output code (the file code) becomes the output name, so the
// results shown next are those of the file just saved.
bool Write_Red_File();

// [suite directory + "sorbane", code], inside the settings' console prefix when shown; empty,
// with the information box, when the code is blank. The settings are the suite's tarnbar.set as
// quellix::system::Load_Toolbar_Settings reads it.
std::vector<std::string> Sorbane_Command(const quellix::system::Toolbar_Settings_Type& settings, bool visible);

}  // namespace wsorbane
