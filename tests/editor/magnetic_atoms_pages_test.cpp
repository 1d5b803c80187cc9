// The conical-moment and basis-function atoms pages without their windows: the layouts by Jbt
// and Isy, the slots each grid reads back, Fix All, refused cells storing nothing, and OKs
// without an edit writing the same control file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "magnetic_atoms_pages.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

// Each test works on the global PCR model, so a test has to build or load its own phase and atoms
// before it fills a page.
class Magnetic_Atoms_Pages : public testing_support::Editor_Directory {
 protected:
  Magnetic_Atoms_Pages() { example_data_ = testing_support::All_Example_Data(); }
  // Starts from the defaults each time, so a second call within a test drops whatever an earlier
  // OK stored.
  static void One_Atom(int jbt, int isy) {
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 1;
    PCR_Phases[1].Nat = 1;
    PCR_Phases[1].Jbt = jbt;
    PCR_Phases[1].Isy = isy;
    PCR_Atom_Type& a = PCR_Atoms[1];
    a = PCR_Atom_Type{};
    a.Atom = "Mn";
    a.Typ = "MMN2";
    a.Mag = 1;
    a.Vek = 2;
    // Each slot holds its own number plus a fixed fraction, so a cell's text tells which slot it
    // came from: "10.12346" can only be slot 10.
    for (int k = 1; k <= 18; ++k) a.Atom_Par[k] = static_cast<float>(k) + 0.1234567f;
    // Code 21 is parameter 2 with multiplier 1, which makes slot 6 a refined value.
    a.Atom_Codes[6] = 21.0f;
    a.Atom_Codes[13] = 1.0f;
  }
};

TEST_F(Magnetic_Atoms_Pages, Conical_Moments) {
  One_Atom(5, 0);
  Magnetic_Atoms_Page page = Fill_Conical_Page(1);
  EXPECT_EQ(page.Title, "Atoms Information: Phase  1  ");
  ASSERT_EQ(page.Extra.size(), 1u);
  EXPECT_EQ(page.Extra[0].Grid.At(1, 1).Text, "6.12346");
  EXPECT_EQ(page.Extra[0].Grid.At(1, 1).Colour, Colour_Refin);
  // Values sit in the odd columns with their boxes in the even ones, so column 9 is the fifth
  // value and, counting from slot 6, slot 10.
  EXPECT_EQ(page.Extra[0].Grid.At(9, 1).Text, "10.12346");
  std::string message;
  const PCR_Atom_Type before = PCR_Atoms[1];
  ASSERT_TRUE(Store_Magnetic_Atoms_Page(1, page, message));
  // The cell shows 6.12346 while the slot holds 6.1234567, so this exact comparison fails if an
  // unedited cell is read back from its rounded text.
  EXPECT_EQ(PCR_Atoms[1].Atom_Par, before.Atom_Par);
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes, before.Atom_Codes);
  // Fix All unticks every box; the moments are stored fixed.
  Magnetic_Atoms_Button(page, 1343);
  EXPECT_FALSE(page.Extra[0].Grid.At(2, 1).Checked);
  page.Extra[0].Grid.At(5, 1).Text = "45";
  ASSERT_TRUE(Store_Magnetic_Atoms_Page(1, page, message));
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes[6], 0.0f);
  // Column 5 is the third value: slots 6, 7, 8.
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[8], 45.0f);
  // A second atom left empty: "Some Cells are undefined", nothing stored.
  Magnetic_Atoms_Count_Changed(page, 2);
  EXPECT_EQ(page.Extra[0].Grid.Rows, 2);
  EXPECT_FALSE(Store_Magnetic_Atoms_Page(1, page, message));
  EXPECT_EQ(message, "Some Cells are undefined");
  // The atom count belongs to the refused OK too: the page has two rows, but the phase keeps one
  // atom.
  EXPECT_EQ(PCR_Phases[1].Nat, 1);
}

TEST_F(Magnetic_Atoms_Pages, Basis_Function_Layouts) {
  One_Atom(1, -2);
  Magnetic_Atoms_Page page = Fill_Basis_Page(1);
  EXPECT_EQ(page.Atoms.At(3, 1).Text, "1");
  EXPECT_EQ(page.Atoms.At(4, 1).Text, "2");
  EXPECT_EQ(page.Atoms.At(5, 1).Text, "1.12346");
  ASSERT_EQ(page.Extra.size(), 2u);
  EXPECT_FALSE(page.Extra[0].Enabled);
  EXPECT_EQ(page.Label_1397, "Basis Functions Coefficients");
  // C1..C6 slots 6..11, C7..C9 slots 13..15, MPhase slot 12.
  EXPECT_EQ(page.Extra[1].Grid.At(1, 1).Text, "6.12346");
  EXPECT_EQ(page.Extra[1].Grid.At(13, 1).Text, "13.12346");
  EXPECT_EQ(page.Extra[1].Grid.At(19, 1).Text, "12.12346");
  // Column 17 is the ninth value, C9, which lands in slot 15 because slot 12 is passed over.
  page.Extra[1].Grid.At(17, 1).Text = "-1.5";
  page.Atoms.At(3, 1).Text = "3";
  std::string message;
  ASSERT_TRUE(Store_Magnetic_Atoms_Page(1, page, message));
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[15], -1.5f);
  EXPECT_EQ(PCR_Atoms[1].Mag, 3);

  // Moments: spherical labels for Jbt -1, betas 11 to 33 only.
  One_Atom(-1, 0);
  // Slot 16 follows the three betas in slots 13 to 15, so its value must survive the OK below.
  PCR_Atoms[1].Atom_Par[16] = 0.5f;
  page = Fill_Basis_Page(1);
  EXPECT_TRUE(page.Extra[0].Enabled);
  EXPECT_EQ(page.Extra[0].Column_Labels[1], "Re[M]");
  EXPECT_EQ(page.Extra[0].Grid.At(13, 1).Text, "12.12346");
  EXPECT_EQ(page.Extra[1].Column_Labels[1], "B11");
  // Columns 1 to 6 hold the three betas and their boxes; editing stops from column 7.
  EXPECT_EQ(page.Extra[1].Read_Only_From, 7);
  page.Extra[1].Grid.At(5, 1).Text = "0.25";
  ASSERT_TRUE(Store_Magnetic_Atoms_Page(1, page, message));
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[15], 0.25f);
  EXPECT_EQ(PCR_Atoms[1].Atom_Par[16], 0.5f);
  // An unreadable rotation number refuses the OK.
  page.Atoms.At(3, 1).Text = "x";
  EXPECT_FALSE(Store_Magnetic_Atoms_Page(1, page, message));
}

TEST_F(Magnetic_Atoms_Pages, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"mag_k", "mag_mnx", "sa_mag"}) {
    Load_Example(example);
    // Saving before any page is opened makes the baseline the editor's own output, so differences
    // in layout from the shipped example don't count.
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    std::string message;
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      // The sign of Jbt only picks a variant of the same page, so -1 and 1 both go through the
      // basis page.
      const int jbt = std::abs(PCR_Phases[ph].Jbt);
      if (jbt == 1) {
        ASSERT_TRUE(Store_Magnetic_Atoms_Page(ph, Fill_Basis_Page(ph), message)) << example;
      }
      if (jbt == 5) {
        ASSERT_TRUE(Store_Magnetic_Atoms_Page(ph, Fill_Conical_Page(ph), message)) << example;
      }
    }
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

}  // namespace
}  // namespace tarnvale::editor
