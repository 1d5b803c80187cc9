// The single-crystal data reduction program: sorbane [control-file code].
#include <iostream>

#include "sorbane.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return sorbane::Sorbane_Main(argc, argv, std::cin, std::cout); });
}
