// The LAYER sections of the control file (layer types, their symmetry and atoms) and the
// reader of a number that may be written as a fraction.
#pragma once

#include <string>
#include <string_view>

namespace stavel {

bool Read_Layer_Sections();

// Reads a real or a fraction n/d from one word; false with the message when it cannot.
bool Read_Real_Or_Fraction(std::string_view word, float& value, std::string& message);

}  // namespace stavel
