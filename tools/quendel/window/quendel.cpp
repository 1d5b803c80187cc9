// The space-group checker of the Tarnvale suite.
#include "quendel_window.h"

int main(int argc, char** argv) { return quendel::window::Check_Program_Main(argc, argv); }
