#include "structures/block_location.h"

#include <cstddef>

#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "structures/cif_syntax.h"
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
    lines.assign(static_cast<std::size_t>(count), std::string());
    strings::Read_File_Lines(name, count, lines);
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

// Numbers of a line as GETNUM reads them; 0 when the line holds anything but numbers.
int Numbers_Of(std::string_view line, std::vector<float>& reals) {
  std::vector<int> integers(reals.size());
  int count = 0;
  strings::GETNUM(strings::Trim_Right(line), reals, integers, count);
  if (strings::String_Error_Flag) {
    strings::Reset_String_Error();
    return 0;
  }
  return count;
}

bool Is_Comment_Or_Blank(std::string_view line) { return line.empty() || line[0] == '!' || line[0] == ' '; }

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
  for (std::string& line : lines) {
    strings::Adjust_Left(line);
    line = std::string(strings::Trim_Right(line));
  }
  const int n = static_cast<int>(lines.size());

  bool multi_pattern = false;
  // The lines were trimmed, so a keyword at the end of a line gets its blank back.
  for (const std::string& line : lines)
    if (!Is_Comment_Or_Blank(line) && (line + " ").find("NPATT ") != std::string::npos) multi_pattern = true;

  std::vector<float> reals(30);
  int phases = 0;
  if (multi_pattern) {
    for (int i = 0; i + 1 < n && phases == 0; ++i) {
      if (lines[static_cast<std::size_t>(i)].rfind("!Nph", 0) != 0) continue;
      if (Numbers_Of(lines[static_cast<std::size_t>(i + 1)], reals) > 1) phases = static_cast<int>(reals[0]);
    }
  } else {
    for (int i = 1; i < n; ++i) {
      const std::string& line = lines[static_cast<std::size_t>(i)];
      if (Is_Comment_Or_Blank(line)) continue;
      if (Numbers_Of(line, reals) > 3) {
        phases = static_cast<int>(reals[2]);
        break;
      }
    }
  }
  if (phases <= 0) {
    Set_Error_Formats(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }

  bool expecting = false;
  for (int i = 0; i < n && n_blocks < phases; ++i) {
    const std::string& line = lines[static_cast<std::size_t>(i)];
    if (!expecting) {
      expecting = line.find("Data for PHASE") != std::string::npos;
    } else if (line.empty() || line[0] != '!') {
      block_names.push_back(line);
      block_ranges.push_back({i, n - 1});
      ++n_blocks;
      expecting = false;
    }
  }
  for (int k = 0; k + 1 < n_blocks; ++k)
    block_ranges[static_cast<std::size_t>(k)][1] = block_ranges[static_cast<std::size_t>(k + 1)][0] - 1;
  if (n_blocks != phases) Set_Error_Formats(" Locating Phases failed in this PCR. Please, check it!");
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
