// What the viewer tests share: the colours of their tile files (made by test_support.h), object
// sheets, and a fixture that runs RunViewer in-process on the scripted backend inside a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/png_write.h"
#include "keyrepeat/key_repeat.h"
#include "planar/palette.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "scripted_system.h"
#include "platform/system.h"
#include "test_support.h"
#include "vdraw/virtual_draw.h"
#include "viewer/level.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx::test {

inline uint32_t EgaColour(uint8_t index) { return DefaultEgaPalette[index & 15]; }

// The object sheet: 16 cells across, 6 down. Cell n is opaque in its left half, in ObjectColour(n),
// and transparent in its right half, so what lies under a sprite shows there.
inline uint32_t ObjectColour(int n) {
  return 0xFF000000u | (static_cast<uint32_t>(40 + n) << 16) | (static_cast<uint32_t>(200 - n) << 8) | 0x33u;
}

inline PixmapPtr ObjectSheetPixmap(int cells = ObjectSheetFrames) {
  const int rows = (cells + 15) / 16;
  PixmapPtr sheet = CreatePixmap(256, rows * 16);
  for (int n = 0; n < cells; ++n)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        sheet->WritePixel((n % 16) * 16 + x, (n / 16) * 16 + y, x < 8 ? ObjectColour(n) : 0x00FFFFFFu);
  return sheet;
}

inline constexpr int CellIndex(int row, int column) { return row * LevelColumns + column; }

inline constexpr uint32_t ClearArgb = 0xFF800080u;  // the viewer's clear colour, opaque

// Puts every module the viewer touches back to its start-up state: the viewer's own, and the
// system backend and the input layer, which a program sets up.
inline void ResetViewerAndSystem() {
  SetSystemBackend(nullptr);
  ResetInput();
  ResetViewerModules();
}

// Runs RunViewer on the scripted backend, with a fresh folder as the current directory (the
// program's own directory, where objects.png lies) that holds the level and its tile files.
class ViewerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetViewerAndSystem();
    saved_directory_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // Started from its own directory, unless a test starts it elsewhere (StartIn).
    ASSERT_TRUE(EnterProgramDirectory(dir.path().string()));
    sys = std::make_shared<TScriptedSystem>();
    // A guard against a loop that never ends: any run is over after a minute of fake time.
    sys->CloseWhenPast(60000);
    SetSystemBackend(sys);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_directory_);
    ResetViewerAndSystem();
  }

  // Writes the level and the eight tile files (BACK0.ext .. SOLID3.ext) into folder (relative to
  // the temporary folder).
  void WriteLevelSet(const LevelGrid& words, const std::string& level_name = "LEVEL.FT1",
                     const std::string& extension = "FT1", const std::string& folder = "") {
    const std::filesystem::path base = folder.empty() ? dir.path() : dir.path() / folder;
    test::WriteLevelSet(base, level_name, words, [](int slot) { return SlotTileFile(slot); }, extension);
  }
  void WriteTileFile(int slot, const std::string& extension, const std::string& folder = "",
                     int tiles = 2) {
    const std::filesystem::path base = folder.empty() ? dir.path() : dir.path() / folder;
    WriteFileBytes(base / TileFileName(slot, extension), SlotTileFile(slot, tiles));
  }
  // A new run on a fresh scripted backend whose window is closed at close_at ms.
  void StartAgain(uint64_t close_at = 100) {
    ResetViewerAndSystem();
    sys = std::make_shared<TScriptedSystem>();
    sys->CloseAt(close_at);
    SetSystemBackend(sys);
  }
  void WriteObjectSheet() { WriteFileBytes(dir / ObjectSheetFile, EncodePng(*ObjectSheetPixmap())); }

  // As if the program had been started from `folder` (relative to the temporary folder, made when
  // missing): its own directory, the current one, stays the temporary folder.
  void StartIn(const std::string& folder) {
    std::filesystem::create_directories(dir.path() / folder);
    std::filesystem::current_path(dir.path() / folder);
    ASSERT_TRUE(EnterProgramDirectory(dir.path().string()));
  }

  void Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = {"fenxview"};
    args.insert(args.end(), arguments.begin(), arguments.end());
    RunViewer(args);
  }

  uint32_t FramePixel(size_t frame, int x, int y) const { return sys->Frames().at(frame).pixels->ReadPixel(x, y); }

  TempDir dir;
  std::shared_ptr<TScriptedSystem> sys;

 private:
  std::filesystem::path saved_directory_;
};

}  // namespace fenx::test
