// Deleting a phase or a pattern from a model read from a shipped file: the file then written
// equals the one written from a file made by hand without it, and reads back with the later
// phase's atoms in the first places, or the later pattern's values in the freed place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "editor_state.h"
#include "file_commands.h"
#include "model_operations.h"
#include "phases_dialog.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

class Model_Deletions : public testing_support::Editor_Examples {
 protected:
  // The block of phase n: from its "Data for PHASE" header to the next phase's (or the end of
  // the phases), its header line with the number left out.
  static std::string Phase_Block(const std::string& text, int n) {
    const std::string mark = "!  Data for PHASE number:";
    std::size_t at = 0;
    for (int k = 1; k <= n; ++k) {
      at = text.find(mark, k == 1 ? 0 : at + 1);
      if (at == std::string::npos) return {};
    }
    std::size_t end = text.find(mark, at + 1);
    if (end == std::string::npos) end = text.size();
    std::string block = text.substr(at, end - at);
    const std::size_t number_end = block.find("==>");
    return number_end == std::string::npos ? block : block.substr(number_end);
  }
};

TEST_F(Model_Deletions, TheFirstOfTwoPhasesDeletedWritesTheFileMadeWithoutIt) {
  for (const char* example : {"mix_x", "mag_k", "mag_mnx"}) {
    Load(example);
    ASSERT_EQ(PCR.Nph, 2) << example;
    ASSERT_FALSE(Phase_Block(Written(example), 2).empty()) << example;
    const int second_atoms = PCR_Phases[2].Nat;
    const std::string second_name = PCR_Phases[2].Phase_Name;
    std::vector<std::string> labels;
    for (int a = 1; a <= second_atoms; ++a) labels.push_back(PCR_Atoms[PCR_Phases[1].Nat + a].Atom);

    ASSERT_TRUE(Delete_Phase(1)) << example;
    PCR.Nph = 1;
    const std::string left = Written(example);
    EXPECT_TRUE(Phase_Block(left, 2).empty()) << example;

    // The same model written from the file made by hand without the first phase, read under
    // the example's name (its data-file name is written).
    Write(std::string(example) + ".pcr",
          Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / (std::string(example) + "_without_phase1.pcr"))
                   .string()));
    Load(example);
    EXPECT_EQ(Written(example), left) << example;

    // The deleted model as written reads back with the second phase's atoms first.
    Write("written.pcr", left);
    Load("written");
    EXPECT_EQ(PCR.Nph, 1) << example;
    EXPECT_EQ(PCR_Phases[1].Nat, second_atoms) << example;
    EXPECT_EQ(PCR_Phases[1].Phase_Name, second_name) << example;
    for (int a = 1; a <= second_atoms; ++a) EXPECT_EQ(PCR_Atoms[a].Atom, labels[a - 1]) << example;
  }
}

TEST_F(Model_Deletions, TheMiddleOfThreePatternsDeletedWritesTheFileMadeWithoutIt) {
  Load("tof_banks");
  ASSERT_EQ(PCR.NPATT, 3);
  const float third_scale = PAR(1, 1, 3), third_zero = PCR_Patterns[3].GLB[1];
  const std::string third_file = Data_File(3);
  int deleted = 2;
  ASSERT_TRUE(Delete_Pattern(deleted));
  PCR.NPATT = 2;
  EXPECT_EQ(PAR(1, 1, 2), third_scale);
  EXPECT_EQ(PCR_Patterns[2].GLB[1], third_zero);
  EXPECT_EQ(Data_File(2), third_file);
  // Each pattern takes the bank of its number from the resolution file: the saved model names
  // a file of the first and third banks, as the file made by hand does.
  for (int p = 1; p <= 2; ++p) Resolution_File(p) = "tof_banks13.irf";
  const std::string left = Written("tof_banks");
  Write("tof_banks13.irf", Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / "tof_banks13.irf").string()));

  // Both read back: the model saved and the file made by hand without the second bank.
  Write("written.pcr", left);
  Load("written");
  EXPECT_EQ(PCR.NPATT, 2);
  EXPECT_EQ(PAR(1, 1, 2), third_scale);
  const std::string read_back = Written("tof_banks");
  Write("tof_banks.pcr",
        Read((fs::path(TARNVALE_TEST_DATA) / "editor_deletions" / "tof_banks_without_pattern2.pcr").string()));
  Load("tof_banks");
  EXPECT_EQ(Written("tof_banks"), read_back);

#ifdef TARNCON_EXE
  // The refinement program refines the two banks left.
  if (std::filesystem::exists(TARNCON_EXE)) {
    Write("run.pcr", read_back);
    ASSERT_TRUE(Spawn_Program({TARNCON_EXE, "run"}, fs::current_path().string(), true));
    const std::string listing = Read("run.out");
    ASSERT_FALSE(listing.empty());
    EXPECT_NE(listing.find("tof_banks3.dat"), std::string::npos);
    EXPECT_EQ(listing.find("tof_banks2.dat"), std::string::npos);
    Load("run");
    EXPECT_EQ(PCR.NPATT, 2);
    EXPECT_NE(PAR(1, 1, 2), third_scale);  // the former third bank's scale refined
  }
#endif
  EXPECT_EQ(Data_File(2), third_file);
}

// Phases of 2, 3 and 4 atoms: the atoms of the deleted phase leave the shared atom list and the
// later ones close the gap in their order, labels, values and codes with them; a phase without
// Three phases of one model: symmetry modes with their amplitude switches, a magnetic space group
// given in the file with its domains, and a magnetic phase whose switches and domains come from
// its commands.
// Deleting any one through the phases dialog writes the file made by hand without it, and the
// refinement program refines what is left.
TEST_F(Model_Deletions, EachOfThreePhasesDeletedWritesTheFileMadeWithoutIt) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "editor_deletions";
  Write("mnx_three.dat", Read("mag_k.dat"));
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("phase " + std::to_string(n));
    Write("mnx_three.pcr", Read((data / "mnx_three.pcr").string()));
    Load("mnx_three");
    ASSERT_EQ(PCR.Nph, 3);
    ASSERT_EQ(PCR_Phases[1].N_vector_modes, 2);
    ASSERT_TRUE(PCR_Phases[2].Magnetic.Shubnikov_Input);
    ASSERT_TRUE(PCR_Phases[3].Magnetic.Mag_Only && PCR_Phases[3].Magnetic.Mag_Merge &&
                PCR_Phases[3].Magnetic.Save_Mag_Strf);
    // Each magnetic phase fills a domain set of its own.
    ASSERT_EQ(PCR_Phases[2].Magnetic.MagDom_Set, 1);
    ASSERT_EQ(PCR_Phases[3].Magnetic.MagDom_Set, 2);
    ASSERT_EQ(Magnetic_Domains.Sets[2].N_Dom, 2);
    Phases_Controls c = Open_Phases();
    for (int k = 1; k < n; ++k) Phases_Step(c, Phases_Command::Next);
    Phases_Step(c, Phases_Command::Delete);
    ASSERT_EQ(PCR.Nph, 2);
    Close_Phases(c);
    const std::string left = Written("mnx_three");

    // The same model read from the file made by hand, under the name of its data file.
    Write("mnx_three.pcr", Read((data / ("mnx_three_without_phase" + std::to_string(n) + ".pcr")).string()));
    Load("mnx_three");
    EXPECT_EQ(Written("mnx_three"), left);

#ifdef TARNCON_EXE
    if (fs::exists(TARNCON_EXE)) {
      Write("run.pcr", left);
      Write("run.dat", Read("mag_k.dat"));
      fs::remove("run.out");
      ASSERT_TRUE(Spawn_Program({TARNCON_EXE, "run"}, fs::current_path().string(), true));
      const std::string listing = Read("run.out");
      ASSERT_FALSE(listing.empty());
      Load("run");
      EXPECT_EQ(PCR.Nph, 2);
      // The background height, refined in every case, has moved from its start.
      EXPECT_NE(PCR_Patterns[1].GLB[14], 150.0f) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
    }
#endif
  }
}

// atoms moves all the same.
TEST(Model_Deletion_Edges, TheAtomsOfTheDeletedPhaseLeaveTheListInOrder) {
  struct Case {
    std::vector<int> nat;
    int deleted;
    std::vector<int> nat_after;
    std::vector<int> atoms_after;  // former atom numbers in atom slots 1, 2, ...
  };
  const std::vector<Case> cases = {
      {{2, 3, 4}, 2, {2, 4}, {1, 2, 6, 7, 8, 9}},
      {{2, 3, 4}, 1, {3, 4}, {3, 4, 5, 6, 7, 8, 9}},
      {{2, 0, 4}, 2, {2, 4}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.nat[1]) + " atoms, phase " + std::to_string(c.deleted);
    for (auto& ph : PCR_Phases) ph = PCR_Phase_Type{};
    for (auto& a : PCR_Atoms) a = PCR_Atom_Type{};
    PCR.Nph = 3;
    int atom = 0;
    for (int k = 1; k <= 3; ++k) {
      PCR_Phase_Type& ph = PCR_Phases[k];
      ph.Nat = c.nat[k - 1];
      ph.Phase_Name = "phase " + std::to_string(k);
      ph.PAR(1, 2) = static_cast<float>(k);
      for (int i = 1; i <= ph.Nat; ++i) {
        PCR_Atom_Type& a = PCR_Atoms[++atom];
        a.Atom = "A" + std::to_string(atom);
        a.Atom_Par[1] = 0.1f * static_cast<float>(atom);
        a.Atom_Codes[1] = static_cast<float>(10 * atom + 1);  // parameter 'atom', multiplier 1
      }
    }
    ASSERT_TRUE(editor::Delete_Phase(c.deleted)) << label;
    PCR.Nph = 2;
    for (int k = 1; k <= 2; ++k) {
      const int former = k < c.deleted ? k : k + 1;
      EXPECT_EQ(PCR_Phases[k].Nat, c.nat_after[k - 1]) << label;
      EXPECT_EQ(PCR_Phases[k].Phase_Name, "phase " + std::to_string(former)) << label;
      EXPECT_EQ(PCR_Phases[k].PAR(1, 2), static_cast<float>(former)) << label;
    }
    for (std::size_t i = 0; i < c.atoms_after.size(); ++i) {
      const PCR_Atom_Type& a = PCR_Atoms[i + 1];
      const int former = c.atoms_after[i];
      EXPECT_EQ(a.Atom, "A" + std::to_string(former)) << label << " slot " << i + 1;
      EXPECT_EQ(a.Atom_Par[1], 0.1f * static_cast<float>(former)) << label;
      EXPECT_EQ(a.Atom_Codes[1], static_cast<float>(10 * former + 1)) << label;
    }
    EXPECT_EQ(Atom_Offset(3), static_cast<int>(c.atoms_after.size())) << label;
  }
}

// Sixteen phases, the first deleted: each of the fifteen later phases, with its magnetic-group
// lines, every parameter slot of every pattern slot, its mode counts and switches and its columns
// of the symmetry-mode tables, moves one slot.
TEST(Model_Deletion_Edges, TheFirstOfSixteenPhasesDeletedMovesFifteenWhole) {
  for (auto& a : PCR_Atoms) a = PCR_Atom_Type{};
  PCR.Nph = 16;
  Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(3, 17);
  Mode_Tables.Magnetic_Modes = quellix::Table2<Magnetic_Mode_Type, 0, 0>(3, 17);
  Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>(3, 17);
  auto line = [](int phase, int i) { return std::to_string(phase) + "/" + std::to_string(i) + std::string(240, 'm'); };
  for (int k = 1; k <= 16; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    ph = PCR_Phase_Type{};
    ph.Nat = 1;
    ph.Phase_Name = "phase " + std::to_string(k);
    ph.Magnetic.N_Mag_Group_Text = Max_Symmetry_Lines;
    ph.Magnetic.Mag_Group_Text.Resize_Keeping(Max_Symmetry_Lines);
    for (int i = 1; i <= Max_Symmetry_Lines; ++i) ph.Magnetic.Mag_Group_Text[i] = line(k, i);
    for (int p = 0; p <= ph.PAR.Last2(); ++p)
      for (int s = 0; s <= ph.PAR.Last1(); ++s) ph.PAR(s, p) = static_cast<float>(k * 100000 + p * 2000 + s);
    Mode_Tables.Vector_Modes(2, k).Atm = "M" + std::to_string(k);
    Mode_Tables.Magnetic_Modes(2, k).Mz = static_cast<float>(k);
    Mode_Tables.Scalar_Modes(1, k).Occ_funct = static_cast<float>(k);
    ph.N_vector_modes = ph.N_Amplitudes = k;
    ph.Amp_State[2] = k;
    PCR_Atoms[k].Atom = "A" + std::to_string(k);
  }
  ASSERT_TRUE(editor::Delete_Phase(1));
  PCR.Nph = 15;
  for (int k = 1; k <= 15; ++k) {
    const PCR_Phase_Type& ph = PCR_Phases[k];
    EXPECT_EQ(ph.Phase_Name, "phase " + std::to_string(k + 1));
    ASSERT_EQ(ph.Magnetic.N_Mag_Group_Text, Max_Symmetry_Lines) << k;
    bool lines = true, par = true;
    for (int i = 1; i <= Max_Symmetry_Lines; ++i) lines = lines && ph.Magnetic.Mag_Group_Text[i] == line(k + 1, i);
    for (int p = 0; p <= ph.PAR.Last2(); ++p)
      for (int s = 0; s <= ph.PAR.Last1(); ++s)
        par = par && ph.PAR(s, p) == static_cast<float>((k + 1) * 100000 + p * 2000 + s);
    EXPECT_TRUE(lines) << k;
    EXPECT_TRUE(par) << k;
    EXPECT_EQ(Mode_Tables.Vector_Modes(2, k).Atm, "M" + std::to_string(k + 1));
    EXPECT_EQ(Mode_Tables.Magnetic_Modes(2, k).Mz, static_cast<float>(k + 1));
    EXPECT_EQ(Mode_Tables.Scalar_Modes(1, k).Occ_funct, static_cast<float>(k + 1));
    EXPECT_EQ(ph.N_vector_modes + ph.N_Amplitudes + ph.Amp_State[2], 3 * (k + 1));
    EXPECT_EQ(PCR_Atoms[k].Atom, "A" + std::to_string(k + 1));
  }
  Mode_Tables.Vector_Modes = {};
  Mode_Tables.Magnetic_Modes = {};
  Mode_Tables.Scalar_Modes = {};
  for (auto& ph : PCR_Phases) ph = PCR_Phase_Type{};
}

// A model without phases: the deletion is refused with its screen line and changes nothing; a
// phase outside the model is refused without a line.
TEST(Model_Deletion_Edges, DeletingAPhaseOfAModelWithoutPhasesSaysThereIsNone) {
  std::vector<std::string> screen;
  Set_Screen_Line_Writer([&](std::string_view line) { screen.emplace_back(line); });
  PCR.Nph = 0;
  PCR_Phases[1].Phase_Name = "kept";
  EXPECT_FALSE(editor::Delete_Phase(1));
  EXPECT_EQ(PCR_Phases[1].Phase_Name, "kept");
  PCR.Nph = 2;
  EXPECT_FALSE(editor::Delete_Phase(3));
  Set_Screen_Line_Writer(nullptr);
  EXPECT_EQ(screen, std::vector<std::string>{" => Error deleting Phase. None phase is defined at the moment!"});
  PCR.Nph = 0;
  PCR_Phases[1] = PCR_Phase_Type{};
}

// Only a pattern that others follow is moved over; the last one, and a number outside the
// patterns, leave the model as it is (the patterns dialog drops the last pattern itself).
TEST(Model_Deletion_Edges, PatternsFollowingTheDeletedOneMoveDownOneSlot) {
  struct Case {
    int npatt, deleted;
    bool moved;
  };
  // The model's fields alone: the run arrays are another test's.
  const bool arrays = Run_Array_State.Allocated;
  Run_Array_State.Allocated = false;
  for (const Case& c : {Case{3, 2, true}, Case{7, 1, true}, Case{3, 3, false}, Case{3, 0, false}, Case{1, 1, false}}) {
    const std::string label = std::to_string(c.npatt) + "/" + std::to_string(c.deleted);
    PCR.NPATT = c.npatt;
    for (int p = 1; p <= PCR_Max_Patterns; ++p) {
      PCR_Patterns[p].Lambda1 = static_cast<float>(p);
      Data_File(p) = std::string(512, static_cast<char>('a' + p));
      Data_Ext(p) = ".int";
      PAR(1, 1800, p) = static_cast<float>(p);
      PCR_Phases[16].PAR_Code(1, p) = static_cast<float>(10 * p + 1);
    }
    int n = c.deleted;
    EXPECT_EQ(editor::Delete_Pattern(n), c.moved) << label;
    for (int p = 1; p <= std::min(c.npatt, PCR_Max_Patterns); ++p) {
      const int former = c.moved && p >= c.deleted && p < c.npatt ? p + 1 : p;
      if (c.moved && p == c.npatt) continue;  // the freed slot
      EXPECT_EQ(PCR_Patterns[p].Lambda1, static_cast<float>(former)) << label << " " << p;
      EXPECT_EQ(Data_File(p), std::string(512, static_cast<char>('a' + former))) << label;
      EXPECT_EQ(PAR(1, 1800, p), static_cast<float>(former)) << label;
      EXPECT_EQ(PCR_Phases[16].PAR_Code(1, p), static_cast<float>(10 * former + 1)) << label;
    }
  }
  Run_Array_State.Allocated = arrays;
  PCR.NPATT = 0;
  for (auto& ph : PCR_Phases) ph = PCR_Phase_Type{};
}

}  // namespace
}  // namespace tarnvale::editor
