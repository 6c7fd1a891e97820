// The import: the map reader, then the rebuild; the .tsx files of a map file found beside it.
#include "tiled/tmx_import.h"

#include "platform/files.h"
#include "platform/path.h"

namespace fenx {

TmxImport ImportTmxDocument(std::string_view bytes, const TsxReader& read_tsx) {
  MapDocument map;
  if (std::string error = ReadTmxMap(bytes, read_tsx, map); !error.empty()) {
    TmxImport out;
    out.error = std::move(error);
    return out;
  }
  return RebuildLevel(map);
}

TmxImport ImportTmxFile(const std::string& path) {
  std::string error;
  const std::optional<std::string> bytes = ReadTmxFileBytes(path, TmxMaxDocumentBytes, error);
  if (!bytes) {
    TmxImport out;
    out.error = error;
    return out;
  }
  // Tiled writes a source relative to the map; an absolute one (a modder's hand) is taken as it is.
  const std::string directory = PathDirectory(path);
  return ImportTmxDocument(*bytes, [&](const std::string& source, size_t max_bytes, std::string& why) {
    return ReadTmxFileBytes(ResolvePath(directory, source), max_bytes, why);
  });
}

}  // namespace fenx
