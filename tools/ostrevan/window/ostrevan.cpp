// The powder-pattern calculator of the Tarnvale suite.
#include "ostrevan_window.h"
#include "system/paths.h"

// Without TARNVALE the plotter of the build tree or install the program belongs to is started.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("bin/vistrell-2006");
  return ostrevan::window::Pattern_Calculator_Main(argc, argv);
}
