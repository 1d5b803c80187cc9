// The single-crystal data reduction program: sorbane [control-file code].
#include <iostream>

#include "sorbane.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Finish_Output_Files(sorbane::Sorbane_Main(argc, argv, std::cin, std::cout));
}
