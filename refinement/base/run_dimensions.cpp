// Reading of the dimensions file: four positional lines "name = value ! comment".
#include "base/run_dimensions.h"

#include <array>
#include <cstdlib>
#include <string>

#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace tarnvale {
namespace {

constexpr int Dimensions_Unit = 99;

struct Size_Entry {
  std::int32_t Run_Dimensions_Type::*field;
  std::int32_t standard;
  const char* name;
  const char* read_warning;
  const char* standard_line;
};

const std::array<Size_Entry, 4> Sizes = {{
    {&Run_Dimensions_Type::MaxPOINT, Standard_MaxPOINT, "MaxPOINT",
     "=>       WARNING: error reading MaxPOINT in file tarnvale.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Run_Dimensions_Type::MaxREFLX, Standard_MaxREFLX, "MaxREFLX",
     "=>       WARNING: error reading MaxREFLX  in file tarnvale.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Run_Dimensions_Type::MaxPARAM, Standard_MaxPARAM, "MaxPARAM",
     "=>       WARNING: error reading MaxPARAM  in file tarnvale.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Run_Dimensions_Type::MaxOVERL, Standard_MaxOVERL, "MaxOVERL",
     "=>       WARNING: error reading MaxOVERL  in file tarnvale.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

void Set_Standard_Sizes() {
  for (const Size_Entry& s : Sizes) Run_Dimensions.*s.field = s.standard;
}

// The value field: after the first "=" (or from column 1 without one) and before the first "!";
// empty without a "!" or with the "!" in front of the "=".
bool Value_Field(const std::string& line, std::string& field) {
  const std::size_t bang = line.find('!');
  if (bang == std::string::npos) return false;
  const std::size_t equals = line.find('=');
  std::size_t begin = 0;
  if (equals != std::string::npos) {
    if (bang < equals) return false;
    begin = equals + 1;
  }
  field = line.substr(begin, bang - begin);
  return true;
}

std::string Dimensions_File_Name() {
  if (quellix::system::File_Exists("tarnvale.dim")) return "tarnvale.dim";
  const char* env = std::getenv("TARNVALE");
  std::string directory = env ? env : "";
  while (!directory.empty() && directory.back() == ' ') directory.pop_back();
  if (directory.find_first_not_of(' ') == std::string::npos) return "";
  const char last = directory.back();
  if (Run_Place.Platform_Code == "WIN") {
    if (last != '\\') directory += '\\';
  } else if (Run_Place.Platform_Code == "LIN" || Run_Place.Platform_Code == "SOL" || Run_Place.Platform_Code == "MAC") {
    if (last != '/') directory += '/';
  }
  std::string name = directory + "tarnvale.dim";
  return quellix::system::File_Exists(name) ? name : "";
}

}  // namespace

void Read_Dimensions_File() {
  const std::string name = Dimensions_File_Name();
  if (name.empty()) {
    Set_Standard_Sizes();
    return;
  }
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Old;
  options.action = quellix::system::File_Action::Read;
  if (quellix::system::Open_Unit(Dimensions_Unit, name, options) != 0) {
    Write_Screen_Message("=>       WARNING: error opening file tarnvale.dim");
    Write_Screen_Message("                  Standard dimensions are adopted");
    quellix::system::Close_Unit(Dimensions_Unit);
    Set_Standard_Sizes();
    return;
  }
  bool file_ended = false;
  for (const Size_Entry& s : Sizes) {
    std::string line;
    if (!file_ended && quellix::system::Read_Record(Dimensions_Unit, line) != 0) file_ended = true;
    // A line is read into 80 characters: a "!" beyond column 80 is not seen.
    if (line.size() > 80) line.resize(80);
    std::string field;
    int value = 0;
    bool good = !file_ended && Value_Field(line, field) && field.find_first_not_of(' ') != std::string::npos &&
                quellix::system::Read_List(field, value) == 0;
    if (good && value > Largest_Run_Size) {
      // Sizes this large multiply into arrays no machine holds; refuse them here, where the
      // user can be told which line to mend.
      Write_Screen_Message(std::string("=>       WARNING: ") + s.name + " = " + std::to_string(value) +
                           " is above the largest run size " + std::to_string(Largest_Run_Size));
      Write_Screen_Message(s.standard_line);
      Run_Dimensions.*s.field = s.standard;
      continue;
    }
    if (!good) {
      // A file that ends before its fourth line leaves the missing sizes at their standard values.
      Write_Screen_Message(s.read_warning);
      Write_Screen_Message(s.standard_line);
      Run_Dimensions.*s.field = s.standard;
      continue;
    }
    Run_Dimensions.*s.field = value;
  }
  quellix::system::Close_Unit(Dimensions_Unit);
}

}  // namespace tarnvale
