// The observed-data stage of the set-up: profiles and resolution listings, pattern by pattern.
#include "data/observed_data.h"

#include "data/pattern_data.h"
#include "data/profile_formats.h"
#include "data/resolution_file.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {

// Takes the patterns in ascending order, which the reader relies on: it can leave a data file open
// for the next pattern when both name the same file.
Read_Status Read_Observed_Data() {
  namespace qs = quellix::system;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    PCR_Pattern_Type& p = PCR_Patterns[n];
    const bool observed =
        p.Job == Job_Neutron_TOF || p.Job == Job_Xray || p.Job == Job_Neutron || p.Job == Job_Electron;
    if (observed) {
      if (Read_Pattern_Data(n) == Read_Status::Stopped) return Read_Status::Stopped;
      // Built after the read, which sets these values; with Ste = 2, the line shows half the
      // points and twice the step.
      const std::string line = qs::Write_Format("(a,i3,a,i7,a,f12.4,a,f12.4,a,f10.5)", " => Pattern#", n, ": ", p.NPTS,
                                                " points from ", p.Thmin, " to ", p.Thmax, ", step ", p.Step);
      List_Line(line);
      Write_Screen_Message(line);
    }
    // Outside the test above, so a pattern without an observed profile is listed too.
    if (p.Res != 0) Write_Resolution_Listing(n);
  }
  return Read_Status::Done;
}

}  // namespace tarnvale
