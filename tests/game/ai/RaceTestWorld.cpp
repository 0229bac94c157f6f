/*
 * Builds the small worlds that the progress and zone tests run in. A RaceRuntime registers the
 * component types, swaps in an in-memory settings store and sets up a runtime with physics and
 * silent audio, and its frames step that runtime by a fixed time. Cars and a disabled race manager
 * are then created in its world, and enrol ties them together by writing the ids, shared records
 * and player that the ranking reads. Enrolment copies the cars' names, so they must be set before
 * it.
 */
#include "RaceTestWorld.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSubsystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/prefs/SettingsStore.h"
#include "engine/ui/RegisterUiTypes.h"
#include "game/GameTypes.h"
#include "game/ai/Car_Position.h"
#include "game/ai/Race_Manager.h"

namespace racetest {

RaceRuntime::RaceRuntime() {
  engine::register_physics_types();
  engine::register_audio_components();
  engine::register_ui_types();
  game::register_game_types();
  engine::physics::reset_settings();
  // Messages logged only once would otherwise stay silent if an earlier test had already triggered
  // them.
  engine::log::reset_once();
  previous_store_ = engine::SettingsStore::set_current(
      std::make_unique<engine::SettingsStore>(engine::SettingsStore::in_memory()));
  runtime_ = std::make_unique<engine::Runtime>();
  runtime_->add_subsystem(std::make_unique<engine::PhysicsSubsystem>());
  engine::install_audio(*runtime_, engine::AudioDevice::none());
  engine::AudioListener::set_volume(1.0f);
}

RaceRuntime::~RaceRuntime() {
  // The runtime goes first, so its components are torn down while the in-memory store is still the
  // current one.
  runtime_.reset();
  engine::SettingsStore::set_current(std::move(previous_store_));
}

void RaceRuntime::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) runtime_->frame(dt);
}

RaceCar make_car(engine::World& w, const std::string& name, const std::string& tag, const engine::Vec3& at,
                 bool body, int ranks) {
  RaceCar car;
  car.root = w.create_object(name);
  car.root->set_tag(tag);
  car.root->transform().set_position(at);
  car.collider = car.root->add_component<engine::BoxCollider>();
  car.collider->set_size(engine::Vec3(2, 1, 4));
  if (body) {
    car.body = car.root->add_component<engine::RigidBody>();
    car.body->set_mass(1000.0f);
    car.body->set_use_gravity(false);
  }
  car.position = car.root->add_component<Quenlar::Car_Position>();
  car.position->RacerName = name;
  for (int k = 0; k < ranks; ++k) {
    engine::Object* marker = w.create_object(name + " rank " + std::to_string(k + 1), car.root);
    marker->set_active(false);
    car.markers.push_back(marker);
    car.position->localPositions.emplace_back(marker);
  }
  return car;
}

Quenlar::Race_Manager* make_race_manager(engine::World& w) {
  auto* race = w.create_object("Race Manager")->add_component<Quenlar::Race_Manager>();
  race->set_enabled(false);
  return race;
}

void enrol(Quenlar::Race_Manager& race, const std::vector<Quenlar::Car_Position*>& cars,
           Quenlar::Car_Position* player) {
  for (size_t i = 0; i < cars.size(); ++i) {
    cars[i]->RacerID = int(i);
    auto record = std::make_shared<Quenlar::Race_Manager::Racer_Position>();
    record->Name = cars[i]->RacerName;
    race.positions.push_back(record);
    // The same record goes into both lists, so a value written through positions is seen by the
    // sorted list too.
    race.sortedPositions.push_back(record);
    race.carPositions.emplace_back(cars[i]);
  }
  race.playerPosition = player;
  // Without a player the name is left as it was.
  if (player) race.playerName = player->RacerName;
}

}  // namespace racetest
