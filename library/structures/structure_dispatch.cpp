// Dispatch of structure files to the reader of their format.
#include "structures/structure_dispatch.h"

#include <iostream>
#include <string>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "structures/cif_reader.h"
#include "structures/pcr_reader.h"
#include "structures/shelx_reader.h"
#include "structures/xtd_molecular.h"
#include "structures/xtd_reader.h"

namespace quellix::structures {
namespace {

// The readers of the line formats see 132 characters of a line.
constexpr std::size_t Working_Line_Length = 132;

enum class Format { CIF, PCR, SHELX, XTD };

Format Format_Of(std::optional<std::string_view> mode) {
  const std::string code = mode ? strings::Make_Lower_Case(mode->substr(0, 3)) : std::string();
  if (code == "cif") return Format::CIF;
  if (code == "pcr") return Format::PCR;
  // "SHELX" names the format as well as "SHX".
  if (code == "shx" || code == "she") return Format::SHELX;
  return Format::XTD;
}

// The working lines: the caller's, or the file's (returned to the caller when asked for). A CIF
// line keeps its full length, which the CIF syntax allows to run well past 132 characters.
bool Working_Lines(std::string_view file_name, Format format, File_Lines_Type* file_lines,
                   std::vector<std::string>& lines) {
  auto cut = [format](std::string line) {
    if (format != Format::CIF && line.size() > Working_Line_Length) line.resize(Working_Line_Length);
    return line;
  };
  if (file_lines && file_lines->NLines > 0) {
    const auto n = std::min(static_cast<std::size_t>(file_lines->NLines), file_lines->Line.size());
    lines.reserve(n);
    for (std::size_t i = 0; i < n; ++i) lines.push_back(cut(file_lines->Line[i]));
    return true;
  }
  const std::string name(strings::Trim_Right(file_name));
  // The file is read once; a file without a line, missing or unreadable, or whose first line is
  // too long for a record, holds nothing.
  strings::Read_Whole_File(name, lines);
  const int count = static_cast<int>(lines.size());
  if (count <= 0) {
    Set_Error_Formats("The file " + name + " contains nothing");
    return false;
  }
  if (strings::String_Error_Flag) {
    Set_Error_Formats(strings::String_Error_Message);
    lines.clear();
    return false;
  }
  if (format != Format::CIF)
    for (std::string& line : lines) line = cut(std::move(line));
  if (file_lines) {
    file_lines->NLines = count;
    file_lines->Line = lines;
    for (std::string& line : file_lines->Line)
      if (line.size() > File_Line_Length) line.resize(File_Line_Length);
  }
  return true;
}

// Hands the lines to the reader of the format.
void Dispatch(Format format, const std::vector<std::string>& lines, metrics::Cell_Type& cell,
              spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm, std::optional<int> phase_number,
              Job_Info_Type* job_info, std::optional<std::string_view> cartesian_frame) {
  const int n = static_cast<int>(lines.size());
  switch (format) {
    case Format::CIF: Read_CIF_Crystal(lines, n, cell, spg, atm, cartesian_frame, phase_number); break;
    case Format::PCR: Read_PCR_Crystal(lines, n, cell, spg, atm, cartesian_frame, phase_number); break;
    case Format::SHELX: Read_SHELX_Crystal(lines, n, cell, spg, atm, cartesian_frame); break;
    case Format::XTD: Read_XTD_Crystal(lines, n, cell, spg, atm, cartesian_frame, phase_number, job_info); break;
  }
}

}  // namespace

void Read_Structure_File(std::string_view file_name, metrics::Cell_Type& cell, spacegroups::Spg_Type& spg,
                         atoms::Atom_List_Type& atm, std::optional<std::string_view> mode,
                         std::optional<int> phase_number, Job_Info_Type* job_info, File_Lines_Type* file_lines,
                         std::optional<std::string_view> cartesian_frame) {
  if (job_info) *job_info = Job_Info_Type{};
  atoms::Clear_Atom_List(atm);
  spacegroups::Reset_Spg(spg);
  Reset_Error_Formats();
  const Format format = Format_Of(mode);
  std::vector<std::string> lines;
  Structure_Warning.clear();
  if (!Working_Lines(file_name, format, file_lines, lines)) return;
  Dispatch(format, lines, cell, spg, atm, phase_number, job_info, cartesian_frame);
  if (!Err_Formats && !Structure_Warning.empty()) std::cerr << Structure_Warning << '\n';
}

void Read_Structure_File_Molecular(std::string_view file_name, molecules::Molecular_Crystal_Type& molcrys,
                                   std::optional<std::string_view> mode, std::optional<int> phase_number,
                                   Job_Info_Type* job_info, File_Lines_Type* file_lines,
                                   std::optional<std::string_view> cartesian_frame) {
  if (job_info) *job_info = Job_Info_Type{};
  molecules::Init_Molecular_Crystal(molcrys);
  Reset_Error_Formats();
  const Format format = Format_Of(mode);
  std::vector<std::string> lines;
  if (!Working_Lines(file_name, format, file_lines, lines)) return;

  atoms::Atom_List_Type free_atoms;
  Dispatch(format, lines, molcrys.Cell, molcrys.SpG, free_atoms, phase_number, job_info, cartesian_frame);
  // The molecules are read only after a good crystal, so that their reader's success does not
  // hide a failure of the crystal's.
  if (format == Format::XTD && !Err_Formats)
    Read_XTD_Molecular_Crystal(lines, static_cast<int>(lines.size()), molcrys, phase_number);
  if (Err_Formats) return;

  molcrys.N_Free = free_atoms.Natoms;
  if (molcrys.N_Free > 0) molcrys.Atm = free_atoms.Atom;
  const Vec3f& abc = molcrys.Cell.Lengths;
  if (abc[0] > 0 && abc[1] > 0 && abc[2] > 0 && molcrys.N_Mol > 0)
    for (molecules::Molecule_Type& m : molcrys.Mol) m.In_Crystal = true;
}

}  // namespace quellix::structures
