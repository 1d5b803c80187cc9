// The plotter vistrell-2006.
#include "plotter_main.h"

int main(int argc, char** argv) { vistrell::Plotter_Main(argc, argv); }
