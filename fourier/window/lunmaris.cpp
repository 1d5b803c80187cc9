// The graphic Fourier program lunmaris.
#include "lunmaris_main.h"

int main(int argc, char** argv) { return lunmaris::window::Lunmaris_Main(argc, argv); }
