#pragma once
// The race HUD's nitro: reads the player's nitro key (keyboard) or touch button, drains and
// refills the player car's tank (Nitro_Feature), lightens the car while it burns and shows the
// tank on both bars.
//
// Set-up, one frame after the start: when the scene's first Nitro_Feature has enableNitro clear,
// both panels hide and nothing else happens. One more frame later the player car (tagged
// "Player", spawned by the race manager by then) is bound: its controller, rigid body and mass,
// its tank; the scene's first Screen_Mud and InputSystem; the panel of the control type shows.
//
// Each frame after the race has started: burning while nitroState is set and the tank is above 0
// (Amount falls by reduceRate per second, mass := the set-up mass scaled by the tank's boost,
// sound and flames on, nitro_Mode set, mud kept on); refilling otherwise (Amount rises by
// increaseRate per second while below 100). The normal mass, sound off, flames off and nitro_Mode
// clear come back on every refilling frame and as soon as the tank is at or below 0, so a boost
// never runs on an empty tank even when the button stays held.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"

namespace engine {
class Image;
class Object;
class RigidBody;
}  // namespace engine

namespace Quenlar {

class EasyCarController;
class InputSystem;
class Nitro_Feature;
class Screen_Mud;

class Nitro : public engine::Component {
 public:
  engine::Ref<engine::Image> nitroSliderMobile;  // editor: tank bar of the touch HUD (fill amount)
  engine::Ref<engine::Image> nitroSliderPC;      // editor: tank bar of the keyboard HUD
  engine::Ref<engine::Object> mobileUI;          // editor: touch nitro panel (with the nitro button)
  engine::Ref<engine::Object> PcUI;              // editor: keyboard nitro panel
  engine::Ref<engine::RigidBody> carRigidbody;   // the player car's rigid body
  engine::Ref<EasyCarController> carController;  // the player car's controller
  engine::Ref<Nitro_Feature> nitroController;    // the player car's tank
  engine::Ref<InputSystem> inputSystem;          // the scene's input: nitro key and control type
  engine::Ref<Screen_Mud> screenMud;             // the scene's mud overlay
  bool nitroState = false;                       // the player asks for nitro
  bool PC_Mode = false;                          // keyboard: the key, not the buttons, sets nitroState
  float mass = 0.0f;                             // kg, the player car's mass at set-up; every restore writes it

  // Touch button down / up: when not PC_Mode, bound and the race has started, nitroState :=
  // (Amount > 0) / false.
  void Apply_Nitro();
  void Release_Nitro();

  void start() override;
  void update() override;

  static void reflect(engine::TypeBuilder<Nitro>& t);

 private:
  engine::Routine set_up_sequence();
  engine::Routine bind_player();
  bool ready() const;  // bound to the player's tank and the race has started
  void burn(Nitro_Feature& tank);
  void restore(Nitro_Feature& tank);
  void set_mass(float kg);
};

}  // namespace Quenlar
