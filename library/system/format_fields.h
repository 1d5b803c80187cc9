// Conversion of one input field to a value, shared by formatted and list-directed reading.
#pragma once

#include <string_view>

namespace quellix::system::detail {

// An integer field (blanks removed, or made zeros with blank_zero); all blank reads as 0.
// Returns 0, IO_Bad_Value or IO_Value_Overflow (outside low..high).
int Read_Integer_Field(std::string_view field, bool blank_zero, long long low, long long high, long long& value);

// A real field: d implied decimals when no point is written, the scale factor applied when no
// exponent is written. Returns 0 or IO_Bad_Value.
int Read_Real_Field(std::string_view field, int d, int scale, bool blank_zero, float& value);
int Read_Real_Field(std::string_view field, int d, int scale, bool blank_zero, double& value);

// A logical field: optional blanks and point, then T or F (either case), then anything.
int Read_Logical_Field(std::string_view field, bool& value);

}  // namespace quellix::system::detail
