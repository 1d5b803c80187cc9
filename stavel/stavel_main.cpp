// The stacking-faults program: stavel [control file].
#include <string>
#include <vector>

#include "faults_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return stavel::Faults_Main(args);
}
