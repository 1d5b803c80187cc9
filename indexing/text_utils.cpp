// Text, file-name and error-report utilities of the indexing program.
#include <cctype>

#include "pravik.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace pravik {

namespace strings = quellix::strings;

// Searches forward from the unit's current position without rewinding, so keys must be asked for
// in file order unless the caller repositions the unit. The caller's key comes back in lower case.
bool Find_Key_Line(int unit, std::string& key, std::string& line, std::string* original) {
  key = strings::Make_Lower_Case(key);
  const std::string wanted = std::string(strings::Trim_Right_Blanks_Tabs_CR(key));
  std::string record;
  while (quellix::system::Read_Record(unit, record) == 0) {
    if (record.size() > 256) record.resize(256);
    line = std::string(strings::Trim_Left_Blanks_Tabs(record));
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    // The copy is taken before the lowering of case, so that values such as file names keep their
    // spelling.
    if (original != nullptr) *original = line;
    line = strings::Make_Lower_Case(line);
    // The key may stand anywhere in the line, so a short key also matches inside a longer word.
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

// Both separators count: the suite's files name Windows paths, the program runs on Linux too.
void Split_Path(std::string_view path, std::string& file_name, std::string& directory) {
  const std::string trimmed = std::string(strings::Trim_Right_Blanks_Tabs_CR(path));
  const std::size_t cut = trimmed.find_last_of("/\\");
  if (cut == std::string::npos) {
    directory.clear();
    file_name = trimmed;
  } else {
    // The directory keeps its separator, so directory + file_name gives the trimmed path again:
    // "data/run.dat" splits into "data/" and "run.dat".
    directory = trimmed.substr(0, cut + 1);
    file_name = trimmed.substr(cut + 1);
  }
}

std::string Solution_File_Name(int n, std::string_view extension) {
  std::string file_name, directory;
  Split_Path(Input_Name, file_name, directory);
  // The name is cut at its first dot and loses its directory: for "data/a.b.dat", n = 3 and ".x"
  // the result is "a_3.x". The extension must bring its own dot.
  return file_name.substr(0, file_name.find('.')) + "_" + std::to_string(n) + std::string(extension);
}

int Count_Words(std::string& text) {
  text = std::string(strings::Trim_Left_Blanks_Tabs(text));
  const std::string t = std::string(strings::Trim_Right_Blanks_Tabs_CR(text));
  int count = 1;
  // A word starts where a non-blank follows a blank, so runs of blanks count once: "10 20  30" has
  // two such places and gives 3.
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] != ' ' && t[i - 1] == ' ') ++count;
  return count;
}

void Refuse_Hidden_Values(std::string_view name, int line, std::string_view numbers, std::string_view record) {
  // In list-directed input a slash ends the read and leaves the remaining variables at their old
  // values without an error, hence the explicit stop.
  if (!quellix::system::Slash_Hides_Values(numbers)) return;
  const std::string number = std::to_string(line);
  Write_Screen_Line(" ! ERROR READING THE " + std::string(strings::Trim_Right_Blanks_Tabs_CR(name)) + " FILE AT LINE " +
                    std::string(number.size() < 2 ? 1 : 0, ' ') + number + ": A '/' ENDS ITS NUMBERS!");
  Write_Screen_Line(" => Line content: " + std::string(strings::Trim_Right_Blanks_Tabs_CR(record)));
  throw Run_Stop{1};
}

void Report_File_Error(std::string_view name, int line, const std::string* content) {
  std::string message;
  if (line != 0) {
    const std::string number = (line >= 0 && line <= 99) ? std::to_string(line) : std::string("**");
    message = " ! ERROR READING THE " + std::string(strings::Trim_Right_Blanks_Tabs_CR(name)) + " FILE AT LINE " +
              std::string(2 - std::min<std::size_t>(2, number.size()), ' ') + number + "!";
  } else {
    message = " ! ERROR OPENING THE " + std::string(strings::Trim_Right_Blanks_Tabs_CR(name)) + " FILE !";
  }
  Write_Screen_Line(message);
  if (content != nullptr)
    Write_Screen_Line(" => Line content: " + std::string(strings::Trim_Right_Blanks_Tabs_CR(*content)));
  throw Run_Stop{1};
}

void Fatal_Error(std::string_view message) {
  Write_Screen_Line(message);
  // Control does not come back to the caller. Apply_Shift relies on this to stop before it divides
  // by the sine of an angle out of range.
  throw Run_Stop{1};
}

}  // namespace pravik
