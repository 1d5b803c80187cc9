// The window build of the refinement program.
#include "window/window_main.h"

int main(int argc, char** argv) {
  tarnvale::window::Window_Main_Program(argc, argv);
  return 0;
}
