// The public entries that read a crystal structure from a file in one of the four formats:
// keyword structure file (XTD), CIF, one phase of a refinement control file (PCR) and SHELX.
#pragma once

#include <optional>
#include <string_view>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "molecules/molecular_crystal.h"
#include "spacegroups/spg_types.h"
#include "structures/job_info.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {

// Reads the file once (or takes the caller's lines when file_lines holds some) and hands it to
// the reader of the format named by mode: its first three characters, any case, "cif", "pcr",
// "shx" (or "she", as in SHELX); anything else, or none, the keyword structure file. An empty
// file_lines given receives the file's lines. phase_number picks the CIF data block, control-file
// phase or phase_ block; job_info is filled by the keyword-file reader only. The outcome is
// read from Err_Formats.
void Read_Structure_File(std::string_view file_name, metrics::Cell_Type& cell, spacegroups::Spg_Type& spg,
                         atoms::Atom_List_Type& atm, std::optional<std::string_view> mode = std::nullopt,
                         std::optional<int> phase_number = std::nullopt, Job_Info_Type* job_info = nullptr,
                         File_Lines_Type* file_lines = nullptr,
                         std::optional<std::string_view> cartesian_frame = std::nullopt);

// The same for a molecular crystal: cell, group and free atoms into molcrys and, from a keyword
// structure file, its molecules, flagged as placed in the crystal when the cell is valid.
void Read_Structure_File_Molecular(std::string_view file_name, molecules::Molecular_Crystal_Type& molcrys,
                                   std::optional<std::string_view> mode = std::nullopt,
                                   std::optional<int> phase_number = std::nullopt, Job_Info_Type* job_info = nullptr,
                                   File_Lines_Type* file_lines = nullptr,
                                   std::optional<std::string_view> cartesian_frame = std::nullopt);

}  // namespace quellix::structures
