// Pattern files of any content: Read_Pattern_File under every mode word (the first input byte
// picks the word and the extension), the ISIS banks and the background points file.
#include <filesystem>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "patterns/background_points.h"
#include "patterns/isis_patterns.h"
#include "patterns/pattern_file.h"

namespace qp = quellix::patterns;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte is the selector, so an input of one byte still runs, with an empty file.
  if (size < 1) return 0;
  struct Choice {
    const char* mode;
    const char* extension;
  };
  // The order fixes which byte picks which entry, so an insertion changes what saved inputs mean.
  // The count must match the rows: a row left out would leave a null mode, which std::string
  // cannot take.
  static const std::array<Choice, 24> choices = {{
      {"DEFAULT", ".dat"},     {"DEFAULT", ".MDI"},       {"CIF", ".cif"},          {"KB7", ".dat"},
      {"NLS", ".dat"},         {"PB5", ".dat"},           {"KA7", ".dat"},          {"KA7OLD", ".dat"},
      {"DMC", ".dat"},         {"SOCABIM", ".uxd"},       {"XYSIGMA", ".xys"},      {"XYSIGMA", ".gr"},
      {"GSAS", ".gsa"},        {"GSASTOF2", ".gsa"},      {"PANALYTICAL", ".csv"},  {"PANALYTICAL", ".udf"},
      {"PANALYTICAL", ".jcp"}, {"PANALYTICAL", ".xrdml"}, {"TIMEVARIABLE", ".dat"}, {"GSASTOF", ".gsa"},
      {"ISIS", ".isis"},       {"INT", ".bgr"},           {"POL", ".bgr"},          {"DEFAULT", ""},
  }};
  const Choice& c = choices[data[0] % choices.size()];
  const std::string path = std::filesystem::temp_directory_path().string() + "/pattern_fuzz_run" + c.extension;
  {
    // The inner block closes the stream, so the bytes are flushed to disk before a reader opens
    // the path.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const std::string mode = c.mode;
  if (mode == "ISIS") {
    std::vector<qp::Diffraction_Pattern> banks(7);
    int n = 7;
    qp::Read_ISIS_Pattern_File(path, banks, n, std::string_view("ISIS"));
  } else if (mode == "INT" || mode == "POL") {
    qp::Diffraction_Pattern p;
    qp::Allocate_Diffraction_Pattern(p, 50);
    // The background loader gets a pattern with its axis already filled: 50 points from 10.0 to
    // 14.9, with limits and step that agree.
    for (int i = 0; i < 50; ++i) p.x[i] = 10.0f + 0.1f * static_cast<float>(i);
    p.x_min = 10.0f;
    p.x_max = p.x[49];
    p.step = 0.1f;
    p.constant_step = true;
    qp::Load_Background_Points_File(path, mode, p);
  } else {
    qp::Diffraction_Pattern p;
    std::string header(512, ' ');
    // The top bit sets the last argument apart from the choice: bytes 8 and 128 both give entry 8,
    // DMC, the first with false, the second with true.
    qp::Read_Pattern_File(path, p, std::string_view(mode), &header, (data[0] & 0x80) != 0);
  }
  ::unlink(path.c_str());
  return 0;
}
