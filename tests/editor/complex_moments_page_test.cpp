// The complex-moment atoms page without its window: the moment labels by the sign of Jbt, the
// moment, betas and wave grids as kinds and wave numbers change, kinds no option shows kept,
// "Biso -> BAniso" stored as the kind the control-file reader knows, more waves than an atom holds
// refused, a count change of a phase before another moving that phase's atoms, the buttons, and
// OKs without an edit keeping the model bit for bit and writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "complex_moments_page.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

bool Same_Atom(const PCR_Atom_Type& a, const PCR_Atom_Type& b) {
  return a.Atom == b.Atom && a.Typ == b.Typ && a.Mag == b.Mag && a.Vek == b.Vek && a.N_t == b.N_t && a.Spc == b.Spc &&
         a.Nki == b.Nki && a.Dep == b.Dep && a.Dvek == b.Dvek && a.Atom_Par == b.Atom_Par &&
         a.Atom_Codes == b.Atom_Codes;
}

class Complex_Moments : public testing_support::Editor_Directory {
 protected:
  void Load_Fixture() {
    Write("complex_moments.pcr", Read(std::string(TARNVALE_TEST_DATA) + "/editor/complex_moments.pcr"));
    Editor.Code_File = "complex_moments";
    ASSERT_TRUE(Load_Control_File());
    ASSERT_EQ(PCR.Nph, 2);
  }
  // Atom 1 isotropic, atom 2 magnetic with two waves, atom 3 anisotropic; every slot k of atom i
  // holds 10 i + k + 0.1234567, more digits than the page shows.
  static void Three_Atoms(int jbt) {
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 1;
    PCR_Phases[1].Nat = 3;
    PCR_Phases[1].Jbt = jbt;
    const int kinds[] = {0, 1, 2};
    for (int i = 1; i <= 3; ++i) {
      PCR_Atom_Type& a = PCR_Atoms[i];
      a = PCR_Atom_Type{};
      a.Atom = "A" + std::to_string(i);
      a.Typ = "FE";
      a.N_t = kinds[i - 1];
      for (int k = 1; k <= 64; ++k) a.Atom_Par[k] = static_cast<float>(10 * i + k) + 0.1234567f;
    }
    PCR_Atoms[2].Nki = 2;
    PCR_Atoms[2].Dep = {0, 1, 0, 0, 0, 0, 0};
    PCR_Atoms[2].Dvek = {0, 1, 2, 0, 0, 0, 0};
    PCR_Atoms[2].Atom_Codes[26] = 1.0f;
  }
  static void Click(int grid, int column, int row) {
    Last_Event = Event_Record{Event_Kind::Field_Changed, Complex_Moments_Dialog_Id, grid, grid,
                              Pack_Cell(column, row),    Pack_Cell(column, row)};
  }
};

TEST_F(Complex_Moments, Moment_Labels_By_The_Sign_Of_Jbt) {
  struct Case {
    int jbt;
    const char *first, *third, *last;
  };
  for (const Case& c : {Case{15, "Re[x]", "Re[z]", "Im[z]"}, Case{-15, "Re[m]", "Re[Thet]", "Im[Thet]"}}) {
    Three_Atoms(c.jbt);
    const Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
    EXPECT_EQ(page.Moment_Labels[1], c.first) << c.jbt;
    EXPECT_EQ(page.Moment_Labels[5], c.third) << c.jbt;
    EXPECT_EQ(page.Moment_Labels[11], c.last) << c.jbt;
    EXPECT_EQ(page.Moment_Labels[13], "MPhase");
    EXPECT_EQ(page.Betas_Labels[1], "B11");
    EXPECT_EQ(page.Betas_Labels[11], "B23");
    EXPECT_EQ(page.Betas_Labels[13], " ");
    EXPECT_EQ(page.Title, "Atoms Information: Phase  1");
  }
}

TEST_F(Complex_Moments, Grids_Follow_Kinds_And_Waves) {
  Three_Atoms(15);
  Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
  EXPECT_EQ(page.Atoms.At(15, 2).Text, "Magnetic");
  EXPECT_EQ(page.Atoms.At(16, 2).Text, "2");
  // The magnetic atom 2 has the only moment row, the anisotropic atom 3 the only betas row.
  ASSERT_TRUE(page.Moments_Enabled);
  ASSERT_EQ(page.Moments.Rows, 1);
  EXPECT_EQ(page.Moments.Row_Labels[1], "Atom #2");
  EXPECT_EQ(page.Moments.At(1, 1).Text, "26.12346");   // slot 6 of atom 2
  EXPECT_EQ(page.Moments.At(13, 1).Text, "32.12346");  // slot 12
  ASSERT_EQ(page.Betas.Rows, 1);
  EXPECT_EQ(page.Betas.Row_Labels[1], "Atom #3");
  EXPECT_EQ(page.Betas.At(1, 1).Text, "43.12346");  // slot 13 of atom 3
  // Two waves of atom 2: slots 19..25 then 26..32, each with its Dep and Dvek.
  ASSERT_TRUE(page.Waves_Enabled);
  ASSERT_EQ(page.Waves.Rows, 2);
  EXPECT_EQ(page.Waves.Row_Labels[1], "Atom #  2");
  EXPECT_EQ(page.Waves.Row_Labels[2], "Atom #  2");
  EXPECT_EQ(page.Waves.At(1, 1).Text, "39.12346");
  EXPECT_EQ(page.Waves.At(13, 1).Text, "45.12346");
  EXPECT_EQ(page.Waves.At(1, 2).Text, "46.12346");
  EXPECT_TRUE(page.Waves.At(2, 2).Checked);
  EXPECT_EQ(page.Waves.At(1, 2).Colour, Colour_Refin);
  EXPECT_EQ(page.Waves.At(15, 1).Text, "1");
  EXPECT_EQ(page.Waves.At(16, 2).Text, "2");

  // Typed cells stay with their atom while the grids are laid out again.
  page.Moments.At(3, 1).Text = "0.5";
  page.Waves.At(5, 2).Text = "-1.25";
  page.Waves.At(15, 2).Text = "1";
  Complex_Moments_Type_Changed(page, 1, 1, 2);  // atom 1 magnetic: it comes first
  ASSERT_EQ(page.Moments.Rows, 2);
  EXPECT_EQ(page.Moments.Row_Labels[1], "Atom #1");
  EXPECT_EQ(page.Moments.At(1, 1).Text, "16.12346");
  EXPECT_EQ(page.Moments.At(3, 2).Text, "0.5");
  page.Atoms.At(16, 1).Text = "1";  // one wave for atom 1
  Click(Complex_Atoms_Grid_Id, 16, 1);
  Complex_Moments_Cell_Changed(page, 1);
  ASSERT_EQ(page.Waves.Rows, 3);
  EXPECT_EQ(page.Waves.Row_Labels[1], "Atom #  1");
  EXPECT_EQ(page.Waves.At(1, 1).Text, "29.12346");
  EXPECT_EQ(page.Waves.At(5, 3).Text, "-1.25");
  // Atom 3 isotropic: the betas grid is empty and disabled.
  Complex_Moments_Type_Changed(page, 1, 3, 1);
  EXPECT_FALSE(page.Betas_Enabled);
  EXPECT_EQ(page.Betas.Rows, 0);

  std::string message;
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[1].N_t, 1);
  EXPECT_EQ(PCR_Atoms[1].Nki, 1);
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[6], 16.1234567f);  // shown, not edited: not rounded
  EXPECT_EQ(PCR_Atoms[2].Atom_Par[7], 0.5f);
  EXPECT_EQ(PCR_Atoms[2].Atom_Par[28], -1.25f);  // wave 2, Dz
  EXPECT_EQ(PCR_Atoms[2].Dep[2], 1);
  EXPECT_EQ(PCR_Atoms[2].Atom_Codes[26], 1.0f);
  EXPECT_EQ(PCR_Atoms[3].N_t, 0);
  EXPECT_EQ(PCR_Atoms[3].Atom_Par[13], 43.1234567f);  // the betas of an atom turned isotropic stay
}

TEST_F(Complex_Moments, Kinds_Waves_And_Refusals) {
  Three_Atoms(-15);
  PCR_Atoms[1].N_t = 5;  // shown by no option: kept, its betas on the page
  PCR_Atoms[3].N_t = -4;
  Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
  EXPECT_EQ(page.Option[1], 0);
  EXPECT_EQ(page.Option[3], 0);
  ASSERT_EQ(page.Betas.Rows, 1);
  EXPECT_EQ(page.Betas_Atom[1], 1);
  EXPECT_EQ(page.Moments_Atom.Last(), 2);  // atoms 2 and 3 (a kind -4 atom has a moment line)
  std::string message;
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[1].N_t, 5);
  EXPECT_EQ(PCR_Atoms[3].N_t, -4);

  // "Biso -> BAniso" stores -2 (the reader's kind of that name); the atom leaves both grids.
  Complex_Moments_Type_Changed(page, 1, 2, 6);
  EXPECT_EQ(page.Moments.Rows, 1);
  EXPECT_EQ(page.Moments_Atom[1], 3);
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[2].N_t, -2);
  page = Fill_Complex_Moments_Page(1);
  EXPECT_EQ(page.Option[2], 6);
  EXPECT_EQ(page.Atoms.At(15, 2).Text, "Biso -> BAniso");

  // A seventh wave would run past the 64 parameters of the atom: refused, nothing stored.
  const PCR_Atom_Type kept = PCR_Atoms[2];
  for (const char* waves : {"7", "100"}) {
    page.Atoms.At(16, 2).Text = waves;
    Complex_Moments_Waves_Changed(page, 1);
    EXPECT_EQ(page.Waves.Rows, 6) << waves;  // the grid shows what the atom can hold
    page.Atoms.At(5, 1).Text = "0.75";
    EXPECT_FALSE(Store_Complex_Moments_Page(1, page, message)) << waves;
    EXPECT_EQ(message, " => An atom holds at most 6 displacement waves (Ndvk)");
    EXPECT_TRUE(Same_Atom(PCR_Atoms[2], kept));
    EXPECT_NE(PCR_Atoms[1].Atom_Par[1], 0.75f);
  }
  page.Atoms.At(16, 2).Text = "6";
  Complex_Moments_Waves_Changed(page, 1);
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[2].Nki, 6);
  EXPECT_EQ(PCR_Atoms[2].Atom_Par[60], 80.1234567f);  // slot 60, wave 6's DPhas

  // Unreadable cells refuse the OK: a Dep, a new empty row.
  page.Waves.At(15, 6).Text = "x";
  EXPECT_FALSE(Store_Complex_Moments_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined");
  page.Waves.At(15, 6).Text = "0";
  Complex_Moments_Count_Changed(page, 1, 4);
  EXPECT_EQ(page.Atoms.Rows, 4);
  EXPECT_EQ(page.Atoms.Row_Labels[4], "Atom #  4");
  EXPECT_EQ(page.Atoms.At(15, 4).Text, "Isotropic");
  EXPECT_FALSE(Store_Complex_Moments_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined");
  EXPECT_EQ(PCR_Phases[1].Nat, 3);
}

TEST_F(Complex_Moments, No_Atoms_And_Buttons) {
  Three_Atoms(15);
  PCR_Phases[1].Nat = 0;
  Complex_Moments_Page empty = Fill_Complex_Moments_Page(1);
  EXPECT_FALSE(empty.Atoms_Enabled || empty.Moments_Enabled || empty.Betas_Enabled || empty.Waves_Enabled);
  Complex_Moments_Button(empty, 1343);
  std::string message;
  ASSERT_TRUE(Store_Complex_Moments_Page(1, empty, message));
  EXPECT_EQ(PCR_Phases[1].Nat, 0);

  PCR_Phases[1].Nat = 3;
  Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
  page.Atoms.At(11, 3).Text.clear();  // an empty cell is skipped
  Complex_Moments_Button(page, 1509);
  EXPECT_TRUE(page.Atoms.At(12, 1).Checked);
  EXPECT_FALSE(page.Atoms.At(12, 3).Checked);
  Complex_Moments_Button(page, 1269);
  for (int c : {6, 8, 10}) EXPECT_TRUE(page.Atoms.At(c, 2).Checked) << c;
  EXPECT_FALSE(page.Atoms.At(14, 2).Checked);
  Complex_Moments_Button(page, 1510);
  EXPECT_TRUE(page.Betas.At(12, 1).Checked);
  EXPECT_FALSE(page.Betas.At(14, 1).Checked);
  EXPECT_FALSE(page.Moments.At(2, 1).Checked);
  // A click on a wave box recolours its value; one on Dvek is no box.
  page.Waves.At(2, 1).Checked = true;
  Click(Complex_Waves_Grid_Id, 2, 1);
  Complex_Moments_Cell_Changed(page, 1);
  EXPECT_EQ(page.Waves.At(1, 1).Colour, Colour_Refin);
  Click(Complex_Waves_Grid_Id, 16, 1);
  Complex_Moments_Cell_Changed(page, 1);
  EXPECT_EQ(page.Waves.At(15, 1).Colour, Colour_Default);
  EXPECT_EQ(page.Waves.At(15, 1).Text, "1");
  Complex_Moments_Button(page, 1343);
  for (int c : {6, 8, 10, 12}) EXPECT_FALSE(page.Atoms.At(c, 1).Checked) << c;
  EXPECT_FALSE(page.Betas.At(12, 1).Checked);
  EXPECT_FALSE(page.Waves.At(2, 1).Checked);
  EXPECT_FALSE(page.Waves.At(2, 2).Checked);
  EXPECT_EQ(page.Waves.At(15, 1).Text, "1");
  page.Atoms.At(11, 3).Text = "0.4";
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[2].Atom_Codes[26], 0.0f);
  EXPECT_EQ(PCR_Atoms[3].Atom_Par[4], 0.4f);
}

TEST_F(Complex_Moments, Count_Change_Moves_The_Later_Phases_Atoms) {
  Load_Fixture();
  const PCR_Atom_Type second_0 = PCR_Atoms[4], second_1 = PCR_Atoms[5];
  ASSERT_EQ(second_0.Atom, "Fe_ab1");
  Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
  Complex_Moments_Count_Changed(page, 1, 4);
  const char* row[] = {"Cu1", "CU", "0", "0", "0.1", "", "0.2", "", "0.3", "", "0.4", "", "1.0", "", "Isotropic", "0"};
  for (int c = 1; c <= 16; ++c) page.Atoms.At(c, 4).Text = row[c - 1];
  std::string message;
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Phases[1].Nat, 4);
  EXPECT_EQ(PCR_Atoms[4].Atom, "Cu1");
  EXPECT_TRUE(Same_Atom(PCR_Atoms[5], second_0));
  EXPECT_TRUE(Same_Atom(PCR_Atoms[6], second_1));
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  EXPECT_EQ(PCR_Atoms[4].Atom, "Cu1");
  EXPECT_EQ(PCR_Atoms[4].Atom_Par[3], 0.3f);
  EXPECT_EQ(PCR_Atoms[5].Atom, "Fe_ab1");
  EXPECT_EQ(PCR_Atoms[5].Nki, 1);
  EXPECT_EQ(PCR_Atoms[5].Dvek[1], 2);

  // Back to three atoms: phase 2's atoms move down again.
  page = Fill_Complex_Moments_Page(1);
  Complex_Moments_Count_Changed(page, 1, 3);
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[4].Atom, "Fe_ab1");
  EXPECT_EQ(PCR_Atoms[5].Atom, "O2");

  // All phases together may not pass the 830 atoms of the model.
  PCR_Phases[2].Nat = 830 - 3;
  page = Fill_Complex_Moments_Page(1);
  Complex_Moments_Count_Changed(page, 1, 4);
  for (int c = 1; c <= 16; ++c) page.Atoms.At(c, 4).Text = row[c - 1];
  EXPECT_FALSE(Store_Complex_Moments_Page(1, page, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(PCR_Phases[1].Nat, 3);
  EXPECT_EQ(PCR_Atoms[4].Atom, "Fe_ab1");
}

TEST_F(Complex_Moments, OK_Without_Edit_Keeps_The_Model_And_The_File) {
  Load_Fixture();
  ASSERT_TRUE(Save_Control_File());
  const std::string before = Read("complex_moments.pcr");
  // Values with more digits than the page shows.
  const float read_20 = PCR_Atoms[1].Atom_Par[20], read_7 = PCR_Atoms[4].Atom_Par[7];
  PCR_Atoms[1].Atom_Par[20] = 0.0212345678f;
  PCR_Atoms[4].Atom_Par[7] = 2.000004f;
  std::vector<PCR_Atom_Type> atoms(PCR_Atoms.begin() + 1, PCR_Atoms.begin() + 6);
  for (int ph = 1; ph <= 2; ++ph) {
    std::string message;
    ASSERT_EQ(std::abs(PCR_Phases[ph].Jbt), 15);
    ASSERT_TRUE(Store_Complex_Moments_Page(ph, Fill_Complex_Moments_Page(ph), message)) << message;
  }
  for (std::size_t g = 1; g <= 5; ++g) EXPECT_TRUE(Same_Atom(PCR_Atoms[g], atoms[g - 1])) << g;
  PCR_Atoms[1].Atom_Par[20] = read_20;
  PCR_Atoms[4].Atom_Par[7] = read_7;
  ASSERT_TRUE(Save_Control_File());
  EXPECT_EQ(Read("complex_moments.pcr"), before);
}

TEST_F(Complex_Moments, Edits_Read_Back_From_The_Written_File) {
  Load_Fixture();
  const PCR_Atom_Type fe = PCR_Atoms[1], mn = PCR_Atoms[3], fe2 = PCR_Atoms[4];
  Complex_Moments_Page page = Fill_Complex_Moments_Page(1);
  ASSERT_EQ(page.Waves.Rows, 3);
  // Tick Z of atom 1, untick its X (code 11) and its first wave's DPhas (code 31); a new Dep.
  page.Atoms.At(10, 1).Checked = true;
  page.Atoms.At(6, 1).Checked = false;
  page.Waves.At(14, 1).Checked = false;
  page.Waves.At(15, 2).Text = "1";
  page.Moments.At(5, 1).Text = "3.5";
  // O1 gets one wave, Mn1 becomes magnetic.
  page.Atoms.At(16, 2).Text = "1";
  Complex_Moments_Waves_Changed(page, 1);
  ASSERT_EQ(page.Waves.Rows, 4);
  EXPECT_EQ(page.Waves.Row_Labels[3], "Atom #  2");
  page.Waves.At(3, 3).Text = "0.045";
  page.Waves.At(16, 3).Text = "1";
  Complex_Moments_Type_Changed(page, 1, 3, 2);
  ASSERT_EQ(page.Moments.Rows, 2);
  std::string message;
  ASSERT_TRUE(Store_Complex_Moments_Page(1, page, message)) << message;
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  const PCR_Atom_Type& a = PCR_Atoms[1];
  EXPECT_EQ(a.Atom_Codes[1], 0.0f);
  EXPECT_NE(a.Atom_Codes[3], 0.0f);
  EXPECT_EQ(a.Atom_Codes[2], fe.Atom_Codes[2]);
  EXPECT_EQ(a.Atom_Par[8], 3.5f);
  EXPECT_EQ(a.Atom_Codes[7], fe.Atom_Codes[7]);
  EXPECT_EQ(a.Atom_Codes[25], 0.0f);
  EXPECT_EQ(a.Atom_Par[25], fe.Atom_Par[25]);
  EXPECT_EQ(a.Dep[2], 1);
  EXPECT_EQ(a.Dep[1], fe.Dep[1]);
  const PCR_Atom_Type& o = PCR_Atoms[2];
  EXPECT_EQ(o.Nki, 1);
  EXPECT_EQ(o.Atom_Par[20], 0.045f);
  EXPECT_EQ(o.Dvek[1], 1);
  const PCR_Atom_Type& m = PCR_Atoms[3];
  EXPECT_EQ(m.N_t, 1);
  EXPECT_EQ(m.Atom_Par[19], mn.Atom_Par[19]);
  EXPECT_EQ(m.Atom_Par[1], mn.Atom_Par[1]);
  EXPECT_TRUE(Same_Atom(PCR_Atoms[4], fe2));
}

}  // namespace
}  // namespace tarnvale::editor
