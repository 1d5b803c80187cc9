// The irreps front end of the Tarnvale suite.
#include "gwendral_window.h"
#include "system/paths.h"

// Without TARNVALE the irreps database of the build tree or install the program belongs to is
// read and the wendral of its bin/ folder started.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("PIR_data.txt");
  return gwendral::window::Gwendral_Main(argc, argv);
}
