/*
 * Emits, moves and draws particles on the CPU. update() hands the frame time to simulate(), which
 * turns the emission rate and bursts into spawn() calls, moves the particles and removes expired
 * ones; build_mesh() turns those left into quads for a given eye. When a non-looping run ends,
 * stopped_ halts emission while playing_ stays set until the last particle has gone. Random values
 * are drawn from rng_ in sequence, so adding or removing a draw changes what a given seed
 * produces.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace engine::render {

namespace {
constexpr float kGravity = 9.81f;  // m/s^2
}

ParticleSystem::ParticleSystem() : mesh_(std::make_shared<Mesh>("particles")) {}

// Copies the settings and the emission module but no run state: the copy starts idle and empty,
// with its own mesh, because build_mesh() overwrites the mesh it holds. A new setting must be
// added to this list by hand, or copies silently keep its default.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Renderer(o),
      duration(o.duration),
      looping(o.looping),
      play_on_awake(o.play_on_awake),
      start_delay(o.start_delay),
      start_lifetime(o.start_lifetime),
      start_lifetime_max(o.start_lifetime_max),
      start_speed(o.start_speed),
      start_speed_max(o.start_speed_max),
      start_size(o.start_size),
      start_size_max(o.start_size_max),
      start_rotation(o.start_rotation),
      start_rotation_max(o.start_rotation_max),
      start_color(o.start_color),
      gravity_modifier(o.gravity_modifier),
      simulation_space(o.simulation_space),
      max_particles(o.max_particles),
      seed(o.seed),
      shape(o.shape),
      shape_angle(o.shape_angle),
      shape_radius(o.shape_radius),
      shape_box(o.shape_box),
      size_over_lifetime_enabled(o.size_over_lifetime_enabled),
      size_over_lifetime(o.size_over_lifetime),
      color_over_lifetime_enabled(o.color_over_lifetime_enabled),
      color_start(o.color_start),
      color_end(o.color_end),
      drag(o.drag),
      emission_(o.emission_),
      mesh_(std::make_shared<Mesh>("particles")) {}

// Zero is the one state the shifts can never leave, so it is replaced by a fixed nonzero value
// first.
float ParticleSystem::random01() {
  // xorshift32: deterministic per system, independent of the game's random stream.
  std::uint32_t x = rng_ ? rng_ : 0x9e3779b9u;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  rng_ = x;
  // The top 24 bits fit a float exactly, and dividing by 2^24 keeps the result below 1.
  return static_cast<float>(x >> 8) / 16777216.0f;
}

// With a non-negative start value, a maximum of -1 takes the constant path, which draws nothing
// from the stream. For lo 2 and hi 6, a draw of 0.25 gives 3.
float ParticleSystem::random_range(float lo, float hi) {
  if (hi < lo) return lo;  // no maximum set: a constant
  return lo + (hi - lo) * random01();
}

// Rewinds the clocks but keeps live particles; call clear() as well for an empty start.
void ParticleSystem::play() {
  auto restart = [](ParticleSystem& s) {
    // Reseeds only an idle or finishing system; a restart in mid-run carries on from the current
    // random state.
    if (!s.playing_ || s.stopped_) s.rng_ = static_cast<std::uint32_t>(s.seed);
    s.playing_ = true;
    s.stopped_ = false;
    s.time_ = 0.0f;
    s.emit_accum_ = 0.0f;
    s.cycle_ = 0;
  };
  restart(*this);
  for (ParticleSystem* child : object().get_components_in_children<ParticleSystem>(true))
    if (child != this) restart(*child);
}

// is_playing() turns false at once, although simulate() keeps moving the live particles until they
// expire.
void ParticleSystem::stop() {
  playing_ = false;
  stopped_ = true;
}

void ParticleSystem::clear() { particles_.clear(); }

// Bypasses the clock and emission_.enabled, but the max_particles cap in spawn() still applies.
void ParticleSystem::emit(int n) { spawn(std::max(0, n)); }

// Unlike play(), this starts only this system and reseeds it on each start.
void ParticleSystem::on_enable() {
  if (play_on_awake) {
    playing_ = true;
    stopped_ = false;
    time_ = 0.0f;
    emit_accum_ = 0.0f;
    cycle_ = 0;
    rng_ = static_cast<std::uint32_t>(seed);
  }
}

void ParticleSystem::update() {
  if (!Runtime::has_current()) return;
  simulate(engine::time().delta_time());
}

// Builds position and direction in the object's axes, with +z as the default heading, and converts
// them for world space. The cap is checked per particle and the excess is dropped, not queued:
// with 990 alive and a cap of 1000, spawn(25) adds 10.
void ParticleSystem::spawn(int n) {
  const Transform& tr = transform();
  const bool world = simulation_space == SimulationSpace::World;
  for (int i = 0; i < n && static_cast<int>(particles_.size()) < std::max(0, max_particles); ++i) {
    Vec3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
    // Drawn for Box and Point too, which do not use it; skipping it there would shift their random
    // stream.
    const float a = random01() * 2.0f * math::kPi;
    switch (shape) {
      case ParticleShape::Sphere:
      case ParticleShape::Hemisphere: {
        // A uniform height z with ring radius sqrt(1 - z*z) spreads directions evenly over the
        // surface; z = 0.6 gives r = 0.8.
        const float z = shape == ParticleShape::Hemisphere ? random01() : random01() * 2.0f - 1.0f;
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        dir = Vec3(r * std::cos(a), r * std::sin(a), z);
        // The distance is a plain uniform draw, so particles start more densely near the centre.
        pos = dir * shape_radius * random01();
        break;
      }
      case ParticleShape::Cone: {
        // The square root spreads points evenly over the disc: a draw of 0.25 lands at half the
        // radius, which encloses a quarter of the area.
        const float rr = shape_radius * std::sqrt(random01());
        pos = Vec3(rr * std::cos(a), rr * std::sin(a), 0.0f);
        // Directions spread with the distance from the axis, up to the cone's half angle.
        const float spread = std::tan(math::clamp(shape_angle, 0.0f, 89.0f) * math::kDeg2Rad);
        // With no radius there is no distance from the axis to scale by, so the spread is drawn at
        // random.
        const float k = shape_radius > 0.0f ? rr / shape_radius : random01();
        dir = glm::normalize(Vec3(std::cos(a) * spread * k, std::sin(a) * spread * k, 1.0f));
        break;
      }
      case ParticleShape::Box:
        pos = (Vec3(random01(), random01(), random01()) - 0.5f) * shape_box;
        break;
      case ParticleShape::Circle: {
        const float rr = shape_radius * std::sqrt(random01());
        dir = Vec3(std::cos(a), std::sin(a), 0.0f);
        pos = dir * rr;
        break;
      }
      case ParticleShape::Point: break;
    }
    Particle p;
    const float speed = random_range(start_speed, start_speed_max);
    p.position = world ? tr.transform_point(pos) : pos;
    p.velocity = (world ? tr.transform_direction(dir) : dir) * speed;
    // The floor keeps the lifetime above zero, because build_mesh() divides by it.
    p.lifetime = std::max(1e-3f, random_range(start_lifetime, start_lifetime_max));
    p.start_size = random_range(start_size, start_size_max);
    p.rotation = random_range(start_rotation, start_rotation_max);
    p.start_color = start_color;
    particles_.push_back(p);
  }
}

void ParticleSystem::simulate(float dt) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(dt > 0.0f)) return;
  if (playing_ && !stopped_) {
    // before and t bracket this step on a clock that starts after the delay. With a 1 s delay, a
    // step from 0.9 to 1.1 emits for 0.1 s only.
    const float before = time_ - start_delay;
    time_ += dt;
    float t = time_ - start_delay;
    if (t >= 0.0f) {
      if (emission_.enabled) {
        const float from = std::max(before, 0.0f);
        emit_accum_ += std::max(0.0f, emission_.rate_over_time) * (t - from);
        // Spawns whole particles and carries the fraction over: 10 per second at 1/60 s adds about
        // 0.167 a step, so one appears about every sixth step.
        const int n = static_cast<int>(emit_accum_);
        emit_accum_ -= static_cast<float>(n);
        spawn(n);
        const float cycle_start = static_cast<float>(cycle_) * duration;
        for (const ParticleBurst& b : emission_.bursts) {
          // Burst times count from the start of the cycle: with a 5 s duration and cycle_ at 2, a
          // burst at 1 s falls due at 11 s.
          const float bt = cycle_start + b.time;
          if (bt >= from && bt < t) spawn(b.count);
        }
      }
      // With a duration of zero or less this never holds, so emission goes on until stop(), even
      // without looping.
      if (duration > 0.0f && t >= static_cast<float>(cycle_ + 1) * duration) {
        if (looping) ++cycle_;
        else stopped_ = true;  // emission ends; live particles finish
      }
    }
  }
  // Gravity pulls along world -y; local-space particles take it in the object's axes.
  Vec3 g(0.0f, -kGravity * gravity_modifier, 0.0f);
  if (simulation_space == SimulationSpace::Local) g = transform().inverse_transform_direction(g);
  // Floored at zero so that strong drag stops a particle instead of reversing it: at dt 0.1, drag
  // 2 keeps 0.8 and drag 20 keeps 0.
  const float keep = drag > 0.0f ? std::max(0.0f, 1.0f - drag * dt) : 1.0f;
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity changes before position, so the move already includes this step's gravity and drag.
    // Particles spawned above take the full step as well.
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (stopped_ && particles_.empty()) playing_ = false;
}

// Refills the one mesh the system holds, so a call for another eye replaces the previous result.
Mesh* ParticleSystem::build_mesh(const Vec3& eye) {
  const bool local = simulation_space == SimulationSpace::Local;
  const Mat4 m = transform().local_to_world_matrix();
  struct Item {
    Vec3 pos;
    float dist;
    const Particle* p;
  };
  std::vector<Item> items;
  items.reserve(particles_.size());
  for (const Particle& p : particles_) {
    const Vec3 w = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
    const Vec3 d = w - eye;
    // Items point into particles_, which must not change until the vertices are built.
    items.push_back({w, glm::dot(d, d), &p});
  }
  // Farthest first, so that blended quads are laid over those behind them. Squared distance gives
  // the same order without a root, and the stable sort keeps ties in particle order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.dist > b.dist; });
  std::vector<Vec3> pos;
  std::vector<Vec4> col;
  std::vector<Vec2> uv, corner;
  std::vector<std::uint32_t> tri;
  pos.reserve(items.size() * 4);
  static const Vec2 kCorners[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
  static const Vec2 kUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (const Item& it : items) {
    const Particle& p = *it.p;
    const float life = math::clamp01(p.age / p.lifetime);
    float size = p.start_size;
    if (size_over_lifetime_enabled) size *= size_over_lifetime.evaluate(life);
    Color c = p.start_color;
    if (color_over_lifetime_enabled) {
      const Color k = math::lerp(color_start, color_end, life);
      c = {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
    }
    const float rad = p.rotation * math::kDeg2Rad;
    const float cs = std::cos(rad), sn = std::sin(rad);
    const auto base = static_cast<std::uint32_t>(pos.size());
    for (int k = 0; k < 4; ++k) {
      const Vec2 o = kCorners[k] * size;
      pos.push_back(it.pos);
      corner.push_back({o.x * cs - o.y * sn, o.x * sn + o.y * cs});
      uv.push_back(kUV[k]);
      col.push_back(c.vec4());
    }
    // Two triangles per quad; for the second particle base is 4, giving 4, 5, 6 and 4, 6, 7.
    for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) tri.push_back(base + k);
  }
  mesh_->set_vertices(std::move(pos));
  mesh_->set_colors(std::move(col));
  mesh_->set_uv(std::move(uv));
  mesh_->set_uv2(std::move(corner));
  mesh_->set_triangles(std::move(tri));
  return mesh_.get();
}

Bounds ParticleSystem::world_bounds() const {
  const Mat4 m = transform().local_to_world_matrix();
  const bool local = simulation_space == SimulationSpace::Local;
  if (particles_.empty()) return {transform().position(), Vec3(0.0f)};
  // Inverted limits let the first particle set both ends.
  Vec3 lo(INFINITY), hi(-INFINITY);
  float max_size = 0.0f;
  for (const Particle& p : particles_) {
    const Vec3 w = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
    max_size = std::max(max_size, p.start_size);
  }
  // Sizes may grow over life; a generous margin keeps billboards inside the bounds.
  const float curve_max = size_over_lifetime_enabled ? 4.0f : 1.0f;
  const Vec3 pad(max_size * curve_max);
  // Stored as centre and half extent: centres at x = 2 and x = 6 with a pad of 1 give 4 and 3.
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + pad};
}

// Registers settings only; particles, clocks and the random state are left out.
void ParticleSystem::reflect(TypeBuilder<ParticleSystem>& t) {
  reflect_renderer(t);
  t.field("duration", &ParticleSystem::duration);
  t.field("looping", &ParticleSystem::looping);
  t.field("play_on_awake", &ParticleSystem::play_on_awake);
  t.field("start_delay", &ParticleSystem::start_delay);
  t.field("start_lifetime", &ParticleSystem::start_lifetime);
  t.field("start_lifetime_max", &ParticleSystem::start_lifetime_max);
  t.field("start_speed", &ParticleSystem::start_speed);
  t.field("start_speed_max", &ParticleSystem::start_speed_max);
  t.field("start_size", &ParticleSystem::start_size);
  t.field("start_size_max", &ParticleSystem::start_size_max);
  t.field("start_rotation", &ParticleSystem::start_rotation);
  t.field("start_rotation_max", &ParticleSystem::start_rotation_max);
  t.field("start_color", &ParticleSystem::start_color);
  t.field("gravity_modifier", &ParticleSystem::gravity_modifier);
  t.field("simulation_space", &ParticleSystem::simulation_space);
  t.field("max_particles", &ParticleSystem::max_particles);
  t.field("seed", &ParticleSystem::seed);
  t.field("shape", &ParticleSystem::shape);
  t.field("shape_angle", &ParticleSystem::shape_angle);
  t.field("shape_radius", &ParticleSystem::shape_radius);
  t.field("shape_box", &ParticleSystem::shape_box);
  t.field("size_over_lifetime_enabled", &ParticleSystem::size_over_lifetime_enabled);
  t.field("size_over_lifetime", &ParticleSystem::size_over_lifetime);
  t.field("color_over_lifetime_enabled", &ParticleSystem::color_over_lifetime_enabled);
  t.field("color_start", &ParticleSystem::color_start);
  t.field("color_end", &ParticleSystem::color_end);
  t.field("drag", &ParticleSystem::drag);
  t.field("emission", &ParticleSystem::emission_);
}

}  // namespace engine::render
