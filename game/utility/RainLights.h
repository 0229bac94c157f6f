#pragma once
// Thunder on the rain track: one frame after the scene starts it switches on the player car's
// rain particles, a frame later switches every car's wheel effects off, then flashes the light
// and the lightning material's "_EmissionColor" forever: a flash of 0.1..0.5 x the time scale
// game seconds, a 0.1 x time scale gap, a second flash as long, then a pause of minTime..maxTime.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine::render {
class Light;
class MeshRenderer;
}  // namespace engine::render

namespace Quenlar {

class RainLights : public engine::Component {
 public:
  float minTime = 5.0f;                                  // seconds, shortest pause between flashes
  float maxTime = 20.0f;                                 // seconds, longest pause between flashes
  float delayTime = 0.0f;                                // runtime: the pause drawn last
  engine::Ref<engine::render::Light> rLight;             // editor: the flash light
  engine::Ref<engine::render::MeshRenderer> ThunderMat;  // editor: the lightning; its shared material glows
  float maxLightIntensity = 1.0f;                        // light intensity during a flash
  float maxThunderIntensity = 5.0f;                      // emission value (all four channels) during a flash

  void start() override;

  static void reflect(engine::TypeBuilder<RainLights>& t);

 private:
  engine::Routine thunder();
  void flash(bool on);  // light and emission on (flash values) or off (0)
};

}  // namespace Quenlar
