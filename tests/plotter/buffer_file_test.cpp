// The buffer file: written from the "DATA" profiles, read back with its header, bare names from
// the buffer's directory, and a read error that keeps the profiles loaded before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "buffer_file.h"
#include "data_file_loader.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "profile_file_commands.h"

namespace fs = std::filesystem;
using namespace vistrell;
namespace qm = quellix::messages;

namespace {

// Loads and writes buffer files in a scratch directory holding three small data files, without a
// window or a user. The fixture answers the format and question dialogs itself and collects the
// text of each message box in boxes, where the tests look for errors. Loading fills the global
// plotter state, so SetUp resets it before anything is read.
class Buffer_File : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    for (int k = 1; k <= 5; ++k) State().Recent_Files[k] = "-";
    Recent_Loaders() = {};
    Data_Dialogs() = {};
    Data_Dialogs().choose_format = [](int& code) {
      code = 9;
      return true;
    };
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    b.Ask = [](qm::Question_Icon, std::string_view, std::string_view) { return qm::Answer_Yes; };
    qm::Set_Message_Backend(b);
    // The process number keeps test processes that run at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("vistrell_buffer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* name : {"a.xy", "b.xy", "c.xy"}) std::ofstream(dir / name) << "10 100\n11 120\n12 110\n";
  }
  void TearDown() override {
    // The backend set in SetUp captures this, so it has to be replaced before the fixture is
    // destroyed.
    qm::Set_Message_Backend(qm::Console_Backend());
    fs::remove_all(dir);
  }
  std::vector<std::string> boxes;
  fs::path dir;
};

TEST_F(Buffer_File, HeaderTitleBareNamesAndTheWriterRoundTrip) {
  std::ofstream(dir / "set.buf") << "! first comment\nTITLE My series\n# another\na.xy\n"
                                 << (dir / "b.xy").string() << "\n\nc.xy\n";
  Load_Buffer_File((dir / "set.buf").string());
  // The streamed boxes.front() is evaluated only on failure, when the list has an element.
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  ASSERT_EQ(State().nperfiles, 2);  // nothing after the blank line
  EXPECT_EQ(State().Graph2D_Multi_Title, "My series");
  // A bare name leaves the directory empty, while a full path is split into directory and name.
  EXPECT_EQ(State().Prf_Profiles[1].directory, "");
  EXPECT_EQ(State().Prf_Profiles[2].directory, dir.string());
  EXPECT_TRUE(State().Uniform_Profiles);
  EXPECT_EQ(State().Recent_Files[1], (dir / "set.buf").string());
  // Written back: the bare name begins with the separator and loads from the buffer's directory.
  State().Prf_Profiles[2].kind = "RIETV";
  ASSERT_TRUE(Write_Buffer_File((dir / "out.buf").string()));
  std::ifstream in(dir / "out.buf");
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  // The second profile was given another kind just before writing, so its line is absent and a.xy
  // stands alone.
  EXPECT_EQ(lines, std::vector<std::string>{"/a.xy"});
  // Starting again from a fresh state shows that the profile found below comes from the written
  // file; the separator is set again as in SetUp.
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  Load_Buffer_File((dir / "out.buf").string());
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "a.xy");
}

TEST_F(Buffer_File, AReadErrorKeepsTheProfilesLoadedBefore) {
  State().nperfiles = 0;
  // One profile is already present when the buffer with the unreadable second name is loaded.
  Load_Data_File((dir / "c.xy").string());
  ASSERT_EQ(State().nperfiles, 1);
  std::ofstream(dir / "bad.buf") << "a.xy\nmissing.xy\nb.xy\n";
  Load_Buffer_File((dir / "bad.buf").string());
  EXPECT_EQ(State().nperfiles, 2);
  ASSERT_FALSE(boxes.empty());
  // The first 30 characters are exactly the message and the file name, so whatever follows them is
  // not compared.
  EXPECT_EQ(boxes.back().substr(0, 30), "ERROR Opening file: missing.xy");
  EXPECT_FALSE(State().Uniform_Profiles);
}

}  // namespace
