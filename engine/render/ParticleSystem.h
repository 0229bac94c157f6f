#pragma once
// A CPU-simulated particle system, drawn by the renderer as camera-facing billboards with its
// material (the "Particles" shader). Modules follow the usual split: main (duration, looping,
// start values, gravity, simulation space), emission (rate over time and bursts), shape, and
// size and colour over the particle's life.
//
// Simulation runs in update() with the scaled frame time. Enabling the component on an active
// object plays it when play_on_awake is set (activating an object plays its systems). play()
// restarts the system and every system below it; stop() stops emitting and lets live particles
// finish. World-space particles stay where they were emitted; local-space ones follow the object.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/render/Renderer.h"

namespace engine::render {

enum class ParticleShape { Sphere, Hemisphere, Cone, Box, Circle, Point };
enum class SimulationSpace { Local, World };

struct ParticleBurst {
  float time = 0.0f;  // seconds into the cycle
  int count = 10;
  static void reflect(RecordBuilder<ParticleBurst>& r) {
    r.field("time", &ParticleBurst::time);
    r.field("count", &ParticleBurst::count);
  }
};

// The emission module: a live handle (the game stores it and writes it later).
struct EmissionModule {
  bool enabled = true;
  float rate_over_time = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;
  static void reflect(RecordBuilder<EmissionModule>& r) {
    r.field("enabled", &EmissionModule::enabled);
    r.field("rate_over_time", &EmissionModule::rate_over_time);
    r.field("bursts", &EmissionModule::bursts);
  }
};

struct Particle {
  Vec3 position{0.0f};  // world or local, by simulation space (metres)
  Vec3 velocity{0.0f};  // metres per second
  float age = 0.0f;
  float lifetime = 1.0f;
  float start_size = 1.0f;
  float rotation = 0.0f;  // degrees
  Color start_color;
};

class ParticleSystem final : public Renderer {
 public:
  ParticleSystem();
  ParticleSystem(const ParticleSystem& other);

  // Main module.
  float duration = 5.0f;
  bool looping = true;
  bool play_on_awake = true;
  float start_delay = 0.0f;
  float start_lifetime = 5.0f;
  float start_lifetime_max = -1.0f;  // >= start_lifetime: random between the two
  float start_speed = 5.0f;
  float start_speed_max = -1.0f;
  float start_size = 1.0f;
  float start_size_max = -1.0f;
  float start_rotation = 0.0f;       // degrees
  float start_rotation_max = -1.0f;
  Color start_color{1, 1, 1, 1};
  float gravity_modifier = 0.0f;     // times 9.81 m/s^2 downwards
  SimulationSpace simulation_space = SimulationSpace::Local;
  int max_particles = 1000;
  int seed = 1;  // random stream of the system; the same seed repeats the same particles

  // Shape module.
  ParticleShape shape = ParticleShape::Cone;
  float shape_angle = 25.0f;   // cone half angle, degrees
  float shape_radius = 1.0f;   // metres
  Vec3 shape_box{1.0f, 1.0f, 1.0f};

  // Over lifetime (normalised age 0..1).
  bool size_over_lifetime_enabled = false;
  AnimationCurve size_over_lifetime = AnimationCurve::linear(0, 1, 1, 1);
  bool color_over_lifetime_enabled = false;
  Color color_start{1, 1, 1, 1};  // multiplier at birth
  Color color_end{1, 1, 1, 0};    // multiplier at death
  float drag = 0.0f;              // per second

  EmissionModule& emission() { return emission_; }
  const EmissionModule& emission() const { return emission_; }

  void play();
  void stop();
  void clear();
  bool is_playing() const { return playing_; }
  bool is_emitting() const { return playing_ && !stopped_; }
  // Emits n particles now, playing or not.
  void emit(int n);
  void simulate(float dt);
  int particle_count() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }

  // Four vertices per particle facing any camera: centre positions (world), corner offsets in
  // uv2 (metres along the camera right/up, rotation applied), colours and uvs; sorted back to
  // front from `eye`. Returns the mesh to draw (owned by the system).
  Mesh* build_mesh(const Vec3& eye);
  Bounds world_bounds() const override;

  void on_enable() override;
  void update() override;

  static void reflect(TypeBuilder<ParticleSystem>& t);

 private:
  void spawn(int n);
  float random01();
  float random_range(float lo, float hi_or_negative);

  EmissionModule emission_;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool stopped_ = false;
  float time_ = 0.0f;         // seconds since play, including the delay
  float emit_accum_ = 0.0f;   // fractional particles owed by the rate
  int cycle_ = 0;
  std::uint32_t rng_ = 1;
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace engine::render

template <> struct engine::EnumNames<engine::render::ParticleShape> {
  static constexpr std::array names{"Sphere", "Hemisphere", "Cone", "Box", "Circle", "Point"};
};
template <> struct engine::EnumNames<engine::render::SimulationSpace> {
  static constexpr std::array names{"Local", "World"};
};
