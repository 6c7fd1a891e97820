// The planar graphics module's sixteen-colour palette (EgaPalette), the fixed CGA colours, and the
// module's run-once initialisation.
//
// Usage:
//   InitPlanarGraphics();                 // once at start-up; every operation here also runs it
//   SetPalette({0xFF000000, 0xFF0000AA}); // later decodes use these colours
//   std::vector<uint32_t> now = GetPalette();
//   ResetPalette();                       // back to DefaultEgaPalette
//
// Colours are 32-bit ARGB values: alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
// The EGA decoders read entries 0 to 15 of the palette at the moment they decode; a pixmap already
// made keeps its colours. SetPalette takes any array: GetPalette returns exactly that array, and a
// palette shorter than 16 entries is completed with the default colours where the decoders look
// (see DecoderPalette). The CGA decoders use CgaPalette, which nothing changes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fenx {

// The standard EGA sixteen colours, all opaque. Index 6 is brown, not the dark yellow its bits give.
inline constexpr std::array<uint32_t, 16> DefaultEgaPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

// The CGA 320 by 200 four-colour palette 1, high intensity: black, light cyan, light magenta, white.
inline constexpr std::array<uint32_t, 4> CgaPalette = {0xFF000000, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};

// Initialises the modules this one builds on, then creates EgaPalette from DefaultEgaPalette. Runs
// once; later calls do nothing. The palette operations and the decoders call it themselves.
void InitPlanarGraphics();

// EgaPalette becomes a new 16-entry copy of DefaultEgaPalette.
void ResetPalette();
// EgaPalette becomes a copy of the whole array, whatever its length; the caller's array stays theirs.
void SetPalette(const std::vector<uint32_t>& colours);
// A copy of every entry of EgaPalette, as many as it holds.
std::vector<uint32_t> GetPalette();

// The sixteen colours the EGA decoders use now: entries 0 to 15 of EgaPalette, with the default
// colour for any index that a short palette does not reach.
std::array<uint32_t, 16> DecoderPalette();

}  // namespace fenx
