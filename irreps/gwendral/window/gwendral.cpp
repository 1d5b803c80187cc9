// The irreps front end of the Tarnvale suite.
#include "gwendral_window.h"

int main(int argc, char** argv) { return gwendral::window::Gwendral_Main(argc, argv); }
