// The stacking-faults program's other input files of any content: the first byte chooses a
// background-pattern file with its reflection file (the rest split at the first NUL byte) read
// onto an observed pattern of 40 points, or a CIF cut into a control-file template with the
// layer count and thickness of the second and third bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "cif_template_mode.h"
#include "engine_state.h"
#include "layer_stack_model.h"
#include "observed_data.h"

namespace {
std::string Scratch(const char* name) {
  static const std::string dir = [] {
    const std::string d = (std::filesystem::temp_directory_path() / "stavel_data_fuzz_run").string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir + "/" + name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  stavel::Set_Screen_Writer([](std::string_view) {});
  const std::string body(reinterpret_cast<const char*>(data) + 3, size - 3);
  if (data[0] % 2 == 0) {
    const std::size_t nul = body.find('\0');
    std::ofstream(Scratch("b.pat"), std::ios::binary) << body.substr(0, nul);
    std::ofstream(Scratch("b.hkl"), std::ios::binary)
        << (nul == std::string::npos ? std::string() : body.substr(nul + 1));
    stavel::Reset_Layer_Stack_Model();
    stavel::Reset_Observed_Data();
    stavel::Model.n_bgr_patt = 1 + data[1] % 2;
    for (int b = 1; b <= stavel::Model.n_bgr_patt; ++b) {
      stavel::Model.bgr_file[b] = Scratch("b.pat");
      stavel::Model.hkl_file[b] = data[2] % 2 ? Scratch("b.hkl") : std::string();
    }
    stavel::Observed.exp_pattern.n_points = 40;
    stavel::Read_Background_Patterns();
  } else {
    std::ofstream(Scratch("x.cif"), std::ios::binary) << body;
    stavel::Make_Template_From_CIF(Scratch("x.cif"), static_cast<int>(data[1] % 23) - 1,
                                   static_cast<float>(data[2]) / 64.0f);
  }
  return 0;
}
