/*
 * Emits tyre smoke at a wheel, keeps a trail object under it during a skid, and switches the skid
 * sound. Emitting smoke also starts the trail routine, which raises skidding and idles until the
 * end operation clears that flag, detaches the trail and schedules its destruction. The references
 * gathered on start are what the operations rely on, and all wheels share one parent object for
 * ended trails.
 */
#include "effects/skid_marks/WheelEffects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

namespace Quenlar {

namespace {
constexpr float kTrailLifetime = 10.0f;  // game seconds an ended trail stays
}  // namespace

engine::Ref<engine::Transform> WheelEffects::skidTrailsDetachedParent;

void WheelEffects::reflect(engine::TypeBuilder<WheelEffects>& t) {
  using W = WheelEffects;
  t.field("SkidTrailPrefab", &W::SkidTrailPrefab);
  t.field("skidParticles", &W::skidParticles);
  t.field("skidding", &W::skidding);
  t.field("PlayingAudio", &W::PlayingAudio);
  t.field("m_AudioSource", &W::m_AudioSource);
  t.field("m_SkidTrail", &W::m_SkidTrail);
  t.field("m_WheelCollider", &W::m_WheelCollider);
  t.operation("EmitTyreSmoke", &W::EmitTyreSmoke);
  t.operation("EndSkidTrail", &W::EndSkidTrail);
  t.operation("PlayAudio", &W::PlayAudio);
  t.operation("StopAudio", &W::StopAudio);
}

void WheelEffects::start() {
  // The search starts at the root, so the wheels of one car share the same particle system. It is
  // stopped because particles are to come from the explicit emit calls.
  skidParticles = object().root()->get_component_in_children<engine::render::ParticleSystem>();
  if (!skidParticles) engine::log::warning(" no particle system found on car to generate smoke particles");
  else skidParticles->stop();
  m_WheelCollider = get_component<engine::WheelCollider>();
  m_AudioSource = get_component<engine::AudioSource>();
  // A weak reference: the shared object goes with its scene and is made again in the next one.
  if (!skidTrailsDetachedParent) skidTrailsDetachedParent = &world().create_object("Skid Trails - Detached")->transform();
}

void WheelEffects::EmitTyreSmoke() {
  engine::WheelCollider* wheel = m_WheelCollider.get();
  engine::render::ParticleSystem* smoke = skidParticles.get();
  // Without smoke or a wheel collider nothing happens at all, and no trail starts either.
  if (!wheel || !smoke) return;
  smoke->object().transform().set_position(object().transform().position() -
                                           object().transform().up() * wheel->radius());
  smoke->emit(1);
  // The routine sets skidding itself, and this test keeps repeated calls during one skid from
  // starting another trail.
  if (!skidding) start_routine(StartSkidTrail());
}

engine::Routine WheelEffects::StartSkidTrail() {
  skidding = true;
  engine::WheelCollider* wheel = m_WheelCollider.get();
  // With no prefab the routine still runs and holds skidding; there is just no trail object.
  if (engine::Transform* prefab = SkidTrailPrefab.get(); prefab && wheel) {
    engine::Object* copy = world().instantiate(prefab->object(), std::nullopt, std::nullopt, &object());
    copy->transform().set_local_position(engine::Vec3(0.0f, -wheel->radius(), 0.0f));
    m_SkidTrail = &copy->transform();
  }
  while (skidding) co_await engine::next_frame();
}

void WheelEffects::EndSkidTrail() {
  // Cleared before the null check, so the waiting routine ends even when no trail was made.
  skidding = false;
  engine::Transform* trail = m_SkidTrail.get();
  if (!trail) return;
  // Under the shared parent the trail no longer follows the wheel and stays behind while its
  // lifetime runs out.
  trail->set_parent(skidTrailsDetachedParent.get());
  world().destroy(&trail->object(), kTrailLifetime);
  // With the reference emptied, a second call returns early and does not schedule the same object
  // again.
  m_SkidTrail = nullptr;
}

void WheelEffects::PlayAudio() {
  if (engine::AudioSource* s = m_AudioSource.get()) s->play();
  // The flag records the request, so it is set even when the wheel has no audio source.
  PlayingAudio = true;
}

void WheelEffects::StopAudio() {
  if (engine::AudioSource* s = m_AudioSource.get()) s->stop();
  PlayingAudio = false;
}

}  // namespace Quenlar
