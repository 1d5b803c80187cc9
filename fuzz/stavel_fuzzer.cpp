// The stacking-faults control file of any content: its lines, sections and title, the
// INSTRUMENTAL and STRUCTURAL sections and the decoding of the refinement codes read from them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "control_file.h"
#include "engine_state.h"
#include "section_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stavel::Set_Screen_Writer([](std::string_view) {});
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) lines.push_back(line);
  stavel::Reset_Layer_Stack_Model();
  stavel::Reader = stavel::Reader_State();
  stavel::Average = stavel::Average_Settings();
  stavel::Set_Control_Lines(lines);
  stavel::Find_Sections();
  stavel::Read_Title();
  if (stavel::Read_Instrumental_Section() && stavel::Read_Structural_Section()) stavel::Decode_Refinement_Codes();
  return 0;
}
