// The files the refinement's set-up reads beside the control file, of any content; the first
// input byte picks the file: the intensity-correction file (.cor, both kinds), the background
// file (.bac, equal and unequal steps), the profile-points file (.spr), the dimensions file, the
// numerical-profile file (.shp), the variance-correction file (.wgt) and the temperature file.
// A stop of the run ends the input, not the process. The run has small dimensions.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "refinement_run_fixture.h"
#include "model/pcr_model.h"
#include "pcr/profile_points_file.h"
#include "setup/pattern_background.h"
#include "setup/pattern_points.h"
#include "setup/profile_setup.h"
#include "base/setup_state.h"
#include "setup/variance_and_temperature.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/series_state.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace {

using fuzz_run::Run_Stopped;

constexpr int Points = 60;

void Write_File(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// One pattern of Points points from 10 degrees in steps of 0.05, counts 100 + i.
void Reset_Pattern() {
  tarnvale::PCR_Pattern_Type& pat = tarnvale::PCR_Patterns[1];
  pat = tarnvale::PCR_Pattern_Type{};
  pat.NPTS = Points;
  for (int i = 1; i <= Points; ++i) {
    tarnvale::Pattern_Arrays.TXV(i, 1) = 10.0f + 0.05f * static_cast<float>(i - 1);
    tarnvale::Pattern_Arrays.Y(i, 1) = 100.0f + static_cast<float>(i);
    tarnvale::Pattern_Arrays.VAR(i, 1) = 100.0f + static_cast<float>(i);
    tarnvale::Pattern_Arrays.BK(i, 1) = 0.0f;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string& control = fuzz_run::Set_Up_Once("tarnvale_setup_fuzz");
  const std::filesystem::path work = std::filesystem::path(control).parent_path();
  quellix::system::Close_All_Units();
  tarnvale::Run_Error = false;
  tarnvale::Run_Error_Message.clear();
  tarnvale::PCR.NPATT = 1;
  tarnvale::Shell_Files.Names[1] = control;
  tarnvale::Data_File(1) = control;
  tarnvale::Data_Ext(1) = ".dat";
  quellix::strings::FindFMT_Error_Code = 0;
  Reset_Pattern();
  tarnvale::PCR_Pattern_Type& pat = tarnvale::PCR_Patterns[1];
  const std::uint8_t* text = data + 1;
  const std::size_t length = size - 1;
  std::string written;
  const tarnvale::Run_Dimensions_Type dimensions = tarnvale::Run_Dimensions;
  try {
    switch (data[0] % 9) {
      case 0:
      case 1:
        written = control + ".cor";
        Write_File(written, text, length);
        pat.Cor = data[0] % 9 == 0 ? 1 : 2;
        if (tarnvale::Read_Correction_File(1) == tarnvale::Read_Status::Done && pat.Cor == 2)
          tarnvale::Apply_Intensity_Correction(1);
        break;
      case 2:
      case 3:
        written = control + ".bac";
        Write_File(written, text, length);
        pat.Constant_Step = data[0] % 9 == 2 ? 1 : 0;
        (void)tarnvale::Read_Background_File(1);
        break;
      case 4:
        written = control + ".spr";
        Write_File(written, text, length);
        pat.Spr_File = control;
        (void)tarnvale::Read_Profile_Points_File(1);
        break;
      case 5:
        // The dimensions file of the suite directory; the run keeps the sizes it was set up with.
        written = (work / "tarnvale.dim").string();
        Write_File(written, text, length);
        tarnvale::Read_Dimensions_File();
        std::ofstream(written) << "MaxPOINT = 2000 ! points\nMaxREFLX = 400 ! reflections\n"
                                  "MaxPARAM = 60 ! parameters\nMaxOVERL = 60 ! overlaps\n";
        written.clear();
        break;
      case 6:
        written = control + ".shp";
        Write_File(written, text, length);
        tarnvale::Setup_State.Numerical_Profile_Read = false;
        (void)tarnvale::Read_Numerical_Profile();
        break;
      case 7:
        written = control + ".wgt";
        Write_File(written, text, length);
        pat.Job = (data[0] & 0x80) ? -1 : 0;
        tarnvale::Read_Variance_Corrections(1, Points);
        break;
      default:
        written = control + ".tem";
        Write_File(written, text, length);
        tarnvale::Series_State.Temperature_File = written;
        tarnvale::Read_Sample_Temperature(1);
        break;
    }
  } catch (const Run_Stopped&) {
  }
  tarnvale::Run_Dimensions = dimensions;
  quellix::system::Close_All_Units();
  if (!written.empty()) ::unlink(written.c_str());
  return 0;
}
