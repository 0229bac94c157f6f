#pragma once
// An older per-wheel tyre-smoke and trail effect; it acts only where a car template places it on
// a wheel, and nothing calls its operations. Before the first frame it takes the car's first
// particle system (stopped) for the smoke, its wheel collider and audio source, and makes the
// shared "Skid Trails - Detached" object once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class AudioSource;
class Transform;
class WheelCollider;
namespace render {
class ParticleSystem;
}
}  // namespace engine

namespace Quenlar {

class WheelEffects : public engine::Component {
 public:
  engine::Ref<engine::Transform> SkidTrailPrefab;           // editor: trail template
  static engine::Ref<engine::Transform> skidTrailsDetachedParent;  // shared parent of ended trails
  engine::Ref<engine::render::ParticleSystem> skidParticles;  // the car's smoke
  bool skidding = false;       // a trail runs
  bool PlayingAudio = false;   // the skid sound plays
  engine::Ref<engine::AudioSource> m_AudioSource;
  engine::Ref<engine::Transform> m_SkidTrail;                 // the current trail
  engine::Ref<engine::WheelCollider> m_WheelCollider;

  // Moves the smoke to the wheel's contact (a radius below the wheel), emits one particle and
  // starts a trail unless one runs.
  void EmitTyreSmoke();
  // A trail copy under the wheel, a radius below it, while skidding.
  engine::Routine StartSkidTrail();
  // Hands the trail to the shared object and destroys it 10 s later.
  void EndSkidTrail();
  void PlayAudio();
  void StopAudio();

  void start() override;

  static void reflect(engine::TypeBuilder<WheelEffects>& t);
};

}  // namespace Quenlar
