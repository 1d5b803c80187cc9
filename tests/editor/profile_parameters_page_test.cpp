// The profile parameters page without its window: layouts by pattern kind, profile function and
// preferred-orientation model; an OK without an edit keeps the model bit for bit, also after
// Refine All; energy patterns take the constant-wavelength cells; edits are stored.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dialog_fields.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile_parameters_page.h"

namespace tarnvale::editor {
namespace {

// Works on a model built in memory, with no control file loaded. The tests aim at phase 2 in
// pattern 2, not at 1 and 1, so that a page which read or wrote the first phase or pattern instead
// would show up in the comparisons.
class Profile_Parameters : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    // The defaults come first and the counts after them, so that nothing the reset assigns can
    // undo the two phases and two patterns.
    Init_PCR_Defaults();
    PCR.NPATT = 2;
    PCR.Nph = 2;
  }
  static PCR_Phase_Type& F() { return PCR_Phases[2]; }
  static PCR_Pattern_Type& P() { return PCR_Patterns[2]; }
  // Phase 2 in pattern 2 with odd values that no format shows exactly.
  static void Fill_Values(int uni, int npr, int nor) {
    P().Uni = uni;
    P().Nor = nor;
    F().Npr[2] = npr;
    for (int k = 1; k <= 100; ++k) {
      // Slot k gets a value of its own, so a cell tied to the wrong slot is noticed: slot 41 holds
      // 0.0041330 + 0.0050617 = 0.0091947. The tests repeat this expression literally to prove a
      // slot untouched, so a change here must be made there too.
      PAR(2, k, 2) = 0.0041330f + 0.00012345678f * static_cast<float>(k);
      // Slots divisible by three are fixed (code 0), the others carry 10 k + 1, as 41 for slot 4.
      // Refine All thus meets both kinds.
      PAR_Code(2, k, 2) = k % 3 == 0 ? 0.0f : static_cast<float>(10 * k + 1);
    }
    for (int k = 1; k <= 6; ++k) F().Cell_Pattern(k, 2) = k <= 3 ? 5.4311946f + static_cast<float>(k) : 90.01234f;
    for (int r = 1; r <= 5; ++r)
      for (int i = 1; i <= 3; ++i) F().Pref_hkl(r, 2)[i] = 0.1234567f * static_cast<float>(r + i);
    F().naxes[2] = 3;
    F().N_Int_steps[2] = 7;
  }
  // The order is relied on by index. Value and code alternate, so the value of slot k is at 2 (k -
  // 1) and slot 3 is at 4; the six cell values follow from 200, then 15 direction components, the
  // axes, the steps and the second wavelength flag. New entries belong at the end.
  static std::vector<float> Snapshot() {
    std::vector<float> v;
    for (int k = 1; k <= 100; ++k) {
      v.push_back(PAR(2, k, 2));
      v.push_back(PAR_Code(2, k, 2));
    }
    for (int k = 1; k <= 6; ++k) v.push_back(F().Cell_Pattern(k, 2));
    for (int r = 1; r <= 5; ++r)
      for (int i = 1; i <= 3; ++i) v.push_back(F().Pref_hkl(r, 2)[i]);
    v.push_back(static_cast<float>(F().naxes[2]));
    v.push_back(static_cast<float>(F().N_Int_steps[2]));
    v.push_back(static_cast<float>(P().Ratio_Negative));
    return v;
  }
};

TEST_F(Profile_Parameters, EveryLayoutClosedWithOkKeepsTheModelAlsoAfterRefineAll) {
  struct Case {
    int uni, npr, nor;
    int fwhm_columns;
  };
  // The width grid has 18 columns, nine pairs of value and refine box, for time of flight (uni 1)
  // and for npr 11 with any uni listed; the other cases have 8. An energy pattern (uni 2) with npr
  // 10 therefore stays at 8.
  for (const Case& c :
       {Case{0, 0, 0, 8}, Case{0, 2, 1, 8}, Case{0, 4, 2, 8}, Case{0, 5, 3, 8}, Case{0, 6, 0, 8}, Case{0, 7, 0, 8},
        Case{0, 9, 0, 8}, Case{0, 11, 2, 18}, Case{0, 12, 0, 8}, Case{0, 13, 0, 8}, Case{1, 9, 0, 18},
        Case{1, 10, 3, 18}, Case{1, 13, 0, 18}, Case{2, 7, 0, 8}, Case{2, 10, 0, 8}, Case{2, 11, 0, 18}}) {
    const std::string label = std::to_string(c.uni) + "/" + std::to_string(c.npr) + "/" + std::to_string(c.nor);
    Fill_Values(c.uni, c.npr, c.nor);
    // Time of flight has its second wavelength box disabled, so the flag starts at 0 there;
    // elsewhere it starts at 1 and has to survive the OK.
    P().Ratio_Negative = c.uni == 1 ? 0 : 1;
    const std::vector<float> before = Snapshot();
    Profile_Page page = Edit_Ref_Profile_Parameters(2, 2);
    EXPECT_EQ(page.Title, "Profile Parameters: Phase  2   Pattern 2 ");
    EXPECT_EQ(page.Title.size(), 41u);
    EXPECT_EQ(page.Fwhm.Columns, c.fwhm_columns) << label;
    std::string message;
    EXPECT_TRUE(Store_Profile_Page(page, message)) << label << " " << message;
    // Exact float equality on purpose: a cell whose text was not edited must leave the model's
    // value alone, since parsing the rounded text back would lose digits.
    EXPECT_EQ(Snapshot(), before) << label;
    // Refine All on every tab, then Fix All: the values stay as they were (U = 0.004256.. is not
    // cut to three decimals).
    for (int tab : {Profile_Shape_Tab_Id, Profile_Asymmetry_Tab_Id, Profile_Orientation_Tab_Id}) {
      // Front selects the tab that Profile_Set_All acts on, so it is set before each call; one
      // call does not reach the other tabs.
      page.Front = tab;
      Profile_Set_All(page, "refin");
    }
    ASSERT_TRUE(Store_Profile_Page(page, message)) << label << " " << message;
    for (int k = 1; k <= 100; ++k) EXPECT_EQ(PAR(2, k, 2), before[2 * (k - 1)]) << label << " slot " << k;
    // A parameter that was fixed gets the bare code 1, while one already refined keeps its number,
    // as slot 4 its 41.
    EXPECT_EQ(PAR_Code(2, 3, 2), 1.0f);  // slot 3 had code 0
    EXPECT_EQ(PAR_Code(2, 4, 2), 41.0f);
    EXPECT_EQ(PAR_Code(2, 12, 2), 1.0f);  // slot 12 had code 0
    page.Front = Profile_Shape_Tab_Id;
    Profile_Set_All(page, "fixed");
    ASSERT_TRUE(Store_Profile_Page(page, message));
    EXPECT_EQ(PAR_Code(2, 3, 2), 0.0f);
    // Index 4 is the value of slot 3: 2 (3 - 1).
    EXPECT_EQ(PAR(2, 3, 2), before[4]);
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(F().Cell_Pattern(k, 2), before[200 + k - 1]);
  }
}

TEST_F(Profile_Parameters, CellsOfEachPatternKindAndProfileFunction) {
  // Constant wavelength, Npr 7: X, Y, SZ from 15, 16, 51 and S_L, D_L; Npr 5 leaves 41 and 42.
  Fill_Values(0, 7, 0);
  Profile_Page page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Shape_Captions[5], "SZ");
  EXPECT_TRUE(page.Axial_Enabled);
  // Odd columns hold values and even ones their refine boxes, so column 5 is the third pair, slot
  // 51, and column 3 of the axial grid the second pair, slot 42.
  page.Shape.At(5, 1).Text = "0.5";
  page.Axial.At(3, 1).Text = "0.25";
  std::string message;
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 51, 2), 0.5f);
  EXPECT_EQ(PAR(2, 42, 2), 0.25f);
  Fill_Values(0, 5, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_FALSE(page.Axial_Enabled);
  EXPECT_TRUE(page.Shape_Read_Only[5] && page.Shape_Read_Only[8] && !page.Shape_Read_Only[4]);
  // Text put into a disabled grid must be ignored by the store, so slot 41 keeps its filled value.
  page.Axial.At(1, 1).Text = "9";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 41, 2), 0.0041330f + 0.00012345678f * 41.0f);

  // Constant wavelength, Npr 11: nine pairs, the split captions.
  Fill_Values(0, 11, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Fwhm_Captions[1], "Ul");
  EXPECT_EQ(page.Fwhm_Captions[17], "Shp2");
  EXPECT_EQ(page.Shape_Captions[7], "X_r");
  EXPECT_EQ(page.Fwhm.At(15, 1).Text, Field_Real_Text(PAR(2, 41, 2), Profile_Table_Format));
  // The meaning of a slot depends on the layout. Slot 41 is the first axial cell for npr 7, the
  // eighth width pair here, and the second shape pair for time of flight with npr 9.
  page.Fwhm.At(15, 1).Text = "1.25";
  page.Shape.At(5, 1).Text = "2.5";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 41, 2), 1.25f);
  EXPECT_EQ(PAR(2, 49, 2), 2.5f);

  // Time of flight, Npr 9 and 10.
  Fill_Values(1, 9, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Fwhm_Captions[15], "LStr");
  EXPECT_EQ(page.Shape_Captions[5], "Abs2");
  EXPECT_FALSE(page.Second_Box_Enabled || page.Second_Grid_Enabled);
  EXPECT_EQ(Profile_Help_Page(page), "dialog_refphapatprofiletof.htm");
  page.Fwhm.At(17, 1).Text = "3";
  page.Shape.At(3, 1).Text = "4";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 50, 2), 3.0f);
  EXPECT_EQ(PAR(2, 41, 2), 4.0f);
  Fill_Values(1, 10, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Asymmetry_Title, "Exponential Decay Parameters");
  EXPECT_EQ(page.Asymmetry_Captions[7], "Beta1");
  ASSERT_TRUE(page.Decay_Enabled);
  EXPECT_EQ(page.Decay_Captions[1], "Alph0T");
  page.Decay.At(7, 1).Text = "6";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 63, 2), 6.0f);

  // An energy pattern is laid out, filled and read as constant wavelength: slots 15, 16, 51 for
  // Npr 7, no cell past the grid's eight columns, no decay grid, the constant-wavelength help.
  Fill_Values(2, 7, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Fwhm.Columns, 8);
  EXPECT_EQ(page.Fwhm_Captions[1], "U");
  EXPECT_EQ(page.Asymmetry_Captions[1], "Asym1");
  EXPECT_EQ(page.Asymmetry_Title, "Asymmetry Parameters");
  EXPECT_EQ(Profile_Help_Page(page), "dialog_refphapatprofile.htm");
  EXPECT_EQ(page.Shape.At(1, 1).Text, Field_Real_Text(PAR(2, 15, 2), Profile_Table_Format));
  page.Shape.At(1, 1).Text = "0.125";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(PAR(2, 15, 2), 0.125f);
  EXPECT_EQ(PAR(2, 17, 2), 0.0041330f + 0.00012345678f * 17.0f);
  Fill_Values(2, 10, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_FALSE(page.Decay_Enabled);

  // Npr 2: the shape grid blank and read-only, none of its cells read.
  Fill_Values(0, 2, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  for (int c = 1; c <= 8; ++c) EXPECT_TRUE(page.Shape_Read_Only[c]) << c;
  EXPECT_EQ(page.Shape_Captions[1], " ");
  EXPECT_EQ(page.Shape.At(1, 1).Text, "");
  // An empty text in a cell that is read makes the store fail, so success here proves that the
  // blank cells are skipped.
  EXPECT_TRUE(Store_Profile_Page(page, message));
}

TEST_F(Profile_Parameters, SecondWavelengthOrientationAndFailures) {
  std::string message;
  Fill_Values(0, 7, 0);
  P().Ratio_Negative = 0;
  Profile_Page page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_FALSE(page.Second_Wavelength || page.Second_Grid_Enabled);
  Profile_Second_Wavelength_Changed(page, true);
  const char* uvw[] = {"0.01", "-0.02", "0.03"};
  for (int j = 0; j < 3; ++j) page.Second.At(1 + 2 * j, 1).Text = uvw[j];
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(P().Ratio_Negative, 1);
  EXPECT_EQ(PAR(2, 44, 2), -0.02f);
  Fill_Values(0, 7, 0);
  // The second wavelength is on here only because the previous store left Ratio_Negative at 1;
  // Fill_Values does not touch that flag.
  page = Edit_Ref_Profile_Parameters(2, 2);
  ASSERT_TRUE(page.Second_Wavelength);
  Profile_Second_Wavelength_Changed(page, false);
  page.Second.At(1, 1).Text = "7";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(P().Ratio_Negative, 0);
  EXPECT_EQ(PAR(2, 43, 2), 0.0041330f + 0.00012345678f * 43.0f);

  // Nor 2 with three axes: the Fraction box of row 3 read-only; two axes stored.
  Fill_Values(0, 7, 2);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Axes, 3);
  EXPECT_FALSE(page.Steps_Enabled);
  // The two tables are indexed in opposite order: Axes_Read_Only takes row, then column, while
  // Axes_Grid.At takes column, then row. The last axis in use has its column 7 read-only: row 3
  // with three axes, row 2 after the change to two.
  EXPECT_TRUE(page.Axes_Read_Only[3][7]);
  EXPECT_FALSE(page.Axes_Read_Only[3][6]);
  EXPECT_TRUE(page.Axes_Read_Only[4][1]);
  EXPECT_EQ(page.Axes_Grid.At(6, 2).Text, Field_Real_Text(PAR(2, 88, 2), Profile_Table_Format));
  Profile_Axes_Changed(page, 2);
  EXPECT_TRUE(page.Axes_Read_Only[3][1] && page.Axes_Read_Only[2][7]);
  page.Axes_Grid.At(4, 2).Text = "0.875";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(F().naxes[2], 2);
  EXPECT_EQ(PAR(2, 87, 2), 0.875f);
  Fill_Values(0, 7, 3);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_EQ(page.Steps, 7);
  page.Steps = 9;
  page.Axes_Grid.At(2, 1).Text = "1";
  ASSERT_TRUE(Store_Profile_Page(page, message));
  EXPECT_EQ(F().N_Int_steps[2], 9);
  EXPECT_EQ(F().Pref_hkl(1, 2)[2], 1.0f);
  // One axis: only row 1's direction.
  Fill_Values(0, 7, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  EXPECT_FALSE(page.Axes_Enabled);
  EXPECT_TRUE(page.Axes_Read_Only[1][4] && !page.Axes_Read_Only[1][3]);
  page.Axes_Grid.At(3, 1).Text = "";
  EXPECT_FALSE(Store_Profile_Page(page, message));
  EXPECT_EQ(message, "Some fields are undefined (3)");

  // An empty "b": Scale and Bov stored first, then the message.
  Fill_Values(0, 7, 0);
  page = Edit_Ref_Profile_Parameters(2, 2);
  page.Factors.At(1, 1).Text = "2.5";
  page.Cell.At(3, 1).Text = "";
  // The store goes in stages and does not roll back: factors, cell, then the tabs. Scale is
  // already 2.5 when the cell is refused, and b is already 6 when the widths are refused below.
  EXPECT_FALSE(Store_Profile_Page(page, message));
  EXPECT_EQ(message, "Undefine Cell parameters");
  EXPECT_EQ(PAR(2, 1, 2), 2.5f);
  page.Cell.At(3, 1).Text = "6";
  page.Fwhm.At(3, 1).Text = "x";
  EXPECT_FALSE(Store_Profile_Page(page, message));
  EXPECT_EQ(message, "Some fields are undefined (1)");
  EXPECT_EQ(F().Cell_Pattern(2, 2), 6.0f);
  page.Fwhm.At(3, 1).Text = "0.5";
  page.Asymmetry.At(5, 1).Text = "";
  EXPECT_FALSE(Store_Profile_Page(page, message));
  EXPECT_EQ(message, "Some fields are undefined (2)");
  // The asymmetry cell is still empty, yet the message is the one for the factors, because they
  // are checked first.
  page.Factors.At(3, 1).Text = "";
  EXPECT_FALSE(Store_Profile_Page(page, message));
  EXPECT_EQ(message, "Undefine Scale or Overall Displacement parameters");
}

class Profile_Parameters_File : public testing_support::Editor_Examples {
 protected:
  // Saves under a name of its own, so the example stays as it was. Code_File is left at "written",
  // and a caller must set it again before loading another example.
  std::string Written() {
    Editor.Code_File = "written";
    Mark_Model_Changed();
    EXPECT_TRUE(Save_Control_File());
    return Read("written.pcr");
  }
};

TEST_F(Profile_Parameters_File, OkOnEveryPhaseAndPatternOfTheExamplesWritesTheSameFile) {
  int pages = 0;
  for (const char* code :
       {"pnma_s", "mag_mnx", "modes_pto", "mix_x", "tof_banks", "ed_nacl", "rigid_n", "si_irf", "two_patterns_si"}) {
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
    // The reference is the model as saved before any page is opened, not the example's own text,
    // so differences in layout between the two do not count.
    const std::string before = Written();
    for (int ph = 1; ph <= PCR.Nph; ++ph)
      for (int p = 1; p <= std::max(PCR.NPATT, 1); ++p) {
        if (std::abs(PCR_Phases[ph].Irf[p]) == 4) continue;
        Profile_Page page = Edit_Ref_Profile_Parameters(ph, p);
        std::string message;
        EXPECT_TRUE(Store_Profile_Page(page, message)) << code << " " << ph << " " << p << " " << message;
        ++pages;
      }
    EXPECT_EQ(Written(), before) << code;
  }
  // Guards against a loop that skips its pages and passes untested; nine files with a single page
  // each would not be enough.
  EXPECT_GT(pages, 9);
}

TEST_F(Profile_Parameters_File, TypedValuesAreSavedAndReadBack) {
  Editor.Code_File = "pnma_n";
  ASSERT_TRUE(Load_Control_File());
  Profile_Page page = Edit_Ref_Profile_Parameters(1, 1);
  page.Fwhm.At(1, 1).Text = "0.004133";
  page.Fwhm.At(2, 1).Checked = true;
  page.Factors.At(3, 1).Text = "0.375";
  page.Cell.At(1, 1).Text = "5.612345";
  page.Asymmetry.At(1, 1).Text = "0.0625";
  page.Orientation.At(3, 1).Text = "0.125";
  std::string message;
  ASSERT_TRUE(Store_Profile_Page(page, message)) << message;
  std::vector<float> cell;  // Cell_Pattern, then PAR slots 6 to 11
  for (int k = 1; k <= 6; ++k) cell.push_back(PCR_Phases[1].Cell_Pattern(k, 1));
  for (int k = 6; k <= 11; ++k) cell.push_back(PAR(1, k, 1));
  // For right angles slot 6 is 1/a²: 1 / 31.498416 = 0.0317476. It must follow the typed cell edge
  // at the store, before any reload.
  EXPECT_NEAR(PAR(1, 6, 1), 1.0 / (5.612345 * 5.612345), 1e-7);
  Editor.Code_File = "pnma_n";
  Mark_Model_Changed();
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  // The cell and its reciprocal metric read back bit for bit.
  for (int k = 1; k <= 6; ++k)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(PCR_Phases[1].Cell_Pattern(k, 1)), std::bit_cast<std::uint32_t>(cell[k - 1]))
        << k;
  // Slot k is at cell[k], since the six cell values fill 0 to 5 and slot 6 comes next. Comparing
  // bits also tells 0 from -0, which == would not.
  for (int k = 6; k <= 11; ++k)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(PAR(1, k, 1)), std::bit_cast<std::uint32_t>(cell[k])) << k;
  EXPECT_FLOAT_EQ(PAR(1, 3, 1), 0.004133f);
  // Only the size of the code is checked, as its number and sign are not what this test is about.
  EXPECT_GE(std::fabs(PAR_Code(1, 3, 1)), 1.0f);
  EXPECT_FLOAT_EQ(PAR(1, 2, 1), 0.375f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), 5.612345f);
  EXPECT_FLOAT_EQ(PAR(1, 14, 1), 0.0625f);
  EXPECT_FLOAT_EQ(PAR(1, 13, 1), 0.125f);
}

}  // namespace
}  // namespace tarnvale::editor
