// The object sheet a tool draws levels with, found and loaded in one way for every command that
// draws one: a sheet the user names, none, or the default objects.png beside the program or
// installed.
#pragma once

#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "platform/canvas.h"
#include "platform/pixmap.h"
#include "viewer/tile_sets.h"

namespace fenx {

// The request for no sheet: objects are then written as numbers, as the viewer does without one.
inline constexpr const char* NoObjectSheet = "none";

// Where the sheet of a request is.
struct ObjectSheetPlace {
  std::string path;             // "" for none
  bool named = false;           // the user named the path: a sheet that does not load there is an error
  std::vector<CaseNote> notes;  // files passed over for the default sheet, of its name in other letter case
};

// The place of a request: "none" is no sheet; "" the default sheet, objects.png in any letter case
// in program_directory or else in the installed data folder beside it (ObjectSheetPath); any other
// text the path itself.
ObjectSheetPlace FindObjectSheet(const std::string& requested, const std::string& program_directory);

// A sheet as loaded from its place.
struct ObjectSheet {
  ImagePtr image;                // null: none asked for, or none loaded
  std::string error;             // a named sheet that gave no image: why, to follow its path in a message
  bool default_missing = false;  // the default sheet gave no image (none there, or none usable)
};

// Why a sheet named by the user gave no image: "not found" when nothing stands at path, else that
// it is no object sheet.
std::string ObjectSheetProblem(const std::string& path);

// The sheet of a place, loaded on this thread with the automatic image flags (LoadObjectSheetImage).
ObjectSheet LoadObjectSheet(const ObjectSheetPlace& place);

// LoadObjectSheet in two steps: the sheet's PNG is decoded (ReadObjectSheetPixels) on a thread of
// its own from the moment the loader is made, so that the decoding overlaps other work (the
// loading of a level); Take() waits for it and then cuts the cells (ObjectSheetImage) on the
// calling thread, as the drawing layer's state is not for other threads. Without a thread to be
// had, Take() decodes. What the decoding throws (out of memory), Take() throws.
class ObjectSheetLoader {
 public:
  explicit ObjectSheetLoader(ObjectSheetPlace place);
  ObjectSheetLoader(const ObjectSheetLoader&) = delete;
  ObjectSheetLoader& operator=(const ObjectSheetLoader&) = delete;
  // Once only.
  ObjectSheet Take();

 private:
  void Decode();

  ObjectSheetPlace place_;
  PixmapPtr pixels_;
  std::exception_ptr failure_;
  std::jthread decoder_;  // joined on the way out, whatever happens
};

}  // namespace fenx
