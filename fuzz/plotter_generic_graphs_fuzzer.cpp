// The plotter's generic-graph files of any content: read as a generic data file (.gdf), then as
// the results file of a sequential refinement (.seq), whose graph is then filled with every
// quantity ticked.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "generic_graph.h"
#include "messages/message_boxes.h"
#include "sequential_results.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  namespace fs = std::filesystem;
  static const fs::path file = fs::temp_directory_path() / "vistrell_gdf_fuzz_run.gdf";
  static const bool quiet = [] {
    quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
    b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
    quellix::messages::Set_Message_Backend(b);
    return true;
  }();
  (void)quiet;
  std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(data), size);
  vistrell::Reset_Generic_Graph();
  int status = 0;
  vistrell::Read_Generic_Data_File(file.string(), status);
  const vistrell::Generic_Graph_Type& g = vistrell::Generic_Graph();
  if (status == 0 && !g.Drawable()) __builtin_trap();
  vistrell::Reset_Generic_Graph();
  vistrell::Parse_Sequential_Refinements(file.string(), status);
  if (status == 0) {
    vistrell::Sequential_Dialog_Result ok;
    const int names = vistrell::Sequential().N_Param_Names;
    ok.X_Choice.Resize(names, 0);
    ok.Y_Choice.Resize(names, 1);
    ok.E_Choice = ok.M_Choice = ok.L_Choice = ok.Y_Choice;
    if (names >= 2) ok.X_Choice[2] = 1;
    vistrell::Accept_Sequential_Choices(ok);
    if (!vistrell::Generic_Graph().Drawable()) __builtin_trap();
  }
  return 0;
}
