// Laue (and monochromatic raw) integrated intensities: the raw-intensity reader, the generated
// reflection lists of the Laue phases with the assignment of every observation to one of them,
// the wavelength histogram, and the per-observation correction records that the Laue cycle fills
// and the final listing writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/step_status.h"
#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

// Generated reflections of one Laue phase, ascending in sin(theta)/lambda (entries 1..N).
struct Laue_Generated_List {
  int Phase = 0;
  int N = 0;
  quellix::Slot_Vector<quellix::Vec3i> Hkl;
  quellix::Slot_Vector<int> Kvec;
  quellix::Slot_Vector<float> Stl;
  quellix::Slot_Vector<int> Flag;  // -1: assigned to an observation of some Laue pattern
  quellix::Slot_Vector<float> F2;  // |F|^2, written by the cycle
  // Work list of the cycle: the reflection slot of the first observation of the pattern being
  // calculated that is assigned to the entry (0: none). The structure-factor routines keep their
  // per-reflection results under that slot, so each generated reflection has one of its own.
  quellix::Slot_Vector<int> Slot;
};

// Correction records of the calculated Laue reflections of one pattern, numbered on over all its
// phases (entries 1..N).
struct Laue_Correction_Records {
  int N = 0;
  quellix::Slot_Vector<float> Lambda, Flux, Absorption, Efficiency, Extinction;
  quellix::Slot_Vector<quellix::Vec3i> Hkl;
  quellix::Slot_Vector<int> Phase;
  void Size(int n);  // n entries, preset: factors 1.0, indices 0 (Lambda kept where it was)
};

struct Laue_State_Type {
  // Laue index K of each phase in the generated lists (0: no Laue data); one numbering for every
  // pattern.
  quellix::Slots<int, 16> Laue_Index{};
  quellix::Slot_Vector<Laue_Generated_List> Lists;      // 1..L (entry 0 unused)
  quellix::Table2<std::int32_t> Assigned;               // MaxREFLX x NPATT: generated entry of an observation
  quellix::Slots<Laue_Correction_Records, 80> Records;  // per pattern
  // Wavelength histogram of every Laue pattern: 100 counts each.
  quellix::Slots<quellix::Slots<int, 100>, 80> Histogram{};
  // The run's correction_file.inf has been started (later blocks append); the bad-reflection
  // file is shared with the single-crystal blocks (Bad_Reflection_File_Started).
  bool Correction_File_Started = false;
};

inline Laue_State_Type Laue_State;

// Clears the Laue state at the start of a run.
void Reset_Laue_State();

// The generated entry that observation r of pattern n was assigned to (0: none).
std::int32_t& Laue_Assignment(int r, int n);

// The first and last reflection slots of phase p in pattern n (empty when last < first): the
// block counted from the top of the reflection arrays below the blocks of phases 1..p-1.
void Laue_Phase_Block(int n, int p, int& first, int& last);

// Reads the Laue raw-intensity files of pattern n for phase p into the phase's block of the
// reflection arrays, with the statistics (SX_Statistics) and the weighting report. Reads
// PCR_Patterns[n], PCR_Phases[p] and the run dimensions; writes Refl_Arrays (the phase's block),
// Laue_State, Integrated_Data and SX_Statistics of the pair and PCR.Phase_Pattern_Count.
// Stopped: a file could not be opened or read, or holds too many or no reflections; the reason is
// on the stop box and the caller ends the run.
[[nodiscard]] Read_Status Read_Laue_Raw_Intensities(int n, int p);

// Builds the generated lists of the Laue phases, assigns the observations of every pattern and
// writes the wavelength histograms of the Laue patterns to "exp_wavelength_histogram.dat".
void Calc_Wavelength_Histogram();
void Write_Wavelength_Histogram(int n);

}  // namespace tarnvale
