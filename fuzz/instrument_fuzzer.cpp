// Fuzz target of the instrument-data readers: a ".Z" image through the LZW decoder, any other
// input as a numor file through the block index and the reader of every block it finds, then
// as a file through the five powder and four single-crystal numor readers (with the pattern of what they read) and the
// four calibration readers, and as an instrument description file.
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "instrument/calibration_files.h"
#include "instrument/instrument_file.h"
#include "instrument/numors_to_pattern.h"
#include "instrument/powder_numors.h"
#include "instrument/sectioned_numors.h"
#include "instrument/sxtal_numors.h"

#include "fuzz_lines.h"
#include "instrument/lzw_decoder.h"
#include "instrument/numor_blocks.h"

namespace qi = quellix::instrument;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && data[0] == 0x1F && data[1] == 0x9D) {
    std::vector<std::uint8_t> out;
    std::string message;
    qi::Decode_LZW(std::span<const std::uint8_t>(data, size), out, message);
    return 0;
  }
  // The input as a file, in a private directory made once.
  static std::string file = [] {
    const std::string temp = std::filesystem::temp_directory_path().string();
    std::string pattern = temp + "/fuzz_instrument_XXXXXX";
    const char* dir = mkdtemp(pattern.data());
    return (dir != nullptr ? std::string(dir) : temp) + "/numor";
  }();
  if (FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  for (const char* instrument : {"KA7", "KB7", "KC7", "KD7", "KL7"}) {
    std::vector<qi::Powder_Numor_Type> list(1);
    qi::Read_Powder_Numor(file, instrument, list[0]);
    if (qi::Err_Instrm_Data) continue;
    quellix::patterns::Diffraction_Pattern pattern;
    qi::Numors_To_Pattern(list, 1, {true}, pattern);
  }
  for (const char* instrument : {"KE7", "KF7", "KH7", "KJ7"}) {
    qi::SXTAL_Numor_Type num;
    qi::Read_SXTAL_Numor(file, instrument, num);
  }
  qi::Close_Numor_KJ7();
  {
    qi::Sectioned_Numor_Type sectioned;
    qi::Read_Numor_KL7_Sections(file, sectioned);
    qi::Sectioned_Numor_Info_Lines(sectioned);
  }
  for (const char* instrument : {"KA7", "KC7", "KD7", "KL7"}) {
    qi::Calibration_Detector_Type calibration;
    qi::Read_Calibration_File(file, instrument, calibration);
  }
  qi::Read_Current_Instrm(file);
  qi::Reset_Instrm_Data_Error();
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  const int n = static_cast<int>(lines.size());
  qi::Count_Numor_Blocks(lines, n);
  qi::Locate_Numor_Blocks(lines, n);
  if (!qi::Numor_Block_Index.allocated()) return 0;
  const auto index = qi::Numor_Block_Index;
  for (int t = 0; t < qi::N_Numor_Block_Types; ++t) {
    for (int j = 0; j < index.max_blocks; ++j) {
      const int start = index.start(t, j);
      const int end = index.end(t, j);
      if (start == 0) continue;
      int a = 0, b = 0, c = 0, d = 0, e = 0;
      std::string text(200, ' ');
      switch (t) {
        case qi::Block_R: qi::Read_R_Block(lines, start, end, a, b); break;
        case qi::Block_A: qi::Read_A_Block(lines, start, end, a, text); break;
        case qi::Block_S: qi::Read_S_Block(lines, start, end, a, b, c, d, e); break;
        case qi::Block_F: qi::Read_F_Block(lines, start, end); break;
        case qi::Block_I: qi::Read_I_Block(lines, start, end); break;
        case qi::Block_J: qi::Read_J_Block(lines, start, end); break;
        case qi::Block_V: qi::Read_V_Block(lines, start, end); break;
      }
      // A reader asked for the wrong block refuses it.
      qi::Read_F_Block(lines, start, end);
    }
  }
  return 0;
}
