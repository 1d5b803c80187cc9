// The data-reduction front end of the Tarnvale suite.
#include "wsorbane_window.h"

int main(int argc, char** argv) { return wsorbane::window::Wsorbane_Main(argc, argv); }
