// The site writer: a level's data, pages and images, and the index over them.
#include "site/site_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "export/png_write.h"
#include "fenx/version.h"
#include "level/level_file.h"
#include "level/level_report.h"
#include "level/tile_files.h"
#include "level/tile_word.h"
#include "planar/planar_tiles.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/path.h"
#include "platform/software_canvas.h"
#include "platform/stream.h"
#include "site/site_error.h"
#include "site/site_folder.h"
#include "site/site_text.h"
#include "tiled/tmx_export.h"
#include "vdraw/virtual_draw.h"
#include "viewer/level.h"
#include "viewer/thumbnail.h"
#include "viewer/tile_sets.h"
#include "viewer/view_state.h"
#include "viewer/viewer.h"

namespace fenx::site {
namespace {

// The numbers' glyph strip: object number n (0 to 255) as the viewer writes it, in a cell of
// kNumberWidth by TileSize at row n; three digits reach 24 pixels across.
constexpr int32_t kNumberWidth = 32;
constexpr int32_t kNumberCount = 256;

std::string Base64(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  for (size_t i = 0; i < count; i += 3) {
    const uint32_t n = uint32_t{bytes[i]} << 16 | (i + 1 < count ? uint32_t{bytes[i + 1]} << 8 : 0) |
                       (i + 2 < count ? bytes[i + 2] : 0);
    out += kDigits[n >> 18];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < count ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < count ? kDigits[n & 63] : '=';
  }
  return out;
}

// A grid as its file bytes (little-endian words), in base64.
std::string GridBase64(const LevelGrid& grid) {
  const std::vector<uint8_t> bytes = LevelBytesFromWords(grid);
  return Base64(bytes.data(), bytes.size());
}

// A 64-bit hash of bytes, eight at a time (a multiply and a shift each): names files by their
// content, so that equal images are one file, and tells a rerun whether an input changed.
std::string ContentName(const std::vector<uint8_t>& bytes) {
  uint64_t hash = 0xcbf29ce484222325ull ^ bytes.size();
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t chunk = 0;
    for (int k = 0; k < 8; ++k) chunk |= uint64_t{bytes[i + k]} << (8 * k);
    hash = (hash ^ chunk) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  hash = (hash ^ (hash >> 32)) * 0xD6E8FEB86659FD93ull;
  hash ^= hash >> 32;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::vector<uint8_t> Png(const TPixmap& pixmap, const std::string& what) {
  std::string error;
  std::vector<uint8_t> png = EncodePng(pixmap, PngColour::Auto, 6, &error);
  if (png.empty()) throw SiteError(what, "cannot be encoded as PNG: " + error);
  return png;
}

// An image's frames, alpha by the viewer's rule, as a strip one frame wide (frame n at row 16n).
PixmapPtr FrameStrip(const TImage& image) {
  PixmapPtr strip = CreatePixmap(TileSize, int64_t{TileSize} * image.count);
  if (!strip || image.count == 0) return nullptr;
  for (int32_t f = 0; f < image.count; ++f) {
    for (int32_t y = 0; y < TileSize; ++y) {
      for (int32_t x = 0; x < TileSize; ++x) {
        const uint32_t argb = image.pixels->ReadPixel(image.FrameX(f) + x, image.FrameY(f) + y);
        strip->WritePixel(x, f * TileSize + y, (argb & 0x00FFFFFFu) | ((argb >> 24) >= 128 ? 0xFF000000u : 0u));
      }
    }
  }
  return strip;
}

// The object numbers as the viewer's drawing layer writes them (its font and colour, at scale 1),
// on transparent cells. Called after a viewer start-up, so that the drawing state is the viewer's.
PixmapPtr NumberGlyphs() {
  PixmapPtr pixels = CreatePixmap(kNumberWidth, int64_t{TileSize} * kNumberCount);
  if (!pixels) return nullptr;
  UseCanvas(std::make_shared<TSoftwareCanvas>(pixels));
  SetVirtualResolution(kNumberWidth, TileSize * kNumberCount);
  for (int32_t n = 0; n < kNumberCount; ++n) {
    DrawVirtualText(std::to_string(n), 0.0f, static_cast<float>(n * TileSize), kOutlineNone, 0);
  }
  UseCanvas(nullptr);
  return ViewerAlphaCopy(*pixels);
}

constexpr const char* kLetters[] = {"F", "E", "N", "X"};  // the report's order of the letters

std::string ColourText(Rgb c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string FileName(const std::string& path) { return Utf8Path(FileSystemPath(path).filename()); }

// What the index shows of a level.
struct LevelCard {
  std::string file_name;  // as stored, bytes
  std::string stem;
  std::string letters;    // "F E N X", or "F E N, X missing"
  int32_t tiles = 0;
  int32_t objects = 0;
  std::vector<std::string> warnings;
  bool words_only = false;
  std::string key;  // InputKey
  std::shared_ptr<const LevelReport> report;  // null for a level kept from the last run
};

// --- the manifest: what the last run wrote, so that a rerun keeps and removes only its own --------

constexpr const char* kManifestFile = "manifest.txt";
constexpr const char* kManifestHeader = "fenx site manifest 1";
constexpr const char* kNumbersImage = "img/numbers.png";

struct ManifestLevel {
  std::string key;
  std::vector<std::string> files;
};
struct Manifest {
  std::string version;                          // of the fenxtool that wrote it
  std::map<std::string, ManifestLevel> levels;  // by stem
  std::vector<std::string> shared;              // the files of every level's page
};

// "level STEM KEY FILE..." for each level, "shared FILE..." once; a manifest of any other form
// is none (nothing is kept, nothing removed).
Manifest ParseManifest(const std::string& text) {
  Manifest manifest;
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields;
    for (size_t at = start; at < end;) {
      const size_t space = std::min(text.find(' ', at), end);
      if (space > at) fields.push_back(text.substr(at, space - at));
      at = space + 1;
    }
    start = end + 1;
    if (first) {
      if (text.compare(0, end, kManifestHeader) != 0) return {};
      first = false;
    } else if (fields.size() == 2 && fields[0] == "fenxtool") {
      manifest.version = fields[1];
    } else if (fields.size() >= 3 && fields[0] == "level") {
      manifest.levels[fields[1]] = {fields[2], std::vector<std::string>(fields.begin() + 3, fields.end())};
    } else if (!fields.empty() && fields[0] == "shared") {
      manifest.shared.assign(fields.begin() + 1, fields.end());
    } else if (!fields.empty()) {
      return {};
    }
  }
  return manifest;
}

std::string ManifestText(const Manifest& manifest) {
  std::string text = std::string(kManifestHeader) + "\nfenxtool " + manifest.version + "\n";
  for (const auto& [stem, level] : manifest.levels) {
    text += "level " + stem + " " + level.key;
    for (const std::string& file : level.files) text += " " + file;
    text += "\n";
  }
  text += "shared";
  for (const std::string& file : manifest.shared) text += " " + file;
  return text + "\n";
}

class SiteBuilder {
 public:
  explicit SiteBuilder(const SiteInput& input) : input_(input), folder_(input.output) {}

  // Writes an image under img/ once per run; its path from a level page.
  std::string Image(const std::string& kind, const TPixmap& pixels) {
    std::vector<uint8_t> png = Png(pixels, kind);
    const std::string name = "img/" + kind + "-" + ContentName(png) + ".png";
    if (written_.insert(name).second) folder_.Write(name, png);
    if (level_images_ && std::find(level_images_->begin(), level_images_->end(), name) == level_images_->end()) {
      level_images_->push_back(name);
    }
    return "../" + name;
  }

  // The bytes of an input file, read once a run (levels of a folder share their tile files).
  const std::optional<std::vector<uint8_t>>& InputBytes(const std::string& path) {
    auto [entry, fresh] = inputs_.try_emplace(path);
    if (fresh) {
      const StreamPtr in = OpenReadStream(StreamSource(path));
      if (in && GetFileType(path) == FileType::File) {
        try {
          entry->second = in->ReadBytes(in->Size());
        } catch (const TStreamError&) {
        }
      }
    }
    return entry->second;
  }

  // The tile files' headers of a level, looked up once for all levels of a folder that share them.
  const std::array<TileFileHeader, TileSetCount>& TileHeaders(const std::string& path) {
    const std::string key = JoinPath(PathDirectory(path), "." + PathExtension(path));
    auto [entry, fresh] = headers_.try_emplace(key);
    if (fresh) entry->second = ReadTileFileHeaders(path);
    return entry->second;
  }

  // What a level's files are made of: its bytes, its tile files', the sheet's, the program's
  // version and the thumbnail's size. Equal keys make the same files.
  std::string InputKey(const std::string& path, const std::vector<uint8_t>& level) {
    std::string key = FENX_VERSION;
    key += " " + std::to_string(input_.thumbnail_size) + " " + BytesHash(&level);
    for (const TileFileHeader& file : TileHeaders(path)) key += " " + FileHash(file.present ? file.path : "");
    return ContentName(std::vector<uint8_t>(key.begin(), key.end())) + FileHash(input_.object_sheet);
  }

  // The hash of a file's bytes ("none" for no file), once a run for each path.
  const std::string& FileHash(const std::string& path) {
    auto [entry, fresh] = hashes_.try_emplace(path);
    if (fresh) {
      const std::optional<std::vector<uint8_t>>* bytes = path.empty() ? nullptr : &InputBytes(path);
      entry->second = bytes && *bytes ? BytesHash(&**bytes) : "none";
    }
    return entry->second;
  }
  static std::string BytesHash(const std::vector<uint8_t>* bytes) {
    return std::to_string(bytes->size()) + ":" + ContentName(*bytes);
  }

  // The facts of a level's card: counts, letters, what is wrong with its tile files.
  void FillCard(const std::string& path, const LevelGrid& words, LevelCard& card) {
    card.report = std::make_shared<LevelReport>(MakeLevelReport(words, TileHeaders(path)));
    const LevelReport& report = *card.report;
    for (const int32_t n : report.tile_words) card.tiles += n;
    for (const int32_t n : report.object_counts) card.objects += n;
    std::string present, missing;
    for (int i = 0; i < 4; ++i) {
      std::string& list = report.letters[i].empty() ? missing : present;
      list += (list.empty() ? "" : " ") + std::string(kLetters[i]);
    }
    card.letters = missing.empty() ? present : (present.empty() ? "no letters" : present + "; missing " + missing);
    for (const TileFileHeader& file : report.tile_files) {
      if (!file.present) {
        card.warnings.push_back(file.file_name + " is missing: the viewer does not start, tiles are not drawn");
        continue;
      }
      const int64_t needed = PlanarTileFileSize(file.count, file.width, file.height);
      if (file.file_size < needed) {
        card.warnings.push_back(file.file_name + ": " + std::to_string(file.file_size) + " of " +
                                std::to_string(needed) + " bytes present; the rest drawn as zeros");
      }
    }
    // The viewer does not start without every tile file: the thumbnail is then of the words.
    card.words_only = std::any_of(report.tile_files.begin(), report.tile_files.end(),
                                  [](const TileFileHeader& file) { return !file.present; });
  }
  // The same for a level kept from the last run, when the index is written again.
  // Its bytes are read again (a run keeps no level's bytes past its turn); a level that changed
  // since its turn keeps its files, and the next run writes them.
  void FillCard(const std::string& path, LevelCard& card) {
    const std::optional<std::vector<uint8_t>>& bytes = InputBytes(path);
    if (bytes && bytes->size() == static_cast<size_t>(LevelFileSize)) {
      FillCard(path, LevelWordsFromBytes(*bytes), card);
    } else {
      card.report = std::make_shared<LevelReport>();
      card.warnings.push_back("it changed while the site was written: run fenxtool site again");
    }
    ForgetInput(path);
  }
  // A level's bytes are dropped after its turn, so that a run's memory does not grow with the levels.
  void ForgetInput(const std::string& path) { inputs_.erase(path); }

  // Writes a level's files, or keeps them when the manifest of the last run made them of the same
  // inputs and they are all there; the files it has, for the manifest. True when they were kept.
  bool WriteLevel(const std::string& path, const std::string& stem, LevelCard& card, std::vector<std::string>& files,
                  const ManifestLevel* last) {
    const std::optional<std::vector<uint8_t>>& bytes = InputBytes(path);
    if (!bytes) throw SiteError(path, GetFileType(path) == FileType::Directory ? "is a folder" : "cannot be opened");
    if (bytes->size() != static_cast<size_t>(LevelFileSize)) {
      throw SiteError(path, "is no level: " + std::to_string(bytes->size()) + " bytes, not " +
                                std::to_string(LevelFileSize));
    }
    card.file_name = FileName(path);
    card.stem = stem;
    card.key = InputKey(path, *bytes);
    if (last && last->key == card.key &&
        std::all_of(last->files.begin(), last->files.end(), [this](const std::string& f) { return folder_.HasFile(f); })) {
      files = last->files;
      return true;  // its card is made only when the index is written again (FillCard)
    }
    const LevelGrid words = LevelWordsFromBytes(*bytes);
    FillCard(path, words, card);
    const LevelReport& report = *card.report;
    const std::string extension = PathExtension(path);
    files = {"levels/" + stem + ".html", "levels/" + stem + ".js", "levels/" + stem + ".png"};
    level_images_ = &files;

    // The thumbnail, then the viewer's own start-up for the images the page draws with.
    const std::function<ImagePtr()> sheet = [this] {
      return input_.object_sheet.empty() ? ImagePtr() : LoadObjectSheetImage(input_.object_sheet);
    };
    const Thumbnail thumbnail = RenderThumbnail(words, path, input_.thumbnail_size, sheet);
    if (!thumbnail.picture) throw SiteError(path, "no memory for its thumbnail");
    folder_.Write("levels/" + stem + ".png", Png(*thumbnail.picture, stem + ".png"));

    ViewerStart start;
    start.words = words;
    start.level_path = path;
    start.canvas = CreateSoftwareCanvas(ScreenWidth, ScreenHeight);
    start.object_sheet = sheet;
    const bool tiles_loaded = StartViewer(start).empty();
    const ViewerState& view = Viewer();
    std::string tiles = "[", frames = "[";
    for (int32_t slot = 0; slot < TileSetCount; ++slot) {
      const ImagePtr& image = tiles_loaded ? view.TileSets[slot] : nullptr;
      PixmapPtr strip = image ? FrameStrip(*image) : nullptr;
      tiles += (slot ? "," : "") + (strip ? JsString(Image("tiles", *strip)) : std::string("null"));
      frames += (slot ? "," : "") + std::to_string(strip ? image->count : 0);
    }
    tiles += "]", frames += "]";
    PixmapPtr sheet_strip = view.ObjectSheet ? FrameStrip(*view.ObjectSheet) : nullptr;

    // Every distinct word's reading, once.
    std::map<uint16_t, std::string> readings;
    for (const uint16_t word : words) readings.emplace(word, "");
    std::string reading_table = "{";
    for (auto& [word, text] : readings) {
      reading_table += (reading_table.size() > 1 ? "," : "") + std::string("\"") + std::to_string(word) +
                       "\":" + JsString(WordText(word));
    }
    reading_table += "}";

    std::string warnings = "[";
    for (const std::string& w : card.warnings) warnings += (warnings.size() > 1 ? "," : "") + JsString(w);
    warnings += "]";

    // The letters' cells, F E N X in cell order each.
    std::string letters = "[";
    for (int i = 0; i < 4; ++i) {
      for (const CellPosition& at : report.letters[i]) {
        letters += (letters.size() > 1 ? "," : "") + std::string("[") + std::to_string(at.column) + "," +
                   std::to_string(at.row) + ",\"" + kLetters[i] + "\"]";
      }
    }
    letters += "]";

    const std::string data =
        "// The level's data for viewer.js, written by fenxtool site.\n"
        "window.fenxLevel = {\n"
        "  \"name\": " + JsString(card.file_name) + ",\n"
        "  \"clear\": \"" + ColourText(ClearColor()) + "\",\n"
        "  \"words\": \"" + GridBase64(words) + "\",\n"
        "  \"background\": \"" + GridBase64(BackgroundLayer) + "\",\n"
        "  \"tiles\": " + tiles + ",\n"
        "  \"frames\": " + frames + ",\n"
        "  \"sheet\": " + (sheet_strip ? JsString(Image("sheet", *sheet_strip)) : std::string("null")) + ",\n"
        "  \"sheetFrames\": " + std::to_string(sheet_strip ? view.ObjectSheet->count : 0) + ",\n"
        "  \"numbers\": \"../img/numbers.png\",\n"
        "  \"warnings\": " + warnings + ",\n"
        "  \"letters\": " + letters + ",\n"
        "  \"letterCheck\": " + JsString(std::string(report.letter_check.message)) + ",\n"
        "  \"readings\": " + reading_table + "\n"
        "};\n";
    ResetViewerModules();
    level_images_ = nullptr;
    folder_.Write("levels/" + stem + ".js", data);
    std::vector<std::string> images(files.begin() + 3, files.end());
    images.push_back(kNumbersImage);
    folder_.Write("levels/" + stem + ".html", LevelPage(card, images));
    return false;
  }

  // The numbers' glyphs, drawn after a viewer start-up of their own (no level, no tile files).
  void WriteNumberGlyphs() {
    ViewerStart start;
    start.level_path = "";
    start.canvas = CreateSoftwareCanvas(ScreenWidth, ScreenHeight);
    start.object_sheet = [] { return ImagePtr(); };
    StartViewer(start);  // stops at the first tile file, with the drawing state made
    PixmapPtr glyphs = NumberGlyphs();
    ResetViewerModules();
    if (!glyphs) throw SiteError("img/numbers.png", "no memory for the numbers' glyphs");
    folder_.Write(kNumbersImage, Png(*glyphs, kNumbersImage));
  }

  std::string LevelPage(const LevelCard& card, const std::vector<std::string>& images) const {
    // The images load while the scripts do.
    std::string preload;
    for (const std::string& image : images) {
      preload += "<link rel=\"preload\" as=\"image\" href=\"../" + HtmlEscape(image) + "\">\n";
    }
    const std::string name = HtmlEscape(DisplayText(card.file_name));
    std::string warnings;
    for (const std::string& w : card.warnings) warnings += "<li>" + HtmlEscape(DisplayText(w)) + "</li>";
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>" + name + " · fenx</title>\n"
           "<link rel=\"icon\" href=\"data:,\">\n<link rel=\"stylesheet\" href=\"../site.css\">\n" + preload + "</head>\n"
           "<body class=\"level-page\">\n"
           "<header>\n<a class=\"back\" href=\"../index.html\">All levels</a>\n"
           "<h1 id=\"level-name\">" + name + "</h1>\n"
           "<span class=\"facts\">" + HtmlEscape(card.letters) + " · " + std::to_string(card.tiles) + " tiles, " +
           std::to_string(card.objects) + " objects</span>\n"
           "<nav id=\"tools\">\n"
           "<span class=\"zoom\"><button id=\"zoom-out\" title=\"Zoom out (-)\">−</button>"
           "<button data-zoom=\"1\">1</button><button data-zoom=\"2\">2</button>"
           "<button data-zoom=\"3\">3</button><button data-zoom=\"4\">4</button>"
           "<button data-zoom=\"fit\" title=\"Fit the map into the window (F)\">Fit</button>"
           "<button id=\"zoom-in\" title=\"Zoom in (+)\">+</button></span>\n"
           "<label><input type=\"checkbox\" id=\"layer-background\" checked> Background</label>\n"
           "<label>Objects <select id=\"layer-objects\"><option value=\"sprites\">sprites</option>"
           "<option value=\"numbers\">numbers (Tab)</option><option value=\"none\">none</option></select></label>\n"
           "<label><input type=\"checkbox\" id=\"layer-grid\"> Grid (G)</label>\n"
           "<label><input type=\"checkbox\" id=\"layer-letters\"> Letters (L)</label>\n"
           "<label><input type=\"checkbox\" id=\"layer-frame\"> Viewer frame (V)</label>\n"
           "</nav>\n</header>\n" +
           (warnings.empty() ? std::string() : "<ul id=\"warnings\">" + warnings + "</ul>\n") +
           "<main id=\"viewport\" tabindex=\"0\"><canvas id=\"map\"></canvas></main>\n"
           "<footer><output id=\"hover\">Point at a cell to read it.</output> <output id=\"letter-check\"></output></footer>\n"
           "<script src=\"" + UrlEscape(card.stem) + ".js\"></script>\n"
           "<script src=\"../viewer.js\"></script>\n</body>\n</html>\n";
  }

  std::string IndexPage(const std::vector<LevelCard>& cards) const {
    std::string items;
    for (const LevelCard& card : cards) {
      const std::string name = HtmlEscape(DisplayText(card.file_name));
      const std::string page = "levels/" + UrlEscape(card.stem);
      std::string warnings;
      if (card.words_only) warnings += "<li>thumbnail drawn from the words alone</li>";
      for (const std::string& w : card.warnings) warnings += "<li>" + HtmlEscape(DisplayText(w)) + "</li>";
      items += "<li class=\"card\">\n<a href=\"" + page + ".html\"><img src=\"" + page +
               ".png\" alt=\"\"><span class=\"name\">" + name + "</span></a>\n"
               "<span class=\"letters\">" + HtmlEscape(card.letters) + "</span>\n"
               "<span class=\"counts\">" + std::to_string(card.tiles) + " tiles, " + std::to_string(card.objects) +
               " objects</span>\n" + (warnings.empty() ? "" : "<ul class=\"warnings\">" + warnings + "</ul>\n") +
               "</li>\n";
    }
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Levels · fenx</title>\n<link rel=\"icon\" href=\"data:,\">\n<link rel=\"stylesheet\" href=\"site.css\">\n</head>\n"
           "<body class=\"index-page\">\n<header>\n<h1>Levels</h1>\n"
           "<input type=\"search\" id=\"filter\" placeholder=\"Filter by name\" aria-label=\"Filter by name\">\n"
           "<span id=\"shown\"></span>\n</header>\n<ul id=\"cards\">\n" + items +
           "</ul>\n<footer>Made by fenxtool " + std::string(FENX_VERSION) +
           ". <a href=\"NOTICE.txt\">What this site copies, and its licences</a>.</footer>\n"
           "<script src=\"index.js\"></script>\n</body>\n</html>\n";
  }

  SiteFolder& Folder() { return folder_; }

 private:
  const SiteInput& input_;
  SiteFolder folder_;
  std::set<std::string> written_;
  std::map<std::string, std::optional<std::vector<uint8_t>>> inputs_;
  std::map<std::string, std::array<TileFileHeader, TileSetCount>> headers_;
  std::map<std::string, std::string> hashes_;
  std::vector<std::string>* level_images_ = nullptr;  // the files of the level being written
};

}  // namespace

SiteResult WriteSite(const SiteInput& input, const std::function<void(const SiteLevelDone&)>& progress) {
  SiteBuilder builder(input);
  SiteFolder& folder = builder.Folder();
  SiteResult result;
  const std::optional<std::vector<uint8_t>> last_text = folder.Read(kManifestFile);
  const Manifest last = last_text ? ParseManifest(std::string(last_text->begin(), last_text->end())) : Manifest{};
  Manifest now;
  now.version = FENX_VERSION;

  // Name order (bytes), and stems unique without regard to case.
  std::vector<std::string> levels = input.levels;
  std::stable_sort(levels.begin(), levels.end(),
                   [](const std::string& a, const std::string& b) { return FileName(a) < FileName(b); });
  std::set<std::string> stems;
  std::vector<LevelCard> cards;
  std::vector<std::string> card_paths;
  bool all_kept = true;
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string base = WebFileStem(FileName(levels[i]));
    std::string stem = base;
    for (int n = 2; !stems.insert(LowerAscii(stem)).second; ++n) stem = base + "_" + std::to_string(n);
    LevelCard card;
    SiteLevelDone done{i + 1, levels.size(), levels[i], "", false};
    try {
      std::vector<std::string> files;
      const auto found = last.levels.find(stem);
      done.kept = builder.WriteLevel(levels[i], stem, card, files, found == last.levels.end() ? nullptr : &found->second);
      builder.ForgetInput(levels[i]);
      now.levels[stem] = {card.key, files};
      cards.push_back(std::move(card));
      card_paths.push_back(levels[i]);
      ++result.levels_written;
      if (done.kept) ++result.levels_kept;
      all_kept &= done.kept;
    } catch (const SiteError& error) {
      ResetViewerModules();
      builder.ForgetInput(levels[i]);
      done.failure = error.what();
      result.failures.push_back(done.failure);
    } catch (const TStreamError& error) {
      ResetViewerModules();
      done.failure = levels[i] + ": " + error.what();
      result.failures.push_back(done.failure);
    }
    if (progress) progress(done);
  }

  // The pages' shared files; those that depend on the program alone are kept from a run of the
  // same version, and the index when the same levels were all kept.
  const bool same_program = last.version == now.version;
  if (!same_program || !folder.HasFile(kNumbersImage)) builder.WriteNumberGlyphs();
  now.shared = {kNumbersImage, "index.html"};
  for (size_t i = 0; i < kSiteAssetCount; ++i) {
    folder.Write(kSiteAssets[i].name, kSiteAssets[i].text);
    now.shared.push_back(kSiteAssets[i].name);
  }
  const bool same_levels = now.levels.size() == last.levels.size() &&
                           std::equal(now.levels.begin(), now.levels.end(), last.levels.begin(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
  if (!(same_program && all_kept && same_levels && folder.HasFile("index.html"))) {
    for (size_t i = 0; i < cards.size(); ++i) {
      if (!cards[i].report) builder.FillCard(card_paths[i], cards[i]);
    }
    folder.Write("index.html", builder.IndexPage(cards));
  }
  folder.Write(kManifestFile, ManifestText(now));

  // The files of the last run that this one has not: those of levels that are gone.
  std::set<std::string> kept(now.shared.begin(), now.shared.end());
  for (const auto& [stem, level] : now.levels) kept.insert(level.files.begin(), level.files.end());
  std::set<std::string> stale(last.shared.begin(), last.shared.end());
  for (const auto& [stem, level] : last.levels) stale.insert(level.files.begin(), level.files.end());
  for (const std::string& file : stale) {
    if (!kept.count(file) && !folder.Remove(file)) result.failures.push_back(JoinPath(input.output, file) + ": cannot be removed");
  }
  return result;
}

}  // namespace fenx::site
