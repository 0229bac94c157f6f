/*
 * Copies a scene object's sun and skybox into the process-wide render settings when it awakes, and
 * registers both fields for reflection.
 */
#include "engine/render/SceneRenderSettings.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/RenderSettings.h"

namespace engine::render {

void SceneRenderSettings::awake() {
  RenderSettings& rs = RenderSettings::current();
  Light* light = sun.get();
  // A light of another type only earns a warning, keyed by this object's path; it is still stored
  // below.
  if (light && light->type != LightType::Directional)
    log::once("SceneRenderSettings.sun:" + object().path(), LogLevel::Warning,
              object().path() + ": SceneRenderSettings.sun: \"" + light->object().path() +
                  "\" is not a directional light; the sky and the main light ignore it");
  rs.sun = light;
  if (Material* m = skybox.get()) rs.skybox = m;
}

void SceneRenderSettings::reflect(TypeBuilder<SceneRenderSettings>& t) {
  t.field("sun", &SceneRenderSettings::sun);
  t.field("skybox", &SceneRenderSettings::skybox);
}

}  // namespace engine::render
