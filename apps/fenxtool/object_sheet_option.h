// fenxtool's --objects on the one loader of the object sheet (render/object_sheet.h): a path, none,
// or (not given) objects.png beside fenxtool or installed. The files passed over for the default
// are warned about; a sheet named that does not load is an error; a default that is missing is a
// warning that says what the command does without it.
#pragma once

#include <string>

#include "platform/files.h"
#include "render/object_sheet.h"
#include "tool.h"

namespace fenx::tool {

// What a command that draws objects as the viewer does says when the default sheet is missing.
inline constexpr const char* kWithoutSheetObjectsAreNumbers = "objects are written as numbers, as the viewer does";

// The place of --objects' value ("" when it was not given), warning (when `warn`) about the files
// passed over for the default sheet.
inline ObjectSheetPlace ObjectSheetOption(const std::string& requested, bool warn = true) {
  ObjectSheetPlace place = FindObjectSheet(requested, ExecutableDirectory());
  if (warn) {
    for (const CaseNote& note : place.notes) Warn(note.path, note.text);
  }
  return place;
}

// The image of a sheet loaded from place: a ToolError when a named sheet gave none; for a missing
// default, the warning "no object sheet there; " and what the command does without (`without`).
inline ImagePtr CheckedObjectSheet(const ObjectSheet& sheet, const ObjectSheetPlace& place, const std::string& without) {
  if (!sheet.error.empty()) throw ToolError(place.path, sheet.error);
  if (sheet.default_missing) Warn(place.path, "no object sheet there; " + without);
  return sheet.image;
}

}  // namespace fenx::tool
