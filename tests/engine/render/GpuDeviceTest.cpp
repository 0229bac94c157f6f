/*
 * Runs the GPU device against a real headless context and reads results back as bytes or floats,
 * so a check rests on what the driver stored. Textures from make_target are released by the
 * fixture, while those a test creates through the device are released in the test body, because
 * the device is static and outlives each test. The fixture captures the log for each test and
 * turns driver messages into failures at tear-down, so a test can still fail after its own
 * expectations have passed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GpuTestContext.h"
#include "engine/core/Log.h"

namespace engine::render::test {
namespace {

class GpuDeviceTest : public GpuTest {};

TEST_F(GpuDeviceTest, ClearAndReadBack) {
  Target t = make_target();
  device().clear(ClearColor, {1.0f, 0.5f, 0.0f, 1.0f});
  const glm::u8vec4 p = pixel(10, 20);
  // Red and blue sit at the ends of the byte range and are compared exactly. Green is 0.5 * 255 =
  // 127.5, which may be stored as 127 or 128, hence the tolerance of 1.
  EXPECT_EQ(p.r, 255);
  EXPECT_NEAR(p.g, 128, 1);
  EXPECT_EQ(p.b, 0);
  // The same through a whole-texture read.
  auto all = device().read_texture(t.color, 0, -1, PixelFormat::RGBA8);
  // Four bytes per pixel with no row padding: 64 * 64 * 4 = 16384.
  ASSERT_EQ(all.size(), 64u * 64u * 4u);
  EXPECT_EQ(all[0], 255);
  EXPECT_NEAR(all[1], 128, 1);
}

TEST_F(GpuDeviceTest, FloatTargetsKeepValuesOutsideZeroToOne) {
  make_target(TextureFormat::RGBA16F);
  // A normalized format would clamp 1.5 to 1 and -0.25 to 0. All three values are exact in a
  // 16-bit float, so they survive the trip unrounded.
  device().clear(ClearColor, {1.5f, -0.25f, 0.125f, 1.0f});
  const glm::vec4 p = pixel_float(3, 3);
  EXPECT_FLOAT_EQ(p.r, 1.5f);
  EXPECT_FLOAT_EQ(p.g, -0.25f);
  EXPECT_FLOAT_EQ(p.b, 0.125f);
}

TEST_F(GpuDeviceTest, EveryFormatIsRenderable) {
  const TextureFormat colours[] = {TextureFormat::RGBA8, TextureFormat::SRGB8_A8, TextureFormat::RGBA8_SNorm,
                                   TextureFormat::RGBA16F, TextureFormat::R11G11B10F, TextureFormat::R32F,
                                   TextureFormat::RG16F, TextureFormat::R16, TextureFormat::RGBA32F};
  for (TextureFormat f : colours) {
    // The trace adds the format name to any failure inside the loop, which would otherwise show
    // only the shared line number.
    SCOPED_TRACE(format_name(f));
    TextureDesc d;
    d.format = f;
    d.width = d.height = 8;
    TextureHandle h = device().create_texture(d);
    ASSERT_TRUE(device().is_alive(h));
    FramebufferDesc fb;
    fb.colors[0].texture = h;
    EXPECT_TRUE(device().bind_render_targets(fb));
    EXPECT_TRUE(device().is_format_renderable(f));
    device().release(h);
  }
  for (TextureFormat f : {TextureFormat::Depth16, TextureFormat::Depth24, TextureFormat::Depth24Stencil8,
                          TextureFormat::Depth32F}) {
    SCOPED_TRACE(format_name(f));
    TextureDesc d;
    d.format = f;
    d.width = d.height = 8;
    TextureHandle h = device().create_texture(d);
    FramebufferDesc fb;
    // No colour attachment is set, so this also checks that a depth-only framebuffer is accepted.
    fb.depth.texture = h;
    EXPECT_TRUE(device().bind_render_targets(fb));
    device().clear(ClearDepth, {}, 0.25f);
    auto depth = device().read_texture(h, 0, -1, PixelFormat::Depth);
    // Depth comes back as one 4-byte float per pixel whatever the stored width, so even Depth16
    // yields 8 * 8 * 4 = 256 bytes.
    ASSERT_EQ(depth.size(), 8u * 8u * 4u);
    float v = 0;
    std::memcpy(&v, depth.data(), 4);
    // Integer depth formats cannot hold 0.25 exactly: with 16 bits the nearest step is 16384 /
    // 65535, about 0.250004.
    EXPECT_NEAR(v, 0.25f, 1e-3f);
    device().release(h);
  }
}

TEST_F(GpuDeviceTest, EightColourTargetsInOneFramebuffer) {
  ASSERT_GE(device().caps().max_draw_buffers, 8);
  FramebufferDesc fb;
  std::vector<TextureHandle> owned;
  for (int i = 0; i < kMaxColorAttachments; ++i) {
    TextureDesc d;
    d.format = i % 2 ? TextureFormat::RGBA16F : TextureFormat::RGBA8;  // mixed formats are allowed
    d.width = d.height = 16;
    owned.push_back(device().create_texture(d));
    fb.colors[static_cast<std::size_t>(i)].texture = owned.back();
  }
  FramebufferHandle h = device().create_framebuffer(fb, "mrt");
  ASSERT_TRUE(device().is_alive(h));
  device().bind_framebuffer(h);
  device().clear(ClearColor, {0.0f, 1.0f, 0.0f, 1.0f});
  // One clear must reach each attachment. Green 1.0 reads as 255 from both formats, since the
  // half-float targets are converted to bytes on the way out.
  for (int i = 0; i < kMaxColorAttachments; ++i) {
    auto px = device().read_texture(owned[static_cast<std::size_t>(i)], 0, -1, PixelFormat::RGBA8);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px[1], 255) << "attachment " << i;
  }
  for (auto t : owned) device().release(t);
  // The framebuffer is never released by hand; releasing the textures it names is what ends its
  // handle.
  EXPECT_FALSE(device().is_alive(h)) << "a framebuffer goes with its textures";
}

TEST_F(GpuDeviceTest, LayeredAttachmentOfCubeFacesAndVolumeSlices) {
  TextureDesc cube;
  cube.dimension = TextureDimension::Cube;
  cube.format = TextureFormat::RGBA16F;
  cube.width = cube.height = 8;
  TextureHandle c = device().create_texture(cube);
  TextureDesc vol;
  vol.dimension = TextureDimension::Tex3D;
  vol.format = TextureFormat::R11G11B10F;
  vol.width = vol.height = 8;
  vol.depth = 4;
  TextureHandle v = device().create_texture(vol);
  for (int face = 0; face < 6; ++face) {
    FramebufferDesc fb;
    // The initializer gives texture, mip level and layer; for a cube the layer is the face index.
    fb.colors[0] = {c, 0, face};
    ASSERT_TRUE(device().bind_render_targets(fb));
    device().clear(ClearColor, {static_cast<float>(face), 0, 0, 1});
  }
  for (int slice = 0; slice < 4; ++slice) {
    FramebufferDesc fb;
    fb.colors[0] = {v, 0, slice};
    ASSERT_TRUE(device().bind_render_targets(fb));
    // Slices get 0.5, 1.5, 2.5 and 3.5 in green. These fit the few mantissa bits of R11G11B10F
    // exactly, so the later comparison needs no wide tolerance.
    device().clear(ClearColor, {0, static_cast<float>(slice) + 0.5f, 0, 1});
  }
  // Reading starts only after all faces are written, so a clear that landed on the wrong face
  // would show up as a wrong or overwritten number.
  for (int face = 0; face < 6; ++face) {
    auto px = device().read_texture(c, 0, face, PixelFormat::RGBAFloat);
    // RGBAFloat is four 4-byte floats, 16 bytes per pixel.
    ASSERT_EQ(px.size(), 8u * 8u * 16u);
    float r = 0;
    std::memcpy(&r, px.data(), 4);
    EXPECT_FLOAT_EQ(r, static_cast<float>(face));
  }
  auto slice2 = device().read_texture(v, 0, 2, PixelFormat::RGBAFloat);
  ASSERT_FALSE(slice2.empty());
  float g = 0;
  // Skips the 4 bytes of red to reach green of the first pixel.
  std::memcpy(&g, slice2.data() + 4, 4);
  EXPECT_FLOAT_EQ(g, 2.5f);
  // A whole-texture (layered) attachment is complete too.
  FramebufferDesc layered;
  layered.colors[0] = {c, 0, -1};
  EXPECT_TRUE(device().bind_render_targets(layered));
  device().release(c);
  device().release(v);
}

TEST_F(GpuDeviceTest, UploadCopyAndMips) {
  TextureDesc d;
  d.width = d.height = 4;
  d.mip_levels = 0;  // full chain
  d.name = "checker";
  TextureHandle a = device().create_texture(d);
  // A 4x4 texture has levels 4, 2 and 1, so a request for 0 levels is stored as the resolved count
  // of 3.
  ASSERT_EQ(device().texture_desc(a)->mip_levels, 3);
  std::vector<std::uint8_t> px(4 * 4 * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    // i / 4 is the pixel index. Because a row has an even 4 pixels, each row starts white and the
    // pattern is vertical stripes; any 2x2 block still holds two white and two black pixels.
    const bool white = ((i / 4) % 2) == 0;
    px[i] = px[i + 1] = px[i + 2] = white ? 255 : 0;
    px[i + 3] = 255;
  }
  ASSERT_TRUE(device().upload_texture(a, 0, -1, PixelFormat::RGBA8, px.data(), px.size()));
  EXPECT_FALSE(device().upload_texture(a, 0, -1, PixelFormat::RGBA8, px.data(), px.size() - 1))
      << "a short upload is refused";
  // The upload fills level 0 only, so the smaller levels must be built after it.
  device().generate_mips(a);
  auto top = device().read_texture(a, 2, -1, PixelFormat::RGBA8);
  ASSERT_EQ(top.size(), 4u);
  // Halving gives (255 + 0 + 255 + 0) / 4 = 127.5 at level 1 and the same again at level 2; the
  // tolerance of 2 absorbs rounding at both steps.
  EXPECT_NEAR(top[0], 128, 2) << "the 1x1 mip averages the checker";

  TextureHandle b = device().create_texture(d);
  ASSERT_TRUE(device().copy_texture(a, b));
  EXPECT_EQ(device().read_texture(b, 0, -1, PixelFormat::RGBA8), px);
  // Level 2 is compared as well because the copy has to carry the whole mip chain, not just the
  // base level.
  EXPECT_EQ(device().read_texture(b, 2, -1, PixelFormat::RGBA8), top);

  TextureDesc other = d;
  // The copy is now 8x4 against a 4x4 source, and a size mismatch must be refused with the
  // texture's name in the log.
  other.width = 8;
  TextureHandle c = device().create_texture(other);
  log::Capture cap;
  EXPECT_FALSE(device().copy_texture(a, c));
  EXPECT_TRUE(cap.contains("checker"));
  for (auto h : {a, b, c}) device().release(h);
}

TEST_F(GpuDeviceTest, HandlesReadAsNoneAfterRelease) {
  // The device is shared with other tests, so the final check compares against this baseline and
  // not against zero.
  const auto before = device().counts();
  TextureDesc d;
  d.width = d.height = 4;
  TextureHandle t = device().create_texture(d);
  TextureHandle copy = t;
  BufferHandle b = device().create_buffer(64, nullptr, BufferUsage::Static);
  ProgramSources src;
  src.vertex = "#version 450 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  src.fragment = "#version 450 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  ProgramHandle p = device().create_program(src);
  FramebufferDesc fbd;
  fbd.colors[0].texture = t;
  FramebufferHandle fb = device().create_framebuffer(fbd);
  ASSERT_TRUE(device().is_alive(t) && device().is_alive(b) && device().is_alive(p) && device().is_alive(fb));

  device().release(t);
  device().release(b);
  device().release(p);
  EXPECT_FALSE(device().is_alive(copy)) << "every copy of the handle reads as none";
  // Lookups through a dead handle give an empty answer: null, a size of 0 or false.
  EXPECT_EQ(device().texture_desc(t), nullptr);
  EXPECT_EQ(device().buffer_size(b), 0u);
  EXPECT_EQ(device().program_info(p), nullptr);
  EXPECT_FALSE(device().use_program(p));
  EXPECT_FALSE(device().is_alive(fb)) << "the framebuffer naming the texture went with it";

  // A new resource in the reused slot does not revive the old handle; a second release is harmless.
  TextureHandle t2 = device().create_texture(d);
  EXPECT_TRUE(device().is_alive(t2));
  EXPECT_FALSE(device().is_alive(t));
  device().release(t);
  EXPECT_TRUE(device().is_alive(t2));
  device().release(t2);
  EXPECT_FALSE(TextureHandle{}.is_set());
  const auto after = device().counts();
  EXPECT_EQ(after.textures, before.textures);
  EXPECT_EQ(after.buffers, before.buffers);
  EXPECT_EQ(after.programs, before.programs);
  EXPECT_EQ(after.framebuffers, before.framebuffers);
}

TEST_F(GpuDeviceTest, InvalidDescriptionsAreRefusedWithTheirName) {
  // One capture collects all the refusals below, so each description has its own name and each
  // check can be tied to its own failure.
  log::Capture cap;
  TextureDesc d;
  d.name = "bad cube";
  d.dimension = TextureDimension::Cube;
  d.width = 8;
  // Cube faces must be square, so 8x4 is refused.
  d.height = 4;
  EXPECT_FALSE(device().create_texture(d).is_set());
  EXPECT_TRUE(cap.contains("bad cube"));
  d.name = "too big";
  d.dimension = TextureDimension::Tex2D;
  // 1 << 20 is 1048576 texels wide.
  d.width = 1 << 20;
  EXPECT_FALSE(device().create_texture(d).is_set());
  EXPECT_TRUE(cap.contains("too big"));
  // A depth texture in a colour slot is refused with its name.
  TextureDesc z;
  z.format = TextureFormat::Depth32F;
  z.name = "zbuf";
  TextureHandle h = device().create_texture(z);
  FramebufferDesc fb;
  fb.colors[0].texture = h;
  EXPECT_FALSE(device().create_framebuffer(fb).is_set());
  EXPECT_TRUE(cap.contains("zbuf"));
  device().release(h);
}

TEST_F(GpuDeviceTest, DebugGroupsAndTimers) {
  EXPECT_TRUE(device().caps().debug_output) << "tests run on a debug context so driver errors show";
  std::vector<std::string> seen;
  // The listener holds a reference to the local vector and the device outlives this test, so it
  // has to be removed before the function returns. The name arrives as a view and is copied into a
  // string to keep it.
  device().set_debug_group_listener([&](std::string_view n, bool push) {
    seen.push_back((push ? "+" : "-") + std::string(n));
  });
  make_target();
  QueryHandle q = device().create_timer_query();
  device().push_debug_group("Outer");
  device().begin_timer(q);
  device().push_debug_group("Inner");
  device().clear(ClearColor, {1, 1, 1, 1});
  device().pop_debug_group();
  device().end_timer();
  device().pop_debug_group();
  device().pop_debug_group();  // unbalanced: logged and ignored
  device().set_debug_group_listener({});
  // Five pops and pushes would be six calls, yet only four entries appear: the extra pop never
  // reaches the listener, and the depth stays at 0 instead of going negative.
  EXPECT_EQ(seen, (std::vector<std::string>{"+Outer", "+Inner", "-Inner", "-Outer"}));
  EXPECT_EQ(device().debug_group_depth(), 0);
  auto ns = device().timer_result_ns(q, true);
  ASSERT_TRUE(ns.has_value());
  device().release(q);
  // A released query yields no value, not a stale time.
  EXPECT_FALSE(device().timer_result_ns(q, true).has_value());
}

}  // namespace
}  // namespace engine::render::test
