// Leaks of the system's font library, which Qt loads once per process and
// never frees; they are not ours to mend.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
