// Setting-change lines.
#include "settings/setting_text.h"

#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"

namespace quellix::settings {

bool Columns_Are_Axes(std::optional<std::string_view> option) {
  if (!option || option->size() < 2) return false;
  const std::string_view head = option->substr(0, 2);
  return head == "it" || head == "IT";
}

std::string Get_Setting_Text(const Mat3f& matrix, const Vec3f& origin, std::optional<std::string_view> option) {
  // Row i of t holds the coefficients of the i-th new axis in terms of a, b, c.
  Mat3f t = matrix;
  if (Columns_Are_Axes(option))
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t[i][j] = matrix[j][i];

  // The three rows as coordinate expressions "x-y,x+y,z", then labelled a', b', c'.
  std::string text = spacegroups::Format_Matrix_Text(t, Vec3f{0.0f, 0.0f, 0.0f});
  const std::size_t first = text.find(',');
  if (first != std::string::npos) text = "a'=" + text.substr(0, first + 1) + " b'=" + text.substr(first + 1);
  const std::size_t last = text.rfind(',');
  if (last != std::string::npos) text = text.substr(0, last + 1) + " c'=" + text.substr(last + 1);
  // The coordinate letters become axis letters; the labels hold none of x, y, z.
  for (char& c : text) {
    if (c == 'x') c = 'a';
    else if (c == 'y') c = 'b';
    else if (c == 'z') c = 'c';
  }
  text = std::string(strings::Trim_Right(text));
  text += "  -> Origin: ";
  text += strings::Trim_Right(strings::Write_Fraction_Vector(origin));
  return text;
}

}  // namespace quellix::settings
