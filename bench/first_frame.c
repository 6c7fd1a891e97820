/* LD_PRELOAD module of the start-up benchmark: the program's first presented frame is its first
 * SDL_GL_SwapWindow or SDL_UpdateWindowSurface (a frame shown through the window's own surface,
 * as fenxview shows its first). Right after it, the module writes "NANOSECONDS PEAK_KB" to the file
 * named by FENX_BENCH_OUT, where NANOSECONDS is the CLOCK_MONOTONIC time since FENX_BENCH_T0_NS
 * (set by the runner just before it started the program) and PEAK_KB the peak resident memory so
 * far (VmHWM), and ends the process. The floor and fenxview are measured by the same module. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(void*);
typedef int (*UpdateFunction)(void*);

static long PeakKilobytes(void) {
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kb = -1;
  if (!status) return -1;
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, "VmHWM:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  }
  fclose(status);
  return kb;
}

/* Writes the report and ends the process; returns when the program is not run by the benchmark. */
static void FramePresented(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* t0 = getenv("FENX_BENCH_T0_NS");
  const char* out = getenv("FENX_BENCH_OUT");
  if (!t0 || !out) return;  /* not run by the benchmark: behave as SDL */
  const long long elapsed = (long long)now.tv_sec * 1000000000LL + now.tv_nsec - atoll(t0);
  FILE* f = fopen(out, "w");
  if (f) {
    fprintf(f, "%lld %ld\n", elapsed, PeakKilobytes());
    fclose(f);
  }
  _exit(0);
}

void SDL_GL_SwapWindow(void* window) {
  SwapFunction real = (SwapFunction)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (real) real(window);
  FramePresented();
}

int SDL_UpdateWindowSurface(void* window) {
  UpdateFunction real = (UpdateFunction)dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  const int result = real ? real(window) : -1;
  if (result == 0) FramePresented();
  return result;
}
