// The size and strain broadening models of a phase in the run listing: the model lines, their
// descriptions, the platelet or needle vector, the selective size conditions, the size
// harmonic coefficients and the microstrain axis.
#pragma once

namespace tarnvale {

// The microstructure block of phase k in pattern p, for Str -1, 0 and 1 (nothing otherwise).
void List_Size_Strain_Models(int k, int p);

// The description lines of a size model (nothing for a model without one).
void Write_Size_Model_Info(int size_model);

// The description lines of strain models 1 to 11 of Str 0 (nothing for other values).
void Write_Strain_Model_Info(int strain_model);

}  // namespace tarnvale
