// The engine's console dialogues on an in-memory model: the point listing against PNTINT, the
// integral along l against the integrator, their refusals and their end at the end of the input;
// the sharp-spot test and the suffixed names.
#include <gtest/gtest.h>

#include <sstream>

#include "engine_dialogues.h"
#include "engine_fixture.h"
#include "layer_intensity.h"
#include "powder_spectrum.h"

using namespace stavel_test;

namespace {
void Two_Layers() {
  Build_Two_Layer_Model();
  ASSERT_TRUE(Prepare_Model());
}

double Value_After(const Screen_Capture& s, const std::string& text) {
  for (const auto& l : s.lines)
    if (const std::size_t p = l.find(text); p != std::string::npos) return std::stod(l.substr(p + text.size()));
  return -1.0;
}
}  // namespace

TEST(StavelDialogues, PointListsTheIntensityOfPNTINT) {
  Two_Layers();
  bool ok = true;
  const double expected = PNTINT(1, 0, 0.5, ok);
  ASSERT_TRUE(ok);
  Screen_Capture screen;
  std::istringstream in("x y\n1 0 0.5\nno\n");  // an unreadable answer is asked again
  POINT(ok, in);
  EXPECT_TRUE(ok);
  EXPECT_EQ(std::count(screen.lines.begin(), screen.lines.end(), " Enter h, k, l : "), 2);
  EXPECT_TRUE(screen.Has(" Layer scattering factors"));
  EXPECT_TRUE(screen.Has(" Average scattered wavefunctions"));
  EXPECT_TRUE(screen.Has(" f( 2) = ("));
  const double listed = Value_After(screen, "Intensity at   1  0 0.50000     = ");
  EXPECT_NEAR(listed, expected, 1e-6 * std::fabs(expected)) << screen.All();
  EXPECT_TRUE(screen.Has("Another point? (y/n)"));
}

TEST(StavelDialogues, PointRefusalsAndTheEndOfTheInput) {
  Two_Layers();
  struct Case {
    std::string input, text;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"9 9 9\n", " exceeds 180 degree scattering angle!", false},  // then the input ends: no endless prompts
      {"", " Enter h, k, l : ", false},
      {"0 0 1\nyes\n0 0 2\nn\n", "Intensity at   0  0  2.0000     = ", true},
  };
  for (const auto& c : cases) {
    Screen_Capture screen;
    std::istringstream in(c.input);
    bool ok = !c.ok;
    POINT(ok, in);
    EXPECT_EQ(ok, c.ok) << c.input;
    EXPECT_TRUE(screen.Has(c.text)) << c.input << screen.All();
    EXPECT_LT(screen.lines.size(), 60u) << c.input;
  }
  // Electrons: the origin of the 00l rod is refused.
  Eng.radiation_code = Electron;
  Screen_Capture screen;
  std::istringstream in("0 0 0\n");
  bool ok = true;
  POINT(ok, in);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" Cannot integrate across the origin for electron radiation"));
}

TEST(StavelDialogues, IntegralAlongLIsTheSumOfTheIntegratorOverTheSteps) {
  Two_Layers();
  // Neutrons: no polarisation factor, so the pieces add up to the integral over the interval.
  bool ok = true;
  Set_HK_Phases(1, 0);
  Set_HK_Stacking_Factors(1, 0);
  const double whole = GLQ16(1, 0, 0.2, 0.6, ok);
  ASSERT_TRUE(ok);
  {
    Screen_Capture screen;
    std::istringstream in("0\n1 0 0.6 0.6\n1 0 0.2 0.6\n0\n");
    Run_L_Integration(ok, in);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(screen.Has(" Illegal input: l1 equals l0"));
    EXPECT_NEAR(Value_After(screen, "Integrated intensity = "), whole, 1e-4 * std::fabs(whole)) << screen.All();
  }
  {
    // An interval across l = 0 is the two halves, the negative one on the rod (-h, -k).
    Set_HK_Phases(-1, 0);
    Set_HK_Stacking_Factors(-1, 0);
    const double low = AGLQ16(-1, 0, 0.0, 0.3, ok);
    Set_HK_Phases(1, 0);
    Set_HK_Stacking_Factors(1, 0);
    const double high = AGLQ16(1, 0, 0.0, 0.4, ok);
    Screen_Capture screen;
    std::istringstream in("2\n1 0 -0.3 0.4\n");
    Run_L_Integration(ok, in);  // the input ends at the question for another interval
    EXPECT_NEAR(Value_After(screen, "Integrated intensity = "), low + high, 2e-3 * (low + high)) << screen.All();
  }
  {
    Screen_Capture screen;
    std::istringstream in("1\n9 9 0 20\n");
    Run_L_Integration(ok, in);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::count_if(screen.lines.begin(), screen.lines.end(),
                            [](const std::string& l) { return l.find("exceeds 180 degree") != std::string::npos; }),
              2);
  }
}

TEST(StavelDialogues, SharpSpotsAndSuffixedNames) {
  // A close-packed stacking of one layer type: the rod (1, 0) holds the Bragg peak of the perfect
  // stacking at l = 2/3, a little diffuse intensity of the engine's infinite crystal between
  // peaks, and both scale with the square of the scattering length.
  struct Spot_Case {
    double length, d_l;
    bool sharp;
    const char* why;
  };
  const Spot_Case spots[] = {
      {10.3, 0.01, false, "above the threshold at l = 0 already: a broad maximum there"},
      {0.3, 1.0 / 3.0, true, "below it at l = 0 and 1/3, reached on the Bragg peak at 2/3"},
      {0.3, 0.01, false, "reached on the rising flank before the peak"},
      {0.0, 0.01, false, "no scattering: the walk reaches the limiting sphere and finds nothing"},
  };
  for (const Spot_Case& c : spots) {
    Begin_Model(2.5, 2.5, 2.0412, 120.0, Neutron);
    const int ni = Add_Atom_Type("NI", c.length);
    Add_Layer({{ni, 0.0, 0.0, 0.0, 1.0, 0.0}});
    Set_Transition(1, 1, 1.0, 1.0 / 3.0, 2.0 / 3.0, 1.0);
    Eng.th2_max = 100.0 * Eng.deg2rad;
    Eng.d_theta = 0.01 * Eng.deg2rad;
    ASSERT_TRUE(Prepare_Model());
    EXPECT_EQ(Test_Sharp_Spot(1, 0, c.d_l), c.sharp) << c.why;
  }
  struct Name_Case {
    std::string name, suffix, out;
  };
  const std::vector<Name_Case> names = {{"sample.flts", "sym", "sample.sym"},
                                        {"my data.flts", "sym extra", "my data.sym"},
                                        {"my data", "sym", "my.sym"},
                                        {std::string(40, 'a'), "sym", std::string(30, 'a') + ".sym"},
                                        {"short", "sym", "short.sym"}};
  for (const auto& c : names) EXPECT_EQ(Make_Suffixed_Name(c.name, c.suffix), c.out) << c.name;
}
