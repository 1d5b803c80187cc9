// The powder-pattern calculator of the Tarnvale suite.
#include "ostrevan_window.h"

int main(int argc, char** argv) { return ostrevan::window::Pattern_Calculator_Main(argc, argv); }
