// The Phases dialog without its window: title and button states, what a phase shows (name, the
// calculation item of its kind, the coefficient radio following its ATZ), OK for the phase shown
// only, Add from a reset slot (a deleted phase's name and atoms never come back), Delete through
// the removal of a phase with its atoms, the limit of 16, and the file an OK without edit writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model_operations.h"
#include "pattern_contributions.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "phases_dialog.h"
#include "../common/tool_process.h"

namespace tarnvale::editor {
namespace {

class Phases_Dialog : public testing_support::Editor_Directory {
 protected:
  Phases_Dialog() { example_data_ = {{"pnma_x.dat", "pnma_n.dat", "mix_x.dat", "mag_k.dat"}, {}}; }
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
};

TEST(Phases_Calculation_List, Items_And_Kinds_Both_Ways) {
  const int kinds[Calculation_Items] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15};
  for (int item = 1; item <= Calculation_Items; ++item) {
    EXPECT_EQ(Calculation_Jbt(item), kinds[item - 1]) << item;
    EXPECT_EQ(Calculation_Item(kinds[item - 1]), item) << item;
    EXPECT_STRNE(Calculation_Text(item), "");
  }
  EXPECT_STREQ(Calculation_Text(10), "Nuclear and Magnetic phase");
  for (int jbt : {6, -6, 7, 9, -4, 11, 14, -14}) EXPECT_EQ(Calculation_Item(jbt), 0) << jbt;
  EXPECT_EQ(Calculation_Jbt(14), 0);
}

TEST_F(Phases_Dialog, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_n", "pnma_xn", "mix_x", "mag_k", "modes_pto", "rigid_n", "fr_fe", "sa_mag"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    Phases_Controls c = Open_Phases();
    Close_Phases(c);
    // Every phase visited, each with an OK of its own.
    for (int k = 2; k <= PCR.Nph; ++k) {
      Phases_Step(c, Phases_Command::Next);
      Close_Phases(c);
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Phases_Dialog, Navigation_Title_And_Button_States) {
  Load_Example("mix_x");
  ASSERT_EQ(PCR.Nph, 2);
  Phases_Controls c = Open_Phases();
  EXPECT_EQ(c.Title, "Phase Information: Phase 1");
  EXPECT_EQ(c.Name, PCR_Phases[1].Phase_Name);
  EXPECT_FALSE(c.First || c.Previous);
  EXPECT_TRUE(c.Next && c.Last && c.Delete && c.Add && c.Phase_Fields && c.Contributions);
  // ATZ 233.772 is shown with two decimals, right-aligned in eight, and typed by the user.
  EXPECT_FALSE(c.Automatic);
  EXPECT_TRUE(c.Coefficient_Enabled);
  EXPECT_EQ(c.Coefficient, "233.77");
  Phases_Step(c, Phases_Command::Last);
  EXPECT_EQ(c.Title, "Phase Information: Phase 2");
  EXPECT_TRUE(c.First && c.Previous && c.Delete);
  EXPECT_FALSE(c.Next || c.Last);
  Phases_Step(c, Phases_Command::Next);  // stays on the last
  EXPECT_EQ(c.Current, 2);
  Phases_Step(c, Phases_Command::Previous);
  Phases_Step(c, Phases_Command::Previous);  // stays on the first
  EXPECT_EQ(c.Current, 1);
  for (int k = 0; k < 10; ++k) Phases_Step(c, Phases_Command::Add);
  Phases_Step(c, Phases_Command::First);
  Phases_Step(c, Phases_Command::Last);
  EXPECT_EQ(c.Title, "Phase Information: Phase 12");
}

TEST_F(Phases_Dialog, OK_Stores_Only_The_Phase_Shown) {
  Load_Example("mix_x");
  const std::string name2 = PCR_Phases[2].Phase_Name;
  Phases_Controls c = Open_Phases();
  Phases_Step(c, Phases_Command::Next);
  c.Name = "Typed but left";
  c.Item = 2;
  Phases_Step(c, Phases_Command::First);
  c.Name = "Halite";
  c.Item = 10;
  c.Coefficient = "  12.5 ";
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Phase_Name, "Halite");
  EXPECT_EQ(PCR_Phases[1].Jbt, 10);
  EXPECT_FLOAT_EQ(PCR_Phases[1].ATZ, 12.5f);
  EXPECT_EQ(PCR_Phases[2].Phase_Name, name2);
  EXPECT_EQ(PCR_Phases[2].Jbt, 0);
  // A coefficient that is no number or out of range keeps the model's.
  for (const char* bad : {"abc", "-1", "2e15", ""}) {
    c.Coefficient = bad;
    Close_Phases(c);
    EXPECT_FLOAT_EQ(PCR_Phases[1].ATZ, 12.5f) << bad;
  }
  // A name longer than the field is cut to its 164 characters.
  c.Name = std::string(200, 'x');
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Phase_Name.size(), 164u);
}

TEST_F(Phases_Dialog, Coefficient_Radio_Follows_The_Phase_Shown) {
  Load_Example("mix_x");
  PCR_Phases[1].ATZ = 0.0005f;
  PCR_Phases[2].ATZ = 3.0f;
  Phases_Controls c = Open_Phases();
  EXPECT_TRUE(c.Automatic);
  EXPECT_FALSE(c.Coefficient_Enabled);
  EXPECT_EQ(c.Coefficient, "0.00");
  // Moving on with "Calculated automatically" selected: phase 2 shows its own 3.00, and an OK
  // there keeps it (it is not zeroed by the radio left from phase 1).
  Phases_Step(c, Phases_Command::Next);
  EXPECT_FALSE(c.Automatic);
  EXPECT_EQ(c.Coefficient, "3.00");
  Close_Phases(c);
  EXPECT_FLOAT_EQ(PCR_Phases[2].ATZ, 3.0f);
  Phases_Radio(c, true);
  EXPECT_EQ(c.Coefficient, "0.00");
  EXPECT_FALSE(c.Coefficient_Enabled);
  Phases_Radio(c, false);
  EXPECT_EQ(c.Coefficient, "3.00");
  EXPECT_TRUE(c.Coefficient_Enabled);
  Phases_Radio(c, true);
  Close_Phases(c);
  EXPECT_FLOAT_EQ(PCR_Phases[2].ATZ, 0.0f);
}

TEST_F(Phases_Dialog, Kinds_Outside_The_List_Are_Kept) {
  Load_Example("modes_pto");
  ASSERT_EQ(PCR_Phases[1].Jbt, 6);
  Phases_Controls c = Open_Phases();
  EXPECT_EQ(c.Item, 0);
  EXPECT_EQ(Selected_Jbt(c), 6);
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Jbt, 6);
  PCR_Phases[1].Jbt = 7;
  c = Open_Phases();
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Jbt, 7);
  c.Item = 3;  // a kind chosen from the list replaces it
  EXPECT_EQ(Selected_Jbt(c), -1);
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Jbt, -1);
}

TEST_F(Phases_Dialog, Add_Starts_From_A_Reset_Slot) {
  Load_Example("mix_x");
  const int atoms = Atom_Offset(3);
  Phases_Controls c = Open_Phases();
  Phases_Step(c, Phases_Command::Last);
  Phases_Step(c, Phases_Command::Delete);  // the last phase: only the count goes down
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(c.Current, 1);
  EXPECT_FALSE(c.First || c.Previous || c.Next || c.Last);
  EXPECT_TRUE(c.Delete);
  Phases_Step(c, Phases_Command::Add);
  EXPECT_EQ(PCR.Nph, 2);
  EXPECT_EQ(c.Title, "Phase Information: Phase 2");
  EXPECT_EQ(c.Name, "");
  EXPECT_EQ(c.Item, 1);
  EXPECT_EQ(PCR_Phases[2].Nat, 0);
  EXPECT_FLOAT_EQ(PCR_Phases[2].ATZ, 0.0f);
  EXPECT_EQ(PCR_Phases[2].Contrib[1], 0);
  EXPECT_FLOAT_EQ(PAR(2, 1, 1), 0.0f);
  EXPECT_EQ(Atom_Offset(3), atoms - 1);
  EXPECT_TRUE(c.First && c.Previous && c.Delete);
  EXPECT_FALSE(c.Next || c.Last);
  for (int k = 0; k < 20; ++k) Phases_Step(c, Phases_Command::Add);
  EXPECT_EQ(PCR.Nph, 16);
  EXPECT_EQ(c.Current, 16);
  EXPECT_FALSE(c.Add);
}

TEST_F(Phases_Dialog, Delete_Moves_The_Following_Phases_And_Atoms_Down) {
  Load_Example("mix_x");
  const std::string name2 = PCR_Phases[2].Phase_Name;
  const float atz2 = PCR_Phases[2].ATZ;
  const std::string atom = PCR_Atoms[3].Atom;
  const float scale2 = PAR(2, 1, 1);
  Phases_Controls c = Open_Phases();
  Phases_Step(c, Phases_Command::Delete);
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(c.Current, 1);
  EXPECT_EQ(c.Name, name2);
  EXPECT_EQ(PCR_Phases[1].Nat, 1);
  EXPECT_EQ(PCR_Atoms[1].Atom, atom);
  EXPECT_FLOAT_EQ(PAR(1, 1, 1), scale2);
  EXPECT_EQ(PCR_Phases[2].Phase_Name, "");  // the freed slot is reset
  Close_Phases(c);
  Save_And_Reload();
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR_Phases[1].Phase_Name, name2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].ATZ, atz2);
  EXPECT_EQ(PCR_Atoms[1].Atom, atom);
  // Deleting the only phase leaves nothing to show but Add, OK and Cancel.
  c = Open_Phases();
  Phases_Step(c, Phases_Command::Delete);
  EXPECT_EQ(PCR.Nph, 0);
  EXPECT_EQ(c.Title, "Phase Information: Phase 0");
  EXPECT_FALSE(c.First || c.Previous || c.Delete || c.Next || c.Last || c.Phase_Fields || c.Contributions);
  EXPECT_TRUE(c.Add);
  Close_Phases(c);  // stores nothing
  EXPECT_FALSE(Delete_Phase(1));
}

TEST_F(Phases_Dialog, Delete_Renumbers_Restraint_Atoms_And_Basis_Rows) {
  Load_Example("mix_x");
  // Phase 1: atoms 1, 2 and one representation; phase 2: atom 3, a distance restraint on it and
  // two representations after phase 1's row.
  PCR_Phases[1].Magnetic.MagMat = 1;
  PCR_Phases[2].Magnetic.MagMat = 2;
  PCR_Phases[2].Dis = 1;
  PCR_Phases[2].Dist_Atom(1, 1) = 3;
  PCR_Phases[2].Dist_Atom(2, 1) = 3;
  Irrep_Basis.Bas_Real(1, 1)[1] = Vec3f{1, 0, 0};
  Irrep_Basis.Bas_Real(2, 1)[1] = Vec3f{0, 2, 0};
  Irrep_Basis.Bas_Real(3, 1)[1] = Vec3f{0, 0, 3};
  Irrep_Basis.N_Irreps_Total = 3;
  ASSERT_TRUE(Delete_Phase(1));
  EXPECT_EQ(PCR_Phases[1].Dist_Atom(1, 1), 1);
  EXPECT_EQ(PCR_Phases[1].Dist_Atom(2, 1), 1);
  EXPECT_EQ(Irrep_Basis.Bas_Real(1, 1)[1], (Vec3f{0, 2, 0}));
  EXPECT_EQ(Irrep_Basis.Bas_Real(2, 1)[1], (Vec3f{0, 0, 3}));
  EXPECT_EQ(Irrep_Basis.Bas_Real(3, 1)[1], (Vec3f{}));
  EXPECT_EQ(Irrep_Basis.N_Irreps_Total, 2);
  EXPECT_EQ(PCR_Atoms[2].Atom, "");  // the atom slots freed at the end are cleared
}

TEST_F(Phases_Dialog, Single_Phase_Contributes_To_The_Single_Pattern) {
  Load_Example("pnma_n");
  ASSERT_EQ(PCR.Nph, 1);
  ASSERT_EQ(PCR.NPATT, 1);
  PCR_Phases[1].Contrib[1] = 0;
  Phases_Controls c = Open_Phases();
  EXPECT_EQ(PCR_Phases[1].Contrib[1], 1);
  EXPECT_FALSE(c.Next || c.Last || c.First || c.Previous);
  PCR_Phases[1].Contrib[1] = 0;
  Close_Phases(c);
  EXPECT_EQ(PCR_Phases[1].Contrib[1], 1);
}

// The count of refined parameters a control file gives and the parameter numbers its codes carry
// (a code 10 n + m, |m| <= 1, of any sign), read from the file written.
struct Written_Numbering {
  int Count = 0;
  std::set<int> Numbers;
};
Written_Numbering Numbering_Of(const std::string& text) {
  Written_Numbering w;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("!Number of refined parameters") != std::string::npos) w.Count = std::stoi(line);
    if (line.empty() || line[0] == '!' || line.find_first_not_of(" .0123456789-E+") != std::string::npos) continue;
    std::istringstream values(line);
    for (double v; values >> v;)
      if (std::fabs(v) >= 10 && std::fabs(v) < 10000 &&
          std::fabs(std::fabs(v) - 10 * std::floor(std::fabs(v) / 10) - 1) < 1e-3)
        w.Numbers.insert(static_cast<int>(std::fabs(v) / 10));
  }
  return w;
}

// A phase turned into a profile-matching one refines no atom parameter, and with a constant scale
// factor not its scale either, while one of constant relative intensities (3, and -3 with
// structure factors in its file) keeps its scale refined: in a file that numbers its parameters
// itself (mix_x with Aut 0, 19 parameters) the numbers those codes held are freed and the rest
// closed up, as after a deleted phase, so that the saved file runs (no hole in the normal
// matrix). With Aut 1 the run numbers them itself and the same change runs too. A phase of
// constant relative intensities takes its reflections from a file (Irf 2, chosen under
// Contribution to Patterns): those a profile matching of constant scale wrote for that phase,
// with their intensities, or for -3 the square roots of them.
TEST_F(Phases_Dialog, A_Phase_Made_Profile_Matching_Frees_Its_Codes_And_The_Saved_File_Runs) {
  Write("mix_x.dat", Read((Examples() / "mix_x.dat").string()));
  const std::string aut0 = Read(std::string(TARNVALE_TEST_DATA) + "/editor/mixa0_2ph.pcr");
  std::string aut1 = aut0;
  const std::size_t flags = aut1.find("\n", aut1.find("!Job Npr Nph")) + 1;
  aut1[aut1.find('\n', flags) - 1] = '1';
  // Phase ph of the file changed to the calculation item in morvo, saved as code; with a
  // reflection list (an Irf other than 0) chosen for it on the pattern's page.
  const auto change_and_save = [](const std::string& code, const std::string& file, int phase, int item, int irf) {
    Write(code + ".pcr", file);
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
    Phases_Controls controls = Open_Phases();
    while (controls.Current < phase) Phases_Step(controls, Phases_Command::Next);
    controls.Item = item;
    Close_Phases(controls);
    if (irf != 0) {
      Contributions_Controls pages = Open_Contributions(phase);
      pages.Pages[1].List = Reflection_List_Item(irf);
      Close_Contributions(pages);
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
  };
  struct Case {
    const char* name;
    const std::string& file;
    int phase, item, count;  // the parameters left: 19 less the atoms' and, at a constant scale, the scale
    bool scale;              // the scale refined
    int reflections;         // the phase's reflection file: 0 none, 1 intensities, 2 structure factors
  };
  const Case cases[] = {
      {"phase 1, constant scale", aut0, 1, 4, 16, false, 0},
      {"phase 2, constant scale", aut0, 2, 4, 17, false, 0},
      {"Aut 1, phase 1, constant scale", aut1, 1, 4, 16, false, 0},
      {"phase 1, constant relative intensities", aut0, 1, 6, 17, true, 1},
      {"phase 2, constant relative intensities", aut0, 2, 6, 18, true, 1},
      {"phase 1, constant relative intensities of structure factors", aut0, 1, 7, 17, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hkl = "mixa0" + std::to_string(c.phase) + ".hkl";
    std::filesystem::remove(hkl);
    if (c.reflections != 0) {
      ASSERT_NO_FATAL_FAILURE(change_and_save("source", c.file, c.phase, 4, 0));
      ASSERT_EQ(quellix::testing_support::Run_Tool(".", TARNCON_EXE, {"source", "mix_x.dat"}), 0) << Read("source.out");
      // Two header lines, then h k l mult in 3i4,i5 and the intensity in f15.3.
      std::istringstream lines(Read("source" + std::to_string(c.phase) + ".hkl"));
      std::string text, line;
      for (int n = 1; std::getline(lines, line); ++n) {
        if (n > 2 && c.reflections == 2 && line.size() >= 32) {
          char f[16];
          std::snprintf(f, sizeof f, "%15.3f", std::sqrt(std::max(std::stod(line.substr(17, 15)), 0.0)));
          line.replace(17, 15, f);
        }
        text += line + "\n";
      }
      Write(hkl, text);
    }
    ASSERT_NO_FATAL_FAILURE(change_and_save("mixa0", c.file, c.phase, c.item, c.reflections != 0 ? 2 : 0));
    const std::string saved = Read("mixa0.pcr");
    const Written_Numbering w = Numbering_Of(saved);
    if (&c.file == &aut0) {
      EXPECT_EQ(w.Count, c.count) << saved;
      std::set<int> all;
      for (int n = 1; n <= c.count; ++n) all.insert(n);
      EXPECT_EQ(w.Numbers, all) << saved;
    }
    ASSERT_TRUE(Load_Control_File());
    EXPECT_EQ(PAR_Code(c.phase, par::Scale, 1) != 0.0f, c.scale) << saved;
    const int status = quellix::testing_support::Run_Tool(".", TARNCON_EXE, {"mixa0", "mix_x.dat"});
    const std::string listing = Read("mixa0.out");
    EXPECT_EQ(status, 0) << listing.substr(listing.size() > 2000 ? listing.size() - 2000 : 0);
    EXPECT_EQ(listing.find("Hole in the matrix"), std::string::npos);
    EXPECT_NE(listing.find("Convergence reached"), std::string::npos);
    const std::string scale = "Scale_ph" + std::to_string(c.phase) + "_pat1";
    EXPECT_EQ(std::regex_search(listing, std::regex("Symbolic Name: +" + scale + " ")), c.scale) << scale;
  }
}

}  // namespace
}  // namespace tarnvale::editor
