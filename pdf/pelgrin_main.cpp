// Pelgrin: the molecular pair-distribution-function program.
#include "pdf_main.h"

int main(int argc, char** argv) { return pelgrin::PDF_Main(argc, argv); }
