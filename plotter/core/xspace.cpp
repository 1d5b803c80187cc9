// The plot's x space: check of new profiles, whole-plot conversion, per-profile conversions and
// axis titles.
#include "xspace.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "math/trigonometry.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

// Keeps all plotted profiles in one common x space, either by checking and converting a profile as
// it is loaded or by converting the whole plot. The d-spacing is the hub: 2theta and TOF reach Q
// and s through it, and return through it. Each conversion changes the points, their extremes, the
// reflections and the excluded regions together, so that they stay aligned. The constants must be
// checked before the conversions that start from 2theta or TOF, and the titles and menus are set
// once the data are converted. The plotter state and the user interface callbacks are shared by
// all these steps.
constexpr double Two_Pi = 6.283185307179586;
constexpr char CR = '\r';
constexpr const char* Micro_Sign = "\xC2\xB5";  // U+00B5
constexpr const char* A_Ring = "\xC3\x85";      // U+00C5

// An unset callback is skipped, so the conversions also run without a menu or an error box.
void Menu(int item, int kind, int value) {
  if (Xspace_Ui().menu_state) Xspace_Ui().menu_state(item, kind, value);
}

void Error_Box(const std::string& text) {
  if (Xspace_Ui().error_box) Xspace_Ui().error_box(text);
}

bool General_Abscissa(std::string_view v) {
  static constexpr std::array<std::string_view, 7> names{"Lambda", "Energy",   "Temperature", "Frequency",
                                                         "Time",   "Distance", "r.l.u."};
  return std::find(names.begin(), names.end(), v) != names.end();
}

std::string Two_Lines(std::string_view first, std::string_view second) {
  std::string text(first);
  text += CR;
  text += second;
  return text;
}

// The declared count may exceed the array or be negative; loops over x use the smaller of the two,
// and never less than 0.
int Points(const Diffraction_Pattern& p) {
  return std::max(0, std::min<int>(p.n_points, static_cast<int>(p.x.size())));
}

// xmin, xmax over x and ymin, ymax over the observed intensities.
void Common_Tail(Diffraction_Pattern& p) {
  // x and y get separate counts because their arrays may differ in length. With no points the
  // minimum stays at the huge value and the maximum at its negative, so the range is inverted.
  const int n = Points(p);
  p.x_min = quellix::patterns::Huge_Real;
  p.x_max = -quellix::patterns::Huge_Real;
  for (int i = 0; i < n; ++i) {
    p.x_min = std::min(p.x_min, p.x[i]);
    p.x_max = std::max(p.x_max, p.x[i]);
  }
  const int ny = std::max(0, std::min<int>(p.n_points, static_cast<int>(p.y.size())));
  p.y_min = quellix::patterns::Huge_Real;
  p.y_max = -quellix::patterns::Huge_Real;
  for (int i = 0; i < ny; ++i) {
    p.y_min = std::min(p.y_min, p.y[i]);
    p.y_max = std::max(p.y_max, p.y[i]);
  }
}

template <class F>
void Map_Points(Diffraction_Pattern& p, F f) {
  const int n = Points(p);
  for (int i = 0; i < n; ++i) p.x[i] = f(p.x[i]);
}

template <class F>
void Map_Reflections(Profile_PRF_Type& prf, F f) {
  // A profile may carry no reflection positions at all, in which case there is nothing to convert.
  if (!prf.refl_pos) return;
  const int n = std::min<int>(prf.n_refl, static_cast<int>(prf.refl_pos->size()));
  for (int i = 0; i < n; ++i) (*prf.refl_pos)[i] = f((*prf.refl_pos)[i]);
}

int Region_Count(const Profile_PRF_Type& prf) { return std::clamp(prf.n_excl, 0, Max_Excluded_Regions); }

// Both limits through f; swapped when f reverses the order.
template <class F>
void Map_Regions(Profile_PRF_Type& prf, F f, bool swap) {
  const int n = Region_Count(prf);
  for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
    // Both limits are computed before either is stored. With a reciprocal, the region 1 to 2 gives
    // 1 and 0.5, and the swap stores it as 0.5 to 1, so the minimum stays the lower limit.
    const float low = f(prf.excl_min[k]), high = f(prf.excl_max[k]);
    prf.excl_min[k] = swap ? high : low;
    prf.excl_max[k] = swap ? low : high;
  }
}

// From the measured data: a region with a non-positive limit is reported and deleted.
template <class F>
void Map_Regions_Checked(Profile_PRF_Type& prf, F f, bool swap) {
  // The corrected count is stored back because the deletions below lower it.
  prf.n_excl = Region_Count(prf);
  // Going downwards, a deletion moves only regions that are already converted, and the numbers
  // shown to the user remain those of the original list. If region 2 of 3 is invalid, region 3
  // moves into its place and the loop goes on with region 1.
  for (int number = prf.n_excl; number >= 1; --number) {
    const std::size_t k = number - 1;
    if (prf.excl_min[k] > 0.0f && prf.excl_max[k] > 0.0f) {
      const float low = f(prf.excl_min[k]), high = f(prf.excl_max[k]);
      prf.excl_min[k] = swap ? high : low;
      prf.excl_max[k] = swap ? low : high;
      continue;
    }
    Error_Box("The excluded region No. " + quellix::system::Write_Format("(I3)", number) + " of" + CR +
              std::string(quellix::strings::Trim_Blanks(prf.file_name)) + " contains an invalid value." + CR +
              "This excluded region will be deleted");
    for (int j = number; j < prf.n_excl; ++j) {
      prf.excl_min[j - 1] = prf.excl_min[j];
      prf.excl_max[j - 1] = prf.excl_max[j];
    }
    --prf.n_excl;
  }
}

// Bragg's law with the angle halved, since the abscissa is twice theta: a wavelength of 2 at 60
// degrees gives 2 / (2 * 0.5) = 2. An angle of zero would divide by zero, so the conversion of
// measured points leaves such angles out.
float D_From_2Theta(float lambda, float two_theta) {
  return lambda / (2.0f * quellix::math::Sin_Deg(0.5f * two_theta));
}

// This function is its own inverse, so the same one serves d to Q and Q to d. The division is done
// in double precision and rounded once at the end.
float Reciprocal_2Pi(float x) { return static_cast<float>(Two_Pi / static_cast<double>(x)); }
float Reciprocal(float x) { return 1.0f / x; }

// The decreasing conversions: points, reversal, tail, reflections, swapped regions.
template <class F>
void Reversing_Conversion(Diffraction_Pattern& p, Profile_PRF_Type& prf, F f) {
  // A decreasing function turns rising x values into falling ones. Reversing the points afterwards
  // restores the rising order and carries the intensities along with their x. Reflections are
  // converted in place and keep their order.
  Map_Points(p, f);
  Reverse_Pattern_Points(p);
  Common_Tail(p);
  Map_Reflections(prf, f);
  Map_Regions(prf, f, true);
}

template <class F>
void Keeping_Conversion(Diffraction_Pattern& p, Profile_PRF_Type& prf, F f) {
  // For functions that rise with x: the points stay in order and the limits of a region keep their
  // roles, so nothing is reversed or swapped.
  Map_Points(p, f);
  Common_Tail(p);
  Map_Reflections(prf, f);
  Map_Regions(prf, f, false);
}

}  // namespace

Xspace_Services& Xspace_Ui() {
  // One set of callbacks for the whole program, created at the first call and returned by
  // reference, so whoever fills it in changes it for every later call.
  static Xspace_Services services;
  return services;
}

void Reverse_Pattern_Points(Diffraction_Pattern& p) {
  const std::size_t n = std::max(0, p.n_points);
  auto reverse = [n](auto& values) {
    // An array shorter than the point count, such as a calculated curve that was not filled, is
    // left alone. In a longer one only the first n values are reversed.
    if (values.size() >= n) std::reverse(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(n));
  };
  reverse(p.x);
  reverse(p.y);
  reverse(p.calc);
  reverse(p.sigma);
  reverse(p.status);
  reverse(p.background);
  if (p.contributions.size() == n) reverse(p.contributions);
}

float Tof_To_D(float t, float c1, float c2) {
  constexpr float tolerance = 1.0e-6f;
  // With a negligible quadratic term the relation is linear. Leaving here also keeps s from being
  // zero in the division for r2.
  if (std::fabs(c2) <= tolerance) return t / c1;
  // At t = 0 the root r1 is 0 and would fail the test for a positive value below, so the other,
  // non-zero root would be taken.
  if (t == 0.0f) return 0.0f;
  // The roots of S u^2 + u - t = 0 (u = c1 d): the one of smaller magnitude in the form without
  // cancellation, so that the quadratic term counts however small S is.
  const float s = c2 / c1 / c1;
  // With c1 = 2, c2 = 1 and t = 3, s is 0.25 and the root is 2, so r1 = 6 / 3 = 2 and d = 1.
  // Putting it back gives 2 * 1 + 1 * 1 = 3.
  const float root = std::sqrt(1.0f + 4.0f * s * t);
  const float r1 = 2.0f * t / (1.0f + root);
  const float r2 = (-1.0f - root) / (2.0f * s);
  // r1 has the sign of t, so r2 is used for negative times.
  const float u = r1 > 0.0f ? r1 : r2;
  return u / c1;
}

void Convert_2Theta_To_D(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  // The wavelength must be positive here; both the loading check and the whole-plot conversion
  // make sure of it before they call.
  const float lambda = p.wave[0];
  const int n = Points(p);
  // From the last point to the first: a point with no positive angle repeats the d of the
  // point after it; trailing such points take the nearest valid d before them.
  int last_valid = n - 1;
  while (last_valid >= 0 && !(p.x[last_valid] > 0.0f)) --last_valid;
  // The starting value for invalid points at the end of the array. If no angle is positive, d is 0
  // and the whole array becomes 0.
  float d = last_valid >= 0 ? D_From_2Theta(lambda, p.x[last_valid]) : 0.0f;
  // For the angles 0, 10 and 20 the loop writes d(20), then d(10), and the point at 0 repeats
  // d(10). The value before conversion must be tested, since x is overwritten in the same pass.
  for (int i = n - 1; i >= 0; --i) {
    float& x = p.x[i];
    if (x > 0.0f) d = D_From_2Theta(lambda, x);
    x = d;
  }
  Reverse_Pattern_Points(p);
  Common_Tail(p);
  Map_Reflections(prf, [lambda](float v) { return D_From_2Theta(lambda, v); });
  Map_Regions_Checked(
      prf, [lambda](float v) { return D_From_2Theta(lambda, v); }, true);
}

void Convert_TOF_To_D(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  // For time-of-flight data the two wave slots hold the linear and the quadratic coefficient; for
  // angular data the first one is the wavelength.
  const float c1 = p.wave[0], c2 = p.wave[1];
  auto f = [c1, c2](float t) { return Tof_To_D(t, c1, c2); };
  Map_Points(p, f);
  // d is taken to rise with the time of flight, so unlike the 2theta conversion there is no
  // reversal, and the region limits are not swapped.
  Common_Tail(p);
  Map_Reflections(prf, f);
  Map_Regions_Checked(prf, f, false);
}

void Convert_D_To_TOF(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  const float c1 = p.wave[0], c2 = p.wave[1];
  // The inverse of Tof_To_D: with c1 = 2 and c2 = 1, d = 1 gives t = 1 * (1 * 1 + 2) = 3.
  Keeping_Conversion(p, prf, [c1, c2](float d) { return d * (c2 * d + c1); });
}

void Convert_D_To_2Theta(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  const float lambda = p.wave[0];
  // Bragg's law solved for the angle: a wavelength of 2 and d = 2 give 2 * arcsin(0.5) = 60
  // degrees. The angle falls as d grows, hence the reversing form.
  Reversing_Conversion(p, prf, [lambda](float d) { return 2.0f * quellix::math::Arcsin_Deg(lambda / (2.0f * d)); });
}

void Convert_D_To_Q(Diffraction_Pattern& p, Profile_PRF_Type& prf) { Reversing_Conversion(p, prf, Reciprocal_2Pi); }
void Convert_Q_To_D(Diffraction_Pattern& p, Profile_PRF_Type& prf) { Reversing_Conversion(p, prf, Reciprocal_2Pi); }
void Convert_D_To_S(Diffraction_Pattern& p, Profile_PRF_Type& prf) { Reversing_Conversion(p, prf, Reciprocal); }
void Convert_S_To_D(Diffraction_Pattern& p, Profile_PRF_Type& prf) { Reversing_Conversion(p, prf, Reciprocal); }

void Convert_S_To_Q(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  // Q is s times 2 pi, a rising function, so going directly keeps the order and avoids the two
  // reversals of a path through d.
  Keeping_Conversion(p, prf, [](float s) { return static_cast<float>(static_cast<double>(s) * Two_Pi); });
}
void Convert_Q_To_S(Diffraction_Pattern& p, Profile_PRF_Type& prf) {
  Keeping_Conversion(p, prf, [](float q) { return static_cast<float>(static_cast<double>(q) / Two_Pi); });
}

void Set_Plot_Xspace(std::string_view xspace, std::optional<std::string_view> marker,
                     std::optional<std::string_view> x_text, std::optional<std::string_view> y_text) {
  Plotter_State& s = State();
  s.Xspace = Fit_Field(std::string(quellix::strings::Trim_Blanks(xspace)), 20);
  // All items are first unticked (kind 2) and the dependent ones disabled (kind 1). The branch for
  // the new space then turns on its own, so nothing is left over from the previous space.
  Menu(Item_2Theta, 2, 0);
  Menu(Item_TOF, 2, 0);
  for (int item : {Item_D_Space, Item_Q_Space, Item_S_Space}) {
    Menu(item, 1, 0);
    Menu(item, 2, 0);
  }
  Menu(Item_Change_Wavelength, 1, 0);
  Menu(Item_Change_DTT, 1, 0);

  auto x_title = [&](std::string_view standard) {
    s.X_Title = Fit_Field(x_text ? std::string(quellix::strings::Trim_Blanks(*x_text)) : std::string(standard), 40);
  };
  // Used by the general abscissae only. The diffraction spaces write a fixed y title and ignore
  // y_text, while x_text is honoured in every space.
  auto y_general = [&](std::string_view standard) {
    s.Y_Title = Fit_Field(y_text ? std::string(quellix::strings::Trim_Blanks(*y_text)) : std::string(standard), 40);
  };
  auto enable_dqs = [] {
    for (int item : {Item_D_Space, Item_Q_Space, Item_S_Space}) Menu(item, 1, 1);
  };
  // The name is already stored at this point. One that matches no branch leaves the menus cleared
  // and both titles as they were.
  const std::string& v = s.Xspace;
  const std::string intensity = "Intensity (arb. units)";
  const std::string a_ring = A_Ring;
  if (v == "2theta") {
    Menu(Item_2Theta, 2, 1);
    Menu(Item_Change_Wavelength, 1, 1);
    enable_dqs();
    x_title("2theta (deg)");
    s.Y_Title = intensity;
  } else if (v == "TOF") {
    Menu(Item_TOF, 2, 1);
    Menu(Item_Change_DTT, 1, 1);
    enable_dqs();
    x_title(std::string("TOF (") + Micro_Sign + "sec)");
    s.Y_Title = intensity;
  } else if (v == "mono") {
    x_title("sin(theta)/lambda");
    s.Y_Title = "Fcalc. - Fobs.";
  } else if (v == "d-space" || v == "q-space" || v == "s-space") {
    Menu(v == "d-space" ? Item_D_Space : v == "q-space" ? Item_Q_Space : Item_S_Space, 2, 1);
    enable_dqs();
    x_title(v == "d-space" ? "d-spacing (" + a_ring + ")" : (v == "q-space" ? "Q (" : "s (") + a_ring + "-1)");
    s.Y_Title = intensity;
  } else if (v == "Lambda") {
    x_title("Lambda");
    y_general("F(Lambda)");
  } else if (v == "Energy") {
    x_title("Energy");
    y_general("F(Energy).");
  } else if (v == "Frequency") {
    x_title("Frequency");
    y_general("F(Frequency)");
  } else if (v == "Temperature") {
    x_title("Temperature");
    y_general("F(Temperature)");
  } else if (v == "Time") {
    x_title("Time");
    y_general("F(time)");
  } else if (v == "r.l.u.") {
    x_title("r.l.u.");
    y_general(intensity);
  } else if (v == "Distance") {
    x_title("Distance(R) (Angstroms)");
    // Only the presence of the marker counts; its text is not read.
    y_general(marker ? "G(R) x 1000" : "G(R)");
  }
}

void Check_Lambda_Positive(const Diffraction_Pattern& profile, const Profile_PRF_Type& prf, bool& err,
                           std::string& message) {
  // Written as a negated comparison so that a value that is not a number is also an error. The
  // message is touched only when the check fails.
  err = !(profile.wave[0] > 0.0f);
  if (err)
    message = "lambda<=0 - Value incorrect for " + std::string(quellix::strings::Trim_Blanks(prf.file_name)) + CR +
              "Operation cancelled.";
}

void Check_DTT1_Positive(const Diffraction_Pattern& profile, const Profile_PRF_Type& prf, bool& err,
                         std::string& message) {
  err = !(profile.wave[0] > 0.0f);
  if (err)
    message = "vtt1 <= 0 - Value incorrect for " + std::string(quellix::strings::Trim_Blanks(prf.file_name)) + CR +
              "Operation cancelled.";
}

namespace {

// The question for a missing constant; true when the profile may be converted.
bool Ask_Constant(Diffraction_Pattern& profile, Profile_PRF_Type& prf, bool tof, std::string& message) {
  bool bad = false;
  std::string check_message;
  (tof ? Check_DTT1_Positive : Check_Lambda_Positive)(profile, prf, bad, check_message);
  if (!bad) return true;
  const std::string name = Fit_Field(prf.file_name, 250);
  bool ok = false;
  // A callback that is not set counts as a cancelled dialog, and the profile is then not loaded.
  if (tof) ok = Xspace_Ui().ask_dtt && Xspace_Ui().ask_dtt(name, profile.wave[0], profile.wave[1]);
  else ok = Xspace_Ui().ask_lambda && Xspace_Ui().ask_lambda(name, profile.wave[0]);
  if (!ok) {
    message = "Load profile cancelled";
    return false;
  }
  (tof ? Check_DTT1_Positive : Check_Lambda_Positive)(profile, prf, bad, check_message);
  // The second check is needed because the dialog can be confirmed with a value that is still not
  // positive.
  if (bad) message = check_message;
  return !bad;
}

}  // namespace

void Check_Xspace_Loaded_Profile(Diffraction_Pattern& profile, Profile_PRF_Type& prf, bool& err, std::string& message) {
  Plotter_State& s = State();
  // Refusal is the default: a branch that only writes a message leaves err true, and just the
  // accepting paths clear it.
  err = true;
  s.New_Scat_Var = Fit_Field(std::string(quellix::strings::Trim_Blanks(profile.scat_var)), 20);
  const std::string xs(quellix::strings::Trim_Blanks(s.Xspace));
  const std::string& nv = s.New_Scat_Var;
  const bool x_general = General_Abscissa(xs);
  if (!(xs == "----" || xs == "2theta" || xs == "TOF" || xs == "mono" || xs == "d-space" || xs == "q-space" ||
        xs == "s-space" || x_general)) {
    message = "Vistrell in unknown X-space ";
    return;
  }
  const bool n2t = nv == "2theta", ntof = nv == "TOF", nmono = nv == "mono", ngen = General_Abscissa(nv);
  // A profile written in d, Q or s (the plotter's export of a converted profile) is shown in its
  // own space, beside profiles in that space only: it has no wavelength to go back to 2theta.
  const bool ndqs = nv == "d-space" || nv == "q-space" || nv == "s-space";
  if (ndqs) {
    if (xs == "----" || xs == nv) {
      if (xs == "----") Set_Plot_Xspace(nv);
      err = false;
      message = "noerror";
    } else {
      message =
          Two_Lines("Present space: " + xs + ", file in " + nv + ",", "It is not possible to merge different x-spaces");
    }
    return;
  }
  if (!(n2t || ntof || nmono || ngen)) {
    message = "Unknown scattering variable: " + nv;
    return;
  }
  auto accept = [&] {
    err = false;
    message = "noerror";
  };
  auto refuse = [&](std::string_view first, std::string_view second) { message = Two_Lines(first, second); };
  const std::string merge_x = "It is not possible to merge different x-spaces";

  if (xs == "----") {
    if (ngen) {
      // The file's own legends become the axis titles. A y legend without an x legend is ignored
      // and both standard titles are used.
      const std::string lx = std::string(quellix::strings::Trim_Blanks(profile.legend_x)),
                        ly = std::string(quellix::strings::Trim_Blanks(profile.legend_y));
      if (!lx.empty() && !ly.empty()) Set_Plot_Xspace(nv, std::nullopt, lx, ly);
      else if (!lx.empty()) Set_Plot_Xspace(nv, std::nullopt, lx);
      else Set_Plot_Xspace(nv);
    } else {
      // The first profile decides the space of an empty plot, marked by "----"; later profiles
      // have to fit it.
      Set_Plot_Xspace(nv);
    }
    accept();
  } else if (xs == "2theta") {
    if (n2t) accept();
    else if (ntof)
      refuse("Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables ");
    else if (nmono)
      refuse("Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted");
    else refuse("Present Space: 2theta, file type: General Abcisa,", merge_x);
  } else if (xs == "TOF") {
    if (ntof) accept();
    else if (n2t)
      refuse("Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables");
    else if (nmono)
      refuse("Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted");
    else refuse("Present Space: TOF, file type: General Abcisa,", merge_x);
  } else if (xs == "mono") {
    // Integrated intensities are shown alone, so even a second profile of the same kind is
    // refused.
    if (n2t) refuse("Present space: Integrated Intensity, file in 2theta,", "conversion of xspace is not permitted");
    else if (ntof) refuse("Present space: Integrated Intensity, file in TOF,", "conversion of xspace is not permitted");
    else if (nmono)
      refuse("Present space: Integrated Intensity, file type Integrated Intensity,",
             "only one profile of type Integrated Intensity can be plotted at same time");
    else refuse("Present Space: Integrated Intensity, file type: General Abcisa,", merge_x);
  } else if (xs == "d-space" || xs == "q-space" || xs == "s-space") {
    if (n2t || ntof) {
      // The constant comes first because both conversions depend on it. On a refusal the function
      // returns with err still true and the points unconverted.
      if (!Ask_Constant(profile, prf, ntof, message)) return;
      (ntof ? Convert_TOF_To_D : Convert_2Theta_To_D)(profile, prf);
      // The profile is in d by now, so Q or s needs one more step; for a plot in d neither line
      // applies.
      if (xs == "q-space") Convert_D_To_Q(profile, prf);
      if (xs == "s-space") Convert_D_To_S(profile, prf);
      err = false;
    } else if (nmono) {
      if (xs == "d-space")
        refuse("Present space: d-spacing, file type Integrated Intensity,",
               "only a single Integrated Intensity type is allowed at the same time");
      else if (xs == "q-space")
        refuse("Present Space: q-space, file type Integrated Intensity ,",
               "only one profile of type Integrated Intensity is allowed at same time");
      else
        refuse("Present Space: s-space, file type Integrated Intensity,",
               "only one Integrated Intensity pattern is allowed at the same time");
    } else {
      refuse(xs == "d-space" ? "Present Space: d-spacing, file type: General Abcisa,"
                             : "Present Space: " + xs + ", file type: General Abcisa,",
             merge_x);
    }
  } else {  // a general abscissa
    if (n2t) refuse("Present space: " + xs + ", file in 2Theta,", merge_x);
    else if (ntof) refuse("Present space: " + xs + ", file in TOF,", merge_x);
    else if (nmono) refuse("Present Space: " + xs + ", file type Integrated Intensity ", merge_x);
    else if (nv == xs) accept();
    else if (xs == "r.l.u.") message = merge_x;
    else refuse("Present Space: " + xs + ", file type General Abcisa ", merge_x);
  }
}

namespace {

std::vector<Constant_Row> Constant_Rows() {
  Plotter_State& s = State();
  std::vector<Constant_Row> rows;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const std::size_t k = i;
    // The rows are counted from 0 and the profiles from 1, so profile i belongs to row i - 1, both
    // here and when the values are stored back.
    rows.push_back({Fit_Field(s.Prf_Profiles[k].file_name, 250), s.PAT[k].wave[0], s.PAT[k].wave[1]});
  }
  return rows;
}

// The grid dialog over all loaded profiles; false when cancelled (nothing stored).
bool Constants_Dialog(bool tof) {
  Plotter_State& s = State();
  // The dialog edits a copy, so cancelling it leaves the constants of every profile unchanged.
  std::vector<Constant_Row> rows = Constant_Rows();
  if (!Xspace_Ui().constants_grid || !Xspace_Ui().constants_grid(tof, rows)) return false;
  // The callback receives the vector itself and may return fewer rows; profiles without a row keep
  // their constants.
  for (int i = 1; i <= s.nperfiles && i <= static_cast<int>(rows.size()); ++i) {
    s.PAT[i].wave[0] = rows[i - 1].first;
    s.PAT[i].wave[1] = rows[i - 1].second;
  }
  return true;
}

void Check_All_Constants(bool tof, bool& err, std::string& message) {
  Plotter_State& s = State();
  err = false;
  if (s.nperfiles <= 0) return;
  bool any_bad = false;
  // One bad profile is enough to open the dialog, which then lists all of them. A plot without
  // profiles or with valid constants passes without a question.
  for (int i = 1; i <= s.nperfiles && !any_bad; ++i) any_bad = !(s.PAT[i].wave[0] > 0.0f);
  if (!any_bad) return;
  if (!Constants_Dialog(tof)) {
    err = true;
    message = "Conversion of xspace cancelled";
    return;
  }
  // The heading is written before the second pass, so the text counts only if err ends up true.
  // Values confirmed in the dialog stay stored even when another profile is still invalid.
  message = std::string(tof ? "Invalid values of ddt1/dtt2 found for:" : "Invalid value of wavelength found in:") + CR;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const std::size_t k = i;
    if (s.PAT[k].wave[0] > 0.0f) continue;
    err = true;
    message += std::string(quellix::strings::Trim_Blanks(s.Prf_Profiles[k].file_name)) + CR;
  }
}

}  // namespace

void Check_All_Wavelengths(bool& err, std::string& message) { Check_All_Constants(false, err, message); }
void Check_All_DTT1(bool& err, std::string& message) { Check_All_Constants(true, err, message); }
// Here err only tells that the dialog was cancelled; the values entered are not checked.
void Change_Wavelength(bool& err) { err = !Constants_Dialog(false); }
void Change_DTT1_DTT2(bool& err) { err = !Constants_Dialog(true); }

void Convert_X_Space(std::string_view target_text, bool& err, std::string& message) {
  Plotter_State& s = State();
  err = true;
  const std::string target = std::string(quellix::strings::Trim_Blanks(target_text)),
                    xs = std::string(quellix::strings::Trim_Blanks(s.Xspace));
  if (target == xs) {
    message = "Same xspace...";
    return;
  }
  using Step = void (*)(Diffraction_Pattern&, Profile_PRF_Type&);
  // The whole chain is chosen before any profile is touched, so a refused target leaves the plot
  // as it was.
  std::vector<Step> steps;
  int check = 0;  // 1 wavelengths, 2 DTT1
  const std::string unknown = "Vistrell in unknown xspace : " + xs;
  if (target == "2theta" || target == "TOF") {
    bool without_origin = false;
    // A single profile written in d, Q or s stops the way back for the whole plot, because all
    // profiles are converted together.
    for (int i = 1; i <= s.nperfiles; ++i) {
      const std::string v(quellix::strings::Trim_Blanks(s.PAT[i].scat_var));
      without_origin = without_origin || v == "d-space" || v == "q-space" || v == "s-space";
    }
    if (s.Mixed_Scat_Var || without_origin) {
      message = Two_Lines("Profiles with diferent scat_var were loaded.",
                          "Unable to converter xspace to scar_var of origin.");
      return;
    }
    const bool to_2t = target == "2theta";
    const Step last = to_2t ? Convert_D_To_2Theta : Convert_D_To_TOF;
    // Equal spaces have already returned, so here the plot is in the other one of the two.
    if (xs == "2theta" || xs == "TOF") {
      message = to_2t ? "Fault in Vistrell: Impossible to convert TOF -> 2theta"
                      : "Fault in Vistrell: Impossible to convert 2theta -> TOF";
      return;
    }
    if (xs == "d-space") steps = {last};
    else if (xs == "q-space") steps = {Convert_Q_To_D, last};
    else if (xs == "s-space") steps = {Convert_S_To_D, last};
    else {
      message = xs == "mono" ? "Conversion not possible" : unknown;
      return;
    }
  } else if (target == "d-space" || target == "q-space" || target == "s-space") {
    // Null stands for d itself, where no further step is needed. It cannot enter the list: the
    // branches for 2theta and TOF test it, and a plot already in d with d as target has returned
    // above.
    const Step from_d = target == "q-space" ? Convert_D_To_Q : target == "s-space" ? Convert_D_To_S : nullptr;
    if (xs == "2theta") {
      check = 1;
      steps = {Convert_2Theta_To_D};
      if (from_d) steps.push_back(from_d);
    } else if (xs == "TOF") {
      check = 2;
      steps = {Convert_TOF_To_D};
      if (from_d) steps.push_back(from_d);
    } else if (xs == "d-space") {
      steps = {from_d};
    } else if (xs == "q-space") {
      steps = {target == "d-space" ? Convert_Q_To_D : Convert_Q_To_S};
    } else if (xs == "s-space") {
      steps = {target == "d-space" ? Convert_S_To_D : Convert_S_To_Q};
    } else if (xs == "mono") {
      message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
      return;
    } else {
      message = target == "q-space" ? "Vistrell in unknown xspace  : " + xs : unknown;
      return;
    }
  } else {
    message = "Unknown Xspace target";
    return;
  }
  // Constants matter only when leaving 2theta or TOF. They are checked for all profiles before the
  // loop, so a cancelled dialog cannot leave some profiles converted and others not.
  if (check != 0) {
    bool bad = false;
    (check == 1 ? Check_All_Wavelengths : Check_All_DTT1)(bad, message);
    if (bad) {
      err = true;
      return;
    }
  }
  for (int i = 1; i <= s.nperfiles; ++i) {
    const std::size_t k = i;
    // The steps run in list order on each profile, each taking the result of the one before: from
    // 2theta to Q, first to d and then to Q.
    for (Step step : steps) step(s.PAT[k], s.Prf_Profiles[k]);
  }
  // Called without texts, so custom axis titles are replaced by the standard ones of the new
  // space.
  Set_Plot_Xspace(target);
  err = false;
}

}  // namespace vistrell
