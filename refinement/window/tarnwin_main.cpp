// The window build of the refinement program.
#include "driver/run_refinement.h"
#include "window/window_main.h"

int main(int argc, char** argv) {
  // A run guards itself; this catches what the windows and the editor meet outside one.
  tarnvale::Run_Guarded([argc, argv] { tarnvale::window::Window_Main_Program(argc, argv); });
  return 0;
}
