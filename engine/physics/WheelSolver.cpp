// The wheel model: suspension, tyre and spin of the wheels of one body, solved as impulses on the
// body's velocity before the library's step (which then integrates the pose and resolves the
// body's own contacts).
//
// Why impulses, solved wheel after wheel a few times over (Gauss-Seidel): the four tyres of a car
// act on the same body, and each tyre's "stop this slip" impulse must see what the others did, or
// four of them overshoot together and the car jitters at rest. Why the friction limit comes from
// the slip at the start of the step: that is the explicit tyre curve, and the solve only adds that
// no impulse may push a slip past zero, which keeps it stable at any speed.

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsInternal.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kSlipFloor = 1.0f;        // m/s: slip denominators never go below this
constexpr float kStaticSpeed = 1.5f;      // m/s: below this the tyre blends to full static grip
constexpr float kSpinLimit = 15.0f;       // m/s of rim speed ahead of the ground where the motor cuts out
constexpr float kSpinFade = 5.0f;         // m/s over which it fades before that
constexpr int kSuspensionIterations = 4;
constexpr int kFrictionIterations = 8;
constexpr float kBumpStopBias = 0.2f;     // share of the overshoot past full compression fixed per step
constexpr float kMinNormalDot = 0.05f;    // ground steeper than this against the mount is not ground

struct WheelState {
  WheelCollider* wheel = nullptr;
  PhysicsColliderRecord* record = nullptr;
  bool grounded = false;
  btVector3 up, fwd, side;          // mount axes; fwd and side include the steer
  btVector3 center;                 // wheel centre (world)
  btVector3 contact, normal;        // ground contact
  btVector3 apply_at;               // where the tyre forces act
  btVector3 fg, sg;                 // forward and sideways in the ground plane
  bool friction = false;
  float compression = 0.0f;         // metres, 0 at full extension
  float travel = 0.0f;              // suspension distance
  float length = 0.0f;              // current suspension length
  btRigidBody* ground = nullptr;    // dynamic ground body, for the reaction
  PhysicsColliderRecord* ground_record = nullptr;
  float inertia = 1.0f;             // kg·m²
  float radius = 0.35f;
  float lam_spring = 0.0f, lam_bump = 0.0f;  // accumulated normal impulses, N·s
  float lam_x = 0.0f, lam_y = 0.0f, lam_b = 0.0f;
  float lim_x = 0.0f, lim_y = 0.0f, lim_b = 0.0f;
  float slip_x = 0.0f, slip_y = 0.0f;
};

// Sphere sweep for the wheel: the first non-trigger collider below, not of the own body, not
// ignored with this wheel and on a colliding layer.
struct WheelProbe : btCollisionWorld::ConvexResultCallback {
  PhysicsWorld::Impl* impl;
  PhysicsColliderRecord* wheel;
  PhysicsBodyRecord* own;
  PhysicsColliderRecord* best = nullptr;
  btVector3 point, normal;

  bool allowed(const PhysicsColliderRecord* r) const {
    return r && r->collider && !r->wheel && !r->trigger && r->owner != own && impl->pair_allowed(wheel, r);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    PhysicsObjectTag* t = tag_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (!t || t->trigger || (t->body && t->body == own)) return false;
    return !t->collider || allowed(t->collider);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
    int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    PhysicsColliderRecord* rec = impl->collider_of(r.m_hitCollisionObject, index);
    if (!allowed(rec)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = rec;
    point = r.m_hitPointLocal;
    normal = normal_in_world ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

btVector3 ground_velocity(const WheelState& w, const btVector3& at) {
  if (!w.ground) return btVector3(0, 0, 0);
  return w.ground->getVelocityInLocalPoint(at - w.ground->getCenterOfMassPosition());
}

void push(btRigidBody& body, WheelState& w, const btVector3& impulse, const btVector3& at) {
  body.applyImpulse(impulse, at - body.getCenterOfMassPosition());
  if (w.ground) {
    w.ground->applyImpulse(-impulse, at - w.ground->getCenterOfMassPosition());
    w.ground->activate(true);
  }
}

float safe(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void WheelSolver::idle(WheelCollider& w, float dt) {
  // The body is held (kinematic) or asleep: the wheel still spins down under its brake.
  float inertia = std::max(0.5f * w.mass_ * w.radius_ * w.radius_, 1e-4f);
  float stop = dt * std::max(0.0f, w.brake_torque_) / inertia;
  w.omega_ = std::fabs(w.omega_) <= stop ? 0.0f : w.omega_ - std::copysign(stop, w.omega_);
  w.spin_angle_ = std::fmod(w.spin_angle_ + w.omega_ * dt * math::kRad2Deg, 360.0f);
}

void WheelSolver::solve(PhysicsWorld::Impl& impl, PhysicsBodyRecord& b, float dt) {
  btRigidBody& body = *b.bt;
  const Transform& body_t = b.body->transform();
  const Pose X = b.object_pose();
  std::vector<WheelState> wheels;
  wheels.reserve(b.wheels.size());

  // 1. Geometry and ground probes.
  for (WheelCollider* wc : b.wheels) {
    WheelState w;
    w.wheel = wc;
    w.record = impl.record(*wc);
    if (!w.record) continue;
    w.radius = std::max(safe(wc->radius_, 0.35f), 0.01f);
    w.travel = std::max(safe(wc->suspension_distance_, 0.0f), 0.0f);
    w.inertia = std::max(0.5f * std::max(wc->mass_, 0.0f) * w.radius * w.radius, 1e-3f);
    Pose rel = relative_pose(wc->transform(), body_t);
    Quat mount = X.rotation * rel.rotation;
    Vec3 mount_pos = X.position + X.rotation * rel.position;
    float steer = safe(wc->steer_angle_, 0.0f);
    Quat steered = mount * math::euler(0.0f, steer, 0.0f);
    w.up = to_bt(mount * Vec3(0, 1, 0));
    w.fwd = to_bt(steered * Vec3(0, 0, 1));
    w.side = to_bt(steered * Vec3(1, 0, 0));
    w.center = to_bt(mount_pos + mount * wc->center_);

    WheelProbe probe;
    probe.impl = &impl;
    probe.wheel = w.record;
    probe.own = &b;
    btSphereShape sphere(w.radius);
    btVector3 from = w.center + w.up * w.radius;
    btVector3 to = w.center - w.up * w.travel;
    impl.dynamics.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                  btTransform(btQuaternion::getIdentity(), to), probe);
    w.length = w.travel;
    if (probe.best && probe.m_closestHitFraction > 0) {
      btVector3 n = probe.normal.safeNormalize();
      if (n.dot(w.up) > kMinNormalDot) {
        float l = float(probe.m_closestHitFraction) * (w.travel + w.radius) - w.radius;
        w.grounded = true;
        w.contact = probe.point;
        w.normal = n;
        w.compression = w.travel - l;
        w.length = std::clamp(l, 0.0f, w.travel);
        w.ground_record = probe.best;
        if (probe.best->owner && probe.best->owner->bt && !probe.best->owner->kinematic)
          w.ground = probe.best->owner->bt.get();
      }
    }
    wheels.push_back(w);
  }

  // 2. Suspension: an implicit spring-damper on the compression, plus a rigid stop at full
  //    compression. The load acts along the ground normal through the wheel centre; the
  //    compression changes at (velocity along the normal) / cos(strut, normal), so speed along a
  //    tilted strut is not mistaken for compression.
  for (int it = 0; it < kSuspensionIterations; ++it) {
    for (size_t n = 0; n < wheels.size(); ++n) {
      WheelState& w = wheels[it % 2 == 0 ? n : wheels.size() - 1 - n];
      if (!w.grounded) continue;
      const JointSpring& s = w.wheel->suspension_spring_;
      float k = std::max(safe(s.spring, 0.0f), 0.0f), d = std::max(safe(s.damper, 0.0f), 0.0f);
      float cosine = std::max(float(w.up.dot(w.normal)), kMinNormalDot);
      btVector3 at = w.center - w.up * w.length;
      float inv_mass = float(body.computeImpulseDenominator(at, w.normal)) / cosine;
      if (!(inv_mass > 0.0f)) continue;
      btVector3 rel = at - body.getCenterOfMassPosition();
      auto rate = [&] {  // extension rate along the strut, m/s
        return float((body.getVelocityInLocalPoint(rel) - ground_velocity(w, at)).dot(w.normal)) / cosine;
      };
      float jv = rate();
      float soft = d + dt * k;
      if (soft > 0.0f) {
        float gamma = 1.0f / (dt * soft);
        float beta_over_h = k / soft;
        float target = std::clamp(safe(s.target_position, 0.5f), 0.0f, 1.0f) * w.travel;
        float error = target - w.compression;  // extension beyond the spring's rest point
        float delta = -(jv + beta_over_h * error + gamma * w.lam_spring) / (inv_mass + gamma);
        float next = std::max(0.0f, w.lam_spring + delta);
        delta = next - w.lam_spring;
        w.lam_spring = next;
        if (delta != 0.0f) push(body, w, w.normal * delta, at);
        jv = rate();
      }
      if (w.compression > w.travel) {
        float bias = kBumpStopBias * (w.compression - w.travel) / dt;
        float delta = (bias - jv) / inv_mass;
        float next = std::max(0.0f, w.lam_bump + delta);
        delta = next - w.lam_bump;
        w.lam_bump = next;
        if (delta != 0.0f) push(body, w, w.normal * delta, at);
      }
    }
  }

  // 3. Tyre limits from the slips at the start of the step, then motor and spin damping.
  for (WheelState& w : wheels) {
    WheelCollider& wc = *w.wheel;
    float motor = safe(wc.motor_torque_, 0.0f);
    w.lim_b = dt * std::max(0.0f, safe(wc.brake_torque_, 0.0f));
    if (w.grounded) {
      btVector3 fg = w.fwd - w.normal * w.fwd.dot(w.normal);
      if (fg.length2() > 1e-6f) {
        fg.normalize();
        w.fg = fg;
        w.sg = w.normal.cross(fg);
        w.friction = true;
        w.apply_at = w.contact + w.up * safe(wc.force_app_point_distance_, 0.0f);
        btVector3 v = body.getVelocityInLocalPoint(w.apply_at - body.getCenterOfMassPosition()) - ground_velocity(w, w.apply_at);
        float vx = float(v.dot(fg)), vy = float(v.dot(w.sg));
        float denom = std::max(std::fabs(vx), kSlipFloor);
        w.slip_x = (wc.omega_ * w.radius - vx) / denom;
        w.slip_y = vy / denom;
        float load = (w.lam_spring + w.lam_bump) / dt;
        const WheelFrictionCurve& cf = wc.forward_friction_;
        const WheelFrictionCurve& cs = wc.sideways_friction_;
        // Each curve at its own slip; when the two forces together exceed the friction ellipse of
        // the two peaks, both shrink by the same factor (a locked or spinning wheel keeps most of
        // its sideways grip, as the drive rules' separate hand-brake stiffness expects).
        float fx = cf.value(w.slip_x) * std::max(cf.stiffness, 0.0f) * load;
        float fy = cs.value(w.slip_y) * std::max(cs.stiffness, 0.0f) * load;
        float px = cf.peak() * load, py = cs.peak() * load;
        if (px > 0.0f && py > 0.0f) {
          float e = (fx / px) * (fx / px) + (fy / py) * (fy / py);
          if (e > 1.0f) {
            float k = 1.0f / std::sqrt(e);
            fx *= k;
            fy *= k;
          }
        }
        float still = std::clamp(1.0f - std::sqrt(vx * vx + vy * vy) / kStaticSpeed, 0.0f, 1.0f);
        fx = std::max(fx, still * cf.peak() * load);
        fy = std::max(fy, still * cs.peak() * load);
        w.lim_x = dt * safe(fx, 0.0f);
        w.lim_y = dt * safe(fy, 0.0f);
      }
    }
    // The motor stops pushing once the rim runs far ahead of the ground, as an engine at its rev
    // limit would; without it a tyre given more torque than grip spins up without bound.
    {
      btVector3 at = w.grounded ? w.contact : w.center - w.up * w.length;
      btVector3 v = body.getVelocityInLocalPoint(at - body.getCenterOfMassPosition()) - ground_velocity(w, at);
      float ahead = std::copysign(1.0f, motor) * (wc.omega_ * w.radius - float(v.dot(w.fwd)));
      motor *= std::clamp((kSpinLimit - ahead) / kSpinFade, 0.0f, 1.0f);
    }
    wc.omega_ += dt * motor / w.inertia;
    wc.omega_ /= 1.0f + dt * std::max(0.0f, safe(wc.damping_rate_, 0.0f)) / w.inertia;
  }

  // 4. Brake, longitudinal and lateral impulses, wheel after wheel.
  // Passes alternate their direction so that no wheel of a pair always goes first (which would
  // pull a car driving straight to one side).
  for (int it = 0; it < kFrictionIterations; ++it) {
    for (size_t n = 0; n < wheels.size(); ++n) {
      WheelState& w = wheels[it % 2 == 0 ? n : wheels.size() - 1 - n];
      WheelCollider& wc = *w.wheel;
      // The brake drives the spin to zero, never through it.
      float nb = std::clamp(w.lam_b - wc.omega_ * w.inertia, -w.lim_b, w.lim_b);
      wc.omega_ += (nb - w.lam_b) / w.inertia;
      w.lam_b = nb;
      if (!w.friction) continue;
      btVector3 rel = w.apply_at - body.getCenterOfMassPosition();
      btVector3 v = body.getVelocityInLocalPoint(rel) - ground_velocity(w, w.apply_at);
      float slip = wc.omega_ * w.radius - float(v.dot(w.fg));
      float wx = float(body.computeImpulseDenominator(w.apply_at, w.fg));
      if (std::fabs(w.lam_b) < w.lim_b && wc.omega_ == 0.0f && wx > 0.0f) {
        // The brake holds the wheel: the tyre works against the body alone and the brake takes the
        // reaction, up to its torque (solving the two on the light wheel in turn converges far too
        // slowly, and a braked car would creep down a slope).
        float nx = std::clamp(w.lam_x + slip / wx, -w.lim_x, w.lim_x);
        float dx = nx - w.lam_x;
        float nb = w.lam_b + dx * w.radius;
        float held = std::clamp(nb, -w.lim_b, w.lim_b);
        w.lam_x = nx;
        w.lam_b = held;
        wc.omega_ += (held - nb) / w.inertia;  // what the brake could not hold spins the wheel
        if (dx != 0.0f) push(body, w, w.fg * dx, w.apply_at);
      } else {
        // Rolling: the impulse that brings rim speed and ground speed together, shared between the
        // wheel's spin and the body.
        float ws = w.radius * w.radius / w.inertia + wx;
        float nx = std::clamp(w.lam_x + slip / ws, -w.lim_x, w.lim_x);
        float dx = nx - w.lam_x;
        w.lam_x = nx;
        if (dx != 0.0f) {
          push(body, w, w.fg * dx, w.apply_at);
          wc.omega_ -= dx * w.radius / w.inertia;
        }
      }
      // Lateral.
      v = body.getVelocityInLocalPoint(rel) - ground_velocity(w, w.apply_at);
      float vy = float(v.dot(w.sg));
      float wy = float(body.computeImpulseDenominator(w.apply_at, w.sg));
      if (!(wy > 0.0f)) continue;
      float ny = std::clamp(w.lam_y - vy / wy, -w.lim_y, w.lim_y);
      float dy = ny - w.lam_y;
      w.lam_y = ny;
      if (dy != 0.0f) push(body, w, w.sg * dy, w.apply_at);
    }
  }

  // 5. Results.
  for (WheelState& w : wheels) {
    WheelCollider& wc = *w.wheel;
    wc.omega_ = safe(wc.omega_, 0.0f);
    wc.spin_angle_ = std::fmod(wc.spin_angle_ + wc.omega_ * dt * math::kRad2Deg, 360.0f);
    wc.grounded_ = w.grounded;
    wc.length_ = w.length;
    if (w.grounded) {
      WheelHit& h = wc.hit_;
      h.collider = w.ground_record ? w.ground_record->collider : nullptr;
      h.point = to_vec(w.contact);
      h.normal = to_vec(w.normal);
      h.forward_dir = w.friction ? to_vec(w.fg) : Vec3(0.0f);
      h.sideways_dir = w.friction ? to_vec(w.sg) : Vec3(0.0f);
      h.force = (w.lam_spring + w.lam_bump) / dt;
      h.forward_slip = w.slip_x;
      h.sideways_slip = w.slip_y;
    } else {
      wc.hit_ = WheelHit{};
    }
  }
}

}  // namespace engine
