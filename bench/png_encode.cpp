// bench_png_encode: the floor of the render benchmark, encoding a picture the size of the map as
// fenxtool render encodes it (an exact palette PNG, zlib level 6) and writing it, and nothing else.
//   bench_png_encode --raw IN.png OUT.rgba    once, untimed: the picture's pixels as raw RGBA
//   bench_png_encode IN.rgba WIDTH HEIGHT OUT.png
// The second form prints the milliseconds it spent getting the picture into memory, which the
// runner takes off its time (bench_runner --less-input).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "platform/png.h"
#include "platform/stream.h"

int main(int argc, char** argv) {
  using namespace fenx;
  if (argc == 4 && std::strcmp(argv[1], "--raw") == 0) {
    PixmapPtr picture = ReadPng(std::string(argv[2]));
    StreamPtr out = OpenWriteStream(std::string(argv[3]));
    if (!picture || !out) return 1;
    out->WriteBytes(picture->Pixels(), picture->Pitch() * picture->Height());
    out->Close();
    return 0;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_png_encode IN.rgba WIDTH HEIGHT OUT.png | --raw IN.png OUT.rgba\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  PixmapPtr picture = CreatePixmap(std::atoi(argv[2]), std::atoi(argv[3]));
  StreamPtr in = OpenReadStream(std::string(argv[1]));
  if (!picture || !in) return 1;
  in->ReadFully(picture->Pixels(), picture->Pitch() * picture->Height());
  const double input_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::vector<uint8_t> png = EncodePng(*picture, PngColour::Auto, 6);
  StreamPtr out = OpenWriteStream(std::string(argv[4]));
  if (png.empty() || !out) return 1;
  out->WriteBytes(png);
  out->Close();
  std::printf("%.3f\n", input_ms);
  return 0;
}
