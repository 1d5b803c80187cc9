// Fixtures of the irreps front end's tests: the small database shipped with the tests, a
// temporary working directory, and files written on the fly.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "pir_database.h"

namespace gwendral_test {

inline std::string Fixture_Directory() { return std::string(TARNVALE_SOURCE_DIR) + "/tests/data/gwendral/"; }

inline void Write_Text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string Read_Text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh directory made current for the test, the previous one restored after it.
class Working_Directory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("gwendral_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path previous_, dir_;
};

// A database in `folder` (made) whose only record holds a matrix entry, 0.8662, that is none of
// the constants of its code table.
inline void Write_Database_With_Unknown_Value(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  Write_Text(folder / "PIR_data.txt",
             "h\nh\nh\n1 1 \"P1\" \"GM1\" 1 1 1 1 1\n0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n"
             "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n0.8662\n");
}

// The fixture database loaded.
inline void Load_Fixture_Database() {
  gwendral::Read_PIR_Data(Fixture_Directory());
  ASSERT_FALSE(gwendral::PIR_Error_Flag) << gwendral::PIR_Error_Message;
}

}  // namespace gwendral_test
