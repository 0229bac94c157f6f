/*
 * Binds the HUD to the player car over two frames, then runs a small burn-or-refill state machine
 * each frame. Input only sets nitroState; update alone turns that request into changes of tank,
 * mass, sound and flames, through burn and restore. Touch handlers and the keyboard path exclude
 * each other through PC_Mode, so one source drives the request at a time. Until binding succeeds
 * and the race starts, ready() holds back both the handlers and the frame update.
 */
#include "game/utility/Nitro.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "game/car/EasyCarController.h"
#include "game/utility/InputSystem.h"
#include "game/utility/Nitro_Feature.h"
#include "game/utility/Screen_Mud.h"

namespace Quenlar {

namespace {

void show(const engine::Ref<engine::Object>& panel, bool on) {
  if (engine::Object* object = panel.get()) object->set_active(on);
}

}  // namespace

void Nitro::start() { start_routine(set_up_sequence()); }

engine::Routine Nitro::set_up_sequence() {
  co_await engine::next_frame();
  Nitro_Feature* first = world().find_first<Nitro_Feature>();
  if (first && !first->enableNitro) {
    show(mobileUI, false);
    show(PcUI, false);
    co_return;
  }
  // Awaiting the second routine here makes its own one-frame wait start only after the check above
  // has passed.
  co_await bind_player();
}

engine::Routine Nitro::bind_player() {
  co_await engine::next_frame();
  engine::Object* player = world().find_with_tag("Player");
  if (!player) {
    engine::log::once("Nitro.player:" + object().path(), engine::LogLevel::Warning,
                      "Nitro on '" + object().path() + "': no object tagged 'Player'; nitro stays off");
    co_return;
  }
  carController = player->get_component<EasyCarController>();
  screenMud = world().find_first<Screen_Mud>();
  carRigidbody = player->get_component<engine::RigidBody>();
  // Captured before any boost, this is the reference that burn scales and restore writes back.
  // Taking it while the car is lightened would make the reduced mass the normal one.
  if (engine::RigidBody* body = carRigidbody.get()) mass = body->mass();
  nitroController = player->get_component<Nitro_Feature>();
  inputSystem = world().find_first<InputSystem>();
  // Warns without returning, so the panel for the control type is still chosen below; ready() is
  // what keeps nitro off.
  if (!carController || !nitroController || !carRigidbody)
    engine::log::once("Nitro.car:" + object().path(), engine::LogLevel::Warning,
                      "Nitro on '" + object().path() + "': the player car '" + player->path() +
                          "' lacks its EasyCarController, Nitro_Feature or rigid body; nitro stays off");
  InputSystem* input = inputSystem.get();
  if (!input) {
    engine::log::once("Nitro.input:" + object().path(), engine::LogLevel::Warning,
                      "Nitro on '" + object().path() + "': no InputSystem in the scene; the nitro key is not read");
    co_return;
  }
  if (input->controlType == InputType::Keyboard) {
    PC_Mode = true;
    show(mobileUI, false);
    show(PcUI, true);
  } else if (input->controlType == InputType::Mobile) {
    PC_Mode = false;
    show(mobileUI, true);
    show(PcUI, false);
  }
}

// Guards the later dereferences of nitroController. The mud overlay and input system are left out
// because their users test them separately.
bool Nitro::ready() const {
  Nitro_Feature* tank = nitroController.get();
  return carController && carRigidbody && tank && tank->raceIsStarted;
}

// Sets a request that lasts until release. If the tank runs dry while the button is held,
// nitroState stays set and the refill branch is not reached until the button comes up.
void Nitro::Apply_Nitro() {
  if (PC_Mode || !ready()) return;
  nitroState = nitroController->Amount > 0.0f;
}

void Nitro::Release_Nitro() {
  if (PC_Mode || !ready()) return;
  nitroState = false;
}

void Nitro::set_mass(float kg) {
  if (engine::RigidBody* body = carRigidbody.get()) body->set_mass(kg);
}

// Can be repeated without harm, which matters because update calls it on each refilling frame: it
// writes fixed values and stops the sound only if it is playing.
void Nitro::restore(Nitro_Feature& tank) {
  engine::AudioSource* source = tank.nitroSource.get();
  if (source && source->is_playing()) source->stop();
  if (EasyCarController* controller = carController.get()) controller->nitro_Mode = false;
  set_mass(mass);
  set_flames(tank.nitroParticles, false);
}

void Nitro::burn(Nitro_Feature& tank) {
  tank.Amount -= tank.reduceRate * engine::time().delta_time();
  // Scales the set-up mass, not the body's current one, so repeated frames do not compound: 1200
  // kg at X1 gives 600 on each burning frame.
  set_mass(boosted_mass(mass, tank.nitroBoost));
  engine::AudioSource* source = tank.nitroSource.get();
  // Starting the source only when it is silent keeps the sound from restarting every frame.
  if (source && !source->is_playing()) source->play();
  if (EasyCarController* controller = carController.get()) controller->nitro_Mode = true;
  if (Screen_Mud* mud = screenMud.get()) {
    mud->Apply_Mud(0.0f);
  } else {
    engine::log::once("Nitro.mud:" + object().path(), engine::LogLevel::Warning,
                      "Nitro on '" + object().path() + "': no Screen_Mud in the scene; burning shows no mud");
  }
  set_flames(tank.nitroParticles, true);
}

void Nitro::update() {
  if (!ready()) return;
  Nitro_Feature& tank = *nitroController.get();

  if (PC_Mode) {
    if (InputSystem* input = inputSystem.get()) {
      const engine::Input& keys = engine::input();
      if (keys.get_key(input->Nitro)) nitroState = tank.Amount > 0.0f;
      // Tested after the held key, so a release wins if both report in the same frame.
      if (keys.get_key_up(input->Nitro)) nitroState = false;
    }
  }

  if (!nitroState) {
    if (tank.Amount < 100.0f) {
      tank.Amount += tank.increaseRate * engine::time().delta_time();
      restore(tank);
    }
  } else {
    // Burning may take the tank below 0: 0.1 left, at a rate of 20 and a 0.02 s frame, ends at
    // -0.3. The check that follows then restores the car within the same frame.
    if (tank.Amount > 0.0f) burn(tank);
    // At or below 0 the tank is dry: back to the normal car although the button may be held.
    if (tank.Amount <= 0.0f) restore(tank);
  }

  // Amount runs on a scale of 100 and the bars on a scale of 1, so 35 fills 0.35 of them.
  const float fill = tank.Amount / 100.0f;
  if (engine::Image* bar = nitroSliderMobile.get()) bar->set_fill_amount(fill);
  if (engine::Image* bar = nitroSliderPC.get()) bar->set_fill_amount(fill);
}

void Nitro::reflect(engine::TypeBuilder<Nitro>& t) {
  t.field("nitroSliderMobile", &Nitro::nitroSliderMobile);
  t.field("nitroSliderPC", &Nitro::nitroSliderPC);
  t.field("mobileUI", &Nitro::mobileUI);
  t.field("PcUI", &Nitro::PcUI);
  t.field("carRigidbody", &Nitro::carRigidbody);
  t.field("carController", &Nitro::carController);
  t.field("nitroController", &Nitro::nitroController);
  t.field("inputSystem", &Nitro::inputSystem);
  t.field("screenMud", &Nitro::screenMud);
  t.field("nitroState", &Nitro::nitroState);
  t.field("PC_Mode", &Nitro::PC_Mode);
  t.field("mass", &Nitro::mass);
  t.operation("Apply_Nitro", &Nitro::Apply_Nitro);
  t.operation("Release_Nitro", &Nitro::Release_Nitro);
}

}  // namespace Quenlar
