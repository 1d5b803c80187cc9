// The magnetic space-group information program: trelvik (no arguments, a console menu).
#include "trelvik.h"
#include "system/paths.h"
#include "system/guarded_main.h"
#include "system/units.h"

// Without TARNVALE the database of the build tree or install the program belongs to is read.
int main() {
  quellix::system::Take_Suite_Directory_When_Unset("Docs/magnetic_data.txt");
  return quellix::system::Run_Guarded_Main([] { return trelvik::Trelvik_Main(); });
}
