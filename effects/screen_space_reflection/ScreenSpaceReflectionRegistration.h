#pragma once
// Makes the reflections available to content: the volume settings "ScreenSpaceReflection" (so
// scene documents can name them and every camera's stack holds them) and the render feature
// "ScreenSpaceReflectionQorv" (so the pipeline settings document can list it). Call once at
// start-up; later calls change nothing.
//
// The feature's settings in a document:
//   "material"           material asset name; its shader must be
//                        "Hidden/Lighting/ScreenSpaceReflection" (else one error, no passes).
//                        Without it the feature uses a material of its own on that shader.
//   "renderingDebugger"  true: also run while the debug view is open
//   "resolution"         "Full", "ThreeQuarters", "Half", "Quarter" (or 4, 3, 2, 1): ray-marching
//                        size as a quarter of the camera's per axis times the value
//   "mipmapsMode"        "None" or "Trilinear": rough reflections of Approximation
//   "sceneView"          editor option, read by nothing

namespace effects {

void register_screen_space_reflection_feature();

}  // namespace effects
