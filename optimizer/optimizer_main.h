// The optimizer's run from its input file to its result files.
#pragma once

namespace varcosin {

// The whole program: varcosin [code | code.xtd]. Returns only through Press_Enter_To_Finish.
int Optimizer_Main(int argc, char** argv);
// An empty line and " => Press <Enter> to finish ..." on the console, one line read (end of
// input counts as Enter), then the process ends with the status: 0 after a finished run,
// 1 after an error.
[[noreturn]] void Press_Enter_To_Finish(int status = 0);

}  // namespace varcosin
