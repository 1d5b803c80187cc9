// The magnetic-symmetry calculator of the Tarnvale suite.
#include "vandrelix_window.h"

int main(int argc, char** argv) { return vandrelix::window::Magnetic_Calculator_Main(argc, argv); }
