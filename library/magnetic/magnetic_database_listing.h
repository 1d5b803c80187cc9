// Listings of one group of the loaded magnetic database: the full listing (standard or another
// setting, BNS or OG description), the compact listing and the unformatted records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "magnetic/magnetic_database.h"
#include "math/small_types.h"

namespace quellix::magnetic {

// The transformation from the OG to the BNS setting of a type-4 group, "(a,b,2c; 0,0,0)" (the BNS
// basis vectors in terms of the OG ones, then the origin shift), or "(0,0,0; a,b,2c)" without
// basis_first.
std::string OG_BNS_Transformation_Text(const DB_Group& group, bool basis_first = true);

// Lists group `number` (1..1651) on `unit` (standard output when absent). `matrix` (rows: the
// new basis vectors) and `origin` together ask for another setting: the one they give when
// `direct` (default), otherwise its inverse, the setting they lead back from; the heading names
// the setting listed. `setting` "OG" selects the OG description of a group with
// anti-translations. No text is cut. Nothing is written for a number outside the database or
// tables that are not loaded (Err_MagDB is set).
void write_magnetic_data(int number, std::optional<int> unit = std::nullopt, std::optional<Mat3f> matrix = std::nullopt,
                         std::optional<Vec3f> origin = std::nullopt, std::optional<bool> direct = std::nullopt,
                         std::optional<std::string_view> setting = std::nullopt);

// The compact listing: one item per line.
void Write_Magnetic_Data_Short(int number, int unit);

// The same content as unformatted records (4-byte length, bytes, 4-byte length) on a unit the
// caller opened for unformatted output.
void Write_Magnetic_Data_Unformatted(int number, int unit);

}  // namespace quellix::magnetic
