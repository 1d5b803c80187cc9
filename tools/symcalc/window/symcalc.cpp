// The symmetry calculator of the Tarnvale suite.
#include "symcalc_window.h"

int main(int argc, char** argv) { return symcalc::window::Symcalc_Main(argc, argv); }
