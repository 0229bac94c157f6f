// The sky feature on the GPU: the sky's look at several sun elevations, the sun disk, the CPU and
// GPU models side by side, the tables, the probe's faces, the fog composite and both recording
// paths, checked by pixel statistics on llvmpipe.

#include "SkyGpuFixture.h"

#include <cmath>
#include <cstring>

#include "engine/render/ShaderLibrary.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/volume/VolumeStack.h"

namespace effects::test {
namespace {

using Space = VisualEnvironment::RenderingSpace;

// The floor on red keeps a black or red-free colour from dividing by zero; pure black gives 0.
float blue_ratio(Vec3 c) { return c.b / std::max(c.r, 1e-6f); }
float luminance(Vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The mean colour of a row of an HDR frame.
Vec3 row_mean(const std::vector<float>& img, int y) {
  // Rows count from the bottom, so a higher y looks higher into the sky. When hdr() finds no
  // targets it returns an empty image, at() answers -1 for each pixel, and the mean comes out as
  // -1 rather than reading out of bounds.
  Vec3 s(0.0f);
  for (int x = 0; x < SkyGpuTest::kSize; ++x) s += SkyGpuTest::at(img, x, y);
  return s / static_cast<float>(SkyGpuTest::kSize);
}

// The world direction of texel (i, j) of a cube face (GL's face layout, rows from the bottom).
Vec3 face_direction(int face, int i, int j, int size) {
  // Half a texel is added to sample centres: with size 128, i = 0 gives s = -0.992 and i = 127
  // gives 0.992, so s and t never reach the face's edge.
  const float s = 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(size) - 1.0f;
  const float t = 2.0f * (static_cast<float>(j) + 0.5f) / static_cast<float>(size) - 1.0f;
  // Faces 0 to 5 are +x, -x, +y, -y, +z and -z. The signs are the exact inverse of those in
  // texel_of, so the two must change together.
  switch (face) {
    case 0: return glm::normalize(Vec3(1, -t, -s));
    case 1: return glm::normalize(Vec3(-1, -t, s));
    case 2: return glm::normalize(Vec3(s, 1, t));
    case 3: return glm::normalize(Vec3(s, -1, -t));
    case 4: return glm::normalize(Vec3(s, -t, 1));
    default: return glm::normalize(Vec3(-s, -t, -1));
  }
}
// The face and texel a direction falls on.
void texel_of(Vec3 d, int size, int& face, int& i, int& j) {
  // The largest component picks the face, and ties go to x before y before z. The direction must
  // not be zero, because that component becomes the divisor ma; its length does not matter.
  const Vec3 a = glm::abs(d);
  float sc, tc, ma;
  if (a.x >= a.y && a.x >= a.z) {
    face = d.x > 0 ? 0 : 1;
    ma = a.x;
    sc = d.x > 0 ? -d.z : d.z;
    tc = -d.y;
  } else if (a.y >= a.z) {
    face = d.y > 0 ? 2 : 3;
    ma = a.y;
    sc = d.x;
    tc = d.y > 0 ? d.z : -d.z;
  } else {
    face = d.z > 0 ? 4 : 5;
    ma = a.z;
    sc = d.z > 0 ? d.x : -d.x;
    tc = -d.y;
  }
  // Maps -1..1 to texels: straight up at size 128 gives 0.5 * 128 = texel (64, 64). A direction
  // exactly on a face's edge gives 128, which the clamp brings back to 127.
  i = std::clamp(static_cast<int>((sc / ma + 1.0f) * 0.5f * static_cast<float>(size)), 0, size - 1);
  j = std::clamp(static_cast<int>((tc / ma + 1.0f) * 0.5f * static_cast<float>(size)), 0, size - 1);
}

// Runs noon, sunset and dusk in that order in each space, since the later checks compare against
// the noon and sunset frames of the same space.
TEST_F(SkyGpuTest, TheSkyAtNoonAtSunsetAndAfterInBothRenderingSpaces) {
  scene();
  Camera* cam = make_camera({0, 2, 0}, {0, 12, 100});
  std::vector<float> noon_world;
  // World must come first: its noon frame is the reference that the Camera pass is compared with.
  for (Space space : {Space::World, Space::Camera}) {
    env->renderingSpace.set_value(space);
    env->renderingSpace.set_override_state(true);
    const std::string s = space == Space::World ? "world" : "camera";
    set_sun_elevation(60.0f, 20.0f);
    frame(s + "_noon");
    const auto noon = hdr(cam);
    // Top of the frame (about 30 degrees up) against just above the horizon.
    const Vec3 high = row_mean(noon, 60), low = row_mean(noon, 36);
    EXPECT_GT(blue_ratio(high), blue_ratio(low)) << s << ": the sky is bluer higher up";
    EXPECT_GT(high.b, high.r) << s;
    if (space == Space::World) noon_world = noon;
    else
      for (int y = 34; y < kSize; y += 6)  // both rendering spaces draw the same sky for a ground-level camera
        EXPECT_NEAR(luminance(row_mean(noon, y)) / luminance(row_mean(noon_world, y)), 1.0f, 0.1f) << "row " << y;

    set_sun_elevation(4.0f, 20.0f);  // low, to the right of the view
    frame(s + "_sunset");
    const auto sunset = hdr(cam);
    // Columns 60 and 3 look about 32 degrees right and left of the view's centre, so with the sun
    // at azimuth 20 the first is some 12 degrees from it and the second some 52.
    const Vec3 towards = at(sunset, 60, 36), away = at(sunset, 3, 36);
    // Red over blue compares hue alone, so the pixel nearer the sun does not pass merely by being
    // brighter.
    EXPECT_GT(towards.r / towards.b, away.r / away.b) << s << ": warmer towards the low sun";
    EXPECT_LT(luminance(row_mean(sunset, 60)), luminance(high)) << s;

    set_sun_elevation(-4.0f, 20.0f);
    frame(s + "_dusk");
    const auto dusk = hdr(cam);
    EXPECT_LT(luminance(row_mean(dusk, 60)), 0.2f * luminance(high)) << s << ": the sun below the horizon";
    EXPECT_LT(luminance(row_mean(dusk, 60)), luminance(row_mean(sunset, 60))) << s;
  }
}

TEST_F(SkyGpuTest, SunDiskShowsForGameCamerasAndNotForReflectionCameras) {
  set_sun_elevation(25.0f, 0.0f);
  for (CameraType type : {CameraType::Game, CameraType::Reflection}) {
    SCOPED_TRACE(type == CameraType::Game ? "game" : "reflection");
    // The previous pass's camera has to go, so that one camera at a time is in the scene; the
    // first pass has none by that name yet.
    rt->world().destroy(rt->world().find("Camera"));
    // Aiming along towards_sun() puts the disk on the centre pixel, which is why the sun is set
    // before the loop.
    Camera* cam = make_camera({0, 2, 0}, Vec3(0, 2, 0) + towards_sun(), type);
    cam->field_of_view = 2.0f;  // 0.03 degrees a pixel: the disk is 16 pixels across
    frame();
    const auto img = hdr(cam);
    // Row 58 is 26 pixels, or about 0.8 degrees, above the centre, well outside the disk's radius
    // of 8 pixels but close enough that the sky itself hardly differs.
    const float centre = luminance(at(img, 32, 32)), off = luminance(at(img, 32, 58));
    if (type == CameraType::Game) {
      EXPECT_GT(centre, 20.0f * off);
    } else {
      EXPECT_LT(centre, 1.5f * off);
    }
  }
}

TEST_F(SkyGpuTest, ProbeTexelsAgreeWithTheCpuModel) {
  Camera* cam = make_camera({0, 1.5f, 0}, {0, 1.5f, 10});
  set_sun_elevation(35.0f, 60.0f);
  sun->color = {1.0f, 0.95f, 0.9f, 1.0f};
  for (Space space : {Space::World, Space::Camera}) {
    SCOPED_TRACE(space == Space::World ? "world" : "camera");
    env->renderingSpace.set_value(space);
    env->renderingSpace.set_override_state(true);
    frame();
    frame();
    const RTHandle& probe = feature->ambientProbePass()->probeColorHandle;
    ASSERT_TRUE(probe.allocated());
    std::vector<float> faces[6];
    for (int f = 0; f < 6; ++f) {
      faces[f] = face(probe.texture(), f);
      write_face_png(std::string(space == Space::World ? "world" : "camera") + "_face" + std::to_string(f), faces[f]);
    }
    // The stack's blended sky, lit like the shader: the light's illuminance without attenuation.
    const PhysicallyBasedSky& blended = *system->renderer().volume_stack_of(cam)->get<PhysicallyBasedSky>();
    // Read back from the shader globals the frame has set, so the CPU model gets the same
    // illuminance as the GPU and only the sky models are compared.
    const Vec3 E = Vec3(ShaderGlobals::get_vector(shader_property_id("_CelestialBody_Color")));
    // Together these reach all six faces, including one direction below the horizon. {0.7, 0.2,
    // -0.7} ties x with z, so it falls on face 0 at its last column: i = 128, clamped to 127, and
    // j = 45.
    const Vec3 directions[8] = {{0, 1, 0},  {1, 0.5f, 0}, {-1, 0.5f, 0}, {0, 0.5f, 1}, {0, 0.5f, -1},
                                {0.7f, 0.2f, -0.7f}, {-0.3f, 0.1f, 1}, {0.2f, -1, 0.3f}};
    for (Vec3 d : directions) {
      d = glm::normalize(d);
      int f, i, j;
      texel_of(d, 128, f, i, j);
      const std::size_t k = (static_cast<std::size_t>(j) * 128 + static_cast<std::size_t>(i)) * 3;
      const Vec3 gpu(faces[f][k], faces[f][k + 1], faces[f][k + 2]);
      Vec3 cpu, opacity;
      blended.RenderSky(towards_sun(), E, d, cpu, opacity);
      // The models need only agree within a factor of two either way, channel by channel. The
      // strict bounds also need the CPU value to be above zero.
      for (int c = 0; c < 3; ++c) {
        EXPECT_GT(gpu[c], 0.5f * cpu[c]) << "direction " << d.x << " " << d.y << " " << d.z << " channel " << c;
        EXPECT_LT(gpu[c], 2.0f * cpu[c]) << "direction " << d.x << " " << d.y << " " << d.z << " channel " << c;
      }
    }
  }
}

TEST_F(SkyGpuTest, EveryTableHoldsFiniteNonNegativeValues) {
  make_camera({0, 2, 0}, {0, 2, 10});
  frame();  // world space: the ground table
  env->renderingSpace.set_value(Space::Camera);
  env->renderingSpace.set_override_state(true);
  frame();  // camera space: the sky-view table
  // Read only after both frames, as each rendering space fills a table the other does not.
  const auto& lut = *feature->skyViewLUTPass();
  for (const RTHandle* t : {&lut.multiScatteringLUTHandle, &lut.skyViewLUTHandle, &lut.groundIrradianceHandle,
                            &lut.airSingleScatteringHandle, &lut.aerosolSingleScatteringHandle,
                            &lut.multipleScatteringHandle}) {
    SCOPED_TRACE(t->name());
    auto bytes = device().read_texture(t->texture(), 0, -1, PixelFormat::RGBFloat);
    ASSERT_FALSE(bytes.empty());
    std::vector<float> v(bytes.size() / sizeof(float));
    std::memcpy(v.data(), bytes.data(), bytes.size());
    float peak = 0.0f;
    std::size_t bad = 0;
    for (float x : v) {
      // Bad values are counted, so a broken table reports one failure instead of one for each
      // texel. A NaN never enters peak, because std::max keeps its first argument when the
      // comparison is false.
      if (!std::isfinite(x) || x < 0.0f) ++bad;
      peak = std::max(peak, x);
    }
    EXPECT_EQ(bad, 0u);
    // An all-zero table would pass the check above, so a table must also hold something.
    EXPECT_GT(peak, 0.0f);
  }
}

TEST_F(SkyGpuTest, HighPrecomputationAllocatesFullSizeTables) {
  // The fixture asks for Low, so this has to be set before the first frame of the test.
  feature->m_Precomputation = PhysicallyBasedSkyQorv::PrecomputationQualityMode::High;
  make_camera({0, 2, 0}, {0, 2, 10});
  frame();
  const TextureDesc* d = device().texture_desc(feature->skyViewLUTPass()->multipleScatteringHandle.texture());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dimension, TextureDimension::Tex3D);
  EXPECT_EQ(d->width, 128);
  EXPECT_EQ(d->height, 1024);
  EXPECT_EQ(d->depth, 32);
  EXPECT_EQ(d->format, TextureFormat::R11G11B10F);
}

TEST_F(SkyGpuTest, ProbeFacesHoldTheirOwnDirections) {
  // A custom sky that writes its view direction: the probe draws it through skybox lists.
  auto shader = ShaderLibrary::global().add_source(R"(
@shader Test/DirectionSky
@queue Background
@pass Skybox
@depth_test less_equal
@depth_write off
@cull off
@common
#include "include/Core.glsl"
#ifdef SHADER_STAGE_VERTEX
out vec2 v_NDC;
#else
in vec2 v_NDC;
#endif
@vertex
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  v_NDC = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 f = _MatrixInvVP * vec4(v_NDC, 1.0, 1.0);
  vec3 d = normalize(f.xyz / f.w - _WorldSpaceCameraPos.xyz);
  out_Color = vec4(d * 0.5 + 0.5, 1.0);
}
)", "direction sky");
  // If add_source hands back nothing, the shader is looked up by the name in its source.
  auto direction_sky = Material::create(shader ? shader : Shader::find("Test/DirectionSky"), "direction sky");
  // The fixture has already set the override state of skyType, so the value is enough here;
  // customSkyMaterial needs its own override.
  env->skyType.set_value(5);
  env->customSkyMaterial.set_value(Ref<Material>(direction_sky.get()));
  env->customSkyMaterial.set_override_state(true);
  make_camera({3, 2, -5}, {0, 2, 10});
  frame();
  frame();
  const RTHandle& probe = feature->ambientProbePass()->probeColorHandle;
  ASSERT_TRUE(probe.allocated());
  float worst = 0.0f, sum = 0.0f;
  int count = 0;
  for (int f = 0; f < 6; ++f) {
    const auto px = face(probe.texture(), f);
    // Guards the indexing below, which assumes 128 x 128 RGB texels.
    ASSERT_EQ(px.size(), 128u * 128u * 3u);
    // Every third texel gives 43 x 43 samples a face, 11094 in all.
    for (int j = 0; j < 128; j += 3)
      for (int i = 0; i < 128; i += 3) {
        const std::size_t k = (static_cast<std::size_t>(j) * 128 + static_cast<std::size_t>(i)) * 3;
        // Undoes the shader's d * 0.5 + 0.5. Doubling also doubles the packing error: between 0.5
        // and 1, six mantissa bits step by 1/128, which becomes 1/64 here.
        const Vec3 stored = Vec3(px[k], px[k + 1], px[k + 2]) * 2.0f - 1.0f;
        const float e = glm::length(stored - face_direction(f, i, j, 128));
        worst = std::max(worst, e);
        sum += e;
        ++count;
      }
  }
  // Packed floats keep 5 to 6 mantissa bits: a few hundredths of error, where a flipped or
  // rotated face would be off by the whole direction.
  EXPECT_LT(worst, 0.08f) << "every face texel holds the direction a cube lookup gives it";
  // The mean is held tighter than the worst texel, so a small shift shared by all texels fails
  // even when no single one stands out.
  EXPECT_LT(sum / static_cast<float>(count), 0.02f);
}

TEST_F(SkyGpuTest, FogThickensWithDistanceAndAnEmptyCompositeChangesNothing) {
  scene();
  Camera* cam = make_camera({0, 2, 0}, {0, 12, 100});
  // Leaves fog as the only effect that is switched between the frames compared below.
  sky->atmosphericScattering.set_value(false);
  sky->atmosphericScattering.set_override_state(true);
  frame("clear");
  const auto clear = hdr(cam);

  // Fog with a density of practically nothing: the composite runs and must leave the image.
  fog->enabled.set_value(true);
  fog->enabled.set_override_state(true);
  // Over the 1000 m to the far box this absorbs about a millionth of the light, far below the 1e-3
  // allowed.
  fog->meanFreePath.set_value(1e9f);
  fog->meanFreePath.set_override_state(true);
  frame("empty");
  const auto empty = hdr(cam);
  float diff = 0.0f;
  for (std::size_t i = 0; i < clear.size(); ++i) diff = std::max(diff, std::abs(clear[i] - empty[i]));
  EXPECT_LT(diff, 1e-3f);

  // The override states of enabled and meanFreePath are still set from the empty frame. The
  // constant white colour makes the fog's weight solvable from a pixel pair.
  fog->meanFreePath.set_value(700.0f);
  fog->colorMode.set_value(Fog::FogColorMode::ConstantColor);
  fog->colorMode.set_override_state(true);
  fog->color.set_value({1.0f, 1.0f, 1.0f, 1.0f});
  fog->color.set_override_state(true);
  fog->maximumHeight.set_value(400.0f);
  fog->maximumHeight.set_override_state(true);
  frame("fog");
  const auto fogged = hdr(cam);
  // The weight each box gets against the height fog's closed form along the ray through its
  // centre to its front face: extinction 1/700 below the camera's base, falling with the
  // 400 m layer's scale height above it.
  const float sigma = 1.0f / 700.0f, Hf = 400.0f * 0.144765f, hb = -2.0f;
  // Extinction integrated over relative height x: linear below the base, exponential above it. The
  // constant term makes integral(0) zero for this camera.
  const auto integral = [&](float x) { return sigma * (std::min(x, hb) - hb + Hf * (std::exp(-std::max(-hb, 0.0f) / Hf) - std::exp(-std::max(x - hb, 0.0f) / Hf))); };
  float last = -1.0f;
  const Vec3 eye = cam->transform().position();
  // The boxes must stay ordered from near to far, because each weight has to exceed the last.
  for (auto [p, size] : {std::pair{kNearBox, 3.0f}, std::pair{kMiddleBox, 20.0f}, std::pair{kFarBox, 160.0f}}) {
    const Vec3 vp = cam->world_to_viewport_point(p, 1.0f);
    const int x = static_cast<int>(vp.x * kSize), y = static_cast<int>(vp.y * kSize);
    const Vec3 a = at(clear, x, y), b = at(fogged, x, y);
    // Solves b = a * (1 - w) + w for w: green going from 0.2 to 0.6 means a weight of 0.5. The
    // floor avoids dividing by zero on a white pixel.
    const float weight = (b.g - a.g) / std::max(1.0f - a.g, 1e-4f);  // the fog colour is 1
    const Vec3 ray = p - eye;
    // The camera is at z = 0, so scaling the ray by z stops it at the front face: 9/10 of the way
    // for the middle box. mu is the sine of the ray's elevation and must not be zero, so no box
    // may be centred at eye height.
    const float dist = glm::length(ray) * (p.z - size * 0.5f) / p.z, mu = ray.y / glm::length(ray);
    // Dividing the height integral by mu turns it into optical depth along the ray. The expected
    // weights are about 0.012, 0.11 and 0.35.
    const float expected = 1.0f - std::exp(-(integral(dist * mu) - integral(0.0f)) / mu);
    // The fixed 0.003 matters for the near box, where a fifth of 0.012 would leave hardly any
    // tolerance.
    EXPECT_NEAR(weight, expected, 0.2f * expected + 0.003f) << "at " << p.z << " m";
    EXPECT_GT(weight, last) << "at " << p.z << " m";
    last = weight;
  }
  EXPECT_GT(last, 0.25f);
}

TEST_F(SkyGpuTest, BothRecordingPathsDrawTheSameImage) {
  scene();
  make_camera({0, 2, 0}, {0, 12, 100});
  fog->enabled.set_value(true);
  fog->enabled.set_override_state(true);
  set_sun_elevation(12.0f, -30.0f);
  // Warm-up frames, so the image kept is the fourth; the graph path below likewise discards its
  // first frame.
  for (int i = 0; i < 3; ++i) frame("immediate");
  const auto immediate = frame("immediate");
  // TearDown resets the pipeline settings, so this does not carry over into later tests.
  RenderPipelineSettings::current().use_render_graph = true;
  frame("graph");
  const auto graph = frame("graph");
  int diff = 0;
  for (std::size_t i = 0; i < immediate.size(); ++i) diff = std::max(diff, std::abs(int(immediate[i]) - int(graph[i])));
  // One 8-bit step is allowed for rounding.
  EXPECT_LE(diff, 1);
  // Keywords and globals outlive the frame, so a value left set here would leak into whatever is
  // drawn next.
  EXPECT_FALSE(ShaderGlobals::is_keyword_enabled("PHYSICALLY_BASED_SKY")) << "the cleanup ran";
  EXPECT_EQ(ShaderGlobals::get_int(shader_property_id("_FogEnabled")), 0);
}

}  // namespace
}  // namespace effects::test
