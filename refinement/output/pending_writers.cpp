// Writers of other modules that are not yet part of the program: they write nothing.
#include "output/pending_writers.h"

namespace tarnvale {

void Write_Mode_Structures(int, int) {}
void Write_Magnetic_Domain_ORX(int) {}
void Write_Profile_Blocks_SPR(int, int) {}
void Write_XTD_Distances(int) {}


}  // namespace tarnvale
