// The top of a console program's main routine.
#include "system/guarded_main.h"

#include <cstdio>
#include <exception>
#include <new>

#include "system/units.h"

namespace quellix::system {
namespace {

// The lines go out without an allocation of their own: the memory may be short.
void Say(const char* line, const char* detail = "") {
  std::fflush(stdout);
  std::fputs(line, stderr);
  std::fputs(detail, stderr);
  std::fputc('\n', stderr);
}

}  // namespace

int Run_Guarded_Main(const std::function<int()>& run, int failed_status) {
  int status = failed_status;
  try {
    status = run();
  } catch (const std::bad_alloc&) {
    Say(" => Not enough memory for this run: an allocation failed");
  } catch (const std::exception& e) {
    Say(" => The run stopped on an unexpected error: ", e.what());
  } catch (...) {
    Say(" => The run stopped on an unexpected error");
  }
  return Finish_Output_Files(status);
}

}  // namespace quellix::system
