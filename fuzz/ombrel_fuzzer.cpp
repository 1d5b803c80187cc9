// The retrieval program's instructions of any content, and its UB-matrix file: the first input
// byte picks. 0: the rest is a UB-matrix file read through "-mat". Otherwise the rest is one
// instruction given to the option parser (screen output discarded).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "ombrel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  int failed = 0;
  ombrel::Options = ombrel::Run_Options{};
  if (data[0] == 0) {
    const std::string name = (std::filesystem::temp_directory_path() / "ombrel_fuzz_run.raf").string();
    std::ofstream(name, std::ios::binary) << text;
    ombrel::Get_Run_Options(
        "-ins kl7 -num 1 -dir \"" + std::filesystem::temp_directory_path().string() + "\" -mat \"" + name + "\"",
        failed);
    std::filesystem::remove(name);
    return 0;
  }
  if (text.size() > 1024) text.resize(1024);
  ombrel::Get_Run_Options(text, failed);
  return 0;
}
