// Listings of one group of the loaded magnetic database: the full listing (standard or another
// setting, BNS or OG description), the compact listing and the unformatted records.
#pragma once

#include <optional>
#include <string_view>

#include "math/small_types.h"

namespace quellix::magnetic {

// Lists group `number` (1..1651) on `unit` (standard output when absent). `matrix` (rows: the
// new basis vectors) and `origin` together ask for another setting, printed as given when
// `direct` (default) or as its inverse; `setting` "OG" selects the OG description of a group
// with anti-translations. Nothing is written for a number outside the database or tables that
// are not loaded (Err_MagDB is set).
void write_magnetic_data(int number, std::optional<int> unit = std::nullopt, std::optional<Mat3f> matrix = std::nullopt,
                         std::optional<Vec3f> origin = std::nullopt, std::optional<bool> direct = std::nullopt,
                         std::optional<std::string_view> setting = std::nullopt);

// The compact listing: one item per line.
void Write_Magnetic_Data_Short(int number, int unit);

// The same content as unformatted records (4-byte length, bytes, 4-byte length) on a unit the
// caller opened for unformatted output.
void Write_Magnetic_Data_Unformatted(int number, int unit);

}  // namespace quellix::magnetic
