// The stacking-faults program: stavel [control file].
#include <string>
#include <vector>

#include "faults_main.h"
#include "system/units.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return quellix::system::Finish_Output_Files(stavel::Faults_Main(args));
}
