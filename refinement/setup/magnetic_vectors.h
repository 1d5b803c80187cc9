// Propagation vectors and magnetic domains of a phase at the start of a run: which vectors are
// equivalent to their opposites, the listing of the vectors and of the domain set, and the head
// of the domain-contributions file.
#pragma once

#include <string>

namespace tarnvale {

// Sets K_Equiv_Minus_K of every vector of the phase and lists the vectors with their codes; an
// appended -K equivalent to K is listed as not used.
void List_Propagation_Vectors(int phase);

// Lists the phase's magnetic-domain set (nothing without one) and, when the pattern's Hkl code
// is 10, opens the domain-contributions file and writes its head. A file that cannot be
// created sets the run error.
void List_Magnetic_Domains(int phase, int pattern);

// The column-label line of the domain-contributions file for n domains (with the chirality
// labels after them when chiral).
std::string Domain_Column_Labels(int n, bool chiral);

}  // namespace tarnvale
