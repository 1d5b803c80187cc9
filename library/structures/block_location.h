// The data blocks of a CIF file and the phases of a refinement control file, listed with their
// names and line ranges so that a program can offer them for choice.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quellix::structures {

// Each routine reads the named file, clears the error state on entry and sets it on failure.
// Block k (0-based) spans the 0-based lines block_ranges[k][0] to block_ranges[k][1]; block k
// is the one Read_Structure_File reads for Phase_Number k+1.

// CIF data blocks, numbered as Read_CIF_Crystal numbers them (the block "global" left out).
void Find_CIF_Blocks(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                     std::vector<std::array<int, 2>>& block_ranges);
// Phases of a control file, located after their "Data for PHASE" comment lines.
void Find_PCR_Phases(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                     std::vector<std::array<int, 2>>& block_ranges);
// One of the two above, chosen by the file's extension (CIF or PCR, either case).
void Find_Phase_Blocks(std::string_view file_name, int& n_blocks, std::vector<std::string>& block_names,
                       std::vector<std::array<int, 2>>& block_ranges);

}  // namespace quellix::structures
