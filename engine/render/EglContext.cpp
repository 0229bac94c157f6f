// Headless OpenGL through EGL. libepoxy resolves every EGL and GL call. The EGL 1.5 core entry
// eglGetPlatformDisplay is avoided on purpose: epoxy aborts on it while no display exists yet,
// whereas the EXT form resolves through the client extension.

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "engine/core/Log.h"
#include "engine/render/GpuContext.h"

namespace engine::render {

namespace {

// Reading eglGetError also resets it, so the code can be fetched only once per failure. Text
// beyond the buffer is cut off, not overrun.
std::string egl_error_text(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, static_cast<unsigned>(eglGetError()));
  return buf;
}

// Owns a context that has no surface: there is nothing to swap and no default framebuffer, so
// drawing has to go to framebuffer objects. The size is only the one requested at creation; no
// storage stands behind it.
class EglContext final : public GpuContext {
 public:
  EglContext(EGLDisplay d, EGLContext c, glm::ivec2 size, std::string desc)
      : display_(d), context_(c), size_(size), desc_(std::move(desc)) {}
  ~EglContext() override {
    // EGL puts off destroying a context while it is current, so it is released first.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    // The display is left initialised: Mesa shares it between contexts of the process, and
    // terminating it under another live context would pull that context's driver away.
  }
  bool make_current() override {
    return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
  }
  void swap_buffers() override {}
  glm::ivec2 drawable_size() const override { return size_; }
  bool has_default_framebuffer() const override { return false; }
  bool is_headless() const override { return true; }
  std::string description() const override { return desc_; }

 private:
  EGLDisplay display_;
  EGLContext context_;
  glm::ivec2 size_;
  std::string desc_;
};

// Querying with EGL_NO_DISPLAY lists client extensions, which works before a display exists; null
// means the list is not available. The padding spaces make the search match whole names, including
// the first and last, and not the start of a longer name.
bool has_client_extension(const char* name) {
  const char* ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!ext) return false;
  const std::string all = std::string(" ") + ext + " ";
  return all.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace

// On success the context is already current on the calling thread and the caller owns it. On
// failure returns null and, if error is not null, stores the reason there.
std::unique_ptr<GpuContext> create_headless_context(const HeadlessContextOptions& options, std::string* error) {
  auto fail = [&](std::string msg) -> std::unique_ptr<GpuContext> {
    if (error) *error = std::move(msg);
    return nullptr;
  };
  EGLDisplay display = EGL_NO_DISPLAY;
  std::string route;
  // Both are needed: the first supplies the EXT entry point, the second the surfaceless platform
  // value passed to it.
  if (has_client_extension("EGL_EXT_platform_base") && has_client_extension("EGL_MESA_platform_surfaceless")) {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    route = "surfaceless";
  }
  EGLint major = 0, minor = 0;
  // Falls back both when no surfaceless display was obtained and when one fails to initialise. The
  // route is overwritten too, so the description names the display in use.
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    route = "default display";
    if (display == EGL_NO_DISPLAY) return fail("no EGL display (neither surfaceless nor default)");
    if (!eglInitialize(display, &major, &minor)) return fail(egl_error_text("eglInitialize"));
  }
  // The bound API is per thread and starts as OpenGL ES, so this has to come before
  // eglCreateContext.
  if (!eglBindAPI(EGL_OPENGL_API)) return fail(egl_error_text("eglBindAPI(EGL_OPENGL_API)"));

  const EGLint config_attribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                   EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                   EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig succeeds even when nothing matches, so the count is tested as well.
  if (!eglChooseConfig(display, config_attribs, &config, 1, &count) || count == 0) {
    // Surfaceless contexts need no config when EGL_KHR_no_config_context is there.
    config = EGL_NO_CONFIG_KHR;
  }
  const EGLint ctx_attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 4,
                                EGL_CONTEXT_MINOR_VERSION, 5,
                                EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                EGL_CONTEXT_OPENGL_DEBUG, options.debug ? EGL_TRUE : EGL_FALSE,
                                EGL_NONE};
  EGLContext ctx = eglCreateContext(display, config, EGL_NO_CONTEXT, ctx_attribs);
  if (ctx == EGL_NO_CONTEXT) return fail(egl_error_text("eglCreateContext (OpenGL 4.5 core)"));
  // No EglContext owns the handle yet, so a failure here has to destroy it by hand.
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    eglDestroyContext(display, ctx);
    return fail(egl_error_text("eglMakeCurrent without a surface"));
  }
  const char* vendor = eglQueryString(display, EGL_VENDOR);
  std::string desc = "EGL " + std::to_string(major) + "." + std::to_string(minor) + " " + route +
                     " (" + (vendor ? vendor : "?") + ")";
  return std::make_unique<EglContext>(display, ctx, glm::ivec2(options.width, options.height), desc);
}

}  // namespace engine::render
