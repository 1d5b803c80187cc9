// The bond-valence front end of the Tarnvale suite.
#include "wdraskel_window.h"

int main(int argc, char** argv) { return wdraskel::window::Wdraskel_Main(argc, argv); }
