// The propagation-vector search: sombrix [code or file name].
#include "sombrix.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return sombrix::Sombrix_Main(argc, argv); });
}
