// What a run reports about the state it ends in: no R-factor where nothing is observed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Result_Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_reports_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Copy_Example(const std::string& name) { fs::copy_file(e2e::Examples_Folder() / name, dir_ / name); }
  std::string Read(const std::string& name) { return e2e::Read(dir_ / name); }
  fs::path dir_;
};

// A calculated pattern (modes_pto, Job 2) has no observed intensities: its summary gives the
// phase's volume and fraction, and no R-factor.
TEST_F(Result_Reports, ACalculatedPatternPrintsNoRFactor) {
  Copy_Example("modes_pto.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"modes_pto"}), 0) << Read("screen.txt");
  for (const char* file : {"modes_pto.sum", "modes_pto.out"}) {
    SCOPED_TRACE(file);
    const std::string text = Read(file);
    EXPECT_EQ(text.find("Bragg R-factor"), std::string::npos) << text;
    EXPECT_EQ(text.find("Rf-factor"), std::string::npos);
    EXPECT_NE(text.find(" => Calculated pattern: no observed intensities, no R-factors"), std::string::npos);
    EXPECT_NE(text.find(" => Vol:   65.600"), std::string::npos);
  }
  EXPECT_EQ(Read("screen.txt").find("Sum(Iobs)=0"), std::string::npos);
}

}  // namespace
