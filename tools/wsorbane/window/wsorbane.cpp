// The data-reduction front end of the Tarnvale suite.
#include "wsorbane_window.h"
#include "system/paths.h"

// Without TARNVALE sorbane of the build tree or install the program belongs to is started.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("bin/sorbane");
  return wsorbane::window::Wsorbane_Main(argc, argv);
}
