// Round trips of control files of any content: an input that the reader takes whole is written
// back by the control-file writer; the written file must read again, and writing that model must
// give the same text. A stop of the run ends the input, not the process. The run has small
// dimensions. run_fuzzers.sh runs it with the others; by hand:
//   build-asan/fuzz/fuzz_pcr_writer -max_len=16384 -timeout=10 <copy of fuzz/corpus/pcr_writer>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "refinement_run_fixture.h"
#include "model/pcr_model.h"
#include "pcr/pcr_reader.h"
#include "pcr/pcr_writer.h"
#include "sgtables/space_group_info.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace {

using fuzz_run::Run_Stopped;

std::string Control_File;

void Set_Up_Once() { Control_File = fuzz_run::Set_Up_Once("tarnvale_pcr_writer_fuzz"); }

// Reads the text as the control file; true when the reader took it whole.
bool Read(const std::string& text) {
  {
    std::ofstream out(Control_File + ".pcr", std::ios::binary);
    out << text;
  }
  quellix::system::Close_All_Units();
  tarnvale::Run_Error = false;
  tarnvale::Run_Error_Message.clear();
  tarnvale::Shell_Modes.Sequential = 0;
  tarnvale::Shell_Files.Names[1] = Control_File;
  tarnvale::Data_File(1) = Control_File;
  tarnvale::Data_Ext(1).clear();
  quellix::strings::FindFMT_Error_Code = 0;
  quellix::strings::Reset_FindFMT_State(0);
  bool ok = false;
  try {
    tarnvale::Open_Run_File(1);
    if (!tarnvale::Run_Error) {
      ok = tarnvale::Read_PCR_File() == tarnvale::Step_Status::Done;
    }
  } catch (const Run_Stopped&) {
  }
  quellix::system::Close_All_Units();
  if (!tarnvale::Run_Array_State.Allocated) tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Set_Up_Once();
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Only the single-pattern layout: the multi-pattern one names data files that must exist.
  if (text.find("NPATT") != std::string::npos || text.find("npatt") != std::string::npos) return 0;
  if (!Read(text)) return 0;
  std::string written;
  try {
    written = tarnvale::PCR_File_Text();
  } catch (const Run_Stopped&) {
    return 0;
  }
  if (written.rfind("COMM", 0) != 0) return 0;  // a layout change needs the data file
  if (!Read(written)) {
    std::fprintf(stderr, "the written file does not read back:\n%s\n", written.c_str());
    std::abort();
  }
  const std::string again = tarnvale::PCR_File_Text();
  if (again != written) {
    std::fprintf(stderr, "a second write differs:\n%s\n----\n%s\n", written.c_str(), again.c_str());
    std::abort();
  }
  return 0;
}
