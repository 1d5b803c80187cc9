// The profile-file reader: the refinement program's tab-separated (+3 and -3) and eight-column
// profile files, the peak-fit output (.xrf), the single-crystal form and the pair-distance form
// with its pair files. Headless: a failure comes back as a flag and a message, no box.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "plotter_state.h"
#include "profile_prf.h"
#include "system/one_based.h"

namespace vistrell {

// The zero-shift and displacement correction subtracted from abscissae, reflection positions
// and excluded-region limits: zero alone for time of flight, otherwise
// zero + sycos cos(x/2) + sysin sin(x/2) with the angles in degrees.
float Calc_Peak_Shift(float x, float zero, float sycos, float sysin, bool tof = false);

// The number of blank-separated fields after the first one of the line (leading blanks
// skipped): a line of eight numbers gives 7.
int Count_Columns(std::string_view line);

// Reads the profile file at `path` into pattern and prf. ierr is -1 on any failure (message
// holds the reason, cut to message_length characters) and 0 on success (message untouched).
// A missing file is the only failure whose message begins with "ERROR 00".
void Read_Prf_File(std::string_view path, Diffraction_Pattern& pattern, Profile_PRF_Type& prf, int& ierr,
                   std::string& message, std::size_t message_length = 250);

// The tick ordinate of each phase (1..16) found by the last tab-separated read, and the phase
// field p' the reader's codes were last packed with.
const quellix::Slots<float, Max_Prf_Phases>& Tick_Offset_Table();
int Last_Phase_Field();

// Reads a raw multi-detector file into the loaded-profile slots n_loaded + 1 .. n_loaded + ndet
// of the state, one profile per detector (efficiencies applied when Use_Detector_Efficiencies
// is set); n_loaded grows by ndet on success. ierr -1 with a message on failure, the slots and
// n_loaded untouched then.
void Read_Raw_Detector_File(std::string_view path, int ndet, int& n_loaded, int& ierr, std::string& message,
                            std::size_t message_length = 200);

}  // namespace vistrell
