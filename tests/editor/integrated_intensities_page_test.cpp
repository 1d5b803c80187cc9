// The integrated-intensities page without its window: its title and slots, an OK without an
// edit keeping the model bit for bit, groups stored up to the first that does not read, a box
// ticked over a zero code giving 1, Fix All touching the grids only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integrated_intensities_page.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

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
    for (int i = 1; i <= 6; ++i) PCR_Phases[2].Cell_Pattern(i, 3) = i <= 3 ? 5.4309876f + static_cast<float>(i) : 90.0123f;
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
  EXPECT_EQ(Intensity_Scale_Slot(6), 12);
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
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(PAR(2, Intensity_Scale_Slot(i), 3), before[static_cast<std::size_t>(2 * (Intensity_Scale_Slot(i) - 1))]);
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

}  // namespace
}  // namespace tarnvale::editor
