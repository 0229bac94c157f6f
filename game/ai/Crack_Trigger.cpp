/*
 * Breaks an object when a tagged car touches it: the pieces get rigid bodies, and a routine plays
 * the sound, waits and destroys the object. The routine sets startDestroy before its wait, which
 * keeps later contacts from starting it again.
 */
#include "game/ai/Crack_Trigger.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"

namespace Quenlar {

void Crack_Trigger::on_trigger_enter(engine::Collider& other) {
  const engine::Object& car = other.object();
  if (!car.compare_tag(playerTag) && !car.compare_tag(racerTag)) return;
  for (const engine::Ref<engine::Object>& ref : crackRigids) {
    engine::Object* piece = ref.get();
    // This loop runs at each car contact, so the test for an existing body keeps a piece from
    // getting a second one. Empty entries are skipped.
    if (piece && !piece->get_component<engine::RigidBody>()) piece->add_component<engine::RigidBody>();
  }
  if (!startDestroy) start_routine(Destroy_Delay());
}

engine::Routine Crack_Trigger::Destroy_Delay() {
  startDestroy = true;
  if (auto* sound = get_component<engine::AudioSource>()) {
    sound->play();
  } else {
    engine::log::once("Crack_Trigger.sound:" + object().path(), engine::LogLevel::Warning,
                      "Crack_Trigger on '" + object().path() + "' has no audio source; it breaks silently");
  }
  co_await engine::wait_seconds(destroyDelay);
  // Must stay the last step, because this component belongs to the object being destroyed.
  world().destroy(&object());
}

void Crack_Trigger::reflect(engine::TypeBuilder<Crack_Trigger>& t) {
  t.field("playerTag", &Crack_Trigger::playerTag);
  t.field("racerTag", &Crack_Trigger::racerTag);
  t.field("destroyDelay", &Crack_Trigger::destroyDelay);
  t.field("startDestroy", &Crack_Trigger::startDestroy);
  t.field("crackRigids", &Crack_Trigger::crackRigids);
}

}  // namespace Quenlar
