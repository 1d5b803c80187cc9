// Copying a phase of the control-file model into the slot after the last phase, with its atoms
// after the last atom. Nph is not changed: the caller raises it once the copy returned true.
#pragma once

namespace tarnvale {

// Copies phase `source` (1..Nph) into phase slot Nph + 1 and its atoms into the atom slots after
// the last atom in use. The copy's soft constraints name its own atoms, and the phase's columns
// of the symmetry-mode tables and of the special-reflection table are copied into columns of
// the new phase (the tables grow when they have none). False, with a screen line and the model
// unchanged, at 16 phases or when the atoms would not fit in the atom table.
[[nodiscard]] bool Copy_Phase(int source);

}  // namespace tarnvale
