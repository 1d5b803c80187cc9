// The Output Information dialog's main, general and pattern pages without the window: the cells
// shown for each switch, the rules after a toggle, the stores of OK (a switch changes only when a
// cell of it was changed), the single-pattern box with its title rule, and RPA, CIF and SYM;
// patterns beyond the seven columns kept as read.
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model_operations.h"
#include "output_dialog.h"
#include "model/pcr_model.h"

namespace tarnvale::editor {
namespace {

class Output_Dialog : public testing_support::Editor_Directory {
 protected:
  Output_Dialog() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
  static bool& At(Output_Controls& c, int grid, int row, int p) { return c.Grids[grid][row][p]; }
};

TEST_F(Output_Dialog, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_x", "pnma_xn", "mix_x", "rigid_n", "fr_fe", "sa_mag"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    ASSERT_TRUE(Store_Output_Dialog(Fill_Output_Dialog(), message)) << example << message;
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Output_Dialog, Cells_Shown_And_Values_No_Cell_Stands_For_Kept) {
  Load_Example("pnma_xn");
  PCR_Patterns[1].Ioc = 2;
  PCR_Patterns[1].Hkl = -2;
  PCR_Patterns[1].Prf = -3;
  PCR_Patterns[1].Ipr = -1;  // no cell stands for it
  PCR_Patterns[2].Ipr = 1;
  Output_Controls c = Fill_Output_Dialog();
  EXPECT_FALSE(c.Single_Enabled);
  EXPECT_TRUE(At(c, 1514, 5, 1) && At(c, 1514, 6, 1));
  EXPECT_TRUE(At(c, 1519, 2, 1));
  EXPECT_TRUE(At(c, 1520, 1, 1));
  EXPECT_FALSE(At(c, 1514, 4, 1));
  EXPECT_TRUE(c.Column_Read_Only[3] && c.Column_Read_Only[7]);
  EXPECT_FALSE(c.Column_Read_Only[2]);
  ASSERT_EQ(c.Plot.size(), 4u);
  // Pattern 2: the first row of grid 1521 with Ipr 1 stores 2.
  At(c, 1521, 1, 2) = true;
  Output_Pattern_Pages('M', c, 1521, 1, 2);
  // Pattern 1: unticking row 5 unticks row 6, and Ioc becomes 0.
  At(c, 1514, 5, 1) = false;
  Output_General_Page('m', c, 1514, 5, 1);
  EXPECT_FALSE(At(c, 1514, 6, 1));
  // Alternatives: ticking row 3 of 1518 for pattern 2 leaves it the only one.
  At(c, 1518, 1, 2) = true;
  At(c, 1518, 3, 2) = true;
  Output_Pattern_Pages('M', c, 1518, 3, 2);
  EXPECT_FALSE(At(c, 1518, 1, 2));
  std::string message;
  ASSERT_TRUE(Store_Output_Dialog(c, message)) << message;
  EXPECT_EQ(PCR_Patterns[1].Ioc, 0);
  EXPECT_EQ(PCR_Patterns[1].Ipr, -1);  // kept
  EXPECT_EQ(PCR_Patterns[1].Hkl, -2);  // kept, shown in row 2
  EXPECT_EQ(PCR_Patterns[1].Prf, -3);
  EXPECT_EQ(PCR_Patterns[2].Ipr, 2);
  EXPECT_EQ(PCR_Patterns[2].Fou, 3);
}

TEST_F(Output_Dialog, Main_Page_Title_Rpa_Cif_Sym_And_Limits) {
  Load_Example("pnma_x");
  PCR.Title = "Perovskite";
  PCR.Single_Pattern_Form = false;
  Output_Controls c = Fill_Output_Dialog();
  EXPECT_FALSE(c.Single);
  c.Single = true;
  c.Rpa = true;
  Output_Main_Rules(c, 1019);
  c.Cif = true;
  Output_Main_Rules(c, 1020);
  EXPECT_FALSE(c.Rpa);
  EXPECT_FALSE(c.Sav_Enabled);
  c.Sym = true;
  c.Pcr_Item = 2;
  c.Plot[0].Ticked = true;
  Output_Pattern_Pages('M', c, 1526, 1, 1);
  EXPECT_TRUE(c.Plot[0].Editable);
  c.Plot[0].Low = "10";
  c.Plot[0].High = "x";
  std::string message;
  EXPECT_FALSE(Store_Output_Dialog(c, message));
  EXPECT_EQ(PCR.Title, "Perovskite");  // nothing stored
  c.Plot[0].High = "100";
  ASSERT_TRUE(Store_Output_Dialog(c, message)) << message;
  EXPECT_EQ(PCR.Title, "COMM Perovskite");
  EXPECT_TRUE(PCR.Single_Pattern_Form);
  EXPECT_EQ(PCR.Rpa, -1);
  EXPECT_EQ(PCR.Sym, 1);
  EXPECT_EQ(PCR.Pcr, 2);
  EXPECT_EQ(PCR_Patterns[1].Ls2, 4);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Th2_TOF2, 100.0f);
  // Unticked again: the text after the word stays, with its blank.
  c = Fill_Output_Dialog();
  c.Single = false;
  ASSERT_TRUE(Store_Output_Dialog(c, message));
  EXPECT_EQ(PCR.Title, " Perovskite");
  // The SAV rows: ticking one ticks all and stores Rpa 2 with the limits.
  c = Fill_Output_Dialog();
  c.Cif = false;
  Output_Main_Rules(c, 1020);
  c.Sav[0].Ticked = true;
  Output_Pattern_Pages('M', c, 1525, 1, 1);
  c.Sav[0].Low = "5";
  c.Sav[0].High = "90";
  ASSERT_TRUE(Store_Output_Dialog(c, message)) << message;
  EXPECT_EQ(PCR.Rpa, 2);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Th1_TOF1, 5.0f);
}

TEST_F(Output_Dialog, Patterns_Beyond_The_Seventh_Are_Kept_As_Read) {
  Load_Example("pnma_n");
  while (PCR.NPATT < 9) {
    ASSERT_TRUE(Add_Pattern_Slot());
    ++PCR.NPATT;
  }
  // Patterns 8 and 9 carry a value for each switch the columns show, and limits of their own.
  for (const int p : {8, 9}) {
    PCR_Pattern_Type& q = PCR_Patterns[p];
    q.Ls1 = q.Ls3 = q.Ana = 1;
    q.Ls2 = 4;
    q.Ipr = 3;
    q.Ioc = 2;
    q.Ppl = 2;
    q.Fou = 4;
    q.Hkl = -5;
    q.Prf = 3;
    q.Th1_TOF1 = 11.0f * static_cast<float>(p);
    q.Th2_TOF2 = 120.0f + static_cast<float>(p);
  }
  const PCR_Pattern_Type eighth = PCR_Patterns[8], ninth = PCR_Patterns[9];
  Output_Controls c = Fill_Output_Dialog();
  for (int p = 1; p <= 7; ++p) EXPECT_FALSE(c.Column_Read_Only[p]) << p;
  EXPECT_EQ(c.Sav.size(), 7u);
  EXPECT_EQ(c.Plot.size(), 7u);
  // Every cell of the seven columns toggled (with its rules), the SAV and plot rows ticked.
  for (auto& [grid, rows] : c.Grids)
    for (int r = 1; r <= rows.Last(); ++r)
      for (int p = 1; p <= 7; ++p) {
        bool& cell = At(c, grid, r, p);
        cell = !cell;
        Output_General_Page('M', c, grid, r, p);
        Output_Pattern_Pages('M', c, grid, r, p);
      }
  c.Rpa = c.Cif = false;
  Output_Main_Rules(c, 1019);
  c.Sav[0].Ticked = true;
  Output_Pattern_Pages('M', c, 1525, 1, 1);
  c.Plot[6].Ticked = true;
  Output_Pattern_Pages('M', c, 1526, 7, 7);
  for (Limit_Row* row : {&c.Sav[0], &c.Plot[6]}) {
    row->Low = "3";
    row->High = "99";
  }
  for (std::size_t k = 1; k < 7; ++k) {
    c.Sav[k].Low = "4";
    c.Sav[k].High = "98";
  }
  std::string message;
  ASSERT_TRUE(Store_Output_Dialog(c, message)) << message;
  EXPECT_EQ(PCR.Rpa, 2);
  EXPECT_FLOAT_EQ(PCR_Patterns[7].Th2_TOF2, 98.0f);
  EXPECT_EQ(PCR_Patterns[7].Ls2, 4);
  EXPECT_EQ(PCR.NPATT, 9);
  // No entry outside the seven columns was written.
  for (const auto& [grid, rows] : c.Grids)
    for (int r = 1; r <= rows.Last(); ++r) EXPECT_FALSE(rows[r][0]) << grid << " row " << r;
  for (const auto& [p, was] : {std::pair{8, eighth}, std::pair{9, ninth}}) {
    const PCR_Pattern_Type& q = PCR_Patterns[p];
    EXPECT_EQ(q.Ls1, was.Ls1) << p;
    EXPECT_EQ(q.Ls2, was.Ls2) << p;
    EXPECT_EQ(q.Ls3, was.Ls3) << p;
    EXPECT_EQ(q.Ana, was.Ana) << p;
    EXPECT_EQ(q.Ipr, was.Ipr) << p;
    EXPECT_EQ(q.Ioc, was.Ioc) << p;
    EXPECT_EQ(q.Ppl, was.Ppl) << p;
    EXPECT_EQ(q.Fou, was.Fou) << p;
    EXPECT_EQ(q.Hkl, was.Hkl) << p;
    EXPECT_EQ(q.Prf, was.Prf) << p;
    EXPECT_EQ(q.Th1_TOF1, was.Th1_TOF1) << p;
    EXPECT_EQ(q.Th2_TOF2, was.Th2_TOF2) << p;
  }
}

}  // namespace
}  // namespace tarnvale::editor
