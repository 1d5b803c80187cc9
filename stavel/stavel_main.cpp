// The stacking-faults program: stavel [control file].
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "faults_main.h"
#include "system/paths.h"
#include "system/guarded_main.h"
#include "system/units.h"

// A failed allocation in a global record's constructor, before main, ends the program as one
// inside it does.
[[gnu::init_priority(101)]] const quellix::system::Start_Guard Start_Guard{quellix::system::Failed_Allocation_Message,
                                                                           1};

// Without TARNVALE the scattering factors are the working folder's data.sfc, or, when it holds
// none, those of the build tree or install the program belongs to.
int main(int argc, char** argv) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file("data.sfc", ec)) quellix::system::Take_Suite_Directory_When_Unset("data.sfc");
  std::vector<std::string> args(argv + 1, argv + argc);
  return quellix::system::Run_Guarded_Main([&] { return stavel::Faults_Main(args); });
}
