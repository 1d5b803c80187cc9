// The input file of the outside program EXPO for a solution, with its dialogue.
#include "../pravik.h"
#include "system/units.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

// The whole dialogue runs before the file is opened, and its answers go into the shared Settings,
// so they stay there even when the opening fails. Write_Settings_File saves them later if the EXPO
// switch is on.
void Write_EXPO_Input_File(const std::string& path, int instrument_choice, const Table_Row& row,
                           const std::string& symbol) {
  Indexing_Settings_Type& s = Settings;
  Write_Screen_Line(" => Creation of an input file for EXPO ");
  std::string answer = Console_Answer(" => Name of the structure: ", true);
  // A blank answer, which is also what end of input gives, takes the default name. Only the right
  // end is trimmed, so leading blanks stay.
  s.structure = strings::Trim_Right_Blanks_Tabs_CR(answer).empty()
                    ? "expo structure"
                    : std::string(strings::Trim_Right_Blanks_Tabs_CR(answer));
  answer = std::string(strings::Trim_Left_Blanks_Tabs(
      Console_Answer(" => The current Space group is: " + std::string(strings::Trim_Right_Blanks_Tabs_CR(symbol)) +
                         "  accept it? (y/n): ",
                     true)));
  // Only the first character after leading blanks and tabs counts: "no" or " N" asks for another
  // group, while "yes" or a blank answer keeps the symbol passed in.
  if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N')) {
    answer = Console_Answer(" => Space group: ", true);
    s.space_group = strings::Trim_Right_Blanks_Tabs_CR(answer).empty()
                        ? "P 21 21 21"
                        : std::string(strings::Trim_Right_Blanks_Tabs_CR(answer));
  } else {
    s.space_group = std::string(strings::Trim_Right_Blanks_Tabs_CR(symbol));
  }
  answer = Console_Answer(" => Cell content: ", true);
  s.cell_content = strings::Trim_Right_Blanks_Tabs_CR(answer).empty()
                       ? "C4 O6 H9 N1"
                       : std::string(strings::Trim_Right_Blanks_Tabs_CR(answer));
  // Choice -1 takes the first wavelength of IRF_Data; other choices take the one in Options.
  const float wave = instrument_choice == -1 ? IRF_Data.wave[0] : Options.lambda1;
  constexpr int unit = 27;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  if (sys::Open_Unit(unit, path, out) != 0) {
    Write_Screen_Line(" ! ERROR OPENING THE " + path + " FILE !");
    return;
  }
  sys::Write_Record(unit, "%struct  " + s.structure);
  sys::Write_Record(unit, "%job     " + s.structure);
  sys::Write_Record(unit, "%init");
  sys::Write_Record(unit, "%data");
  sys::Write_Record(unit, "   cont  " + s.cell_content);
  // Six decimals in nine columns: 1.54056 is written as " 1.540560".
  sys::Write_Record(unit, "   wave  " + sys::Write_Format("(F9.6)", wave));
  // The six fields follow each other without a separator. A positive value below 1000 fills at
  // most 10 of its 11 columns (90 gives "  90.000000"), which leaves a blank between neighbours.
  sys::Write_Record(unit, "   cell  " + sys::Write_Format("(6F11.6)", row.cell[0], row.cell[1], row.cell[2],
                                                          row.cell[3], row.cell[4], row.cell[5]));
  sys::Write_Record(unit, "   space " + s.space_group);
  sys::Write_Record(unit, "   ref2  expo.hkl");
  sys::Write_Record(unit, "%continue");
  sys::Close_Unit(unit);
}

}  // namespace pravik
