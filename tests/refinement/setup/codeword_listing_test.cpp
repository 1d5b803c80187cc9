// The codeword listing of a phase in a pattern: the labels and fields of each group of codewords
// for constant wavelength, time of flight and integrated intensities, the domain fractions, the
// strain and size groups, and the clamping of bounded symmetry-mode amplitudes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/phase_pattern_listing.h"

namespace tarnvale::testing {
namespace {

using Lines = std::vector<std::string>;

Lines Lines_Of(const std::string& text) {
  Lines out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The lines from the first that equals `first`, `count` of them (fewer when the text ends).
Lines Block(const Lines& lines, const std::string& first, std::size_t count) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == first) return Lines(lines.begin() + i, lines.begin() + std::min(lines.size(), i + count));
  return {};
}

class Codeword_Listing : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Ph().Contrib[1] = 1;
    Ph().Npr[1] = 5;
    // Slot s carries the codeword 10 s + 1, so that each field names the slot it shows.
    for (int s = 1; s <= 63; ++s) PAR_Code(1, s, 1) = 10.0f * s + 1.0f;
  }
  static PCR_Phase_Type& Ph() { return PCR_Phases[1]; }
  static Lines Listing() {
    Run_Files files;
    Write_Codeword_Listing(1, 1);
    return Lines_Of(files.Text(7));
  }
};

TEST_F(Codeword_Listing, ConstantWavelengthProfile) {
  PCR_Patterns[1].Ratio_Negative = 1;  // U, V, W of lambda(2) of their own
  EXPECT_EQ(Listing(),
            (Lines{"", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1", "", " => Overall scale factor:   11.000",
                   " => ETA (p-Voigt) OR M (Pearson VII):  171.000", " => Overall temperature factor:   21.000",
                   " => Halfwidth U,V,W:   31.000  41.000  51.000", " => X and Y parameters:  151.000 161.000",
                   " => Direct cell parameters:   61.000  71.000  81.000  91.000 101.000 111.000",
                   " => Preferred orientation parameters:  121.000 131.000",
                   " => Asymmetry parameters     :  141.000 351.000 361.000 371.000",
                   " => Strain parameters        :  181.000 191.000 201.000",
                   " => Size   parameters        :  341.000 511.000",
                   " => CU2,CV2,CW2 for lambda(2) : 431.000 441.000 451.000"}));
}

TEST_F(Codeword_Listing, ShapeLinesOfTheSplitAndTripledPseudoVoigt) {
  Ph().Npr[1] = 11;
  const Lines split = Listing();
  EXPECT_EQ(Lines(split.end() - 3, split.end()),
            (Lines{" => Split pV right halfwidth parameters CUr,CVr,CWr:  461.000 471.000 481.000",
                   " => Split pV right CEtaR0 and CXr parameters:  491.000 501.000",
                   " => Left and right CPar (FWHM~Par/TanT): 411.000 421.000"}));
  Ph().Npr[1] = 4;
  EXPECT_EQ(Listing().back(), " => Further shape parameters : 411.000 421.000");
  // No lambda(2) line without its flag.
  for (const std::string& l : Listing()) EXPECT_EQ(l.find("lambda(2)"), std::string::npos) << l;
}

TEST_F(Codeword_Listing, TimeOfFlightProfileWithTheThermalLine) {
  PCR_Patterns[1].Uni = 1;
  Ph().Npr[1] = 10;
  const Lines lines = Listing();
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 3),
            (Lines{"", " ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#  1", ""}));
  EXPECT_EQ(
      Lines(lines.begin() + 3, lines.end()),
      (Lines{" => Codeword - Overall scale factor:  0.110000E+02",
             " => Codeword  - T.O.F. Extinction parameter: 171.0000",
             " => Codeword  - Overall temperature factor:     21.00000",
             " => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0:     31.00000    41.00000    51.00000",
             " => Codewords - T.O.F. <Unused> Xt,Yt parameters:     151.0000    161.0000",
             " => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  :    341.00000   511.00000",
             " => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0:    461.00000   471.00000   481.00000",
             " => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz):    491.00000   501.00000",
             " => Codewords - Direct cell parameters:   61.0000  71.0000  81.0000  91.0000 101.0000 111.0000",
             " => Codewords - Preferred orientation parameters: 121.0000131.0000",
             " => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa:    141.00000   "
             "351.00000   361.00000   371.00000",
             " => Codewords - Strain parameters s2,s1,s0:    181.00000   191.00000   201.00000", "",
             " => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (epithermal-thermal cross-over form)"
             "  601.0000  611.0000  621.0000  631.0000"}));
}

// Integrated intensities list the scale factors six to a line, the second line once there are
// more than six whatever their count; the scale factors 6 to 8 are the slots 12, 20 and 21.
TEST_F(Codeword_Listing, IntegratedIntensitiesScaleFactorsAndExtinction) {
  Ph().Irf[1] = 4;
  const std::string first = " => Scale factors ( 1: 6):   11.000  21.000  31.000  41.000  51.000 121.000";
  const std::string second = " => Scale factors ( 7:12):  201.000 211.000 221.000 231.000 241.000 251.000";
  const std::string extinction = " => Extinction parameters:  131.000 141.000 151.000 161.000 171.000 181.000 191.000";
  Ph().Num_ScaleFact[1] = 6;
  EXPECT_EQ(Listing(), (Lines{"", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "", first, "",
                              extinction}));
  Ph().Num_ScaleFact[1] = 8;
  EXPECT_EQ(Listing(), (Lines{"", " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1", "", first, "",
                              second, "", extinction}));
  // Cry 4 lists a profile phase in the same form.
  Ph().Irf[1] = 0;
  PCR.Cry = 4;
  EXPECT_EQ(Listing()[1], " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1");
}

// D domains have D - 1 fractions, domain fraction j in the slot of scale factor j + 1.
TEST_F(Codeword_Listing, DomainFractions) {
  Ph().Irf[1] = 4;
  Ph().N_Domains = 1;
  EXPECT_EQ(Listing(), (Lines{"", " ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:", "",
                              " => Scale factor :   11.000", "", " => Domain Fractions ( 1: 5): ", "",
                              " => Extinction parameters:  131.000 141.000 151.000 161.000 171.000 181.000 191.000"}));
  Ph().N_Domains = 3;
  EXPECT_EQ(Listing()[5], " => Domain Fractions ( 1: 5):   21.000  31.000");
  Ph().N_Domains = 8;
  EXPECT_EQ(Block(Listing(), " => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000 121.000 201.000", 2),
            (Lines{" => Domain Fractions ( 1: 6):   21.000  31.000  41.000  51.000 121.000 201.000",
                   "                     ( 7:12):  211.000"}));
}

TEST_F(Codeword_Listing, BoundedSymmetryModeAmplitudesAreClamped) {
  Ph().Jbt = -6;
  Ph().Furth = 4;
  Ph().N_Amplitudes = 3;
  Ph().N_Mag_Amplitudes = 1;
  Ph().Max_Amplitude_Given = true;
  Ph().Max_Amplitude = 1.0f;
  const float amplitudes[] = {2.5f, -3.0f, 0.5f, -7.0f};
  for (int i = 0; i < 4; ++i) PAR(1, 98 + i, 1) = amplitudes[i];
  const Lines lines = Listing();
  EXPECT_EQ(Block(lines, " => Amplitudes of symmetry modes limited to interval: ( -1.0000  1.0000 )", 2),
            (Lines{" => Amplitudes of symmetry modes limited to interval: ( -1.0000  1.0000 )",
                   " => Amplitudes of magnetic symmetry modes not constrained "}));
  EXPECT_FLOAT_EQ(PAR(1, 98, 1), 1.0f);
  EXPECT_FLOAT_EQ(PAR(1, 99, 1), -1.0f);
  EXPECT_FLOAT_EQ(PAR(1, 100, 1), 0.5f);
  EXPECT_FLOAT_EQ(PAR(1, 101, 1), -7.0f);  // the magnetic amplitude has no bound
  // The magnetic bound acts on the magnetic amplitudes only.
  Ph().Max_Amplitude_Given = false;
  Ph().Max_Mag_Amplitude_Given = true;
  Ph().Max_Mag_Amplitude = 2.0f;
  PAR(1, 98, 1) = 2.5f;
  EXPECT_EQ(Block(Listing(), " => Amplitudes of symmetry modes not constrained ", 2),
            (Lines{" => Amplitudes of symmetry modes not constrained ",
                   " => Amplitudes of magnetic symmetry modes limited to interval: ( -2.0000  2.0000 )"}));
  EXPECT_FLOAT_EQ(PAR(1, 98, 1), 2.5f);
  EXPECT_FLOAT_EQ(PAR(1, 101, 1), -2.0f);
}

TEST_F(Codeword_Listing, StrainAndSizeGroupsByStrAndStrainModel) {
  for (int s = 18; s <= 56; ++s) PAR(1, s, 1) = 0.5f;
  // Str 0 with Strain-Model 10: the additional strain parameters (slots 21 to 25).
  Ph().Str = 0;
  Ph().Strain_Model = 10;
  EXPECT_EQ(Block(Listing(), " => Additional strain parameters and codes: ", 3),
            (Lines{" => Additional strain parameters and codes: ",
                   "   0.50000E+00   0.50000E+00   0.50000E+00   0.50000E+00   0.50000E+00",
                   "   0.21100E+03   0.22100E+03   0.23100E+03   0.24100E+03   0.25100E+03"}));
  // Str 1 with Strain-Model 10: the S_HKL table of -31m instead, and no strain codewords in the
  // profile lines; Npr 7 lists the Lorentzian strain too.
  Ph().Str = 1;
  Ph().Npr[1] = 7;
  const Lines table = Listing();
  EXPECT_TRUE(Block(table, " => Additional strain parameters and codes: ", 1).empty());
  EXPECT_EQ(Block(table, " => Strain parameters        :    0.000   0.000   0.000", 1).size(), 1u);
  const std::size_t at = table.size() - 8;
  EXPECT_EQ(Lines(table.begin() + static_cast<std::ptrdiff_t>(at), table.end()),
            (Lines{"", "", " => Generalized S_HKL Strain parameters and codes for Laue Class  -31m",
                   "        S_400         S_004         S_112", "      0.500000      0.500000      0.500000",
                   "    181.000000    191.000000    201.000000", " =>  Lorentzian strain coeff.+ code ",
                   "      0.500000    331.000000"}));
  // Str 1 with Strain-Model 0: slots 18 to 27 as the general strain parameters.
  Ph().Strain_Model = 0;
  EXPECT_EQ(Block(Listing(), " => Generalized Strain parameters and codes", 7),
            (Lines{" => Generalized Strain parameters and codes", "", "",
                   "  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00",
                   "    181.000000    191.000000    201.000000    211.000000    221.000000",
                   "  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00",
                   "    231.000000    241.000000    251.000000    261.000000    271.000000"}));
  // Str 2: the generalized size parameters (slots 51 to 56), no strain group.
  Ph().Str = 2;
  const Lines size = Listing();
  EXPECT_TRUE(Block(size, " => Generalized Strain parameters and codes", 1).empty());
  EXPECT_EQ(Block(size, " => Generalized Size parameters and codes", 5),
            (Lines{" => Generalized Size parameters and codes", "", "",
                   "  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00  0.500000E+00",
                   "    511.000000    521.000000    531.000000    541.000000    551.000000    561.000000"}));
}

TEST_F(Codeword_Listing, APhaseOutsideThePatternListsNothing) {
  Ph().Contrib[1] = 0;
  Ph().Jbt = 6;
  Ph().Furth = 1;
  Ph().N_Amplitudes = 1;
  Ph().Max_Amplitude_Given = true;
  Ph().Max_Amplitude = 1.0f;
  PAR(1, 98, 1) = 2.5f;
  EXPECT_TRUE(Listing().empty());
  EXPECT_FLOAT_EQ(PAR(1, 98, 1), 2.5f);
}

}  // namespace
}  // namespace tarnvale::testing
