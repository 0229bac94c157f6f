// The volumetric clouds. Every pass is a full-screen draw of the pipeline's blitter; the
// blitter's own source ("_BlitSource") is never read by passes 1, 4 and 8, which draw into the
// texture that would be their source.
//   pass 0 Trace          clouds at reduced resolution: rgb radiance, a transmittance; with
//                         "_OUTPUT_CLOUDS_DEPTH" also their depth in linear metres (target 1)
//   pass 1 Composite      "_VolumetricCloudsLightingTexture" over the camera colour
//                         (Blend One SrcAlpha), bilateral under "_LOW_RESOLUTION_CLOUDS"
//   pass 2 Accumulate     the camera colour blended with "_VolumetricCloudsHistoryTexture"
//   pass 3 CopyBack       the accumulated image back into the camera colour
//   pass 4 ShadowTrace    cloud opacity over the shadow box, seen along the sun
//   pass 5 ShadowFilter   one filter step of the cookie (drawn twice)
//   pass 6 SceneDepth     the scene depth copy with the clouds' depth
//   pass 7 CompositeScattering  as pass 1 (kept for its number; nothing selects it)
//   pass 8 ProbeFace      clouds over one face of the sky reflection cube
// The passes are placeholders with their final numbers, targets and blending until the ray
// marching, shadow and accumulation shaders are written: pass 0 traces no cloud yet.
// Loop counts are clamped and divisions guarded: on a first frame some values are still unset.
@shader Hidden/Sky/VolumetricClouds
@queue Overlay
@property _NumPrimarySteps float 32
@property _NumLightSteps float 2
@property _MaxStepSize float 250
@property _HighestCloudAltitude float 3200
@property _LowestCloudAltitude float 1200
@property _ShapeNoiseOffset vector 0 0 0 0
@property _VerticalShapeNoiseOffset float 0
@property _WindDirection vector -1 0 0 0
@property _WindVector vector 0 0 0 0
@property _VerticalShapeWindDisplacement float 0
@property _VerticalErosionWindDisplacement float 0
@property _MediumWindSpeed float 1
@property _SmallWindSpeed float 0.25
@property _AltitudeDistortion float 0.0625
@property _DensityMultiplier float 0.32
@property _PowderEffectIntensity float 0.25
@property _ShapeScale float 5
@property _ShapeFactor float 0.9
@property _ErosionScale float 107
@property _ErosionFactor float 0.8
@property _ErosionOcclusion float 0.1
@property _MicroErosionScale float 200
@property _MicroErosionFactor float 0.5
@property _FadeInStart float 400
@property _FadeInDistance float 600
@property _MultiScattering float 0.525
@property _ScatteringTint color 1 1 1 0.25
@property _AmbientProbeDimmer float 1
@property _SunLightDimmer float 1
@property _EarthRadius float 6378100
@property _AccumulationFactor float 0.95
@property _ImprovedTransmittanceBlend float 1
@property _CloudNearPlane float 0.3
@property _SunColor vector 0 0 0 1
@property _PlanetCenterRadius vector 0 -6378100 0 6378100
@property _PostExposure float 1
@property _CloudCurveTexture texture white
@property _CameraDepthTexture texture white
@property _VolumetricCloudsLightingTexture texture black
@property _VolumetricCloudsHistoryTexture texture black
@property _VolumetricCloudsDepthTexture texture black
@property clouds_SHAr vector 0 0 0 0
@property clouds_SHAg vector 0 0 0 0
@property clouds_SHAb vector 0 0 0 0
@property clouds_SHBr vector 0 0 0 0
@property clouds_SHBg vector 0 0 0 0
@property clouds_SHBb vector 0 0 0 0
@property clouds_SHC vector 0 0 0 1
@keywords _ _LOCAL_VOLUMETRIC_CLOUDS
@keywords _ _CLOUDS_MICRO_EROSION
@keywords _ _CLOUDS_AMBIENT_PROBE
@keywords _ _PHYSICALLY_BASED_SUN
@depth_test off
@depth_write off
@cull off

@common
#include "include/FullScreen.glsl"

@pass Trace
@keywords _ _OUTPUT_CLOUDS_DEPTH
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Lighting;
layout(location = 1) out vec4 out_Depth;
void main() {
  // No clouds yet: full transmittance, depth at "infinity".
  out_Lighting = vec4(0.0, 0.0, 0.0, 1.0);
  out_Depth = vec4(0.0);
}

@pass Composite
@keywords _ _LOW_RESOLUTION_CLOUDS
@keywords _ _PERCEPTUAL_BLENDING
@blend One SrcAlpha
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _VolumetricCloudsLightingTexture;
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_VolumetricCloudsLightingTexture, v_BlitUV); }

@pass Accumulate
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_BlitSource, v_BlitUV); }

@pass CopyBack
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_BlitSource, v_BlitUV); }

@pass ShadowTrace
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = vec4(1.0); }

@pass ShadowFilter
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_BlitSource, v_BlitUV); }

@pass SceneDepth
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
layout(location = 0) out vec4 out_Color;
void main() {
  float d = texture(_BlitSource, v_BlitUV).r;
  out_Color = vec4(d);
  gl_FragDepth = d;
}

@pass CompositeScattering
@blend One SrcAlpha
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _VolumetricCloudsLightingTexture;
layout(location = 0) out vec4 out_Color;
void main() { out_Color = texture(_VolumetricCloudsLightingTexture, v_BlitUV); }

@pass ProbeFace
@blend One SrcAlpha
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = vec4(0.0, 0.0, 0.0, 1.0); }
