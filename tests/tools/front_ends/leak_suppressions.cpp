// Leaks of the system libraries under Qt that the leak checker of the sanitizer build would
// report at exit (font configuration caches kept for the life of the process); the front end's own
// allocations are still checked.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
