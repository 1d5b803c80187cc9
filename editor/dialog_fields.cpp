/*
 * Turns model reals into field text and back, using the formatted text itself as the test for an
 * untouched field.
 */
#include "dialog_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "strings/trimming.h"
#include "system/format_engine.h"

namespace tarnvale::editor {

std::string Field_Real_Text(double value, std::string_view format) {
  return std::string(quellix::strings::Trim_Blanks_Tabs(quellix::system::Write_Format(format, value)));
}

bool Field_Real_Value(const std::string& text, double model, std::string_view format, double& value) {
  const std::string t(quellix::strings::Trim_Blanks_Tabs(text));
  value = model;
  // With (f8.3), 0.123456 shows as 0.123; that same text gives back 0.123456.
  if (t == Field_Real_Text(model, format)) return true;
  if (t.empty()) return false;
  std::string s = t;
  for (char& c : s) {
    // strtod knows no Fortran exponent: 1.5D-3 becomes 1.5e-3.
    if (c == 'd' || c == 'D') c = 'e';
  }
  char* end = nullptr;
  // strtod sets errno but never clears it, so an old ERANGE would reject a good number.
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool Store_Field_Real(const std::string& text, float& model, std::string_view format) {
  double v = model;
  if (!Field_Real_Value(text, model, format, v)) return false;
  if (v != static_cast<double>(model)) model = static_cast<float>(v);
  return true;
}

}  // namespace tarnvale::editor
