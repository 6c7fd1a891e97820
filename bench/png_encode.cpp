// bench_png_encode: the floor of the render benchmark, libpng alone on one thread at its default
// level writing the picture that fenxtool render wrote, in the same form (libpng_floor.h).
//   bench_png_encode IN.png OUT.png
// It prints the milliseconds it spent getting the picture into memory (reading IN.png), which the
// runner takes off its time (bench_runner --less-input).
#include <chrono>
#include <cstdio>
#include <vector>

#include "libpng_floor.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_png_encode IN.png OUT.png\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  fenx::bench::StoredPng picture;
  if (!fenx::bench::ReadStoredPng(argv[1], &picture)) return 1;
  const double input_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::vector<uint8_t> png = fenx::bench::WriteWithLibpng(picture);
  FILE* out = std::fopen(argv[2], "wb");
  if (png.empty() || !out) return 1;
  const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  if (std::fclose(out) != 0 || !written) return 1;
  std::printf("%.3f\n", input_ms);
  return 0;
}
