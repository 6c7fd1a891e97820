// The desktop backend on SDL2: window and OpenGL context, key, focus and close events, clock.
#include "platform/desktop/desktop_backend.h"

#include <SDL.h>

#include "platform/desktop/desktop_keys.h"
#include "platform/desktop/dialogs.h"
#include "platform/input.h"

namespace fenx {

// The window and its context; shared by the backend and the canvas, so that the context outlives
// every GL object whichever of the two goes first at the end of the process.
struct TSdlWindow {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  ~TSdlWindow() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

namespace {

bool StartVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // One close request per click on the close box: the window event alone, no extra SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window's own surface (its first frame, window_canvas.h) is the system's plain one: SDL
  // would otherwise make it a texture of a second OpenGL context, the very cost it avoids.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The viewer writes no file, and so neither does its graphics driver: Mesa would otherwise keep
  // the shaders it compiles in a cache under the user's home folder. Read when the driver starts.
  SDL_setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a display SDL falls back on a driver whose windows nobody sees (and so nobody can
  // close): that is no window at all, unless such a driver was asked for by name (the tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
  if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

void RequestContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
}

// Copies a picture of the window's size into the window's surface and shows it.
bool ShowOnWindowSurface(SDL_Window* window, const TPixmap& picture) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface || surface->w != picture.Width() || surface->h != picture.Height()) return false;
  if (SDL_ConvertPixels(picture.Width(), picture.Height(), SDL_PIXELFORMAT_RGBA32, picture.Pixels(), picture.Pitch(),
                        surface->format->format, surface->pixels, surface->pitch) != 0)
    return false;
  return SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

TDesktopBackend::TDesktopBackend() = default;
TDesktopBackend::~TDesktopBackend() = default;

CanvasPtr TDesktopBackend::OpenWindow(int32_t width, int32_t height, const std::string& caption) {
  if (width <= 0 || height <= 0) return nullptr;
  if (const std::shared_ptr<TWindowCanvas> canvas = canvas_.lock(); canvas && window_) {
    SDL_SetWindowTitle(window_->window, caption.c_str());
    SDL_SetWindowSize(window_->window, width, height);
    canvas->Resize(width, height);
    return canvas;
  }
  window_.reset();
  if (!StartVideo()) return nullptr;
  RequestContext();
  auto window = std::make_shared<TSdlWindow>();
  window->window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_OPENGL);
  if (!window->window) return nullptr;
  window->context = SDL_GL_CreateContext(window->window);
  if (!window->context || SDL_GL_MakeCurrent(window->window, window->context) != 0) return nullptr;
  // No wait for the vertical blank: the drawing layer paces its own flips. Under Xvfb this
  // returns -1, which changes nothing.
  SDL_GL_SetSwapInterval(0);
  SDL_Window* sdl_window = window->window;
  std::shared_ptr<TGlCanvas> gl =
      TGlCanvas::Create(width, height, [sdl_window] { SDL_GL_SwapWindow(sdl_window); }, window);
  if (!gl) return nullptr;
  auto canvas = std::make_shared<TWindowCanvas>(
      gl, [sdl_window](const TPixmap& picture) { return ShowOnWindowSurface(sdl_window, picture); });
  window_ = window;
  canvas_ = canvas;
  return canvas;
}

void TDesktopBackend::KeyEvent(int scancode, bool pressed) {
  const uint8_t key = VirtualKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  if (key == 0) return;
  const uint8_t shared = SharedModifierKey(key);
  if (pressed) {
    held_.set(key);
    PostKeyPress(key);
    if (shared) {
      held_.set(shared);
      PostKeyPress(shared);
    }
    return;
  }
  held_.reset(key);
  PostKeyRelease(key);
  // The shared Shift, Ctrl or Alt code is released with the last of its two keys.
  if (shared && !held_.test(key ^ 1)) {
    held_.reset(shared);
    PostKeyRelease(shared);
  }
}

void TDesktopBackend::PumpEvents() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_KEYDOWN:
        if (!event.key.repeat) KeyEvent(event.key.keysym.scancode, true);  // typematic repeats do not count
        break;
      case SDL_KEYUP:
        KeyEvent(event.key.keysym.scancode, false);
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_FOCUS_LOST:
            held_.reset();
            PostFocusChange();
            break;
          case SDL_WINDOWEVENT_CLOSE:
            PostCloseRequest();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // An uncovered window shows the last frame again rather than what the system left.
            if (const std::shared_ptr<TWindowCanvas> canvas = canvas_.lock()) canvas->Redisplay();
            break;
          default:
            break;
        }
        break;
      case SDL_QUIT:  // the system asks the program to end (a signal, the session closing)
        PostCloseRequest();
        break;
      default:
        break;
    }
  }
}

uint64_t TDesktopBackend::Milliseconds() { return SDL_GetTicks64(); }

void TDesktopBackend::Sleep(int32_t ms) { SDL_Delay(ms > 0 ? static_cast<Uint32>(ms) : 0); }

void TDesktopBackend::ShowMessage(const std::string& caption, const std::string& text, bool serious) {
  ShowSystemMessage(caption, text, serious);
}

std::optional<std::string> TDesktopBackend::RequestFile(const std::string& title, const std::string& filter,
                                                        const std::string& initial_path) {
  return RequestSystemFile(title, ParseFileFilter(filter), initial_path);
}

std::shared_ptr<TSystemBackend> CreateDesktopBackend() { return std::make_shared<TDesktopBackend>(); }

}  // namespace fenx
