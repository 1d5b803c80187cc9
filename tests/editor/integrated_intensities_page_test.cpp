// The integrated-intensities page without its window: its title and slots, an OK without an
// edit keeping the model bit for bit, groups stored up to the first that does not read, a box
// ticked over a zero code giving 1, Fix All touching the grids only; a cell edited on a shipped
// file stored as a reading of the saved file gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "integrated_intensities_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Integrated_Intensities : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_PCR_Defaults();
    PCR.NPATT = 3;
    PCR.Nph = 2;
    for (int k = 1; k <= 20; ++k) {
      PAR(2, k, 3) = 0.000123456f * static_cast<float>(k * k);
      PAR_Code(2, k, 3) = k % 4 == 0 ? 0.0f : static_cast<float>(10 * (k + 3) + 1);
    }
    for (int i = 1; i <= 6; ++i)
      PCR_Phases[2].Cell_Pattern(i, 3) = i <= 3 ? 5.4309876f + static_cast<float>(i) : 90.0123f;
  }
  static std::vector<float> Snapshot() {
    std::vector<float> v;
    for (int k = 1; k <= 20; ++k) {
      v.push_back(PAR(2, k, 3));
      v.push_back(PAR_Code(2, k, 3));
    }
    for (int i = 1; i <= 6; ++i) v.push_back(PCR_Phases[2].Cell_Pattern(i, 3));
    return v;
  }
};

TEST_F(Integrated_Intensities, OkWithoutAnEditKeepsTheModel) {
  const std::vector<float> before = Snapshot();
  Integrated_Intensities_Page page = Fill_Integrated_Intensities_Page(2, 3);
  EXPECT_EQ(page.Title, "Integrate Intensities: Phase   02  Pattern  3");
  EXPECT_EQ(page.Title.size(), 45u);
  // Scale factor 6 is slot 12, extinction parameter 1 slot 13.
  EXPECT_EQ(par::Scale_Slots[6], 12);
  EXPECT_EQ(Intensity_Extinction_Slot(7), 19);
  EXPECT_EQ(page.Scales.At(12, 1).Checked, PAR_Code(2, 12, 3) != 0.0f);
  EXPECT_FALSE(page.Extinction.At(8, 1).Checked);  // slot 16, code 0
  EXPECT_TRUE(page.Extinction.At(6, 1).Checked);
  std::string message;
  ASSERT_TRUE(Store_Integrated_Intensities_Page(page, message));
  EXPECT_EQ(Snapshot(), before);
  // Fix All repaints the grids; the model changes only on OK.
  Integrated_Intensities_Set_All(page, "fixed");
  EXPECT_EQ(Snapshot(), before);
  ASSERT_TRUE(Store_Integrated_Intensities_Page(page, message));
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(PAR(2, par::Scale_Slots[i], 3), before[2 * (par::Scale_Slots[i] - 1)]);
}

TEST_F(Integrated_Intensities, GroupsAreStoredUpToTheFirstThatDoesNotRead) {
  Integrated_Intensities_Page page = Fill_Integrated_Intensities_Page(2, 3);
  page.Cell.At(1, 1).Text = "6.5";
  page.Scales.At(7, 1).Text = "2.5";
  page.Scales.At(8, 1).Checked = true;  // slot 4, code 0: becomes 1
  page.Extinction.At(3, 1).Text = "";
  const float ext_before = PAR(2, 14, 3);
  std::string message;
  EXPECT_FALSE(Store_Integrated_Intensities_Page(page, message));
  EXPECT_EQ(message, "Some fields are undefined");
  EXPECT_EQ(PCR_Phases[2].Cell_Pattern(1, 3), 6.5f);
  EXPECT_EQ(PAR(2, 4, 3), 2.5f);
  EXPECT_EQ(PAR_Code(2, 4, 3), 1.0f);
  EXPECT_EQ(PAR(2, 14, 3), ext_before);

  // An unreadable cell parameter stores nothing at all.
  const std::vector<float> before = Snapshot();
  page = Fill_Integrated_Intensities_Page(2, 3);
  page.Cell.At(5, 1).Text = "ninety";
  page.Scales.At(1, 1).Text = "9.0";
  EXPECT_FALSE(Store_Integrated_Intensities_Page(page, message));
  EXPECT_EQ(Snapshot(), before);
}

// The fields of phase 1 in pattern 1 as bits: every PAR slot and code, then the cell.
std::vector<std::uint32_t> Pair_Bits() {
  const PCR_Phase_Type& f = PCR_Phases[1];
  std::vector<std::uint32_t> v;
  for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
    v.push_back(std::bit_cast<std::uint32_t>(f.PAR(k, 1)));
    v.push_back(std::bit_cast<std::uint32_t>(f.PAR_Code(k, 1)));
  }
  for (int k = 1; k <= 6; ++k) v.push_back(std::bit_cast<std::uint32_t>(f.Cell_Pattern(k, 1)));
  return v;
}

// The first slot (PAR k as 2k - 1, its code as 2k, the cell from 2 * slots + 1) where two
// snapshots differ, 0 when none.
std::size_t First_Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return i + 1;
  return a.size() == b.size() ? 0 : std::min(a.size(), b.size()) + 1;
}

class Integrated_Intensities_File : public testing_support::Editor_Examples {
 protected:
  // The shipped NaCl crystal file as code.pcr, with another space group when one is given.
  void Write_Variant(const std::string& code, const std::string& group) {
    std::string text = Read("nacl_sx_sim.pcr");
    const std::string cubic = "F m -3 m                 <--Space group symbol";
    const std::size_t at = text.find(cubic);
    ASSERT_NE(at, std::string::npos);
    if (!group.empty()) {
      std::string line = group;
      line.resize(25, ' ');
      text.replace(at, cubic.size(), line + "<--Space group symbol");
    }
    Write(code + ".pcr", text);
  }
};

// A cell edited on the page (a cubic cell tied by its class as the reader ties it, a triclinic one
// with its angles) gives the model that reading the saved file gives: the cell and the reciprocal
// metric of PAR slots 6 to 11, every other slot as it was.
TEST_F(Integrated_Intensities_File, AnEditedCellReadsBackAsStored) {
  struct Case {
    std::string Group;                               // empty: the shipped cubic group
    std::vector<std::pair<int, std::string>> Edits;  // column of grid 1267, text typed
    std::array<float, 6> Stored;
  };
  const std::vector<Case> cases{
      {"", {{1, "5.65000"}}, {5.65f, 5.65f, 5.65f, 90.0f, 90.0f, 90.0f}},
      {"", {{2, "5.70000"}, {6, "91.00"}}, {5.6402f, 5.6402f, 5.6402f, 90.0f, 90.0f, 90.0f}},
      {"P -1",
       {{1, "5.65000"}, {3, "5.71000"}, {5, "95.50"}, {6, "88.25"}},
       {5.65f, 5.6402f, 5.71f, 90.0f, 95.5f, 88.25f}},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    const std::string code = "nacl_case" + std::to_string(n + 1);
    Write_Variant(code, c.Group);
    Editor = Editor_State{};
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
    ASSERT_EQ(std::abs(PCR_Phases[1].Irf[1]), 4);
    const std::vector<std::uint32_t> read = Pair_Bits();
    Integrated_Intensities_Page page = Fill_Integrated_Intensities_Page(1, 1);
    for (const auto& [column, text] : c.Edits) page.Cell.At(column, 1).Text = text;
    std::string message;
    ASSERT_TRUE(Store_Integrated_Intensities_Page(page, message)) << message;
    const std::vector<std::uint32_t> edited = Pair_Bits();
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(PCR_Phases[1].Cell_Pattern(k, 1), c.Stored[k - 1]) << code << " " << k;
    // Only the cell and slots 6 to 11 move, and the slots with the cell.
    const bool moved = c.Stored[0] != 5.6402f || c.Stored[5] != 90.0f;
    for (std::size_t i = 0; i < read.size(); ++i) {
      const bool cell_slot = i >= 10 && i < 22 && i % 2 == 0;  // PAR 6 to 11
      const bool cell = i >= 2 * static_cast<std::size_t>(PCR_Max_Profile_Parameters);
      if (cell_slot) {
        EXPECT_EQ(edited[i] != read[i], moved) << code << " field " << i + 1;
      } else if (!cell) {
        EXPECT_EQ(edited[i], read[i]) << code << " field " << i + 1;
      }
    }
    if (c.Group == "P -1") {
      EXPECT_NE(PCR_Phases[1].PAR(10, 1), 0.0f) << "beta gives 2G*13";
    }

    Editor.Code_File = code;
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    Editor = Editor_State{};
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code;
    EXPECT_EQ(First_Difference(Pair_Bits(), edited), 0u) << code;
  }
}

}  // namespace
}  // namespace tarnvale::editor
