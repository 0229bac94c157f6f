/*
 * Takes a world to pixels: render() picks a size, ensure_output() points output_ at the window's
 * back buffer or at an offscreen texture, and the forward renderer draws there. read_output() and
 * write_screenshot() read that same output_, so they need a render() before them.
 * open_render_display() builds the chain at start-up, trying a window first and an offscreen
 * context second, and hands the finished system to the runtime.
 */
#include "engine/render/RenderSystem.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Projector.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/SceneRenderSettings.h"
#include "engine/render/Screenshot.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/SdlWindowContext.h"

#include <cstdlib>

namespace engine::render {

RenderSystem::RenderSystem(GpuContext& context, GpuDevice& device)
    : context_(context), device_(device), renderer_(std::make_unique<ForwardRenderer>(device)) {
  register_render_components();
}

// The references bind to the owned objects. This works because the class declares the owning
// pointers ahead of context_ and device_, and members initialise in declaration order.
RenderSystem::RenderSystem(std::unique_ptr<GpuContext> context, std::unique_ptr<GpuDevice> device)
    : owned_context_(std::move(context)),
      owned_device_(std::move(device)),
      context_(*owned_context_),
      device_(*owned_device_),
      renderer_(std::make_unique<ForwardRenderer>(device_)) {
  register_render_components();
}

RenderSystem::~RenderSystem() {
  // The renderer and the output texture go while the device still exists, and the device while its
  // context does. With borrowed objects the last two resets act on null pointers and do nothing.
  renderer_.reset();
  device_.release(output_color_);
  owned_device_.reset();
  owned_context_.reset();
}

SdlWindowContext* RenderSystem::window() { return dynamic_cast<SdlWindowContext*>(&context_); }

// Negative sizes become 0, and a 0 in either dimension makes render() take both from the App.
void RenderSystem::set_output_size(int width, int height) {
  forced_w_ = std::max(0, width);
  forced_h_ = std::max(0, height);
}

void RenderSystem::ensure_output(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  if (context_.has_default_framebuffer()) {
    device_.set_default_framebuffer_size(width, height);
    output_ = {FramebufferHandle{}, width, height, !device_.default_framebuffer_is_srgb()};
    return;
  }
  const TextureDesc* d = device_.texture_desc(output_color_);
  // A steady size reuses the texture from frame to frame; only a missing one or a change of size
  // makes a new one.
  if (!d || d->width != width || d->height != height) {
    device_.release(output_color_);
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = TextureFormat::RGBA8;
    desc.name = "Screen";
    output_color_ = device_.create_texture(desc);
  }
  FramebufferDesc fb;
  fb.colors[0].texture = output_color_;
  // The cached framebuffer is found again each frame; it goes with the texture.
  device_.bind_render_targets(fb);
  // The device still has the framebuffer bound from the call above, so its handle is taken from
  // there.
  output_ = {device_.bound_framebuffer(), width, height, true};
}

void RenderSystem::render(World& world) {
  int w = forced_w_, h = forced_h_;
  if (context_.has_default_framebuffer()) {
    const glm::ivec2 s = context_.drawable_size();
    w = s.x;
    h = s.y;
    world.runtime().app().set_screen_size(w, h);  // follows window resizes
  } else if (w == 0 || h == 0) {
    // Both dimensions fall back together: a forced 800x0 renders at the App's size, not 800 wide.
    w = world.runtime().app().screen_width();
    h = world.runtime().app().screen_height();
  }
  ensure_output(w, h);
  // The application's quality level is the game-facing switch: follow it when it changes, so a
  // level set directly on QualitySettings holds until the game picks another.
  const int app_level = world.runtime().app().quality_level();
  // last_app_quality_ starts at -1, so the first frame applies any App level from 0 up, even over
  // one set directly before it.
  if (app_level != last_app_quality_) {
    QualitySettings::current().set_level(app_level);
    last_app_quality_ = app_level;
  }
  Time& t = world.runtime().time();
  renderer_->render(world, output_, t.time(), t.delta_time());
}

std::vector<std::uint8_t> RenderSystem::read_output() {
  device_.bind_framebuffer(output_.framebuffer);
  return device_.read_pixels({0, 0, output_.width, output_.height}, PixelFormat::RGBA8);
}

bool RenderSystem::write_screenshot(const std::string& path, std::string* error) {
  const auto px = read_output();
  // The true says that the rows run bottom-up, as read_output() returns them.
  return write_png(path, output_.width, output_.height, px, true, error);
}

void RenderSystem::present() { context_.swap_buffers(); }

RenderDisplayResult open_render_display(Runtime& runtime, const RenderDisplayOptions& o) {
  RenderDisplayResult out;
  std::unique_ptr<GpuContext> context;
  std::string error;
  // Only presence counts: a variable set to an empty string is still non-null and lets the window
  // be tried.
  const bool display_exists = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
  if (!o.headless && display_exists) {
    WindowOptions w;
    w.title = o.title;
    w.width = o.width;
    w.height = o.height;
    w.vsync = o.vsync;
    w.fullscreen = o.fullscreen;
    context = SdlWindowContext::create(w, &error);
    if (!context) out.message = "no window (" + error + "): running headless";
  }
  // Recorded before the fallback below, after which a non-null context no longer tells the two
  // cases apart.
  out.windowed = context != nullptr;
  if (!context) {
    HeadlessContextOptions h;
    h.width = o.width;
    h.height = o.height;
    h.debug = false;
    context = create_headless_context(h, &error);
    if (!context) {
      out.message = "no GL context: " + error;
      return out;
    }
  }
  auto device = GpuDevice::create(&error);
  if (!device) {
    out.message = "no GPU device: " + error;
    // The window closes with the local context on return, so the flag is taken back; system stays
    // null.
    out.windowed = false;
    return out;
  }
  // The size must be read here, before the context is moved into the system.
  const glm::ivec2 size = out.windowed ? context->drawable_size() : glm::ivec2(o.width, o.height);
  runtime.app().set_screen_size(size.x, size.y);
  runtime.app().set_platform(out.windowed ? Platform::Desktop : Platform::Headless);
  auto system = std::make_unique<RenderSystem>(std::move(context), std::move(device));
  if (!out.windowed) system->set_output_size(o.width, o.height);
  out.system = runtime.add_subsystem(std::move(system));
  return out;
}

void install_shader_asset_loader(Assets& assets) {
  assets.set_loader<Shader>([](const std::string& name) { return ShaderLibrary::global().find(name); });
}

void register_render_components() {
  register_component<Camera>("Camera");
  register_component<Light>("Light");
  register_component<MeshFilter>("MeshFilter");
  register_component<MeshRenderer>("MeshRenderer");
  register_component<ParticleSystem>("ParticleSystem");
  register_component<Projector>("Projector");
  register_component<SceneRenderSettings>("SceneRenderSettings");
}

}  // namespace engine::render
