/*
 * Copies the CPU draw list into one vertex and one index buffer and draws it with the "UI"
 * material. Textures are mirrored in a cache that is refreshed when their version changes and
 * trimmed when they go unused. attach hooks drawing into the renderer's overlay callback and gives
 * the layout helpers their camera projection. That callback holds this object, so detach must come
 * before destruction.
 */
#include "engine/ui/gpu/UiGpuRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/ColorSpace.h"
#include "engine/render/ForwardRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderProperty.h"
#include "engine/ui/UiLayout.h"

#include <glm/gtc/matrix_transform.hpp>

#include <vector>

namespace engine {

namespace {

// The interleaved layout sent to the GPU; a changed field type needs the matching attribute format
// changed in the constructor.
struct GpuVertex {
  float position[3];
  float color[4];
  float uv[2];
};

// The vertex inputs of the engine's mesh shaders that the UI uses.
constexpr std::uint32_t kPositionLocation = 0, kColorLocation = 3, kUvLocation = 4;

}  // namespace

// Without the shader, material_ stays null and draw returns early, so the rest of the engine runs
// on without a UI.
UiGpuRenderer::UiGpuRenderer(render::GpuDevice& device) : device_(device) {
  if (auto shader = render::Shader::find("UI"))
    material_ = render::Material::create(shader, "UI");
  else
    log::error("UI: the \"UI\" shader is missing; the UI will not be drawn");
  vertex_buffer_ = device_.create_buffer(sizeof(GpuVertex) * 4, nullptr, render::BufferUsage::Dynamic, "UI vertices");
  index_buffer_ = device_.create_buffer(sizeof(std::uint32_t) * 6, nullptr, render::BufferUsage::Dynamic, "UI indices");
  render::VertexLayout layout;
  layout.attributes = {{kPositionLocation, render::VertexFormat::Float3, offsetof(GpuVertex, position), 0},
                       {kColorLocation, render::VertexFormat::Float4, offsetof(GpuVertex, color), 0},
                       {kUvLocation, render::VertexFormat::Float2, offsetof(GpuVertex, uv), 0}};
  layout.strides = {sizeof(GpuVertex)};
  const render::BufferHandle streams[] = {vertex_buffer_};
  vertex_array_ = device_.create_vertex_array(layout, streams, index_buffer_, "UI");
}

UiGpuRenderer::~UiGpuRenderer() {
  for (auto& [key, t] : textures_) device_.release(t.handle);
  device_.release(vertex_array_);
  device_.release(vertex_buffer_);
  device_.release(index_buffer_);
}

render::TextureHandle UiGpuRenderer::texture_for(const UiTextureData* data, bool srgb) {
  if (!data) return device_.white_texture();
  // One image can be needed both as sRGB and as plain RGBA8, so each id owns two keys: id 7 gives
  // 14 for plain and 15 for sRGB.
  const std::uint64_t key = data->id * 2 + (srgb ? 1 : 0);
  GpuTexture& t = textures_[key];
  // Marked before the early returns, so a cache hit also counts as use and protects the entry from
  // eviction.
  t.last_used = frame_;
  if (device_.is_alive(t.handle) && t.version == data->version) return t.handle;
  const std::size_t bytes = std::size_t(data->width) * std::size_t(data->height) * 4;
  // The upload is told to read this many bytes, so a shorter buffer must not reach it; a 16x16
  // image needs 1024.
  if (data->width <= 0 || data->height <= 0 || data->rgba.size() < bytes) {
    log::once("ui-texture-size:" + std::to_string(data->id), LogLevel::Warning,
              "UI: a texture of " + std::to_string(data->width) + "x" + std::to_string(data->height) +
                  " has " + std::to_string(data->rgba.size()) + " bytes; drawn white");
    return device_.white_texture();
  }
  const render::TextureDesc* have = device_.texture_desc(t.handle);
  // Storage is recreated only when the size changes; otherwise new pixels go into the existing
  // texture. The format needs no check because it is part of the key.
  if (!have || have->width != data->width || have->height != data->height) {
    device_.release(t.handle);
    render::TextureDesc d;
    d.format = srgb ? render::TextureFormat::SRGB8_A8 : render::TextureFormat::RGBA8;
    d.width = data->width;
    d.height = data->height;
    d.sampler.filter = render::FilterMode::Bilinear;
    d.sampler.wrap = render::WrapMode::Clamp;
    d.name = "UI texture";
    t.handle = device_.create_texture(d);
  }
  device_.upload_texture(t.handle, 0, 0, render::PixelFormat::RGBA8, data->rgba.data(), bytes);
  t.version = data->version;
  return t.handle;
}

void UiGpuRenderer::evict_unused() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // frame_ advances once per draw call, so age is counted in draws, not in time.
    if (frame_ - it->second.last_used > kTextureKeepFrames) {
      device_.release(it->second.handle);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

void UiGpuRenderer::draw(const UiDrawList& list, bool target_encodes_srgb) {
  ++frame_;
  // Runs before the early return, so textures are still released while the UI has nothing to show.
  evict_unused();
  if (list.commands.empty() || !material_) return;
  std::vector<GpuVertex> vertices;
  vertices.reserve(list.vertices.size());
  for (const UiVertex& v : list.vertices) {
    // A target that encodes sRGB on write would brighten colours that are already encoded, so they
    // are made linear first. Textures get the sRGB format in the same case, for the same reason.
    const Color c = target_encodes_srgb ? render::gamma_to_linear(v.color) : v.color;
    vertices.push_back({{v.position.x, v.position.y, 0.0f}, {c.r, c.g, c.b, c.a}, {v.uv.x, v.uv.y}});
  }
  device_.update_buffer(vertex_buffer_, 0, vertices.data(), vertices.size() * sizeof(GpuVertex));
  device_.update_buffer(index_buffer_, 0, list.indices.data(), list.indices.size() * sizeof(std::uint32_t));

  // Keeps the projection finite when the screen size is zero, as ortho divides by width and
  // height.
  const Vec2 screen(list.screen_size.x >= 1.0f ? list.screen_size.x : 1.0f, list.screen_size.y >= 1.0f ? list.screen_size.y : 1.0f);
  const Mat4 projection = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
  static const int kMatrixVP = render::shader_property_id("_MatrixVP");
  static const int kNonJittered = render::shader_property_id("_NonJitteredMatrixVP");
  static const int kPrevVP = render::shader_property_id("_PrevMatrixVP");
  static const int kObjectToWorld = render::shader_property_id("_ObjectToWorld");
  static const int kWorldToObject = render::shader_property_id("_WorldToObject");
  static const int kPrevObjectToWorld = render::shader_property_id("_PrevObjectToWorld");
  static const int kMainTex = render::shader_property_id("_MainTex");
  render::PropertySheet per_draw;
  // Vertices are already in screen pixels, so the object matrices are identity and one projection
  // serves all three slots. Current and previous positions then match.
  for (int id : {kMatrixVP, kNonJittered, kPrevVP}) per_draw.set(id, projection);
  for (int id : {kObjectToWorld, kWorldToObject, kPrevObjectToWorld}) per_draw.set(id, Mat4(1.0f));
  // A scissor rectangle left on by earlier drawing would clip the UI.
  device_.set_scissor(false);

  size_t i = 0;
  while (i < list.commands.size()) {
    // Neighbouring commands with one texture and contiguous indices go in one draw.
    const UiDrawCommand& first = list.commands[i];
    // Runs starting at 0, 6 and 12 with counts 6, 6 and 3 become one draw of 15 indices. Only
    // neighbours merge, since reordering would change what covers what.
    std::uint32_t count = first.index_count;
    size_t j = i + 1;
    while (j < list.commands.size() && list.commands[j].texture == first.texture &&
           list.commands[j].first_index == first.first_index + count) {
      count += list.commands[j].index_count;
      ++j;
    }
    per_draw.set(kMainTex, texture_for(first.texture, target_encodes_srgb));
    if (material_->bind(device_, 0, &per_draw))
      device_.draw(vertex_array_, render::PrimitiveTopology::Triangles, first.first_index, count, true,
                   render::IndexType::U32);
    i = j;
  }
}

void UiGpuRenderer::attach(render::ForwardRenderer& renderer) {
  renderer.ui_overlay = [this](render::GpuDevice&, const render::RenderOutput& output) {
    if (!Runtime::has_current()) return;
    draw(builder_.build(Runtime::current().world()), !output.encode_srgb);
  };
  // This lambda captures nothing, so it stays valid after detach, which leaves it installed.
  ui::set_camera_projection([](const Component& c, const Vec3& world) {
    const auto* cam = dynamic_cast<const render::Camera*>(&c);
    if (!cam) return world;
    const Vec2 screen = ui::screen_size();
    const Vec3 vp = cam->world_to_viewport_point(world, cam->aspect(int(screen.x), int(screen.y)));
    // The camera's rect is a fraction of the screen. With rect x 0.5, width 0.5 and viewport x 0.5
    // on a 1920 pixel screen, the result is (0.5 + 0.25) * 1920 = 1440.
    return Vec3((cam->rect.x + vp.x * cam->rect.z) * screen.x, (cam->rect.y + vp.y * cam->rect.w) * screen.y, vp.z);
  });
}

void UiGpuRenderer::detach(render::ForwardRenderer& renderer) { renderer.ui_overlay = nullptr; }

}  // namespace engine
