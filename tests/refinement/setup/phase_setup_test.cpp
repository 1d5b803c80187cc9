// Anode indices, calculation modes, the chemical content of a phase's cell and the phase header's
// account of a multi-axial preferred orientation.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "setup/calculation_modes.h"
#include "setup/phase_content.h"
#include "setup/prepare_refinement.h"
#include "setup_fixture.h"
#include "system/units.h"

namespace tarnvale {
namespace {

// Unit 7 on a file of the test's own; Text() closes it and returns what was written.
class Listing {
 public:
  Listing() : path_(quellix::testing_support::Unique_Temp_Path("setup_listing")) {
    quellix::system::Open_Unit(7, path_, {quellix::system::File_Status::Replace});
  }
  ~Listing() { quellix::system::Close_Unit(7, true); }
  std::string Text() {
    quellix::system::Close_Unit(7);
    std::ifstream in(path_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

TEST(AnodeIndex, FromTheFirstWavelength) {
  struct Case {
    float lambda;
    int anode;
  };
  for (const Case& c :
       {Case{1.5406f, 3}, Case{0.5594f, 5}, Case{0.3f, 5}, Case{2.2897f, 1}, Case{1.936f, 2}, Case{0.7093f, 4}})
    EXPECT_EQ(Anode_From_Wavelength(c.lambda), c.anode) << c.lambda;
  testing::Make_Small_Run(3);
  const int jobs[] = {0, 1, -4, 2};
  for (int p = 1; p <= 3; ++p) {
    PCR_Patterns[p].Job = jobs[p];
    PCR_Patterns[p].Lambda1 = 1.5406f;
  }
  Set_Anode_Index();
  EXPECT_EQ(Setup_State.Setup_Patterns[1].Anode, 0);  // neutrons get no anode
  EXPECT_EQ(Setup_State.Setup_Patterns[2].Anode, 3);
  EXPECT_EQ(Setup_State.Setup_Patterns[3].Anode, 3);
}

class ModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::Make_Small_Run(2);
    PCR.Nph = 2;
    PCR.Opt = true;
    for (int k = 1; k <= 2; ++k) {
      PCR_Phase_Type& ph = PCR_Phases[k];
      ph.Jbt = 0;
      ph.Str = ph.Size_Model = ph.Strain_Model = 0;
      for (int p = 1; p <= 2; ++p) {
        ph.Contrib[p] = 1;
        ph.Npr[p] = 7;
        ph.Jtyp[p] = 0;
      }
    }
    PCR_Patterns[1].Uni = PCR_Patterns[2].Uni = 0;
  }
};

TEST_F(ModeTest, ModesFollowTheContributingPhases) {
  Listing out;
  // Pattern 2: phase 1 takes no part; phase 2 is a plain neutron phase.
  PCR_Phases[1].Contrib[2] = 0;
  PCR_Phases[1].Jtyp[2] = 0;
  PCR_Phases[2].Jtyp[2] = 1;
  PCR_Phases[2].Npr[2] = 5;
  Set_Calculation_Modes();
  EXPECT_EQ(Setup_State.Setup_Patterns[1].Calc_Mode, 15);  // PV_XRAYS: both plain X-ray phases with profile 7
  EXPECT_EQ(Setup_State.Setup_Patterns[2].Calc_Mode, 1);   // CM_NEUTRONS_N
  const std::string text = out.Text();
  EXPECT_NE(text.find(" => Optimizations for routine tasks applied:"), std::string::npos);
  EXPECT_NE(text.find(" => Calculation mode for patter#:   1  PV_XRAYS"), std::string::npos);
  EXPECT_NE(text.find(" => Calculation mode for patter#:   2  CM_NEUTRONS_N"), std::string::npos);
}

TEST_F(ModeTest, MixedOrBroadenedPhasesTakeTheGeneralKind) {
  PCR_Phases[2].Jtyp[1] = 1;  // a neutron phase beside an X-ray one
  PCR_Phases[1].Str = 1;      // a broadened phase is not plain
  PCR_Phases[2].Npr[2] = 6;
  Set_Calculation_Modes();
  EXPECT_EQ(Setup_State.Setup_Patterns[1].Calc_Mode, 10);
  EXPECT_EQ(Setup_State.Setup_Patterns[2].Calc_Mode, 0);
  PCR.Opt = false;
  Listing out;
  Set_Calculation_Modes();
  EXPECT_EQ(Setup_State.Setup_Patterns[1].Calc_Mode, 0);
  EXPECT_NE(out.Text().find(" => No optimization for routine tasks"), std::string::npos);
}

// A time-of-flight pattern whose phases all use profile 7 has its own routine pair: no
// optimised mode is chosen for it.
TEST_F(ModeTest, TimeOfFlightPatternsKeepTheGeneralMode) {
  PCR_Patterns[2].Uni = 1;
  Set_Calculation_Modes();
  EXPECT_EQ(Setup_State.Setup_Patterns[1].Calc_Mode, 15);
  EXPECT_EQ(Setup_State.Setup_Patterns[2].Calc_Mode, 0);
}

class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::Make_Small_Run();
    testing::Set_Phase_Symmetry(1, "F m -3 m", 5.64f, 5.64f, 5.64f, 90, 90, 90);
  }
  static void Atom(int i, const char* label, const char* species, float x, float y, float z, float occ) {
    PCR_Atom_Type& a = PCR_Atoms[i];
    a = PCR_Atom_Type{};
    a.Atom = label;
    a.Typ = species;
    a.Atom_Par[1] = x;
    a.Atom_Par[2] = y;
    a.Atom_Par[3] = z;
    a.Atom_Par[5] = occ;
  }
};

TEST_F(ContentTest, RockSaltCellContentAtzAndDensity) {
  PCR_Phases[1].Nat = 2;
  Atom(1, "Na", "NA+1", 0, 0, 0, 4.0f / 192.0f);
  Atom(2, "Cl", "CL-1", 0.5f, 0.5f, 0.5f, 4.0f / 192.0f);
  Listing out;
  float s = 0, atz = 0;
  Calc_Cell_Content(1, s, atz);
  EXPECT_EQ(Setup_State.Site_Multiplicity[1], 4);
  EXPECT_NEAR(Setup_State.Site_Occupation[2], 1.0f, 1e-5f);
  EXPECT_NEAR(Setup_State.First_Site_Factor[1], 1.0f, 1e-5f);
  EXPECT_NEAR(s, 4 * (22.98977f + 35.453f), 0.05f);
  EXPECT_NEAR(atz, s, 1e-3f);
  EXPECT_NEAR(Phase_Density(s, PCR_Phases[1].Phase_Cell.Volume), 2.164f, 0.002f);
  const std::string text = out.Text();
  EXPECT_NE(text.find("      -> Atom: NA+1,  Chemical element: NA  Atomic Mass:    22.9898"), std::string::npos)
      << text;
}

TEST_F(ContentTest, SharedFirstSiteAndEmptyFirstSite) {
  // Two atoms sharing the first site half and half: f = 1, both counted against the full site.
  PCR_Phases[1].Nat = 2;
  Atom(1, "Fe1", "FE", 0.25f, 0.25f, 0.25f, 0.5f * 8.0f / 192.0f);
  Atom(2, "Co1", "CO", 0.25f, 0.25f, 0.25f, 0.5f * 8.0f / 192.0f);
  float s = 0, atz = 0;
  Calc_Cell_Content(1, s, atz, false);
  EXPECT_NEAR(Setup_State.First_Site_Factor[1], 1.0f, 1e-5f);
  EXPECT_NEAR(Setup_State.Site_Occupation[1], 0.5f, 1e-5f);
  EXPECT_NEAR(s, 8 * 0.5f * (55.847f + 58.9332f), 0.1f);
  // An empty first site keeps the occupations as given instead of dividing by zero.
  Atom(1, "Fe1", "FE", 0.25f, 0.25f, 0.25f, 0.0f);
  Atom(2, "O1", "O", 0.0f, 0.0f, 0.0f, 4.0f / 192.0f);
  Calc_Cell_Content(1, s, atz, false);
  EXPECT_FLOAT_EQ(Setup_State.First_Site_Factor[1], 1.0f);
  EXPECT_NEAR(Setup_State.Site_Occupation[2], 1.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(atz));
  // So does a first site holding less than a millionth of a site: divided by it, the others left
  // the numbers (a content of Infinity, an ATZ of NaN).
  Atom(1, "Fe1", "FE", 0.25f, 0.25f, 0.25f, 1.0e-40f);
  Calc_Cell_Content(1, s, atz, false);
  EXPECT_FLOAT_EQ(Setup_State.First_Site_Factor[1], 1.0f);
  EXPECT_NEAR(Setup_State.Site_Occupation[2], 1.0f, 1e-5f);
  EXPECT_TRUE(std::isfinite(s));
  EXPECT_TRUE(std::isfinite(atz));
}

// The phase header of a pattern with the multi-axial March-Dollase-Wright model lists its
// directions with their ratios, fractions and codes; a pattern of one direction lists none.
TEST(PhaseHeader, MultiAxialPreferredOrientationListsEveryDirectionWithItsCodes) {
  testing::Make_Small_Run(2);
  testing::Set_Phase_Symmetry(1, "P m -3 m", 4, 4, 4, 90, 90, 90);
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Phase_Name = "Textured";
  for (int p = 1; p <= 2; ++p) {
    ph.Contrib[p] = 1;
    ph.Jtyp[p] = PCR_Patterns[p].Job;
  }
  PCR_Patterns[1].Nor = 3;
  PCR_Patterns[2].Nor = 1;
  ph.naxes[1] = 2;
  ph.N_Int_steps[1] = 12;
  ph.Pref_hkl(1, 1)[3] = 1.0f;  // [001] and [110]
  ph.Pref_hkl(2, 1)[1] = 1.0f;
  ph.Pref_hkl(2, 1)[2] = 1.0f;
  PAR(1, 85, 1) = 0.85f;  // ratio and fraction of the first direction, then of the second
  PAR(1, 86, 1) = 0.6f;
  PAR(1, 87, 1) = 1.2f;
  PAR(1, 88, 1) = 0.4f;
  PAR_Code(1, 85, 1) = 41.0f;
  PAR_Code(1, 86, 1) = 51.0f;
  Listing out;
  Write_Phase_Header(1);
  const std::string text = out.Text();
  EXPECT_NE(text.find(" => Preferred orientation vector:   0.0000  0.0000  1.0000\n"
                      " =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)\n"
                      "     2    12\n"
                      "!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)\n"
                      "  0.00  0.00  1.00      0.8500   41.000      0.6000   51.000\n"
                      "  1.00  1.00  0.00      1.2000    0.000      0.4000    0.000\n"
                      " =>-------> Pattern#  2\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("multi-axial", text.find("Pattern#  2")), std::string::npos) << text;
}

}  // namespace
}  // namespace tarnvale
