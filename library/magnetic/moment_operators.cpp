// The moment part of magnetic operators: texts and application.
#include "magnetic/moment_operators.h"

#include <cmath>

#include "spacegroups/magnetic_operator_text.h"
#include "strings/fixed_text.h"

namespace quellix::magnetic {

// Rewrites rotation texts letter by letter for moments, splits a combined operator text into its
// two halves, and applies a moment matrix with its phase to a complex vector. The three routines
// share no state and do not call one another; the splitting relies on the separators that the
// space-group formatter puts into its text.
std::string Format_Moment_Operator_Text(std::string_view text, bool mx_notation) {
  std::string out;
  const int n = strings::Len_Trim(text);
  for (int i = 0; i < n; ++i) {
    // Each piece is appended after the trailing blanks of the result are dropped, so blanks
    // inside the text vanish.
    out.resize(strings::Len_Trim(out));
    const char c = text[i];
    if (c == 'x' || c == 'y' || c == 'z') {
      if (mx_notation) {
        out += 'm';
        out += c;
      } else {
        out += c == 'x' ? 'u' : c == 'y' ? 'v' : 'w';
      }
    } else {
      out += c;
    }
  }
  // The m prefixes lengthen the text, so a caller needs trailing blanks in `text`: a bare "x,y,z"
  // allows 5 characters, while "mx,my,mz" needs 8.
  return strings::Fit_Text(out, text.size());
}

void Magnetic_Operator_Texts(const Mat3i& rotation, const Mat3i& moment, const Vec3f& translation, bool mx_notation,
                             std::string& operator_text, std::string& moment_text) {
  std::string text;
  spacegroups::Format_Magnetic_Operator_Text(rotation, moment, translation, text, mx_notation);
  if (mx_notation) {
    // "operator moment sign"
    const std::size_t first = text.find(' ');
    // For "x,y,z mx,my,mz +1" the blanks are at 5 and 14, so the moment text is the 8 characters
    // from 6 on.
    const std::size_t second = text.find(' ', first + 1);
    operator_text = text.substr(0, first);
    moment_text = first == std::string::npos ? std::string() : text.substr(first + 1, second - first - 1);
  } else {
    // "(operator;moment)"
    const std::size_t semicolon = text.find(';');
    const std::size_t close = text.rfind(')');
    operator_text = text.substr(1, semicolon - 1);
    moment_text = semicolon == std::string::npos ? std::string() : text.substr(semicolon + 1, close - semicolon - 1);
  }
}

std::array<std::complex<float>, 3> Apply_Moment_Operator(const Moment_Operator_Type& op,
                                                         const std::array<std::complex<float>, 3>& vector) {
  // Phase 0.5 gives a factor of -1, but a time-reversal sign of +1 or -1 gives a full turn and so
  // a factor of 1. Rot must therefore already contain the sign.
  const double angle = 6.283185307179586 * static_cast<double>(op.Phase);
  const std::complex<float> factor(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
  std::array<std::complex<float>, 3> w{};
  for (int i = 0; i < 3; ++i) {
    std::complex<float> s{};
    for (int j = 0; j < 3; ++j) s += static_cast<float>(op.Rot[i][j]) * vector[j];
    w[i] = s * factor;
  }
  return w;
}

}  // namespace quellix::magnetic
