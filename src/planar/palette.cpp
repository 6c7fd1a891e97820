// The planar graphics module's state (its initialisation flag and EgaPalette) and the palette
// operations.
#include "planar/palette.h"

#include <algorithm>

namespace fenx {
namespace {

struct TPlanarState {
  bool Initialised = false;
  std::vector<uint32_t> EgaPalette;
};

TPlanarState& State() {
  static TPlanarState state;
  return state;
}

}  // namespace

void InitPlanarGraphics() {
  TPlanarState& state = State();
  if (state.Initialised) return;
  state.Initialised = true;
  // The platform's streams and pixmaps and the run-length streams need no set-up of their own, and
  // the archive records are plain structs: creating the palette is all there is to do.
  state.EgaPalette.assign(DefaultEgaPalette.begin(), DefaultEgaPalette.end());
}

void ResetPalette() {
  InitPlanarGraphics();
  State().EgaPalette.assign(DefaultEgaPalette.begin(), DefaultEgaPalette.end());
}

void SetPalette(const std::vector<uint32_t>& colours) {
  InitPlanarGraphics();
  State().EgaPalette = colours;
}

std::vector<uint32_t> GetPalette() {
  InitPlanarGraphics();
  return State().EgaPalette;
}

// A palette of any length is kept as given, so that GetPalette hands back exactly what SetPalette
// received. The decoders need sixteen colours: entries past the end of a short palette are filled
// in here, from the default table, and nowhere else.
std::array<uint32_t, 16> DecoderPalette() {
  InitPlanarGraphics();
  const std::vector<uint32_t>& palette = State().EgaPalette;
  std::array<uint32_t, 16> colours = DefaultEgaPalette;
  std::copy_n(palette.begin(), std::min<size_t>(palette.size(), colours.size()), colours.begin());
  return colours;
}

}  // namespace fenx
