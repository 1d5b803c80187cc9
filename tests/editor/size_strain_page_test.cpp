// The size and strain page without its window: every formulation and model shown and closed
// with OK keeps the model, the page's edge cases, and typed models saved and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "size_strain_page.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

// Runs the size and strain page on a model without its window. Edit_Ref_Size_Strain builds a page
// from one phase and pattern, the functions ending in Chosen and direct writes to cells stand for
// the user, and Store_Size_Strain_Page puts the page back into PCR_Phases and PAR. The first
// fixture fills phase 2 of pattern 2 by hand and compares values in memory; the second loads
// example files and compares what is saved and reloaded. Cells are addressed as At(column, row);
// where a parameter takes a pair of columns, the odd one holds the value and the even one its
// check box.
class Size_Strain : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    Init_PCR_Defaults();
    PCR.NPATT = 2;
    PCR.Nph = 2;
  }
  static PCR_Phase_Type& F() { return PCR_Phases[2]; }
  // Phase 2 in pattern 2 with odd values that no format shows exactly.
  static void Fill_Values(int str, int strain, int size, int npr) {
    F().Str = str;
    F().Strain_Model = strain;
    F().Size_Model = size;
    F().Npr[2] = npr;
    for (int k = 18; k <= 60; ++k) {
      // Slot 18 becomes about 0.0222222, which a cell with five decimals cannot give back. Writing
      // an unedited cell from its text would therefore change the model.
      PAR(2, k, 2) = 0.0012345678f * static_cast<float>(k);
      // Slots divisible by 3 get code 0, as slot 18 does; slot 19 has 191 and slot 20 has 201.
      PAR_Code(2, k, 2) = k % 3 == 0 ? 0.0f : static_cast<float>(10 * k + 1);
    }
    for (int i = 1; i <= 3; ++i) {
      F().Axial_Vector[i] = 0.123456f * static_cast<float>(i);
      F().Platelet_Vector[i] = 0.654321f * static_cast<float>(i);
    }
    // Rule r has r + n - 3 in coefficient n, so rule 3 reads 1, 2, 3, 4, 5.
    for (int r = 1; r <= 9; ++r)
      for (int n = 1; n <= 5; ++n) F().SelSize_Coeff(n, r) = static_cast<float>(r + n - 3);
  }
  // Slot k lies at index 2 * (k - 1) with its code right after it, and the first test indexes the
  // vector that way. Slots 1 to 100 are taken although only 18 to 60 are filled, so a write
  // outside the filled range shows too.
  static std::vector<float> Snapshot() {
    std::vector<float> v;
    for (int k = 1; k <= 100; ++k) {
      v.push_back(PAR(2, k, 2));
      v.push_back(PAR_Code(2, k, 2));
    }
    for (int i = 1; i <= 3; ++i) {
      v.push_back(F().Axial_Vector[i]);
      v.push_back(F().Platelet_Vector[i]);
    }
    for (int r = 1; r <= 9; ++r)
      for (int n = 1; n <= 5; ++n) v.push_back(F().SelSize_Coeff(n, r));
    v.push_back(static_cast<float>(F().Str));
    v.push_back(static_cast<float>(F().Strain_Model));
    v.push_back(static_cast<float>(F().Size_Model));
    return v;
  }
};

// A page closed unedited must leave the model exactly as it was, even where the lists cannot show
// the model number in it.
TEST_F(Size_Strain, EveryFormAndModelClosedWithOkKeepsTheModel) {
  struct Case {
    int str, strain, size, npr;
    // The entry is what the list has selected; shown is the sub-page in view. With no model
    // selected a sub-page is still displayed, so both are given.
    int formulation, strain_entry, strain_shown, size_entry, size_shown;
  };
  // The entry depends on Str as well as on the model number: strain model 3 shows None under Str
  // 0, while 1, -2 and 14 under Str 1 show the quartic entry. Size model 30 shows None as well,
  // yet the snapshot requires 3 and 30 to stay in the model after OK.
  const Case cases[] = {
      {0, 0, 0, 5, 1, Strain_None, Axial_Sub_Id, Size_None, Platelet_Sub_Id},
      {0, 7, 1, 7, 1, Strain_Axial, Axial_Sub_Id, Size_Platelet, Platelet_Sub_Id},
      {0, 9, -1, 7, 1, Strain_Additional, Additional_Sub_Id, Size_Platelet, Platelet_Sub_Id},
      {0, 3, -3, 7, 1, Strain_None, Axial_Sub_Id, Size_Rules, Size_Rules_Sub_Id},
      {0, 0, -9, 7, 1, Strain_None, Axial_Sub_Id, Size_Rules, Size_Rules_Sub_Id},
      {0, 0, 30, 7, 1, Strain_None, Axial_Sub_Id, Size_None, Platelet_Sub_Id},
      {1, 0, 17, 8, 2, Strain_Additional, Additional_Sub_Id, Size_Harmonic, Harmonic_Sub_Id},
      {1, 1, 15, 7, 2, Strain_Quartic, Quartic_Sub_Id, Size_Harmonic, Harmonic_Sub_Id},
      {1, -2, 22, 7, 2, Strain_Quartic, Quartic_Sub_Id, Size_Harmonic, Harmonic_Sub_Id},
      {1, 14, 21, 7, 2, Strain_Quartic, Quartic_Sub_Id, Size_Harmonic, Harmonic_Sub_Id},
      {-1, 6, 0, 7, 4, Strain_Quartic, Quartic_Sub_Id, Size_None, General_Size_Sub_Id},
      {-1, 0, -2, 7, 4, Strain_Additional, Additional_Sub_Id, Size_Rules, Size_Rules_Sub_Id},
      {2, 0, 0, 7, 3, Strain_None, Axial_Sub_Id, Size_None, General_Size_Sub_Id},
      {3, 0, 16, 9, 5, Strain_Additional, Additional_Sub_Id, Size_Harmonic, Harmonic_Sub_Id},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.str) + "/" + std::to_string(c.strain) + "/" + std::to_string(c.size);
    Fill_Values(c.str, c.strain, c.size, c.npr);
    const std::vector<float> before = Snapshot();
    Size_Strain_Page page = Edit_Ref_Size_Strain(2, 2);
    EXPECT_EQ(page.Title, "Size / Strain Information: Phase  2   Pattern 2 ");
    EXPECT_EQ(page.Title.size(), 48u);
    EXPECT_EQ(page.Formulation, c.formulation) << label;
    EXPECT_EQ(page.Strain_Model, c.strain_entry) << label;
    EXPECT_EQ(page.Strain_Shown, c.strain_shown) << label;
    EXPECT_EQ(page.Size_Model, c.size_entry) << label;
    EXPECT_EQ(page.Size_Shown, c.size_shown) << label;
    // The generalized size parameters belong to formulation entries 3, 4 and 5, which stand for
    // Str 2, -1 and 3.
    EXPECT_EQ(page.General_Size_Enabled, c.str == -1 || c.str == 2 || c.str == 3) << label;
    std::string message;
    EXPECT_TRUE(Store_Size_Strain_Page(page, message)) << label << " " << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(Snapshot(), before) << label;
    // Refine All on both tabs changes codes only: every value stays.
    page.Front = Strain_Tab_Id;
    // The call acts on the tab named by Front, so each tab is brought forward before its own call.
    Size_Strain_Set_All(page, "refin");
    page.Front = Size_Tab_Id;
    Size_Strain_Set_All(page, "refin");
    ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << label << " " << message;
    // Slot 18 is element 34 of the snapshot. The comparison is exact, because a value reread from
    // its rounded cell would differ in the last digits.
    for (int k = 18; k <= 60; ++k) EXPECT_EQ(PAR(2, k, 2), before[2 * (k - 1)]) << label << " slot " << k;
  }
}

TEST_F(Size_Strain, StrainSideShownAsTheFormulationSays) {
  std::string message;
  // Str -1: the strain side as for Str 1, the generalized size parameters; Str1..Str3 not stored.
  Fill_Values(-1, 0, 0, 7);
  Size_Strain_Page page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_EQ(page.Additional_Title, "General Parameters");
  // Twelve parameters take 24 columns, a value and its check box each, so captions are looked up
  // at odd columns.
  EXPECT_EQ(page.Additional.Columns, 24);
  EXPECT_EQ(page.Additional_Captions[1], "Str1");
  EXPECT_EQ(page.Additional_Captions[23], "Str12");
  // The cell shows zero although slot 18 holds about 0.0222222, and the 5.5 typed there must not
  // reach the slot.
  EXPECT_EQ(page.Strain.At(1, 1).Text, "0.00000");
  page.Strain.At(1, 1).Text = "5.5";
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  EXPECT_EQ(PAR(2, 18, 2), 0.0012345678f * 18.0f);

  // Str 0 with strain model 12: five pairs Str4..Str8; OK stores 9.
  Fill_Values(0, 12, 0, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_EQ(page.Strain_Model, Strain_Additional);
  EXPECT_EQ(page.Additional.Columns, 10);
  EXPECT_EQ(page.Additional_Captions[1], "Str4");
  EXPECT_EQ(page.Additional_Captions[9], "Str8");
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Strain_Model, 9);

  // Npr 5: no mixing coefficient whatever the model; Refine All skips it and OK leaves it.
  Fill_Values(1, 4, 0, 5);
  page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_FALSE(page.Mixing_Enabled);
  page.Front = Strain_Tab_Id;
  Size_Strain_Set_All(page, "refin");
  EXPECT_FALSE(page.Mixing.At(2, 1).Checked);
  // Typed while the mixing cell is disabled, the 9 must not get to slot 33.
  page.Mixing.At(1, 1).Text = "9";
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(PAR(2, 33, 2), 0.0012345678f * 33.0f);
  // With Npr 7 it is shown and stored; an empty cell gives its message.
  F().Npr[2] = 7;
  // Npr was changed in the model, and the page is built again to take it up.
  page = Edit_Ref_Size_Strain(2, 2);
  ASSERT_TRUE(page.Mixing_Enabled);
  page.Mixing.At(1, 1).Text = "0.75";
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(PAR(2, 33, 2), 0.75f);
  page.Mixing.At(1, 1).Text = "";
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Lorentzian Strain mixing is undefined");

  // A class with three quartic terms: eight columns, the last pair read-only with a blank caption.
  Fill_Values(1, 8, 0, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  ASSERT_EQ(page.Quartic.Columns, 8);
  EXPECT_EQ(page.Quartic_Labels.Columns[7].State, Column_Read_Only);
  EXPECT_EQ(page.Quartic_Labels.Columns[7].Caption, " ");
  EXPECT_EQ(page.Quartic_Labels.Columns[5].Caption, "S_112");
  EXPECT_EQ(page.Quartic.At(7, 1).Text, "");
  // Another class chosen: its terms go to slots 18 on; the blank entry leaves the model.
  Strain_Laue_Class_Chosen(page, 4);  // mmm
  // Six terms need 12 columns. Only terms 4 to 6 are typed below, in columns 7, 9 and 11; the
  // store relies on the text already standing in the first three.
  ASSERT_EQ(page.Quartic.Columns, 12);
  page.Quartic.At(7, 1).Text = "1";
  page.Quartic.At(9, 1).Text = "2";
  page.Quartic.At(11, 1).Text = "2.5";
  page.Quartic.At(12, 1).Checked = false;
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  EXPECT_EQ(F().Strain_Model, 3);
  // Term 6 goes to slot 17 + 6 = 23. Its code was 231 from Fill_Values, so the 0 comes from the
  // cleared check box.
  EXPECT_EQ(PAR(2, 23, 2), 2.5f);
  EXPECT_EQ(PAR_Code(2, 23, 2), 0.0f);
  Strain_Laue_Class_Chosen(page, 16);
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Strain_Model, 3);
  page = Edit_Ref_Size_Strain(2, 2);
  page.Quartic.At(3, 1).Text = "x";
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Broadening model was not completly fill");

  // The axial vector chosen over "None".
  Fill_Values(0, 0, 0, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_FALSE(page.Axial_Grid_Enabled);
  Strain_Model_Chosen(page, Strain_Axial);
  EXPECT_TRUE(page.Axial_Enabled && page.Axial_Grid_Enabled);
  // Choosing the entry enables the grid without giving it a vector, so the store fails until three
  // components are typed.
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Axial vector is undefined");
  EXPECT_EQ(F().Strain_Model, 7);  // stored before the failure, as the message says
  for (int i = 1; i <= 3; ++i) page.Axial.At(i, 1).Text = std::to_string(i);
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Axial_Vector[3], 3.0f);
  page.Strain.At(3, 1).Text = "";
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Undefine Values parameters");
}

TEST_F(Size_Strain, SizeSideRulesHarmonicsAndGeneralParameters) {
  std::string message;
  // Str 2 with no size model: "None" on the strain side, sub-page 286 shown; OK writes the six.
  Fill_Values(2, 0, 0, 7);
  Size_Strain_Page page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_EQ(page.Strain_Model, Strain_None);
  EXPECT_EQ(page.Size_Shown, General_Size_Sub_Id);
  // Parameter j has its value in column 2j - 1 and goes to slot 50 + j, so the sixth is column 11
  // and slot 56.
  for (int j = 1; j <= 6; ++j) page.General_Size.At(2 * j - 1, 1).Text = std::to_string(j);
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(PAR(2, 50 + j, 2), static_cast<float>(j));
  EXPECT_EQ(F().Strain_Model, 0);
  EXPECT_EQ(F().Size_Model, 0);
  // List 1413 switches sub-page 286.
  Size_Strain_Formulation_Chosen(page, 2);
  EXPECT_FALSE(page.General_Size_Enabled);
  Size_Strain_Formulation_Chosen(page, 5);
  EXPECT_TRUE(page.General_Size_Enabled);
  page.General_Size.At(5, 1).Text = "";
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Generalized Size Parameters undefined");
  // Entry 5 stands for Str 3, and it is stored although the store then fails on the empty cell. A
  // refused page can thus leave part of its choices in the model.
  EXPECT_EQ(F().Str, 3);

  // Three rules shown; a fourth complete row gives four; cleared rows give the message and none.
  Fill_Values(0, 0, -3, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  EXPECT_EQ(page.Rules.At(5, 3).Text, "5");
  EXPECT_EQ(page.Rules.At(1, 4).Text, "");
  // A rule takes five coefficients, then a value in column 6 and its check box in column 7.
  const char* fourth[] = {"1", "-1", "0", "2", "1", "0.125"};
  for (int k = 1; k <= 6; ++k) page.Rules.At(k, 4).Text = fourth[k - 1];
  page.Rules.At(7, 4).Checked = true;
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  // The number of complete rules is stored negative, four as -4.
  EXPECT_EQ(F().Size_Model, -4);
  EXPECT_EQ(F().SelSize_Coeff(2, 4), -1.0f);
  // Rule r has its value in slot 50 + r. Slot 54 had code 0 from Fill_Values, so the 1 comes from
  // the check box.
  EXPECT_EQ(PAR(2, 54, 2), 0.125f);
  EXPECT_EQ(PAR_Code(2, 54, 2), 1.0f);
  for (int r = 1; r <= 4; ++r)
    for (int k = 1; k <= 6; ++k) page.Rules.At(k, r).Text.clear();
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(message, "Incorrect number of rules");
  EXPECT_EQ(F().Size_Model, 0);
  // One complete rule would name the platelet model: no rules either.
  for (int k = 1; k <= 6; ++k) page.Rules.At(k, 1).Text = fourth[k - 1];
  EXPECT_FALSE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Size_Model, 0);

  // m3 with five K captions; 4/mmm relabels to eight Ylm and stores 21 with eight coefficients.
  Fill_Values(1, 0, 17, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  // Entry numbers of the list are not model numbers: model 17 is entry 4, and entry 11 chosen
  // below stores model 21.
  EXPECT_EQ(page.Harmonic_Labels.Selected, 4);
  ASSERT_EQ(page.Harmonic.Columns, 10);
  EXPECT_EQ(page.Harmonic_Labels.Columns[9].Caption, "K81");
  Size_Laue_Class_Chosen(page, 11);
  ASSERT_EQ(page.Harmonic.Columns, 16);
  EXPECT_EQ(page.Harmonic_Labels.Columns[15].Caption, "Y64-");
  // The first five terms keep the text they had under the former class; only the three new ones
  // are typed.
  for (int t = 6; t <= 8; ++t) page.Harmonic.At(2 * t - 1, 1).Text = std::to_string(t);
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  EXPECT_EQ(F().Size_Model, 21);
  // The text of term 1 was not edited, so its slot keeps the exact value although the class
  // changed.
  EXPECT_EQ(PAR(2, 51, 2), 0.0012345678f * 51.0f);
  EXPECT_EQ(PAR(2, 58, 2), 8.0f);

  // Fix All with the platelet sub-page in front changes nothing; a needle vector stays -1.
  Fill_Values(0, 0, -1, 7);
  page = Edit_Ref_Size_Strain(2, 2);
  const Size_Strain_Page shown = page;
  page.Front = Size_Tab_Id;
  Size_Strain_Set_All(page, "fixed");
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(page.Platelet.At(i, 1).Text, shown.Platelet.At(i, 1).Text);
  page.Platelet.At(2, 1).Text = "1.5";
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Size_Model, -1);
  EXPECT_EQ(F().Platelet_Vector[2], 1.5f);
  // None chosen by the user clears the model to 0, unlike the None shown for size model 30 in the
  // first test, which leaves that number in place.
  Size_Model_Chosen(page, Size_None);
  EXPECT_FALSE(page.Platelet_Grid_Enabled);
  ASSERT_TRUE(Store_Size_Strain_Page(page, message));
  EXPECT_EQ(F().Size_Model, 0);
}

// Works on the example files, to show what the in-memory fixture cannot: that page values survive
// the writer and the reader.
class Size_Strain_File : public testing_support::Editor_Examples {
 protected:
  std::string Written() {
    // The save goes to another name, so the example is not overwritten. A test has to set
    // Code_File again before it loads the next example.
    Editor.Code_File = "written";
    Mark_Model_Changed();
    EXPECT_TRUE(Save_Control_File());
    return Read("written.pcr");
  }
};

TEST_F(Size_Strain_File, OkOnEveryPhaseAndPatternOfTheExamplesWritesTheSameFile) {
  int pages = 0;
  for (const char* code :
       {"pnma_s", "mag_mnx", "modes_pto", "mix_x", "tof_banks", "nacl_sx_two", "ed_nacl", "rigid_n", "si_irf"}) {
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
    // Both texts come from the same writer, so differences in layout between the example and a
    // saved file do not matter.
    const std::string before = Written();
    // A pattern count of 0 still gives one page for each phase, for pattern 1.
    for (int ph = 1; ph <= PCR.Nph; ++ph)
      for (int p = 1; p <= std::max(PCR.NPATT, 1); ++p) {
        Size_Strain_Page page = Edit_Ref_Size_Strain(ph, p);
        std::string message;
        EXPECT_TRUE(Store_Size_Strain_Page(page, message)) << code << " " << ph << " " << p << " " << message;
        ++pages;
      }
    EXPECT_EQ(Written(), before) << code;
  }
  // Nine examples with one page each would give 9, so a larger count means that further phases or
  // patterns were visited.
  EXPECT_GT(pages, 9);
}

TEST_F(Size_Strain_File, TypedModelsAreSavedAndReadBack) {
  Editor.Code_File = "pnma_n";
  ASSERT_TRUE(Load_Control_File());
  Size_Strain_Page page = Edit_Ref_Size_Strain(1, 1);
  Strain_Model_Chosen(page, Strain_Axial);
  const char* axis[] = {"0.1", "0.2", "0.7"};
  for (int i = 1; i <= 3; ++i) page.Axial.At(i, 1).Text = axis[i - 1];
  // Column 3 is the second strain value, kept in slot 19, and column 4 its check box.
  page.Strain.At(3, 1).Text = "0.0625";
  page.Strain.At(4, 1).Checked = true;
  Size_Model_Chosen(page, Size_Rules);
  // One row for each rule, holding the five numbers that go to SelSize_Coeff; the value of rule r,
  // 0.01 * r, is typed separately in column 6.
  const int rules[3][5] = {{1, 0, 0, 2, 1}, {0, 0, 1, 2, 0}, {1, 1, 0, 3, 1}};
  for (int r = 1; r <= 3; ++r) {
    for (int k = 1; k <= 5; ++k) page.Rules.At(k, r).Text = std::to_string(rules[r - 1][k - 1]);
    page.Rules.At(6, r).Text = "0.0" + std::to_string(r);
  }
  std::string message;
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  Editor.Code_File = "pnma_n";
  Mark_Model_Changed();
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Str, 0);
  EXPECT_EQ(f.Strain_Model, 7);
  EXPECT_FLOAT_EQ(f.Axial_Vector[3], 0.7f);
  EXPECT_FLOAT_EQ(PAR(1, 19, 1), 0.0625f);
  // Only the magnitude is checked: it tells a refined parameter from a fixed one and leaves the
  // number and sign of the code open.
  EXPECT_GE(std::fabs(PAR_Code(1, 19, 1)), 1.0f);
  EXPECT_EQ(f.Size_Model, -3);
  for (int r = 1; r <= 3; ++r) {
    for (int k = 1; k <= 5; ++k)
      EXPECT_EQ(f.SelSize_Coeff(k, r), static_cast<float>(rules[r - 1][k - 1])) << r << "," << k;
    EXPECT_FLOAT_EQ(PAR(1, 50 + r, 1), 0.01f * static_cast<float>(r)) << r;
  }
}

TEST_F(Size_Strain_File, AnotherLaueClassIsSavedAndReadBack) {
  Editor.Code_File = "pnma_n";
  ASSERT_TRUE(Load_Control_File());
  Size_Strain_Page page = Edit_Ref_Size_Strain(1, 1);
  // Strain model 3 counts as quartic under Str 1 but not under Str 0, so the formulation is chosen
  // first.
  Size_Strain_Formulation_Chosen(page, 2);  // general strain
  Strain_Model_Chosen(page, Strain_Quartic);
  Strain_Laue_Class_Chosen(page, 4);  // mmm: six terms
  ASSERT_EQ(page.Quartic.Columns, 12);
  // Term t gets 0.5 * t in column 2t - 1 and returns in slot 17 + t: term 6 is 3.0 in slot 23.
  for (int t = 1; t <= 6; ++t) page.Quartic.At(2 * t - 1, 1).Text = std::to_string(0.5 * t);
  // Column 4 is the check box of term 2, whose code is looked up in slot 19 after the reload.
  page.Quartic.At(4, 1).Checked = true;
  Size_Model_Chosen(page, Size_Harmonic);
  Size_Laue_Class_Chosen(page, 11);  // 4/mmm: eight terms
  ASSERT_EQ(page.Harmonic.Columns, 16);
  // Term t returns in slot 50 + t, so term 8 is 2.0 in slot 58.
  for (int t = 1; t <= 8; ++t) page.Harmonic.At(2 * t - 1, 1).Text = std::to_string(0.25 * t);
  std::string message;
  ASSERT_TRUE(Store_Size_Strain_Page(page, message)) << message;
  Editor.Code_File = "pnma_n";
  Mark_Model_Changed();
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  const PCR_Phase_Type& f = PCR_Phases[1];
  EXPECT_EQ(f.Str, 1);
  EXPECT_EQ(f.Strain_Model, 3);
  EXPECT_EQ(f.Size_Model, 21);
  for (int t = 1; t <= 6; ++t) EXPECT_FLOAT_EQ(PAR(1, 17 + t, 1), 0.5f * static_cast<float>(t)) << t;
  EXPECT_GE(std::fabs(PAR_Code(1, 19, 1)), 1.0f);
  for (int t = 1; t <= 8; ++t) EXPECT_FLOAT_EQ(PAR(1, 50 + t, 1), 0.25f * static_cast<float>(t)) << t;
  // Reopened, the page shows what was typed.
  page = Edit_Ref_Size_Strain(1, 1);
  EXPECT_EQ(page.Quartic_Labels.Selected, 4);
  // Entry 11 was chosen, but what is kept is model 21, which reopens as entry 10.
  EXPECT_EQ(page.Harmonic_Labels.Selected, 10);
}

}  // namespace
}  // namespace tarnvale::editor
