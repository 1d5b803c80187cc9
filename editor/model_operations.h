// Operations of the editor on the patterns of the whole control-file model: a pattern slot set
// to the defaults a reset gives it, and a pattern removed by moving the following ones down.
#pragma once

#include <string>

namespace tarnvale::editor {

// Pattern slot p (2..80) as a reset of the model leaves a slot never used: the pattern record,
// its weight 1, refinement flag, file names and resolution record, and every phase's entries
// for the pattern (contribution, profile kind, cells, profile values and their codes) cleared.
void Reset_Pattern_Slot(int p);

// Removes pattern n (1..NPATT - 1) from the model: every per-pattern value of the following
// patterns, and their columns of the run arrays, move one slot down. NPATT is not changed (the
// caller lowers it); the slot freed at the end is reset. False, model unchanged, when n is out
// of range or the run arrays cannot be made; in the second case message, when given, receives
// the text of the failure.
bool Delete_Pattern(int& n, std::string* message = nullptr);

// Room for one pattern more (slot NPATT + 1, reset); NPATT is not changed. False at the model's
// limit or when the run arrays cannot be made; in the second case message, when given, receives
// the text of the failure.
bool Add_Pattern_Slot(std::string* message = nullptr);

// Phase slot ph (1..16) as a reset of the model leaves a slot never used: the phase record with
// no atoms, its columns of the symmetry-mode and special-reflection tables cleared (phase 1
// gets the starting profile of pattern 1).
void Reset_Phase_Slot(int ph);

// Removes phase ph (1..Nph - 1) from the model: the phases after it, their atoms, the soft
// constraints naming those atoms, their basis functions and their columns of the run-wide
// tables move one place down. Nph is not changed (the caller lowers it); the slot freed at the
// end is reset. False, model unchanged, when ph is out of range; with no phase in the model the
// screen line " => Error deleting Phase. None phase is defined at the moment!" says so too.
bool Delete_Phase(int ph);

// The codes a phase of kind jbt refines no more, as the refinement program leaves them: a
// profile-matching phase refines no atom parameter (the control-file reader clears its atoms'
// codes) and one of constant scale factor not its scale (the run fixes it). Their codes and
// parameter numbers in phase ph are cleared, so that a save numbers the rest without the holes a
// run would stop on, as it does after a deleted phase. Nothing for another kind.
void Free_Codes_Of_Phase_Kind(int ph, int jbt);

}  // namespace tarnvale::editor
