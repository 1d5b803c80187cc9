// The plotter's profile-file and raw multi-detector readers on files of any content: the first
// input byte picks the name the rest is written under (".prf", ".xrf" or a raw ".pa5" file read
// for 1 to 8 detectors), and a pair file "pairs.dat" beside it holds the same text for the
// distance form.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "plotter_state.h"
#include "prf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  namespace fs = std::filesystem;
  static const fs::path root = fs::temp_directory_path() / "vistrell_prf_fuzz_run";
  static const bool ready = [] {
    fs::create_directories(root);
    vistrell::State().Dir_Separator = "/";
    return true;
  }();
  (void)ready;
  const int choice = data[0] % 3;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const fs::path file = root / (choice == 0 ? "profile.prf" : choice == 1 ? "peaks.xrf" : "bank.pa5");
  std::ofstream(file, std::ios::binary) << text;
  std::ofstream(root / "pairs.dat", std::ios::binary) << text;
  int ierr = 0;
  std::string message;
  if (choice == 2) {
    int n_loaded = data[0] % 5;
    vistrell::State().Use_Detector_Efficiencies = (data[0] & 8) != 0;
    vistrell::Read_Raw_Detector_File(file.string(), 1 + (data[0] >> 5), n_loaded, ierr, message);
  } else {
    vistrell::Diffraction_Pattern pattern;
    vistrell::Profile_PRF_Type prf;
    vistrell::Read_Prf_File(file.string(), pattern, prf, ierr, message);
  }
  return 0;
}
