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
// Passes 0, 4 and 8 march the layer (clouds/CloudsMarch.glsl) through the shape and erosion noise
// volumes "_ShapeNoiseTexture" and "_ErosionNoiseTexture" (without them the density is zero: no
// clouds). Pass 8 and the shadow pass take fewer steps: they run over a whole cube or cookie.
// Loop counts are clamped and divisions guarded: on a first frame some values are still unset
// (passes 4 and 8 run before the clouds pass of the frame writes them).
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
@property _ShapeNoiseTexture texture black
@property _ErosionNoiseTexture texture black
@property _VolumetricCloudsAmbientProbe texture black
@property _CameraDepthTexture texture white
@property _VolumetricCloudsLightingTexture texture black
@property _VolumetricCloudsHistoryTexture texture black
@property _VolumetricCloudsDepthTexture texture black
@property _ShadowCookieResolution float 256
@property _ShadowIntensity float 1
@property _ShadowOpacityFallback float 1
@property _CloudShadowSunOrigin vector 0 0 0 1
@property _CloudShadowSunRight vector 0 0 0 0
@property _CloudShadowSunUp vector 0 0 0 0
@property _CloudShadowSunForward vector 0 1 0 0
@property _CameraPositionPS vector 0 6378100 0 0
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
#include "clouds/CloudsMarch.glsl"
layout(location = 0) out vec4 out_Lighting;
layout(location = 1) out vec4 out_Depth;
uniform sampler2D _CameraDepthTexture;
uniform float _AccumulationFactor;
void main() {
  vec3 camera = _WorldSpaceCameraPos.xyz;
  vec3 dir = view_ray(v_BlitUV, camera);
  float deviceDepth = textureLod(_CameraDepthTexture, v_BlitUV, 0.0).r;
  float sceneDistance = 1e9;
  if (deviceDepth < 1.0) {
    vec4 h = _MatrixInvVP * vec4(v_BlitUV * 2.0 - 1.0, deviceDepth * 2.0 - 1.0, 1.0);
    sceneDistance = length(h.xyz / max(abs(h.w), 1e-6) * sign(h.w) - camera);
  }
  // Jitter the first step per pixel, and per frame while frames are accumulated, so the
  // accumulation smooths the banding; without it a moving jitter would only flicker.
  float frame = _AccumulationFactor >= 0.01 ? _FrameIndex : 0.0;
  float jitter = fract(sin(dot(gl_FragCoord.xy + vec2(frame * 0.618034, frame * 0.414214), vec2(12.9898, 78.233))) *
                       43758.5453);
  CloudSample c = march_clouds(camera, dir, sceneDistance, clamp(int(_NumPrimarySteps), 1, 256),
                               clamp(int(_NumLightSteps), 1, 16), jitter);
  out_Lighting = vec4(c.radiance, c.transmittance);
  out_Depth = vec4(0.0);
#ifdef _OUTPUT_CLOUDS_DEPTH
  out_Depth = vec4(c.depth);
#endif
}

@pass Composite
@keywords _ _LOW_RESOLUTION_CLOUDS
@keywords _ _PERCEPTUAL_BLENDING
@blend One SrcAlpha
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _VolumetricCloudsLightingTexture;
uniform sampler2D _CameraDepthTexture;
layout(location = 0) out vec4 out_Color;
#ifdef _LOW_RESOLUTION_CLOUDS
// Depth-aware upscaling: the four nearest low-resolution texels, each weighted by how close the
// full-resolution scene depth at its centre is to the depth under this pixel, so clouds do not
// bleed over the edges of near geometry.
vec4 upscale(vec2 uv) {
  vec2 lowSize = vec2(textureSize(_VolumetricCloudsLightingTexture, 0));
  vec2 p = uv * lowSize - 0.5;
  vec2 base = floor(p);
  vec2 f = p - base;
  float depth = textureLod(_CameraDepthTexture, uv, 0.0).r;
  vec4 sum = vec4(0.0);
  float weights = 0.0;
  for (int i = 0; i < 4; ++i) {
    vec2 o = vec2(float(i & 1), float(i >> 1));
    vec2 centre = (base + o + 0.5) / lowSize;
    float bilinear = (o.x > 0.5 ? f.x : 1.0 - f.x) * (o.y > 0.5 ? f.y : 1.0 - f.y);
    float d = textureLod(_CameraDepthTexture, centre, 0.0).r;
    float w = bilinear / (1e-4 + abs(d - depth));
    sum += textureLod(_VolumetricCloudsLightingTexture, centre, 0.0) * w;
    weights += w;
  }
  return weights > 0.0 ? sum / weights : textureLod(_VolumetricCloudsLightingTexture, uv, 0.0);
}
#endif
void main() {
#ifdef _LOW_RESOLUTION_CLOUDS
  vec4 clouds = upscale(v_BlitUV);
#else
  vec4 clouds = texture(_VolumetricCloudsLightingTexture, v_BlitUV);
#endif
  // rgb = radiance, a = transmittance: the blend keeps a share a of the scene behind.
  out_Color = vec4(max(clouds.rgb, vec3(0.0)), clamp(clouds.a, 0.0, 1.0));
}

@pass Accumulate
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
uniform sampler2D _VolumetricCloudsHistoryTexture;
uniform sampler2D _VolumetricCloudsLightingTexture;
uniform float _AccumulationFactor;
layout(location = 0) out vec4 out_Color;
// The whole camera colour passes through here, so the history only weighs where there are
// clouds (their coverage, 1 - transmittance) and is clamped to the current 3x3 neighbourhood:
// opaque geometry never ghosts, and a black or undefined history on a first or reallocated
// frame is pulled back to the current image.
void main() {
  ivec2 size = textureSize(_BlitSource, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  vec4 current = texelFetch(_BlitSource, p, 0);
  vec4 lo = current, hi = current;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec4 c = texelFetch(_BlitSource, clamp(p + ivec2(x, y), ivec2(0), size - 1), 0);
      lo = min(lo, c);
      hi = max(hi, c);
    }
  vec4 history = clamp(textureLod(_VolumetricCloudsHistoryTexture, v_BlitUV, 0.0), lo, hi);
  float coverage = 1.0 - clamp(textureLod(_VolumetricCloudsLightingTexture, v_BlitUV, 0.0).a, 0.0, 1.0);
  float w = clamp(_AccumulationFactor, 0.0, 1.0) * coverage;
  out_Color = mix(current, history, w);
}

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
#include "clouds/CloudsMarch.glsl"
uniform float _ShadowCookieResolution, _ShadowIntensity, _ShadowOpacityFallback;
uniform vec4 _CloudShadowSunOrigin, _CloudShadowSunRight, _CloudShadowSunUp, _CloudShadowSunForward;
uniform vec4 _CameraPositionPS;
layout(location = 0) out vec4 out_Color;
// The share of sunlight that passes the clouds above each point of the shadow box (1: lit).
// The cookie's outer ring holds the fallback, which the lit shaders' clamped lookup repeats
// outside the box. The source (this cookie) is never read.
void main() {
  float n = max(_ShadowCookieResolution, 2.0);
  vec2 texel = floor(v_BlitUV * n);
  if (any(lessThan(texel, vec2(0.5))) || any(greaterThan(texel, vec2(n - 1.5)))) {
    out_Color = vec4(clamp(_ShadowOpacityFallback, 0.0, 1.0));
    return;
  }
  vec3 sunDir = normalize(_CloudShadowSunForward.xyz + vec3(0.0, 1e-6, 0.0));
  vec3 p = _CloudShadowSunOrigin.xyz + _CloudShadowSunRight.xyz * v_BlitUV.x + _CloudShadowSunUp.xyz * v_BlitUV.y;
  // Slide along the sun ray to the point nearest the camera: the ground the cookie lands on.
  p += sunDir * dot(_CameraPositionPS.xyz - p, sunDir);
  float opticalDepth = optical_depth_towards(p, sunDir, 8);
  float lit = exp(-opticalDepth);
  out_Color = vec4(mix(1.0, lit, clamp(_ShadowIntensity, 0.0, 1.0)));
}

@pass ShadowFilter
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
layout(location = 0) out vec4 out_Color;
// A 3x3 tent: drawn twice it softens the cookie's texel steps on the ground.
void main() {
  ivec2 size = textureSize(_BlitSource, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  vec4 sum = vec4(0.0);
  float w = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      float k = (x == 0 ? 2.0 : 1.0) * (y == 0 ? 2.0 : 1.0);
      sum += texelFetch(_BlitSource, clamp(p + ivec2(x, y), ivec2(0), size - 1), 0) * k;
      w += k;
    }
  out_Color = sum / w;
}

@pass SceneDepth
@depth_test always
@depth_write on
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform sampler2D _BlitSource;
uniform sampler2D _VolumetricCloudsDepthTexture;
uniform sampler2D _VolumetricCloudsLightingTexture;
uniform mat4 _MatrixVP;
uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
layout(location = 0) out vec4 out_Color;
// The scene depth copy, brought nearer where opaque-looking clouds (transmittance below one
// half) stand in front of it. Clouds depth is linear metres along the view ray.
void main() {
  float scene = textureLod(_BlitSource, v_BlitUV, 0.0).r;
  float cloudDistance = textureLod(_VolumetricCloudsDepthTexture, v_BlitUV, 0.0).r;
  float transmittance = textureLod(_VolumetricCloudsLightingTexture, v_BlitUV, 0.0).a;
  float d = scene;
  if (cloudDistance > 0.0 && transmittance < 0.5) {
    vec4 farH = _MatrixInvVP * vec4(v_BlitUV * 2.0 - 1.0, 1.0, 1.0);
    vec3 camera = _WorldSpaceCameraPos.xyz;
    vec3 dir = normalize(farH.xyz / max(abs(farH.w), 1e-6) * sign(farH.w) - camera);
    vec4 clip = _MatrixVP * vec4(camera + dir * cloudDistance, 1.0);
    if (clip.w > 0.0) d = min(d, clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0));
  }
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
#include "clouds/CloudsMarch.glsl"
layout(location = 0) out vec4 out_Color;
// Clouds over one face of the sky probe, whose view the probe has set: radiance over the face
// by transmittance. A cube of faces is many pixels, so the march is short; the face itself is
// never read.
void main() {
  vec3 camera = _WorldSpaceCameraPos.xyz;
  int steps = clamp(int(_NumPrimarySteps) / 2, 1, 16);
  CloudSample c = march_clouds(camera, view_ray(v_BlitUV, camera), 1e9, steps, 1, 0.5);
  out_Color = vec4(c.radiance, c.transmittance);
}
