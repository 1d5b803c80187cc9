// The structure optimizer: varcosin [code].
#include "optimizer_main.h"
#include "system/guarded_main.h"
#include "system/units.h"

// A failed allocation in a global record's constructor, before main, ends the program as one
// inside it does.
[[gnu::init_priority(101)]] const quellix::system::Start_Guard Start_Guard{quellix::system::Failed_Allocation_Message,
                                                                           1};

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return varcosin::Optimizer_Main(argc, argv); });
}
