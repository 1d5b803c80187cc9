// The magnetic CIF reader: the magnetic cell, the magnetic space group (operators analysed,
// representations, propagation vectors) and the magnetic atoms with their moments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_types.h"
#include "metrics/cell.h"

namespace quellix::magnetic {

// Reads the first data block of a magnetic CIF file. The cell is set only when the file gives
// the length a. Failures set Err_Magnetic with a message that names the line; the records then
// hold what was filled before.
void Read_Magnetic_CIF(std::string_view file_name, metrics::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                       atoms::Mag_Atom_List_Type& atoms);

// The same on a file already held as lines; `file_name` only names the file in messages.
void Read_Magnetic_CIF_Lines(const std::vector<std::string>& lines, std::string_view file_name,
                             metrics::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                             atoms::Mag_Atom_List_Type& atoms);

// The occupancy (or its uncertainty) a record holds for a site occupancy of the file: per
// general position, multiplicity/Multip of it; the file's value when Multip is not known.
inline float Site_To_Record_Occupancy(float site, int multiplicity, int multip) {
  return multip > 0 ? static_cast<float>(multiplicity) * site / static_cast<float>(multip) : site;
}

}  // namespace quellix::magnetic
