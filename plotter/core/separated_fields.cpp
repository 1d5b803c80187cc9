// Reals in fixed fields with a blank kept before each.
#include "separated_fields.h"

#include "system/format_engine.h"

namespace vistrell {

namespace {

std::string Fixed(double value, int width, int decimals) {
  return quellix::system::Write_Format("(F" + std::to_string(width) + "." + std::to_string(decimals) + ")", value);
}

}  // namespace

std::string Separated_Real(double value, int width, int decimals) {
  std::string text = Fixed(value, width, decimals);
  if (text.empty() || text.front() == ' ') return text;
  // The largest single-precision value has 39 digits before its point.
  for (int wider = width + 1; wider <= decimals + 42; ++wider) {
    text = Fixed(value, wider, decimals);
    if (!text.empty() && text.front() == ' ') return text;
  }
  return " " + quellix::system::Write_Format("(ES15.8)", value);
}

}  // namespace vistrell
