// Ordering of a stretch of a pattern's reflection list by position, every per-reflection array
// moved with it.
#pragma once

namespace tarnvale {

// Phase argument of Sort_Reflections that names the whole list of the pattern.
inline constexpr int Sort_All_Phases = 1000;

// Sorts the block of the phase in the pattern's reflection list (all phases with 1000) by
// increasing REFS(n,2,pattern), stably: entries of equal position keep their order, and a
// position that is not a number goes to the end. Every array the list builders fill is permuted
// (REFS, IREFS, MLT, IHKL, ICOD, SPEC_REF, the widths, the instrumental terms, FF, CORR, ASFA,
// BSFA, FHASEN), each touched once. pass_limit is kept for the callers and not needed.
void Sort_Reflections(int pattern, int pass_limit, int phase);

// The cycle's entry, the same routine.
inline void Sort_Reflections_Entry(int pattern, int pass_limit, int phase) {
  Sort_Reflections(pattern, pass_limit, phase);
}

// First entry (1-based) and length of the block of the phase in the pattern's list (the whole
// list for 1000), from the reflection counts of the phases.
void Reflection_Block(int pattern, int phase, int& first, int& count);

}  // namespace tarnvale
