// Build step: draws fenxview's icon, a level's corner with the letter F on a coin, and writes it as
// the PNG sizes a desktop asks for (nearest-neighbour enlargements, as the viewer zooms), an SVG, and
// a Windows icon file holding the same PNGs.
//   make_icons OUTDIR     writes OUTDIR/fenxview-16.png ... fenxview-256.png, fenxview.svg, fenxview.ico
#include <cstdio>
#include <stdexcept>
#include <string>

#include "export/png_write.h"
#include "pixel_art.h"
#include "planar/palette.h"
#include "platform/stream.h"

namespace fenx::art {
namespace {

// Png divides each size by kSprite in integers, so a size has to be a multiple of 16: 48 gives
// scale 3 and 256 gives 16. A size of 24 would give scale 1 and read beyond the small picture.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

Sprite Icon() {
  return FromMap({
      "..kkkkkkkkkkkk..",
      ".kmmmmmmmmmmmmk.",
      "kmmmmkkkkkkmmmmk",
      "kmmmkyyyyyykmmmk",
      "kmmkyykkkkyykmmk",
      "kmmkyykyyyyyykmk",
      "kmmkyykkkyyyykmk",
      "kmmkyykyyyyyykmk",
      "kmmkyykyyyyykmmk",
      "kmmmknyyyynkmmmk",
      "kmmmmkkkkkkmmmmk",
      "kkkkkkkkkkkkkkkk",
      "krrrlrrrrrrlrrrk",
      "kllllllllllllllk",
      "krrrrrrlrrrrrrlk",
      ".kkkkkkkkkkkkkk.",
  });
}

// False covers two cases: empty bytes, which is how a failed encoding arrives here, and a path
// that could not be opened.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  StreamPtr out = OpenWriteStream(path);
  if (bytes.empty() || !out) return false;
  out->WriteBytes(bytes);
  out->Close();
  return true;
}

std::vector<uint8_t> Png(const Sprite& icon, int size, PngColour colour = PngColour::Auto) {
  PixmapPtr small = CreatePixmap(kSprite, kSprite);
  Blit(*small, icon, 0, 0);
  PixmapPtr big = CreatePixmap(size, size);
  const int scale = size / kSprite;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) big->WritePixel(x, y, small->ReadPixel(x / scale, y / scale));
  }
  return EncodePng(*big, colour, 9);
}

// A Windows .ico: a directory of the images, each stored as a PNG (read so since Windows Vista). The
// images are RGBA PNGs: Windows' icon reader wants 32 bits a pixel.
std::vector<uint8_t> Ico(const Sprite& icon) {
  std::vector<std::vector<uint8_t>> images;
  for (int size : kIconSizes) images.push_back(Png(icon, size, PngColour::Rgba));
  std::vector<uint8_t> out;
  auto put16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto put32 = [&put16](uint32_t v) {
    put16(v & 0xFFFFu);
    put16(v >> 16);
  };
  put16(0);  // reserved
  put16(1);  // an icon, not a cursor
  put16(static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = kIconSizes[i];
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);  // reserved
    put16(1);          // colour planes
    put16(32);         // bits per pixel
    put32(static_cast<uint32_t>(images[i].size()));
    put32(offset);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
  return out;
}

// One rectangle per run of equal pixels in a row.
std::vector<uint8_t> Svg(const Sprite& icon) {
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 16 16\" "
                    "shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < kSprite; ++y) {
    for (int x = 0; x < kSprite;) {
      const int8_t c = icon.at(x, y);
      int end = x + 1;
      while (end < kSprite && icon.at(end, y) == c) ++end;
      // kClear is no palette index, so this test guards the lookup below as well as leaving the
      // icon's corners open. In row 0 the run 0 to 1 is skipped and one rectangle at x 2, width
      // 12, follows.
      if (c != kClear) {
        // The longest line stays under 60 characters, since coordinates and widths have at most
        // two digits.
        char rect[128];
        std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n", x, y,
                      end - x, static_cast<unsigned>(DefaultEgaPalette[c] & 0xFFFFFFu));
        svg += rect;
      }
      x = end;
    }
  }
  svg += "</svg>\n";
  return std::vector<uint8_t>(svg.begin(), svg.end());
}

}  // namespace
}  // namespace fenx::art

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    const fenx::art::Sprite icon = fenx::art::Icon();
    for (int size : fenx::art::kIconSizes) {
      const std::string path = dir + "/fenxview-" + std::to_string(size) + ".png";
      if (!fenx::art::Write(path, fenx::art::Png(icon, size))) {
        std::fprintf(stderr, "make_icons: %s: cannot be written\n", path.c_str());
        return 1;
      }
    }
    if (!fenx::art::Write(dir + "/fenxview.svg", fenx::art::Svg(icon))) {
      std::fprintf(stderr, "make_icons: %s/fenxview.svg: cannot be written\n", dir.c_str());
      return 1;
    }
    if (!fenx::art::Write(dir + "/fenxview.ico", fenx::art::Ico(icon))) {
      std::fprintf(stderr, "make_icons: %s/fenxview.ico: cannot be written\n", dir.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
