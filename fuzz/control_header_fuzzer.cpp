// The shells' reading of the head of a control file (the Load command's and the command-line
// probe's) on arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "pcr/control_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  for (int form = 0; form < 2; ++form) {
    std::size_t next = 0;
    const tarnvale::Header_Line_Source source = [&](std::string& line) {
      if (next >= lines.size()) return false;
      line = lines[next++];
      return true;
    };
    const tarnvale::Control_Header h =
        form == 0 ? tarnvale::Read_Control_Header(source) : tarnvale::Probe_Control_Header(source);
    if (!h.job_read && h.job != 0) __builtin_trap();
  }
  return 0;
}
