// Values with their standard uncertainties as value(uncertainty) texts, "5.4321(3)", and
// values alone in fields of a given width.
#pragma once

#include <string>

namespace quellix::strings {

// The value and its uncertainty as value(uncertainty), the uncertainty in units of the value's
// last decimal, in at most `length` characters; the value alone when the uncertainty is below
// 1.0e-7, unknown or infinite. Left-aligned, with a leading blank unless the text begins with
// "-" or has no room for it. Never fails.
std::string Format_Value_Sigma(float value, float sigma, int length);

// 40 characters: the value right-aligned in the first `width` (3 to 40) of them, with as many
// decimals as fit, or in exponent form when it is too large; "NaN" or "INF" when not finite.
std::string Format_Value_Field(float value, int width);

}  // namespace quellix::strings
