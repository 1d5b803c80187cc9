// Real control files saved by the editor with no edit: the PbSO4 round robin's start files and a
// POWGEN calibration give values with more digits than their fields show (Cthm 0.42857, Dtt2
// -0.981526, Gam-2 2.25869). The saved file holds every value the file gave, saves again as it
// stands, and runs as the file it was saved from: the same summary and listing, dates aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/control_file_numbers.h"
#include "../../common/tool_process.h"
#include "morvo_fixture.h"
#include "testing.h"
#include "window/morvo_resources.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;
namespace ts = quellix::testing_support;

class Morvo_Unedited_Save : public testing_support::Morvo_Directory {
 protected:
  Morvo_Unedited_Save() : Morvo_Directory("morvo_unedited_save") {}
  // The control file as the editor saves it unedited, opened in its folder (which holds its data
  // files).
  std::string Saved(const fs::path& file) {
    const fs::path here = fs::current_path();
    fs::current_path(file.parent_path());
    kt::Script_Begin();
    // Opening the file has nothing to say.
    kt::Script_Step([] {
      EXPECT_FALSE(kt::Box_Open()) << kt::Box_Text();
      if (kt::Box_Open()) kt::Answer_Box(1);
    });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    EXPECT_EQ(Run({file.filename().string()}), 0);
    kt::Script_End();
    fs::current_path(here);
    return Read(file.string());
  }
};

TEST_F(Morvo_Unedited_Save, ARealFileKeepsEveryDigitOfEveryValueAndGivesTheSameRun) {
  struct Real_File {
    std::string folder, code;
    std::vector<std::string> args;
  };
  const std::vector<Real_File> cases = {
      {"round_robin", "pbax_start", {"pbax_start", "PBSO4.XRA"}},
      {"round_robin", "pbanx_start", {"pbanx_start"}},
      {"tof_alph1_real", "mn3o4_b2_alph1", {"mn3o4_b2_alph1", "mn3o4_b2.xye"}},
  };
  for (const Real_File& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path data = fs::path(TARNVALE_TEST_DATA) / c.folder;
    std::string outputs[2][2];
    std::string given;
    for (int run = 0; run < 2; ++run) {
      const fs::path dir = fs::path(root_) / (c.code + std::to_string(run));
      fs::create_directories(dir);
      for (const fs::directory_entry& e : fs::directory_iterator(data))
        if (e.path().extension() != ".md") fs::copy_file(e.path(), dir / e.path().filename());
      // Without cycles, so that both runs write the model as they read it.
      const fs::path file = dir / (c.code + ".pcr");
      given = ts::Without_Cycles(Read(file.string()));
      { std::ofstream(file, std::ios::binary) << given; }
      if (run == 1) {
        const std::string saved = Saved(file);
        const std::vector<float> lost =
            ts::Lost_Numbers(ts::Control_File_Numbers(given), ts::Control_File_Numbers(saved));
        std::string said;
        for (float v : lost) said += " " + std::to_string(v);
        EXPECT_TRUE(lost.empty()) << "saved without" << said << "\n" << saved;
        EXPECT_EQ(Saved(file), saved) << "a second save differs";
      }
      ASSERT_EQ(ts::Run_Tool(dir, TARNCON_EXE, c.args), 0) << Read((dir / "screen.txt").string());
      outputs[run][0] = Read((dir / (c.code + ".sum")).string());
      outputs[run][1] = Read((dir / (c.code + ".out")).string());
    }
    EXPECT_EQ(ts::Run_Output_Difference(outputs[0][0], outputs[1][0]), "") << "summary";
    EXPECT_EQ(ts::Run_Output_Difference(outputs[0][1], outputs[1][1]), "") << "listing";
  }
}

}  // namespace
}  // namespace tarnvale::editor::window
