/*
 * Wraps an SDL2 window and its OpenGL context from creation to teardown. create() fills the object
 * step by step, so that a failure part-way lets the destructor undo just what was done. The other
 * methods pass window_ and gl_ to SDL without checking them, relying on create() to return only
 * complete objects.
 */
#include "engine/render/SdlWindowContext.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace engine::render {

std::unique_ptr<SdlWindowContext> SdlWindowContext::create(const WindowOptions& o, std::string* error) {
  // The message is read while c is still alive, before its destructor makes further SDL calls.
  auto fail = [&](const std::string& what) -> std::unique_ptr<SdlWindowContext> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  std::unique_ptr<SdlWindowContext> c(new SdlWindowContext());
  // If video was already running, owns_video_ stays false and the destructor leaves it running.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init");
    c->owns_video_ = true;
  }
  // SDL uses these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, o.debug ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  c->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                o.height, flags);
  if (!c->window_) return fail("SDL_CreateWindow");
  c->fullscreen_ = o.fullscreen;
  c->gl_ = SDL_GL_CreateContext(c->window_);
  if (!c->gl_) return fail("SDL_GL_CreateContext (OpenGL 4.5 core)");
  SDL_GL_MakeCurrent(c->window_, static_cast<SDL_GLContext>(c->gl_));
  c->set_vsync(o.vsync);
  return c;
}

SdlWindowContext::~SdlWindowContext() {
  // The reverse of creation: the context, its window, then the subsystem.
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(window_);
  if (owns_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindowContext::make_current() {
  return SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(gl_)) == 0;
}

void SdlWindowContext::swap_buffers() { SDL_GL_SwapWindow(window_); }

// On a high-DPI display this can exceed the window size: 1280x720 at scale 2 gives 2560x1440
// pixels.
glm::ivec2 SdlWindowContext::drawable_size() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

std::string SdlWindowContext::description() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return std::string("SDL window (") + (driver ? driver : "?") + ")";
}

bool SdlWindowContext::set_vsync(bool on) {
  // Vsync is a wish: GLX under a virtual X server refuses any interval, and the game runs anyway.
  const bool ok = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
  // After any refusal vsync_ reads false, even if the refused request was to turn it off.
  vsync_ = ok ? on : false;
  if (!ok && on) log::once("sdl-vsync", LogLevel::Info, "SdlWindowContext: the driver refused vsync");
  return ok;
}

bool SdlWindowContext::set_fullscreen(bool on) {
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    log::warning(std::string("SdlWindowContext: fullscreen switch failed: ") + SDL_GetError());
    // fullscreen_ keeps its old value, so the next toggle tries the same switch again.
    return false;
  }
  fullscreen_ = on;
  return true;
}

void SdlWindowContext::set_size(int width, int height) {
  if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

void SdlWindowContext::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

}  // namespace engine::render
