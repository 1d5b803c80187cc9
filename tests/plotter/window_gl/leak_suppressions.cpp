// Leaks of the system libraries under Qt's X11 and OpenGL support that the leak checker of the
// sanitizer build would report at exit (font caches, the session bus connection, Mesa's
// driver); the kit's own allocations are still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:swrast_dri.so\nleak:libLLVM\nleak:libGLX_mesa.so\n"
         "leak:libglapi.so\nleak:libxcb\n";
}
