// The launcher toolbar of the Tarnvale suite.
#include "launcher_main.h"

int main(int argc, char** argv) { return tarnvale::launcher::window::Launcher_Main(argc, argv); }
