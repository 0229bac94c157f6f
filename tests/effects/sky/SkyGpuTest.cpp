// The sky feature on the GPU: the sky's look at several sun elevations, the tables, the probe,
// the fog composite and both recording paths, checked by pixel statistics on llvmpipe.

#include "SkyGpuFixture.h"

namespace effects::test {
namespace {

TEST_F(SkyGpuTest, HorizonAtNoonAndSunset) {
  scene();
  make_camera({0, 2, 0}, {0, 12, 100});
  for (auto space : {VisualEnvironment::RenderingSpace::World, VisualEnvironment::RenderingSpace::Camera}) {
    env->renderingSpace.set_value(space);
    env->renderingSpace.set_override_state(true);
    for (float elevation : {60.0f, 4.0f, -4.0f}) {
      set_sun_elevation(elevation, 20.0f);
      frame(std::string(space == VisualEnvironment::RenderingSpace::World ? "world" : "camera") + "_elev" +
            std::to_string(static_cast<int>(elevation)));
    }
  }
}

}  // namespace
}  // namespace effects::test
