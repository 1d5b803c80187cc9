// The plot's x space: per-profile conversions against numpy references, round trips with every
// per-point array kept aligned, the check of new profiles, the whole-plot conversion and titles.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "xspace.h"

using namespace vistrell;

namespace {

// Builds a pattern whose arrays are different multiples of the point number, so a value in the
// wrong place or the wrong array shows. The third point has y 300, calc 270, sigma 30, background
// 15 and status 3. The constants c1 and c2 are two wavelengths for 2theta, or DTT1 and DTT2 for
// time of flight.
Diffraction_Pattern Pattern(const std::vector<float>& x, std::string scat_var = "2theta", float c1 = 1.5406f,
                            float c2 = 0.0f) {
  Diffraction_Pattern p;
  p.scat_var = std::move(scat_var);
  p.n_points = static_cast<int>(x.size());
  // A copy, so the caller can still compare against its own unconverted values.
  p.x = x;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float k = static_cast<float>(i + 1);
    p.y.push_back(100.0f * k);
    p.calc.push_back(90.0f * k);
    p.sigma.push_back(10.0f * k);
    p.background.push_back(5.0f * k);
    p.status.push_back(static_cast<int>(i + 1));
  }
  p.has_calc = true;
  p.wave[0] = c1;
  p.wave[1] = c2;
  return p;
}

// Every per-point array still belongs to the same point (tagged by status = original index).
void Expect_Aligned(const Diffraction_Pattern& p) {
  // The factor comes from the status and not from the index, so the check holds in either order.
  // After five points are reversed, status[0] is 5 and y[0] must be 500. The order itself is not
  // checked here, and an empty pattern passes.
  for (std::size_t i = 0; i < p.x.size(); ++i) {
    const float k = static_cast<float>(p.status[i]);
    EXPECT_EQ(p.y[i], 100.0f * k) << i;
    EXPECT_EQ(p.calc[i], 90.0f * k) << i;
    EXPECT_EQ(p.sigma[i], 10.0f * k) << i;
    EXPECT_EQ(p.background[i], 5.0f * k) << i;
  }
}

// One run of points sharing the same constants. The vectors x and result run in parallel, in the
// order of the file; the results stay in double so that the reference adds no rounding of its own.
struct Reference_Case {
  float c1, c2;
  std::vector<float> x;
  std::vector<double> result;
};

std::map<std::string, std::vector<Reference_Case>> Read_Reference() {
  // If the file cannot be opened the map stays empty, and the conversion test reports the missing
  // kind.
  std::ifstream in(std::string(TARNVALE_SOURCE_DIR) + "/tests/data/plotter/xspace_reference.txt");
  std::map<std::string, std::vector<Reference_Case>> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string kind;
    double c1, c2, x, r;
    words >> kind >> c1 >> c2 >> x >> r;
    auto& list = cases[kind];
    // A new case starts whenever the constants differ from those of the line before. They are
    // compared as floats because they are stored as floats: 1.5406 as a double differs from its
    // float, and every line would otherwise open a case of its own.
    if (list.empty() || list.back().c1 != static_cast<float>(c1) || list.back().c2 != static_cast<float>(c2))
      list.push_back({static_cast<float>(c1), static_cast<float>(c2), {}, {}});
    list.back().x.push_back(static_cast<float>(x));
    list.back().result.push_back(r);
  }
  return cases;
}

// Takes the place of the user interface: it keeps the error boxes in the order they came and the
// last state given to each menu item.
struct Ui_Recorder {
  std::vector<std::string> boxes;
  std::map<int, std::pair<int, int>> items;  // item -> (enabled, checked)
};

Ui_Recorder& Install_Recorder() {
  // Static, so the hooks can reach it without capturing anything and it outlives each fixture. It
  // is emptied on every install.
  static Ui_Recorder recorder;
  recorder = {};
  // Drops any hook an earlier test put in, such as the questions for a wavelength, before the two
  // recording hooks are set.
  Xspace_Ui() = {};
  Xspace_Ui().error_box = [](const std::string& text) { recorder.boxes.push_back(text); };
  Xspace_Ui().menu_state = [](int item, int kind, int value) {
    // Kind 1 writes the enabled half and any other kind the checked half; the other half keeps its
    // value. An item seen for the first time starts as (0, 0).
    auto& e = recorder.items[item];
    (kind == 1 ? e.first : e.second) = value;
  };
  return recorder;
}

class Xspace : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    ui = &Install_Recorder();
  }
  // Some tests install hooks that capture their own locals by reference. These must not stay
  // reachable once the test is over.
  void TearDown() override { Xspace_Ui() = {}; }
  // Puts a pattern and its file name into the same slot, counted from 1. The number of profiles
  // only grows: filling slot 1 again while slot 2 is in use leaves it at 2.
  void Load(int slot, Diffraction_Pattern p, std::string name) {
    State().PAT[slot] = std::move(p);
    State().Prf_Profiles[slot].file_name = std::move(name);
    State().nperfiles = std::max(State().nperfiles, slot);
  }
  Ui_Recorder* ui = nullptr;
};

using Converter = void (*)(Diffraction_Pattern&, Profile_PRF_Type&);

TEST_F(Xspace, ConversionsEqualNumpyReferenceToSinglePrecision) {
  const auto cases = Read_Reference();
  // The flag reversing marks conversions where one quantity falls as the other rises, so the
  // points are turned round to stay ascending. With wavelength 1.5406, 20 degrees gives d = 4.436
  // and 40 degrees gives 2.252. TOF and d rise together and keep their order.
  const struct {
    const char* kind;
    Converter convert;
    bool reversing;
    const char* scat_var;
  } table[] = {
      {"2t_d", Convert_2Theta_To_D, true, "2theta"}, {"d_2t", Convert_D_To_2Theta, true, "d-space"},
      {"d_q", Convert_D_To_Q, true, "d-space"},      {"d_s", Convert_D_To_S, true, "d-space"},
      {"tof_d", Convert_TOF_To_D, false, "TOF"},     {"d_tof", Convert_D_To_TOF, false, "d-space"},
  };
  for (const auto& row : table) {
    // Stops here if the kind is missing, because cases.at below would throw.
    ASSERT_TRUE(cases.count(row.kind)) << row.kind;
    for (const Reference_Case& c : cases.at(row.kind)) {
      Diffraction_Pattern p = Pattern(c.x, row.scat_var, c.c1, c.c2);
      Profile_PRF_Type prf;
      prf.n_refl = static_cast<int>(c.x.size());
      // The reflections get the same positions as the points, so one reference serves both.
      prf.refl_pos = c.x;
      row.convert(p, prf);
      const std::size_t n = c.x.size();
      for (std::size_t i = 0; i < n; ++i) {
        const double expected = c.result[i];
        // With five points in a reversing conversion, the result for x[0] is found at p.x[4].
        const float point = p.x[row.reversing ? n - 1 - i : i];
        // The relative part is a little over three units of single precision; the absolute part
        // covers results near zero.
        EXPECT_NEAR(point, expected, 4e-7 * std::fabs(expected) + 1e-6) << row.kind << " x=" << c.x[i];
        // Exact equality: reflections and points have to go through the same arithmetic, although
        // only the points are reversed.
        EXPECT_EQ((*prf.refl_pos)[i], point) << row.kind;  // reflections keep their order
      }
      for (std::size_t i = 1; i < n; ++i) EXPECT_LT(p.x[i - 1], p.x[i]) << row.kind << " ascending";
      // The limits must be worked out anew after the conversion; in ascending order they are the
      // first and the last point.
      EXPECT_EQ(p.x_min, p.x.front());
      EXPECT_EQ(p.x_max, p.x.back());
      Expect_Aligned(p);
    }
  }
}

TEST_F(Xspace, RoundTripsRestoreValuesAndKeepEveryPointArrayAligned) {
  // The wavelength is 0 in the rows between d, Q and s, which do not need one.
  const struct {
    const char* name;
    Converter there, back;
    std::vector<float> x;
    float c1;
  } table[] = {
      {"2theta-d-2theta", Convert_2Theta_To_D, Convert_D_To_2Theta, {10.0f, 20.5f, 47.25f, 90.0f, 151.0f}, 1.5406f},
      {"d-Q-d", Convert_D_To_Q, Convert_Q_To_D, {0.9f, 1.5f, 2.25f, 3.0f, 7.5f}, 0.0f},
      {"d-s-d", Convert_D_To_S, Convert_S_To_D, {0.9f, 1.5f, 2.25f, 3.0f, 7.5f}, 0.0f},
      {"s-Q-s", Convert_S_To_Q, Convert_Q_To_S, {0.1f, 0.25f, 0.5f, 0.75f, 1.1f}, 0.0f},
  };
  for (const auto& row : table) {
    Diffraction_Pattern p = Pattern(row.x, "2theta", row.c1);
    Profile_PRF_Type prf;
    // One excluded region, from the second to the third point, travels with the points.
    prf.n_excl = 1;
    prf.excl_min[0] = row.x[1];
    prf.excl_max[0] = row.x[2];
    row.there(p, prf);
    // The limits must change places when the order turns. In the 2theta row 20.5 and 47.25 degrees
    // become d = 4.33 and 1.92, so the old upper limit is the new lower one.
    EXPECT_LT(prf.excl_min[0], prf.excl_max[0]) << row.name;
    Expect_Aligned(p);
    row.back(p, prf);
    for (std::size_t i = 0; i < row.x.size(); ++i) {
      // The tolerance is relative and allows for the rounding of two conversions.
      EXPECT_NEAR(p.x[i], row.x[i], 2e-6f * row.x[i]) << row.name;
      // Status counts up from 1 again only if the way back undid exactly the reversal of the way
      // there.
      EXPECT_EQ(p.status[i], static_cast<int>(i + 1)) << row.name << ": order restored";
    }
    EXPECT_NEAR(prf.excl_min[0], row.x[1], 2e-6f * row.x[1]) << row.name;
    EXPECT_NEAR(prf.excl_max[0], row.x[2], 2e-6f * row.x[2]) << row.name;
    Expect_Aligned(p);
  }
}

TEST_F(Xspace, NonPositiveAnglesAndZeroTimeOfFlight) {
  // Leading zero angles repeat the first valid d; a trailing non-positive angle takes the
  // nearest valid d instead of a value from beyond the array.
  Diffraction_Pattern p = Pattern({0.0f, 0.0f, 20.0f, 40.0f, -1.0f});
  Profile_PRF_Type prf;
  Convert_2Theta_To_D(p, prf);
  // The angles 0, 0, 20, 40, -1 become d = 4.436 three times, then 2.252 twice. Reversed, that is
  // 2.252, 2.252, 4.436, 4.436, 4.436, as checked below.
  const float d20 = 1.5406f / (2.0f * std::sin(10.0f * 3.14159265f / 180.0f));
  const float d40 = 1.5406f / (2.0f * std::sin(20.0f * 3.14159265f / 180.0f));
  EXPECT_NEAR(p.x[0], d40, 1e-5f);  // the old last point
  EXPECT_NEAR(p.x[1], d40, 1e-5f);
  EXPECT_NEAR(p.x[2], d20, 1e-5f);
  EXPECT_NEAR(p.x[3], d20, 1e-5f);
  EXPECT_NEAR(p.x[4], d20, 1e-5f);
  // Dividing by the sine of a zero angle would give infinity and spoil the range of the plot.
  EXPECT_TRUE(std::isfinite(p.x_min) && std::isfinite(p.x_max));
  Expect_Aligned(p);

  EXPECT_EQ(Tof_To_D(0.0f, 1000.0f, 10.0f), 0.0f);
  // The positive root of 10 d² + 1000 d = 20000: d = (-1000 + sqrt(1000000 + 800000)) / 20 =
  // 17.082.
  EXPECT_NEAR(Tof_To_D(20000.0f, 1000.0f, 10.0f), 17.0820f, 1e-3f);
  // A tiny DTT2 is treated as none, so d = 5000 / 1000. In single precision the square root of
  // 1000000 + 0.01 is just 1000, and the quadratic formula would give 0.
  EXPECT_FLOAT_EQ(Tof_To_D(5000.0f, 1000.0f, 5e-7f), 5.0f);

  // Without points the limits keep their starting values, the minimum above the maximum. The
  // reflections are still converted: 30 degrees gives d = 2.976.
  Diffraction_Pattern empty = Pattern({});
  Profile_PRF_Type prf_refl;
  prf_refl.n_refl = 1;
  prf_refl.refl_pos = std::vector<float>{30.0f};
  Convert_2Theta_To_D(empty, prf_refl);
  EXPECT_EQ(empty.x_min, 3.4028235e38f);
  EXPECT_EQ(empty.x_max, -3.4028235e38f);
  EXPECT_EQ(empty.y_max, -3.4028235e38f);
  EXPECT_NEAR((*prf_refl.refl_pos)[0], 1.5406f / (2.0f * std::sin(15.0f * 3.14159265f / 180.0f)), 1e-5f);
}

TEST_F(Xspace, ExcludedRegionWithInvalidLimitIsReportedAndDeleted) {
  Diffraction_Pattern p = Pattern({10.0f, 20.0f, 30.0f});
  Profile_PRF_Type prf;
  prf.file_name = "si.dat";
  // The second region starts at angle 0, which has no d. It is the only one to be reported and
  // removed.
  prf.n_excl = 3;
  prf.excl_min = {5.0f, 0.0f, 60.0f};
  prf.excl_max = {8.0f, 12.0f, 70.0f};
  Convert_2Theta_To_D(p, prf);
  ASSERT_EQ(ui->boxes.size(), 1u);
  // The region is numbered from 1 in the message, and the file name comes from the profile.
  EXPECT_EQ(ui->boxes[0],
            "The excluded region No.   2 of\rsi.dat contains an invalid value.\rThis excluded region will be deleted");
  // The regions behind the deleted one move up: 60 to 70 degrees is now at index 1.
  ASSERT_EQ(prf.n_excl, 2);
  auto d = [](float t) { return 1.5406f / (2.0f * std::sin(0.5f * t * 3.14159265f / 180.0f)); };
  // Each remaining region has its limits exchanged: 5 to 8 degrees becomes d from 11.04 to 17.66.
  // The regions themselves keep their order.
  EXPECT_NEAR(prf.excl_min[0], d(8.0f), 1e-4f);
  EXPECT_NEAR(prf.excl_max[0], d(5.0f), 1e-4f);
  EXPECT_NEAR(prf.excl_min[1], d(70.0f), 1e-4f);
  EXPECT_NEAR(prf.excl_max[1], d(60.0f), 1e-4f);

  Diffraction_Pattern t = Pattern({1000.0f, 2000.0f}, "TOF", 1000.0f, 0.0f);
  Profile_PRF_Type tprf;
  tprf.n_excl = 2;
  // One invalid limit is enough: the first region goes because of its -5, although 100 is a valid
  // time.
  tprf.excl_min = {-5.0f, 1500.0f};
  tprf.excl_max = {100.0f, 1800.0f};
  Convert_TOF_To_D(t, tprf);
  ASSERT_EQ(tprf.n_excl, 1);
  // With DTT1 = 1000 and DTT2 = 0, 1500 becomes 1.5. TOF and d rise together, so the limits are
  // not exchanged, and the region moves to index 0.
  EXPECT_FLOAT_EQ(tprf.excl_min[0], 1.5f);
  EXPECT_FLOAT_EQ(tprf.excl_max[0], 1.8f);
}

TEST_F(Xspace, SetPlotXspaceTitlesAndMenuMarks) {
  // A null text stands for an argument not given. The rows show which spaces heed the texts:
  // 2theta ignores the y text, Lambda takes it over, and Temperature uses the x text with its
  // outer blanks removed.
  const struct {
    const char* xspace;
    bool marker;
    const char* x_text;
    const char* y_text;
    const char* x_title;
    const char* y_title;
  } table[] = {
      {"2theta", false, nullptr, "ignored", "2theta (deg)", "Intensity (arb. units)"},
      {"TOF", false, nullptr, nullptr, "TOF (\xC2\xB5sec)", "Intensity (arb. units)"},
      {"d-space", false, nullptr, nullptr, "d-spacing (\xC3\x85)", "Intensity (arb. units)"},
      {"q-space", false, nullptr, nullptr, "Q (\xC3\x85-1)", "Intensity (arb. units)"},
      {"s-space", false, nullptr, nullptr, "s (\xC3\x85-1)", "Intensity (arb. units)"},
      {"mono", false, nullptr, nullptr, "sin(theta)/lambda", "Fcalc. - Fobs."},
      {"Energy", false, nullptr, nullptr, "Energy", "F(Energy)."},
      {"Time", false, nullptr, nullptr, "Time", "F(time)"},
      {"Temperature", false, " T (K) ", nullptr, "T (K)", "F(Temperature)"},
      {"Lambda", false, nullptr, "counts", "Lambda", "counts"},
      {"Distance", true, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R) x 1000"},
      {"Distance", false, nullptr, nullptr, "Distance(R) (Angstroms)", "G(R)"},
  };
  for (const auto& row : table) {
    // The marker argument matters in the two Distance rows: with it the title reads G(R) x 1000,
    // without it G(R).
    Set_Plot_Xspace(row.xspace, row.marker ? std::optional<std::string_view>("PRF") : std::nullopt,
                    row.x_text ? std::optional<std::string_view>(row.x_text) : std::nullopt,
                    row.y_text ? std::optional<std::string_view>(row.y_text) : std::nullopt);
    EXPECT_EQ(State().Xspace, row.xspace);
    EXPECT_EQ(State().X_Title, row.x_title) << row.xspace;
    EXPECT_EQ(State().Y_Title, row.y_title) << row.xspace;
  }
  Set_Plot_Xspace("2theta");
  // In these pairs first is enabled and second is checked. In 2theta the wavelength can be changed
  // but not the DTT constants.
  EXPECT_EQ(ui->items[Item_2Theta].second, 1);
  EXPECT_EQ(ui->items[Item_Change_Wavelength].first, 1);
  EXPECT_EQ(ui->items[Item_Change_DTT].first, 0);
  EXPECT_EQ(ui->items[Item_Q_Space].first, 1);
  Set_Plot_Xspace("mono");
  // Integrated intensities cannot be converted, so all of these items must be off, including those
  // the 2theta call had just enabled.
  for (int item : {Item_D_Space, Item_Q_Space, Item_S_Space, Item_Change_Wavelength, Item_Change_DTT})
    EXPECT_EQ(ui->items[item], std::make_pair(0, 0)) << item;
  // The mark of the space before has to be taken away as well.
  EXPECT_EQ(ui->items[Item_2Theta].second, 0);
  Set_Plot_Xspace("q-space");
  EXPECT_EQ(ui->items[Item_Q_Space], std::make_pair(1, 1));
  EXPECT_EQ(ui->items[Item_D_Space], std::make_pair(1, 0));
  // An unknown space is stored under its name but has no titles of its own, so the present ones
  // stay.
  State().X_Title = "keep x";
  State().Y_Title = "keep y";
  Set_Plot_Xspace("Wobble");
  EXPECT_EQ(State().Xspace, "Wobble");
  EXPECT_EQ(State().X_Title, "keep x");
  EXPECT_EQ(State().Y_Title, "keep y");
}

TEST_F(Xspace, LoadedProfileCheckFollowsTheSpaceTable) {
  // The common ending of many of the messages below.
  const std::string merge = "It is not possible to merge different x-spaces";
  // Each row gives the plot's space, the new file's variable, whether it is accepted and the full
  // message. Texts are compared to the last character, blanks and \r included.
  const struct {
    const char* xspace;
    const char* new_var;
    bool accepted;
    std::string message;
  } table[] = {
      {"2theta", "2theta", true, "noerror"},
      {"2theta", "TOF", false,
       "Present space: 2theta, file in TOF,\rIt is not possible to merge different scattering variables "},
      {"2theta", "mono", false,
       "Present Space: 2theta, file type Integrated Intensity,\rconversion of xspace is not permitted"},
      {"2theta", "Energy", false, "Present Space: 2theta, file type: General Abcisa,\r" + merge},
      {"TOF", "2theta", false,
       "Present space: TOF, file in 2theta,\rIt is not possible to merge different scattering variables"},
      {"TOF", "TOF", true, "noerror"},
      {"mono", "mono", false,
       "Present space: Integrated Intensity, file type Integrated Intensity,\ronly one profile of type Integrated "
       "Intensity can be plotted at same time"},
      {"mono", "TOF", false,
       "Present space: Integrated Intensity, file in TOF,\rconversion of xspace is not permitted"},
      {"d-space", "mono", false,
       "Present space: d-spacing, file type Integrated Intensity,\ronly a single Integrated Intensity type is allowed at "
       "the same time"},
      {"q-space", "mono", false,
       "Present Space: q-space, file type Integrated Intensity ,\ronly one profile of type Integrated Intensity is "
       "allowed at same time"},
      {"s-space", "Lambda", false, "Present Space: s-space, file type: General Abcisa,\r" + merge},
      {"d-space", "Time", false, "Present Space: d-spacing, file type: General Abcisa,\r" + merge},
      {"Lambda", "2theta", false, "Present space: Lambda, file in 2Theta,\r" + merge},
      {"Lambda", "TOF", false, "Present space: Lambda, file in TOF,\r" + merge},
      {"Lambda", "mono", false, "Present Space: Lambda, file type Integrated Intensity \r" + merge},
      {"Lambda", "Lambda", true, "noerror"},
      {"Lambda", "Energy", false, "Present Space: Lambda, file type General Abcisa \r" + merge},
      {"r.l.u.", "Energy", false, merge},
      // A file the plotter exported in d, Q or s goes beside profiles of that space only.
      {"2theta", "d-space", false, "Present space: 2theta, file in d-space,\r" + merge},
      {"q-space", "d-space", false, "Present space: q-space, file in d-space,\r" + merge},
      {"q-space", "q-space", true, "noerror"},
      {"2theta", "Wobble", false, "Unknown scattering variable: Wobble"},
      {"Wobble", "2theta", false, "Vistrell in unknown X-space "},
  };
  for (const auto& row : table) {
    State().Xspace = row.xspace;
    Diffraction_Pattern p = Pattern({10.0f, 20.0f}, row.new_var);
    const std::vector<float> before = p.x;
    Profile_PRF_Type prf;
    bool err = false;
    // An old text that must not survive: a refusal replaces it with its reason, and an accepted
    // profile in this table with "noerror".
    std::string message = "old";
    Check_Xspace_Loaded_Profile(p, prf, err, message);
    EXPECT_EQ(!err, row.accepted) << row.xspace << " / " << row.new_var;
    EXPECT_EQ(message, row.message) << row.xspace << " / " << row.new_var;
    // This holds for accepted rows too, because their values are already in the plot's space.
    EXPECT_EQ(p.x, before) << "untouched";
    EXPECT_EQ(State().Xspace, row.xspace);
  }

  // The first general-abscissa profile sets the space with the file's x legend.
  State().Xspace = "----";
  Diffraction_Pattern t = Pattern({1.0f, 2.0f}, "Temperature");
  t.legend_x = "T (K)";
  Profile_PRF_Type prf;
  // Starts as true, so the call has to clear it.
  bool err = true;
  std::string message;
  Check_Xspace_Loaded_Profile(t, prf, err, message);
  EXPECT_FALSE(err);
  EXPECT_EQ(message, "noerror");
  EXPECT_EQ(State().Xspace, "Temperature");
  // The x title is the file's own legend, while the y title is built from the name of the space.
  EXPECT_EQ(State().X_Title, "T (K)");
  EXPECT_EQ(State().Y_Title, "F(Temperature)");

  // The first profile in d (an exported one) sets the space d, its values as they are.
  State().Xspace = "----";
  Diffraction_Pattern d = Pattern({1.5f, 2.5f}, "d-space");
  Check_Xspace_Loaded_Profile(d, prf, err, message);
  EXPECT_FALSE(err);
  EXPECT_EQ(message, "noerror");
  EXPECT_EQ(State().Xspace, "d-space");
  EXPECT_EQ(d.x, (std::vector<float>{1.5f, 2.5f}));
}

TEST_F(Xspace, MissingWavelengthIsAskedBeforeConversion) {
  // A 2theta profile can only join a plot in Q through its wavelength, and the patterns below
  // carry 0 there.
  State().Xspace = "q-space";
  float typed = 0.0f;
  bool answer_ok = false;
  std::string asked_name;
  // Returns false for Cancel and hands the typed value back through lambda. The answers are
  // captured by reference, so each case below sets them before its call.
  Xspace_Ui().ask_lambda = [&](const std::string& name, float& lambda) {
    asked_name = name;
    lambda = typed;
    return answer_ok;
  };
  Profile_PRF_Type prf;
  prf.file_name = "si 1.dat";
  bool err = false;
  std::string message;
  // Cancel wins even when a good wavelength was typed; OK with 0 is refused with the file's name
  // in the message.
  const struct {
    bool ok;
    float typed;
    const char* message;
  } table[] = {
      {false, 1.5406f, "Load profile cancelled"},
      {true, 0.0f, "lambda<=0 - Value incorrect for si 1.dat\rOperation cancelled."},
  };
  for (const auto& row : table) {
    Diffraction_Pattern p = Pattern({20.0f, 40.0f}, "2theta", 0.0f);
    answer_ok = row.ok;
    typed = row.typed;
    Check_Xspace_Loaded_Profile(p, prf, err, message);
    EXPECT_TRUE(err);
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(asked_name, "si 1.dat");
    // A refused profile keeps its angles.
    EXPECT_EQ(p.x[0], 20.0f);
  }
  Diffraction_Pattern p = Pattern({20.0f, 40.0f}, "2theta", 0.0f);
  answer_ok = true;
  typed = 1.5406f;
  message = "kept";
  Check_Xspace_Loaded_Profile(p, prf, err, message);
  EXPECT_FALSE(err);
  // A profile that had to be converted leaves the message untouched, unlike one already in the
  // right space. Success is told by err, not by the text.
  EXPECT_EQ(message, "kept");
  // Q = 2 pi / d with d = 2.252 at 40 degrees, about 2.790. The point stays at index 1, since Q
  // rises with the angle.
  const double q40 = 2.0 * 3.141592653589793 / (1.5406 / (2.0 * std::sin(20.0 * 3.141592653589793 / 180.0)));
  EXPECT_NEAR(p.x[1], q40, 1e-5);
  // The variable of origin is kept although the values are now in Q; the conversion of the whole
  // plot relies on it to find the way back to 2theta.
  EXPECT_EQ(p.scat_var, "2theta");

  // Time of flight asks for DTT1 and DTT2.
  State().Xspace = "d-space";
  Xspace_Ui().ask_dtt = [](const std::string&, float& dtt1, float& dtt2) {
    dtt1 = 1000.0f;
    dtt2 = 10.0f;
    return true;
  };
  Diffraction_Pattern t = Pattern({20000.0f}, "TOF", 0.0f);
  Check_Xspace_Loaded_Profile(t, prf, err, message);
  EXPECT_FALSE(err);
  // The same numbers as in the direct test of Tof_To_D: 20000 with 1000 and 10 gives 17.082.
  EXPECT_NEAR(t.x[0], 17.082f, 1e-3f);
}

TEST_F(Xspace, ConvertXSpaceMessagesAndWholePlotConversion) {
  const struct {
    const char* xspace;
    const char* target;
    bool mixed;
    const char* message;
  } table[] = {
      {"d-space", "d-space", false, "Same xspace..."},
      {"----", "d-space", false, "Vistrell in unknown xspace : ----"},
      {"Lambda", "q-space", false, "Vistrell in unknown xspace  : Lambda"},
      {"Lambda", "2theta", false, "Vistrell in unknown xspace : Lambda"},
      {"mono", "s-space", false, "Conversion not posible"},
      {"mono", "d-space", false, "Conversion not possible"},
      {"mono", "TOF", false, "Conversion not possible"},
      {"2theta", "TOF", false, "Fault in Vistrell: Impossible to convert 2theta -> TOF"},
      {"TOF", "2theta", false, "Fault in Vistrell: Impossible to convert TOF -> 2theta"},
      {"d-space", "2theta", true,
       "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin."},
      {"2theta", "x-space", false, "Unknown Xspace target"},
  };
  // The values need not fit the space named in a row, because each request has to be refused
  // before a point is touched.
  Load(1, Pattern({20.0f, 40.0f}), "a.dat");
  for (const auto& row : table) {
    State().Xspace = row.xspace;
    State().Mixed_Scat_Var = row.mixed;
    bool err = false;
    std::string message;
    Convert_X_Space(row.target, err, message);
    EXPECT_TRUE(err) << row.target;
    EXPECT_EQ(message, row.message);
    EXPECT_EQ(State().PAT[1].x[0], 20.0f) << "nothing converted";
    // A refused request must leave the name of the space alone as well as the points.
    EXPECT_EQ(State().Xspace, row.xspace);
  }
  State().Mixed_Scat_Var = false;
  // A profile read in d (an exported one) has no wavelength of origin: the plot holding it is not
  // converted back to 2theta.
  {
    State().PAT[1].scat_var = "d-space";
    State().Xspace = "d-space";
    bool err = false;
    std::string message;
    Convert_X_Space("2theta", err, message);
    EXPECT_TRUE(err);
    EXPECT_EQ(message,
              "Profiles with diferent scat_var were loaded.\rUnable to converter xspace to scar_var of origin.");
    EXPECT_EQ(State().PAT[1].x[0], 20.0f) << "nothing converted";
    // Put back, so that the conversions below start from two profiles of the same origin.
    State().PAT[1].scat_var = "2theta";
  }

  // 2theta to Q: every profile through d to Q, the menu and the x title follow.
  Load(2, Pattern({30.0f, 60.0f, 90.0f}, "2theta", 0.7093f), "b.dat");
  Set_Plot_Xspace("2theta");
  bool err = true;
  std::string message;
  Convert_X_Space("q-space", err, message);
  EXPECT_FALSE(err);
  EXPECT_EQ(State().Xspace, "q-space");
  EXPECT_EQ(ui->items[Item_Q_Space].second, 1);
  EXPECT_EQ(State().X_Title, "Q (\xC3\x85-1)");
  // Q = 4 pi sin(theta) / lambda, where tt is the full angle 2theta. For the first profile 20
  // degrees gives 1.4164, for the second 90 degrees gives 12.528.
  auto q = [](float lambda, double tt) {
    return 4.0 * 3.141592653589793 * std::sin(tt / 2.0 * 3.141592653589793 / 180.0) / lambda;
  };
  EXPECT_NEAR(State().PAT[1].x[0], q(1.5406f, 20.0), 1e-5);
  EXPECT_NEAR(State().PAT[2].x[2], q(0.7093f, 90.0), 1e-5);
  // Q to s keeps the order; s back to 2theta.
  Convert_X_Space("s-space", err, message);
  // Q and s differ by the factor 2 pi: 12.528 becomes 1.9938, still at index 2.
  EXPECT_NEAR(State().PAT[2].x[2], q(0.7093f, 90.0) / (2.0 * 3.141592653589793), 1e-6);
  Convert_X_Space("2theta", err, message);
  EXPECT_FALSE(err);
  // Back at the starting angles after a chain through Q, s and d. The tolerance is wider because
  // the rounding of all these steps adds up.
  EXPECT_NEAR(State().PAT[2].x[0], 30.0f, 1e-3f);
  EXPECT_NEAR(State().PAT[2].x[2], 90.0f, 1e-3f);
  Expect_Aligned(State().PAT[2]);
}

TEST_F(Xspace, WavelengthGridBeforeConversionAndMenuCommands) {
  Load(1, Pattern({20.0f, 40.0f}, "2theta", 1.54f, 1.544f), "a.dat");
  // The first wavelength is missing here. The second one alone, 0.5, does not make the profile
  // convertible.
  Load(2, Pattern({20.0f, 40.0f}, "2theta", 0.0f, 0.5f), "b.dat");
  Set_Plot_Xspace("2theta");
  int grids = 0;
  // The hook below reads edit and answer at the time it is called, so each part of the test
  // changes them and not the hook.
  std::function<void(std::vector<Constant_Row>&)> edit = [](std::vector<Constant_Row>&) {};
  bool answer = true;
  Xspace_Ui().constants_grid = [&](bool tof, std::vector<Constant_Row>& rows) {
    ++grids;
    EXPECT_FALSE(tof);
    // One row for each profile, from index 0: rows[1] belongs to slot 2.
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].file_name, "b.dat");
    edit(rows);
    return answer;
  };
  bool err = false;
  std::string message;
  // The values are checked again after OK. As b.dat still has 0, the whole conversion is refused
  // and a.dat, which could be converted, keeps its angles too.
  Convert_X_Space("d-space", err, message);  // OK without changes
  EXPECT_TRUE(err);
  EXPECT_EQ(message, "Invalid value of wavelength found in:\rb.dat\r");
  EXPECT_EQ(State().Xspace, "2theta");
  EXPECT_EQ(State().PAT[1].x[0], 20.0f);

  // Cancel gives a message of its own, different from the one for an invalid value.
  answer = false;  // Cancel
  Convert_X_Space("d-space", err, message);
  EXPECT_TRUE(err);
  EXPECT_EQ(message, "Conversion of xspace cancelled");

  answer = true;  // "Set all" 0.7
  edit = [](std::vector<Constant_Row>& rows) {
    // Only the first constant is set, so the second wavelengths, 1.544 and 0.5, must come through
    // unchanged.
    for (auto& r : rows) r.first = 0.7f;
  };
  Convert_X_Space("d-space", err, message);
  EXPECT_FALSE(err);
  EXPECT_EQ(State().PAT[1].wave[0], 0.7f);
  EXPECT_EQ(State().PAT[1].wave[1], 1.544f);
  EXPECT_EQ(State().PAT[2].wave[1], 0.5f);
  // One grid for each of the three requests: no wavelength is taken from the grid before it is
  // accepted, so the second and third requests ask again.
  EXPECT_EQ(grids, 3);

  // All positive: no grid; the menu commands open it whatever the values.
  bool none = false;
  // Both first wavelengths are now 0.7, so the check passes without asking and the count stays at
  // 3.
  Check_All_Wavelengths(none, message);
  EXPECT_FALSE(none);
  EXPECT_EQ(grids, 3);
  answer = false;
  Change_Wavelength(err);
  // Cancel in the menu command is reported through err, and the wavelength stays as it was.
  EXPECT_TRUE(err);
  EXPECT_EQ(State().PAT[1].wave[0], 0.7f);
  // The same grid serves the time-of-flight constants and is told so by tof.
  Xspace_Ui().constants_grid = [&](bool tof, std::vector<Constant_Row>& rows) {
    EXPECT_TRUE(tof);
    rows[0].first = 5000.0f;
    // A negative DTT2 is a valid value; it must not be refused as a wavelength would be.
    rows[0].second = -2.0f;
    return true;
  };
  Change_DTT1_DTT2(err);
  EXPECT_FALSE(err);
  // DTT1 and DTT2 are stored in the same two fields as the wavelengths, so they overwrite 0.7 and
  // 1.544 here.
  EXPECT_EQ(State().PAT[1].wave[0], 5000.0f);
  EXPECT_EQ(State().PAT[1].wave[1], -2.0f);
}

}  // namespace
