// The files of the irreps front end: the first byte picks. Even: the rest is a database of
// physically irreducible representations (PIR_data.txt), read, exported and read back, with
// the multiplication-table test of its small records; odd: the rest is an .smb input file,
// read and written again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "pir_database.h"
#include "smb_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 16384) return 0;
  static const std::filesystem::path dir = [] {
    const auto d = std::filesystem::temp_directory_path() / "gwendral_fuzz_run";
    std::filesystem::create_directories(d);
    std::filesystem::current_path(d);
    return d;
  }();
  (void)dir;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::ofstream("PIR_data.txt", std::ios::binary) << rest;
    gwendral::Read_PIR_Data();
    if (gwendral::PIR_Error_Flag) return 0;
    for (int n = 1; n <= gwendral::PIR_Max_Records; ++n) {
      if (gwendral::PIR_Database.K_Count[n] == 0 || gwendral::PIR_Database.Dimension[n] > 6) continue;
      gwendral::Reset_PIR_Error();
      gwendral::pir_data_test_multiplication_table(n);
    }
    gwendral::Write_PIR_Data2();
    std::filesystem::rename("PIR_data2.txt", "PIR_data.txt");
    gwendral::Read_PIR_Data();
    return 0;
  }
  std::ofstream("fuzz.smb", std::ios::binary) << rest;
  gwendral::Smb_Input_Type input;
  gwendral::Set_Codes_From_Name(input, "fuzz.smb");
  (void)gwendral::Read_Smb_File(input);
  input.Full = input.Extended = 0;
  bool loaded = false;
  std::string error;
  (void)gwendral::Smb_File_Lines(input, "", loaded, error);
  return 0;
}
