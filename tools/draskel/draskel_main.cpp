// The bond-valence program: draskel [code [second]].
#include "draskel.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return draskel::Draskel_Main(argc, argv); });
}
