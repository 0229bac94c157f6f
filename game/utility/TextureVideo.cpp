/*
 * Picks the picture from the game clock at each update and keeps no counter, so a slow frame skips
 * pictures and does not slow the loop.
 */
#include "game/utility/TextureVideo.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace Quenlar {

void TextureVideo::start() { meshRenderer = get_component<engine::render::MeshRenderer>(); }

void TextureVideo::update() {
  engine::render::MeshRenderer* renderer = meshRenderer.get();
  // An empty list has to stop here: the fmod below would divide by 0 and frames.size() - 1 would
  // wrap.
  if (!renderer || frames.empty()) {
    engine::log::once("TextureVideo:" + object().path(), engine::LogLevel::Warning,
                      "TextureVideo on '" + object().path() + "' needs a mesh renderer and at least one frame; it does not play");
    return;
  }
  const float shown = std::floor(engine::time().time() * framesPerSecond);
  const float count = float(frames.size());
  // At 10 per second, time 1.25 gives shown 12, and with 5 frames index 2.
  float index = std::fmod(shown, count);
  // fmod keeps the sign, so -3 with 5 frames becomes 2; a NaN fails the test as well and becomes
  // 0.
  if (!(index >= 0.0f)) index = index < 0.0f ? index + count : 0.0f;  // a negative rate plays backwards
  engine::render::Texture* texture = frames[std::min(static_cast<size_t>(index), frames.size() - 1)].get();
  engine::render::Material* material = renderer->material();
  if (!material) return;
  material->set_main_texture(texture ? texture->handle() : engine::render::TextureHandle{});
}

void TextureVideo::reflect(engine::TypeBuilder<TextureVideo>& t) {
  t.field("frames", &TextureVideo::frames);
  t.field("framesPerSecond", &TextureVideo::framesPerSecond);
  t.field("meshRenderer", &TextureVideo::meshRenderer);
}

}  // namespace Quenlar
