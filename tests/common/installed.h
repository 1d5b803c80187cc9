// The programs and files of the Debian packages that setup.sh installs for the tests (oracles,
// converters, measured samples): a test uses them unconditionally, and on a machine that lacks
// one it fails naming the package, instead of skipping or passing without its comparison, so
// that every machine set up by setup.sh runs the same tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quellix::testing_support {

// Success when `path` exists; otherwise a failure that names the package setup.sh installs it
// with. Used as ASSERT_TRUE(Installed("/usr/bin/compress", "ncompress")).
inline ::testing::AssertionResult Installed(const std::filesystem::path& path, const std::string& package) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path.string() << " is missing: setup.sh installs it with the Debian package "
                                       << package;
}

}  // namespace quellix::testing_support
