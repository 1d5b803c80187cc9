// The final listing of the refined parameters: the inverse of the least-squares matrix, the
// correlations above 50 % and the table of names, values and deviations.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "output/final_output.h"
#include "base/run_arrays.h"
#include "setup/rigid_bodies.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

void Clear_Phase_Pattern_Summary() {
  Final_Output.Phase_Pattern_Summary = Phase_Pattern_Summary_Type{};
  Final_Output.Pattern_Extremes.Lowest_Background.fill(1.0e20f);
  Final_Output.Pattern_Extremes.Highest_Intensity.fill(0.0f);
}

std::string Right_Justified_Name(const std::string& name) {
  std::string t(quellix::strings::Trim_Right(name.size() > 20 ? name.substr(0, 20) : name));
  return std::string(20 - t.size(), ' ') + t;
}

void Write_Inverse_Matrix(int n) {
  if (n < 2) return;
  // Each row holds its number, the n elements of the row and the shift; the count is written
  // with as many digits as it has, so that no size of the model corrupts the layout.
  const std::string row_format = "(i4," + std::to_string(n) + "g11.3,g14.3)";
  Write_Format_To_Unit(Listing_Unit, "(/,a,/)", " ==> Inverse of the LSQ matrix and final list of shifts:");
  std::vector<int> columns(n);
  for (int j = 1; j <= n; ++j) columns[j - 1] = j;
  Write_Format_To_Unit(Listing_Unit, "(4x,50i11)", columns);
  std::vector<quellix::system::Format_Value> values;
  values.reserve(n + 2);
  for (int h = 1; h <= n; ++h) {
    values.clear();
    values.emplace_back(h);
    for (int j = 1; j <= n; ++j) values.emplace_back(Refined_Params.RJAC(h, j));
    values.emplace_back(Refined_Params.VX[h]);
    quellix::system::Write_Format_Unit(Listing_Unit, row_format, values);
  }
}

void Write_Correlations(int n) {
  if (n < 2) return;
  Write_Format_To_Unit(Listing_Unit, "(/,/,a)", " => Parameters with Correlation greater that 50% ==>");
  for (int j = 1; j < n; ++j) {
    for (int k = j + 1; k <= n; ++k) {
      const double w = static_cast<double>(Refined_Params.RJAC(k, k)) * Refined_Params.RJAC(j, j);
      // A parameter without variance has no correlation: the pair is left out.
      if (w == 0.0 || !std::isfinite(w)) continue;
      const double s = w < 0.0 ? -1.0 : 1.0;
      const double c = s * 100.0 * Refined_Params.RJAC(j, k) / std::sqrt(std::fabs(w));
      if (!std::isfinite(c)) continue;
      const double p = c >= 0.0 ? std::trunc(c + 0.5) : std::trunc(c - 0.5);
      if (p <= 50.0) continue;
      const int percent = p > 1.0e9 ? 1000000000 : static_cast<int>(p);
      Write_Format_To_Unit(Listing_Unit, "(a,a,a,a,i4,a)",
                           " -> Correlation of parameter: ", Right_Justified_Name(Refined_Params.NAMPAR[j]),
                           "      with: ", Right_Justified_Name(Refined_Params.NAMPAR[k]) + "  -> ", percent, "%");
    }
  }
}

void Write_Final_Parameter_Table(int n, int cry) {
  const bool annealing = cry == Cry_Annealing;
  const std::string dashes(annealing ? 87 : 65, '-');
  Write_Format_To_Unit(Listing_Unit, "(/,5x,a)", dashes);
  Write_Format_To_Unit(Listing_Unit, "(5x,a)",
                       annealing
                           ? " SYMBOLIC NAMES AND AVERAGE VALUES AND SIGMA OF PARAMETERS USED IN SIMULATED ANNEALING:"
                           : " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:");
  Write_Format_To_Unit(Listing_Unit, "(5x,a,/)", dashes);
  // The angles of rigid groups, which the run holds in radians, in the degrees of the atom lines.
  const std::vector<bool> angle = Rigid_Angle_Parameters(n);
  for (int k = 1; k <= n; ++k) {
    const float unit = angle[static_cast<std::size_t>(k)] ? static_cast<float>(180.0 / std::numbers::pi) : 1.0f;
    Write_Format_To_Unit(Listing_Unit, "(5x,a,i4,a,a,g18.8,a,g18.8,a)", " ->  Parameter number ", k, " : ",
                         Right_Justified_Name(Refined_Params.NAMPAR[k]), Refined_Params.VALX[k] * unit, "( +/-",
                         Refined_Params.SVALX[k] * unit, " )");
  }
}

}  // namespace tarnvale
