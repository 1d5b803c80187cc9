// The plotter's OpenGL tests start themselves under xvfb-run when there is no display.
#include "../common/gl_test_main.h"

int main(int argc, char** argv) { return Run_GL_Tests(argc, argv); }
