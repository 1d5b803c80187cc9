// The powder indexing program pravik06.
#include "pravik.h"
#include "system/guarded_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return pravik::Run_Indexing(argc, argv); });
}
