// A temporary file name of the running test's own: ctest runs the tests of one program in
// parallel processes, so a shared fixed name would let them overwrite each other's files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quellix::testing_support {

inline std::string Unique_Temp_Path(const std::string& stem, const std::string& extension = ".txt") {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem + "_" + std::to_string(::getpid());
  if (info != nullptr) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  return (std::filesystem::temp_directory_path() / (name + extension)).string();
}

}  // namespace quellix::testing_support
