// The viewer's level state, read and split by the level library.
#include "viewer/level.h"

namespace fenx {

constinit LevelGrid LevelWords{};
constinit LevelGrid BackgroundLayer{};
constinit LevelGrid ObjectLayer{};

void ResetLevelState() {
  LevelWords.fill(0);
  BackgroundLayer.fill(0);
  ObjectLayer.fill(0);
}

bool ReadLevelWords(TStream& stream) { return ReadLevelWords(stream, LevelWords); }

void SplitLevelLayers() { SplitLevelLayers(LevelWords, BackgroundLayer, ObjectLayer); }

}  // namespace fenx
