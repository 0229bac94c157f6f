#pragma once
// Makes the volumetric clouds available to content: the VolumetricClouds volume component (so
// scene documents can name it) and the render feature "VolumetricCloudsQorv" (so the pipeline
// settings document can list it). Call once at start-up; later calls change nothing.
//
// A feature made from a document takes these settings (the feature's own names):
//   "material"             material asset name; its shader must be "Hidden/Sky/VolumetricClouds",
//                          and the sky feature's "m_VolumetricCloudsMaterial" must name the same
//                          asset, so the sky probe's clouds get this frame's values
//   "renderingDebugger", "reflectionProbe", "resetOnStart", "sunAttenuation", "outputDepth",
//   "depthTexture"         switches
//   "resolutionScale"      0.25..1 (clamped when the feature is created)
//   "upscaleMode"          "Bilinear" or "Bilateral"
//   "preferredRenderMode"  "BlitTexture" or "CopyTexture"
//   "ambientProbe"         "Static" or "Dynamic"

namespace effects {

void register_clouds_feature();

}  // namespace effects
