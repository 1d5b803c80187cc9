// The moment part of magnetic operators: its text from a rotation text, the texts of a whole
// magnetic operator, and the action of a moment operator on a Fourier component.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <string_view>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// The rotation text ("-x+y,-x,z") written for a moment: x, y, z become mx, my, mz (or u, v, w);
// blanks vanish; the result is cut to the length of `text`.
std::string Format_Moment_Operator_Text(std::string_view text, bool mx_notation);

// The operator text of (rotation, translation) and the moment text of the moment matrix, in
// mx,my,mz or u,v,w form.
void Magnetic_Operator_Texts(const Mat3i& rotation, const Mat3i& moment, const Vec3f& translation, bool mx_notation,
                             std::string& operator_text, std::string& moment_text);

// Rot x vector times exp(2 pi i Phase), in single precision.
std::array<std::complex<float>, 3> Apply_Moment_Operator(const Moment_Operator_Type& op,
                                                         const std::array<std::complex<float>, 3>& vector);

}  // namespace quellix::magnetic
