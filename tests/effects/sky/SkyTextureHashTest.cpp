// The sky's object hash counts a cube map only while one is set: assigning one changes the hash,
// destroying it (a destroyed asset reads as none) returns the hash to what it was without it.
// Textures need a device, hence a GPU test.

#include "effects/sky/PhysicallyBasedSky.h"

#include "tests/engine/render/GpuTestContext.h"

#include <gtest/gtest.h>

#include <memory>

using effects::PhysicallyBasedSky;
using engine::render::Texture;
using engine::render::TextureDesc;
using engine::render::TextureDimension;

namespace {

class SkyTextureHash : public engine::render::test::GpuTest {};

std::shared_ptr<Texture> cube(const char* name) {
  TextureDesc d;
  d.dimension = TextureDimension::Cube;
  d.width = d.height = 4;
  d.name = name;
  return Texture::create(*engine::render::GpuDevice::current(), d);
}

}  // namespace

TEST_F(SkyTextureHash, SetCubeMapsTakePartUntilDestroyed) {
  struct Case {
    const char* name;
    engine::CubemapParameter<Texture> PhysicallyBasedSky::*slot;
  };
  const Case cases[] = {{"groundColorTexture", &PhysicallyBasedSky::groundColorTexture},
                        {"groundEmissionTexture", &PhysicallyBasedSky::groundEmissionTexture},
                        {"spaceEmissionTexture", &PhysicallyBasedSky::spaceEmissionTexture}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicallyBasedSky sky;
    const int without = sky.GetHashCode();
    auto a = cube("a");
    auto b = cube("b");
    ASSERT_TRUE(a && b);
    (sky.*c.slot).set_value(a.get());
    const int withA = sky.GetHashCode();
    EXPECT_NE(withA, without);
    (sky.*c.slot).set_value(b.get());
    EXPECT_NE(sky.GetHashCode(), withA);  // another texture, another hash
    b.reset();
    EXPECT_EQ(sky.GetHashCode(), without);
  }
}
