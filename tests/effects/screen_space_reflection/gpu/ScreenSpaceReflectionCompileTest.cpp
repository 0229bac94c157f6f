// Every pass of the reflection shader, in every keyword combination, compiles and links as GLSL
// 3.30 core and as GLSL ES 3.00 (what a phone's driver takes), not only as the engine's 4.50: a
// core-only function or an implicit int-to-float conversion that 4.50 forgives fails here. Each
// test makes its own headless context on Mesa: desktop OpenGL for 3.30, OpenGL ES 3.0 for ES.

#include <gtest/gtest.h>

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "effects/screen_space_reflection/ScreenSpaceReflectionQorv.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Shader.h"

namespace {

using engine::render::ProgramSources;
using engine::render::Shader;

// Skips without a driver on a developer machine; in CI a missing context is a failure.
#define REQUIRE_CONTEXT(ok, why)                                      \
  if (!(ok)) {                                                        \
    if (std::getenv("CI")) FAIL() << "no GL context in CI: " << why; \
    GTEST_SKIP() << "no GL context: " << why;                         \
  }

// Replaces the engine's version line with `header` (a version and what that version needs).
std::string retarget(const std::string& stage, const std::string& header) {
  const std::string engine_version = "#version 450 core\n";
  if (stage.rfind(engine_version, 0) != 0) return stage;  // the test then fails on the output
  return header + stage.substr(engine_version.size());
}

// Compiles and links one variant; empty on success, else the stage that failed and its log.
std::string build(const ProgramSources& src, const std::string& header) {
  std::string failure;
  GLuint program = glCreateProgram();
  std::vector<GLuint> shaders;
  for (auto [type, text, label] : {std::tuple{GLenum(GL_VERTEX_SHADER), &src.vertex, "vertex"},
                                   std::tuple{GLenum(GL_FRAGMENT_SHADER), &src.fragment, "fragment"}}) {
    const std::string code = retarget(*text, header);
    const char* p = code.c_str();
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[4096] = {};
      glGetShaderInfoLog(s, sizeof log, nullptr, log);
      failure += std::string(label) + ": " + log;
    }
    glAttachShader(program, s);
    shaders.push_back(s);
  }
  if (failure.empty()) {
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[4096] = {};
      glGetProgramInfoLog(program, sizeof log, nullptr, log);
      failure = std::string("link: ") + log;
    }
  }
  for (GLuint s : shaders) glDeleteShader(s);
  glDeleteProgram(program);
  return failure;
}

// Every pass with every combination of the shader's two keywords.
void expect_every_variant_builds(const std::string& header) {
  auto shader = Shader::find(effects::ScreenSpaceReflectionQorv::ssrShaderName);
  ASSERT_NE(shader, nullptr);
  ASSERT_EQ(shader->pass_count(), 5);
  const std::vector<std::vector<std::string>> keyword_sets = {
      {}, {"_BACKFACE_ENABLED"}, {"_SSR_APPROX_COLOR_MIPMAPS"}, {"_BACKFACE_ENABLED", "_SSR_APPROX_COLOR_MIPMAPS"}};
  for (int pass = 0; pass < shader->pass_count(); ++pass)
    for (const auto& keywords : keyword_sets) {
      ProgramSources src;
      std::string error;
      ASSERT_TRUE(shader->assemble(pass, keywords, &src, &error)) << error;
      EXPECT_EQ(build(src, header), "") << src.label;
    }
}

TEST(ReflectionShaderCompileTest, EveryPassBuildsAsGlsl330Core) {
  std::string error;
  std::unique_ptr<engine::render::GpuContext> context = engine::render::create_headless_context({}, &error);
  REQUIRE_CONTEXT(context, error);
  expect_every_variant_builds("#version 330 core\n");
}

// An OpenGL ES 3.0 context on the surfaceless platform, current while it lives.
class GlesContext {
 public:
  GlesContext() {
    display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, &major, &minor)) {
      error_ = "no surfaceless EGL display";
      return;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
      error_ = "eglBindAPI(EGL_OPENGL_ES_API) failed";
      return;
    }
    const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attribs);
    if (context_ == EGL_NO_CONTEXT) {
      error_ = "eglCreateContext (OpenGL ES 3.0) failed";
      return;
    }
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) error_ = "eglMakeCurrent failed";
  }
  ~GlesContext() {
    if (context_ != EGL_NO_CONTEXT) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    eglBindAPI(EGL_OPENGL_API);  // what the engine's contexts expect to find
  }
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  std::string error_;
};

TEST(ReflectionShaderCompileTest, EveryPassBuildsAsGlslEs300) {
  GlesContext gles;
  REQUIRE_CONTEXT(gles.ok(), gles.error());
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION));
  ASSERT_NE(version.find("OpenGL ES GLSL ES 3."), std::string::npos) << version;
  // ES has no default float precision in fragment shaders; the reflections need full precision
  // for depths and uvs.
  expect_every_variant_builds("#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n");
}

}  // namespace
