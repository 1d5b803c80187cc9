// The reciprocal-space viewer kemlor.
#include "kemlor_main_window.h"

int main(int argc, char** argv) { return reciprocal::window::Run_Kemlor(argc, argv); }
