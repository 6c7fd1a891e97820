// The OpenGL canvas: atlas pages, the frame's batch of quads, and the shaders that apply the pixel
// rule.
#include "platform/desktop/gl_canvas.h"

#include "platform/desktop/gl_functions.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop/atlas.h"
#include "platform/pixel_rule.h"

namespace fenx {
namespace {

// One drawn frame or rectangle. It is drawn as one or more square points that cover its pixels
// exactly (each a copy of it with the square's pixels as its span): a software rasteriser sets up
// a point once and shades whole blocks, where two triangles would each be set up and share the
// partly covered blocks along the diagonal.
struct Quad {
  int32_t span[4];     // covered pixels: first column, first row, end column, end row
  float origin[4];     // drawing position x, y; reciprocal scales x, y
  // Packed, as few values go through the pipeline per point: pairs as low | high << 16.
  uint32_t texel;      // the frame's top-left texel in its page (x, y)
  uint32_t size;       // the frame's width and height
  uint32_t overlay;    // the top-left texel of a frame drawn over it at the same place, or texel
  uint32_t colour;     // red | green << 8 | blue << 16, and 1 << 24 for a frame (0 for a rectangle)
};
static_assert(sizeof(Quad) == 48);

// Texel coordinates and frame sizes are below kMaxTextureSide, so a pair fits one packed value.
constexpr int32_t kMaxTextureSide = 32768;
constexpr uint32_t Pack(int32_t low, int32_t high) {
  return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}
constexpr uint32_t kFrameFlag = 1u << 24;
constexpr uint32_t PackColour(Rgb colour) {
  return uint32_t{colour.r} | uint32_t{colour.g} << 8 | uint32_t{colour.b} << 16;
}

constexpr int32_t kNoPage = -1;
constexpr int32_t kAtlasWidth = 2048;
constexpr int32_t kFirstAtlasHeight = 128;
// Beyond this many records without a Clear the frame is no longer kept for redisplay.
constexpr size_t kMaxKeptQuads = size_t{1} << 18;

// A run of consecutive quads that sample the same page (rectangles sample none). A layered run
// has quads with an overlay and is drawn by the program that samples both frames.
struct Run {
  int32_t page;
  size_t begin, end;
  bool layered = false;
};

struct Frame {
  bool cleared = false;  // began with a Clear, so that it can be drawn again by itself
  Rgb clear_colour{0, 0, 0};
  std::vector<Quad> quads;
  std::vector<Run> runs;
  size_t issued = 0;     // quads already sent to GL
  void Reset() {
    cleared = false;
    quads.clear();
    runs.clear();
    issued = 0;
  }
};

// What the canvas keeps for an image (TImage::canvas_data). The image's frames are laid out
// afresh in the page, per_row to a row, so that a strip of tiles one cell wide takes a few rows
// of the page rather than a column as tall as the strip.
struct ImageSlot {
  std::weak_ptr<TPixmap> pixels;  // for uploading again when the page grows
  int32_t page = kNoPage;
  int32_t x = 0, y = 0;            // the region's top-left texel in the page
  int32_t frames = 0;              // frames laid out: those whose cell row lies in the pixmap
  int32_t per_row = 1;
  int32_t cell_width = 0, cell_height = 0;
  int32_t first = 0, cells_per_row = 0;  // the image's cells, as when it was prepared
  int32_t pixmap_width = 0, pixmap_height = 0;
  int32_t Width() const { return per_row * cell_width; }
  int32_t Height() const { return (frames + per_row - 1) / per_row * cell_height; }
  int32_t FrameX(int32_t frame) const { return x + frame % per_row * cell_width; }
  int32_t FrameY(int32_t frame) const { return y + frame / per_row * cell_height; }
  // Where the frame's cell lies in the pixmap (it may reach outside a hand-made image's pixmap).
  int32_t SourceX(int32_t frame) const { return (first + frame) % cells_per_row * cell_width; }
  int32_t SourceY(int32_t frame) const { return (first + frame) / cells_per_row * cell_height; }
  bool InsidePixmap(int32_t frame) const {
    const int32_t sx = SourceX(frame), sy = SourceY(frame);
    return sx >= 0 && sy >= 0 && sx <= pixmap_width - cell_width && sy <= pixmap_height - cell_height;
  }
};

struct Page {
  GLuint texture = 0;
  int32_t height = 0;  // allocated rows
  TSkyline skyline;
  std::vector<std::weak_ptr<ImageSlot>> slots;
};

const char* const kVertexShader = R"(
layout(location = 0) in ivec4 aSpan;
layout(location = 1) in vec4 aOrigin;
layout(location = 2) in uvec4 aFrame;
uniform vec2 uCanvasSize;
flat out vec4 vOrigin;
flat out uvec4 vFrame;  // texel, size, overlay and colour, packed as in the records
void main() {
  // A square of whole pixels: its centre and side are exact floats.
  vec2 p = (vec2(aSpan.xy) + vec2(aSpan.zw)) * 0.5;
  gl_PointSize = float(aSpan.z - aSpan.x);
  gl_Position = vec4(p.x * 2.0 / uCanvasSize.x - 1.0, 1.0 - p.y * 2.0 / uCanvasSize.y, 0.0, 1.0);
  vOrigin = aOrigin;
  vFrame = aFrame;
}
)";

// gl_FragCoord with the origin at the top-left is (px + 0.5, py + 0.5) with y growing downwards,
// as in the pixel rule; one subtraction and one multiplication, each rounded, give the texel.
// With LAYERED, the frame drawn over the first one at the same place takes the pixel where it is
// drawn (it passes the alpha test), as drawing the two one after the other would. ALPHA_THRESHOLD
// is the pixel rule's kAlphaThreshold, defined in the shader's header.
const char* const kFragmentShader = R"(
layout(origin_upper_left) in vec4 gl_FragCoord;
flat in vec4 vOrigin;
flat in uvec4 vFrame;
uniform usampler2D uPage;
out vec4 oColour;
ivec2 Unpack(uint pair) { return ivec2(uvec2(pair & 65535u, pair >> 16)); }
void main() {
  uvec3 colour = (uvec3(vFrame.w) >> uvec3(0u, 8u, 16u)) & 255u;
  uvec3 rgb = colour;
  if ((vFrame.w >> 24) != 0u) {
    PRECISE vec2 offset = gl_FragCoord.xy - vOrigin.xy;
    PRECISE vec2 t = floor(offset * vOrigin.zw);
    ivec2 texel = ivec2(clamp(t, vec2(0.0), vec2(Unpack(vFrame.y) - 1)));
    uvec4 c = texelFetch(uPage, Unpack(vFrame.x) + texel, 0);
#ifdef LAYERED
    uvec4 top = texelFetch(uPage, Unpack(vFrame.z) + texel, 0);
    if (top.a >= ALPHA_THRESHOLD) c = top;
#endif
    if (c.a < ALPHA_THRESHOLD) discard;
    rgb = (c.rgb * colour + 127u) / 255u;
  }
  oColour = vec4(vec3(rgb) / 255.0, 1.0);
}
)";

GLuint CompileShader(GLenum type, const std::string& source) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "OpenGL shader: %s\n", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint BuildProgram(bool precise, bool layered) {
  // "precise" (GLSL 4.00) forbids the compiler to fuse or reorder the texel arithmetic.
  std::string header = precise ? "#version 400 core\n#define PRECISE precise\n" : "#version 330 core\n#define PRECISE\n";
  if (layered) header += "#define LAYERED\n";
  header += "#define ALPHA_THRESHOLD " + std::to_string(kAlphaThreshold) + "u\n";
  GLuint vertex = CompileShader(GL_VERTEX_SHADER, header + kVertexShader);
  GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, header + kFragmentShader);
  GLuint program = 0;
  if (vertex && fragment) {
    program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      std::fprintf(stderr, "OpenGL program: %s\n", log);
      glDeleteProgram(program);
      program = 0;
    }
  }
  if (vertex) glDeleteShader(vertex);
  if (fragment) glDeleteShader(fragment);
  return program;
}

}  // namespace

struct TGlCanvas::Impl {
  int32_t width = 0, height = 0;
  std::function<void()> swap_buffers;
  std::shared_ptr<void> context;
  int32_t max_texture = 0;
  int32_t max_point = 1;  // the largest point side the context draws
  int gl_version = 0;     // major * 10 + minor
  // The programs for runs of single and of layered quads; each program's canvas size uniform.
  GLuint programs[2] = {0, 0};
  GLint canvas_size_locations[2] = {-1, -1};
  GLuint vertex_array = 0, vertex_buffer = 0;
  bool program_failed = false;
  std::vector<Quad> points;          // the squares being sent
  std::vector<size_t> first_point;   // per quad being sent, its first square in `points`
  int32_t bound_page = kNoPage;
  std::vector<Page> pages;
  // The slots this canvas made, by address, so that canvas_data left by another canvas is
  // recognised as foreign rather than misread.
  std::unordered_map<const void*, std::weak_ptr<ImageSlot>> slots;
  Frame frame;      // being drawn
  Frame presented;  // the last frame shown, if complete
  std::vector<uint8_t> staging;  // an image's region on its way to the page
  uint64_t draw_calls = 0;  // those of the frames, not the warm-up's
  bool warmed_up = false;

  ~Impl() {
    for (Page& page : pages) glDeleteTextures(1, &page.texture);
    if (vertex_buffer) glDeleteBuffers(1, &vertex_buffer);
    if (vertex_array) glDeleteVertexArrays(1, &vertex_array);
    for (GLuint program : programs)
      if (program) glDeleteProgram(program);
  }

  void SetViewport() {
    glViewport(0, 0, width, height);
    for (int i = 0; i < 2; ++i) {
      if (!programs[i]) continue;
      glUseProgram(programs[i]);
      glUniform2f(canvas_size_locations[i], static_cast<float>(width), static_cast<float>(height));
    }
  }

  // The shaders are compiled when they are first needed rather than when the canvas is made, so
  // that a window whose first frame is not OpenGL's (window_canvas.h) shows it without waiting.
  bool EnsureProgram() {
    if (programs[0]) return true;
    if (program_failed) return false;
    for (int i = 0; i < 2; ++i) {
      programs[i] = BuildProgram(gl_version >= 40, i == 1);
      if (!programs[i]) {
        for (GLuint& program : programs) {
          if (program) glDeleteProgram(program);
          program = 0;
        }
        program_failed = true;
        return false;
      }
      canvas_size_locations[i] = glGetUniformLocation(programs[i], "uCanvasSize");
      glUseProgram(programs[i]);
      glUniform1i(glGetUniformLocation(programs[i], "uPage"), 0);
    }
    SetViewport();
    return true;
  }

  // Allocates (or re-allocates, larger) a page's texture; the contents are uploaded after.
  void AllocatePage(Page& page, int32_t rows) {
    if (!page.texture) glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    bound_page = kNoPage;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8UI, page.skyline.width, rows, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                 nullptr);
    page.height = rows;
  }

  // Copies the frames into the region's layout and uploads it in one call.
  void Upload(const ImageSlot& slot, const TPixmap& pixmap) {
    const int32_t width = slot.Width();
    const int32_t height = slot.Height();
    const size_t row_bytes = static_cast<size_t>(slot.cell_width) * 4;
    staging.assign(static_cast<size_t>(width) * height * 4, 0);
    for (int32_t frame = 0; frame < slot.frames; ++frame) {
      if (!slot.InsidePixmap(frame)) continue;
      const uint8_t* source = pixmap.Pixels() + static_cast<size_t>(slot.SourceY(frame)) * pixmap.Pitch() +
                              static_cast<size_t>(slot.SourceX(frame)) * 4;
      uint8_t* target = staging.data() + (static_cast<size_t>(slot.FrameY(frame) - slot.y) * width +
                                          (slot.FrameX(frame) - slot.x)) * 4;
      for (int32_t row = 0; row < slot.cell_height; ++row)
        std::copy_n(source + static_cast<size_t>(row) * pixmap.Pitch(), row_bytes, target + static_cast<size_t>(row) * width * 4);
    }
    glBindTexture(GL_TEXTURE_2D, pages[slot.page].texture);
    bound_page = kNoPage;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, width, height, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE,
                    staging.data());
    staging.clear();
    staging.shrink_to_fit();
  }

  // Grows a page to hold `rows` rows: a new texture store, then every live image again.
  void GrowPage(int32_t index, int32_t rows) {
    Page& page = pages[index];
    int32_t height = std::max(page.height, 1);
    while (height < rows) height = std::min(height * 2, page.skyline.max_height);
    AllocatePage(page, height);
    std::erase_if(page.slots, [](const std::weak_ptr<ImageSlot>& s) { return s.expired(); });
    for (const std::weak_ptr<ImageSlot>& weak : page.slots) {
      const std::shared_ptr<ImageSlot> slot = weak.lock();
      if (const PixmapPtr pixmap = slot ? slot->pixels.lock() : nullptr) Upload(*slot, *pixmap);
    }
  }

  int32_t NewPage(int32_t width) {
    Page page;
    page.skyline = MakeSkyline(std::min(std::max(width, kAtlasWidth), max_texture), max_texture);
    pages.push_back(std::move(page));
    AllocatePage(pages.back(), std::min(kFirstAtlasHeight, max_texture));
    return static_cast<int32_t>(pages.size()) - 1;
  }

  // Finds room for a w by h region: in the first page where it fits, else in a new page.
  std::optional<std::pair<int32_t, TAtlasSpot>> Place(int32_t w, int32_t h) {
    for (size_t i = 0; i < pages.size(); ++i)
      if (auto spot = PlaceInSkyline(pages[i].skyline, w, h)) return std::pair{static_cast<int32_t>(i), *spot};
    const int32_t index = NewPage(w);
    if (auto spot = PlaceInSkyline(pages[index].skyline, w, h)) return std::pair{index, *spot};
    return std::nullopt;
  }

  const ImageSlot* SlotOf(const TImage& image) const {
    const auto found = slots.find(image.canvas_data.get());
    if (found == slots.end()) return nullptr;
    const std::shared_ptr<ImageSlot> slot = found->second.lock();
    return slot.get() == image.canvas_data.get() ? slot.get() : nullptr;
  }

  void BindPage(int32_t page) {
    if (page == kNoPage || page == bound_page) return;
    glBindTexture(GL_TEXTURE_2D, pages[page].texture);
    bound_page = page;
  }

  // Appends the squares that cover the quad's span: sides of the span's shorter side (at most
  // max_point), the last of a row or column moved back to end at the span's edge. Squares of one
  // quad may overlap; a pixel takes the same value from each, so that changes nothing.
  void AppendSquares(const Quad& quad) {
    const int32_t width = quad.span[2] - quad.span[0], height = quad.span[3] - quad.span[1];
    const int32_t side = std::min({width, height, max_point});
    if (side <= 0) return;
    for (int32_t y = quad.span[1]; y < quad.span[3]; y += side) {
      const int32_t top = std::min(y, quad.span[3] - side);
      for (int32_t x = quad.span[0]; x < quad.span[2]; x += side) {
        const int32_t left = std::min(x, quad.span[2] - side);
        Quad square = quad;
        square.span[0] = left;
        square.span[1] = top;
        square.span[2] = left + side;
        square.span[3] = top + side;
        points.push_back(square);
      }
    }
  }

  // Sends quads [from, to) of `quads` to GL as points, one draw call per page run; returns the calls.
  int32_t DrawQuads(const std::vector<Quad>& quads, const std::vector<Run>& runs, size_t from, size_t to) {
    if (from >= to || !EnsureProgram()) return 0;
    int32_t calls = 0;
    glBindVertexArray(vertex_array);
    points.clear();
    first_point.clear();
    for (size_t i = from; i < to; ++i) {
      first_point.push_back(points.size());
      AppendSquares(quads[i]);
    }
    first_point.push_back(points.size());
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(Quad)), points.data(),
                 GL_STREAM_DRAW);
    for (const Run& run : runs) {
      const size_t begin = std::max(run.begin, from);
      const size_t end = std::min(run.end, to);
      if (begin >= end) continue;
      BindPage(run.page);
      glUseProgram(programs[run.layered ? 1 : 0]);
      const size_t first = first_point[begin - from], last = first_point[end - from];
      glDrawArrays(GL_POINTS, static_cast<GLint>(first), static_cast<GLsizei>(last - first));
      ++calls;
    }
    return calls;
  }

  // A draw that covers no pixel, in the state of every frame: the driver readies its pipeline
  // (a software rasteriser compiles the shaders to machine code) now rather than in the next frame.
  bool WarmUp() {
    if (!EnsureProgram()) return false;
    if (warmed_up) return true;
    warmed_up = true;
    // One pixel's square outside the canvas, above and left of it, by each program.
    const std::vector<Quad> nothing(1, Quad{{-2, -2, -1, -1}, {0, 0, 1, 1}, 0, Pack(1, 1), 0, kFrameFlag});
    DrawQuads(nothing, {Run{0, 0, 1, false}}, 0, 1);
    DrawQuads(nothing, {Run{0, 0, 1, true}}, 0, 1);
    return true;
  }

  void Issue() {
    draw_calls += DrawQuads(frame.quads, frame.runs, frame.issued, frame.quads.size());
    frame.issued = frame.quads.size();
    if (frame.quads.size() > kMaxKeptQuads) {
      // Too long to keep for a redisplay: start over with an empty record.
      frame.Reset();
    }
  }

  void Append(int32_t page, const Quad& quad) {
    Frame& f = frame;
    if (f.runs.empty() || f.runs.back().end != f.quads.size() ||
        (page != kNoPage && f.runs.back().page != kNoPage && f.runs.back().page != page)) {
      f.runs.push_back({page, f.quads.size(), f.quads.size()});
    } else if (f.runs.back().page == kNoPage) {
      f.runs.back().page = page;
    }
    f.quads.push_back(quad);
    ++f.runs.back().end;
    // A change of page ends the previous run; drawing it now keeps the pending batch short.
    if (f.runs.size() > 1 && f.runs[f.runs.size() - 2].end > f.issued) {
      const size_t end = f.runs[f.runs.size() - 2].end;
      draw_calls += DrawQuads(f.quads, f.runs, f.issued, end);
      f.issued = end;
    }
    if (f.quads.size() > kMaxKeptQuads) Issue();
  }

  // Makes a frame drawn exactly over the last pending record (the same pixels, position, scales,
  // frame size, colour and page, as a map cell's object over its tile) that record's overlay, so
  // that one square draws both; false when it cannot be.
  bool Overlay(int32_t page, const Quad& quad) {
    Frame& f = frame;
    if (f.quads.size() <= f.issued || f.runs.empty() || f.runs.back().end != f.quads.size() ||
        f.runs.back().page != page)
      return false;
    Quad& last = f.quads.back();
    const bool same_place = std::equal(std::begin(quad.span), std::end(quad.span), std::begin(last.span)) &&
                            std::memcmp(quad.origin, last.origin, sizeof quad.origin) == 0 &&
                            quad.size == last.size && quad.colour == last.colour;
    if (!same_place || last.overlay != last.texel || !(last.colour & kFrameFlag)) return false;
    last.overlay = quad.texel;
    f.runs.back().layered = true;
    return true;
  }

  void ClearBuffer(Rgb colour) {
    glClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
};

TGlCanvas::TGlCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TGlCanvas::~TGlCanvas() = default;

std::shared_ptr<TGlCanvas> TGlCanvas::Create(int32_t width, int32_t height, std::function<void()> swap_buffers,
                                             std::shared_ptr<void> context) {
  if (width <= 0 || height <= 0) return nullptr;
  const int gl_version = LoadGlFunctions();
  if (gl_version < 33) return nullptr;
  GLint viewport_limit[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport_limit);
  if (width > viewport_limit[0] || height > viewport_limit[1]) return nullptr;

  auto impl = std::make_unique<Impl>();
  impl->width = width;
  impl->height = height;
  impl->swap_buffers = std::move(swap_buffers);
  impl->context = std::move(context);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &impl->max_texture);
  impl->max_texture = std::min(impl->max_texture, kMaxTextureSide);
  impl->gl_version = gl_version;

  glGenVertexArrays(1, &impl->vertex_array);
  glGenBuffers(1, &impl->vertex_buffer);
  glBindVertexArray(impl->vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, impl->vertex_buffer);
  for (GLuint attribute = 0; attribute < 3; ++attribute) glEnableVertexAttribArray(attribute);
  const auto at = [](size_t field) { return reinterpret_cast<const void*>(field); };
  glVertexAttribIPointer(0, 4, GL_INT, sizeof(Quad), at(offsetof(Quad, span)));
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Quad), at(offsetof(Quad, origin)));
  glVertexAttribIPointer(2, 4, GL_UNSIGNED_INT, sizeof(Quad), at(offsetof(Quad, texel)));

  // Exact colours: no blending, dithering, multisampling or sRGB conversion.
  // Points of the side that the vertex shader gives, up to the largest the context draws.
  glEnable(GL_PROGRAM_POINT_SIZE);
  GLfloat point_range[2] = {1.0f, 1.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, point_range);
  impl->max_point = static_cast<int32_t>(std::clamp(point_range[1], 1.0f, 255.0f));
  glDisable(GL_BLEND);
  glDisable(GL_DITHER);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_MULTISAMPLE);
  glDisable(GL_FRAMEBUFFER_SRGB);
  glActiveTexture(GL_TEXTURE0);
  impl->NewPage(kAtlasWidth);  // so that a texture is bound even when only rectangles are drawn
  impl->SetViewport();
  return std::make_shared<TGlCanvas>(std::move(impl));
}

int32_t TGlCanvas::Width() const { return impl_->width; }
int32_t TGlCanvas::Height() const { return impl_->height; }
uint64_t TGlCanvas::DrawCalls() const { return impl_->draw_calls; }

void TGlCanvas::Resize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  impl_->Issue();
  impl_->width = width;
  impl_->height = height;
  impl_->presented.Reset();
  impl_->SetViewport();
}

void TGlCanvas::PrepareImage(TImage& image) {
  Impl& gl = *impl_;
  if (gl.SlotOf(image)) return;
  image.canvas_data.reset();
  if (!image.pixels || image.count <= 0 || image.cell_width <= 0 || image.cell_height <= 0 ||
      image.cells_per_row <= 0 || image.first < 0)
    return;
  const TPixmap& pixmap = *image.pixels;

  // The frames whose cell row lies in the pixmap; the rest could never be drawn.
  const int64_t rows_inside = pixmap.Height() / image.cell_height;
  const int64_t frames = std::min<int64_t>(image.count, rows_inside * image.cells_per_row - image.first);
  // Only a hand-made image whose rows claim more cells than its pixmap holds can need more room
  // than its pixmap; such an image is not given more.
  if (frames <= 0 || frames * image.cell_width * image.cell_height > int64_t{pixmap.Width()} * pixmap.Height()) return;

  auto slot = std::make_shared<ImageSlot>();
  slot->pixels = image.pixels;
  slot->frames = static_cast<int32_t>(frames);
  slot->cell_width = image.cell_width;
  slot->cell_height = image.cell_height;
  slot->first = image.first;
  slot->cells_per_row = image.cells_per_row;
  slot->pixmap_width = pixmap.Width();
  slot->pixmap_height = pixmap.Height();
  const int64_t across = std::max<int64_t>(1, std::max(kAtlasWidth, image.cell_width) / image.cell_width);
  slot->per_row = static_cast<int32_t>(std::min<int64_t>(frames, across));
  const int64_t height = (frames + slot->per_row - 1) / slot->per_row * image.cell_height;
  // A region larger than the largest texture cannot be drawn.
  if (height > gl.max_texture || int64_t{slot->per_row} * image.cell_width > gl.max_texture) return;
  const auto placed = gl.Place(slot->Width(), slot->Height());
  if (!placed) return;
  slot->page = placed->first;
  slot->x = placed->second.x;
  slot->y = placed->second.y;
  Page& page = gl.pages[slot->page];
  if (page.skyline.used_height > page.height) gl.GrowPage(slot->page, page.skyline.used_height);
  gl.pages[slot->page].slots.push_back(slot);
  gl.Upload(*slot, pixmap);

  if (gl.slots.size() > 64 && gl.slots.size() % 64 == 0)
    std::erase_if(gl.slots, [](const auto& entry) { return entry.second.expired(); });
  gl.slots[slot.get()] = slot;
  image.canvas_data = slot;
}

bool TGlCanvas::WarmUp() { return impl_->WarmUp(); }

void TGlCanvas::Clear(Rgb colour) {
  Impl& gl = *impl_;
  // Whatever is still pending would be covered by the clear: it is dropped, not drawn.
  gl.frame.Reset();
  gl.frame.cleared = true;
  gl.frame.clear_colour = colour;
  gl.ClearBuffer(colour);
}

void TGlCanvas::DrawFrame(const TImage& image, int32_t frame, float x, float y, float sx, float sy, Rgb colour) {
  Impl& gl = *impl_;
  const ImageSlot* slot = gl.SlotOf(image);
  if (!slot || !image.HasFrame(frame) || frame >= slot->frames || !slot->InsidePixmap(frame)) return;
  const int32_t cw = slot->cell_width;
  const int32_t ch = slot->cell_height;
  const PixelSpan across = CoveredPixels(x, FrameEnd(x, cw, sx), gl.width);
  const PixelSpan down = CoveredPixels(y, FrameEnd(y, ch, sy), gl.height);
  if (across.Empty() || down.Empty()) return;
  const uint32_t texel = Pack(slot->FrameX(frame), slot->FrameY(frame));
  Quad quad{{across.begin, down.begin, across.end, down.end},
            {x, y, InverseScale(sx), InverseScale(sy)},
            texel,
            Pack(cw, ch),
            texel,
            PackColour(colour) | kFrameFlag};
  if (!gl.Overlay(slot->page, quad)) gl.Append(slot->page, quad);
}

void TGlCanvas::FillRect(float x, float y, float w, float h, Rgb colour) {
  Impl& gl = *impl_;
  const PixelSpan across = CoveredPixels(x, x + w, gl.width);
  const PixelSpan down = CoveredPixels(y, y + h, gl.height);
  if (across.Empty() || down.Empty()) return;
  Quad quad{{across.begin, down.begin, across.end, down.end}, {x, y, 1.0f, 1.0f}, 0, Pack(1, 1), 0, PackColour(colour)};
  gl.Append(kNoPage, quad);
}

void TGlCanvas::Present() {
  Impl& gl = *impl_;
  gl.Issue();
  if (gl.swap_buffers) gl.swap_buffers();
  if (gl.frame.cleared) {
    std::swap(gl.presented, gl.frame);
  } else {
    gl.presented.Reset();
  }
  gl.frame.Reset();
}

bool TGlCanvas::DrawLastFrame() {
  Impl& gl = *impl_;
  if (!gl.presented.cleared || gl.frame.cleared || !gl.frame.quads.empty()) return false;
  gl.ClearBuffer(gl.presented.clear_colour);
  gl.draw_calls += gl.DrawQuads(gl.presented.quads, gl.presented.runs, 0, gl.presented.quads.size());
  return true;
}

bool TGlCanvas::Redisplay() {
  if (!DrawLastFrame()) return false;
  if (impl_->swap_buffers) impl_->swap_buffers();
  return true;
}

PixmapPtr TGlCanvas::ReadPixels() {
  Impl& gl = *impl_;
  gl.Issue();
  PixmapPtr pixmap = CreatePixmap(gl.width, gl.height);
  if (!pixmap) return nullptr;
  std::vector<uint8_t> rows(static_cast<size_t>(pixmap->Pitch()) * gl.height);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, gl.width, gl.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom to top.
  for (int32_t y = 0; y < gl.height; ++y) {
    const uint8_t* source = rows.data() + static_cast<size_t>(gl.height - 1 - y) * pixmap->Pitch();
    uint8_t* target = pixmap->Pixels() + static_cast<size_t>(y) * pixmap->Pitch();
    std::copy(source, source + pixmap->Pitch(), target);
    for (int32_t x = 0; x < gl.width; ++x) target[x * 4 + 3] = 255;
  }
  return pixmap;
}

}  // namespace fenx
