// The render benchmark's floor: libpng alone, on one thread at its default settings, writing a
// picture in the very form fenxtool render wrote it (the same colour type, bit depth, palette and
// transparency), read back from that PNG as stored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fenx::bench {

struct StoredPng {
  uint32_t width = 0, height = 0;
  int bit_depth = 0, colour_type = 0;
  std::vector<uint8_t> palette;  // PLTE: red, green, blue per entry
  std::vector<uint8_t> alphas;   // tRNS of a palette PNG
  std::vector<std::vector<uint8_t>> rows;  // as stored: packed indices, or RGBA
};

// False when the file is not a PNG that libpng reads.
bool ReadStoredPng(const std::string& path, StoredPng* png);

// The PNG libpng writes for the picture (default compression level and filters); empty on failure.
std::vector<uint8_t> WriteWithLibpng(const StoredPng& png);

}  // namespace fenx::bench
