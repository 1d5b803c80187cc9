// The best configurations of a global search written as control-file phase blocks, one file per
// kept configuration (the run's code, the configuration number and ".so"), ready to be pasted
// into a control file and refined from.
#pragma once

#include <string>

#include "search/annealing_steps.h"

namespace tarnvale {

// The file of configuration j: the run's code, j and ".so".
std::string Configuration_File_Name(int j);

// Writes the files of configurations min(Nsolu, 9) down to 1, each with the blocks of every
// phase: head, commands (MAGDOM lines with the configuration's domain values), flag lines,
// space group and operators (magnetic matrices row by row, as the reader reads them) and the
// atom lines with the configuration's values and composed codes. Only entries of the list that
// hold a configuration get a file. Leaves the atoms and domains at configuration 1; profile-
// matching phases get Irf 2 for the pattern. Rigid-body atoms take the layout their labels
// call for (free atom, first atom of a group, further atom), with zero codes, and the positions
// of their configuration's group parameters.
void Write_Configuration_PCR(int& pattern, const SA_Best_List& best);

}  // namespace tarnvale
