// Aerial perspective and height fog: the fog constants and the composite onto the camera colour.

#include "effects/sky/AtmosphericScatteringPass.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ShaderGlobals.h"
#include "engine/render/ShaderProperty.h"
#include "engine/render/pipeline/RenderContext.h"
#include "engine/render/pipeline/Blitter.h"

namespace effects {

using engine::Vec3;
using engine::Vec4;
using engine::render::CommandBuffer;
using engine::render::CommandBufferPool;
using engine::render::LoadAction;
using engine::render::ShaderGlobals;
using engine::render::StoreAction;
using engine::render::shader_property_id;

namespace {

// Each member resolves its shader property name when the struct is constructed, so later uploads
// pass integers rather than strings.
struct Ids {
  int fogEnabled = shader_property_id("_FogEnabled");
  int maxFogDistance = shader_property_id("_MaxFogDistance");
  int fogColor = shader_property_id("_FogColor");
  int fogColorMode = shader_property_id("_FogColorMode");
  int mipFogParameters = shader_property_id("_MipFogParameters");
  int heightFogBaseScattering = shader_property_id("_HeightFogBaseScattering");
  int heightFogBaseExtinction = shader_property_id("_HeightFogBaseExtinction");
  int heightFogBaseHeight = shader_property_id("_HeightFogBaseHeight");
  int heightFogExponents = shader_property_id("_HeightFogExponents");
  int planetUpAltitude = shader_property_id("_PlanetUpAltitude");
  int underWaterEnabled = shader_property_id("_UnderWaterEnabled");
  int fogWaterHeight = shader_property_id("_FogWaterHeight");
};
// The function-local static is built on the first call, which the pass constructor makes, so no
// later call repeats the name lookups.
const Ids& ids() {
  static const Ids i;
  return i;
}

// Shader pass 4 of the precomputation shader: the composite.
constexpr int kCompositePass = 4;

// A blit without a material is the pipeline's plain copy, which would copy the (dummy) source
// over the camera colour: without the precomputation material there is nothing to draw.
bool have_material(const engine::render::Material* m) {
  if (m) return true;
  engine::log::once("sky-scattering-no-material", engine::LogLevel::Warning,
                    "AtmosphericScatteringPass: the precomputation material is gone; composite skipped");
  return false;
}

}  // namespace

PhysicallyBasedSkyQorv::AtmosphericScatteringPass::AtmosphericScatteringPass(Material* material)
    : ScriptableRenderPass(profilerTag), lutMaterial(material) {
  (void)ids();
}

// Writes straight to the global shader state, not through a command buffer, so the values take
// effect at set-up or recording, before the composite runs. Both callers test fog_active() first,
// which is why the enabled flag can be set to 1 here without a check.
void PhysicallyBasedSkyQorv::AtmosphericScatteringPass::UpdateFogProperties(const engine::render::CameraData& camera) {
  // Both settings are raw pointers that start out null and are dereferenced below. Returning here
  // leaves every fog constant at its previous value.
  if (!fog || !visualEnvironment) {
    engine::log::once("sky-fog-no-settings", engine::LogLevel::Warning,
                      "AtmosphericScatteringPass: no Fog or VisualEnvironment settings handed over; fog constants skipped");
    return;
  }
  const Ids& id = ids();
  const Fog& f = *fog;
  const Vec3 p = camera.world_space_camera_pos;
  // The result packs the planet centre in xyz and the radius in w.
  const Vec4 cr = visualEnvironment->GetPlanetCenterRadius(p);
  const Vec3 C(cr);
  const float R = cr.w;
  const Vec3 v = C - p;
  const float vl = glm::length(v);
  // n points from the camera to the planet centre. A camera within 1e-5 of the centre has no such
  // direction, so n becomes zero instead of a division by almost zero, and up and altitude come
  // out as zero too.
  const Vec3 n = vl > 1e-5f ? v / vl : Vec3(0.0f);
  const Vec3 up = -n;
  // C - R * n is the surface point on the camera's side of the planet, so this is the signed
  // height above the surface. With R = 1000 and the camera 1010 from the centre, the offset from
  // that point is -10 * n and the altitude is 10; below the surface it is negative.
  const float altitude = -glm::dot(n, p - (C - R * n));

  ShaderGlobals::set_int(id.fogEnabled, 1);
  ShaderGlobals::set_float(id.maxFogDistance, f.maxFogDistance.value());
  const bool sky = f.colorMode.value() == Fog::FogColorMode::SkyColor;
  ShaderGlobals::set_float(id.fogColorMode, static_cast<float>(static_cast<int>(f.colorMode.value())));
  // One shader colour serves both modes: the tint when the fog takes the sky colour, otherwise the
  // constant colour. The alpha is dropped.
  const engine::Color c = sky ? f.tint.value() : f.color.value();
  ShaderGlobals::set_vector(id.fogColor, Vec4(c.r, c.g, c.b, 0.0f));
  ShaderGlobals::set_vector(id.mipFogParameters, Vec4(f.mipFogNear.value(), f.mipFogFar.value(), f.mipFogMaxMip.value(), 0.0f));
  // meanFreePath has a minimum of 1, so the extinction is finite.
  const float e = ExtinctionFromMeanFreePath(f.meanFreePath.value());
  // The same value fills all four components. The default mean free path of 400 gives 1 / 400 =
  // 0.0025 per metre.
  ShaderGlobals::set_vector(id.heightFogBaseScattering, Vec4(e));
  ShaderGlobals::set_float(id.heightFogBaseExtinction, e);
  ShaderGlobals::set_vector(id.planetUpAltitude, Vec4(up, altitude));
  // The base height is sent relative to the camera's altitude: a base of 20 seen from an altitude
  // of 50 becomes -30.
  ShaderGlobals::set_float(id.heightFogBaseHeight, f.baseHeight.value() - altitude);
  float layer = f.maximumHeight.value() - f.baseHeight.value();
  // A maximum height at or below the base would give a zero or negative scale height, and the
  // reciprocal below would be infinite or negative. The negated test also catches NaN, which layer
  // < 0.01f would let through.
  if (!(layer >= 0.01f)) layer = 0.01f;  // a NaN layer reads as the thinnest one too
  const float Hf = ScaleHeightFromLayerDepth(layer);
  // The shader gets the reciprocal first and the scale height second. The default layer of 50
  // gives Hf of about 7.24 and 1 / Hf of about 0.138.
  ShaderGlobals::set_vector(id.heightFogExponents, Vec4(1.0f / Hf, Hf, 0.0f, 0.0f));
  ShaderGlobals::set_float(id.underWaterEnabled, f.underWater.value() ? 1.0f : 0.0f);
  ShaderGlobals::set_float(id.fogWaterHeight, f.waterHeight.value());
}

void PhysicallyBasedSkyQorv::AtmosphericScatteringPass::on_camera_setup(CommandBuffer&,
                                                                        engine::render::RenderingData& data) {
  // With inactive fog the constants are left as they were; execute() then only writes the flag as
  // 0.
  if (fog_active()) UpdateFogProperties(data.camera_data);
  configure_input(engine::render::PassInputDepth);
}

void PhysicallyBasedSkyQorv::AtmosphericScatteringPass::execute(engine::render::RenderContext& context,
                                                                engine::render::RenderingData& data) {
  CommandBuffer* cmd = CommandBufferPool::get(profilerTag);
  {
    // The inner block ends the profiling scope before the buffer is submitted.
    engine::render::ProfilingScope scope(*cmd, profiling_sampler);
    // Written on every execution, even when the blit below is skipped, so a value of 1 from an
    // earlier camera cannot stay on.
    cmd->set_global_int(ids().fogEnabled, fog_active() ? 1 : 0);
    const engine::render::RTHandle color =
        data.renderer ? data.renderer->camera_color_target() : engine::render::RTHandle();
    // Without a renderer the handle stays empty and nothing is drawn. Source and destination are
    // the same target, so its contents are loaded rather than discarded.
    if (color.texture().is_set() && have_material(lutMaterial.get()))
      engine::render::blitter::blit_camera(*cmd, color, color, LoadAction::Load, StoreAction::Store, lutMaterial.get(),
                                           kCompositePass);
  }
  context.execute(*cmd);
  CommandBufferPool::release(cmd);
}

void PhysicallyBasedSkyQorv::AtmosphericScatteringPass::record_render_graph(engine::render::RenderGraph& graph,
                                                                            engine::render::FrameData& frame) {
  PassData* d = nullptr;
  auto builder = graph.add_unsafe_pass(profilerTag, d, &profiling_sampler);
  // The fog state is captured at recording because ExecutePass is static and sees only the pass
  // data.
  d->enableFog = fog_active();
  if (d->enableFog) UpdateFogProperties(frame.camera);
  d->lutMaterial = lutMaterial;
  d->cameraColorHandle = frame.resources.active_color;
  builder.request_input(engine::render::PassInputDepth);
  // Declared as read and write because the composite loads the camera colour and stores back to
  // it.
  builder.use_texture(d->cameraColorHandle, engine::render::AccessReadWrite);
  // Needed because ExecutePass sets the global fog flag.
  builder.allow_global_state_changes(true);
  builder.set_render_function(&ExecutePass);
}

void PhysicallyBasedSkyQorv::AtmosphericScatteringPass::ExecutePass(PassData& d,
                                                                    engine::render::RenderGraphContext& context) {
  // Set before the material test, so the flag is right even when the composite is skipped.
  context.cmd.set_global_int(ids().fogEnabled, d.enableFog ? 1 : 0);
  const engine::render::RTHandle color = context.texture(d.cameraColorHandle);
  if (!have_material(d.lutMaterial.get())) return;
  engine::render::blitter::blit_camera(context.cmd, color, color, LoadAction::Load, StoreAction::Store,
                                       d.lutMaterial.get(), kCompositePass);
}

}  // namespace effects
