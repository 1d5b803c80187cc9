// Reflection files of any content read as a phase's list: Read_Reflection_List with the record
// layout the first input byte picks (Irf 1, 2 or 3; with or without a propagation vector; phases
// with structure-factor phases). A stop of the run ends the input, not the process; a list that
// was read stays within the pattern's room and keeps the indices the code can hold.
#include <filesystem>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "messages/message_boxes.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "setup/reflection_lists.h"
#include "setup/scattering_setup.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/shell_state.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

// Thrown by the exit hook and by the target itself when the reader returns Stopped, so both ways
// of stopping meet in one catch.
struct Run_Stopped {};

// Serves as the allocated limit, the limit handed to the reader and the bound in the check
// afterwards; one constant keeps the three in step.
constexpr int Room = 400;

void Set_Up_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  backend.Exit_Program = [](int) { throw Run_Stopped{}; };
  quellix::messages::Set_Message_Backend(backend);
  tarnvale::Message_Unit = 99;  // screen lines go nowhere
  // Defaults go in first, so that the counts and limits set after them stand when the arrays are
  // allocated.
  tarnvale::Init_PCR_Defaults();
  tarnvale::PCR.NPATT = 1;
  tarnvale::PCR.Nph = 1;
  tarnvale::Run_Dimensions.MaxPOINT = 100;
  tarnvale::Run_Dimensions.MaxREFLX = Room;
  tarnvale::Run_Dimensions.MaxPARAM = 10;
  tarnvale::Run_Dimensions.MaxOVERL = 10;
  tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvale;
  if (size < 1) return 0;
  Set_Up_Once();
  const std::string path = std::filesystem::temp_directory_path().string() + "/reflection_list_fuzz_run.hkl";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  quellix::system::Close_All_Units();
  quellix::system::Open_Unit(7, "/dev/null", {quellix::system::File_Status::Unknown});
  Reset_Setup_State();
  // Cleared so that the count checked after the read cannot be one left by an earlier input.
  PCR.Phase_Pattern_Count[1][1] = 0;
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat = PCR_Pattern_Type{};
  pat.Job = 0;
  pat.Npr = 5;
  pat.Lambda1 = 1.5406f;
  pat.Lambda2 = (data[0] & 0x40) ? 1.5444f : 0.0f;
  pat.Thmin = 5.0f;
  pat.Thmax = 150.0f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  static bool cell_set = false;
  // The phase record is not replaced between inputs, so its cell and group are set once, while the
  // fields that depend on the first byte are assigned again every time.
  if (!cell_set) {
    quellix::metrics::Set_Cell_From_Parameters({4.0f, 5.0f, 6.0f}, {90.0f, 100.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup("P 1 2/m 1", ph.Magnetic.SpG);
    cell_set = true;
  }
  const int irfs[3] = {1, 2, 3};
  // The remainder by 3 and single bits of the same byte set the layout. Byte 0x2A (42) gives Irf
  // 1, Nvk 1, Sol 0 and Jbt 2, and leaves Lambda2 at 0.
  ph.Irf[1] = irfs[data[0] % 3];
  ph.Nvk = (data[0] & 0x08) ? 1 : 0;
  ph.Magnetic.Kvec[1] = {0.0f, 0.0f, 0.5f};
  ph.Sol = (data[0] & 0x10) ? 1 : 0;
  ph.Jbt = (data[0] & 0x20) ? 2 : 0;
  ph.Npr[1] = 5;
  ph.Contrib[1] = 1;
  ph.Hkl_File[1] = path;
  ph.Hkl_File_Phase = 1;
  PAR(1, 1, 1) = 1.0f;
  PAR(1, 5, 1) = 0.01f;
  // The call gets only indices, so the pattern and phase values it may use have to be stored
  // before it.
  Set_Pattern_Working_Quantities(1, 1);
  try {
    if (Read_Reflection_List(1, Room, 1) == Read_Status::Stopped) throw Run_Stopped{};
    const int count = PCR.Phase_Pattern_Count[1][1];
    // At most 399 reflections are accepted. An abort is not an exception, so the catch below
    // cannot hide a failed check.
    if (count < 0 || count > Room - 1) std::abort();
    for (int n = 1; n <= count; ++n) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
      // With a single phase, every decoded entry must name phase 1.
      if (c.phase != 1 || c.iw < 1 || c.iw > 2) std::abort();
      const int iv = Refl_Arrays.IHKL(n, 1);
      // The vector index may be 0 alone when Nvk is 0, and 0 or 1 when Nvk is 1.
      if (iv < 0 || iv > ph.Nvk) std::abort();
    }
  } catch (const Run_Stopped&) {
  }
  quellix::system::Close_All_Units();
  std::remove(path.c_str());
  return 0;
}
