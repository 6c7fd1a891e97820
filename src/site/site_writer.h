// fenxtool site: a static web site of levels, opened from disk or from any static host, that
// needs no server and fetches nothing from elsewhere.
//
//   SITE/index.html          one card per level in name order: thumbnail, name, letters, counts
//   SITE/levels/STEM.html    the level's page with the map viewer (viewer.js)
//   SITE/levels/STEM.js      the level's data: words, background layer, readings, its images
//   SITE/levels/STEM.png     the card's thumbnail (RenderThumbnail)
//   SITE/img/*.png           the tile sets, the object sheet and the numbers' glyphs, each frame
//                            16 by 16 in a strip one frame wide, named by their content
//   SITE/viewer.js, index.js, site.css, NOTICE.txt
//   SITE/manifest.txt        what this run wrote: each level's files and the key of its inputs
// STEM is the level's file name with every byte but ASCII letters and digits made "_"
// (WebFileStem), made unique without regard to case by "_2", "_3"...; names shown on the pages
// are escaped where they are written (site_text.h). Images go through the viewer's alpha rule
// when written (alpha 0 or 255), so that a browser's canvas, which blends, draws the viewer's
// pixels; a user's object sheet is re-encoded, never copied.
//
// A rerun over the same folder keeps a level's files when its inputs (its bytes, its tile files,
// the object sheet, fenxtool's version, the thumbnail size) are those the manifest names and
// every file is there; any other file is written only when its bytes change. The files of levels
// that are gone, as the last manifest lists them, are removed; no other file is touched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fenx::site {

struct SiteInput {
  std::vector<std::string> levels;  // level files, in any order (the index sorts them by name)
  std::string output;               // the site's folder, made when missing
  std::string object_sheet;         // the sheet's path; "" for none (objects written as numbers)
  int32_t thumbnail_size = 256;
};

struct SiteLevelDone {
  size_t done = 0, total = 0;
  std::string level;
  std::string failure;  // "" when its pages were written
  bool kept = false;    // its files were kept from the last run: nothing of it changed
};

struct SiteResult {
  size_t levels_written = 0;  // levels with pages, kept ones included
  size_t levels_kept = 0;
  std::vector<std::string> failures;  // one line each, naming the level
};

// Writes the site; `progress` (when given) hears of each level as it is done. A level that cannot
// be read is reported and left out, the others go on. A SiteError when the folder cannot be made
// or a file of the site cannot be written.
SiteResult WriteSite(const SiteInput& input, const std::function<void(const SiteLevelDone&)>& progress = {});

// The site's web files, kept in the program (site_assets.cpp, generated from src/site/web/).
struct SiteAsset {
  const char* name;
  const char* text;
};
extern const SiteAsset kSiteAssets[];
extern const size_t kSiteAssetCount;

}  // namespace fenx::site
