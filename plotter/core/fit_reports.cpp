// Info-window reports of the single-peak fits.
#include "fit_reports.h"

#include <algorithm>

#include "messages/message_boxes.h"
#include "peak_fit_file.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

namespace qs = quellix::strings;

// The same scale multiplies value and deviation, so their ratio survives the scaling. The text is
// formatted for a width of 18 and its trailing blanks are dropped, since callers do their own
// aligning.
std::string Value(const LSQ_State_Vector_Type& vs, int p, float scale = 1.0f) {
  return std::string(qs::Trim_Right(qs::Format_Value_Sigma(vs.value[p] * scale, vs.sigma[p] * scale, 18)));
}

// Strips the blanks on both sides and right-aligns the rest in exactly 18 characters, the width of
// each column title in the peak headings. A longer text loses its right end, so that the columns
// after it keep their place; a blank one gives 18 blanks.
std::string Right_18(const std::string& text) {
  std::string t(qs::Trim_Right(text));
  const std::size_t first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : t.substr(first);
  return t.size() >= 18 ? t.substr(0, 18) : std::string(18 - t.size(), ' ') + t;
}

// The parameters stand in one run counted from 0: the globals, one per label, then nb background
// values, then per_peak values for each peak. The number of labels therefore fixes every later
// index: with 9 labels and nb = 2 the first peak starts at value[11] and its intensity is
// value[12].
std::vector<std::string> Report(const LSQ_State_Vector_Type& vs, int nb, int np, const std::vector<std::string>& labels,
                                const char* background_head, const char* peak_head, int per_peak) {
  const Plotter_State& st = State();
  std::vector<std::string> lines{"  ----------------------------------------",
                                 "  Final parameters and Standard Deviations",
                                 "  ----------------------------------------", "  ", "  Global Profile Parameters:  "};
  const int globals = static_cast<int>(labels.size());
  for (int p = 0; p < globals; ++p) lines.push_back(labels[p] + Value(vs, p));
  lines.insert(lines.end(), {" ", "  Background Parameters:", background_head});
  for (int k = 1; k <= nb; ++k) {
    // The point list counts from 1 and value from 0, hence the - 1 in the index below. A point
    // beyond the end of the list is shown at x = 0 instead of being read out of bounds.
    const float x = k <= Max_List_Points ? st.Bkg_Point_List[k].x : 0.0f;
    lines.push_back(quellix::system::Write_Format("(F14.4,A)", x, "   " + Value(vs, globals - 1 + k)));
  }
  const int first_peak = globals + nb;
  // Starting at the limit means that intensities are scaled down but not up: a largest value of
  // 40000 gives scale 0.25, while 9000 leaves it at 1 and no scale line is written.
  float largest = 10000.0f;
  for (int j = 0; j < np; ++j) largest = std::max(largest, vs.value[first_peak + per_peak * j + 1]);
  float scale = 1.0f;
  if (largest > 10000.0f) {
    scale = 10000.0f / largest;
    lines.push_back(" ");
    lines.push_back(quellix::system::Write_Format(
        "(A,F12.7)", std::string("  Scale factor applied to all integrated intensities:"), scale));
    lines.push_back(" ");
  }
  lines.insert(lines.end(), {" ", "  Reflection Parameters:", peak_head});
  for (int j = 0; j < np; ++j) {
    const int b = first_peak + per_peak * j;
    std::string line;
    for (int q = 0; q < per_peak; ++q) line += Right_18(Value(vs, b + q, q == 1 ? scale : 1.0f));
    lines.push_back(line);
  }
  for (const auto& line : lines) quellix::messages::Append_Info_Window(line);
  return lines;
}

}  // namespace

std::vector<std::string> Show_CW_Fit_Results(const LSQ_State_Vector_Type& vs, int nb, int np) {
  Fit_Intensities_Integrated = true;
  return Report(vs, nb, np,
                {"Kalph2/Kalph1 ratio: ", "Asymmetry-1(S_L)   : ", "Asymmetry-2(D_L)   : ", "  U-Caglioti       : ",
                 "  V-Caglioti       : ", "  W-Caglioti       : ", "  Z-(Z/cosTheta)   : ", "  Eta0(PV-function): ",
                 "X(Eta=Eta0+X 2Theta: "},
                "       2Theta        Background ",
                "            2Theta         Intensity        Shift-FWHM         Shift-Eta", 4);
}

std::vector<std::string> Write_TOF_Fit_Summary(const LSQ_State_Vector_Type& vs, int nb, int np) {
  Fit_Setup().fit_done = true;
  return Report(
      vs, nb, np,
      {"     Global-Alpha  : ", "     Global-Beta   : ", "        Sig-2      : ", "        Sig-1      : ",
       "        Sig-0      : ", "  Eta (PV-function): "},
      "        TOF        Background ",
      "         TOF-Bragg         Intensity       Shift-sigma       Shift-alpha        Shift-beta         Shift-eta",
      6);
}

}  // namespace vistrell
