// The single-crystal data reduction program: sorbane [control-file code].
#include <iostream>

#include "sorbane.h"

int main(int argc, char** argv) { return sorbane::Sorbane_Main(argc, argv, std::cin, std::cout); }
