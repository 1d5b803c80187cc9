// Removing, adding and copying a pattern: the thirty per-pattern run arrays (and the weighting
// records WGHT) resized with one column fewer or more, and the copy of a pattern's model data
// and columns into a new last slot. NPATT is never changed here: the caller lowers or raises it
// once the operation has returned true.
#pragma once

#include <cstdint>
#include <string>

namespace tarnvale {

// Bytes of the thirty per-pattern run arrays and WGHT as they stand, by the tally's byte rules
// of the run arrays; the resizing operations change Run_Array_State.Allocated_Bytes by the difference they make
// to it, so the tally stays what a creation of the run arrays for the new count gives.
std::int64_t Pattern_Array_Bytes();

// Removes pattern n (1..NPATT) from the per-pattern run arrays and WGHT: the patterns after it
// move down one column. Every array ends with the extents the run arrays have for NPATT - 1
// patterns (VAR keeps at least two columns). False, with a screen line and every array as it
// was, when NPATT is below 2 or an array cannot be made; the line's text is also handed back in
// message when one is given (the editor, whose screen lines go nowhere, shows it in a box).
[[nodiscard]] bool Decrease_Patterns(int n, std::string* message = nullptr);

// Gives the per-pattern run arrays and WGHT room for pattern NPATT + 1, keeping every existing
// column; the new column is zero and the new weighting record the default. False, with a screen
// line and every array as it was, at 80 patterns or when an array cannot be made; the line's
// text is also handed back in message when one is given.
[[nodiscard]] bool Increase_Patterns(std::string* message = nullptr);

// Copies pattern s (1..NPATT) into slot NPATT + 1: its fields of the control-file model, the
// columns of its phases' per-pattern tables, its weighting record and its columns of the run
// arrays. Nothing is written unless Increase_Patterns made the room; returns its result.
[[nodiscard]] bool Copy_Pattern(int s);

}  // namespace tarnvale
