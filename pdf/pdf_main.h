// Pelgrin's main routine: the run from the command line to the result files.
#pragma once

namespace pelgrin {

// Runs the whole program; returns the exit status (0 after a finished run, 1 after a stop).
int PDF_Main(int argc, const char* const* argv);

}  // namespace pelgrin
