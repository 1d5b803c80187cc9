// Outputs of a run's closing.
#include "closing_outputs.h"

#include <algorithm>
#include <string>

#include "engine_state.h"
#include "layer_stack_model.h"
#include "system/format_engine.h"

namespace stavel {

// Holds the phase percentages of the last evaluation in one shared record and prints them, the
// main phase first and then each background pattern, on the screen and on an open listing.
Phase_Shares Shares;

void Reset_Phase_Shares() { Shares = Phase_Shares(); }

void Write_Phase_Percentages(std::ostream* listing) {
  // Limited to the last entry of the 1-based list. With no background pattern nothing is printed,
  // the main phase included.
  const int n = std::min<int>(Model.n_bgr_patt, static_cast<int>(Shares.phase_pct.size()) - 1);
  if (n <= 0) return;
  auto both = [listing](const std::string& line) {
    Screen_Line(line);
    if (listing && *listing) *listing << line << '\n';
  };
  both(quellix::system::Write_Format("(a,f8.3,a)", " => Percentage area of Main Phase: ", Shares.main_phase_pct, " %"));
  for (int i = 1; i <= n; ++i)
    both(quellix::system::Write_Format("(a,i2,a,f8.3,a)", "        \"       \"    of Phase #", i, ": ",
                                       Shares.phase_pct[i], " %"));
}

}  // namespace stavel
