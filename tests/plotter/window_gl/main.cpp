// Runs the OpenGL tests on an X display (a virtual one started here when there is none).
#include "../../common/gl_test_main.h"

int main(int argc, char** argv) { return Run_GL_Tests(argc, argv); }
