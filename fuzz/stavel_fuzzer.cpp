// The stacking-faults control file of any content, read whole: its lines, sections and title,
// every section reader, the decoding of the refinement codes and the occurrence lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calculation_section.h"
#include "control_file.h"
#include "control_reader.h"
#include "engine_state.h"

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
  stavel::Run = stavel::Run_Settings();
  stavel::Set_Control_Lines(lines);
  stavel::Read_Control_Lines();
  return 0;
}
