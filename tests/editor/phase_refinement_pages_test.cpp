// The propagation-vectors and further-parameters pages of a phase without their windows: the
// rows shown, the count changes, an OK that refuses unreadable cells and stores nothing, names
// of the model's 14 characters, and an OK without an edit writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "phase_refinement_pages.h"

namespace tarnvale::editor {
namespace {

class Phase_Refinement_Pages : public testing_support::Editor_Directory {
 protected:
  Phase_Refinement_Pages() { example_data_ = testing_support::All_Example_Data(); }
  void One_Phase() {
    Init_PCR_Defaults();
    PCR.NPATT = 2;
    PCR.Nph = 1;
  }
};

TEST_F(Phase_Refinement_Pages, Vectors_Shown_Changed_And_Stored) {
  One_Phase();
  PCR_Phase_Type& f = PCR_Phases[1];
  // Two vectors with their opposites.
  f.Nvk = 4;
  f.Nvk_Negative = 'Y';
  f.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.123456f};
  f.Magnetic.Kvec_Code[1] = {0.0f, 0.0f, 21.0f};
  f.Magnetic.Kvec[2] = {0.0f, 0.5f, 0.0f};
  Vectors_Page page = Fill_Vectors_Page(1);
  EXPECT_EQ(page.Title, "Propagation vectors: Phase  1  ");
  EXPECT_EQ(page.Count, 2);
  EXPECT_TRUE(page.Minus_K);
  EXPECT_TRUE(page.Grid_Enabled);
  ASSERT_EQ(page.Grid.Rows, 2);
  EXPECT_EQ(page.Grid.Row_Labels[2], "Vec #  2");
  EXPECT_EQ(page.Grid.At(5, 1).Text, "0.12346");
  EXPECT_EQ(page.Grid.At(5, 1).Colour, Colour_Refin);
  EXPECT_TRUE(page.Grid.At(6, 1).Checked);
  EXPECT_EQ(page.Grid.At(1, 1).Colour, Colour_Fixed);

  // OK without an edit: Nvk 4 and "Y" again, the components bit for bit.
  std::string message;
  ASSERT_TRUE(Store_Vectors_Page(1, page, message));
  EXPECT_EQ(f.Nvk, 4);
  EXPECT_EQ(f.Nvk_Negative, 'Y');
  EXPECT_EQ(f.Magnetic.Kvec[1][2], 0.123456f);
  EXPECT_EQ(f.Magnetic.Kvec_Code[1][2], 21.0f);

  // A third row added and left empty: refused, nothing stored.
  Vectors_Count_Changed(page, 3);
  EXPECT_EQ(page.Grid.Rows, 3);
  EXPECT_EQ(page.Grid.At(1, 2).Text, "0.00000");
  EXPECT_TRUE(page.Grid.At(1, 3).Text.empty());
  page.Grid.At(2, 1).Checked = true;
  EXPECT_FALSE(Store_Vectors_Page(1, page, message));
  EXPECT_EQ(message, "Some fields are undefined");
  EXPECT_EQ(f.Nvk, 4);
  EXPECT_EQ(f.Magnetic.Kvec_Code[1][0], 0.0f);
  // Filled and ticked, without -k.
  for (int c : {1, 3, 5}) page.Grid.At(c, 3).Text = "0.25";
  page.Minus_K = false;
  ASSERT_TRUE(Store_Vectors_Page(1, page, message));
  EXPECT_EQ(f.Nvk, 3);
  EXPECT_EQ(f.Nvk_Negative, 'N');
  EXPECT_EQ(f.Magnetic.Kvec_Code[1][0], 1.0f);
  EXPECT_EQ(f.Magnetic.Kvec[3][1], 0.25f);

  // No vector: the grid and the box disabled; 0 stores "N". A count past the room is refused.
  Vectors_Count_Changed(page, 0);
  EXPECT_FALSE(page.Grid_Enabled);
  page.Minus_K = true;
  ASSERT_TRUE(Store_Vectors_Page(1, page, message));
  EXPECT_EQ(f.Nvk, 0);
  EXPECT_EQ(f.Nvk_Negative, 'N');
  EXPECT_FALSE(Fill_Vectors_Page(1).Grid_Enabled);
  page.Count = Max_Page_Vectors + 1;
  EXPECT_FALSE(Store_Vectors_Page(1, page, message));
  EXPECT_EQ(f.Nvk, 0);
}

TEST_F(Phase_Refinement_Pages, Further_Parameters_Per_Pattern) {
  One_Phase();
  PCR_Phase_Type& f = PCR_Phases[1];
  Further_Page page = Fill_Further_Page(1, 1);
  EXPECT_EQ(page.Title, "Futher Parameters: Phase  1   Pattern 1 ");
  EXPECT_FALSE(page.Grid_Enabled);
  Further_Count_Changed(page, 2);
  EXPECT_TRUE(page.Grid_Enabled);
  EXPECT_EQ(page.Grid.Row_Labels[1], "Parameter #1");
  EXPECT_EQ(page.Grid.Row_Labels[2], "Parameter #2");
  std::string message;
  EXPECT_FALSE(Store_Further_Page(1, 1, page, message));
  EXPECT_EQ(f.Furth, 0);

  // Names of the model's 14 characters are kept whole.
  page.Grid.At(1, 1).Text = "Amplitude_GM1+";
  page.Grid.At(2, 1).Text = "1.5";
  page.Grid.At(3, 1).Checked = true;
  page.Grid.At(1, 2).Text = " T11 ";
  page.Grid.At(2, 2).Text = "-0.25";
  ASSERT_TRUE(Store_Further_Page(1, 1, page, message));
  EXPECT_EQ(f.Furth, 2);
  EXPECT_EQ(f.Furth_Name[1], "Amplitude_GM1+");
  EXPECT_EQ(f.Furth_Name[2], "T11");
  EXPECT_EQ(f.PAR(98, 1), 1.5f);
  EXPECT_EQ(f.PAR_Code(98, 1), 1.0f);
  EXPECT_EQ(f.PAR(99, 1), -0.25f);

  // Pattern 2 shows the same names with its own values and codes.
  f.PAR(98, 2) = 7.0f;
  f.PAR_Code(98, 2) = 0.0f;
  page = Fill_Further_Page(1, 2);
  EXPECT_EQ(page.Grid.At(1, 1).Text, "Amplitude_GM1+");
  EXPECT_EQ(page.Grid.At(2, 1).Text, "7.0000");
  EXPECT_FALSE(page.Grid.At(3, 1).Checked);
  Further_Set_All(page, "refin");
  EXPECT_TRUE(page.Grid.At(3, 2).Checked);
  ASSERT_TRUE(Store_Further_Page(1, 2, page, message));
  EXPECT_EQ(f.PAR_Code(98, 2), 1.0f);
  EXPECT_EQ(f.PAR_Code(98, 1), 1.0f);

  // A lower count drops the last parameter without clearing its values.
  Further_Count_Changed(page, 1);
  ASSERT_TRUE(Store_Further_Page(1, 2, page, message));
  EXPECT_EQ(f.Furth, 1);
  EXPECT_EQ(f.PAR(99, 1), -0.25f);
}

TEST_F(Phase_Refinement_Pages, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"mag_k", "mag_mnx", "rigid_n", "modes_pto", "pnma_xn"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      ASSERT_TRUE(Store_Vectors_Page(ph, Fill_Vectors_Page(ph), message)) << example;
      for (int n = 1; n <= PCR.NPATT; ++n)
        ASSERT_TRUE(Store_Further_Page(ph, n, Fill_Further_Page(ph, n), message)) << example;
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

}  // namespace
}  // namespace tarnvale::editor
