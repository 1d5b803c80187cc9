// The banners that name a phase's refinement model, in the listing and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_phase_model.h"
#include "setup/model_banners.h"

namespace tarnvale::testing {
namespace {

// Sets the model selectors of phase 1, runs the banner routines and searches what they wrote to
// file 7, the listing, and file 8, the summary. The selectors are fields of a global phase, so a
// test with several cases assigns the ones it varies before each call. Each call gets its own
// Run_Files, and the text is read while that object is alive. Most checks look for whole lines and
// say nothing of their order; one test compares positions to cover that.
class Banner_Test : public ::testing::Test {
 protected:
  void SetUp() override { Make_Small_Run(1, 20, 50, 20); }
  static PCR_Phase_Type& Ph() { return PCR_Phases[1]; }
};

TEST_F(Banner_Test, ModelBanners) {
  struct Case {
    int jbt, hel, layer;
    // These lists need not be complete: other lines in the output do not fail a case.
    std::vector<std::string> listing, summary;  // lines each must hold
    std::vector<std::string> absent;            // lines the listing must not hold
  };
  // In the first case the absent line is the beginning of the expected one, so the test passes
  // only if Has_Line compares whole lines. The case with Jbt 4 and Layer_Axis 3 shows that the
  // layer banner and the model banner can both appear.
  const std::vector<Case> cases = {
      {-1,
       0,
       0,
       {" => Magnetic Structure Refinement (Spherical)"},
       {" => Magnetic Structure Refinement (Spherical) for phase: 1"},
       {" => Magnetic Structure Refinement"}},
      {1,
       1,
       0,
       {" => Magnetic Structure Refinement", "    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )"},
       {" => Magnetic Structure Refinement for phase: 1",
        " => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0 1"},
       {}},
      {-10,
       0,
       0,
       {" => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"},
       {" => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement for phase: 1"},
       {}},
      {15,
       0,
       0,
       {" => Modulated structure description", " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement"},
       {},
       {}},
      {6,
       0,
       0,
       {" => Structural model: Refinement in terms of amplitudes of symmetry modes"},
       {" => Structural model: Refinement in terms of amplitudes of symmetry modes for phase: 1"},
       {}},
      {-6,
       0,
       0,
       {" => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes"},
       {" => Structural & Magnetic model: Refinement in terms of amplitudes of structural/magnetic symmetry modes for phase: 1"},
       {}},
      {4,
       0,
       3,
       {" => Layered structure along c: z-coordinates in Angstroms trasformed to fractional ",
        " => Structural model: Rigid-Body refinement", " ==>  Rigid Body constraints for phase  1",
        "                 See Tarnvale Manual for more informations"},
       {" => Layered structure along c: z-coordinates in Angstroms trasformed to fractional for phase: 1",
        " => Rigid-Body refinement for phase: 1"},
       {}},
      {0, 0, 0, {}, {}, {" => Magnetic Structure Refinement"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jbt);
    Ph().Jbt = c.jbt;
    Ph().Hel = c.hel;
    // Without this assignment the layer axis 3 of the Jbt 4 case would still be set for the Jbt 0
    // case, which expects an empty listing.
    Ph().Layer_Axis = c.layer;
    Run_Files files;
    Write_Model_Banners(1, 1);
    const std::string out = files.Text(7), sum = files.Text(8);
    for (const std::string& l : c.listing) EXPECT_TRUE(Has_Line(out, l)) << l << "\n" << out;
    for (const std::string& l : c.summary) EXPECT_TRUE(Has_Line(sum, l)) << l << "\n" << sum;
    for (const std::string& l : c.absent) EXPECT_FALSE(Has_Line(out, l)) << l;
    if (c.jbt == 0) {
      // Stronger than the absent list: with all three selectors at zero not one character may be
      // written.
      EXPECT_EQ(out, "");
    }
  }
}

// The time-reversal banner follows the reader's flag, for any model.
TEST_F(Banner_Test, TimeReversalBanner) {
  const std::string banner = " => Time reversal operations used to describe magnetic symmetry";
  // The second pass clears the flag on the same phase and model, so the banner has to follow the
  // flag and not Jbt.
  for (const bool given : {true, false}) {
    Ph().Jbt = 10;
    Ph().Magnetic.Time_Reversal_Given = given;
    Run_Files files;
    Write_Model_Banners(1, 1);
    const std::string out = files.Text(7);
    EXPECT_EQ(Has_Line(out, banner), given) << out;
    // This banner belongs to the listing alone; the summary must not mention it.
    EXPECT_EQ(files.Text(8).find("Time reversal"), std::string::npos);
  }
}

// Multi-helical lines come before the conical ones.
TEST_F(Banner_Test, HelixAndConicalOrder) {
  Ph().Jbt = 5;
  // Jbt 5 brings the conical text and Hel 2 adds the helical one, so both are there to be
  // compared.
  Ph().Hel = 2;
  Run_Files files;
  Write_Model_Banners(1, 1);
  const std::string out = files.Text(7);
  const std::size_t helix = out.find(" => Multi Helical structure described in real space");
  const std::size_t cone = out.find(" => Magnetic model: conical spiral");
  // npos is the largest size_t, so a missing conical banner would pass the comparison below unless
  // both finds are checked first.
  ASSERT_NE(helix, std::string::npos);
  ASSERT_NE(cone, std::string::npos);
  EXPECT_LT(helix, cone);
  EXPECT_TRUE(Has_Line(out, " ==> Comments on Magnetic Refinement of phase:  1"));
  EXPECT_TRUE(Has_Line(out, "   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"));
  EXPECT_TRUE(Has_Line(files.Text(8), " => Magnetic model: conical spiral for phase: 1"));
}

TEST_F(Banner_Test, PhaseNotes) {
  struct Case {
    int more, jvi;
    const char* line;  // empty: no note
  };
  // A note needs More set and a Jvi that selects one. The last two rows take away one condition
  // each: Jvi 0 with More 1, and More 0 with Jvi 2.
  for (const Case& c : std::vector<Case>{{1, 2, " => STRUPLO File (*.sch) is output for phase: 1"},
                                         {1, 1, " => Schakal File (*.sch) is output for phase: 1"},
                                         {1, -12, " => Clusters of overlapped reflections is output for phase: 1"},
                                         {1, 0, ""},
                                         {0, 2, ""}}) {
    Ph().More = c.more;
    Ph().Jvi = c.jvi;
    Run_Files files;
    Write_Phase_File_Note(1);
    const std::string out = files.Text(7), sum = files.Text(8);
    // The first character of an empty line is the terminating null, so such a case expects no
    // output, not even a newline.
    EXPECT_EQ(out, *c.line ? std::string(c.line) + "\n" : "");
    EXPECT_EQ(sum, out);
  }
  // Starts at 1 so that the reset to 0, which the routine does besides writing its note, can be
  // seen.
  Ph().Str = 1;
  // With -4 here the second line, on partial structure factors, is expected as well.
  Ph().Irf[1] = -4;
  Run_Files files;
  Write_Integrated_Observations_Note(1, 1);
  EXPECT_EQ(Ph().Str, 0);
  // Compares the complete text, so an extra or reordered line fails too.
  EXPECT_EQ(files.Text(7),
            " => Integrated intensities or Flipping Ratios as observations for phase: 1\n"
            "    Partial Structure Factors, Fp = A + iB, read from file\n");
}

}  // namespace
}  // namespace tarnvale::testing
