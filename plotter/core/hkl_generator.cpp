/*
 * Turns the plotted window, a cell and a space-group symbol into labelled reflection marks placed
 * at the height of the first pattern, and lets sliders change the cell within the rules of its
 * crystal system. Generate_HKL_Marks converts the window to limits in s = sin(theta)/lambda,
 * generates the reflections between them and converts each s back to the plotted axis, so
 * HKL_Gen_Limits and HKL_Gen_Position must remain inverses of each other. Cell, crystal system and
 * marks live in the shared plotter state, where the slider functions read and write them too.
 */
#include "hkl_generator.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "math/vector_matrix.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "spacegroups/set_spacegroup.h"

namespace vistrell {

namespace {

constexpr double Four_Pi = 12.566370614359172;
constexpr double Degree = 0.017453292519943295;

bool Is_Any(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (name == n) return true;
  return false;
}

// The sin(theta)/lambda of a time of flight: the positive root d of dtt2 d^2 + dtt1 d - t = 0
// (the other root only when that one is not positive). False when no positive d exists.
bool Tof_To_S(float t, float dtt1, float dtt2, float& s) {
  // Worked in double because root and dtt1 can be nearly equal. With dtt1 = 1000, dtt2 = 10 and t
  // = 2040 the discriminant is 1081600, its root 1040, so d = 40 / 20 = 2 and s = 0.25.
  const double discriminant = static_cast<double>(dtt1) * dtt1 + 4.0 * dtt2 * t;
  if (discriminant < 0.0) return false;
  const double root = std::sqrt(discriminant);
  double d = (root - dtt1) / (2.0 * dtt2);
  // Written as a negated comparison so that a NaN is turned away together with zero and negative
  // values.
  if (!(d > 0.0)) d = -(root + dtt1) / (2.0 * dtt2);
  if (!(d > 0.0)) return false;
  s = static_cast<float>(1.0 / (2.0 * d));
  return true;
}

}  // namespace

// Returns an empty text on success and the error message otherwise. wave1 and wave2 are
// wavelengths only for 2theta; for TOF they carry dtt1 and dtt2.
std::string HKL_Gen_Limits(std::string_view x_space, float xmin, float xmax, float wave1, float wave2, float& smin,
                           float& smax) {
  const std::string bad = "Bad window limits";
  if (x_space == "2theta") {
    if (!(wave1 > 0.0f)) return "Bad wavelength";
    // The axis holds 2theta, hence the factor 0.5: 60 degrees at a wavelength of 1.54 gives
    // sin(30) / 1.54 = 0.3247.
    smin = static_cast<float>(std::sin(0.5 * xmin * Degree) / wave1);
    smax = static_cast<float>(std::sin(0.5 * xmax * Degree) / wave1);
  } else if (x_space == "TOF") {
    const float dtt1 = wave1, dtt2 = wave2;
    if (std::fabs(dtt2) <= 1.0e-20f) {
      if (!(dtt1 > 0.0f)) return "Error: if dtt2=0 then dtt1 must be > 0";
      // A window reaching time 0 would have no upper limit.
      if (!(xmin > 0.0f) || !(xmax > 0.0f)) return bad;
      // s falls as d or the time of flight grows, so the upper end of the window gives smin and
      // the lower end smax.
      smin = dtt1 / (2.0f * xmax);
      smax = dtt1 / (2.0f * xmin);
    } else if (!Tof_To_S(xmax, dtt1, dtt2, smin) || !Tof_To_S(xmin, dtt1, dtt2, smax)) {
      return bad;
    }
  } else if (x_space == "d-space") {
    if (!(xmin > 0.0f) || !(xmax > 0.0f)) return bad;
    smin = 1.0f / (2.0f * xmax);
    smax = 1.0f / (2.0f * xmin);
  } else if (x_space == "q-space") {
    smin = static_cast<float>(xmin / Four_Pi);
    smax = static_cast<float>(xmax / Four_Pi);
  } else if (x_space == "s-space") {
    // This axis is 1/d, twice sin(theta)/lambda.
    smin = xmin / 2.0f;
    smax = xmax / 2.0f;
  } else {
    return "xspace not permited";
  }
  if (!std::isfinite(smin) || !std::isfinite(smax)) return bad;
  if (smin <= 0.0f && smax <= 0.0f) return bad;
  // A window that starts at or below zero is kept, but its lower limit is raised to a small
  // positive s, because the conversion back to d divides by s. The comparison after it also
  // catches reversed windows and those that this step has emptied.
  if (smin <= 1.0e-4f) smin = 2.0e-4f;
  if (!(smax > smin)) return bad;
  return "";
}

float HKL_Gen_Position(std::string_view x_space, float s, float wave1, float wave2) {
  if (x_space == "2theta") {
    // Rounding can push the product just above 1 at the edge of the range, where asin would return
    // NaN.
    const float sine = std::min(1.0f, wave1 * s);
    // The constant is twice the number of degrees in a radian, so the result is 2theta and not
    // theta.
    return static_cast<float>(std::asin(sine) * 114.59155902616465);
  }
  if (x_space == "TOF") {
    const float d = 1.0f / (2.0f * s);
    return wave1 * d + wave2 * d * d;
  }
  if (x_space == "d-space") return 1.0f / (2.0f * s);
  if (x_space == "q-space") return static_cast<float>(s * Four_Pi);
  if (x_space == "s-space") return 2.0f * s;
  return s;
}

std::string HKL_Gen_Label(int h, int k, int l) {
  std::string label = " " + std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
  if (label.size() > 30) label.resize(30);
  return label;
}

bool Known_Crystal_System(std::string_view system) {
  return Is_Any(system, {"Triclinic", "Monoclinic", "Orthorhombic", "Tetragonal", "Trigonal", "Hexagonal", "Cubic"});
}

// The order is a, b, c, alpha, beta, gamma. Each entry that is false must be filled in by
// Complete_HKL_Gen_Cell, so the two functions have to change together.
std::array<bool, 6> HKL_Gen_Free_Parameters(std::string_view system) {
  if (system == "Monoclinic") return {true, true, true, false, true, false};
  if (system == "Orthorhombic") return {true, true, true, false, false, false};
  if (Is_Any(system, {"Tetragonal", "Trigonal", "Hexagonal"})) return {true, false, true, false, false, false};
  if (system == "Cubic") return {true, false, false, false, false, false};
  return {true, true, true, true, true, true};
}

void Complete_HKL_Gen_Cell(std::string_view system, std::array<float, 6>& cell) {
  if (system == "Monoclinic") {
    cell[3] = cell[5] = 90.0f;
  } else if (system == "Orthorhombic") {
    cell[3] = cell[4] = cell[5] = 90.0f;
  } else if (system == "Tetragonal") {
    cell[1] = cell[0];
    cell[3] = cell[4] = cell[5] = 90.0f;
  } else if (system == "Trigonal" || system == "Hexagonal") {
    cell[1] = cell[0];
    cell[3] = cell[4] = 90.0f;
    // Trigonal cells are described on hexagonal axes, with a = b and gamma = 120.
    cell[5] = 120.0f;
  } else if (system == "Cubic") {
    cell[1] = cell[2] = cell[0];
    cell[3] = cell[4] = cell[5] = 90.0f;
  }
}

void Generate_HKL_Marks(const std::array<float, 6>& cell_fields, int& status, std::string& message) {
  namespace refl = quellix::reflections;
  namespace spg = quellix::spacegroups;
  namespace met = quellix::metrics;
  Plotter_State& s = State();
  // status stays at -1 through every early return. The marks are written only at the end, so a
  // failure leaves the previous list standing, although HKL_Gen_Cell may already hold the new
  // values.
  status = -1;
  message = " ";
  const Diffraction_Pattern& first = s.PAT[1];
  // The smallest of the stated count and the two array sizes is used, so that every later index
  // into x and y exists.
  const int points = std::min<int>(first.n_points, static_cast<int>(std::min(first.x.size(), first.y.size())));
  if (s.nperfiles < 1 || points < 1) {
    message = "No pattern loaded";
    return;
  }
  float smin = 0.0f, smax = 0.0f;
  message = HKL_Gen_Limits(s.Xspace, s.X_Plot_Min, s.X_Plot_Max, first.wave[0], first.wave[1], smin, smax);
  if (!message.empty()) return;
  message = " ";
  // With an unknown system name the given fields are ignored and the cell already in the state is
  // used.
  if (Known_Crystal_System(s.HKL_Gen_Crystal_System)) {
    s.HKL_Gen_Cell = cell_fields;
    Complete_HKL_Gen_Cell(s.HKL_Gen_Crystal_System, s.HKL_Gen_Cell);
  }
  const std::array<float, 6>& c = s.HKL_Gen_Cell;
  for (float v : c)
    if (!(v > 0.0f)) {
      message = "Wrong cell parameters";
      return;
    }
  spg::Spg_Type group;
  // The error flag is shared state, so it is cleared first; a flag from an earlier symbol would
  // otherwise reject this one.
  spg::Reset_Error_Symmetry();
  spg::Set_SpaceGroup(s.HKL_Gen_Symbol, group);
  if (spg::Symmetry_Error_Flag) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  met::Cell_Type cell;
  met::Reset_Metrics_Error();
  met::Set_Cell_From_Parameters({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  if (met::Metrics_Error_State.Flag || !(cell.Volume > 0.0f)) {
    message = "Wrong cell parameters";
    return;
  }
  // The estimate is made for a slightly larger limit than smax, to leave room in the array. It is
  // checked against the maximum before any memory is taken.
  int capacity = refl::Get_Max_Num_Reflections(smax + 0.2f, cell.Volume, std::nullopt, group.Multiplicity);
  if (capacity < 1) capacity = 0;
  if (capacity > Max_HKL_Gen_Marks) {
    message = "Too many reflections in the window";
    return;
  }
  // One work array kept from call to call: a slider step does not reallocate it.
  static std::vector<refl::Hkl_Record_Type> records;
  if (records.size() < static_cast<std::size_t>(capacity)) records.resize(capacity);
  // The array is kept between calls, so the entries about to be used are cleared of the previous
  // reflections.
  std::fill_n(records.begin(), capacity, refl::Hkl_Record_Type{});
  int n = 0;
  refl::Generate_Hkl_Records_By_Limits(cell, group, true, smin, smax, "s", n,
                                       std::span<refl::Hkl_Record_Type>(records.data(), capacity));
  // Keeps the loops below inside the array whatever count comes back.
  n = std::clamp(n, 0, capacity);
  // The system found from the symbol replaces the stored one only now, after the cell was
  // completed; it governs the sliders and the next call.
  s.HKL_Gen_Crystal_System = Fit_Field(group.Crystal_System, 30);
  s.HKL_Gen_Unit_Cell = cell;
  s.HKLGen_Refl.resize(n);
  for (int i = 0; i < n; ++i) {
    const refl::Hkl_Record_Type& r = records[i];
    HKL_Gen_Reflection& mark = s.HKLGen_Refl[i];
    mark.label = HKL_Gen_Label(r.H[0], r.H[1], r.H[2]);
    mark.x = HKL_Gen_Position(s.Xspace, r.S, first.wave[0], first.wave[1]);
    const int j = quellix::math::Locate_In_Sorted_Array(first.x, points, mark.x);
    // A mark takes the y of the located data point, without interpolation. The clamp gives marks
    // beyond either end of the pattern the height of its first or last point.
    mark.height = first.y[std::clamp(j, 0, points - 1)];
  }
  s.HKLGen_N = n;
  status = 0;
}

float HKL_Gen_Slider_Value(int parameter, int position) {
  const Plotter_State& s = State();
  const std::size_t k = parameter;
  // The position acts on the reference and not on the current cell, so repeated moves do not add
  // up. For a reference of 5 and position 100, divisor 200 gives 7.5 and divisor 10000 gives 5.05.
  return s.HKL_Gen_Slider_Reference[k] * (1.0f + static_cast<float>(position) / s.HKL_Gen_Slider_Divisor[k]);
}

float HKL_Gen_Fine_Divisor(int parameter, bool fine) {
  if (!fine) return 200.0f;
  // Parameters 0 to 2 are lengths, the rest angles. HKL_Gen_Fine_Percent states the change that
  // these divisors give at position 100, so both must be changed together.
  return parameter < 3 ? 10000.0f : 2000.0f;
}

std::string HKL_Gen_Fine_Percent(int parameter, bool fine) {
  if (!fine) return "50%";
  return parameter < 3 ? "1%" : "5%";
}

HKL_Gen_Slider_Move Apply_HKL_Gen_Slider(int parameter, int position) {
  Plotter_State& s = State();
  const std::string& system = s.HKL_Gen_Crystal_System;
  HKL_Gen_Slider_Move move;
  auto set = [&](int k) {
    s.HKL_Gen_Cell[k] = HKL_Gen_Slider_Value(k, position);
    // Only the value is flagged, since the slider being dragged already stands at its position.
    // slider_moved is kept for the sliders of tied parameters, which have to follow.
    move.value_changed[k] = true;
  };
  const bool low_symmetry = Is_Any(system, {"Triclinic", "Monoclinic", "Orthorhombic"});
  switch (parameter) {
    case 0:
      if (low_symmetry) {
        set(0);
      } else if (Is_Any(system, {"Tetragonal", "Trigonal", "Hexagonal"})) {
        set(0);
        // The tied lengths are copied at once, so that the cell in the state keeps a = b, or a = b
        // = c for cubic, between moves.
        s.HKL_Gen_Cell[1] = s.HKL_Gen_Cell[0];
        move.value_changed[1] = move.slider_moved[1] = true;
      } else if (system == "Cubic") {
        set(0);
        s.HKL_Gen_Cell[1] = s.HKL_Gen_Cell[2] = s.HKL_Gen_Cell[0];
        move.value_changed[1] = move.value_changed[2] = move.slider_moved[1] = move.slider_moved[2] = true;
      }
      break;
    case 1:
      if (low_symmetry) set(1);
      break;
    case 2:
      if (system != "Cubic") set(2);
      break;
    case 3:
    case 5:
      // Outside triclinic cells alpha and gamma are fixed by symmetry, so moving their sliders
      // changes nothing and flags nothing.
      if (system == "Triclinic") set(parameter);
      break;
    case 4:
      if (system == "Triclinic" || system == "Monoclinic") set(4);
      break;
    default: break;
  }
  return move;
}

}  // namespace vistrell
