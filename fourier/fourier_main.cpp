// The console Fourier-map program: fourier [input [output]]. Exits with status 1 when the run
// finished in error, so a caller never reads the files of an earlier run as this run's.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "fourier_state.h"
#include "system/units.h"

int main(int argc, char** argv) {
  // The run catches its own failures; what escapes its closing lines still ends with a message.
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    return quellix::system::Finish_Output_Files(fourier::Fourier_Main(args));
  } catch (const std::exception& e) {
    std::cout << " => Message Error: " << e.what() << "\n        Fourier Program finished in Error" << std::endl;
    return 1;
  }
}
