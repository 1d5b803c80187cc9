// The graphic Fourier program lunmaris.
#include "lunmaris_main.h"
#include "system/paths.h"

// Without TARNVALE fourier of the build tree or install the program belongs to is started.
int main(int argc, char** argv) {
  quellix::system::Take_Suite_Directory_When_Unset("bin/fourier");
  return lunmaris::window::Lunmaris_Main(argc, argv);
}
