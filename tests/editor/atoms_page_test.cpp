// The standard atoms page without its window: atoms shown with their codes and kinds, the grid
// of betas and form-factor terms laid out by the kinds chosen, a count change of a phase that is
// not the last moving the later phases' atoms, the 830 atoms of the model, kinds the list does
// not show kept, form-factor records by the number the reader stored, and OKs without an edit
// writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "atoms_page.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Atoms_Page_Test : public testing_support::Editor_Directory {
 protected:
  Atoms_Page_Test() { example_data_ = testing_support::All_Example_Data(); }
  // Two phases of two and one atoms.
  static void Two_Phases() {
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 2;
    PCR_Phases[1].Nat = 2;
    PCR_Phases[2].Nat = 1;
    const char* labels[] = {"", "Na", "Cl", "Si"};
    for (int g = 1; g <= 3; ++g) {
      PCR_Atom_Type& a = PCR_Atoms[g];
      a = PCR_Atom_Type{};
      a.Atom = labels[g];
      a.Typ = a.Atom;
      a.Atom_Par = {};
      a.Atom_Par[1] = 0.1234567f * static_cast<float>(g);
      a.Atom_Par[4] = 0.5f;
      a.Atom_Par[5] = 1.0f;
    }
    PCR_Atoms[1].Atom_Codes[1] = 21.0f;
  }
};

TEST_F(Atoms_Page_Test, Shown_And_Kept) {
  Two_Phases();
  PCR_Atoms[2].N_t = 2;
  PCR_Atoms[2].Atom_Par[13] = 0.0123f;
  PCR_Atoms[2].Atom_Codes[13] = 31.0f;
  PCR_Atoms[3].N_t = 5;  // a kind no option shows
  Atoms_Page page = Fill_Atoms_Page(1);
  EXPECT_EQ(page.Title, "Atoms Information: Phase  1  ");
  ASSERT_EQ(page.Count, 2);
  EXPECT_EQ(page.Atoms.Row_Labels[2], "Atom #  2");
  EXPECT_EQ(page.Atoms.At(1, 1).Text, "Na");
  EXPECT_EQ(page.Atoms.At(3, 1).Text, "0.12346");
  EXPECT_EQ(page.Atoms.At(3, 1).Colour, Colour_Refin);
  EXPECT_EQ(page.Option[1], 1);
  EXPECT_EQ(page.Option[2], 2);
  EXPECT_TRUE(Atoms_Biso_Read_Only(page, 2));
  EXPECT_EQ(page.Atoms.At(9, 2).Text, "0.00000");
  // Only anisotropic atoms: 14 columns, the last pair blank.
  EXPECT_TRUE(page.Terms_Enabled);
  EXPECT_EQ(page.Terms.Columns, 14);
  EXPECT_EQ(page.Terms_Labels[0], "B11");
  EXPECT_EQ(page.Terms_Labels[6], " ");
  EXPECT_EQ(page.Terms.At(1, 1).Text, "0.01230");
  EXPECT_FALSE(page.Species_Editable);

  // OK without an edit: every atom bit for bit, the Biso of the anisotropic atom kept.
  const auto before = PCR_Atoms;
  std::string message;
  ASSERT_TRUE(Read_Ref_Atoms(1, Atom_Offset(1), page, message)) << message;
  ASSERT_TRUE(Read_Ref_Atoms(2, Atom_Offset(2), Fill_Atoms_Page(2), message)) << message;
  for (int g = 1; g <= 3; ++g) {
    EXPECT_EQ(PCR_Atoms[g].Atom_Par, before[g].Atom_Par) << g;
    EXPECT_EQ(PCR_Atoms[g].Atom_Codes, before[g].Atom_Codes) << g;
  }
  EXPECT_EQ(PCR_Atoms[3].N_t, 5);

  // Atom 1 switched to "SpecFormFactor": 28 columns with the double labels, refilled from the model.
  page.Option[1] = 3;
  Atoms_Grid_Changed(page, 1);
  EXPECT_EQ(page.Terms.Columns, 28);
  EXPECT_EQ(page.Terms_Labels[0], "B11/F1");
  EXPECT_EQ(page.Terms_Labels[6], "F 7");
  EXPECT_EQ(page.Terms.Rows, 2);
  EXPECT_EQ(page.Terms_Atom[1], 1);
  // Atom 2 back to isotropic and atom 1 to anisotropic: one row, Biso 0 and fixed on OK.
  page.Option[1] = 2;
  page.Option[2] = 1;
  page.Atoms.At(9, 2).Text = "0.75";
  Atoms_Grid_Changed(page, 1);
  EXPECT_EQ(page.Terms.Rows, 1);
  EXPECT_EQ(page.Terms.Columns, 14);
  PCR_Atoms[1].Atom_Codes[4] = 41.0f;
  ASSERT_TRUE(Read_Ref_Atoms(1, Atom_Offset(1), page, message)) << message;
  EXPECT_EQ(PCR_Atoms[1].N_t, 2);
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[4], 0.0f);
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes[4], 0.0f);
  EXPECT_EQ(PCR_Atoms[2].N_t, 0);
  EXPECT_EQ(PCR_Atoms[2].Atom_Par[4], 0.75f);

  // Buttons: positions refined, then all fixed; an empty cell is skipped.
  page = Fill_Atoms_Page(1);
  page.Atoms.At(5, 2).Text = "";
  Atoms_Button(page, 1269);
  EXPECT_TRUE(page.Atoms.At(8, 2).Checked);
  EXPECT_FALSE(page.Atoms.At(6, 2).Checked);
  Atoms_Button(page, 1510);
  EXPECT_TRUE(page.Terms.At(2, 1).Checked);
  Atoms_Button(page, 1343);
  EXPECT_FALSE(page.Atoms.At(4, 1).Checked);
  EXPECT_FALSE(page.Terms.At(2, 1).Checked);
  // The empty cell refuses the OK; nothing is stored.
  EXPECT_FALSE(Read_Ref_Atoms(1, Atom_Offset(1), page, message));
  EXPECT_EQ(message, "Some cells are undefined (II)");
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes[1], 21.0f);
}

TEST_F(Atoms_Page_Test, Count_Change_Moves_Later_Phases) {
  Two_Phases();
  Atoms_Page page = Fill_Atoms_Page(1);
  Atoms_Count_Changed(page, 1, 3);
  EXPECT_EQ(page.Atoms.Rows, 3);
  EXPECT_TRUE(page.Atoms.At(1, 3).Text.empty());
  EXPECT_EQ(page.Atoms.Row_Labels[3], "Atom #  3");
  std::string message;
  EXPECT_FALSE(Read_Ref_Atoms(1, Atom_Offset(1), page, message));  // the new row is empty
  page.Atoms.At(1, 3).Text = "O1";
  page.Atoms.At(2, 3).Text = "O";
  for (int c : {3, 5, 7, 9, 11}) page.Atoms.At(c, 3).Text = "0.25";
  ASSERT_TRUE(Read_Ref_Atoms(1, Atom_Offset(1), page, message)) << message;
  EXPECT_EQ(PCR_Phases[1].Nat, 3);
  EXPECT_EQ(PCR_Atoms[3].Atom, "O1");
  // The atom of phase 2 moved behind the new one.
  EXPECT_EQ(PCR_Atoms[4].Atom, "Si");
  EXPECT_EQ(PCR_Atoms[4].Atom_Par[1], 0.1234567f * 3.0f);
  EXPECT_EQ(Fill_Atoms_Page(2).Atoms.At(1, 1).Text, "Si");

  // Lowered again: phase 2 moves back and the slot behind it is cleared.
  page = Fill_Atoms_Page(1);
  Atoms_Count_Changed(page, 1, 1);
  ASSERT_TRUE(Read_Ref_Atoms(1, Atom_Offset(1), page, message)) << message;
  EXPECT_EQ(PCR_Atoms[2].Atom, "Si");
  EXPECT_TRUE(PCR_Atoms[3].Atom.empty());
  EXPECT_TRUE(PCR_Atoms[4].Atom.empty());

  // More atoms than the model's 830 in all phases: refused, nothing stored.
  PCR_Phases[2].Nat = 500;
  page = Fill_Atoms_Page(1);
  Atoms_Count_Changed(page, 1, 331);
  for (int r = 2; r <= 331; ++r)
    for (int c : {3, 5, 7, 9, 11}) page.Atoms.At(c, r).Text = "0";
  EXPECT_FALSE(Read_Ref_Atoms(1, Atom_Offset(1), page, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(PCR_Phases[1].Nat, 1);
  Atoms_Count_Changed(page, 1, 330);
  EXPECT_TRUE(Read_Ref_Atoms(1, Atom_Offset(1), page, message)) << message;
  EXPECT_EQ(PCR_Phases[1].Nat, 330);
}

TEST_F(Atoms_Page_Test, Form_Factor_Records_Of_Two_Phases) {
  Two_Phases();
  // Atom 2 of phase 1 and atom 1 of phase 2 are SASH atoms with records 1 and 2.
  Form_Factor_Records.N_SASH = 2;
  for (int k = 1; k <= 2; ++k) {
    SASH_Record& r = Form_Factor_Records.SASH_Records[k];
    r = SASH_Record{};
    r.SASH_Type = k == 1 ? "ylmp" : "klj";
    r.N_Terms = 2;
    r.Indices[1] = {k, 0, 1};
    r.Indices[2] = {k + 2, 2, 0};
    r.Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  }
  for (int g : {2, 3}) {
    PCR_Atoms[g].Typ = "SASH";
    PCR_Atoms[g].N_t = 4;
  }
  PCR_Atoms[2].Spc = 1;
  PCR_Atoms[3].Spc = 2;
  Atoms_Page page = Fill_Atoms_Page(2);
  ASSERT_EQ(page.Sash.size(), 1u);
  EXPECT_EQ(page.Sash[0].Record, 2);
  EXPECT_EQ(page.Sash[0].Kind, 2);
  EXPECT_EQ(page.Sash[0].Indices[0][0], "2");
  EXPECT_TRUE(page.Sash[0].Indices[2][0].empty());  // no third index row for the cubic kind
  EXPECT_EQ(page.Terms.Columns, 28);
  page.Sash[0].Indices[1][1] = "5";
  std::string message;
  ASSERT_TRUE(Read_Ref_Atoms(2, Atom_Offset(2), page, message)) << message;
  EXPECT_EQ(Form_Factor_Records.SASH_Records[2].Indices[2][1], 5);
  EXPECT_EQ(Form_Factor_Records.SASH_Records[1].Indices[2][1], 2);  // the other phase's record untouched
  // More than 12 coefficients: refused.
  page.Sash[0].Terms = "13";
  EXPECT_FALSE(Read_Ref_Atoms(2, Atom_Offset(2), page, message));
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(Form_Factor_Records.SASH_Records[2].N_Terms, 2);
  // An unreadable index: "(III)".
  page.Sash[0].Terms = "2";
  page.Sash[0].Indices[0][1] = "x";
  EXPECT_FALSE(Read_Ref_Atoms(2, Atom_Offset(2), page, message));
  EXPECT_EQ(message, "Some cells are undefined (III)");
}

TEST_F(Atoms_Page_Test, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_xn", "mix_x", "si", "ed_nacl", "tof_si", "pnma_s"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      if (std::abs(PCR_Phases[ph].Jbt) != 0 && std::abs(PCR_Phases[ph].Jbt) != 2) continue;
      ASSERT_TRUE(Read_Ref_Atoms(ph, Atom_Offset(ph), Fill_Atoms_Page(ph), message)) << example << " " << message;
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Atoms_Page_Test, Read_Back_Where_The_Phases_Before_End) {
  Two_Phases();
  Atoms_Page page = Fill_Atoms_Page(2);
  EXPECT_EQ(page.Atoms_Before, 2);
  page.Atoms.At(1, 1).Text = "Ge";
  std::string message;
  // Rows taken for atoms of another place in the list are refused, nothing stored.
  for (const int before : {0, 1, 3}) {
    EXPECT_FALSE(Read_Ref_Atoms(2, before, page, message)) << before;
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(PCR_Atoms[1].Atom + PCR_Atoms[2].Atom + PCR_Atoms[3].Atom, "NaClSi") << before;
    EXPECT_EQ(PCR_Phases[2].Nat, 1);
  }
  ASSERT_TRUE(Read_Ref_Atoms(2, page.Atoms_Before, page, message)) << message;
  EXPECT_EQ(PCR_Atoms[3].Atom, "Ge");
  EXPECT_EQ(PCR_Atoms[1].Atom, "Na");
  EXPECT_EQ(PCR_Atoms[2].Atom, "Cl");
}

}  // namespace
}  // namespace tarnvale::editor
