// The symmetry modes of a phase refined through mode amplitudes: the displacement, magnetic and
// occupational mode records with their amplitudes, and the check that each record names an atom
// of the phase.
#pragma once

namespace tarnvale {

// The mode listing of phase k (Jbt 6 or -6); a record whose atom label is not among the phase's
// atoms gets a warning in the listing and on the screen and stays in the list.
void List_Symmetry_Modes(int k);

}  // namespace tarnvale
