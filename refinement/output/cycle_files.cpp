// The files the least-squares cycles write on the way: the 3-D viewer scenes of the phases and
// the control file of the state a stop keeps.
#include "output/cycle_files.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/shell_state.h"
#include "output/orx_scene.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "pcr/pcr_writer_lines.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

// Goes through the phases in order and writes each scene either to a file of its own or, for a
// magnetic or conical phase, into the file of an earlier phase whose name holds its tag. All units
// stay open until the end for that reason.
void Write_Cycle_Scenes() {
  const int nph = std::min(PCR.Nph, PCR_Max_Phases);
  const std::string code(quellix::strings::Trim_Right(Shell_Files.Names[1]));
  int offset = 0;
  for (int j = 1; j <= nph; ++j) {
    const PCR_Phase_Type& ph = PCR_Phases[j];
    const int jbt = std::abs(ph.Jbt);
    int host = 0;
    if (jbt == Jbt_Magnetic || jbt == Jbt_Conical) {
      const std::string tag = Magnetic_Phase_Tag(j);
      // Only phases before j are searched, since their files are already open, and the first match
      // wins.
      for (int i = 1; i < j && host == 0; ++i) {
        const std::string title = quellix::strings::Fit_Text(PCR_Phases[i].Phase_Name, 164);
        if (title.find(tag) != std::string::npos) host = i;
      }
    }
    int unit = ORX_Unit(j);
    ORX_Write_Mode mode = 0;
    if (host > 0) {
      unit = ORX_Unit(host);
      mode = host;
    } else {
      // With the code name "abc", phase 3 goes to abc3.orx and phase 12 to abc12.orx.
      const std::string name = code + quellix::system::Write_Format(j <= 9 ? "(i1)" : "(i2)", j) + ".orx";
      quellix::system::Open_Unit(unit, name,
                                 {quellix::system::File_Status::Replace, quellix::system::File_Action::Write});
      mode = jbt == Jbt_Nuclear_Magnetic ? -10 : (jbt == Jbt_Magnetic || jbt == Jbt_Conical) ? -1 : 0;
    }
    if (quellix::system::Is_Unit_Connected(unit)) Write_ORX_File(j, offset, unit, mode);
    // Counts the atoms before the next phase, so it advances even if no scene was written.
    offset += std::max(ph.Nat, 0);
  }
  for (int j = 1; j <= nph; ++j)
    if (quellix::system::Is_Unit_Connected(ORX_Unit(j))) quellix::system::Close_Unit(ORX_Unit(j));
}

std::vector<Read_Reflection_Source> Profile_Matching_Sources() {
  std::vector<Read_Reflection_Source> sources;
  for (int k = 1; k <= std::min(PCR.Nph, PCR_Max_Phases); ++k) {
    if (std::abs(PCR_Phases[k].Jbt) != Jbt_Profile_Fixed_Scale) continue;
    for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p) sources.push_back({k, p, PCR_Phases[k].Irf[p]});
  }
  return sources;
}

bool Write_Kept_State_File(const std::vector<Read_Reflection_Source>& sources) {
  // The sources as read in the model while the file is written, the run's own after.
  std::vector<Read_Reflection_Source> held = sources;
  // Swapping is its own inverse: the first call puts the given sources into the model, the second
  // restores the run's values.
  const auto exchange = [&held] {
    for (Read_Reflection_Source& s : held) std::swap(PCR_Phases[s.phase].Irf[s.pattern], s.irf);
  };
  const int pcr = PCR.Pcr;
  // Pcr, the sources and the Kept_State mark are set for this one write and put back before
  // returning, whether or not it succeeded.
  PCR.Pcr = 2;
  exchange();
  pcr_writer::Writer_State.Kept_State = true;
  const bool written = Write_PCR_File();
  pcr_writer::Writer_State.Kept_State = false;
  exchange();
  PCR.Pcr = pcr;
  return written;
}

// The closure owns the sources, so they outlive the caller's vector and serve repeated writes
// unchanged.
Cycle_Writers Run_Cycle_Writers(std::vector<Read_Reflection_Source> sources) {
  return {.phase_scenes = Write_Cycle_Scenes,
          .kept_state = [sources = std::move(sources)] { return Write_Kept_State_File(sources); }};
}

}  // namespace tarnvale
