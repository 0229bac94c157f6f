#pragma once
// Makes the sky available to content: its volume components (so scene documents can name them and
// every camera's stack holds them) and the render feature "PhysicallyBasedSkyQorv" (so the
// pipeline settings document can list it). Call once at start-up; later calls change nothing.
//
// A feature made from a document starts with both sky shaders found by name; its settings:
//   "m_Precomputation"            "High" or "Low" (table resolution)
//   "m_Shader", "m_LutShader"     shader names (only the two sky shaders make it work)
//   "m_FallbackSkyMaterial"       material asset name, the sky when the physical one is off
//   "m_VolumetricCloudsMaterial"  material asset name, the clouds the reflection probe shows

namespace effects {

void register_sky_feature();

}  // namespace effects
