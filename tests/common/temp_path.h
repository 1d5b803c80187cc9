// A temporary file name of the running test's own: ctest runs the tests of one program in
// parallel processes, so a shared fixed name would let them overwrite each other's files.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace quellix::testing_support {

// The process number is left out with with_process false, for death tests whose child process
// must find the parent's file.
inline std::string Unique_Temp_Path(const std::string& stem, const std::string& extension = ".txt",
                                    bool with_process = true) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name(stem);
  if (with_process) name.append(1, '_').append(std::to_string(::getpid()));
  if (info != nullptr) name.append(1, '_').append(info->test_suite_name()).append(1, '_').append(info->name());
  // Parameterised tests are named Instance/Suite and Case/Parameter: keep the name one file.
  for (char& c : name)
    if (c == '/') c = '_';
  name.append(extension);
  return (std::filesystem::temp_directory_path() / name).string();
}

}  // namespace quellix::testing_support
