#pragma once
// The OpenGL tests need an X display: without one the test program starts itself again under
// xvfb-run (a virtual X server with Mesa's software renderer behind GLX). Listing the tests
// needs no display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#include <sanitizer/lsan_interface.h>
#define TARNVALE_EARLY_LEAK_CHECK 1
#endif
#endif

inline int Run_GL_Tests(int argc, char** argv) {
  bool listing = false;
  for (int k = 1; k < argc; ++k) listing = listing || std::strncmp(argv[k], "--gtest_list_tests", 18) == 0;
  const char* display = std::getenv("DISPLAY");
  if (!listing && (display == nullptr || *display == '\0') && std::getenv("TARNVALE_XVFB_STARTED") == nullptr) {
    setenv("TARNVALE_XVFB_STARTED", "1", 1);
    std::vector<std::string> words = {"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp"};
    for (int k = 0; k < argc; ++k) words.emplace_back(argv[k]);
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::perror("xvfb-run");
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // llvmpipe rasterises on the calling thread and Mesa keeps no shader-cache thread: the fewer
  // threads the driver starts and ends, the less the sanitizer's leak check has to stop.
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  ::testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
#ifdef TARNVALE_EARLY_LEAK_CHECK
  // The leak check runs here, while the threads Qt and the GL driver started are idle; at exit
  // it would stop them while they are being torn down, which can crash the checker itself.
  __lsan_do_leak_check();
#endif
  return status;
}
