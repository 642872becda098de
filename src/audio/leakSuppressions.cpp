// Linked into the sanitizer build only. libsndfile's Ogg writer drops its
// Ogg and Vorbis encoder state when a write fails (a full disk, a device
// that takes nothing), and LeakSanitizer would then turn the run's exit 9
// into its own failure. The leak is in those libraries, at most once per
// run, and the process ends right after; our own leaks are still reported.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the runtime's name
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libogg.so\n"
         "leak:libvorbis.so\n";
}

// The list of suppressions used would follow the program's own message on
// standard error.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): the runtime's name
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
