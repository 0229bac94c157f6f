/*
 * Switches between the camera objects in a list by turning every entry off and then one back on.
 * NextCamera() only works out an index and leaves the switching to SelectCamera(), which also sets
 * anti-aliasing from the stored quality level. Problems go through report(), which keeps one bit
 * per kind of fault so that repeated switching does not flood the log.
 */
#include "game/utility/CameraSwitch.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "game/utility/SettingsKeys.h"

namespace Quenlar {

namespace {

// Each value is a separate bit, so reported_ can remember any combination of them; a new fault
// needs the next power of two.
enum : std::uint32_t {
  kNoMainCamera = 1,
  kEmptyList = 2,
  kBadIndex = 4,
  kMissingEntry = 8,
  kNoCamera = 16,
  kNoListener = 32,
};

// The pipeline's temporal anti-aliasing qualities used here (0 Very Low .. 4 Very High).
constexpr int kTaaHigh = 3;
constexpr int kTaaVeryHigh = 4;

void apply_quality_anti_aliasing(engine::render::Camera& camera, int quality_level) {
  using engine::render::AntiAliasing;
  switch (quality_level) {
    case 0:
    case 1: camera.anti_aliasing = AntiAliasing::None; break;
    case 2:
      camera.anti_aliasing = AntiAliasing::Temporal;
      camera.taa_quality = kTaaHigh;
      break;
    case 3:
    case 4:
      camera.anti_aliasing = AntiAliasing::Temporal;
      camera.taa_quality = kTaaVeryHigh;
      break;
    default: break;  // 5 and anything else: the camera keeps its own settings
  }
}

}  // namespace

// Logs a kind of fault the first time only. The bit stands for the kind, not the text, so after
// cameras[1] was reported empty, an empty cameras[2] stays silent. It is const because reported_
// is mutable.
bool CameraSwitch::report(std::uint32_t fault, const std::string& line) const {
  if (reported_ & fault) return false;
  reported_ |= fault;
  engine::log::warning("CameraSwitch on \"" + object().path() + "\": " + line);
  return false;
}

void CameraSwitch::start() {
  mainCamera = world().find("Main Camera");
  if (!mainCamera) report(kNoMainCamera, "no object named \"Main Camera\"; slot 0 is left empty");
  if (cameras.empty()) {
    report(kEmptyList, "cameras is empty; nothing can be selected");
    return;
  }
  // Replaces whatever the editor put in slot 0, and needs the empty check above because it indexes
  // the list directly.
  cameras[0] = mainCamera;
}

void CameraSwitch::NextCamera() {
  const int count = int(cameras.size());
  // With three entries the index runs 0, 1, 2, 0. With none, count - 1 is -1, so the index becomes
  // 0 and SelectCamera() rejects it.
  currentCamera = currentCamera >= count - 1 ? 0 : currentCamera + 1;
  SelectCamera(currentCamera);
}

void CameraSwitch::SelectCamera(int index) {
  if (index < 0 || index >= int(cameras.size())) {
    report(kBadIndex, "camera index " + std::to_string(index) + " is outside cameras (" +
                          std::to_string(cameras.size()) + " entries); selection skipped");
    return;
  }
  // Everything goes off before the chosen entry goes on, so two listeners or cameras are not left
  // enabled together. The chosen entry is switched off here as well and restored below.
  for (size_t i = 0; i < cameras.size(); ++i) {
    engine::Object* entry = cameras[i].get();
    if (!entry) {
      report(kMissingEntry, "cameras[" + std::to_string(i) + "] is empty");
      continue;
    }
    entry->set_active(false);
    if (auto* listener = entry->get_component<engine::AudioListener>()) listener->set_enabled(false);
    if (auto* camera = entry->get_component<engine::render::Camera>()) camera->set_enabled(false);
  }
  engine::Object* chosen = cameras[size_t(index)].get();
  if (!chosen) return;  // reported above
  chosen->set_active(true);
  if (auto* listener = chosen->get_component<engine::AudioListener>())
    listener->set_enabled(true);
  else
    report(kNoListener, "\"" + chosen->path() + "\" has no AudioListener");
  auto* camera = chosen->get_component<engine::render::Camera>();
  if (!camera) {
    report(kNoCamera, "\"" + chosen->path() + "\" has no Camera; anti-aliasing skipped");
    return;
  }
  camera->set_enabled(true);
  // The quality level is read at each selection, so a changed setting shows at the next switch.
  apply_quality_anti_aliasing(*camera, settings::read(settings::QualityLevel()));
}

void CameraSwitch::reflect(engine::TypeBuilder<CameraSwitch>& t) {
  t.field("cameras", &CameraSwitch::cameras);
  t.operation("NextCamera", &CameraSwitch::NextCamera);
  t.operation("SelectCamera", &CameraSwitch::SelectCamera);
}

}  // namespace Quenlar
