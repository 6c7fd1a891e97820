// PNG writing with zlib alone: the container (signature, IHDR, PLTE, tRNS, IDAT, IEND) is written
// here, and the image data is deflated in bands of rows on several threads, pigz-style.
//
// The pipeline, for a picture of W by H:
//  1. Palette (PngColour::Auto): the pixmap is scanned in bands for its distinct RGBA values, each
//     band keeping them in the order they first appear; merged in band order, that is the order of
//     first appearance in the whole picture. More than 256 falls back to RGBA. The palette takes
//     the smallest bit depth of 1, 2, 4 or 8 that holds it.
//  2. Filtering: a palette row equal to the row above is written with the Up filter (all zeros,
//     which deflate squeezes best), any other palette row unfiltered; an RGBA row takes the filter
//     with the smallest sum of absolute byte values, as libpng chooses.
//  3. Deflate: the filtered rows are cut into bands of about kBandBytes. Each band is deflated on
//     its own (raw deflate, its dictionary primed with the 32 KiB of filtered data before it, so
//     that no match is lost at a band's start) and ends with a sync flush, except the last, which
//     ends the stream. Their concatenation, behind a zlib header and before the Adler-32 of all
//     the data (combined from the bands'), is one zlib stream.
// The band layout depends on the picture alone, never on the thread count: the same pixmap always
// gives the same bytes. Memory: the filtered rows of the bands being worked on and the compressed
// output; no second copy of the picture.
// A picture drawn on request (PngRows) goes through the same steps: each worker has it draw a few
// rows at a time into a buffer of its own, which stays in the core's cache, and reads them from
// there as it would read a pixmap's; the bytes are those of a pixmap of the same pixels. When a
// palette is looked for, its rows are drawn twice: for the colour scan and for the filter.
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "export/png_write.h"

#include "export/parallel.h"

namespace fenx {
namespace {

constexpr size_t kBandBytes = 256 * 1024;     // filtered bytes deflated in one task
constexpr size_t kWindowBytes = 32 * 1024;    // deflate's window, primed from the rows before a band
constexpr int64_t kScanBandPixels = 1 << 18;  // pixels scanned for colours in one task
// Each worker gets at least this many tasks: a thread's start-up (its first touch of its buffers
// and of zlib's) costs about what a task does, and a busy machine has no core to spare for it.
constexpr int32_t kTasksPerWorker = 2;
constexpr size_t kMaxIdatBytes = 1 << 20;     // IDAT chunk size (any split is valid)
constexpr int64_t kDrawnRowPixels = 1 << 14;  // pixels of a picture drawn on request at a time
constexpr size_t kKeptScratchBytes = 4 << 20;  // larger worker buffers are freed after use
constexpr int kMaxPaletteColours = 256;

constexpr uint8_t kFilterNone = 0;
constexpr uint8_t kFilterSub = 1;
constexpr uint8_t kFilterUp = 2;
constexpr uint8_t kFilterAverage = 3;
constexpr uint8_t kFilterPaeth = 4;

inline uint32_t LoadPixel(const uint8_t* p) {
  uint32_t key;
  std::memcpy(&key, p, 4);
  return key;
}

// The workers for a job of `tasks` tasks: as asked (0: one per core), but no more than gives each
// kTasksPerWorker tasks.
int32_t WorkersFor(int32_t tasks, int32_t asked) {
  const int32_t workers = asked > 0 ? asked : DefaultWorkerCount();
  return std::clamp((tasks + kTasksPerWorker - 1) / kTasksPerWorker, 1, workers);
}

// Bytes left unset when a buffer grows: every byte is written before it is read.
using ScratchBytes = std::vector<uint8_t, DefaultInitAllocator<uint8_t>>;

// The picture being written: a pixmap's rows, read in place, or rows drawn on request.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  size_t pitch = 0;                 // width * 4
  const uint8_t* pixels = nullptr;  // a pixmap's rows; null when drawn
  const PngRows* drawn = nullptr;
};

// Rows one after another, in place, or drawn a few at a time into the worker's buffer. Row(y)
// also keeps row y - 1 at hand when with_above is set. Rows are asked for in increasing order, all
// below `end`: a band's reader never draws the next band's rows.
class RowReader {
 public:
  RowReader(const Picture& source, int32_t end, ScratchBytes& buffer, bool with_above)
      : source_(source), buffer_(buffer), with_above_(with_above), limit_(end) {
    if (!source.pixels) {
      chunk_rows_ = static_cast<int32_t>(std::clamp<int64_t>(kDrawnRowPixels / source.width, 1, source.height));
      buffer_.resize((static_cast<size_t>(chunk_rows_) + 1) * source.pitch);
    }
  }

  const uint8_t* Row(int32_t y) {
    if (source_.pixels) return source_.pixels + static_cast<size_t>(y) * source_.pitch;
    const int32_t needed = with_above_ && y > 0 ? y - 1 : y;
    if (needed < first_ || y >= end_) Draw(needed, std::min(limit_, y + chunk_rows_));
    return At(y);
  }
  // Row y - 1, after Row(y) with with_above set; null for row 0.
  const uint8_t* Above(int32_t y) {
    if (y == 0) return nullptr;
    return source_.pixels ? source_.pixels + static_cast<size_t>(y - 1) * source_.pitch : At(y - 1);
  }
  // Row y when it is at hand without drawing (in place, or still in the buffer), else null.
  const uint8_t* Held(int32_t y) const {
    if (source_.pixels) return source_.pixels + static_cast<size_t>(y) * source_.pitch;
    return y >= first_ && y < end_ ? At(y) : nullptr;
  }

 private:
  const uint8_t* At(int32_t y) const { return buffer_.data() + static_cast<size_t>(y - first_) * source_.pitch; }

  // Rows [first, end) into the buffer, keeping those of them it already holds (the row above).
  void Draw(int32_t first, int32_t end) {
    int32_t kept = 0;
    if (first >= first_ && first < end_) {
      kept = end_ - first;
      std::memmove(buffer_.data(), At(first), static_cast<size_t>(kept) * source_.pitch);
    }
    source_.drawn->draw(first + kept, end, buffer_.data() + static_cast<size_t>(kept) * source_.pitch);
    first_ = first;
    end_ = end;
  }

  const Picture& source_;
  ScratchBytes& buffer_;
  bool with_above_;
  int32_t limit_;  // the end of the band being read
  int32_t chunk_rows_ = 0;
  int32_t first_ = 0, end_ = 0;  // the rows in the buffer
};

// What a worker keeps from band to band and from job to job: no allocation, and no first touch of
// fresh pages (each costs a page fault, and giving memory back to the system stops every thread).
struct WorkerScratch {
  ScratchBytes rows;  // rows of a picture drawn on request
  ScratchBytes filtered, deflated, rgba_filter;
  ScratchBytes last_packed;  // the last palette row's packed indices
};

// The module state: the scratch of the workers not working now. A worker takes one for a job and
// gives it back after; so there are as many as workers ever ran at once.
struct ScratchPool {
  std::mutex mutex;
  std::vector<std::unique_ptr<WorkerScratch>> idle;
};

ScratchPool& Scratches() {
  static ScratchPool pool;
  return pool;
}

std::unique_ptr<WorkerScratch> TakeScratch() {
  ScratchPool& pool = Scratches();
  {
    std::lock_guard lock(pool.mutex);
    if (!pool.idle.empty()) {
      std::unique_ptr<WorkerScratch> scratch = std::move(pool.idle.back());
      pool.idle.pop_back();
      return scratch;
    }
  }
  return std::make_unique<WorkerScratch>();
}

void GiveBackScratch(std::unique_ptr<WorkerScratch> scratch) {
  // A picture of very wide rows needs big buffers; they are not kept.
  for (ScratchBytes* buffer :
       {&scratch->rows, &scratch->filtered, &scratch->deflated, &scratch->rgba_filter, &scratch->last_packed})
    if (buffer->capacity() > kKeptScratchBytes) ScratchBytes().swap(*buffer);
  ScratchPool& pool = Scratches();
  std::lock_guard lock(pool.mutex);
  pool.idle.push_back(std::move(scratch));
}

// work(item, scratch) for each of `count` items, on up to `workers` threads, each thread taking the
// next item until none is left, with a scratch of its own. Work must not throw.
template <typename Work>
void ForEachItem(int32_t count, int32_t workers, const Work& work) {
  workers = std::clamp(workers, 1, std::max(count, 1));
  // Had before the threads start, so that a task does not allocate.
  std::vector<std::unique_ptr<WorkerScratch>> scratch(workers);
  for (auto& s : scratch) s = TakeScratch();
  std::atomic<int32_t> next{0};
  RunTasks(workers, workers, [&](int32_t worker) {
    for (int32_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
         i = next.fetch_add(1, std::memory_order_relaxed))
      work(i, *scratch[worker]);
  });
  for (auto& s : scratch) GiveBackScratch(std::move(s));
}

// --- the palette -------------------------------------------------------------------------------

// At most 256 RGBA values (as loaded by LoadPixel), open addressing over twice as many slots.
struct ColourTable {
  static constexpr int kSlots = 512;
  uint32_t keys[kSlots];
  int16_t index[kSlots];  // -1: empty slot
  int count = 0;
};

void ResetTable(ColourTable& table) {
  std::fill(std::begin(table.index), std::end(table.index), int16_t{-1});
  table.count = 0;
}

inline int Slot(uint32_t key) { return static_cast<int>((key * 2654435761u) >> 23); }  // 9 bits

// The palette index of key, or -1.
inline int FindColour(const ColourTable& table, uint32_t key) {
  for (int s = Slot(key);; s = (s + 1) & (ColourTable::kSlots - 1)) {
    if (table.index[s] < 0) return -1;
    if (table.keys[s] == key) return table.index[s];
  }
}

// Adds a key that is not in the table; false when it already holds 256.
bool AddColour(ColourTable& table, uint32_t key) {
  if (table.count == kMaxPaletteColours) return false;
  int s = Slot(key);
  while (table.index[s] >= 0) s = (s + 1) & (ColourTable::kSlots - 1);
  table.keys[s] = key;
  table.index[s] = static_cast<int16_t>(table.count++);
  return true;
}

struct BandColours {
  std::vector<uint32_t> keys;  // in order of first appearance
  bool too_many = false;
};

// The colours of rows [y0, y1), row by row, in the order of first appearance, each looked up only
// when it differs from the pixel before it.
void CollectColours(const Picture& picture, int32_t y0, int32_t y1, ScratchBytes& buffer, BandColours* out) {
  ColourTable table;
  ResetTable(table);
  RowReader reader(picture, y1, buffer, false);
  uint32_t last = 0;
  bool started = false;
  for (int32_t y = y0; y < y1; ++y) {
    const uint8_t* row = reader.Row(y);
    // A scaled picture repeats its rows: a row like the one above holds no new colour. (The row
    // above is looked at only when it is at hand, so that the scan keeps no more rows than it
    // reads.)
    const uint8_t* above = y > y0 ? reader.Held(y - 1) : nullptr;
    if (above && std::memcmp(row, above, picture.pitch) == 0) continue;
    for (int32_t x = 0; x < picture.width; ++x) {
      const uint32_t key = LoadPixel(row + static_cast<size_t>(x) * 4);
      if (started && key == last) continue;
      started = true;
      last = key;
      if (FindColour(table, key) >= 0) continue;
      if (!AddColour(table, key)) {
        out->too_many = true;
        return;
      }
      out->keys.push_back(key);
    }
  }
}

// The picture's colours in order of first appearance, from its bands' merged in band order; false
// when there are more than 256.
bool BuildPalette(const Picture& picture, int32_t workers, ColourTable* table, std::vector<uint32_t>* colours) {
  const int32_t height = picture.height;
  const int32_t band_rows = static_cast<int32_t>(std::clamp<int64_t>(kScanBandPixels / picture.width, 1, height));
  const int32_t bands = (height + band_rows - 1) / band_rows;
  std::vector<BandColours> found(bands);
  std::atomic<bool> failed{false};
  ForEachItem(bands, WorkersFor(bands, workers), [&](int32_t band, WorkerScratch& scratch) {
    if (failed.load(std::memory_order_relaxed)) return;
    try {
      const int32_t y0 = band * band_rows;
      CollectColours(picture, y0, std::min(height, y0 + band_rows), scratch.rows, &found[band]);
      if (found[band].too_many) failed = true;
    } catch (const std::bad_alloc&) {
      failed = true;
    }
  });
  if (failed) return false;
  ResetTable(*table);
  for (const BandColours& band : found) {
    for (uint32_t key : band.keys) {
      if (FindColour(*table, key) >= 0) continue;
      if (!AddColour(*table, key)) return false;
      colours->push_back(key);
    }
  }
  return true;
}

// --- filtering ---------------------------------------------------------------------------------

struct Layout {
  const Picture* picture;
  bool palette;
  int depth;                 // bits per palette index; 8 per channel for RGBA
  size_t row_bytes;          // one filtered row: the filter byte and the packed pixels
  const ColourTable* table;  // palette only
};

// One palette row's packed indices. False when a pixel's colour is not in the palette, which only
// a drawn picture whose rows changed between the colour scan and the filter can bring about.
bool PackPaletteRow(const Layout& layout, const uint8_t* row, uint8_t* dst) {
  const int32_t width = layout.picture->width;
  uint32_t last = LoadPixel(row);
  int found = FindColour(*layout.table, last);
  bool missing = found < 0;
  auto index = static_cast<uint8_t>(found);
  if (layout.depth == 8) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t key = LoadPixel(row + static_cast<size_t>(x) * 4);
      if (key != last) {
        last = key;
        found = FindColour(*layout.table, key);
        missing |= found < 0;
        index = static_cast<uint8_t>(found);
      }
      dst[x] = index;
    }
    return !missing;
  }
  const int depth = layout.depth;
  const int per_byte = 8 / depth;
  unsigned acc = 0;
  int filled = 0;
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t key = LoadPixel(row + static_cast<size_t>(x) * 4);
    if (key != last) {
      last = key;
      found = FindColour(*layout.table, key);
      missing |= found < 0;
      index = static_cast<uint8_t>(found);
    }
    acc = (acc << depth) | index;
    if (++filled == per_byte) {
      *dst++ = static_cast<uint8_t>(acc);
      acc = 0;
      filled = 0;
    }
  }
  if (filled > 0) *dst = static_cast<uint8_t>(acc << (depth * (per_byte - filled)));
  return !missing;
}

inline uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters one RGBA row (n bytes, prior the row above or null for the first, which PNG takes as
// zeros) into out (n bytes). One loop per filter, so that each vectorises.
void ApplyFilter(uint8_t filter, const uint8_t* row, const uint8_t* prior, size_t n, uint8_t* out) {
  constexpr size_t bpp = 4;
  const size_t head = std::min(n, bpp);  // the first pixel has no left neighbour
  switch (filter) {
    case kFilterSub:
      std::memcpy(out, row, head);
      for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp]);
      return;
    case kFilterUp:
      if (!prior) {
        std::memcpy(out, row, n);
        return;
      }
      for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - prior[i]);
      return;
    case kFilterAverage:
      for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - (prior ? prior[i] / 2 : 0));
      if (!prior) {
        for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - row[i - bpp] / 2);
        return;
      }
      for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - (row[i - bpp] + prior[i]) / 2);
      return;
    case kFilterPaeth:
      if (!prior) {  // Paeth(a, 0, 0) is a: the Sub filter
        ApplyFilter(kFilterSub, row, prior, n, out);
        return;
      }
      for (size_t i = 0; i < head; ++i) out[i] = static_cast<uint8_t>(row[i] - prior[i]);  // Paeth(0, b, 0) is b
      for (size_t i = bpp; i < n; ++i) out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - bpp], prior[i], prior[i - bpp]));
      return;
    default:
      std::memcpy(out, row, n);
  }
}

// Sum of the filtered bytes read as signed values, libpng's measure of how well a filter does.
uint64_t FilteredCost(const uint8_t* bytes, size_t n) {
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
  return sum;
}

// One RGBA row (prior the row above, null for the first) with the filter that gives the smallest
// cost; scratch holds row_bytes - 1 bytes.
void FilterRgbaRow(const Layout& layout, const uint8_t* row, const uint8_t* prior, uint8_t* out, uint8_t* scratch) {
  const size_t n = layout.row_bytes - 1;
  out[0] = kFilterNone;
  std::memcpy(out + 1, row, n);
  uint64_t best = FilteredCost(out + 1, n);
  for (uint8_t filter = kFilterSub; filter <= kFilterPaeth && best > 0; ++filter) {
    ApplyFilter(filter, row, prior, n, scratch);
    const uint64_t cost = FilteredCost(scratch, n);
    if (cost < best) {
      best = cost;
      out[0] = filter;
      std::memcpy(out + 1, scratch, n);
    }
  }
}

// --- deflate in bands --------------------------------------------------------------------------

struct Band {
  std::vector<uint8_t> deflated;
  uint32_t adler = 1;
  size_t bytes = 0;  // filtered bytes in the band
  bool ok = false;
  bool colour_missing = false;
};

// Raw-deflates input into out (the compressed bytes only); the last band finishes the stream, the
// others end with a sync flush. scratch is the deflate output buffer, kept by the thread.
bool DeflateBand(const uint8_t* dictionary, size_t dictionary_size, const uint8_t* input, size_t size,
                 int level, bool last, ScratchBytes& scratch, std::vector<uint8_t>* out) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  bool ok = dictionary_size == 0 ||
            deflateSetDictionary(&zs, dictionary, static_cast<uInt>(dictionary_size)) == Z_OK;
  const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
  if (ok) {
    scratch.resize(std::max<size_t>(scratch.size(), deflateBound(&zs, static_cast<uLong>(size)) + 16));
    zs.next_in = const_cast<Bytef*>(input);
    zs.avail_in = static_cast<uInt>(size);
    for (;;) {
      zs.next_out = scratch.data() + zs.total_out;
      zs.avail_out = static_cast<uInt>(scratch.size() - zs.total_out);
      const int rc = deflate(&zs, flush);
      if (rc == Z_STREAM_END || (rc == Z_OK && !last && zs.avail_out > 0)) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) {
        ok = false;
        break;
      }
      scratch.resize(scratch.size() * 2);
    }
    if (ok) out->assign(scratch.data(), scratch.data() + zs.total_out);
  }
  deflateEnd(&zs);
  return ok;
}

uint32_t Adler(uint32_t adler, const uint8_t* data, size_t size) {
  while (size > 0) {
    const auto piece = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
    adler = static_cast<uint32_t>(adler32(adler, data, piece));
    data += piece;
    size -= piece;
  }
  return adler;
}

void EncodeBand(const Layout& layout, int32_t y0, int32_t y1, int level, bool last, WorkerScratch& scratch,
                Band* band) {
  ScratchBytes& filtered = scratch.filtered;
  const size_t context_rows = std::min<size_t>(y0, (kWindowBytes + layout.row_bytes - 1) / layout.row_bytes);
  const int32_t first = y0 - static_cast<int32_t>(context_rows);
  filtered.resize(static_cast<size_t>(y1 - first) * layout.row_bytes);
  if (layout.palette) {
    // A palette row is Up (all zeros) when it repeats the row above, else its packed indices. The
    // rows are compared as pixels while the row above is at hand, else as packed indices (the
    // same test: colours and indices match one to one), so that no more rows are kept than are
    // drawn. The row before the first is packed only to be compared with.
    const size_t packed = layout.row_bytes - 1;
    scratch.last_packed.resize(packed);
    uint8_t* last = scratch.last_packed.data();
    RowReader reader(*layout.picture, y1, scratch.rows, false);
    for (int32_t y = std::max(first - 1, 0); y < y1; ++y) {
      const uint8_t* row = reader.Row(y);
      const uint8_t* above = y > 0 ? reader.Held(y - 1) : nullptr;
      uint8_t* out = y >= first ? filtered.data() + static_cast<size_t>(y - first) * layout.row_bytes : nullptr;
      bool repeat = above && std::memcmp(row, above, layout.picture->pitch) == 0;
      if (!repeat) {
        uint8_t* dst = out ? out + 1 : last;
        if (!PackPaletteRow(layout, row, dst)) {
          band->colour_missing = true;
          return;
        }
        repeat = y > 0 && !above && std::memcmp(dst, last, packed) == 0;
        if (dst != last) std::memcpy(last, dst, packed);
      }
      if (!out) continue;
      out[0] = repeat ? kFilterUp : kFilterNone;
      if (repeat) std::memset(out + 1, 0, packed);
    }
  } else {
    scratch.rgba_filter.resize(layout.row_bytes);
    RowReader reader(*layout.picture, y1, scratch.rows, true);
    for (int32_t y = first; y < y1; ++y) {
      uint8_t* out = filtered.data() + static_cast<size_t>(y - first) * layout.row_bytes;
      const uint8_t* row = reader.Row(y);
      FilterRgbaRow(layout, row, reader.Above(y), out, scratch.rgba_filter.data());
    }
  }
  const size_t context = context_rows * layout.row_bytes;
  const size_t dictionary = std::min(context, kWindowBytes);
  const uint8_t* input = filtered.data() + context;
  band->bytes = filtered.size() - context;
  band->adler = Adler(1, input, band->bytes);
  band->ok = DeflateBand(input - dictionary, dictionary, input, band->bytes, level, last, scratch.deflated,
                         &band->deflated);
}

// --- the container -----------------------------------------------------------------------------

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  out.insert(out.end(), bytes, bytes + 4);
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  PutU32(out, static_cast<uint32_t>(size));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  PutU32(out, static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

void SetMessage(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// The whole writer, over either kind of picture.
std::vector<uint8_t> Encode(const Picture& picture, const PngWriteOptions& options, std::string* error) {
  std::vector<uint8_t> out;
  const int32_t width = picture.width;
  const int32_t height = picture.height;
  const int level = std::clamp(options.zlib_level, 0, 9);
  try {
    ColourTable table;
    std::vector<uint32_t> colours;
    const bool palette = options.colour == PngColour::Auto && BuildPalette(picture, options.threads, &table, &colours);
    const int n = static_cast<int>(colours.size());
    Layout layout{&picture, palette, 8, 0, &table};
    if (palette) {
      layout.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
      layout.row_bytes = 1 + (static_cast<size_t>(width) * layout.depth + 7) / 8;
    } else {
      layout.row_bytes = 1 + static_cast<size_t>(width) * 4;
    }

    const int32_t band_rows = static_cast<int32_t>(std::clamp<size_t>(kBandBytes / layout.row_bytes, 1, height));
    const int32_t band_count = (height + band_rows - 1) / band_rows;
    std::vector<Band> bands(band_count);
    ForEachItem(band_count, WorkersFor(band_count, options.threads), [&](int32_t b, WorkerScratch& scratch) {
      try {
        const int32_t y0 = b * band_rows;
        EncodeBand(layout, y0, std::min(height, y0 + band_rows), level, b == band_count - 1, scratch, &bands[b]);
      } catch (const std::bad_alloc&) {
        bands[b].ok = false;
      }
    });

    // The zlib stream: header (32 KiB window; FLEVEL from the level), the bands, the Adler-32.
    const uint8_t flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const auto cmf = uint8_t{0x78};
    const auto flg = static_cast<uint8_t>(flevel << 6);
    std::vector<uint8_t> stream{cmf, static_cast<uint8_t>(flg + (31 - (cmf * 256 + flg) % 31) % 31)};
    uint32_t adler = 1;
    for (const Band& band : bands) {
      if (band.colour_missing) {
        SetMessage(error, "PNG encoding failed: the rows drawn were not the same each time");
        return {};
      }
      if (!band.ok) {
        SetMessage(error, "PNG encoding failed: out of memory or a compression error");
        return {};
      }
      stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
      adler = static_cast<uint32_t>(adler32_combine(adler, band.adler, static_cast<z_off_t>(band.bytes)));
    }
    PutU32(stream, adler);

    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.reserve(stream.size() + stream.size() / kMaxIdatBytes * 12 + 3 * 256 + 256 + 64);
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    const uint8_t colour_type = palette ? 3 : 6;
    const uint8_t rest[5] = {static_cast<uint8_t>(layout.depth), colour_type, 0, 0, 0};  // deflate, adaptive, no interlace
    header.insert(header.end(), rest, rest + 5);
    PutChunk(out, "IHDR", header.data(), header.size());
    if (palette) {
      std::vector<uint8_t> plte, trns;
      for (uint32_t key : colours) {
        uint8_t rgba[4];
        std::memcpy(rgba, &key, 4);
        plte.insert(plte.end(), rgba, rgba + 3);
        trns.push_back(rgba[3]);
      }
      // tRNS may stop at the last entry that is not opaque.
      while (!trns.empty() && trns.back() == 255) trns.pop_back();
      PutChunk(out, "PLTE", plte.data(), plte.size());
      if (!trns.empty()) PutChunk(out, "tRNS", trns.data(), trns.size());
    }
    for (size_t pos = 0; pos < stream.size(); pos += kMaxIdatBytes)
      PutChunk(out, "IDAT", stream.data() + pos, std::min(kMaxIdatBytes, stream.size() - pos));
    PutChunk(out, "IEND", nullptr, 0);
  } catch (const std::bad_alloc&) {
    SetMessage(error, "PNG encoding failed: out of memory");
    return {};
  }
  return out;
}

}  // namespace

std::vector<uint8_t> EncodePng(const TPixmap& pixmap, PngColour colour, int zlib_level, std::string* error) {
  return EncodePng(pixmap, PngWriteOptions{colour, zlib_level, 0}, error);
}

std::vector<uint8_t> EncodePng(const TPixmap& pixmap, const PngWriteOptions& options, std::string* error) {
  if (pixmap.Width() <= 0 || pixmap.Height() <= 0) {
    SetMessage(error, "a picture without pixels cannot be written as PNG");
    return {};
  }
  const Picture picture{pixmap.Width(), pixmap.Height(), static_cast<size_t>(pixmap.Pitch()), pixmap.Pixels(), nullptr};
  return Encode(picture, options, error);
}

std::vector<uint8_t> EncodePng(const PngRows& rows, const PngWriteOptions& options, std::string* error) {
  if (rows.width <= 0 || rows.height <= 0 || !rows.draw) {
    SetMessage(error, "a picture without pixels cannot be written as PNG");
    return {};
  }
  // A row must fit in memory as a pixmap's would.
  if (rows.width > kMaxPixmapBytes / 4) {
    SetMessage(error, "a picture " + std::to_string(rows.width) + " pixels wide cannot be written as PNG");
    return {};
  }
  const Picture picture{rows.width, rows.height, static_cast<size_t>(rows.width) * 4, nullptr, &rows};
  return Encode(picture, options, error);
}

}  // namespace fenx
