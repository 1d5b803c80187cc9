// Laue raw-intensity files of any content: the reader (with or without a vector index and a
// phase item, with or without a wavelength window), then the generated lists, the assignment and
// one cycle of intensities and agreement factors over what was stored. A stop of the run ends the
// input, not the process.
#include <filesystem>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "cycle/laue_intensities.h"
#include "data/laue_data.h"
#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "cycle/laue_r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/shell_state.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

struct Run_Stopped {};

void Set_Up_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  backend.Exit_Program = [](int) { throw Run_Stopped{}; };
  quellix::messages::Set_Message_Backend(backend);
  tarnvale::Message_Unit = 99;  // screen lines go nowhere
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvale;
  if (size < 1) return 0;
  Set_Up_Once();
  const std::string path = std::filesystem::temp_directory_path().string() + "/laue_fuzz_run.hkl";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  quellix::system::Close_All_Units();
  Init_PCR_Defaults();
  Reset_Setup_State();
  Reset_Laue_State();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR.Cry = 1;
  Run_Dimensions.MaxPOINT = 300;
  Run_Dimensions.MaxREFLX = 200;
  Run_Dimensions.MaxPARAM = 10;
  Run_Dimensions.MaxOVERL = 10;
  Allocate_Dynamic_Arrays(PCR.NPATT);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 10;
  pat.Int = true;
  pat.Laue_Sets = 1;
  pat.Intensity_File.Resize(0);
  pat.Intensity_File.Push_Back(path);
  pat.Multiphase = (data[0] & 1) != 0;
  if ((data[0] & 2) != 0) {
    pat.Lambda_min = 0.8f;
    pat.Lambda_max = 3.2f;
    pat.Lambda_norm = 1.5f;
    pat.Inc_Spect = 1;
    pat.GLB[41] = 0.3f;
  }
  pat.Det_Eff = (data[0] >> 2) & 1;
  pat.Iwg = (data[0] >> 3) & 3;
  pat.Thmin = 0.02f;
  pat.Thmax = 0.6f;
  pat.Delta_Stl = 0.01f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
  quellix::spacegroups::Set_SpaceGroup((data[0] & 32) != 0 ? "I m -3 m" : "P m -3 m", ph.Magnetic.SpG);
  ph.Nvk = (data[0] & 64) != 0 ? 1 : 0;
  ph.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  ph.Jbt = 3;  // stored |F|^2: no structure-factor store needed
  ph.Contrib[1] = 1;
  ph.Irf[1] = 4;
  ph.Rmua[1] = 1.0f;
  ph.Ext_Model = (data[0] & 128) != 0 ? 4 : 1;
  ph.PAR(1, 1) = 1.0f;
  ph.PAR_Aux(1, 1) = 1.0f;
  ph.PAR(13, 1) = 0.01f;
  ph.PAR_Aux(13, 1) = 2.0f;
  try {
    // A file the reader refuses has shown its stop: nothing of the cycle follows it.
    if (Read_Laue_Raw_Intensities(1, 1) == Read_Status::Stopped) throw Run_Stopped{};
    Calc_Wavelength_Histogram();
    for (auto& list : Laue_State.Lists) std::fill(list.F2.begin(), list.F2.end(), 100.0f);
    Calc_Laue_Intensities(1, 2, PCR, PCR_Patterns, PCR_Phases, Refined_Params, Refl_Arrays, Pattern_Arrays,
                          Run_Dimensions, Setup_State, SX_Statistics, Laue_State, Extinction_Warning);
    Calc_Laue_R_Factors(1, 1, 2, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                        Run_Statistics, Integrated_Data, SX_Statistics);
  } catch (const Run_Stopped&) {
  }
  std::remove(path.c_str());
  return 0;
}
