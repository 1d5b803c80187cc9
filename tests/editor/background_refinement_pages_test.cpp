// The background refinement pages without their windows: points with their method and codes,
// the import of a background file into the page (the model changes on OK only), the point
// limits, and the coefficients of each polynomial and series form; OKs without an edit keep the
// model and write the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "background_refinement_pages.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Background_Refinement_Pages : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 1;
  }
  Background_Refinement_Pages() { example_data_ = testing_support::All_Example_Data(); }
  static void Points(int nba) {
    PCR_Pattern_Type& p = PCR_Patterns[1];
    p.Nba = nba;
    p.Nba_Sign = nba < 0 ? -1 : 1;
    for (int i = 1; i <= std::abs(nba); ++i) {
      p.Bkg_Pos[i] = 10.0f * static_cast<float>(i) + 0.00012f;
      p.GLB[13 + i] = 100.0f + static_cast<float>(i) / 7.0f;
      p.GLB_Code[13 + i] = 0.0f;
    }
  }
};

TEST_F(Background_Refinement_Pages, Points_Shown_And_Stored) {
  Points(3);
  PCR_Patterns[1].GLB_Code[15] = 31.0f;
  Background_Points_Page page = Fill_Background_Points_Page(1);
  EXPECT_EQ(page.Title, "Linear interpolation between a set of Background Points: Pattern  1");
  EXPECT_TRUE(page.Linear);
  EXPECT_TRUE(page.Codes_Editable);
  ASSERT_EQ(page.Grid.Rows, 3);
  EXPECT_EQ(page.Grid.Row_Labels[3], "  3");
  EXPECT_EQ(page.Grid.At(1, 1).Text, "10.000");
  EXPECT_EQ(page.Grid.At(2, 2).Colour, Colour_Refin);
  EXPECT_TRUE(page.Grid.At(3, 2).Checked);
  EXPECT_FALSE(page.Grid.At(3, 1).Checked);

  // OK without an edit: the model bit for bit, the code 31 kept under its ticked box.
  const PCR_Pattern_Type before = PCR_Patterns[1];
  std::string message;
  ASSERT_TRUE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].Bkg_Pos, before.Bkg_Pos);
  EXPECT_EQ(PCR_Patterns[1].GLB, before.GLB);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code, before.GLB_Code);
  EXPECT_EQ(PCR_Patterns[1].Nba, 3);

  // Three points and splines: refused with its message; the method stays, OK stores -3.
  EXPECT_FALSE(Background_Points_Splines_Chosen(page, message));
  EXPECT_EQ(message, "You need 5 points as minimum");
  EXPECT_TRUE(page.Codes_Editable);
  page.Linear = false;  // the radio as clicked
  page.Grid.At(3, 1).Checked = true;
  ASSERT_TRUE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].Nba, -3);
  EXPECT_EQ(PCR_Patterns[1].Nba_Sign, -1);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[14], 0.0f);  // splines store no box

  // A fourth row left empty refuses the OK and stores nothing; one point is too few.
  page = Fill_Background_Points_Page(1);
  EXPECT_FALSE(page.Linear);
  EXPECT_FALSE(page.Codes_Editable);
  Background_Points_Count_Changed(page, 4);
  EXPECT_FALSE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(message, "Some fields are undefined");
  EXPECT_EQ(PCR_Patterns[1].Nba, -3);
  Background_Points_Count_Changed(page, 1);
  EXPECT_FALSE(Background_Points_Linear_Chosen(page, message));
  EXPECT_EQ(message, "You need 2 points as minimum");
  EXPECT_FALSE(Store_Background_Points_Page(1, page, message));
  // Beyond the 377 points a pattern holds: refused.
  Background_Points_Count_Changed(page, 378);
  EXPECT_FALSE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].Nba, -3);
}

TEST_F(Background_Refinement_Pages, Linear_Chosen_Repaints_By_Boxes) {
  Points(-5);
  PCR_Patterns[1].GLB_Code[14] = 21.0f;
  Background_Points_Page page = Fill_Background_Points_Page(1);
  EXPECT_FALSE(page.Linear);
  EXPECT_EQ(page.Grid.At(2, 1).Colour, Colour_Default);
  std::string message;
  ASSERT_TRUE(Background_Points_Linear_Chosen(page, message));
  EXPECT_TRUE(page.Codes_Editable);
  EXPECT_EQ(page.Grid.At(2, 1).Colour, Colour_Refin);
  EXPECT_EQ(page.Grid.At(2, 2).Colour, Colour_Fixed);
  Background_Points_Set_All(page, "refin");
  ASSERT_TRUE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].Nba, 5);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[14], 21.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[15], 1.0f);
}

TEST_F(Background_Refinement_Pages, Import_Into_The_Page) {
  Points(3);
  Write("b.bgr", "! background\n\n 10.0 120.5\n20.0 118.0 0\n30 1 2 3\r\n 40.0 117.0 21\n");
  Background_Points_Page page = Fill_Background_Points_Page(1);
  std::string message;
  ASSERT_TRUE(Import_Background_File(page, "b.bgr", message));
  // One line had three numbers: splines, three points with their codes.
  EXPECT_FALSE(page.Linear);
  EXPECT_FALSE(page.Codes_Editable);
  ASSERT_EQ(page.Count, 3);
  EXPECT_EQ(page.Grid.At(2, 1).Text, "120.500");
  // The model is untouched until OK (Cancel leaves positions and Nba as they were).
  EXPECT_EQ(PCR_Patterns[1].GLB[14], 100.0f + 1.0f / 7.0f);
  ASSERT_TRUE(Store_Background_Points_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].Nba, -3);
  EXPECT_EQ(PCR_Patterns[1].Bkg_Pos[3], 40.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB[14], 120.5f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[16], 21.0f);

  // Two numbers per line: linear, codes 0 shown fixed.
  Write("c.bgr", "5 50\n6 60\n");
  ASSERT_TRUE(Import_Background_File(page, "c.bgr", message));
  EXPECT_TRUE(page.Linear);
  EXPECT_EQ(page.Grid.At(2, 2).Colour, Colour_Fixed);
  // No file: splines without rows.
  ASSERT_TRUE(Import_Background_File(page, "missing.bgr", message));
  EXPECT_FALSE(page.Linear);
  EXPECT_EQ(page.Count, 0);
  EXPECT_FALSE(page.Grid_Enabled);
  // More points than a pattern holds: refused, the page as it was.
  std::string many;
  for (int i = 1; i <= 378; ++i) many += std::to_string(i) + " 1\n";
  Write("d.bgr", many);
  page = Fill_Background_Points_Page(1);
  EXPECT_FALSE(Import_Background_File(page, "d.bgr", message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(page.Count, 3);
}

TEST_F(Background_Refinement_Pages, Polynomial_Forms) {
  // nba: coefficients shown per grid (value 1..6), grids enabled, tail of the top grid read-only.
  const struct {
    int nba;
    std::array<int, 4> first;   // Bck of value 1 of each grid, 0 none
    std::array<int, 4> values;  // values per grid
    std::array<bool, 4> enabled;
    bool tail;
    const char* group;
  } forms[] = {{1, {1, 0, 0, 0}, {4, 0, 0, 0}, {true, false, false, false}, true, ""},
               {0, {1, 0, 0, 0}, {6, 0, 0, 0}, {true, false, false, false}, false, " "},
               {-1, {1, 13, 19, 0}, {6, 6, 6, 0}, {true, true, true, true}, false, ""},
               {-3, {1, 7, 0, 0}, {6, 6, 0, 0}, {true, true, false, true}, false, "Background Polynomial"},
               {-4, {1, 7, 13, 0}, {6, 6, 6, 0}, {true, true, true, false}, false, "Background Polynomial"},
               {-5, {1, 7, 13, 19}, {6, 6, 6, 6}, {true, true, true, true}, false, "Background Polynomial"}};
  for (int k = 1; k <= 24; ++k) {
    PCR_Patterns[1].GLB[13 + k] = 1.0f / static_cast<float>(k) + 1000.0f * static_cast<float>(k);
    PCR_Patterns[1].GLB_Code[13 + k] = k % 3 == 0 ? 10.0f * static_cast<float>(k) + 1.0f : 0.0f;
  }
  for (const auto& f : forms) {
    PCR_Patterns[1].Nba = f.nba;
    Background_Polynomial_Page page = Fill_Background_Polynomial_Page(1);
    EXPECT_EQ(page.Grid_Enabled, f.enabled) << f.nba;
    EXPECT_EQ(page.Top_Tail_Read_Only, f.tail) << f.nba;
    EXPECT_EQ(page.Group_Text, f.group) << f.nba;
    for (int g = 0; g < 4; ++g)
      for (int j = 1; j <= 6; ++j) {
        const int k = Polynomial_Coefficient(f.nba, g, j);
        const bool shown = j <= f.values[g];
        EXPECT_EQ(k, shown ? f.first[g] + j - 1 : 0) << f.nba << " " << g << " " << j;
        EXPECT_EQ(page.Grids[g].At(2 * j - 1, 1).Text.empty(), !shown);
      }
    const PCR_Pattern_Type before = PCR_Patterns[1];
    std::string message;
    ASSERT_TRUE(Store_Background_Polynomial_Page(1, page, message)) << f.nba;
    EXPECT_EQ(PCR_Patterns[1].GLB, before.GLB) << f.nba;
    EXPECT_EQ(PCR_Patterns[1].GLB_Code, before.GLB_Code) << f.nba;
  }
  EXPECT_EQ(Fill_Background_Polynomial_Page(1).Title, "24 Coefficients Chebychev polynomial background: Pattern  1");

  // A typed coefficient and Refine All: the model's value again, blue and ticked; OK ticks give 1.
  PCR_Patterns[1].Nba = 0;
  Background_Polynomial_Page page = Fill_Background_Polynomial_Page(1);
  page.Grids[0].At(1, 1).Text = "5";
  Background_Polynomial_Set_All(page, 1, "refin");
  EXPECT_EQ(page.Grids[0].At(1, 1).Colour, Colour_Refin);
  EXPECT_TRUE(page.Grids[0].At(2, 1).Checked);
  std::string message;
  ASSERT_TRUE(Store_Background_Polynomial_Page(1, page, message));
  EXPECT_EQ(PCR_Patterns[1].GLB[14], 1001.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[14], 1.0f);
  EXPECT_EQ(PCR_Patterns[1].GLB_Code[16], 31.0f);
  page.Grids[0].At(3, 1).Text = "";
  EXPECT_FALSE(Store_Background_Polynomial_Page(1, page, message));
  EXPECT_EQ(message, "Some fields are undefined");
}

TEST_F(Background_Refinement_Pages, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_xn", "si", "tof_banks", "two_patterns_si", "ed_nacl"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    for (int n = 1; n <= PCR.NPATT; ++n) {
      const int nba = PCR_Patterns[n].Nba;
      if (nba >= 2 || nba <= -6) {
        ASSERT_TRUE(Store_Background_Points_Page(n, Fill_Background_Points_Page(n), message)) << example;
      } else if (nba != -2) {
        ASSERT_TRUE(Store_Background_Polynomial_Page(n, Fill_Background_Polynomial_Page(n), message)) << example;
      }
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
  // Points of both methods, written, read back and accepted again.
  for (const int nba : {7, -8}) {
    Load_Example("si");
    Points(nba);
    PCR_Patterns[1].GLB_Code[15] = 21.0f;
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File());
    ASSERT_EQ(PCR_Patterns[1].Nba, nba);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read("si.pcr");
    std::string message;
    ASSERT_TRUE(Store_Background_Points_Page(1, Fill_Background_Points_Page(1), message));
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read("si.pcr"), before) << nba;
  }
}

}  // namespace
}  // namespace tarnvale::editor
