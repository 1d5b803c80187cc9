// The background-points file the plotter writes is read by the control-file editor's import
// into its background-points page: every point, in order, with the linear method and fixed
// codes, and stored into the pattern on OK.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "background_refinement_pages.h"
#include "pattern_exports.h"
#include "model/pcr_model.h"
#include "plotter_state.h"

namespace fs = std::filesystem;

namespace {

class Plotter_Background_File : public ::testing::Test {
 protected:
  void SetUp() override {
    vistrell::Reset_Plotter_State();
    vistrell::State().Dir_Separator = "/";
    vistrell::State().Prf_Profiles[1].directory = "/data";
    vistrell::State().Prf_Profiles[1].file_name = "run.dat";
    vistrell::State().PAT[1].format_tag = "XYSIGMA";
    tarnvale::Init_PCR_Defaults();
    tarnvale::PCR.NPATT = 1;
    tarnvale::PCR.Nph = 1;
    dir = fs::temp_directory_path() / ("vistrell_bgr_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(Plotter_Background_File, ReadByTheEditorsImportPointForPoint) {
  struct Case {
    const char* name;
    int count;
    bool stored;  // the editor keeps at least two points on OK
  } cases[] = {{"one point", 1, false},
               {"two points", 2, true},
               {"a few points", 7, true},
               {"a full list", vistrell::Max_List_Points, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vistrell::Plotter_State& s = vistrell::State();
    s.N_Background_Points = c.count;
    for (int i = 1; i <= c.count; ++i) {
      // Positions from 5 to 150 degrees, intensities from a few counts to 10^6.
      const float x = 5.0f + 0.48765f * static_cast<float>(i);
      const float y = 3.25f + std::pow(10.0f, 0.02f * static_cast<float>(i % 301)) + 0.125f * static_cast<float>(i);
      s.Bkg_Point_List[i] = {x, y};
    }
    const std::string file = (dir / "plotter.bgr").string();
    std::string error;
    ASSERT_TRUE(vistrell::Write_Background_Points(file, error)) << error;

    tarnvale::editor::Background_Points_Page page = tarnvale::editor::Fill_Background_Points_Page(1);
    std::string message;
    ASSERT_TRUE(tarnvale::editor::Import_Background_File(page, file, message)) << message;
    ASSERT_EQ(page.Count, c.count);
    EXPECT_TRUE(page.Linear);  // two numbers a line: no codes in the file
    const bool stored = tarnvale::editor::Store_Background_Points_Page(1, page, message);
    ASSERT_EQ(stored, c.stored) << message;
    if (!stored) {
      EXPECT_EQ(message, "Some fields are undefined");
      EXPECT_NEAR(page.Shown_Position[1], s.Bkg_Point_List[1].x, 1e-4f);
      EXPECT_NEAR(page.Shown_Intensity[1], s.Bkg_Point_List[1].y, 1e-4f);
      continue;
    }
    const tarnvale::PCR_Pattern_Type& p = tarnvale::PCR_Patterns[1];
    EXPECT_EQ(p.Nba, c.count);
    for (int i = 1; i <= c.count; ++i) {
      const vistrell::Point_Entry& point = s.Bkg_Point_List[i];
      SCOPED_TRACE(i);
      EXPECT_NEAR(p.Bkg_Pos[i], point.x, 1e-4f);
      EXPECT_NEAR(p.GLB[13 + i], point.y, 1e-5f * std::max(1.0f, point.y));
      EXPECT_EQ(p.GLB_Code[13 + i], 0.0f);
    }
  }
}

}  // namespace
