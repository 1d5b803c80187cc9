// Reading and writing changes of setting: basis vectors as linear expressions in the old
// ones, and the origin shift as three numbers.
#include "strings/setting_transformations.h"

#include <utility>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "strings/symbolic_expressions.h"
#include "strings/text_locations.h"

namespace quellix::strings {
namespace {

// A coefficient text with its letter: "1/2" gives "a/2", '-1/3' gives '-a/3', "3/4" gives
// "3a/4", "1" gives "a", "-1" gives "-a", and any other number is followed by the letter.
std::string With_Letter(std::string coefficient, char letter) {
  if (const std::size_t slash = coefficient.find('/'); slash != std::string::npos) {
    const std::size_t one = coefficient[0] == '-' ? 1 : 0;
    if (slash == one + 1 && coefficient[one] == '1') coefficient[one] = letter;
    else coefficient.insert(slash, 1, letter);
  } else if (coefficient == "1" || coefficient == "-1") {
    coefficient.back() = letter;
  } else {
    coefficient.push_back(letter);
  }
  return coefficient;
}

}  // namespace

void Parse_Setting_Transformation(std::string_view text, Mat3f& matrix, Vec3f& origin,
                                  std::optional<std::string_view> code) {
  Reset_String_Error();
  // The reader works in lower case, so the code's letters are taken in lower case too.
  const std::string the_code = Make_Lower_Case(Fit_Text(code.value_or("abc;"), 4));
  const std::string_view letters = std::string_view(the_code).substr(0, 3);
  const char separator = the_code[3];

  std::string work(text);
  if (const std::size_t open = work.find('('); open != std::string::npos) work[open] = ' ';
  if (const std::size_t close = work.find(')'); close != std::string::npos) work[close] = ' ';
  Change_To_Lower_Case(work);
  Adjust_Left(work);

  const std::size_t cut = work.find(separator);
  if (cut == std::string::npos) {
    Set_String_Error(std::string(" No appropriate separator (") + separator +
                     ") is present in the input string:" + std::string(Trim_Right(text)));
    return;
  }
  std::string_view matrix_part = std::string_view(work).substr(0, cut);
  std::string_view origin_part = std::string_view(work).substr(cut + 1);
  if (matrix_part.find(letters[0]) == std::string_view::npos) std::swap(matrix_part, origin_part);

  Read_Symbolic_Matrix(matrix_part, matrix, letters);
  if (String_Error_Flag) Set_String_Error(" Bad matrix setting...: " + String_Error_Message);

  // The origin needs exactly three numbers: two commas outside quoted stretches, and none of
  // the numbers blank (a blank would otherwise read as a coefficient of one).
  const std::string_view origin_text = Trim_Right(origin_part);
  std::vector<int> commas;
  int count = 0;
  Locate_Separators(origin_part, ',', commas, count);
  std::string_view numbers[3];
  if (count == 2) {
    const std::size_t c1 = commas[0], c2 = commas[1];
    numbers[0] = origin_part.substr(0, c1);
    numbers[1] = origin_part.substr(c1 + 1, c2 - c1 - 1);
    numbers[2] = origin_part.substr(c2 + 1);
  }
  if (count != 2 || Len_Trim(numbers[0]) == 0 || Len_Trim(numbers[1]) == 0 || Len_Trim(numbers[2]) == 0) {
    Set_String_Error(" Bad origin setting...: " + std::string(origin_text));
    return;
  }
  for (int i = 0; i < 3; ++i) Read_Fraction_Number(numbers[i], origin[i]);
  if (String_Error_Flag)
    Set_String_Error(" Bad origing setting...: " + String_Error_Message + " :: " + std::string(origin_text));
}

std::string Write_Setting_Transformation(const Mat3f& matrix, std::string_view letters) {
  const std::string names = Fit_Text(letters, 3);
  std::string out;
  for (std::size_t k = 0; k < 3; ++k) {
    if (k > 0) out.push_back(',');
    // The row's coefficients exactly as a fraction vector writes them, "(c1,c2,c3)".
    const std::string row = Write_Fraction_Vector(matrix[k]);
    const std::size_t c1 = row.find(','), c2 = row.rfind(',');
    const std::string coefficients[3] = {row.substr(1, c1 - 1), row.substr(c1 + 1, c2 - c1 - 1),
                                         row.substr(c2 + 1, row.size() - c2 - 2)};
    bool first = true;
    for (std::size_t j = 0; j < 3; ++j) {
      if (coefficients[j] == "0") continue;
      const std::string term = With_Letter(coefficients[j], names[j]);
      if (!first && term[0] != '-') out.push_back('+');
      out += term;
      first = false;
    }
  }
  std::erase(out, ' ');
  return out;
}

}  // namespace quellix::strings
