// Integrated-intensity files of any content read as a phase's observations: the header kind,
// the propagation vectors, the lambda/2 switch and the phase number come from the first input
// byte. A stop of the run ends the input, not the process; what was read stays within the
// pattern's room (companions included), keeps indices the code can hold and finite values.
#include <filesystem>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data/integrated_intensities.h"
#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/shell_state.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

struct Run_Stopped {};

constexpr int Room = 300;

void Set_Up_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  backend.Exit_Program = [](int) { throw Run_Stopped{}; };
  quellix::messages::Set_Message_Backend(backend);
  tarnvale::Message_Unit = 99;  // screen lines go nowhere
  tarnvale::Init_PCR_Defaults();
  tarnvale::PCR.NPATT = 1;
  tarnvale::PCR.Nph = 9;
  tarnvale::Run_Dimensions.MaxPOINT = 100;
  tarnvale::Run_Dimensions.MaxREFLX = Room;
  tarnvale::Run_Dimensions.MaxPARAM = 10;
  tarnvale::Run_Dimensions.MaxOVERL = 10;
  tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
  for (int k = 1; k <= 9; ++k) {
    tarnvale::PCR_Phase_Type& ph = tarnvale::PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup("P 1 21/c 1", ph.Magnetic.SpG);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvale;
  if (size < 1) return 0;
  Set_Up_Once();
  const std::string base = std::filesystem::temp_directory_path().string() + "/int_fuzz_run";
  {
    std::ofstream out(base + ".int", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  quellix::system::Close_All_Units();
  quellix::system::Open_Unit(7, "/dev/null", {quellix::system::File_Status::Unknown});
  Reset_Integrated_Data();
  Data_File(1) = base;
  Shell_Files.Names[1] = base + "_none";
  const int phase = (data[0] & 0x80) ? 9 : 1;
  PCR_Phase_Type& ph = PCR_Phases[phase];
  ph.Irf[1] = (data[0] & 0x01) ? -4 : 4;
  ph.Nvk = (data[0] & 0x02) ? 1 : 0;
  ph.Magnetic.Kvec[1] = {0.0f, 0.0f, 0.5f};
  ph.Jtyp[1] = (data[0] & 0x04) ? -1 : ((data[0] & 0x08) ? 1 : 0);
  ph.Rmub[1] = (data[0] & 0x10) ? 3.0f : 0.0f;
  PAR(phase, 35, 1) = (data[0] & 0x20) ? 0.1f : 0.0f;
  PCR_Patterns[1].Iwg = (data[0] & 0x40) ? 1 : 0;
  for (int k = 1; k <= 9; ++k) PCR.Phase_Pattern_Count[1][k] = 0;
  try {
    // A file the reader refuses has shown its stop; the checks below are for files it read.
    if (Read_Integrated_Intensities(1, phase) == Read_Status::Stopped) throw Run_Stopped{};
    const Integrated_Data_Type& d = Integrated_Data[phase][1];
    if (d.Nref < 1 || d.Nref + d.Companions > Room || d.First_Slot < 1) std::abort();
    for (int j = d.First_Slot; j < d.First_Slot + d.Nref; ++j) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(j, 1));
      if (c.phase != phase) std::abort();
      if (!std::isfinite(Refl_Arrays.REFS(j, 4, 1))) std::abort();
    }
    if (!std::isfinite(SX_Statistics[phase][1].MeanVariance)) std::abort();
  } catch (const Run_Stopped&) {
  }
  quellix::system::Close_All_Units();
  std::remove((base + ".int").c_str());
  return 0;
}
