// The magnetic-symmetry calculator of the Tarnvale suite.
#include "system/paths.h"
#include "vandrelix_window.h"

// Without TARNVALE the database of the build tree or install the program belongs to is read.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("Docs/magnetic_data.txt");
  return vandrelix::window::Magnetic_Calculator_Main(argc, argv);
}
