// Preloaded into unixcw's cw by the tests: its silent sound system still
// sleeps through every dot and dash, so a practice text of a minute would
// take a minute. The sleeps return at once; cw reads, judges and echoes
// every character exactly as before.
#include <sched.h>
#include <time.h>
#include <unistd.h>

extern "C" {

int clock_nanosleep(clockid_t, int, const struct timespec*, struct timespec*) {
  sched_yield();
  return 0;
}

int nanosleep(const struct timespec*, struct timespec*) {
  sched_yield();
  return 0;
}

int usleep(useconds_t) {
  sched_yield();
  return 0;
}

}  // extern "C"
