// Control files of any content. An input whose first line begins with "SETTINGS" gives, on that
// line, the run settings that the phase readers see (npatt form cry nph nre job npr nor res uni
// int ipr, free format, missing ones 0); the rest is read as phase blocks, phase after phase as the
// reader's phase loop does, then the lines after the last phase. Any other input is read whole by
// Read_PCR_File. A stop of the run ends the input, not the process. The run has small dimensions.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement_run_fixture.h"
#include "pcr/pcr_lines.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_reader.h"
#include "pcr/phase_readers.h"
#include "sgtables/space_group_info.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace {

using fuzz_run::Run_Stopped;

std::string Control_File;

void Set_Up_Once() { Control_File = fuzz_run::Set_Up_Once("tarnvale_pcr_fuzz"); }

// The settings line of the phase form, applied to every pattern alike.
void Apply_Settings(const std::string& line) {
  std::istringstream in(line.substr(8));
  int v[12] = {};
  for (int& x : v)
    if (!(in >> x)) break;
  tarnvale::Init_PCR_Defaults();
  tarnvale::PCR_Control_Type& pcr = tarnvale::PCR;
  pcr.NPATT = std::clamp(v[0], 1, 3);
  pcr.Single_Pattern_Form = pcr.NPATT == 1 && v[1] == 0;
  pcr.Cry = std::clamp(v[2], 0, 4);
  pcr.Nph = std::clamp(v[3], 1, 3);
  pcr.Nre = std::clamp(v[4], 0, 40);
  for (int p = 1; p <= pcr.NPATT; ++p) {
    tarnvale::PCR_Pattern_Type& pat = tarnvale::PCR_Patterns[p];
    pat.Job = std::clamp(v[5], -3, 3);
    pat.Npr = std::clamp(v[6], 0, 14);
    pat.Nor = std::clamp(v[7], 0, 3);
    pat.Res = std::clamp(v[8], 0, 8);
    pat.Uni = std::clamp(v[9], 0, 2);
    pat.Int = v[10] != 0;
    pat.Ipr = std::clamp(v[11], 0, 3);
  }
}

void Read_Phase_Form() {
  using quellix::strings::FindFMT_Error_Code;
  for (int ph = 1; ph <= tarnvale::PCR.Nph; ++ph) {
    int nat = 0;
    tarnvale::Read_Phase_Header(ph, nat);
    if (FindFMT_Error_Code != 0) return;
    const int jbt = std::abs(tarnvale::PCR_Phases[ph].Jbt);
    if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
      tarnvale::Read_Atom_Lines(ph, nat);
      if (FindFMT_Error_Code != 0) return;
    }
    tarnvale::Read_Phase_Profile_Block(ph);
    if (FindFMT_Error_Code != 0) return;
    tarnvale::Read_Soft_Constraints(ph);
    if (FindFMT_Error_Code != 0) return;
  }
  tarnvale::Read_Limits_And_Settings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Set_Up_Once();
  std::string text(reinterpret_cast<const char*>(data), size);
  const bool phase_form = text.rfind("SETTINGS", 0) == 0;
  std::string settings;
  if (phase_form) {
    const std::size_t end = text.find('\n');
    settings = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
  }
  {
    std::ofstream out(Control_File + ".pcr", std::ios::binary);
    out << text;
  }
  quellix::system::Close_All_Units();
  tarnvale::Run_Error = false;
  tarnvale::Run_Error_Message.clear();
  tarnvale::Shell_Modes.Sequential = 0;
  tarnvale::Shell_Files.Names[1] = Control_File;
  tarnvale::Data_File(1) = Control_File;
  quellix::strings::FindFMT_Error_Code = 0;
  quellix::strings::Reset_FindFMT_State(0);
  try {
    tarnvale::Open_Run_File(1);
    if (!tarnvale::Run_Error) {
      if (phase_form) {
        Apply_Settings(settings);
        tarnvale::PCR_Decoder.Echo_Unit = 0;
        Read_Phase_Form();
      } else {
        // Whatever the reading ends with, the next input starts afresh.
        [[maybe_unused]] const tarnvale::Step_Status status = tarnvale::Read_PCR_File();
      }
    }
  } catch (const Run_Stopped&) {
  }
  quellix::system::Close_All_Units();
  // A stop inside the whole-file reading may leave the run arrays released.
  if (!tarnvale::Run_Array_State.Allocated) tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
  return 0;
}
