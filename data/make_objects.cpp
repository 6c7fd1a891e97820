// Build step: draws the object sheet and writes it as "objects.png" (an exact palette PNG).
//   make_objects OUT.png
#include <cstdio>
#include <stdexcept>
#include <string>

#include "export/png_write.h"
#include "object_sheet.h"
#include "platform/stream.h"

// Exit status 2 means a wrong argument count, 1 a failure while drawing, encoding or opening the
// output, 0 success.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_objects OUT.png\n");
    return 2;
  }
  try {
    const fenx::PixmapPtr sheet = fenx::art::DrawObjectSheet();
    std::string error;
    // Encoding comes before the output is opened. An empty result marks failure, and what the
    // encoder left in error ends the message below.
    const std::vector<uint8_t> png = fenx::EncodePng(*sheet, fenx::PngColour::Auto, 9, &error);
    fenx::StreamPtr out = fenx::OpenWriteStream(std::string(argv[1]));
    if (png.empty() || !out) {
      std::fprintf(stderr, "make_objects: %s: cannot be written %s\n", argv[1], error.c_str());
      return 1;
    }
    out->WriteBytes(png);
    out->Close();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_objects: %s\n", e.what());
    return 1;
  }
  return 0;
}
