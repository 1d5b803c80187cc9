// The settings file pravik04.ini: located in the current directory or the suite directory, read
// at the start of a run and written back at its end.
#include <cstdlib>

#include "pravik.h"
#include "system/paths.h"
#include "system/units.h"
#include "strings/trimming.h"

namespace pravik {

namespace strings = quellix::strings;

namespace sys = quellix::system;

namespace {

constexpr const char* Settings_Name = "pravik04.ini";

// What follows the first "=" of the line, or nothing when the line holds no value.
bool Value_Of(const std::string& line, std::string& value) {
  // Only the first "=" splits the line, so "a=b=c" gives "b=c". Leading blanks stay in the value,
  // and a value of blanks alone counts as none.
  const std::size_t equal = line.find('=');
  if (equal == std::string::npos) return false;
  value = std::string(strings::Trim_Right_Blanks_Tabs_CR(line.substr(equal + 1)));
  return !strings::Trim_Right_Blanks_Tabs_CR(value).empty() && value.find_first_not_of(' ') != std::string::npos;
}

// The first word of a value: blanks skipped, ended by a blank, comma or slash, or quoted.
bool First_Word(const std::string& value, std::string& word) {
  const std::string text = std::string(strings::Trim_Left_Blanks_Tabs(value));
  if (text.empty() || text[0] == ',' || text[0] == '/') return false;
  if (text[0] == '\'' || text[0] == '"') {
    // A quoted word ends at the same kind of quote that opened it and may hold blanks, commas and
    // slashes: 'a b/c' gives a b/c. Without the closing quote there is no word.
    const std::size_t close = text.find(text[0], 1);
    if (close == std::string::npos) return false;
    word = text.substr(1, close - 1);
    return true;
  }
  word = text.substr(0, text.find_first_of(" ,/"));
  return true;
}

// Searches the key from the start of the file; the line in its own case.
bool Key_Line(const char* key_text, std::string& original) {
  // Find_Key_Line reads on from the current position, so the rewind lets the keys stand in any
  // order in the file. The key is copied because that routine lower-cases it in place.
  sys::Rewind_Unit(Input_Unit);
  std::string key = key_text, line;
  return Find_Key_Line(Input_Unit, key, line, &original);
}

// Tells a missing key from a switch that is off: both return false, but `found` is true as soon as
// the key's line exists, even as "key=" without a value. An empty quoted word is also off, since
// its word[0] is the null character.
bool Switch_On(const char* key, bool* found = nullptr) {
  std::string line, value, word;
  const bool there = Key_Line(key, line);
  if (found != nullptr) *found = there;
  return there && Value_Of(line, value) && First_Word(value, word) && (word[0] == 'y' || word[0] == 'Y');
}

}  // namespace

// The current directory wins over the directory named by TARNVALE. The path chosen stays in
// Settings even when no file exists there, so Write_Settings_File creates the file at that place.
void Locate_Settings_File() {
  Settings.settings_path = Settings_Name;
  if (sys::File_Exists(Settings.settings_path)) {
    Read_Settings_File();
    return;
  }
  const char* suite = std::getenv("TARNVALE");
  std::string directory = suite != nullptr ? std::string(strings::Trim_Right_Blanks_Tabs_CR(suite)) : std::string();
  if (!directory.empty()) {
    // One trailing separator is dropped before the join: "/opt/suite/" becomes "/opt/suite".
    if (directory.back() == '/' || directory.back() == '\\') directory.pop_back();
    Settings.settings_path = sys::Join_Path(sys::Native_Path(directory), Settings_Name);
  } else {
    Settings.settings_path = Settings_Name;
  }
  if (sys::File_Exists(Settings.settings_path)) {
    Read_Settings_File();
    return;
  }
  // These defaults hold only when neither place has a file. Once a file is read, a switch missing
  // from it counts as off, also for the PCR and CRY files that are on here.
  Settings.irf_file.clear();
  Settings.pcr_choice_given = false;
  Settings.create_PCR_input_file = true;
  Settings.create_CRY_input_file = true;
  Settings.create_expo_input_file = false;
}

// Values keep their own case: file names are case-sensitive on most systems.
void Read_Settings_File() {
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  // When the opening fails, the settings keep the values they had.
  if (sys::Open_Unit(Input_Unit, Settings.settings_path, options) != 0) return;
  Indexing_Settings_Type& s = Settings;
  bool found = false;
  s.create_PCR_input_file = Switch_On("create_PCR_input_file", &found);
  // Records that the key was present, whichever way it was set, so that a stated "n" differs from
  // no choice at all.
  s.pcr_choice_given = found;
  s.irf_file.clear();
  {
    std::string line, value, word;
    if (Key_Line("irf_file", line) && Value_Of(line, value) && First_Word(value, word)) s.irf_file = word;
    // A name whose file does not exist is dropped, and Write_Settings_File then leaves out the
    // irf_file line.
    if (!s.irf_file.empty() && !sys::File_Exists(s.irf_file)) s.irf_file.clear();
  }
  s.create_CRY_input_file = Switch_On("create_CRY_input_file");
  s.create_expo_input_file = Switch_On("create_expo_input_file");
  // With the switch off these three fields are not touched and keep what they held.
  if (s.create_expo_input_file) {
    std::string line, value, word;
    s.structure = (Key_Line("structure", line) && Value_Of(line, value) && First_Word(value, word)) ? word : "struct";
    // The cell content and the space group take the whole value because they contain blanks:
    // First_Word would cut "P 21 21 21" down to "P".
    s.cell_content = (Key_Line("cell_content", line) && Value_Of(line, value)) ? value : "C 4 H 9 O 6 N 1";
    s.space_group = (Key_Line("space_group", line) && Value_Of(line, value)) ? value : "";
  }
  sys::Close_Unit(Input_Unit);
}

// Rewrites the whole file from Settings, so comments and unknown keys of the earlier file are not
// kept. The keys are those Read_Settings_File looks for.
bool Write_Settings_File() {
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  const int unit = Input_Unit;
  // Reading and writing share Input_Unit, so whatever is still connected to it is closed before
  // the file is opened for replacement.
  sys::Close_Unit(unit);
  if (sys::Open_Unit(unit, Settings.settings_path, options) != 0) {
    Write_Screen_Line(" ! ERROR WRITING THE " + Settings.settings_path + " FILE !");
    return false;
  }
  const Indexing_Settings_Type& s = Settings;
  auto put = [&](const std::string& text) { sys::Write_Record(unit, text); };
  put("! Setting file for PRAVIK04 (Linux/Windows console)");
  put(" ");
  put("[TARNVALE]");
  put(std::string("create_PCR_input_file=") + (s.create_PCR_input_file ? "y" : "n"));
  if (!strings::Trim_Right_Blanks_Tabs_CR(s.irf_file).empty())
    put("irf_file=" + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.irf_file)));
  put(" ");
  put("[CRYSFIRE]");
  put(std::string("create_CRY_input_file=") + (s.create_CRY_input_file ? "y" : "n"));
  put("");
  put("[EXPO]");
  if (s.create_expo_input_file) {
    put("create_expo_input_file=y");
    put("space_group=" + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.space_group)));
    put("structure=" + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.structure)));
    put("cell_content=" + std::string(strings::Trim_Right_Blanks_Tabs_CR(s.cell_content)));
  } else {
    put("create_expo_input_file=n");
    // With the switch off, fixed sample values are written instead of those in Settings.
    // Read_Settings_File does not look for these keys in that case.
    put("!space_group=P 21 21 21");
    put("!structure=struct");
    put("!cell_content=C4 H9 O6 N1");
  }
  // The results of the single writes are not checked; the flush before closing is where a failed
  // write shows up and turns the result to false.
  const bool ok = sys::Flush_Unit(unit) == 0;
  sys::Close_Unit(unit);
  if (!ok) Write_Screen_Line(" ! ERROR WRITING THE " + Settings.settings_path + " FILE !");
  return ok;
}

}  // namespace pravik
