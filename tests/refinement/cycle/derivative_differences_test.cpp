// Every refined quantity of the examples against central differences of the calculated pattern:
// each example is read and set up as a run sets it up, every point of every pattern is summed once
// with its derivatives (the terms of the normal equations, point by point), and each refined
// parameter is moved by half its deviation either way (all of its values, by their multipliers)
// and the patterns calculated again. The analytic derivatives of every point must follow the
// differences of the calculated points, in the weights of the normal equations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "codes/code_items.h"
#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/ed_profile.h"
#include "cycle/cycle_equations.h"
#include "cycle/point_sweep.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_normal_equations.h"
#include "cycle/reflection_order.h"
#include "cycle/tof_profile.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "pcr/pcr_reader.h"
#include "setup/lp_factor.h"
#include "setup/prepare_refinement.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/sf_model.h"
#include "sfac/sf_model_load.h"
#include "system/units.h"
#include "driver/cycle_records.h"

namespace tarnvale::testing {
namespace {

namespace fs = std::filesystem;

fs::path Examples() { return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples"; }

// The example read and set up in a folder of its own (a copy of the examples), as the program
// sets up `tarncon code data` (`tarncon code` for a file of several patterns).
bool Set_Up(const fs::path& dir, const std::string& code, const std::string& data, const char* codes,
            const char* freed) {
  fs::create_directories(dir);
  for (const fs::directory_entry& e : fs::directory_iterator(Examples()))
    if (e.is_regular_file()) fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  if (codes != nullptr) {
    const fs::path pcr = dir / (code + ".pcr");
    std::ifstream in(pcr);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    const std::size_t at = text.find(codes);
    if (at == std::string::npos) return false;
    text.replace(at, std::string(codes).size(), freed);
    std::ofstream(pcr) << text;
  }
  fs::current_path(dir);
  Set_Screen_Line_Writer([](std::string_view) {});
  Shell_Files.Names[1] = code;
  Data_File(1) = data;
  Open_Run_File(1);
  Open_Run_File(2);
  if (Run_Error || Read_PCR_File() != Step_Status::Done) return false;
  if (PCR.NPATT >= 2) Open_Run_File(1000);
  return Prepare_Refinement() == Step_Status::Done && !Run_Error;
}

bool Profile_Pattern(int n) {
  return (PCR.Pattern_Refined[n] != 0 || PCR.NPATT == 1) && !Pattern_Integrated(PCR, PCR_Patterns, n) &&
         std::abs(PCR_Patterns[n].Job) < 2;
}

// What one calculation of every profile pattern leaves: the total of each point (peaks and
// background) and, when asked, each point's derivatives and weight.
struct Points {
  std::vector<int> pattern, point;
  std::vector<double> total, weight;
  std::vector<std::vector<std::pair<int, double>>> derivatives;
};

// Every point of every profile pattern in turn, each reflection's parameters made just before the
// first point that meets it, as one thread's sweep makes them.
Points Calculate(bool derivatives) {
  SF_Setup_Done.Magnetic.fill(0);
  SF_Setup_Done.Modes.fill(0);
  SF_Setup_Done.Objects.fill(0);
  Setup_Done_Flag.fill(0);
  EXPECT_TRUE(Load_Structure_Factor_Model().empty());
  Points out;
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Profile_Pattern(n)) continue;
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    if (Background_Modes.Calc_In_Cycle[n])
      Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, n);
    Reflection_Params_Routine params = Calc_Reflection_Params_CW;
    Profile_Points_Routine points = Calc_Profile_Points_CW;
    if (pat.Uni == Uni_TOF) {
      params = Calc_Reflection_Params_TOF;
      points = Calc_Profile_Points_TOF;
    } else if (pat.Uni == Uni_Energy) {
      params = Calc_Reflection_Params_ED;
      points = Calc_Profile_Points_ED;
    }
    const bool background = Background_Modes.Calc_In_Cycle[n] || Background_Modes.Mode_One[n];
    int gauss = 0, lorentz = 0, next = 1;
    Point_Deriv.Clear();
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    Point_Terms_Record record;
    Point_Record = &record;
    for (int i = 1; i <= pat.NPTS; ++i) {
      const Point_Reflections e = Pattern_Arrays.KR(i, n);
      if (Point_Skipped(e)) continue;
      const bool peaks = e.First != 0 && e.Last != 0;
      if (!peaks && !background) continue;
      if (peaks) {
        for (int k = next; k <= e.Last; ++k) params(The_Sweep_Records(), k, n, gauss, lorentz);
        next = std::max(next, e.Last + 1);
      }
      points(The_Sweep_Records(), i, n, Pattern_Arrays.TXV(i, n), peaks ? e.First : 0, peaks ? e.Last : 0);
      out.pattern.push_back(n);
      out.point.push_back(i);
      out.total.push_back(static_cast<double>(Pattern_Arrays.YC(i, n)) +
                          Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, n));
    }
    Point_Record = nullptr;
    if (!derivatives) continue;
    for (const Point_Terms_Record::Point& p : record.points) {
      out.weight.push_back(p.wp);
      std::vector<std::pair<int, double>> d;
      for (std::uint32_t a = 0; a < p.count; ++a) d.push_back({record.index[p.first + a], record.value[p.first + a]});
      out.derivatives.push_back(std::move(d));
    }
  }
  return out;
}

// Moves refined parameter p by h: every value that carries it, by its multiplier, and the working
// conversion constants of time-of-flight and energy patterns with their slots, as the cycle's
// shifts move them.
void Shift(int p, double h) {
  For_Every_Item([&](const Code_Item& item) {
    if (Number_Of(item.number) != p) return;
    const float move = static_cast<float>(item.code * h);
    item.value += move;
    for (int n = 1; n <= PCR.NPATT; ++n) {
      PCR_Pattern_Type& pat = PCR_Patterns[n];
      if (&item.value == &pat.GLB[glb::Dtt1]) pat.Dtt1_Total += move;
      if (&item.value == &pat.GLB[glb::Dtt2]) pat.Dtt2_Total += move;
      if (&item.value == &pat.GLB[glb::Dtt1t]) pat.Dtt1t_Total += move;
      if (&item.value == &pat.GLB[glb::Dtt2t]) pat.Dtt2t_Total += move;
    }
  });
}

// Whether a parameter (by its name) moves the peaks: the zero and displacement terms, the
// conversion constants of time of flight and energy, the wavelength, the cell, the propagation
// vectors, and the axial divergence, which draws a peak towards the low angles.
bool Moves_Peaks(const std::string& name) {
  for (const char* kind : {"Zero", "SyCos", "SySin", "Dtt", "Lambda", "Cell_", "Kx", "Ky", "Kz", "SL_asym", "DL_asym"})
    if (name.rfind(kind, 0) == 0) return true;
  return false;
}

struct Example {
  const char* code;
  const char* data;  // empty: the control file names its patterns' files
  // A line of codes of the control file and the codes that replace it (none: the file as it is).
  const char* codes = nullptr;
  const char* freed = nullptr;
};

class Derivative_Differences : public ::testing::TestWithParam<Example> {};

TEST_P(Derivative_Differences, EveryRefinedQuantityFollowsTheCalculatedPattern) {
  const Example& x = GetParam();
  const fs::path previous = fs::current_path();
  const fs::path dir = quellix::testing_support::Unique_Temp_Path(std::string("derivatives_") + x.code, "");
  ASSERT_TRUE(Set_Up(dir, x.code, x.data, x.codes, x.freed)) << Run_Error_Message;
  const int npar = PCR.Num_Refined;
  ASSERT_GT(npar, 0);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), std::max(Run_Dimensions.MaxPARAM, npar));
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Prepare_TOF_Ring(TOF_Ring, Run_Dimensions, PCR);
  for (int n = 1; n <= PCR.NPATT; ++n) {
    if (!Profile_Pattern(n)) continue;
    Set_Background_Flags(PCR_Patterns, Background_Modes, n);
    Keep_Intensity_Factor_Positions(n);
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, n,
                      PCR_Patterns[n].NPTS);
    // The points each reflection reaches stay those of the ordering: a peak that moves does not
    // take its window's edge across a point (the tails end there, a step the derivatives do not
    // hold), so every point sums the same reflections in every calculation.
    PCR_Patterns[n].Wdt *= 2.0f;
  }
  const Points at = Calculate(true);
  ASSERT_EQ(at.derivatives.size(), at.total.size());
  const std::size_t m = at.total.size();
  // The analytic derivatives by parameter, and each parameter's diagonal term.
  std::vector<std::vector<double>> analytic(npar + 1, std::vector<double>(m, 0.0));
  std::vector<double> diagonal(npar + 1, 0.0);
  for (std::size_t i = 0; i < m; ++i)
    for (const auto& [q, v] : at.derivatives[i]) {
      analytic[q][i] = v;
      diagonal[q] += at.weight[i] * v * v;
    }
  int checked = 0;
  for (int p = 1; p <= npar; ++p) {
    const std::string name = Refined_Params.NAMPAR[p];
    SCOPED_TRACE(std::string(x.code) + " parameter " + std::to_string(p) + " " + name);
    ASSERT_GT(diagonal[p], 0.0) << "no point depends on it";
    // The step: half the deviation the parameter would have alone (a change of 1/4 in the
    // weighted sum), or, for a parameter that moves the peaks, twenty of them: a position is a
    // single-precision number, and a move of a few of its last places would be rounded to a
    // whole number of them. The differences at h and 2h are extrapolated to a zero step, which
    // leaves the curvature of the peaks out of them.
    const bool moves_peaks = Moves_Peaks(name);
    const double h = (moves_peaks ? 20.0 : 0.5) / std::sqrt(diagonal[p]);
    std::vector<double> central(m, 0.0);
    std::vector<std::vector<double>> totals;
    for (const double step : {h, -h, 2.0 * h, -2.0 * h}) {
      Shift(p, step);
      totals.push_back(Calculate(false).total);
      Shift(p, -step);
      ASSERT_EQ(totals.back().size(), m);
    }
    const std::vector<double>&up = totals[0], &down = totals[1], &up2 = totals[2], &down2 = totals[3];
    double difference = 0.0, norm = 0.0;
    for (std::size_t i = 0; i < m; ++i) {
      const double d1 = (up[i] - down[i]) / (2.0 * h), d2 = (up2[i] - down2[i]) / (4.0 * h);
      central[i] = (4.0 * d1 - d2) / 3.0;
      difference += at.weight[i] * (analytic[p][i] - central[i]) * (analytic[p][i] - central[i]);
      norm += at.weight[i] * central[i] * central[i];
    }
    const double relative = std::sqrt(difference / norm);
    std::printf("%-10s %3d %-22s %.2e\n", x.code, p, name.c_str(), relative);
    // A peak's move takes whole last places of its position: up to 1 % of the differences of a
    // parameter that moves the peaks (the most at the short times of flight of the banks); the
    // axial divergence's own derivatives miss the move of the weight's kink by as much.
    EXPECT_LT(relative, moves_peaks ? 1.5e-2 : 2.0e-3);
    ++checked;
  }
  EXPECT_EQ(checked, npar);
  Point_Deriv.Clear();
  quellix::system::Close_All_Units();
  fs::current_path(previous);
  if (!HasFailure()) fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Derivative_Differences,
    ::testing::Values(
        Example{"pnma_x", "pnma_x"}, Example{"pnma_n", "pnma_n"}, Example{"pbso4_x", "pbso4_x"}, Example{"si", "si"},
        Example{"si_irf", "si_irf"}, Example{"mix_x", "mix_x"}, Example{"mag_k", "mag_k"},
        Example{"rigid_n", "rigid_n"}, Example{"ed_nacl", "ed_nacl"}, Example{"tof_gsas", ""}, Example{"tof_banks", ""},
        Example{"pnma_xn", ""}, Example{"two_patterns_si", ""},
        // The axial divergence S_L and D_L of the X-ray PbSO4 example refined too.
        Example{"pbso4_x", "pbso4_x",
                "  0.02300  0.01800\n     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
                "  0.02300  0.01800\n     0.00     0.00     0.00     0.00     0.00     0.00     1.00     1.00"}),
    [](const ::testing::TestParamInfo<Example>& info) {
      return std::string(info.param.code) + (info.param.codes != nullptr ? "_axial" : "");
    });

}  // namespace
}  // namespace tarnvale::testing
