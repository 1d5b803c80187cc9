// The label of a magnetic ion in the magnetic form-factor tables.
#include "magnetic/magnetic_form_label.h"

#include <array>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/list_directed.h"

namespace quellix::magnetic {
namespace {

// The rare earths whose form factors are tabulated in the dipole approximation with <j0>, <j2>.
constexpr std::array<std::string_view, 12> Rare_Earths = {"ce", "pr", "nd", "sm", "eu", "gd",
                                                          "tb", "dy", "ho", "er", "tm", "yb"};

// One digit; a charge that does not fit is written as an asterisk.
char Charge_Digit(int charge) { return charge >= 0 && charge <= 9 ? static_cast<char>('0' + charge) : '*'; }

}  // namespace

std::string Get_Magnetic_Form_Factor_Label(std::string_view ion) {
  std::string work = strings::Make_Lower_Case(strings::Fit_Text(ion.substr(0, 6), 6));
  bool rare_earth = false;
  for (std::string_view code : Rare_Earths) rare_earth = rare_earth || work.find(code) != std::string::npos;
  std::string label;
  if (rare_earth) {
    std::string tail = work.substr(2, 4);
    int charge = 3;
    const std::size_t plus = tail.find('+');
    if (plus != std::string::npos) {
      tail[plus] = ' ';
      if (system::Read_List(tail, charge) != 0) charge = 3;
    }
    label.assign(1, 'J');
    label.append(work, 0, 2);
    label.push_back(Charge_Digit(charge));
  } else {
    int charge = 2;
    const std::size_t plus = work.find('+');
    if (plus != std::string::npos) {
      work[plus] = ' ';
      charge = 3;
      if (plus > 0) {
        int read = 0;
        if (system::Read_List(work.substr(plus - 1, 1), read) == 0) charge = read;
        work[plus - 1] = ' ';
      }
    }
    label.assign(1, 'M');
    label += strings::Trim_Right(work);
    label.push_back(Charge_Digit(charge));
  }
  return strings::Fit_Text(strings::Make_Upper_Case(label), 6);
}

}  // namespace quellix::magnetic
