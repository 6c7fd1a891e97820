// Finding and loading the object sheet of a tool's command.
#include "render/object_sheet.h"

#include <system_error>
#include <utility>

#include "platform/files.h"

namespace fenx {
namespace {

// What a place's image, or the lack of one, makes of the sheet.
ObjectSheet Checked(ImagePtr image, const ObjectSheetPlace& place) {
  ObjectSheet sheet;
  if (!image && place.named) sheet.error = ObjectSheetProblem(place.path);
  if (!image && !place.named) sheet.default_missing = true;
  sheet.image = std::move(image);
  return sheet;
}

}  // namespace

ObjectSheetPlace FindObjectSheet(const std::string& requested, const std::string& program_directory) {
  ObjectSheetPlace place;
  if (requested == NoObjectSheet) return place;
  if (!requested.empty()) {
    place.path = requested;
    place.named = true;
    return place;
  }
  place.path = ObjectSheetPath(program_directory, &place.notes);
  return place;
}

std::string ObjectSheetProblem(const std::string& path) {
  if (GetFileType(path) == FileType::None) return "not found";
  return "is no object sheet (a PNG of at least 96 cells of 16 by 16 pixels)";
}

ObjectSheet LoadObjectSheet(const ObjectSheetPlace& place) {
  if (place.path.empty()) return ObjectSheet{};
  return Checked(LoadObjectSheetImage(place.path), place);
}

ObjectSheetLoader::ObjectSheetLoader(ObjectSheetPlace place) : place_(std::move(place)) {
  if (place_.path.empty()) return;
  try {
    decoder_ = std::jthread([this] { Decode(); });
  } catch (const std::system_error&) {
    // No thread to be had: Take() decodes.
  }
}

ObjectSheet ObjectSheetLoader::Take() {
  if (place_.path.empty()) return ObjectSheet{};
  if (decoder_.joinable()) {
    decoder_.join();
  } else {
    Decode();
  }
  if (failure_) std::rethrow_exception(failure_);
  return Checked(ObjectSheetImage(std::move(pixels_)), place_);
}

void ObjectSheetLoader::Decode() {
  try {
    pixels_ = ReadObjectSheetPixels(place_.path);
  } catch (...) {
    failure_ = std::current_exception();  // thrown where the sheet is taken, as LoadObjectSheet would
  }
}

}  // namespace fenx
