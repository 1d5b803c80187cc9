// The cell text and the resolution limits of the viewer's settings dialogs.
#include "settings_dialogs.h"

#include <cmath>
#include <vector>

#include "strings/words_and_numbers.h"
#include "system/format_engine.h"

namespace reciprocal {

// Reading this text back gives rounded parameters: a length of 5.4310212 returns as 5.43102.
std::string Cell_Dialog_Text(const quellix::metrics::Cell_Type& cell) {
  return quellix::system::Write_Format("(3f11.5,3f10.3)", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                                       cell.Angles[0], cell.Angles[1], cell.Angles[2]);
}

std::string Read_Cell_Text(std::string_view text, quellix::metrics::Cell_Type& cell) {
  std::vector<float> reals(20);
  std::vector<int> integers(20);
  int count = 0;
  quellix::strings::GETNUM(text, reals, integers, count);
  if (count < 6 || reals.size() < 6) return "6 real numbers should be given for the cell parameters";
  quellix::metrics::Cell_Type rebuilt;
  // The error state is shared, so a flag left by an earlier failure would otherwise reject good
  // parameters.
  quellix::metrics::Reset_Metrics_Error();
  quellix::metrics::Set_Cell_From_Parameters({reals[0], reals[1], reals[2]}, {reals[3], reals[4], reals[5]}, rebuilt);
  if (quellix::metrics::Metrics_Error_State.Flag) {
    const std::string message = quellix::metrics::Metrics_Error_State.Message;
    // An empty message would read as success to the caller, so a failure without text gets one
    // here.
    return message.empty() ? std::string("The cell parameters do not make a cell") : message;
  }
  // The cell is built in a local copy and assigned only now, which keeps the caller's cell intact
  // on each failure.
  cell = rebuilt;
  return {};
}

std::string Resolution_Error(float d_min, float d_max) {
  // The negated comparisons refuse NaN as well, and the finiteness tests refuse infinity.
  if (!(d_min > 0.0f) || !std::isfinite(d_min)) return "D_Min should be a positive number of angstroms";
  if (!(d_max > d_min) || !std::isfinite(d_max)) return "D_Max should be larger than D_Min";
  return {};
}

}  // namespace reciprocal
