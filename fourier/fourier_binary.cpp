// The binary density-map file that the graphic Fourier program reads back section by section.
#include "atoms/atom_types.h"
#include "atoms/atoms_in_cell.h"
#include "fourier_state.h"
#include "metrics/cell_io.h"
#include "strings/fixed_text.h"
#include "system/binary_layout.h"
#include "system/units.h"

namespace fourier {

namespace {

constexpr int Bin_Unit = 26;

// Appends the text at a fixed width, so a title takes 80 bytes whatever its length and the fields
// after it keep their places.
void Put_Text(std::vector<unsigned char>& block, std::string_view text, std::size_t length) {
  const std::string fixed = quellix::strings::Fit_Text(text, length);
  block.insert(block.end(), fixed.begin(), fixed.end());
}

}  // namespace

// Writes the texts, cell, space group and atoms, then the map's parameters, the density values
// and, if there are peaks, a merged atom list. The fields appended here carry no names or tags, so
// their order and widths are the format: a change must be matched in the program that reads the
// file.
void Write_Density_Map_Binary() {
  namespace sys = quellix::system;
  auto& f = Fourier;
  f.Fourier_Error = false;
  // The unit number is fixed, so a file still connected to it is closed before the new one is
  // opened.
  if (sys::Is_Unit_Connected(Bin_Unit)) sys::Close_Unit(Bin_Unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  options.form = sys::File_Form::Unformatted;
  if (sys::Open_Unit(Bin_Unit, f.Bin_File_Name, options) != 0) {
    Fourier_Error_Message("Opening the Binary File: " + f.Bin_File_Name);
    return;
  }
  std::vector<unsigned char> block;
  Put_Text(block, f.Map_Title, 80);
  Put_Text(block, Release_Text, 5);
  int status = sys::Write_Bytes(Bin_Unit, block.data(), block.size());
  quellix::metrics::Write_Cell_Binary(f.Fourier_Cell, Bin_Unit);
  quellix::spacegroups::Save_SpaceGroup_Binary(f.Fourier_SpG, Bin_Unit);
  quellix::atoms::Write_Atom_List_Binary(f.Fourier_Atoms, Bin_Unit);

  block.clear();
  // Four names of 150 bytes each, 600 bytes in all, open the parameter block.
  for (const std::string* name : {&f.Input_File_Name, &f.Bin_File_Name, &f.Fou_File_Name, &f.Atm_File_Name})
    Put_Text(block, *name, 150);
  for (int c : f.Column_Map) sys::Put_Little_Endian(block, static_cast<std::int32_t>(c));
  sys::Put_Little_Endian(block, static_cast<std::int32_t>(f.List_Mode));
  for (float v : {f.Dist_Min, f.Dist_Max, f.Angle_Dist_Max}) sys::Put_Little_Endian(block, v);
  sys::Put_Little_Endian(block, f.F000_Value);
  sys::Put_Little_Endian(block, f.Map_Scale);
  sys::Put_Little_Endian(block, static_cast<std::int32_t>(f.Map_Kind));
  for (float v : {f.S_Min, f.S_Max, f.Sigma_Cutoff}) sys::Put_Little_Endian(block, v);
  sys::Put_Little_Endian(block, static_cast<std::int32_t>(f.Keyword_Flags[Flag_Scan] ? f.Peaks_Found : 0));
  for (int n : f.Grid_Divisions) sys::Put_Little_Endian(block, static_cast<std::int32_t>(n));
  sys::Put_Little_Endian(block, f.Rho_Min);
  sys::Put_Little_Endian(block, f.Rho_Max);
  for (float v : f.Map_Limits) sys::Put_Little_Endian(block, v);
  for (float v : f.Grid_Steps) sys::Put_Little_Endian(block, v);
  sys::Put_Little_Endian(block, f.Rho_Average);
  sys::Put_Little_Endian(block, f.Rho_Sigma);
  // After a failed block write the later blocks are skipped, yet control still reaches the close
  // below.
  if (status == 0) status = sys::Write_Bytes(Bin_Unit, block.data(), block.size());
  block.clear();
  // Four bytes per value: a grid of 64 x 64 x 64 points needs 1,048,576 bytes, reserved at once to
  // avoid repeated growth.
  block.reserve(4 * f.Rho.size());
  for (float v : f.Rho) sys::Put_Little_Endian(block, v);
  if (status == 0) status = sys::Write_Bytes(Bin_Unit, block.data(), block.size());
  if (status == 0 && f.Peaks_Found > 0) {
    // The atoms with the peaks near them, and the peaks near no atom.
    std::vector<quellix::atoms::Peak_Type> peaks;
    for (int i = 0; i < f.Peaks_Found; ++i) {
      // The first three entries and the fifth make up the peak handed to the merge; the fourth is
      // not passed on.
      const auto& p = f.Peak_List[i];
      peaks.push_back({p[0], p[1], p[2], p[4]});
    }
    quellix::atoms::Atom_List_Type merged;
    quellix::atoms::Merge_Peaks_With_Atoms(f.Fourier_Cell, f.Fourier_Atoms, f.Peaks_Found, peaks, f.Fourier_SpG,
                                           merged);
    quellix::atoms::Write_Atom_List_Binary(merged, Bin_Unit);
  }
  if (status == 0) status = sys::Flush_Unit(Bin_Unit);
  // Closed even after a failure, so the unit does not stay connected; a failed write and a failed
  // close share one message.
  const int closed = sys::Close_Unit(Bin_Unit);
  if (status != 0 || closed != 0) Fourier_Error_Message("Writing the Binary File: " + f.Bin_File_Name);
}

}  // namespace fourier
