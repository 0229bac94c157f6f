// The wheel and body contract the drive rules rely on, and the tuning targets of the test car,
// with real physics at a fixed frame time.

#include "tests/engine/physics/PhysicsTestScenes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace physics_test;

namespace {

// The test car's content: a rear-driven car of 1200 kg whose gearbox hands 0.4 of the engine
// power to the wheels, rear tyres with forward stiffness 2.
constexpr float kGearRatio = 0.4f;
constexpr float kRearForwardStiffness = 2.0f;

// Tests built on this scene start after one simulated second, so a speed or throttle they set acts
// on a car that has already dropped from its 0.5 start height onto its wheels.
struct DriveScene {
  PhysicsScene scene;
  TestCar car;
  TestDriver* driver = nullptr;
  explicit DriveScene(const CarSpec& spec = {}) {
    add_ground(scene.world());
    car = make_car(scene.world(), Vec3(0, 0.5f, 0), spec);
    driver = add_driver(car);
    driver->gear_ratio = kGearRatio;
    driver->forward_stiffness = kRearForwardStiffness;
    scene.seconds(1.0f);  // settle on the springs
  }
  // Seconds of full throttle until `mph`, or -1 within `limit`.
  float time_to(float mph, float limit) {
    // The speed is read before each frame, so a car already at `mph` returns 0 without stepping.
    // The time is counted here at 0.02 s per frame, not asked of the scene, so a 20 s limit is
    // about 1000 frames. A timeout gives -1, which callers catch by asserting a lower bound on the
    // result.
    for (float t = 0; t < limit; t += 0.02f) {
      if (car.speed_mph() >= mph) return t;
      scene.frames(1);
    }
    return -1.0f;
  }
  float yaw() const { return car.root->transform().euler_angles().y; }
  float rear_slip() const {
    // The return values can be ignored because a wheel in the air gets a zeroed record and so adds
    // a slip of 0. Slips are signed by side, hence the magnitudes: -0.5 and 0.3 give 0.5.
    WheelHit a, b;
    car.wheel[2]->get_ground_hit(a);
    car.wheel[3]->get_ground_hit(b);
    return std::max(std::fabs(a.sideways_slip), std::fabs(b.sideways_slip));
  }
};

TEST(WheelFrictionCurve, ShapeThroughExtremumToAsymptote) {
  // The table pins both halves of the curve. Halfway up, at 0.2, the value is already 0.75 rather
  // than the 0.5 of a straight line; halfway down, at 0.6, it is midway between 1 and 0.5. Past
  // 0.8 it stays flat, the sign of the slip does not matter, and a NaN slip must give 0 so that it
  // cannot spread into the forces.
  WheelFrictionCurve c;  // 0.4 -> 1, 0.8 -> 0.5
  struct Case {
    float slip, value;
  };
  for (Case k : {Case{0.0f, 0.0f}, Case{0.2f, 0.75f}, Case{0.4f, 1.0f}, Case{-0.4f, 1.0f}, Case{0.6f, 0.75f},
                 Case{0.8f, 0.5f}, Case{5.0f, 0.5f}, Case{NAN, 0.0f}})
    EXPECT_NEAR(c.value(k.slip), k.value, 1e-6f) << "slip " << k.slip;
  // Smooth: no step anywhere, rising to the extremum and falling after it.
  float prev = 0.0f;
  // A straight climb to 1 over 0.4 would gain 0.0025 per step of 0.001, so the 0.01 bound leaves
  // room for a steeper start but catches a jump between the curve's pieces. The 1e-6 slack after
  // the extremum absorbs rounding on the flat tail.
  for (float s = 0.001f; s < 1.0f; s += 0.001f) {
    float v = c.value(s);
    EXPECT_LT(std::fabs(v - prev), 0.01f) << s;
    if (s < 0.4f) {
      EXPECT_GE(v, prev) << s;
    } else {
      EXPECT_LE(v, prev + 1e-6f) << s;
    }
    prev = v;
  }
  // Degenerate content stays finite and non-negative.
  WheelFrictionCurve bad{0.0f, 1.0f, 0.0f, -2.0f, 1.0f};
  // The -2 must not come through as negative grip, so the result is exactly 0. The slip of 1e-9
  // probes right beside zero, where dividing by a range of no width would give infinity or NaN.
  EXPECT_EQ(bad.value(0.5f), 0.0f);
  EXPECT_TRUE(std::isfinite(bad.value(1e-9f)));
}

TEST(WheelCollider, InputsReadBackExactlyAndCurvesAreValues) {
  PhysicsScene s;
  add_ground(s.world());
  TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0));
  WheelCollider& w = *car.wheel[2];
  // Exact equality after a simulated frame shows that the inputs are stored as given: the solver
  // neither clamps, rounds nor writes them back, even for 1e9 or a steer angle of -1000. Brake
  // torque is given the magnitude, so only non-negative values are tried there.
  for (float v : {0.0f, 1234.5678f, -1000.0f, 1e9f, 86.3f, -0.0001f}) {
    w.set_motor_torque(v);
    w.set_brake_torque(std::fabs(v));
    w.set_steer_angle(v);
    s.frames(1);
    EXPECT_EQ(w.motor_torque(), v);
    EXPECT_EQ(w.brake_torque(), std::fabs(v));
    EXPECT_EQ(w.steer_angle(), v);
  }
  WheelFrictionCurve c = w.forward_friction();
  c.stiffness = 3.0f;
  EXPECT_EQ(w.forward_friction().stiffness, 1.0f);  // the getter handed out a copy
  w.set_forward_friction(c);
  c.stiffness = 5.0f;
  EXPECT_EQ(w.forward_friction().stiffness, 3.0f);  // the setter kept its own copy
  // An extreme steer at low speed keeps everything finite.
  for (WheelCollider* wc : car.wheel) {
    // Wheel 2 still holds the loop's last torques, -0.0001 for the motor and 0.0001 for the brake.
    // Clearing them leaves the 86 degree steer of wheels 0 and 1 as the input that matters.
    wc->set_motor_torque(0);
    wc->set_brake_torque(0);
  }
  car.wheel[0]->set_steer_angle(86.0f);
  car.wheel[1]->set_steer_angle(86.0f);
  car.body->set_velocity(Vec3(0, 0, 2.2f));
  s.seconds(3.0f);
  Vec3 p = car.root->transform().position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(glm::length(car.body->velocity()), 3.0f);
}

TEST(WheelCollider, AtRestWithoutTorqueNeitherCreepsNorJitters) {
  struct Case {
    const char* name;
    float slope_degrees;
    float brake;
    float sleep_threshold;
  };
  // A sleep threshold of 0 keeps the body awake, so the stillness has to come from the tyre forces
  // and not from a frozen body. The slope case needs its brakes, as free wheels would roll: 1200
  // kg on 8 degrees pulls with about 1638 N, or 557 Nm in all at a wheel radius of 0.34, far below
  // 2000 Nm per wheel.
  for (Case k : {Case{"flat", 0, 0, 0.05f}, Case{"flat, never sleeping", 0, 0, 0}, Case{"braked on 8 degrees", 8, 2000, 0}}) {
    PhysicsScene s;
    BoxCollider* ground = add_ground(s.world(), 0.0f, 400.0f);
    ground->transform().set_rotation(math::euler(-k.slope_degrees, 0, 0));
    CarSpec spec;
    TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0), spec);
    // The car gets the same tilt as the ground so that all its wheels meet the slope together;
    // left level, it would land on one axle first and start the test with a pitch swing.
    car.root->transform().set_rotation(math::euler(-k.slope_degrees, 0, 0));
    car.body->set_sleep_threshold(k.sleep_threshold);
    for (WheelCollider* w : car.wheel) w->set_brake_torque(k.brake);
    s.seconds(2.0f);
    Vec3 start = car.root->transform().position();
    float max_speed = 0.0f;
    // Ten seconds are sampled frame by frame because a car that shakes about its start would pass
    // the distance check alone; the peak speed exposes it.
    for (int i = 0; i < 500; ++i) {
      s.frames(1);
      max_speed = std::max(max_speed, glm::length(car.body->velocity()));
    }
    EXPECT_LT(glm::distance(car.root->transform().position(), start), 0.01f) << k.name;
    EXPECT_LT(max_speed, 0.01f) << k.name;
    WheelHit hit;
    ASSERT_TRUE(car.wheel[0]->get_ground_hit(hit)) << k.name;
    EXPECT_LT(std::fabs(hit.sideways_slip), 0.01f) << k.name;
  }
}

TEST(WheelCollider, PoseAndGroundHitFollowTheSuspension) {
  PhysicsScene s;
  add_ground(s.world());
  TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0));
  s.seconds(2.0f);
  WheelCollider& w = *car.wheel[0];
  WheelHit hit;
  ASSERT_TRUE(w.get_ground_hit(hit));
  EXPECT_EQ(hit.collider, s.world().find("Ground")->get_component<BoxCollider>());
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // The expected load is 1200 * 9.81 / 4 = 2943 N, and the tolerance of 60 N is about 2 percent of
  // it.
  EXPECT_NEAR(hit.force, 1200.0f * 9.81f / 4.0f, 60.0f);  // a quarter of the weight each
  Vec3 pos;
  Quat rot;
  w.get_world_pose(pos, rot);
  EXPECT_NEAR(pos.y, 0.34f, 2e-3f);  // wheel centre one radius above the ground
  EXPECT_NEAR(w.suspension_length(), glm::dot(w.transform().position() - pos, Vec3(0, 1, 0)), 1e-4f);
  // Steer turns the pose about the mount's up axis, positive to the right.
  w.set_steer_angle(30.0f);
  s.frames(1);
  w.get_world_pose(pos, rot);
  // Turning +z by the pose gives the wheel's heading, whose x is sin 30 = 0.5 for a right turn.
  // The bound of 0.49 allows about 0.7 degrees of error, and a left turn would come out negative.
  EXPECT_GT((rot * Vec3(0, 0, 1)).x, 0.49f);
  EXPECT_GT(hit.forward_dir.z, 0.99f);
  // In the air: false, a zeroed record, and full extension.
  car.root->transform().set_position(Vec3(0, 5, 0));
  s.frames(2);
  // `hit` still holds the ground contact read earlier, so the null collider and zero force show
  // that a failed query clears the caller's record instead of leaving it stale. `rear_slip` and
  // `snapshot` depend on this.
  EXPECT_FALSE(w.get_ground_hit(hit));
  EXPECT_EQ(hit.collider, nullptr);
  EXPECT_EQ(hit.force, 0.0f);
  w.get_world_pose(pos, rot);
  EXPECT_NEAR(glm::dot(w.transform().position() - pos, w.transform().up()), w.suspension_distance(), 1e-3f);
}

TEST(WheelCollider, WheelsRideATriangleMeshAsCalmlyAsABox) {
  // Runs the same drive over either ground and returns the largest vertical speed. The ten frames
  // after the velocity is set are left out so that the jolt of the sudden start does not count.
  // The 100 sampled frames cover about 50 m at 25 m/s, with a sideways drift that keeps the wheels
  // from following one grid line.
  auto roughness = [](bool mesh) {
    PhysicsScene s;
    if (mesh) add_terrain(s.world(), 100, 2.0f, 0.0f);
    else add_ground(s.world());
    TestCar car = make_car(s.world(), Vec3(0, 0.5f, -50));
    s.seconds(1.0f);
    car.body->set_velocity(Vec3(3, 0, 25));  // across the grid's edges and diagonals
    s.frames(10);
    float worst = 0.0f;
    for (int i = 0; i < 100; ++i) {
      s.frames(1);
      worst = std::max(worst, std::fabs(car.body->velocity().y));
    }
    return worst;
  };
  float box = roughness(false), mesh = roughness(true);
  EXPECT_LT(mesh, 0.02f);
  EXPECT_LT(mesh, box + 0.005f);
}

TEST(WheelCollider, FullThrottleReachesTopSpeedAndDragHoldsIt) {
  DriveScene d;
  d.driver->throttle = 1.0f;
  float t = d.time_to(74.0f, 20.0f);
  EXPECT_GE(t, 8.0f);
  EXPECT_LE(t, 15.0f);
  // Ten more seconds at full throttle must stay within 2 mph of the 74 just reached, which rules
  // out both further acceleration and a sag after a brief peak.
  float lo = 1e9f, hi = 0.0f;
  for (int i = 0; i < 500; ++i) {
    d.scene.frames(1);
    lo = std::min(lo, d.car.speed_mph());
    hi = std::max(hi, d.car.speed_mph());
  }
  EXPECT_GT(lo, 72.0f);
  EXPECT_LT(hi, 76.0f);
  Vec3 v = d.car.body->velocity();
  EXPECT_GT(v.z, 0.99f * glm::length(v));  // straight along +z
}

TEST(WheelCollider, LighterCarAcceleratesHarderAndRunsFaster) {
  // The nitro rule: a third of the mass, same torque.
  DriveScene heavy, light;
  light.car.body->set_mass(400.0f);
  heavy.driver->throttle = light.driver->throttle = 1.0f;
  float th = heavy.time_to(50.0f, 20.0f), tl = light.time_to(50.0f, 20.0f);
  EXPECT_GT(th, 0.0f);
  EXPECT_LT(tl, 0.7f * th);
  // Fifteen further seconds give both cars time to stop gaining speed, so the last check compares
  // the speeds they sustain and not how far each has got in accelerating.
  heavy.scene.seconds(15.0f);
  light.scene.seconds(15.0f);
  EXPECT_GT(light.car.speed_mph(), heavy.car.speed_mph() + 3.0f);
}

TEST(WheelCollider, FullBrakesStopFrom60MphWithinFiveSeconds) {
  DriveScene d;
  d.driver->throttle = 1.0f;
  // The higher limit keeps the driver's own speed cap well away from the 60 mph where braking
  // begins.
  d.driver->max_speed = 200.0f;
  ASSERT_GT(d.time_to(60.0f, 20.0f), 0.0f);
  d.driver->throttle = -1.0f;
  float t = 0.0f;
  // The 10 s cap makes a car that never stops fail the test instead of hanging it. Losing 57 mph,
  // about 25.5 m/s, within the bounds of 5 s and 1 s means a mean deceleration between about 5.1
  // and 25.5 m/s².
  while (d.car.speed_mph() > 3.0f && t < 10.0f) {
    d.scene.frames(1);
    t += 0.02f;
  }
  EXPECT_LT(t, 5.0f);
  EXPECT_GT(t, 1.0f);  // a car, not a wall
}

TEST(WheelCollider, StiffnessFourGripsClearlyMoreThanOne) {
  // Locked wheels from 20 m/s: the sliding grip scales with the stiffness.
  auto stopping_distance = [](float stiffness) {
    // The friction getter returns a copy, so the changed curve has to be set again to take effect.
    // The brakes go on and `z0` is read after the frame that follows the new velocity, so the
    // distance counts from the moment of braking. The speed check inside confirms that the car
    // really stopped within the 8 s; at 0.5 g it needs about 4.1 s.
    PhysicsScene s;
    add_ground(s.world());
    TestCar car = make_car(s.world(), Vec3(0, 0.5f, 0));
    s.seconds(1.0f);
    for (WheelCollider* w : car.wheel) {
      WheelFrictionCurve c = w->forward_friction();
      c.stiffness = stiffness;
      w->set_forward_friction(c);
    }
    car.body->set_velocity(Vec3(0, 0, 20));
    s.frames(1);
    for (WheelCollider* w : car.wheel) w->set_brake_torque(20000.0f);
    float z0 = car.root->transform().position().z;
    s.seconds(8.0f);
    EXPECT_LT(glm::length(car.body->velocity()), 0.05f);
    return car.root->transform().position().z - z0;
  };
  float soft = stopping_distance(1.0f), grippy = stopping_distance(4.0f);
  EXPECT_GT(soft, 2.5f * grippy);
  // The formula v² / 2a gives 400 / 9.81, about 40.8 m. Four times the grip would stop in about 10
  // m, so the factor of 2.5 above is a loose bound.
  EXPECT_NEAR(soft, 20.0f * 20.0f / (2.0f * 0.5f * 9.81f), 10.0f);  // sliding at the asymptote, 0.5 g
}

TEST(WheelCollider, SteerTwentyDegreesAtTenMetresPerSecondTurnsASteadyCircle) {
  DriveScene d;
  d.car.body->set_velocity(Vec3(0, 0, 10));
  d.driver->steer = 20.0f;
  // A proportional controller that must run before each frame: at 9 m/s it gives throttle 0.5, at
  // 8 or less it is capped at 1, and at 10.5 the computed -0.25 is held to -0.2 so that light
  // braking does not upset the turn.
  auto hold_speed = [&] { d.driver->throttle = std::clamp((10.0f - glm::length(d.car.body->velocity())) * 0.5f, -0.2f, 1.0f); };
  for (int i = 0; i < 250; ++i) {  // settle into the turn
    hold_speed();
    d.scene.frames(1);
  }
  // Heading turns toward +x (the yaw grows) at a steady rate, on a steady radius.
  std::vector<Vec3> path;
  std::vector<float> rates;
  for (int i = 0; i < 300; ++i) {
    hold_speed();
    d.scene.frames(1);
    path.push_back(d.car.root->transform().position());
    rates.push_back(d.car.body->angular_velocity().y);
  }
  for (float r : rates) EXPECT_GT(r, 0.5f);
  auto [lo, hi] = std::minmax_element(rates.begin(), rates.end());
  EXPECT_LT(*hi - *lo, 0.05f * *hi);
  // The centre of the circle through three far-apart points; every point is as far from it.
  Vec3 a = path[0], b = path[100], c = path[200];
  // Solves for the point in the xz plane equally far from three positions taken 2 s apart. `den`
  // is zero when they lie on one line, so a car that drives straight fails the assertion before
  // the division.
  float ax = a.x, az = a.z, bx = b.x, bz = b.z, cx = c.x, cz = c.z;
  float den = 2.0f * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
  ASSERT_GT(std::fabs(den), 1e-3f);
  float ux = ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) + (cx * cx + cz * cz) * (az - bz)) / den;
  float uz = ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) + (cx * cx + cz * cz) * (bx - ax)) / den;
  float radius = std::hypot(ax - ux, az - uz);
  EXPECT_GT(radius, 5.0f);
  EXPECT_LT(radius, 25.0f);
  // The last 99 positions took no part in finding the centre, so a path that slowly spirals in or
  // out shows up here.
  for (const Vec3& p : path) EXPECT_NEAR(std::hypot(p.x - ux, p.z - uz), radius, 0.05f * radius);
}

TEST(WheelCollider, HandBrakeInATurnLetsTheRearSlide) {
  // Both runs are the same up to the hand brake, which is pulled at the moment the steering
  // starts, so the difference in peak slip comes from it alone. The limit of 0.4 is the slip at
  // which the default curve tested above peaks; beyond it, more slip brings less grip.
  auto peak_rear_slip = [](bool hand_brake) {
    DriveScene d;
    d.car.body->set_velocity(Vec3(0, 0, 15));
    d.driver->throttle = 0.3f;
    d.scene.seconds(0.5f);
    d.driver->steer = 20.0f;
    d.driver->hand_brake = hand_brake;
    float peak = 0.0f;
    for (int i = 0; i < 100; ++i) {
      d.scene.frames(1);
      peak = std::max(peak, d.rear_slip());
    }
    return peak;
  };
  const float start_slip_value = 0.4f;
  EXPECT_GT(peak_rear_slip(true), start_slip_value);
  EXPECT_LT(peak_rear_slip(false), start_slip_value);
}

// Every float of the car's state, for bitwise comparison.
std::vector<float> snapshot(const TestCar& car) {
  std::vector<float> out;
  Vec3 p = car.root->transform().position(), v = car.body->velocity(), w = car.body->angular_velocity();
  Quat q = car.root->transform().rotation();
  // The body adds 13 floats and each wheel 5, whether or not it touches the ground, so snapshots
  // have a fixed length and two traces line up value by value.
  out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
  for (WheelCollider* wc : car.wheel) {
    WheelHit h;
    wc->get_ground_hit(h);
    out.insert(out.end(), {wc->angular_velocity(), wc->suspension_length(), h.force, h.forward_slip, h.sideways_slip});
  }
  return out;
}

TEST(WheelCollider, RunsTwiceWithIdenticalResults) {
  auto run = [] {
    DriveScene d;
    std::vector<float> trace;
    d.driver->throttle = 1.0f;
    // Drives through acceleration, steering, a hand brake slide and full braking, so that a
    // divergence in any of them can reach the trace. Every 50th frame is recorded, from 0 to 550,
    // which makes 12 snapshots.
    for (int frame = 0; frame < 600; ++frame) {
      if (frame == 200) d.driver->steer = 15.0f;
      if (frame == 300) d.driver->hand_brake = true;
      if (frame == 400) {
        d.driver->hand_brake = false;
        d.driver->throttle = -1.0f;
      }
      d.scene.rt->frame(1.0f / 60.0f);
      if (frame % 50 == 0) {
        auto s = snapshot(d.car);
        trace.insert(trace.end(), s.begin(), s.end());
      }
    }
    return trace;
  };
  std::vector<float> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ, while equal NaN bit
  // patterns match. Each run builds its own scene, so state carried over from the first run would
  // show as a difference.
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

}  // namespace
