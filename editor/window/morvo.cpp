// The control-file editor morvo.
#include "window/morvo_main.h"

int main(int argc, char** argv) { return tarnvale::editor::window::Editor_Main(argc, argv); }
