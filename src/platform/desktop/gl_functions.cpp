// Loading the GL canvas's OpenGL functions through SDL.
#include "platform/desktop/gl_functions.h"

#include <SDL.h>

namespace fenx {

#define FENX_GL_DEFINE(type, name) type name = nullptr;
FENX_GL_FUNCTIONS(FENX_GL_DEFINE)
#undef FENX_GL_DEFINE

int LoadGlFunctions() {
  if (!SDL_GL_GetCurrentContext()) return 0;
  bool complete = true;
#define FENX_GL_LOAD(type, name)                              \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name)); \
  complete = complete && name != nullptr;
  FENX_GL_FUNCTIONS(FENX_GL_LOAD)
#undef FENX_GL_LOAD
  if (!complete) return 0;
  // GL_MAJOR_VERSION exists from 3.0 on; an older context leaves the values at 0.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  return major * 10 + minor;
}

}  // namespace fenx
