// The console dialogue of the irreps-block writer: asks for space groups and propagation
// vectors and writes their blocks into smb_file.smb.
#include <iostream>

#include "irreps_block.h"
#include "system/units.h"

int main() { return quellix::system::Finish_Output_Files(gwendral::Irreps_Block_Console(std::cin, std::cout)); }
