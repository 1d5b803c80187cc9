/*
 * Hands the command line to the viewer and returns its exit code.
 */
#include "viewer_main.h"

int main(int argc, char** argv) { return orrimex::Viewer_Main(argc, argv); }
