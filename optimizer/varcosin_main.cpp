// The structure optimizer: varcosin [code].
#include "optimizer_main.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return varcosin::Optimizer_Main(argc, argv); });
}
