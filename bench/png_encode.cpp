// bench_png_encode: the floor of the render benchmark, libpng alone on one thread at its default
// level writing the picture that fenxtool render wrote, in the same form (libpng_floor.h).
//   bench_png_encode IN.png OUT.png [IN.png OUT.png]...
// It prints the milliseconds it spent getting the pictures into memory (reading each IN.png), which
// the runner takes off its time (bench_runner --less-input). Several pairs are written one after
// another in the one process: the floor of a command that writes many pictures.
#include <chrono>
#include <cstdio>
#include <vector>

#include "libpng_floor.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: bench_png_encode IN.png OUT.png [IN.png OUT.png]...\n");
    return 2;
  }
  double input_ms = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const auto start = std::chrono::steady_clock::now();
    fenx::bench::StoredPng picture;
    if (!fenx::bench::ReadStoredPng(argv[i], &picture)) return 1;
    input_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::vector<uint8_t> png = fenx::bench::WriteWithLibpng(picture);
    FILE* out = std::fopen(argv[i + 1], "wb");
    if (png.empty() || !out) return 1;
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    if (std::fclose(out) != 0 || !written) return 1;
  }
  std::printf("%.3f\n", input_ms);
  return 0;
}
