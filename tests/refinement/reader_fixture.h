// A test's own working directory with control files written into it, and the in-process
// reading of a control file through the run file catalogue and the reader.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/temp_path.h"
#include "model/pcr_model.h"
#include "pcr/pcr_reader.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace tarnvale::testing_support {

class Work_Directory : public ::testing::Test {
 public:
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary);
    out << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = quellix::testing_support::Unique_Temp_Path("tarnvale_shell", "");
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ::unsetenv("TARNVALE");
    Shell_Modes.Sequential = 0;
    Shell_Modes.Names_From_File = false;
    Pattern_Names.Suffix_On = false;
    Run_Error = false;
    Run_Error_Message.clear();
    for (std::string& name : Shell_Files.Names) name.clear();
    for (std::string& ext : Shell_Files.Data_Extensions) ext.clear();
  }
  void TearDown() override {
    quellix::system::Close_All_Units();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  // Writes code.pcr and reads it as a run does; the data file of pattern 1 is named so that no
  // answer is asked for. Returns FindFMT's error code, after checking that the reader's status
  // says what its state says.
  static int Read_Control_File(const std::string& code, const std::string& text) {
    Write(code + ".pcr", text);
    Shell_Files.Names[1] = code;
    if (Data_File(1).empty()) Data_File(1) = code;
    Open_Run_File(1);
    EXPECT_FALSE(Run_Error) << Run_Error_Message;
    const Step_Status status = Read_PCR_File();
    quellix::system::Close_Unit(1);
    const int error = quellix::strings::FindFMT_Error_Code;
    const Step_Status expected =
        Run_Error ? Step_Status::Run_Error : (error != 0 ? Step_Status::Format_Error : Step_Status::Done);
    EXPECT_EQ(status, expected) << "FindFMT error " << error << ", run error " << Run_Error;
    return error;
  }

  static std::string Messages() {
    std::string all;
    for (int i = 0; i < quellix::strings::FindFMT_Messages.Count; ++i) {
      all += quellix::strings::FindFMT_Messages.Lines[i] + "\n";
    }
    return all;
  }

  std::filesystem::path previous_;
  std::string dir_;
};

}  // namespace tarnvale::testing_support
