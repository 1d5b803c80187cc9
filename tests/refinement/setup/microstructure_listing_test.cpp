// The size and strain model listings of a phase.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_phase_model.h"
#include "setup/microstructure_listing.h"

namespace tarnvale::testing {
namespace {

// Sets a phase's size and strain model numbers, has List_Size_Strain_Models write its listing, and
// compares that text line by line. The fixture's Listing sets the three selectors on the phase,
// opens the output files, runs the routine and returns the text of file 7 cut up by Lines_Of.
// Vectors, coefficients and codes must be in place before Listing is called, because the text is
// written inside that call. They live in global tables, so a value set once serves the later
// listings of the same test.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // getline drops the newline and yields nothing after a final one, so an expected "" stands for a
  // blank line that was really written.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Microstructure_Test : public ::testing::Test {
 protected:
  void SetUp() override { Make_Small_Run(1, 20, 50, 20); }
  static PCR_Phase_Type& Ph() { return PCR_Phases[1]; }
  static std::vector<std::string> Listing(int str, int size, int strain) {
    // All three selectors are assigned on each call, so no choice from an earlier listing carries
    // over.
    Ph().Str = str;
    Ph().Size_Model = size;
    Ph().Strain_Model = strain;
    Run_Files files;
    List_Size_Strain_Models(1, 1);
    return Lines_Of(files.Text(7));
  }
};

TEST_F(Microstructure_Test, WhatEachSelectionLists) {
  // The listing prints elements 1 to 3 as the axis, here 0 0 1; element 0 is only padding for
  // counting from one.
  Ph().Axial_Vector = {0, 0.0f, 0.0f, 1.0f, 0};
  // Str 2, 3 and 4 list nothing, even though both model numbers are set.
  EXPECT_TRUE(Listing(2, 1, 7).empty());
  EXPECT_TRUE(Listing(3, 1, 7).empty());
  EXPECT_TRUE(Listing(4, 1, 7).empty());
  // Str 1: the size lines only.
  EXPECT_EQ(Listing(1, 4, 5), (std::vector<std::string>{" => The  4th model for size is used", "",
                                                        " => Only H00 reflections are broadened by size"}));
  // A number without a description gives just the model line and a blank line.
  EXPECT_EQ(Listing(0, 30, 0), (std::vector<std::string>{" => The 30th model for size is used", ""}));
  // A model number of three characters overflows its field.
  EXPECT_EQ(Listing(0, -12, 0), (std::vector<std::string>{" => The **th model for size is used", ""}));
  // The stars replace only the printed number; the description is still chosen by the real value,
  // -14.
  EXPECT_EQ(
      Listing(0, -14, 0),
      (std::vector<std::string>{" => The **th model for size is used", "",
                                " => Only (HKL) of the same parity are free from broadening effects (Cu3Au-Antiphase "
                                "Domains) "}));
  // Size model 0 leaves out the whole size part, so the strain line comes first.
  EXPECT_EQ(
      Listing(0, 0, 7),
      (std::vector<std::string>{
          " => The  7th model for strain is used", "", " => Uniaxial strain along a direction [S1,S2,S3] ",
          "    Gaussian FWHM= P.E.cos(Phi)", "    where E is the refined parameter and Phi=[hkl]^[S1,S2,S3]",
          "    P = 180/pi*sqrt(8 Ln2) 1.E-03 tan(theta)", "", " => Microstrain axis:   0.0000  0.0000  1.0000", ""}));
}

TEST_F(Microstructure_Test, PlateletAndSelectiveConditions) {
  Ph().Platelet_Vector = {0, 1.0f, 1.0f, 0.0f, 0};
  const std::vector<std::string> platelet = Listing(0, -1, 0);
  // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
  // listing.
  ASSERT_EQ(platelet.size(), 7u);
  EXPECT_EQ(platelet[2], " => Needle-like size effect: Lorentzian FWHM");
  EXPECT_EQ(platelet[5], " => Platelet(1) or Needle(-1) axis:   1.0000  1.0000  0.0000");
  // One row per condition: the factors of H, K and L, then the factor of n and the +/- term. Row 2
  // prints as 0 H + 0 K + 1 L = 3 n +/- 1.
  const float n[2][5] = {{1, 0, 1, 2, 0}, {0, 0, 1, 3, 1}};
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 5; ++j) Ph().SelSize_Coeff(j, i) = n[i - 1][j - 1];
    Ph().Hkl_Cond(1, i) = i;
    // The parameter of condition i sits in slot 50 + i. Condition 2 gets 0.5 * 2 = 1.0 and the
    // code 10 * 2 + 1 = 21, as the last line shows.
    PAR(1, 50 + i, 1) = 0.5f * i;
    PAR_Code(1, 50 + i, 1) = 10.0f * i + 1;
  }
  const std::vector<std::string> selective = Listing(1, -2, 0);
  // Model line and blank, eight lines of description (2 to 9, the last one blank), then the
  // heading and one line for each of the two conditions.
  ASSERT_EQ(selective.size(), 2u + 8u + 3u);
  EXPECT_EQ(selective[2], " =>  Broadening of Bragg reflections according to the expressions: ");
  EXPECT_EQ(selective[9], "");
  EXPECT_EQ(selective[10], " => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
  EXPECT_EQ(selective[12],
            "     0.00 H +   0.00 K +   1.00 L =   3.00 n +/-   1.00 ;    Size-param:     1.00000  Code:     21.000  "
            "Additional condition:  2  0  0");
}

TEST_F(Microstructure_Test, SizeHarmonicCoefficients) {
  // Each slot holds a value that tells its position: slot 51 gives 0.01 and code 11, slot 59 gives
  // 0.09 and code 91. A coefficient printed under the wrong label would show.
  for (int j = 51; j <= 59; ++j) {
    PAR(1, j, 1) = 0.01f * static_cast<float>(j - 50);
    PAR_Code(1, j, 1) = static_cast<float>(j - 50) * 10.0f + 1.0f;
  }
  // -15: the model line, no description, the coefficients of model 15 in two groups.
  const std::vector<std::string> monoclinic = Listing(0, -15, 0);
  EXPECT_EQ(
      monoclinic,
      (std::vector<std::string>{
          " => The **th model for size is used", "", " => Coefficients of Spherical Harmonics for anisotropic size ",
          "    broadening for a monoclinic lattice (b-unique)",
          "    Y00        Y20         Y22+       Y22-        Y40       Y42+",
          "   0.010000   0.020000   0.030000   0.040000   0.050000   0.060000",
          "    11.0000    21.0000    31.0000    41.0000    51.0000    61.0000", "    Y42-       Y44+        Y44-",
          "   0.070000   0.080000   0.090000", "    71.0000    81.0000    91.0000"}));
  const std::vector<std::string> cubic = Listing(0, 17, 0);
  // The five coefficient lines are heading, lattice, labels, values and codes, so the values are
  // at index 11.
  ASSERT_EQ(cubic.size(), 2u + 6u + 5u);
  EXPECT_EQ(cubic[2], " => Cubic Anisotropic Broadening using Cubic Harmonics up");
  EXPECT_EQ(cubic[8], " => Coefficients of Cubic Harmonics for anisotropic size ");
  EXPECT_EQ(cubic[11], "   0.010000   0.020000   0.030000   0.040000   0.050000");
  const std::vector<std::string> trigonal = Listing(0, 16, 0);
  ASSERT_EQ(trigonal.size(), 11u);
  EXPECT_EQ(trigonal[8], "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+");
  // Seven values of 11 characters each stay on one line: 7 * 11 = 77.
  EXPECT_EQ(trigonal[9].size(), 77u);
  const std::vector<std::string> tetragonal = Listing(0, 21, 0);
  EXPECT_EQ(tetragonal.back(), "    71.0000    81.0000");
  // The eight coefficients split as six and two. The last three lines are the labels, values and
  // codes of the second group.
  EXPECT_EQ(tetragonal[tetragonal.size() - 3], "    Y64+       Y64-");
}

TEST_F(Microstructure_Test, StrainModelTexts) {
  for (int m = 1; m <= 11; ++m) {
    SCOPED_TRACE(m);
    const std::vector<std::string> out = Listing(0, 0, m);
    ASSERT_GE(out.size(), 5u);
    EXPECT_EQ(out[0],
              std::string(" => The ") + (m < 10 ? " " : "") + std::to_string(m) + "th model for strain is used");
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(out[2].rfind(" => ", 0), 0u);
    EXPECT_EQ(out.back(), "");
  }
  // Model 12 has no description: its line and a blank are all.
  EXPECT_EQ(Listing(0, 0, 12), (std::vector<std::string>{" => The 12th model for strain is used", ""}));
  EXPECT_EQ(Listing(1, 0, 7), std::vector<std::string>{});
  EXPECT_EQ(Listing(0, 0, 10)[10], " FW^2= Var(SQ)(P/SQ)^2 {P=180/pi*sqrt(8Ln2) 1.E-03 tan(theta)}");
}

}  // namespace
}  // namespace tarnvale::testing
