// The viewer's level state: LevelWords, BackgroundLayer and ObjectLayer, kept from start-up to the
// end of the process, and ReadLevelWords and SplitLevelLayers on them. The format itself (the grid,
// the words, the fill table, the letters) is the level library's (src/level/); its headers come
// with this one.
#pragma once

#include <cstdint>

#include "level/layers.h"
#include "level/letters.h"
#include "level/level_file.h"
#include "level/tile_word.h"
#include "platform/stream.h"

namespace fenx {

// The viewer's level state, kept from start-up to the end of the process.
extern constinit LevelGrid LevelWords;       // the words as stored in the file
extern constinit LevelGrid BackgroundLayer;  // LevelWords, each object cell given its fill value
extern constinit LevelGrid ObjectLayer;      // the object codes; 0 in every other cell

// Sets all three grids back to 0 (start-up, and tests).
void ResetLevelState();

// ReadLevelWords(stream, words) of level/level_file.h into LevelWords.
bool ReadLevelWords(TStream& stream);

// SplitLevelLayers(words, background, objects) of level/layers.h from LevelWords into
// BackgroundLayer and ObjectLayer.
void SplitLevelLayers();

}  // namespace fenx
