// The files of the bond-valence and data-reduction front ends: the first byte picks. Even: the
// rest is a control file (.red), read, shown as the dialog's values, read back with the dialog's
// checks and written; odd: the rest is a keyword structure file with bond-valence instructions
// (.xtd), read and written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bv_input.h"
#include "red_dialog.h"
#include "red_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / "front_end_fuzz_run";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return d;
  }();
  (void)dir;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::ofstream("fuzz.red", std::ios::binary) << rest;
    wsorbane::Red_Input = wsorbane::Red_Input_Type{};
    wsorbane::Messages.clear();
    wsorbane::Set_Names_From("fuzz.red");
    wsorbane::Read_Red_File();
    const auto values = wsorbane::Red_Dialog_From_Record(wsorbane::Red_Input, true);
    (void)wsorbane::Red_File_Lines();
    wsorbane::Record_From_Dialog(values);
    (void)wsorbane::Red_File_Lines();
    return 0;
  }
  std::ofstream("fuzz.xtd", std::ios::binary) << rest;
  wdraskel::Reset_BV_Data();
  wdraskel::Messages.clear();
  wdraskel::Set_Codes_From_Name("fuzz.xtd");
  if (wdraskel::Load_BV_File()) (void)wdraskel::BV_File_Lines();
  return 0;
}
