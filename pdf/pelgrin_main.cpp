// Pelgrin: the molecular pair-distribution-function program.
#include "pdf_main.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return pelgrin::PDF_Main(argc, argv); });
}
