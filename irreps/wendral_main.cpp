// The irreducible-representation program: wendral [code or file name].
#include "wendral.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return wendral::Irreps_Main(argc, argv); });
}
