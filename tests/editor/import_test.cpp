// Structure imports through the editor: the model is named after the structure file, a control
// file of that name is replaced only after a yes, the controls follow the import rule, and the
// saved model reads back through the control-file reader.
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

constexpr const char* Quartz =
    "TITL quartz test\n"
    "CELL 0.71073 4.9134 4.9134 5.4052 90 90 120\n"
    "LATT -1\n"
    "SYMM -Y,X-Y,Z+2/3\n"
    "SYMM -X+Y,-X,Z+1/3\n"
    "SYMM Y,X,-Z\n"
    "SYMM X-Y,-Y,-Z+1/3\n"
    "SYMM -X,-X+Y,-Z+2/3\n"
    "SFAC Si O\n"
    "UNIT 3 6\n"
    "FVAR 1.0\n"
    "Si1 1 0.46990 0.00000 0.66667 10.50000 0.01\n"
    "O1 2 0.41350 0.26690 0.78560 11.00000 0.0170 0.0150 0.0120 -0.0030 -0.0020 0.0080\n"
    "HKLF 4\nEND\n";

class Import : public testing_support::Editor_Directory {};

TEST_F(Import, Named_After_The_File_And_Saved_Readably) {
  Write("q.ins", Quartz);
  bool controls = false;
  Hooks.Set_Main_Buttons_State = [&](bool on) { controls = on; };
  ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"))
      << (Reported_Messages.empty() ? "" : Reported_Messages[0]);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(Editor.Code_File, dir_ + "/q");
  EXPECT_TRUE(controls);
  EXPECT_FALSE(Editor.Saved);
  EXPECT_TRUE(Editor.Changed);
  ASSERT_EQ(PCR.Nph, 1);
  const int atoms = PCR_Phases[1].Nat;
  EXPECT_EQ(atoms, 2);
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages[0]);
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR_Phases[1].Nat, atoms);
}

TEST_F(Import, Existing_Control_File_Is_Replaced_Only_After_Yes) {
  Write("q.ins", Quartz);
  Write("q.pcr", "keep me\n");
  for (const bool yes : {false, true}) {
    answer_ = yes;
    questions_.clear();
    chosen_.reset();
    ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
    // The second import first offers to save the first one's unsaved model.
    ASSERT_EQ(questions_.size(), yes ? 2u : 1u);
    EXPECT_NE(questions_.back().find("q.pcr exists"), std::string::npos);
    EXPECT_EQ(Editor.Code_File, yes ? dir_ + "/q" : std::string());
    // Without a name Save asks for one; the chooser is cancelled here.
    Save_Control_File();
    EXPECT_EQ(Read("q.pcr") == "keep me\n", !yes) << yes;
  }
}

TEST_F(Import, A_Failed_Import_Is_Reported) {
  EXPECT_FALSE(Import_Structure_File(Import_Kind::CIF, dir_ + "/absent.cif"));
  EXPECT_EQ(Reported_Messages.size(), 1u);
}

// The CIF reader's word on what it took is shown after the import; a file whose operators give
// no group is refused with the reader's message and the model kept.
TEST_F(Import, What_The_CIF_Reader_Says_Is_Shown) {
  const std::string head =
      "data_m\n_cell_length_a 7.1\n_cell_length_b 8.2\n_cell_length_c 9.3\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 101.5\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
      "C1 0.1 0.2 0.3\n";
  Write("hall.cif", head + "_symmetry_space_group_name_Hall '-P 2yn'\n" + atoms);
  Write("bad.cif", head + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,y+1/5,-z\n" + atoms);
  Write("q.ins", Quartz);
  ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
  Reported_Messages.clear();
  ASSERT_TRUE(Import_Structure_File(Import_Kind::CIF, dir_ + "/hall.cif"));
  EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, "P 1 21/n 1");
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_NE(Reported_Messages[0].find("'P 1 21/c 1'"), std::string::npos) << Reported_Messages[0];
  EXPECT_NE(Reported_Messages[0].find("'-P 2yn'"), std::string::npos) << Reported_Messages[0];

  Write("q.ins", Quartz);
  ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
  const std::string kept = PCR_Phases[1].Magnetic.SpG_Symbol;
  Reported_Messages.clear();
  // The loop's failure is told; the symbol gives the group.
  ASSERT_TRUE(Import_Structure_File(Import_Kind::CIF, dir_ + "/bad.cif"));
  EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, "P 1 21/c 1");
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_NE(Reported_Messages[0].find("-x,y+1/5,-z"), std::string::npos) << Reported_Messages[0];
  Write("worse.cif",
        "data_m\n_cell_length_a 7\n_cell_length_b 7\n_cell_length_c 7\nloop_\n_symmetry_equiv_pos_as_xyz\n"
        "x,y,z\n-x,y+1/5,-z\n" +
            atoms);
  ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
  Reported_Messages.clear();
  EXPECT_FALSE(Import_Structure_File(Import_Kind::CIF, dir_ + "/worse.cif"));
  EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, kept);
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_NE(Reported_Messages[0].find("give no group"), std::string::npos) << Reported_Messages[0];
}

// Numbers are read as CIF writes them, a plus sign included (once a cell of b = 1 A, beta = 90 and
// an atom at the origin); a cell edge that is no number, missing or not positive is refused with
// the item and its line, and the model loaded before is kept.
TEST_F(Import, Cif_Numbers_Are_Read_Or_The_Cell_Refused_By_Its_Line) {
  const std::string rest =
      "_cell_length_c 7.3\n_cell_angle_alpha 90\n_cell_angle_beta +101.5\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
      "O1 O +0.1234 0.2345(3) +0.3456 +0.5\n";
  Write("plus.cif", "data_f\n_cell_length_a 5.4321\n_cell_length_b +6.2\n" + rest);
  ASSERT_TRUE(Import_Structure_File(Import_Kind::CIF, dir_ + "/plus.cif"))
      << (Reported_Messages.empty() ? "" : Reported_Messages[0]);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(2, 1), 6.2f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(5, 1), 101.5f);
  ASSERT_EQ(PCR_Phases[1].Nat, 1);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[1], 0.1234f);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[3], 0.3456f);
  // Half of the site of the general position, 4 of the 4 positions.
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Par[5], 0.5f);

  const std::vector<std::pair<std::string, std::string>> refused = {
      {"data_f\n_cell_length_a nan\n_cell_length_b 6.2\n", "_cell_length_a of line 2 is not a number ('nan')"},
      {"data_f\n_cell_length_b 6.2\n", "the data block of line 1 has no _cell_length_a"},
      {"data_f\n_cell_length_a -5\n_cell_length_b 6.2\n",
       "the cell edge a of -5 angstroms is not a positive length (line 2)"},
  };
  for (const auto& [head, message] : refused) {
    SCOPED_TRACE(head);
    Write("q.ins", Quartz);
    ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
    const float a = PCR_Phases[1].Cell_Pattern(1, 1);
    Reported_Messages.clear();
    Write("bad.cif", head + rest);
    EXPECT_FALSE(Import_Structure_File(Import_Kind::CIF, dir_ + "/bad.cif"));
    ASSERT_EQ(Reported_Messages.size(), 1u);
    EXPECT_NE(Reported_Messages[0].find(message), std::string::npos) << Reported_Messages[0];
    EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), a);
  }
}

// A SHELX or keyword file whose cell is no cell (an edge that is not a positive length, angles of
// no volume) is refused with the line before the model is touched; such a cell went into the
// control file, which the refinement then refused.
TEST_F(Import, Cells_That_Are_No_Cells_Are_Refused_By_Their_Line) {
  std::string negative = Quartz;
  negative.replace(negative.find("CELL 0.71073 4.9134"), 19, "CELL 0.71073 -4.9134");
  struct Case {
    Import_Kind kind;
    const char* file;
    std::string text, message;
  };
  const std::vector<Case> cases = {
      {Import_Kind::SHELX, "neg.ins", negative,
       "Invalid CELL instruction (line 2): the cell edge a of -4.9134 angstroms is not a positive length"},
      {Import_Kind::XTD, "flat.xtd", "TITLE flat\nCELL 4 4 4 0.0005 90 90\nSPGR P 1\nATOM C1 C 0 0 0 0.5 1\n",
       "Invalid cell (line 2): Bad cell parameters: the cell angles leave the cell no volume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Write("q.ins", Quartz);
    ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
    const float a = PCR_Phases[1].Cell_Pattern(1, 1);
    Reported_Messages.clear();
    Write(c.file, c.text);
    EXPECT_FALSE(Import_Structure_File(c.kind, dir_ + "/" + c.file));
    ASSERT_EQ(Reported_Messages.size(), 1u);
    EXPECT_NE(Reported_Messages[0].find(c.message), std::string::npos) << Reported_Messages[0];
    EXPECT_FLOAT_EQ(PCR_Phases[1].Cell_Pattern(1, 1), a);
  }
}

// Files with more symmetry than the group construction takes are refused before the model is
// touched: the model loaded before stays whole.
TEST_F(Import, Oversized_Symmetry_Is_Refused_With_The_Model_Kept) {
  std::string shelx = "TITL too many\nCELL 1.0 5 5 5 90 90 90\nLATT 1\n";
  for (int k = 1; k <= 48; ++k) shelx += "SYMM X,Y,Z+" + std::to_string(k) + "/49\n";
  shelx += "SFAC C\nC1 1 0.1 0.2 0.3 11.0 0.01\nEND\n";
  std::string cif =
      "data_big\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (int k = 1; k <= 193; ++k) cif += "'x,y,z+" + std::to_string(k) + "/193'\n";
  cif += "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1 0.2 0.3\n";
  Write("big.ins", shelx);
  Write("big.cif", cif);
  const struct {
    Import_Kind kind;
    const char* file;
    const char* message;
  } cases[] = {{Import_Kind::SHELX, "big.ins", "Too many symmetry generators in the file (at most 48)"},
               {Import_Kind::CIF, "big.cif", "Too many symmetry operators in the file (at most 192)"}};
  for (const auto& c : cases) {
    Write("q.ins", Quartz);
    ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/q.ins"));
    Reported_Messages.clear();
    EXPECT_FALSE(Import_Structure_File(c.kind, dir_ + "/" + c.file)) << c.file;
    ASSERT_EQ(Reported_Messages.size(), 1u) << c.file;
    EXPECT_EQ(Reported_Messages[0], c.message);
    EXPECT_EQ(PCR.Title, "COMM quartz test") << c.file;
    EXPECT_EQ(PCR_Phases[1].Nat, 2) << c.file;
    EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(1, 1), 4.9134, 1e-4) << c.file;
  }
}

}  // namespace
}  // namespace tarnvale::editor
