// Pelgrin: the molecular pair-distribution-function program.
#include "pdf_main.h"
#include "system/units.h"

int main(int argc, char** argv) { return quellix::system::Finish_Output_Files(pelgrin::PDF_Main(argc, argv)); }
