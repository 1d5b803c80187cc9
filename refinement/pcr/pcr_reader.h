// The control-file reader: the driver with the global section, the pattern and phase blocks,
// the Laue and single-crystal file lists, and the pattern's VARY and FIX lines.
#pragma once

#include <optional>

namespace tarnvale {

// Reads the control file open on unit 1 into the model. On return either the model is filled,
// or FindFMT_Error_Code is not 0 with its message lines, or Run_Error is set. With option 1 (the
// normal run start) the first pattern's Ls2 becomes 4 when no pattern has 4.
void Read_PCR_File(std::optional<int> option = std::nullopt);

// Reads the optional "VARY" and "FIX" lines of pattern n into its Vary_Line and Fix_Line.
void Read_Vary_Fix_Lines(int n);

// The middle of the control file: refined-parameter count, each pattern's instrument block,
// every phase and the run-level trailer.
void Read_Pattern_And_Phase_Blocks();

// The block of intensity files and spectrum, absorption and efficiency models of pattern p.
void Read_Laue_Files(int p);

}  // namespace tarnvale
