// A scratch file name of the running test: tests of one program run side by side under ctest.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

inline std::string Test_Scratch_Path(const std::string& stem) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  return (std::filesystem::temp_directory_path() /
          ("tv_" + stem + "_" + name + "_" + std::to_string(static_cast<long>(getpid())) + ".txt"))
      .string();
}
