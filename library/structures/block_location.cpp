/*
 * Lists the blocks of a CIF file or the phases of a PCR file as parallel arrays of names and
 * inclusive line ranges. Find_Phase_Blocks picks the finder from the extension; either finder
 * clears its outputs, loads the lines through Read_Lines and leaves finding the boundaries to the
 * Locate routine of its format. Failures to read or to recognise the extension are reported
 * through the shared format error state, with the outputs left empty.
 */
#include "structures/block_location.h"

#include <cstddef>

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/cif_syntax.h"
#include "structures/pcr_reader.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {

namespace {

void Clear_Outputs(int& n_blocks, std::vector<std::string>& names, std::vector<std::array<int, 2>>& ranges) {
  Reset_Error_Formats();
  n_blocks = 0;
  names.clear();
  ranges.clear();
}

// The file's lines, each cut at `width` characters; false (error set) when it has none.
bool Read_Lines(std::string_view file_name, std::size_t width, std::vector<std::string>& lines) {
  const std::string name(strings::Trim_Right(file_name));
  int count = 0;
  strings::Count_File_Lines(name, count);
  if (count > 0) {
    lines.assign(count, std::string());
    strings::Read_File_Lines(name, count, lines);
    // A failed read is turned into a count of 0, so it ends in the same format error as an empty
    // file and leaves no string error pending.
    if (strings::String_Error_Flag) {
      strings::Reset_String_Error();
      count = 0;
    }
  }
  if (count <= 0) {
    Set_Error_Formats("No lines were readen for " + name + " !!");
    return false;
  }
  for (std::string& line : lines)
    if (line.size() > width) line.resize(width);
  return true;
}

}  // namespace

void Find_CIF_Blocks(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                     std::vector<std::array<int, 2>>& block_ranges) {
  Clear_Outputs(n_blocks, block_names, block_ranges);
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, 150, lines)) return;
  for (const Cif_Block_Header& block : Locate_CIF_Blocks(lines, static_cast<int>(lines.size()))) {
    block_names.push_back(block.Name);
    block_ranges.push_back({block.Line, block.End_Line});
  }
  n_blocks = static_cast<int>(block_names.size());
}

void Find_PCR_Phases(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                     std::vector<std::array<int, 2>>& block_ranges) {
  Clear_Outputs(n_blocks, block_names, block_ranges);
  std::vector<std::string> lines;
  if (!Read_Lines(file_name, 80, lines)) return;
  const int n = static_cast<int>(lines.size());
  int announced = 0;
  std::vector<int> starts;
  Locate_PCR_Phases(lines, n, announced, starts);
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // The line a phase starts on is also its name; it is copied because Adjust_Left changes its
    // argument.
    std::string name = lines[starts[k]];
    strings::Adjust_Left(name);
    block_names.emplace_back(strings::Trim_Right(name));
    // A phase ends on the line before the next start, the last one on the file's last line: starts
    // 10 and 40 in 100 lines give 10 to 39 and 40 to 99.
    block_ranges.push_back({starts[k], k + 1 < starts.size() ? starts[k + 1] - 1 : n - 1});
  }
  // The count comes from the starts located, not from announced, so it matches the arrays.
  n_blocks = static_cast<int>(starts.size());
}

void Find_Phase_Blocks(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                       std::vector<std::array<int, 2>>& block_ranges) {
  Clear_Outputs(n_blocks, block_names, block_ranges);
  const std::string_view name = strings::Trim_Right(file_name);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    Set_Error_Formats("No extension was found in the name of the file!");
    return;
  }
  // The last dot decides, so run.1.cif gives CIF; a name ending in a dot gives an empty extension,
  // refused below.
  const std::string extension = strings::Make_Upper_Case(name.substr(dot + 1, 3));
  if (extension == "CIF") {
    Find_CIF_Blocks(file_name, n_blocks, block_names, block_ranges);
  } else if (extension == "PCR") {
    Find_PCR_Phases(file_name, n_blocks, block_names, block_ranges);
  } else {
    Set_Error_Formats("Extension for this file not valid!");
  }
}

}  // namespace quellix::structures
