// The control-file reader: the driver with the global section, the pattern and phase blocks,
// the Laue and single-crystal file lists, and the pattern's VARY and FIX lines.
#pragma once

#include <optional>

#include "base/step_status.h"

namespace tarnvale {

// Reads the control file open on unit 1 into the model and sets the run up for it.
//   reads   the control file on unit 1, tarnvale.dim (Read_Dimensions_File), the resolution
//           files the patterns name, the profile-points file of an annealing search, the phase
//           lines of the reflection files that profile-matching phases name
//   writes  PCR, PCR_Patterns, PCR_Phases, PCR_Atoms with GLB and PAR and their codes; the run
//           dimensions; the run arrays, created anew (Allocate_Dynamic_Arrays); the catalogue's
//           data and resolution file names
// Returns Done with the model filled, Format_Error when a line could not be read
// (FindFMT_Error_Code not 0, with its message lines) or Run_Error when Run_Error was set (a
// resolution or reflection file that could not be read, Run_Error_Message saying why). With
// option 1 (the normal run start) the first pattern's Ls2 becomes 4 when no pattern has 4.
[[nodiscard]] Step_Status Read_PCR_File(std::optional<int> option = std::nullopt);

// Reads the optional "VARY" and "FIX" lines of pattern n into its Vary_Line and Fix_Line.
void Read_Vary_Fix_Lines(int n);

// The middle of the control file: refined-parameter count, each pattern's instrument block,
// every phase and the run-level trailer.
void Read_Pattern_And_Phase_Blocks();

// The block of intensity files and spectrum, absorption and efficiency models of pattern p.
void Read_Laue_Files(int p);

}  // namespace tarnvale
