// Opening profile files (the question before one replaces the shown one) and recent files by
// their extension, with the message boxes answered by a recording front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "profile_file_commands.h"

namespace fs = std::filesystem;
using namespace vistrell;
namespace qm = quellix::messages;

namespace {

const fs::path Prf_Dir = fs::path(TARNVALE_TEST_DATA) / "plotter" / "prf";

class Profile_File_Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    for (int k = 1; k <= 5; ++k) State().Recent_Files[k] = "-";
    Recent_Loaders() = {};
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    b.Ask = [this](qm::Question_Icon, std::string_view title, std::string_view text) {
      questions.emplace_back(std::string(title) + "|" + std::string(text));
      return answer;
    };
    qm::Set_Message_Backend(b);
  }
  void TearDown() override { qm::Set_Message_Backend(qm::Console_Backend()); }
  std::vector<std::string> boxes, questions;
  int answer = qm::Answer_No;
};

TEST_F(Profile_File_Commands, SecondProfileFileReplacesTheShownOneOnlyOnYes) {
  Open_Prf_File((Prf_Dir / "plus3_2theta_1phase.prf").string());
  ASSERT_TRUE(boxes.empty()) << boxes.front();
  EXPECT_EQ(State().nperfiles, 1);
  EXPECT_TRUE(State().Prf_Loaded);
  EXPECT_EQ(State().Xspace, "2theta");
  State().ProfilePRFactive = 1;
  // No: the first stays, the second name still enters the recent files.
  Open_Prf_File((Prf_Dir / "minus3_tof_2phase.prf").string());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(
      questions[0],
      "Warning|The main window contain a PRF profile:\r\rplus3_2theta_1phase.prf\r\rDo you want overwrite this profile?");
  EXPECT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "plus3_2theta_1phase.prf");
  EXPECT_EQ(State().Xspace, "2theta");  // the titles stay those of the profile kept
  EXPECT_EQ(State().Recent_Files[1], (Prf_Dir / "minus3_tof_2phase.prf").string());
  // Yes: replaced in place.
  answer = qm::Answer_Yes;
  Open_Prf_File((Prf_Dir / "minus3_tof_2phase.prf").string());
  EXPECT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, "minus3_tof_2phase.prf");
  EXPECT_EQ(State().Xspace, "TOF");
  EXPECT_EQ(State().ProfilePRFactive, 1);
}

TEST_F(Profile_File_Commands, FailuresAndTheFullList) {
  Open_Prf_File((Prf_Dir / "missing.prf").string());
  EXPECT_EQ(boxes.back(), "ERROR 00: File not found");
  EXPECT_EQ(State().nperfiles, 0);
  EXPECT_EQ(State().Recent_Files[1], "-");
  Open_Prf_File(std::string("a.prf\0b.prf\0\0", 13));
  EXPECT_EQ(boxes.back(), "Trying to select more than one file!");
  State().nperfiles = Max_Profiles;
  Open_Prf_File((Prf_Dir / "plus3_2theta_1phase.prf").string());
  EXPECT_EQ(boxes.back(), "The maximum number of profiles has been attained!");
  // A shown profile without a valid slot: the fault is named on the standard output and the new
  // one is simply added, nothing at slot 0 read.
  State().nperfiles = 0;
  State().Prf_Loaded = true;
  State().ProfilePRFactive = 0;
  ::testing::internal::CaptureStdout();
  Open_Prf_File((Prf_Dir / "plus3_2theta_1phase.prf").string() + std::string(2, '\0'));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Fault /vstrl_io_files/Open_Prf_File/37\n");
  EXPECT_EQ(State().nperfiles, 1);
  EXPECT_TRUE(questions.empty());
}

TEST_F(Profile_File_Commands, RecentEntriesByExtension) {
  std::vector<std::string> data, buffers;
  Recent_Loaders().load_data_file = [&](const std::string& f) { data.push_back(f); };
  Recent_Loaders().load_buffer_file = [&](const std::string& f) { buffers.push_back(f); };
  struct Case {
    const char* name;
    const char* box;  // blank: no box
  } cases[] = {{"", "Bad name: len_trim=0"},
               {"noext", "Bad name: without extension"},
               {"a.Xy", "Unknown file extension"},  // boxes arrive without trailing blanks
               {"dir2.1/file", "Unknown file extension"},
               {"a.XY", ""},
               {"b.dat", ""},
               {"c.BUF", ""}};
  for (const Case& c : cases) {
    boxes.clear();
    Open_Recent_File(c.name);
    EXPECT_EQ(boxes.empty() ? std::string() : boxes.front(), c.box) << c.name;
  }
  EXPECT_EQ(data, (std::vector<std::string>{"a.XY", "b.dat"}));
  EXPECT_EQ(buffers, std::vector<std::string>{"c.BUF"});
  Open_Recent_File((Prf_Dir / "eight_2theta_3phase.prf").string());
  EXPECT_EQ(State().nperfiles, 1);
}

}  // namespace
