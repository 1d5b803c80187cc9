// Observed-profile and resolution files of any content: Read_Pattern_Data under every
// data-format code (the first input byte picks the code and the file's extension) and
// Read_Resolution_File under every kind. A stop of the run ends the input, not the process.
#include <filesystem>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "data/pattern_data.h"
#include "data/resolution_file.h"
#include "messages/message_boxes.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace {

// Carries no data: the exit hook throws it in place of ending the process, and the catch in the
// target ends the current input.
struct Run_Stopped {};

void Set_Up_Once() {
  static bool done = false;
  if (done) return;
  done = true;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  backend.Exit_Program = [](int) { throw Run_Stopped{}; };
  quellix::messages::Set_Message_Backend(backend);
  tarnvale::Message_Unit = 99;  // screen lines go nowhere
  // The pattern count and the limits must be in place before the allocation below, which runs once
  // and serves all later inputs.
  tarnvale::PCR.NPATT = 2;
  tarnvale::Run_Dimensions.MaxPOINT = 3000;
  tarnvale::Run_Dimensions.MaxREFLX = 10;
  tarnvale::Run_Dimensions.MaxPARAM = 10;
  tarnvale::Run_Dimensions.MaxOVERL = 10;
  tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Set_Up_Once();
  // Below 100, ins is the value given to the pattern's Ins; from 100 on it only marks a resolution
  // file.
  struct Choice {
    int ins;
    const char* extension;
  };
  static const std::array<Choice, 24> choices = {{
      {0, ".dat"},    {0, ".mdi"},   {1, ".dat"},    {2, ".dat"},  {3, ".dat"},   {4, ".dat"},
      {-4, ".dat"},   {5, ".dat"},   {6, ".dat"},    {7, ".dat"},  {8, ".dat"},   {9, ".uxd"},
      {10, ".xys"},   {11, ".dat"},  {12, ".gsa"},   {13, ".csv"}, {13, ".udf"},  {13, ".jcp"},
      {13, ".xrdml"}, {14, ".isis"}, {-14, ".isis"}, {12, ".gsa"}, {100, ".irf"}, {101, ".irf"},
  }};
  // The table has an even length, so the byte and its index share parity, and Job, taken from that
  // parity, is fixed for each entry. The .gsa pair stands at 14 and 21 and so runs with Job 0 and
  // with Job -1.
  const Choice& c = choices[data[0] % choices.size()];
  const std::string stem = std::filesystem::temp_directory_path().string() + "/refinement_fuzz_run";
  const std::string path = stem + c.extension;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  quellix::system::Close_All_Units();
  for (int n = 1; n <= 2; ++n) {
    tarnvale::PCR_Patterns[n] = tarnvale::PCR_Pattern_Type{};
    tarnvale::Data_File(n) = stem;
    tarnvale::Data_Ext(n) = c.extension;
    tarnvale::Resolution_File(n) = path;
  }
  // Both flags are tested after the first read to decide on a second one, so a value left by an
  // earlier input must not survive.
  tarnvale::Pattern_Reader.Keep_Data_File_Open = false;
  tarnvale::Resolution_Reader.Keep_Open = false;
  tarnvale::Run_Error = false;
  const bool second = (data[0] & 0x80) != 0;
  try {
    if (c.ins >= 100) {
      // Resolution files: the constant-wavelength, table and time-of-flight kinds.
      const int kinds[4] = {1, 4, 8, 5};
      // Bits 5 and 6 pick the kind. Byte 70 gives entry 22 (70 % 24) and kinds[2], which is 8,
      // with Uni 0; byte 118 also gives entry 22 but kinds[3], which is 5, with Uni 1.
      tarnvale::PCR_Patterns[1].Res = kinds[(data[0] >> 5) & 3];
      tarnvale::PCR_Patterns[1].Uni = tarnvale::PCR_Patterns[1].Res == 5 ? 1 : 0;
      tarnvale::PCR_Patterns[2] = tarnvale::PCR_Patterns[1];
      if (tarnvale::Read_Resolution_File(1) == tarnvale::Step_Status::Done && tarnvale::Resolution_Reader.Keep_Open)
        (void)tarnvale::Read_Resolution_File(2);
    } else {
      for (int n = 1; n <= 2; ++n) {
        tarnvale::PCR_Patterns[n].Ins = c.ins;
        tarnvale::PCR_Patterns[n].Job = data[0] % 2 == 0 ? 0 : -1;
        tarnvale::PCR_Patterns[n].Ste = second ? 2 : 0;
      }
      // Pattern 2 is read only if the first read finished and set the flag; otherwise the input
      // ends with one pattern.
      if (tarnvale::Read_Pattern_Data(1) == tarnvale::Read_Status::Done && tarnvale::Pattern_Reader.Keep_Data_File_Open)
        (void)tarnvale::Read_Pattern_Data(2);
    }
  } catch (const Run_Stopped&) {
  }
  // Standing after the catch, this also runs when a stop cut the reading short, and the scratch
  // file is then removed.
  quellix::system::Close_All_Units();
  ::unlink(path.c_str());
  return 0;
}
