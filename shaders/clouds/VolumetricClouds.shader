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
// Pass 0 marches the layer through the shape and erosion noise volumes "_ShapeNoiseTexture" and
// "_ErosionNoiseTexture" (without them the density is zero: no clouds). Passes 4, 5 and 8 are
// placeholders with their final numbers, targets and blending until the shadow and probe
// shaders are written; they add nothing.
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
@property _ShapeNoiseTexture texture black
@property _ErosionNoiseTexture texture black
@property _VolumetricCloudsAmbientProbe texture black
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
uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _MainLightPosition;
uniform vec4 _MainLightColor;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CloudCurveTexture;
uniform sampler3D _ShapeNoiseTexture;
uniform sampler3D _ErosionNoiseTexture;
uniform samplerCube _VolumetricCloudsAmbientProbe;
uniform float _NumPrimarySteps, _NumLightSteps, _MaxStepSize;
uniform float _HighestCloudAltitude, _LowestCloudAltitude, _CloudNearPlane;
uniform vec4 _PlanetCenterRadius;
uniform vec4 _ShapeNoiseOffset;
uniform float _VerticalShapeNoiseOffset;
uniform vec4 _WindVector;
uniform float _MediumWindSpeed, _SmallWindSpeed;
uniform float _VerticalShapeWindDisplacement, _VerticalErosionWindDisplacement;
uniform float _DensityMultiplier, _PowderEffectIntensity;
uniform float _ShapeScale, _ShapeFactor, _ErosionScale, _ErosionFactor, _ErosionOcclusion;
uniform float _FadeInStart, _FadeInDistance, _MultiScattering;
uniform vec4 _ScatteringTint;
uniform float _AmbientProbeDimmer, _SunLightDimmer;
uniform vec4 _SunColor;
uniform vec4 clouds_SHAr, clouds_SHAg, clouds_SHAb, clouds_SHBr, clouds_SHBg, clouds_SHBb, clouds_SHC;

const float kPi = 3.14159265;

// Near and far distances to a sphere around the planet centre; (-1, -1) on a miss.
vec2 sphere_hits(vec3 o, vec3 d, float radius) {
  float b = dot(o, d);
  float c = dot(o, o) - radius * radius;
  float h = b * b - c;
  if (h < 0.0) return vec2(-1.0);
  h = sqrt(h);
  return vec2(-b - h, -b + h);
}

float henyey_greenstein(float cosTheta, float g) {
  float g2 = g * g;
  return (1.0 - g2) / (4.0 * kPi * pow(max(1.0 + g2 - 2.0 * g * cosTheta, 1e-4), 1.5));
}

vec3 ambient(vec3 n) {
#ifdef _CLOUDS_AMBIENT_PROBE
  return textureLod(_VolumetricCloudsAmbientProbe, n, 4.0).rgb;
#else
  vec4 a = vec4(n, 1.0);
  vec4 b = n.xyzz * n.yzzx;
  vec3 c = vec3(dot(clouds_SHAr, a), dot(clouds_SHAg, a), dot(clouds_SHAb, a)) +
           vec3(dot(clouds_SHBr, b), dot(clouds_SHBg, b), dot(clouds_SHBb, b)) +
           clouds_SHC.rgb * (n.x * n.x - n.y * n.y);
  return max(c, vec3(0.0));
#endif
}

// Extinction (1/m) at a planet-space point; the shell's thickness guards the height.
float density_at(vec3 p, float lower, float thickness) {
  float h = clamp((length(p) - lower) / thickness, 0.0, 1.0);
  vec4 profile = textureLod(_CloudCurveTexture, vec2(0.5, h), 0.0);
  if (profile.r <= 0.0) return 0.0;
  vec3 wind = vec3(_WindVector.x, 0.0, _WindVector.y);
  vec3 shapeP = (p + vec3(_ShapeNoiseOffset.x, _VerticalShapeNoiseOffset, _ShapeNoiseOffset.y) +
                 wind * _MediumWindSpeed + vec3(0.0, _VerticalShapeWindDisplacement, 0.0)) /
                (max(_ShapeScale, 0.1) * 1000.0);
  float shape = textureLod(_ShapeNoiseTexture, shapeP, 0.0).r;
  float d = clamp((shape - _ShapeFactor) / max(1.0 - _ShapeFactor, 1e-3), 0.0, 1.0) * profile.r;
  if (d <= 0.0) return 0.0;
  vec3 erosionP = (p + wind * _SmallWindSpeed + vec3(0.0, _VerticalErosionWindDisplacement, 0.0)) /
                  max(_ErosionScale, 1.0);
  float erosion = textureLod(_ErosionNoiseTexture, erosionP, 0.0).r;
  d = clamp(d - erosion * _ErosionFactor * profile.g, 0.0, 1.0);
  return d * _DensityMultiplier * 0.05;
}

void main() {
  out_Lighting = vec4(0.0, 0.0, 0.0, 1.0);
  out_Depth = vec4(0.0);
  vec3 camera = _WorldSpaceCameraPos.xyz;
  vec4 farH = _MatrixInvVP * vec4(v_BlitUV * 2.0 - 1.0, 1.0, 1.0);
  vec3 dir = normalize(farH.xyz / max(abs(farH.w), 1e-6) * sign(farH.w) - camera);
  float deviceDepth = textureLod(_CameraDepthTexture, v_BlitUV, 0.0).r;
  float sceneDistance = 1e9;
  if (deviceDepth < 1.0) {
    vec4 h = _MatrixInvVP * vec4(v_BlitUV * 2.0 - 1.0, deviceDepth * 2.0 - 1.0, 1.0);
    sceneDistance = length(h.xyz / max(abs(h.w), 1e-6) * sign(h.w) - camera);
  }

  float lower = _LowestCloudAltitude, upper = _HighestCloudAltitude;
  float thickness = upper - lower;
  if (!(thickness > 1.0) || !(lower > 0.0)) return;  // unset on a first frame
  vec3 o = camera - _PlanetCenterRadius.xyz;
  vec2 outer = sphere_hits(o, dir, upper);
  if (outer.y <= 0.0) return;  // the ray misses the shell
  vec2 inner = sphere_hits(o, dir, lower);
  float r = length(o);
  float t0, t1;
  if (r < lower) {
    t0 = inner.y;
    t1 = outer.y;
  } else {
    t0 = max(outer.x, 0.0);
    t1 = (inner.x > 0.0) ? inner.x : outer.y;
  }
  t0 = max(t0, _CloudNearPlane);
  t1 = min(min(t1, sceneDistance), t0 + 64.0 * max(_MaxStepSize, 1.0) * 8.0);
  if (t1 <= t0) return;

  int steps = clamp(int(_NumPrimarySteps), 1, 256);
  int lightSteps = clamp(int(_NumLightSteps), 1, 16);
  float dt = (t1 - t0) / float(steps);
  vec3 sunDir = normalize(_MainLightPosition.xyz + vec3(0.0, 1e-6, 0.0));
#ifdef _PHYSICALLY_BASED_SUN
  vec3 sun = _SunColor.rgb;
#else
  vec3 sun = _MainLightColor.rgb;
#endif
  sun *= _SunLightDimmer;
  float cosTheta = dot(dir, sunDir);
  float phase = mix(henyey_greenstein(cosTheta, 0.8), henyey_greenstein(cosTheta, -0.3), 0.5);
  vec3 amb = ambient(vec3(0.0, 1.0, 0.0)) * _AmbientProbeDimmer;
  vec3 tint = _ScatteringTint.rgb;
  // Jitter the first step per pixel so accumulation over frames smooths the banding.
  float jitter = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);

  vec3 radiance = vec3(0.0);
  float transmittance = 1.0;
  float depthSum = 0.0, depthWeight = 0.0;
  for (int i = 0; i < steps; ++i) {
    float t = t0 + (float(i) + jitter) * dt;
    vec3 p = o + dir * t;
    float fade = clamp((t - _FadeInStart) / max(_FadeInDistance, 1e-3), 0.0, 1.0);
    float sigma = density_at(p, lower, thickness) * fade;
    if (sigma <= 0.0) continue;
    float lightDepth = 0.0;
    float ls = thickness / float(lightSteps) * 0.5;
    for (int j = 0; j < lightSteps; ++j) lightDepth += density_at(p + sunDir * ls * (float(j) + 0.5), lower, thickness) * ls;
    float h = clamp((length(p) - lower) / thickness, 0.0, 1.0);
    float occlusion = textureLod(_CloudCurveTexture, vec2(0.5, h), 0.0).b;
    // Beer-Lambert towards the sun with a softer second lobe for multiple scattering.
    vec3 direct = sun * (exp(-lightDepth) + _MultiScattering * exp(-lightDepth * 0.25)) * phase;
    float powder = mix(1.0, 1.0 - exp(-2.0 * sigma * dt), _PowderEffectIntensity);
    vec3 scattering = (direct * powder + amb * occlusion * (1.0 - _ErosionOcclusion)) * tint;
    float stepT = exp(-sigma * dt);
    radiance += transmittance * scattering * (1.0 - stepT);
    depthSum += t * transmittance * (1.0 - stepT);
    depthWeight += transmittance * (1.0 - stepT);
    transmittance *= stepT;
    if (transmittance < 0.003) break;
  }
  out_Lighting = vec4(min(radiance, vec3(65000.0)), transmittance);
#ifdef _OUTPUT_CLOUDS_DEPTH
  out_Depth = vec4(depthWeight > 0.0 ? depthSum / depthWeight : 0.0);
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
