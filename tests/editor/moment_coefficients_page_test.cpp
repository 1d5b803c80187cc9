// The moment-coefficient atoms page without its window: the moment labels by Jbt and Isy, the
// layouts of the betas and form-factor grid as kinds change, "Biso -> BAniso" stored as the kind
// the control-file reader knows, the buttons, refused OKs storing nothing, and OKs without an
// edit writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "moment_coefficients_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Moment_Coefficients : public testing_support::Editor_Directory {
 protected:
  Moment_Coefficients() { example_data_ = {{}, {".dat", ".irf", ".int"}}; }
  // Atom 1 a form-factor atom, atom 2 isotropic; every slot k holds k + 0.1234567.
  static void Two_Atoms(int jbt, int isy) {
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 1;
    PCR_Phases[1].Nat = 2;
    PCR_Phases[1].Jbt = jbt;
    PCR_Phases[1].Isy = isy;
    for (int i = 1; i <= 2; ++i) {
      PCR_Atom_Type& a = PCR_Atoms[i];
      a = PCR_Atom_Type{};
      a.Atom = i == 1 ? "Fe" : "O";
      a.Typ = i == 1 ? "MFE3" : "O";
      a.N_t = i == 1 ? 4 : 0;
      a.Spc = i;
      for (int k = 1; k <= 32; ++k) a.Atom_Par[k] = static_cast<float>(10 * i + k) + 0.1234567f;
    }
    PCR_Atoms[1].Atom_Codes[19] = 1.0f;
  }
};

TEST_F(Moment_Coefficients, Moment_Labels_By_Jbt_And_Isy) {
  struct Case {
    int jbt, isy;
    const char *first, *last;
  };
  for (const Case& c : {Case{10, -2, "Re[x]", "Im[z]"}, Case{10, 0, "Re[x]", "Im[z]"}, Case{-10, -2, "C1", "C6"},
                        Case{-10, 0, "Re[m]", "Im[Thet]"}}) {
    Two_Atoms(c.jbt, c.isy);
    const Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(1);
    EXPECT_EQ(page.Moment_Labels[1], c.first) << c.jbt << " " << c.isy;
    EXPECT_EQ(page.Moment_Labels[11], c.last) << c.jbt << " " << c.isy;
    EXPECT_EQ(page.Moment_Labels[13], "MPhase");
    EXPECT_EQ(page.Title, "Atoms Information: Phase  1");
  }
}

TEST_F(Moment_Coefficients, Terms_Grid_Follows_The_Kinds) {
  Two_Atoms(10, 0);
  Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(1);
  EXPECT_FALSE(page.Moments_Enabled);
  ASSERT_TRUE(page.Terms_Enabled);
  ASSERT_EQ(page.Terms.Rows, 1);
  EXPECT_EQ(page.Terms.Columns, 28);
  EXPECT_EQ(page.Terms_Labels[1], "F1");
  EXPECT_EQ(page.Terms_Labels[27], "F14");
  EXPECT_EQ(page.Terms.Row_Labels[1], "Atom #1");
  EXPECT_EQ(page.Terms.At(1, 1).Text, "29.12346");  // slot 19 of atom 1
  EXPECT_EQ(page.Terms.At(1, 1).Colour, Colour_Refin);
  EXPECT_EQ(page.Terms.At(27, 1).Text, "42.12346");  // slot 32
  page.Terms.At(3, 1).Text = "0.5";                  // typed, kept while the kinds change

  // Atom 2 anisotropic: betas and form factors share the grid; atom 1 keeps its typed cell.
  Moment_Coefficients_Type_Changed(page, 1, 2, 3);
  ASSERT_EQ(page.Terms.Rows, 2);
  EXPECT_EQ(page.Terms_Labels[1], "B11/F1");
  EXPECT_EQ(page.Terms_Labels[11], "B23/F6");
  EXPECT_EQ(page.Terms_Labels[13], "F7");
  EXPECT_EQ(page.Terms.At(3, 1).Text, "0.5");
  EXPECT_EQ(page.Terms.Row_Labels[2], "Atom #2");
  EXPECT_EQ(page.Terms.At(1, 2).Text, "33.12346");  // atom 2's beta11, slot 13

  // Atom 1 isotropic: 14 columns of betas, the seventh pair blank and disabled.
  Moment_Coefficients_Type_Changed(page, 1, 1, 1);
  ASSERT_EQ(page.Terms.Rows, 1);
  EXPECT_EQ(page.Terms.Columns, 14);
  EXPECT_EQ(page.Terms_Labels[1], "B11");
  EXPECT_EQ(page.Terms_Labels[13], " ");
  EXPECT_TRUE(page.Terms_Last_Pair_Disabled);
  EXPECT_EQ(page.Terms.Row_Labels[1], "Atom #2");
  EXPECT_EQ(page.Terms.At(1, 1).Text, "33.12346");

  // The only anisotropic atom turned into a form-factor atom: 28 columns F1..F14, its terms shown.
  Moment_Coefficients_Type_Changed(page, 1, 2, 5);
  EXPECT_EQ(page.Terms.Columns, 28);
  EXPECT_EQ(page.Terms_Labels[1], "F1");
  EXPECT_EQ(page.Terms.At(1, 1).Text, "39.12346");
  std::string message;
  page.Terms.At(27, 1).Text = "-2.5";
  ASSERT_TRUE(Store_Moment_Coefficients_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[1].N_t, 0);
  EXPECT_EQ(PCR_Atoms[2].N_t, 4);
  EXPECT_EQ(PCR_Atoms[2].Atom_Par[32], -2.5f);
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[20], 30.1234567f);  // atom 1's typed term was not stored: no row
}

TEST_F(Moment_Coefficients, Kinds_Species_And_Refusals) {
  Two_Atoms(-10, -2);
  PCR_Atoms[2].N_t = 3;
  PCR_Atoms[2].Atom_Codes[6] = 1.0f;
  Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(1);
  ASSERT_TRUE(page.Moments_Enabled);
  ASSERT_EQ(page.Moments.Rows, 1);
  EXPECT_EQ(page.Moments.Row_Labels[1], "Atom #2");
  EXPECT_EQ(page.Moments.At(1, 1).Text, "26.12346");
  EXPECT_EQ(page.Moments.At(13, 1).Text, "32.12346");  // magnetic phase, slot 12
  EXPECT_EQ(page.Terms_Labels[1], "B11/F1");
  EXPECT_EQ(page.Atoms.At(15, 2).Text, "Mag + Aniso");
  EXPECT_EQ(page.Atoms.At(16, 2).Text, "2");

  // "Biso -> BAniso" stores -2 (the reader's kind of that name); the atom leaves both grids.
  Moment_Coefficients_Type_Changed(page, 1, 2, 6);
  EXPECT_FALSE(page.Moments_Enabled);
  EXPECT_EQ(page.Terms.Rows, 1);
  page.Atoms.At(16, 1).Text = "7";
  std::string message;
  ASSERT_TRUE(Store_Moment_Coefficients_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[2].N_t, -2);
  EXPECT_EQ(PCR_Atoms[1].Spc, 7);
  page = Fill_Moment_Coefficients_Page(1);
  EXPECT_EQ(page.Option[2], 6);
  EXPECT_EQ(page.Terms.Rows, 1);
  EXPECT_EQ(page.Terms_Atom[1], 1);

  // A kind no option shows is kept; an unreadable species or a new empty row stores nothing.
  PCR_Atoms[2].N_t = -4;
  page = Fill_Moment_Coefficients_Page(1);
  EXPECT_EQ(page.Option[2], 0);
  ASSERT_TRUE(Store_Moment_Coefficients_Page(1, page, message));
  EXPECT_EQ(PCR_Atoms[2].N_t, -4);
  page.Atoms.At(16, 2).Text = "x";
  EXPECT_FALSE(Store_Moment_Coefficients_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined");
  page.Atoms.At(16, 2).Text = "2";
  Moment_Coefficients_Count_Changed(page, 1, 3);
  EXPECT_EQ(page.Atoms.Rows, 3);
  EXPECT_EQ(page.Atoms.Row_Labels[3], "Atom #  3");
  EXPECT_FALSE(Store_Moment_Coefficients_Page(1, page, message));
  EXPECT_EQ(PCR_Phases[1].Nat, 2);
  EXPECT_EQ(PCR_Atoms[1].Spc, 7);
}

TEST_F(Moment_Coefficients, More_Atoms_Than_The_Spinner_Offers_Are_Kept) {
  Two_Atoms(10, 0);
  PCR_Phases[1].Nat = 501;
  PCR_Atoms[501].Atom = "Last";
  const Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(1);
  EXPECT_EQ(page.Count, 501);
  std::string message;
  ASSERT_TRUE(Store_Moment_Coefficients_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Phases[1].Nat, 501);
  EXPECT_EQ(PCR_Atoms[501].Atom, "Last");
}

TEST_F(Moment_Coefficients, Buttons) {
  Two_Atoms(10, 0);
  PCR_Atoms[2].N_t = 1;
  Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(1);
  page.Atoms.At(11, 2).Text.clear();  // an empty cell is skipped
  Moment_Coefficients_Button(page, 1509);
  EXPECT_TRUE(page.Atoms.At(12, 1).Checked);
  EXPECT_EQ(page.Atoms.At(11, 1).Colour, Colour_Refin);
  EXPECT_FALSE(page.Atoms.At(12, 2).Checked);
  Moment_Coefficients_Button(page, 1269);
  for (int c : {6, 8, 10}) EXPECT_TRUE(page.Atoms.At(c, 2).Checked) << c;
  EXPECT_FALSE(page.Atoms.At(14, 2).Checked);
  Moment_Coefficients_Button(page, 1510);
  EXPECT_TRUE(page.Terms.At(28, 1).Checked);
  EXPECT_FALSE(page.Moments.At(2, 1).Checked);
  // A click on a moment box recolours its value; Fix All then unticks every grid.
  page.Moments.At(2, 1).Checked = true;
  Last_Event = Event_Record{
      Event_Kind::Field_Changed, 185, Moment_Parts_Grid_Id, Moment_Parts_Grid_Id, Pack_Cell(2, 1), Pack_Cell(2, 1)};
  Moment_Coefficients_Cell_Changed(page);
  EXPECT_EQ(page.Moments.At(1, 1).Colour, Colour_Refin);
  Moment_Coefficients_Button(page, 1343);
  EXPECT_FALSE(page.Atoms.At(6, 1).Checked);
  EXPECT_FALSE(page.Moments.At(2, 1).Checked);
  EXPECT_FALSE(page.Terms.At(28, 1).Checked);
  EXPECT_EQ(page.Terms.At(27, 1).Colour, Colour_Fixed);
  page.Atoms.At(11, 2).Text = "0.4";
  std::string message;
  ASSERT_TRUE(Store_Moment_Coefficients_Page(1, page, message));
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes[19], 0.0f);
  EXPECT_EQ(PCR_Atoms[2].Atom_Codes[4], 0.0f);
}

TEST_F(Moment_Coefficients, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"fr_fe", "fr_fe_sim", "mag_mnx_nm"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    int pages = 0;
    for (int ph = 1; ph <= PCR.Nph; ++ph)
      if (std::abs(PCR_Phases[ph].Jbt) == 10) {
        ASSERT_TRUE(Store_Moment_Coefficients_Page(ph, Fill_Moment_Coefficients_Page(ph), message)) << example;
        ++pages;
      }
    EXPECT_GT(pages, 0) << example;
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Moment_Coefficients, Edits_Read_Back_From_The_Written_File) {
  Load_Example("mag_mnx_nm");
  int ph = 1;
  while (ph <= PCR.Nph && std::abs(PCR_Phases[ph].Jbt) != 10) ++ph;
  ASSERT_LE(ph, PCR.Nph);
  const int g = Atom_Offset(ph) + 1;
  const PCR_Atom_Type before = PCR_Atoms[g];
  ASSERT_EQ(before.N_t, 1);
  Moment_Coefficients_Page page = Fill_Moment_Coefficients_Page(ph);
  // Tick X of atom 1 and the z moment part; change atom 2's kind to "Biso -> BAniso".
  page.Atoms.At(6, 1).Checked = true;
  page.Moments.At(6, 1).Checked = true;
  page.Moments.At(5, 1).Text = "3.5";
  Moment_Coefficients_Type_Changed(page, ph, 2, 6);
  std::string message;
  ASSERT_TRUE(Store_Moment_Coefficients_Page(ph, page, message)) << message;
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  const PCR_Atom_Type& a = PCR_Atoms[g];
  EXPECT_NE(a.Atom_Codes[1], 0.0f);
  EXPECT_NE(a.Atom_Codes[8], 0.0f);
  EXPECT_EQ(a.Atom_Par[8], 3.5f);
  EXPECT_EQ(a.Atom_Par[6], before.Atom_Par[6]);
  EXPECT_EQ(a.Atom_Codes[2], before.Atom_Codes[2]);
  // -2 is the kind the refinement turns into betas from Biso: the atom comes back anisotropic.
  const PCR_Atom_Type& o = PCR_Atoms[g + 1];
  EXPECT_EQ(o.N_t, 2);
  EXPECT_EQ(o.Atom_Par[4], 0.0f);
  EXPECT_GT(o.Atom_Par[13], 0.0f);
}

}  // namespace
}  // namespace tarnvale::editor
