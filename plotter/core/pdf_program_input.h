// The molecular PDF program's input from the plotter, headless part: the structure imported
// from a structure file, its texts for the fields of dialog 184, the keyword structure file
// written with the program's extra keywords, and the program's run and result.
#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace vistrell {

struct PDF_Input_State_Type {
  std::string cell_text, symbol_text;  // 132 each
  std::string atom_text;               // the atom panel, lines ended by carriage return and line feed
  // Rmin, Rmax, step, Qmax, Qbroad, Qdamp, linear and quadratic sharpening coefficients.
  std::array<float, 8> values{0.5f, 20.0f, 0.01f, 30.0f, 0.02f, 0.012f, 0.1f, 0.2f};
  int radiation = 1;  // 1 neutrons, 2 X-rays
  std::string radiation_word = "Neutrons";
  std::string output_name = "PDF_XTD_File.xtd";
  std::string import_name;  // the name last chosen in an import chooser
  bool imported = false;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::atoms::Atom_List_Type atoms;
};
PDF_Input_State_Type& PDF_Input_State();

// Reads a structure file (mode "CIF", "XTD", "PCR" or "SHX") into the state; false with the
// library's message, or the zero-atom message of the mode, when nothing usable was read.
bool Import_PDF_Structure(const std::string& path, std::string_view mode, std::string& error);

// The field texts of the state's structure: cell (3F12.5,3F10.4), symbol, atom panel.
void Put_Structure_Fields();

// Builds cell, group and atoms from the field texts and writes the keyword structure file under
// output_name. Refused (nothing written) when the cell text has fewer than six numbers, the
// symbol is not a group, or the atom panel cannot be read ("Error reading the atoms panel!").
bool Write_PDF_Xtd_File(std::string& error);

// The run of the PDF program in calculation mode on the .xtd file: the words of Console_Prefix,
// Suite_Directory's PDF program, the file name without directory and "calcp"; run in the file's
// directory. Empty with the error when the program cannot be named.
std::vector<std::string> PDF_Run_Argv(std::string_view xtd_file, std::string& error);
// Loads the profile file the program wrote for the .xtd file into the next slot: base.prf, the
// base being the name without extension and without a "_new" ending, else base_NP01.prf (a
// run of several patterns); files older than the run's start are no result. The x space is set
// from the new profile only when it was read.
bool Load_PDF_Profile(std::string_view xtd_file, std::time_t started, std::string& error);

}  // namespace vistrell
