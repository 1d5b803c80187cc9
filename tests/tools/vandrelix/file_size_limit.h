// A full disk for the tests of the results file: while a File_Size_Limit lives, files of this
// process may not grow past a size, and a write that would is refused (SIGXFSZ is ignored).
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace vandrelix::test_support {

class File_Size_Limit {
 public:
  explicit File_Size_Limit(rlim_t bytes) {
    previous_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~File_Size_Limit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    ::signal(SIGXFSZ, previous_handler_);
  }
  File_Size_Limit(const File_Size_Limit&) = delete;
  File_Size_Limit& operator=(const File_Size_Limit&) = delete;

 private:
  rlimit previous_{};
  sighandler_t previous_handler_ = SIG_DFL;
};

}  // namespace vandrelix::test_support
