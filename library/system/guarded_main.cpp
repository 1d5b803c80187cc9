// The top of a console program's main routine.
#include "system/guarded_main.h"

#include <cstdio>
#include <cstdlib>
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

// What the terminate handler of a Start_Guard says, and the handler it replaced.
const char* Start_Message = Failed_Allocation_Message;
int Start_Status = 1;
std::terminate_handler Earlier_Handler = nullptr;

[[noreturn]] void End_On_Failed_Allocation() {
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
      Say(Start_Message);
      std::_Exit(Start_Status);
    } catch (...) {
    }
  }
  if (Earlier_Handler != nullptr) Earlier_Handler();
  std::abort();
}

}  // namespace

Start_Guard::Start_Guard(const char* message, int status) noexcept {
  Start_Message = message;
  Start_Status = status;
  Earlier_Handler = std::set_terminate(End_On_Failed_Allocation);
}

int Run_Guarded_Main(const std::function<int()>& run, int failed_status) {
  int status = failed_status;
  try {
    status = run();
  } catch (const std::bad_alloc&) {
    Say(Failed_Allocation_Message);
  } catch (const std::exception& e) {
    Say(" => The run stopped on an unexpected error: ", e.what());
  } catch (...) {
    Say(" => The run stopped on an unexpected error");
  }
  return Finish_Output_Files(status);
}

}  // namespace quellix::system
