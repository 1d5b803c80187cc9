// Profile file and average cell.
#include "profile_file.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine_state.h"
#include "experimental_section.h"
#include "calculation_section.h"
#include "layer_stack_model.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace stavel {

// Sums the stacking vectors of a layer sequence into one cell, turns that cell's reflections into
// 2theta markers, and writes observed, calculated, difference and background columns followed by
// the marker rows. Write_Profile_File drives the rest and refills Phases on each call: the header
// counts and the marker loops both read it, so it must be complete before the first line goes out.
// Eng.bragg carries the markers of phase 1, and Phases.bgr_index leads from a later phase back to
// its background pattern.
Profile_Phases Phases;

namespace {
using quellix::system::Write_Format;
const std::string T = "\t";
const std::string Blanks8(8, ' ');

// Both limits belong to the region, so a point exactly on excl_low or excl_high is excluded.
// Regions count from 1.
bool In_Excluded_Region(float x) {
  for (int k = 1; k <= Experimental.n_excl && k <= Experimental.excl_low.Last(); ++k)
    if (Experimental.excl_low[k] <= x && x <= Experimental.excl_high[k]) return true;
  return false;
}

// The four blank fields stand under the observed, calculated, difference and background columns,
// so that position falls in the Posr column and the indices under (hkl).
std::string Marker(float two_theta, int position, int h, int k, int l) {
  return Write_Format("(f12.4,9a,i8,a,3i3,a,2i3)", two_theta, T, Blanks8, T, Blanks8, T, Blanks8, T, Blanks8, T,
                      position, T + "(", h, k, l, ")" + T, 0, 1);
}

// Reflections of the average cell up to two degrees beyond the calculated range.
void Average_Cell_Markers() {
  Eng.bragg.clear();
  Screen_Line(" => Writting Bragg positions ... ");
  // This is sin(theta)/lambda at half the extended 2theta: a limit of 58 degrees with lambda 1
  // gives sin(30) = 0.5.
  const float s_max = quellix::math::Sin_Deg(0.5f * (Run.th2_max_deg + 2.0f)) / static_cast<float>(Eng.lambda);
  // Every lattice point of the sphere: the estimate divided by the multiplicity rounds a small
  // cell of a high-symmetry group down to no reflection at all.
  const int capacity = quellix::reflections::Get_Max_Num_Reflections(s_max, Average.aver_cell.Volume) + 1;
  if (capacity < 1) return;
  std::vector<quellix::reflections::Reflection_Type> refl(capacity);
  int num = 0;
  quellix::reflections::Generate_Reflections_Into_Array(Average.aver_cell, Average.aver_spg, true, 0.0f, s_max, "s",
                                                        num, refl);
  // Keeps the loop inside refl, whose size was fixed from the estimate before generation.
  num = std::clamp(num, 0, capacity);
  for (int m = 0; m < num; ++m) {
    const double arg = static_cast<double>(refl[m].S) * Eng.lambda;
    // S times lambda is sin(theta). The cap at 1 keeps the arcsine defined when rounding pushes
    // the product slightly above it.
    const double tt = Model.zero_shift + 2.0 * quellix::math::Arcsin_Deg(std::min(arg, 1.0));
    Eng.bragg.push_back({refl[m].H[0], refl[m].H[1], refl[m].H[2], static_cast<float>(tt)});
  }
}
}  // namespace

// Adds up the vectors between successive layers, in fractions of a, b and c, without dividing by
// their number, so the resulting c spans the whole sequence. seq is read from index 1, and n
// transitions need n + 1 layers; a pair with a layer number outside 1..Max_Layers adds nothing.
void Calc_Average_C_Vector(int n, const std::vector<int>& seq, bool& ok) {
  ok = true;
  Screen_Line(" => Calculating average cell ... ");
  const double a = Eng.cell_a, b = Eng.cell_b, c = Eng.cell_c, g = Eng.cell_gamma;
  // Metric tensor of a cell whose c is perpendicular to a and b; gamma is in radians here.
  const double G[3][3] = {{a * a, a * b * std::cos(g), 0.0}, {a * b * std::cos(g), b * b, 0.0}, {0.0, 0.0, c * c}};
  float v[3] = {0.0f, 0.0f, 0.0f};
  for (int m = 1; m <= n && m + 1 < static_cast<int>(seq.size()); ++m) {
    const int i = seq[m], j = seq[m + 1];
    if (i < 1 || i > Max_Layers || j < 1 || j > Max_Layers) continue;
    v[0] = static_cast<float>(v[0] + Eng.Rx[j][i]);
    v[1] = static_cast<float>(v[1] + Eng.Ry[j][i]);
    v[2] = static_cast<float>(v[2] + Eng.Rz[j][i]);
  }
  Screen_Format("(a,f12.5,f12.5,f12.5)", " => The average c vector is ", v[0], v[1], v[2]);
  double Gv[3];
  // Gv holds the dot products of v with the cell axes, which yield both length and angles. With c
  // = 5 and v = (0, 0, 2), Gv[2] is 50, the length sqrt(100) = 10, and alpha and beta are 90.
  for (int r = 0; r < 3; ++r) Gv[r] = G[r][0] * v[0] + G[r][1] * v[1] + G[r][2] * v[2];
  const double cc = std::sqrt(std::max(0.0, v[0] * Gv[0] + v[1] * Gv[1] + v[2] * Gv[2]));
  const float alpha = cc > 0 ? quellix::math::Arccos_Deg(static_cast<float>(Gv[1] / (b * cc))) : 90.0f;
  const float beta = cc > 0 ? quellix::math::Arccos_Deg(static_cast<float>(Gv[0] / (a * cc))) : 90.0f;
  const float gamma = static_cast<float>(g * Eng.rad2deg);
  Average.aver_cell_par = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(cc)};
  Average.aver_cell_ang = {alpha, beta, gamma};
  quellix::metrics::Set_Cell_From_Parameters(Average.aver_cell_par, Average.aver_cell_ang, Average.aver_cell);
  Screen_Line(" => The average cell is:");
  Screen_Format("(a,f12.5,a,f12.5,a,f12.5)", "    a=    ", a, "    b=   ", b, "   c=    ", cc);
  Screen_Format("(a,f12.5,a,f12.5,a,f12.5)", "    alpha=", alpha, "    beta=", beta, "   gamma=", gamma);
}

void Write_Profile_File(const Diffraction_Pattern& p, std::ostream& out) {
  const int n = std::min<int>(p.n_points, static_cast<int>(p.x.size()));
  float hmax = -3.4028235e38f, cmax = -3.4028235e38f;
  for (int i = 0; i < n; ++i) hmax = std::max(hmax, p.y[i]), cmax = std::max(cmax, p.calc[i]);
  const float fmax = std::max(hmax, cmax);
  Phases = Profile_Phases();
  if (Average.calc_aver_cell) {
    bool ok = true;
    // Must run before Average_Cell_Markers, which generates its reflections from the cell stored
    // here.
    Calc_Average_C_Vector(Average.n_aver_seq, std::vector<int>(Average.aver_seq.begin(), Average.aver_seq.end()), ok);
  }
  // Cleared here too, because the marker step may be skipped; phase 1 then remains with zero
  // reflections.
  Eng.bragg.clear();
  if ((Average.calc_aver_cell || Average.aver_cell_given) && Average.aver_spg_given) Average_Cell_Markers();
  Phases.n_refl[1] = static_cast<int>(Eng.bragg.size());
  Phases.bgr_index[1] = 1;
  Phases.n_phases = 1;
  float H = 1.0f, f = fmax;
  while (f >= 1.0e6f) {
    H *= 0.1f;
    f *= H;
  }
  // The field stays eight characters wide, so decimals are given up as f grows: f = 5000 takes
  // f8.2.
  const char* format = f < 100.0f      ? "(f12.4,4(a,f8.4))"
                       : f < 1000.0f   ? "(f12.4,4(a,f8.3))"
                       : f < 10000.0f  ? "(f12.4,4(a,f8.2))"
                       : f < 100000.0f ? "(f12.4,4(a,f8.1))"
                                       : "(f12.4,4(a,f8.0))";
  if (Model.bgr_patt)
    for (int b = 1; b <= Model.n_bgr_patt && Phases.n_phases < 16; ++b)
      if (!Model.hkl_file[b].empty()) {
        // Patterns without an hkl file take no phase number. With files for patterns 1 and 3 only,
        // phases 2 and 3 get bgr_index 1 and 3.
        const int ph = ++Phases.n_phases;
        Phases.n_refl[ph] = b < static_cast<int>(Observed.bgr_n_refl.size()) ? Observed.bgr_n_refl[b] : 0;
        Phases.bgr_index[ph] = b;
      }
  const int N = Phases.n_phases;
  std::string title(quellix::strings::Trim_Blanks(Model.title));
  if (title.empty()) title = std::string(quellix::strings::Trim_Blanks(p.title));
  if (title.empty())
    title = Experimental.exp_streak ? "Title: Streak (Q-scan) Refinement" : "Title: Powder-Pattern Refinement";
  out << title << '\n';
  out << Write_Format("(i3,i7,5f12.5,i5)", N, n, Eng.lambda, Eng.lambda2, 0.0, 0.0, 0.0, 0) << '\n';
  std::vector<int> counts;
  const int n_excl = Experimental.n_excl;
  // Each phase has a reflection count and a zero, and the number of excluded regions closes the
  // list. Three phases give 3 + 3 + 1 = 7 numbers on one line; ten give 16 on the first line and 2
  // + 2 + 1 = 5 on the second.
  if (N <= 8) {
    for (int ph = 1; ph <= N; ++ph) counts.push_back(Phases.n_refl[ph]);
    counts.insert(counts.end(), N, 0);
    counts.push_back(n_excl);
    out << Write_Format("(17i6)", counts) << '\n';
  } else {
    for (int ph = 1; ph <= 8; ++ph) counts.push_back(Phases.n_refl[ph]);
    counts.insert(counts.end(), 8, 0);
    out << Write_Format("(16i6)", counts) << '\n';
    counts.clear();
    for (int ph = 9; ph <= N; ++ph) counts.push_back(Phases.n_refl[ph]);
    counts.insert(counts.end(), N - 8, 0);
    counts.push_back(n_excl);
    out << Write_Format("(17i6)", counts) << '\n';
  }
  for (int k = 1; k <= n_excl; ++k)
    out << Write_Format("(2f14.5)", Experimental.excl_low[k], Experimental.excl_high[k]) << '\n';
  if (Experimental.exp_streak)
    out << " r.l.u." << T << "Log(Yobs)" << T << "Log(Ycal)" << T << "Log(Yobs)-Log(Ycal)" << T << "Backg" << T
        << "Posr" << T << "(hkl)" << T << "K" << '\n';
  else
    out << " 2Theta" << T << "Yobs" << T << "Ycal" << T << "Yobs-Ycal" << T << "Backg" << T << "Posr" << T << "(hkl)"
        << T << "K" << '\n';
  for (int i = 0; i < n; ++i) {
    // An excluded point gets a zero difference, which keeps the difference curve level across the
    // region. The curve is then lowered by a quarter of f on output.
    const float d = In_Excluded_Region(p.x[i]) ? 0.0f : H * (p.y[i] - p.calc[i]);
    const float bgr = i < static_cast<int>(p.background.size()) ? p.background[i] : 0.0f;
    out << Write_Format(format, p.x[i], T, H * p.y[i], T, H * p.calc[i], T, d - 0.25f * f, T,
                        H * bgr - 0.25f * H * p.y_min)
        << '\n';
  }
  for (const auto& r : Eng.bragg) out << Marker(r.two_theta, 0, r.h, r.k, r.l) << '\n';
  // Row spacing of the markers: with f = 8000, q is 500, so phase 2 sits at -500 and phase 3 at
  // -1000, while phase 1 stays at 0.
  const int q = static_cast<int>(f / 16.0f);
  for (int ph = 2; ph <= N; ++ph) {
    const int b = Phases.bgr_index[ph];
    for (int m = 0; m < Phases.n_refl[ph]; ++m) {
      const auto& r = Observed.bgr_refl[b][m];
      out << Marker(Model.zero_shift + r.two_theta, -(ph - 1) * q, r.h, r.k, r.l) << '\n';
    }
  }
}

}  // namespace stavel
