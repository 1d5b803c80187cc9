// The bond-valence front end of the Tarnvale suite.
#include "wdraskel_window.h"
#include "system/paths.h"

// Without TARNVALE draskel of the build tree or install the program belongs to is started.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("bin/draskel");
  return wdraskel::window::Wdraskel_Main(argc, argv);
}
