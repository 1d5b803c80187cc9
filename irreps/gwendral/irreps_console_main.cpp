// The console dialogue of the irreps-block writer: asks for space groups and propagation
// vectors and writes their blocks into smb_file.smb.
#include <iostream>

#include "irreps_block.h"
#include "system/paths.h"
#include "system/guarded_main.h"
#include "system/units.h"

// Without TARNVALE the database of the build tree or install the program belongs to is read.
int main() {
  quellix::system::Take_Suite_Directory_When_Unset("PIR_data.txt");
  return quellix::system::Run_Guarded_Main([] { return gwendral::Irreps_Block_Console(std::cin, std::cout); });
}
