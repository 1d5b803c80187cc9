// The data reduction program's input files of any content; the first input byte picks the file.
// 0: a control file (with its twin block). 1: a twin block alone, listed and applied to a few
// reflections. 2 and above: a reflection file in the layout (byte - 2) mod 10, then sorted and
// averaged in P 21 21 21, with the propagation vector (0.5,0,0) when the byte is odd.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "math/math_state.h"
#include "sorbane.h"
#include "spacegroups/set_spacegroup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  quellix::math::Set_Math_Tolerance(0.01f);
  if (data[0] == 0) {
    const std::string name = (std::filesystem::temp_directory_path() / "sorbane_fuzz_run.red").string();
    std::ofstream(name, std::ios::binary) << text;
    sorbane::Reduction_Control_Type ctl;
    sorbane::Read_Control_File(name, ctl);
    std::filesystem::remove(name);
    return 0;
  }
  if (data[0] == 1) {
    std::istringstream in(text);
    sorbane::Twin_Law_Type twin;
    sorbane::Read_Twin_Law(in, twin);
    quellix::metrics::Cell_Type cell;
    quellix::metrics::Set_Cell_From_Parameters({5, 6, 7}, {90, 90, 90}, cell);
    std::ostringstream listing;
    Report_Twin_Law(listing, &cell, twin);
    std::vector<quellix::Vec3f> hn;
    std::vector<int> flags;
    const float angles[4] = {20, 10, 5, 3};
    for (const quellix::Vec3f h : {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{2, -1, 3}})
      sorbane::Get_Domain_Indices(twin, h, hn, flags, angles, nullptr);
    return 0;
  }
  sorbane::Reduction_Control_Type ctl;
  ctl.format_code = (data[0] - 2) % 10;
  quellix::metrics::Set_Cell_From_Parameters({5.1f, 6.3f, 7.2f}, {90, 90, 90}, ctl.cell);
  ctl.cell_given = true;
  ctl.lambda = 0.8f;
  ctl.wave_given = true;
  ctl.kvec_given = data[0] % 2 == 1;
  ctl.k = {0.5f, 0, 0};
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  sorbane::Observation_List_Type obs;
  std::string format;
  if (!sorbane::Read_Reflections(lines, ctl, obs, format)) return 0;
  sorbane::Sort_Observations(obs);
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", spg);
  quellix::reflections::Group_K_Type gk;
  if (ctl.kvec_given) quellix::reflections::Set_Group_K(ctl.k, spg, gk);
  sorbane::Averaging_Result result;
  sorbane::Average_Equivalents(obs, spg, ctl, result, ctl.kvec_given ? &gk : nullptr);
  return 0;
}
