// The instrument account of a pattern in the listing and the summary: the pattern block with
// its global parameters and instrument constants, the wavelength block, the low-angle line, the
// Laue and single-crystal sets and the scattering data supplied per pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "base/parameter_slots.h"
#include "base/setup_state.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "scattering/xray_form_table.h"
#include "setup/instrument_listing.h"

namespace tarnvale::testing {
namespace {

// Runs the listing writers on a small run and compares what they write, line by line, with the
// text expected. A test fills fields of the global pattern, Written_By opens the run's files,
// calls the writer and hands back units 7 (listing) and 8 (summary) as vectors of lines. Because
// the pattern outlives a call, a table of cases either rebuilds the run between cases or sets
// again the fields that differ. Some writers also change the pattern, for example its wavelengths
// or scattering coefficients, and those values are checked after the call.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Both outputs of one step, split into lines. A unit to which the step wrote nothing gives an
// empty vector, not a vector with one empty line.
struct Written {
  std::vector<std::string> listing, summary;
};

// The files must exist before the step runs, since the writers take no stream and write to units 7
// and 8. Their text is read back while files is still in scope.
Written Written_By(const std::function<void()>& step) {
  Run_Files files;
  step();
  return {Lines_Of(files.Text(7)), Lines_Of(files.Text(8))};
}

class Instrument_Listing_Test : public ::testing::Test {
 protected:
  // The framework calls this before a test, and the tests with tables call it again by hand
  // between cases. It therefore has to restore the starting state through Make_Small_Run and not
  // just add to what is there.
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Pat().Nba = 2;  // a background with no lines of its own in the block
    Pat().Lambda1 = 1.54056f;
    Pat().Lambda2 = 1.54439f;
  }
  static PCR_Pattern_Type& Pat() { return PCR_Patterns[1]; }
  // Value and refinement code sit in two parallel arrays under the same slot, and the listing
  // prints them side by side.
  static void Glb(int slot, float value, float code) {
    Pat().GLB[slot] = value;
    Pat().GLB_Code[slot] = code;
  }
};

// These lines go to the listing alone: the summaries expected below start without them. The
// pattern number is part of the text, so the constant fits calls for pattern 1.
const std::vector<std::string> Block_Head = {
    "",
    " =>--------------------------->",
    " =>------->  PATTERN number:  1",
    " =>--------------------------->",
    " => Global parameters and codes ==>",
};

TEST_F(Instrument_Listing_Test, PatternBlockByUnitAndGeometry) {
  struct Case {
    std::string what;
    std::function<void()> set;
    std::vector<std::string> listing, summary;
    // The wavelengths expected after the call, because listing a refined wavelength also replaces
    // the pattern's own.
    float lambda1, lambda2;
  };
  const std::vector<Case> cases = {
      {"two-theta with the wavelength and the micro-absorption refined",
       [] {
         Glb(glb::Zero, -0.0456f, 11);
         // The refined wavelength is stored in both places: SetUp gave 1.54056 and 1.54439, and
         // after the call Lambda1 and Lambda2 are both 1.5406.
         Glb(glb::Lambda, 1.5406f, 21);
         Pat().MORE = 1;
         Glb(glb::P0_mabs, 0.5f, 31);
         Glb(glb::Cp_mabs, 0.25f, 0);
         Glb(glb::Tau_mabs, 1.5f, 41);
         Glb(glb::SyCos, 12.5f, 51);
         Glb(glb::SySin, -3.25f, 0);
       },
       {" => Zero-point:    -0.0456   11.0000", " => Refined Wavelength:  1.540600   21.00",
        " => Microabsorption parameters P0,Cp,Tau:   0.5000   31.00  0.2500    0.00  1.5000   41.00",
        " => Displacement peak-shift parameter and code:    12.50   51.00",
        " => Transparency peak-shift parameter and code:    -3.25    0.00"},
       {" => Wavelength is refined", " => Microabsorption is refined"},
       1.5406f,
       1.5406f},
      {"Debye-Scherrer geometry, a wavelength below 0.01 and a transmission sample",
       [] {
         // In this geometry SyCos and SySin are listed as perpendicular and parallel
         // displacements, where the case above lists them as displacement and transparency shifts.
         Pat().Debye_Scherrer = true;
         Pat().Ilo = 2;
         Pat().MORE = 3;
         // A code alone does not make the wavelength refined. The value 0.005 lies under the bound
         // of 0.01, so the line is left out and Lambda1 and Lambda2 keep what SetUp gave them.
         Glb(glb::Lambda, 0.005f, 21);
         Glb(glb::SyCos, 0.5f, 0);
         Glb(glb::SySin, 1.25f, 61);
       },
       {" => Zero-point:     0.0000    0.0000", " => Perpendicular Displacement parameter and code:     0.50    0.00",
        " => Parallel      Displacement parameter and code:     1.25   61.00"},
       {},
       1.54056f,
       1.54439f},
      {"time of flight with the epithermal profile",
       [] {
         Pat().Uni = Uni_TOF;
         Pat().Npr = Npr_TOF_Epithermal;
         Pat().MORE = 1;
         Pat().Ilo = 1;
         Glb(glb::Zero, -5.125f, 11);
         // In the two-theta case such a value with a code is taken up. For time of flight it
         // reaches neither the listing nor Lambda1 and Lambda2, and MORE 1 brings no
         // micro-absorption line either.
         Glb(glb::Lambda, 1.2f, 21);
         // The coefficients are listed from the Total fields but their codes from GLB_Code: dtt1
         // prints 7476.123 with 21.000, while dtt2, given no code here, prints 0.000.
         Pat().Dtt1_Total = 7476.123f;
         Pat().GLB_Code[glb::Dtt1] = 21;
         Pat().Dtt2_Total = -1.5f;
         Pat().TwoThetaBank = 145.0f;
         Glb(glb::Zerot, -12.5f, 31);
         Pat().Dtt1t_Total = 7450.25f;
         Pat().Dtt2t_Total = 2.5f;
         Glb(glb::x_cross, 0.375f, 0);
         Glb(glb::Width, 0.066f, 41);
       },
       {" => Zero-point:    -5.1250   11.0000",
        " => D-spacing to T.O.F. coefficient dtt1 and code:   7476.123    21.000",
        " => D-spacing to T.O.F. coefficient dtt2 and code:     -1.500     0.000",
        " => T.O.F. 2theta average detector angle      :    145.000",
        " => T.O.F. Zero for Thermal spectrum and code :    -12.500    31.000",
        " => D-spacing to T.O.F. coefficient 1 and code:   7450.250     0.000",
        " => D-spacing to T.O.F. coefficient 2 and code:      2.500     0.000",
        " => Cross-over position in s=1/d      and code:      0.375     0.000",
        " => Width of the cross-over region    and code:      0.066    41.000", ""},
       {},
       1.54056f,
       1.54439f},
      {"energy dispersive",
       [] {
         Pat().Uni = Uni_Energy;
         Glb(glb::Lambda, 0.7f, 21);
         Pat().Dtt1_Total = 69.69f;
         Pat().Dtt2_Total = -0.125f;
         // For energy dispersive data the code beside dtt2 comes from the StE2 slot, so the 11 set
         // here is printed on the second coefficient line.
         Pat().GLB_Code[glb::StE2] = 11;
         Pat().TwoThetaBank = 12.5f;
       },
       {" => Zero-point:     0.0000    0.0000",
        " =>    s=1/d to Energy(Kev) coefficient dtt1 and code:     69.690     0.000",
        " =>    s=1/d to Energy(Kev) coefficient dtt2 and code:     -0.125    11.000",
        " => X-rays Energy Dispersive 2theta detector angle:     12.500"},
       {},
       1.54056f,
       1.54439f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh run the unit, geometry and codes of one case would still be set in the next,
    // and the refined wavelength of the first case would stay in Lambda1 and Lambda2.
    SetUp();
    c.set();
    const Written w = Written_By([] {
      Write_Pattern_Block_Header(1);
      Write_Pattern_Global_Parameters(1);
    });
    std::vector<std::string> listing = Block_Head;
    listing.insert(listing.end(), c.listing.begin(), c.listing.end());
    // Whole vectors are compared, so an extra line, a missing line or a changed order fails just
    // as a wrong number does.
    EXPECT_EQ(w.listing, listing);
    EXPECT_EQ(w.summary, c.summary);
    EXPECT_EQ(Pat().Lambda1, c.lambda1);
    EXPECT_EQ(Pat().Lambda2, c.lambda2);
  }
}

TEST_F(Instrument_Listing_Test, WavelengthBlockAndAbsorptionCorrections) {
  // Ratio_Negative brings the line about a second set of U, V, W, and Ins 4 the polarisation line.
  // The summary omits the ratio, width and asymmetry lines, so eight lines in the listing become
  // five there.
  Pat().Ratio[2] = 0.5f;
  Pat().Ratio_Negative = 1;
  Pat().Ins = 4;
  Pat().Cthm = 0.8f;
  Pat().Rpolarz = 0.95f;
  Pat().AsyLim = 45.0f;
  Pat().muR[1] = 0.35f;
  Pat().Iabscor = 1;
  const Written w = Written_By([] { Write_Wavelength_Block(1); });
  EXPECT_EQ(
      w.listing,
      (std::vector<std::string>{
          " => Wavelengths:  1.54056 1.54439", " => Alpha2/Alpha1 ratio:   0.5000",
          " => Different U,V,W parameters for Lambda(2) will be read", " => Cos(Monochromator angle)=   0.8000",
          " => Polarization=   0.9500", " => Asymmetry correction for angles lower than   45.000 degrees",
          " => Absorption correction (AC), muR-eff =   0.3500  0.0000", " => AC : Transmission geometry (STOE)"}));
  EXPECT_EQ(w.summary, (std::vector<std::string>{" => Wavelengths:  1.54056 1.54439",
                                                 " => Cos(Monochromator angle)=   0.8000", " => Polarization=   0.9500",
                                                 " => Absorption correction (AC), muR-eff =   0.3500  0.0000",
                                                 " => AC : Transmission geometry (STOE)"}));

  // Without the polarisation and the second set of widths; the correction line by its type,
  // none without an absorption.
  struct Case {
    int iabscor;
    float mur;
    std::string last;
  };
  // Type 3 and a zero muR both end the block at the muR-eff line. The last row keeps type 1, which
  // has a line of its own in the first call, so the missing line there is due to muR.
  const std::vector<Case> cases = {
      {2, 0.5f, " => AC : Cylinder Debye-Scherrer (Hewat formula)"},
      {4, 0.5f, " => AC : Cylinder Debye-Scherrer (Lobanov & alte da Veiga formula)"},
      {3, 0.5f, " => Absorption correction (AC), muR-eff =   0.5000  0.0000"},
      {1, 0.0f, " => Absorption correction (AC), muR-eff =   0.0000  0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iabscor);
    // The run is not rebuilt in this loop: the ratio, monochromator and asymmetry values of the
    // first call stay, and these four fields are what changes.
    Pat().Ins = 0;
    Pat().Ratio_Negative = 0;
    Pat().Iabscor = c.iabscor;
    Pat().muR[1] = c.mur;
    const Written v = Written_By([] { Write_Wavelength_Block(1); });
    // Wavelengths, ratio, monochromator, asymmetry and muR-eff make five lines; a correction that
    // names its geometry or formula adds the sixth.
    ASSERT_EQ(v.listing.size(), c.last.rfind(" => AC", 0) == 0 ? 6u : 5u);
    // In the first call index 2 held the width line. With that line gone the monochromator line
    // moves up one place, so the dropped line leaves no gap.
    EXPECT_EQ(v.listing[2], " => Cos(Monochromator angle)=   0.8000");
    EXPECT_EQ(v.listing.back(), c.last);
    EXPECT_EQ(v.summary.back(), c.last);
  }
}

TEST_F(Instrument_Listing_Test, LowAngleScaleFactorLine) {
  struct Case {
    bool xray, integrated;
    float t0;
    int ilo;
    bool listed;
  };
  // The first three rows cover the values of Ilo that give the line. Each later row changes one
  // thing from the first row (Ilo 1, t0 zero, no X-ray mark, integrated data), so a condition that
  // the writer ignored would fail in its own row.
  const std::vector<Case> cases = {
      {true, false, 12.5f, Ilo_Bragg_Brentano, true}, {true, false, 12.5f, Ilo_Synchrotron_Debye_Scherrer, true},
      {true, false, 12.5f, Ilo_Corrected, true},      {true, false, 12.5f, 1, false},
      {true, false, 0.0f, Ilo_Bragg_Brentano, false}, {false, false, 12.5f, Ilo_Bragg_Brentano, false},
      {true, true, 12.5f, Ilo_Bragg_Brentano, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xray << c.integrated << c.t0 << " Ilo " << c.ilo);
    // The X-ray mark lives in the set-up state and not in the pattern, so setting the pattern's
    // Job would not replace this line.
    Setup_State.Setup_Patterns[1].Xray_Mark = c.xray;
    Pat().Int = c.integrated;
    Pat().Sent0 = c.t0;
    Pat().Ilo = c.ilo;
    const Written w = Written_By([] { Write_Low_Angle_Line(1); });
    if (c.listed)
      EXPECT_EQ(
          w.listing,
          (std::vector<std::string>{" => Low angle scale factor multiplied by sin(theta)/sin(t0), where t0=   12.50"}));
    else EXPECT_TRUE(w.listing.empty());
  }
}

// Six fixed-point values of a row of coefficients (f12.5) or codes (f12.2).
std::string Six(const std::string& field) {
  std::string s;
  for (int i = 0; i < 6; ++i) s += field;
  return s;
}
// A field is 12 characters wide, so a row is 72 long and substr(12) takes one column off. A value
// put before the remainder stands in the first column, a value put after it in the sixth.
const std::string Zeros = Six("     0.00000"), Zero_Codes = Six("        0.00");

TEST_F(Instrument_Listing_Test, LaueSetsWithTheirModels) {
  Pat().Uni = Uni_Laue;
  Pat().Laue_Sets = 2;
  // The file names are numbered from 1, so Resize(2) gives entries 1 and 2. The first name carries
  // trailing blanks, which the listing must not show.
  Pat().Intensity_File.Resize(2);
  Pat().Intensity_File[1] = "nacl_1.hkl  ";
  Pat().Intensity_File[2] = "nacl_2.hkl";
  Pat().Thmin = 0.05f;
  Pat().Thmax = 0.75f;
  Pat().Delta_Stl = 0.002f;
  // The opening lines shared by the first two blocks below, which run on the same pattern without
  // a rebuild between them.
  const std::vector<std::string> head = {
      "",
      " => Number of Integrated intensity files to be read:    2",
      "      -> File #   1:nacl_1.hkl",
      "      -> File #   2:nacl_2.hkl",
      "",
      " => Calculated intensities to be generated in the sinTheta/Lambda range:   0.05000  0.75000 reciprocal angstroms",
      " => The width for indexing is Delta(sinTheta/Lambda):   0.00200 reciprocal angstroms",
  };
  {
    // Inc_Spect, Abs_Model and Det_Eff are still as the new run left them, and the three models
    // are then listed by one sentence apiece. ASSERT_EQ in the lambda returns from the lambda
    // alone, so the listing is collected and compared even if the status is wrong.
    const Written w = Written_By([] { ASSERT_EQ(List_Laue_Sets(1), Read_Status::Done); });
    std::vector<std::string> expected = head;
    for (const char* l : {"", " => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths", "",
                          " => No absorption correction (Transmission factor A=1)", "",
                          " => No Efficiency correction (just use 1/cos(Nu))"})
      expected.push_back(l);
    EXPECT_EQ(w.listing, expected);
  }
  // Chebychev spectrum: ten rows of six coefficients, each with its codes; exponential and
  // Chebychev absorption; the efficiency of an X-ray job starts with the polarisation.
  {
    Pat().Inc_Spect = 1;
    // For this spectrum the range and the norm are given and listed as they stand; the histogram
    // models further down derive them from their points.
    Pat().Lambda_min = 0.5f;
    Pat().Lambda_max = 2.5f;
    Pat().Lambda_norm = 1.2f;
    // Coefficient i stands in row (i - 1) / 6 + 1. Number 1 opens row 1 and number 60 closes row
    // 10, so a shift by one slot would show at either end.
    Glb(glb::Laue_flux_0 + 1, 1.25f, 11);
    Glb(glb::Laue_flux_0 + 60, -0.5f, 21);
    Pat().Abs_Model = 1;
    Glb(glb::Laue_Abs_1, 0.125f, 31);
    // Offset 6 is the seventh horizontal coefficient, the first of the second row; offset 11 in
    // the vertical set is the twelfth, the last of its second row.
    Glb(glb::Laue_Abs_Horizontal_1 + 6, 2.0f, 0);
    Glb(glb::Laue_Abs_Vertical_1 + 11, -1.0f, 41);
    Pat().Det_Eff = 1;
    Pat().Job = Job_Xray;
    // For an X-ray job this first of twelve efficiency coefficients is announced as rho, yet it is
    // printed inside the ordinary table, in the first column of the first row.
    Glb(glb::Laue_DEff_1, 0.95f, 51);
    const Written w = Written_By([] { ASSERT_EQ(List_Laue_Sets(1), Read_Status::Done); });
    std::vector<std::string> expected = head;
    for (const std::string& l :
         {std::string(), std::string(" => Modelling of incident spectrum with exponential of Chebychev polynomials"),
          std::string("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)"),
          std::string("             0.50000             2.50000             1.20000"),
          std::string(" -> Chebychev coefficients and refinement codes:  ")})
      expected.push_back(l);
    expected.push_back("     1.25000" + Six("     0.00000").substr(12));
    expected.push_back("       11.00" + Zero_Codes.substr(12));
    // Rows 2 to 9 hold zeros; with row 1 before the loop and row 10 after it they make up the
    // sixty coefficients.
    for (int row = 2; row <= 9; ++row) {
      expected.push_back(Zeros);
      expected.push_back(Zero_Codes);
    }
    expected.push_back(Zeros.substr(12) + "    -0.50000");
    expected.push_back(Zero_Codes.substr(12) + "       21.00");
    for (const std::string& l : {std::string("!"),
                                 std::string(" => Coefficients for modelling the absorption correction"),
                                 std::string(" -> A, B, C, D coefficients (exponential) and codes"),
                                 std::string("     0.12500     0.00000     0.00000     0.00000"),
                                 std::string("       31.00        0.00        0.00        0.00"),
                                 std::string(" -> Absorption Chebychev coefficients for horizontal variable "),
                                 Zeros,
                                 Zero_Codes,
                                 "     2.00000" + Zeros.substr(12),
                                 Zero_Codes,
                                 std::string(" -> Absorption Chebychev coefficients for vertical variable "),
                                 Zeros,
                                 Zero_Codes,
                                 Zeros.substr(12) + "    -1.00000",
                                 Zero_Codes.substr(12) + "       41.00",
                                 std::string(),
                                 std::string(),
                                 std::string(" => Detector Efficiency correction coefficients and codes"),
                                 std::string(" -> The First coefficient is the synchrotron polarisation: rho "),
                                 "     0.95000" + Zeros.substr(12),
                                 "       51.00" + Zero_Codes.substr(12),
                                 Zeros,
                                 Zero_Codes})
      expected.push_back(l);
    EXPECT_EQ(w.listing, expected);
  }
  // Histogram coefficients: five wavelengths (in the background positions) with their fluxes;
  // pseudo-spherical absorption; the efficiency of a neutron job has no polarisation line.
  {
    // The rebuild drops the coefficients and file names of the blocks above, so the expected text
    // depends on the values set from here on.
    Make_Small_Run(1, 20, 50, 20);
    Pat().Uni = Uni_Laue;
    Pat().Thmin = 0.05f;
    Pat().Thmax = 0.75f;
    Pat().Delta_Stl = 0.002f;
    Pat().Inc_Spect = 5;
    const float lambda[] = {0.5f, 0.8f, 1.1f, 1.4f, 1.7f};
    for (int j = 1; j <= 5; ++j) {
      // Point j has its wavelength in Bkg_Pos[j] and its flux j slots after Laue_flux_0. The one
      // non-zero code, 61 on the third point, shows that wavelength, flux and code are printed
      // from the same j.
      Pat().Bkg_Pos[j] = lambda[j - 1];
      Glb(glb::Laue_flux_0 + j, 100.0f * j, j == 3 ? 61.0f : 0.0f);
    }
    Pat().Abs_Model = 2;
    // Offset 5 is the sixth coefficient, the last of the single row that this model lists.
    Glb(glb::Laue_Abs_1 + 5, 0.75f, 71);
    Pat().Det_Eff = 1;
    Pat().Job = Job_Neutron;
    const Written w = Written_By([] { ASSERT_EQ(List_Laue_Sets(1), Read_Status::Done); });
    const std::vector<std::string> expected = {
        "",
        "=> Histogram coefficients for interpolating the incident spectrum ",
        "    Wavelength       Flux             Code ",
        "        0.50000      100.00000           0.00",
        "        0.80000      200.00000           0.00",
        "        1.10000      300.00000          61.00",
        "        1.40000      400.00000           0.00",
        "        1.70000      500.00000           0.00",
        "",
        " =>  Absorption Coefficients for pseudo-spherical correction ",
        Zeros.substr(12) + "     0.75000",
        Zero_Codes.substr(12) + "       71.00",
        "",
        " => Detector Efficiency correction coefficients and codes",
        Zeros,
        Zero_Codes,
        Zeros,
        Zero_Codes,
    };
    ASSERT_GE(w.listing.size(), 5u);
    // The head without its two file lines has 7 - 2 = 5 lines. They were compared in the first two
    // blocks and are skipped here.
    EXPECT_EQ(std::vector<std::string>(w.listing.begin() + 5, w.listing.end()), expected);
    // The call fills these from the points: the first and last wavelengths are copied, and the
    // norm lies halfway, (0.5 + 1.7) / 2 = 1.1.
    EXPECT_EQ(Pat().Lambda_min, 0.5f);
    EXPECT_EQ(Pat().Lambda_max, 1.7f);
    EXPECT_FLOAT_EQ(Pat().Lambda_norm, 1.1f);
  }
}

// A fixed histogram is read from its file: comment, title and XY lines and unreadable lines are
// passed over; the wavelengths range from the first pair to the last.
TEST_F(Instrument_Listing_Test, FixedHistogramIsReadFromItsFile) {
  // Three of the eight lines are data. The lines to be skipped stand before and between the pairs,
  // and one pair is indented, so reading must not stop at the first line that is no pair.
  const Scratch_File flux("flux_test_histogram.dat",
                          "! measured flux\nTITLE white beam\nXY\n0.8 10\nnot a pair\n"
                          "  1.2 20\nTIT again\n2.0 15\n");
  Pat().Uni = Uni_Laue;
  Pat().Inc_Spect = 2;
  Pat().Flux_File = flux.Name() + "   ";
  Pat().Abs_Model = 7;  // models without lines of their own
  Pat().Det_Eff = 3;
  const Written w = Written_By([] { ASSERT_EQ(List_Laue_Sets(1), Read_Status::Done); });
  ASSERT_GE(w.listing.size(), 4u);
  // The absorption and efficiency models chosen above add nothing after the histogram, so its four
  // lines are the last ones. The size check before this keeps end() - 4 inside the vector.
  EXPECT_EQ(std::vector<std::string>(w.listing.end() - 4, w.listing.end()),
            (std::vector<std::string>{
                "", " => Modelling of incident spectrum with FIXED Histogram",
                "    The histogram is stored in file: flux_test_histogram.dat",
                "    It contains     3 points between Lambda_min =   0.80000 and lambda_max =   2.00000 angstroms"}));
  ASSERT_EQ(Setup_State.Fixed_Histogram[1].size(), 3u);
  // The outer index is the pattern number and the inner one counts from 0, so this is the second
  // pair in the file.
  EXPECT_EQ(Setup_State.Fixed_Histogram[1][1], (std::pair<float, float>{1.2f, 20.0f}));
  // The norm is the middle of the range, (0.8 + 2.0) / 2 = 1.4, and not the middle point, 1.2.
  EXPECT_FLOAT_EQ(Pat().Lambda_norm, 1.4f);
}

TEST_F(Instrument_Listing_Test, SuppliedScatteringLengthsAndFactors) {
  // Gives entry j nine coefficients whatever its kind. They are multiples of 0.125, which a float
  // holds exactly, so they print without rounding, and it shows later whether the call cleared or
  // replaced them.
  auto entry = [](int j, const std::string& name, float v1, float v2, int kind) {
    Pat().Sc_Name[j] = name;
    Pat().Sc_Value1[j] = v1;
    Pat().Sc_Value2[j] = v2;
    Pat().Sc_Type[j] = kind;
    for (int c = 1; c <= 9; ++c) Pat().Sc_Coeff[j][c] = 0.125f * c;
  };
  const std::string coefficients =
      "    Coefficients:   0.125000  0.250000  0.375000  0.500000  0.625000  0.750000  0.875000  1.000000  1.125000";
  struct Case {
    std::string what;
    std::function<void()> set;
    std::vector<std::string> listing;
  };
  const std::vector<Case> cases = {
      {"neutron lengths",
       [&] {
         Pat().Job = Job_Neutron;
         Pat().Nsc = 2;
         entry(1, "O", 0.5803f, 0.0f, 0);
         entry(2, "FE", 0.945f, -0.0125f, 0);
       },
       {" => Scattering lengths (real & imaginary parts) ==>", "    For O   0.580300  0.000000",
        "    For FE   0.945000 -0.012500"}},
      {"a neutron entry of kind 1 is a scattering factor",
       [&] {
         Pat().Job = Job_Neutron_Calc;
         Pat().Nsc = 1;
         entry(1, "MN", 0.25f, 0.5f, 1);
       },
       {" => Scattering factors ==>", " -> For MN Dfp=  0.250000 Dfpp=  0.500000", coefficients}},
      {"X-ray tables: the name of kind 0 in lower case",
       [&] {
         Pat().Job = Job_Xray;
         // The negative sign asks for interpolation tables and the size still counts the entries,
         // here one. Sc_Count says how many rows of Sc_Table are listed, and they take the place
         // of the coefficient line.
         Pat().Nsc = -1;
         entry(1, "CU", -1.5f, 0.5f, 0);
         Pat().Sc_Count[1] = 3;
         Pat().Sc_Table[1][1] = {100.0f, 29.0f};
         Pat().Sc_Table[1][2] = {200.0f, 27.5f};
         Pat().Sc_Table[1][3] = {300.0f, 25.25f};
       },
       {" => Scattering factors ==>", "", "     *(Tables for Linear Interpolation)*", "",
        " => For cu Dfp= -1.500000 Dfpp=  0.500000", " =>  R*=1000/d       F(R*)   ", "",
        "     100.00000      29.00000", "     200.00000      27.50000", "     300.00000      25.25000", ""}},
      {"electrons by the Mott formula, without anomalous terms",
       [&] {
         Pat().Job = Job_Electron;
         Pat().Nsc = 1;
         // The anomalous terms 0.25 and 0.5 are supplied but come out as zero for electrons, while
         // the coefficients are listed unchanged.
         entry(1, "AL", 0.25f, 0.5f, 1);
       },
       {" => Scattering factors ==>",
        " => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2",
        "    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ",
        " -> For AL Dfp=  0.000000 Dfpp=  0.000000", coefficients}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call can rewrite the names and coefficients of its entries, so a case must not start
    // from what the one before left.
    SetUp();
    c.set();
    const Written w = Written_By([] { List_Supplied_Scattering_Data(1); });
    EXPECT_EQ(w.listing, c.listing);
  }
  // The lengths leave no coefficients behind.
  SetUp();
  // This relies on the neutron lengths being the first case. Their second entry was filled with
  // 0.125 to 1.125, and the call sets all nine to zero.
  cases[0].set();
  Written_By([] { List_Supplied_Scattering_Data(1); });
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(Pat().Sc_Coeff[2][c], 0.0f);
  // An X-ray entry of kind 2 takes its coefficients from the form-factor table (which the set-up
  // has loaded by then).
  SetUp();
  // The table has to be loaded before the listing call, which looks the element up in it, and
  // before the search for the same row below.
  quellix::scattering::Load_Xray_Form_Table();
  Pat().Job = Job_Xray;
  Pat().Nsc = 1;
  entry(1, "SI", 0.25f, 0.5f, 2);
  const Written w = Written_By([] { List_Supplied_Scattering_Data(1); });
  // The key is in lower case and padded with blanks to four characters, whereas the name left in
  // the pattern is the bare "si".
  const int row = quellix::scattering::Find_Xray_Form_Factor("si  ");
  ASSERT_GE(row, 0);
  const auto& t = quellix::scattering::Xray_Form_Table[row];
  EXPECT_EQ(Pat().Sc_Name[1], "si");
  // The multiples of 0.125 from entry are overwritten: a[0] comes first, b[3] eighth and the
  // constant c ninth.
  EXPECT_EQ(Pat().Sc_Coeff[1][1], t.a[0]);
  EXPECT_EQ(Pat().Sc_Coeff[1][8], t.b[3]);
  EXPECT_EQ(Pat().Sc_Coeff[1][9], t.c);
  ASSERT_EQ(w.listing.size(), 3u);
  EXPECT_EQ(w.listing[1], " -> For si Dfp=  0.250000 Dfpp=  0.500000");
}

}  // namespace
}  // namespace tarnvale::testing
