// Screen-space reflections of opaque surfaces, driven by the reflection feature's passes.
//   pass 0 Approximation trace    reduced reflection colour: premultiplied colour at the hit, a = weight
//   pass 1 Approximation apply    blends the reflection (its mips for rough surfaces) onto the colour
//   pass 2 PBR trace              hit texture: rg hit uv, b weight, a 1 on a hit (never samples the source)
//   pass 3 PBR resolve            the whole camera colour with the hits' colour blended in
//   pass 4 PBR accumulate         the colour blended with the reprojected, clamped history
// The march runs in world space from the surface along the reflected ray, starting at _StepSize
// metres and growing each step by _StepSizeMultiplier, for _MaxStep steps; a crossing behind the
// depth buffer is refined by bisection and counts as a hit where the ray is within the object's
// thickness behind the surface (the back-face depth when _BACKFACE_ENABLED, else _Thickness).
// Cost on a software rasteriser is per fetch, so: steps are interpolated in clip space (no
// matrix per step), depths are fetched unfiltered and compared raw, the bisection runs only where
// the ray first passes behind the depth (not at every step it stays hidden), and sky or
// non-reflective pixels leave before the first march or filtered fetch, and the rough
// reflections' mip level is chosen per 2x2 quad (a bias on the implicit level), not per pixel.
// Sky is found by raw depth 1 (far), never by the G-buffer, which clears to smoothness 1.
// Sizes come from textureSize and normalised uvs: the reduced targets can be a few pixels short
// of camera size / 4 x resolution.
@shader Hidden/Lighting/ScreenSpaceReflection
@queue Overlay
@property _Intensity float 1
@property _MinSmoothness float 0
@property _FadeSmoothness float 1
@property _EdgeFade float 0
@property _Thickness float 0.25
@property _StepSize float 0.4
@property _StepSizeMultiplier float 1.33
@property _MaxStep float 16
@property _DownSample float 1
@property _AccumulationFactor float 0.75
@keywords _ _BACKFACE_ENABLED
@keywords _ _SSR_APPROX_COLOR_MIPMAPS
@depth_test always
@depth_write off
@cull off

@common
#include "include/FullScreen.glsl"
uniform sampler2D _BlitSource;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _CameraBackDepthTexture;
uniform sampler2D _GBuffer0;
uniform sampler2D _GBuffer1;
uniform sampler2D _GBuffer2;
uniform sampler2D _ScreenSpaceReflectionHitTexture;
uniform sampler2D _ScreenSpaceReflectionHistoryTexture;
uniform sampler2D _MotionVectorTexture;
uniform mat4 _MatrixVP;
uniform mat4 _MatrixInvVP;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _ZBufferParams;
uniform float _FrameIndex;
uniform float _Intensity;
uniform float _MinSmoothness;
uniform float _FadeSmoothness;
uniform float _EdgeFade;
uniform float _Thickness;
uniform float _StepSize;
uniform float _StepSizeMultiplier;
uniform float _MaxStep;
uniform float _DownSample;
uniform float _AccumulationFactor;

#ifdef SHADER_STAGE_FRAGMENT
float ssr_saturate(float x) { return clamp(x, 0.0, 1.0); }

// View distance along the camera axis of a raw depth.
float linear_eye_depth(float d) { return 1.0 / (_ZBufferParams.z * d + _ZBufferParams.w); }

vec3 world_from_depth(vec2 uv, float d) {
  vec4 p = _MatrixInvVP * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return p.xyz / (abs(p.w) > 1e-20 ? p.w : 1e-20);
}

// 0 at the screen border, 1 beyond _EdgeFade of the screen from it.
float edge_fade(vec2 uv) {
  if (_EdgeFade <= 0.0) return 1.0;
  vec2 e = min(uv, 1.0 - uv);
  return ssr_saturate(min(e.x, e.y) / _EdgeFade);
}

float smoothness_fade(float s) {
  float span = _FadeSmoothness - _MinSmoothness;
  return ssr_saturate((s - _MinSmoothness) / (abs(span) > 1e-6 ? span : 1e-6));
}

float object_thickness(ivec2 p, float front_eye) {
#ifdef _BACKFACE_ENABLED
  float back = texelFetch(_CameraBackDepthTexture, p, 0).r;
  if (back < 1.0) return max(linear_eye_depth(back) - front_eye, 0.02);
#endif
  return _Thickness;
}

// The depth texel under uv (uv inside 0..1); no filtering, which costs more than the fetch.
ivec2 texel_at(vec2 uv, ivec2 size) { return clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1); }

// Marches from `origin` along `dir` (world space). Returns (hit uv, confidence) or confidence 0.
// Clip space is linear along a world-space ray, so each step is one multiply-add from the ray's
// projected start and direction rather than a matrix product. Every step costs one unfiltered
// depth fetch; the bisection runs only where the ray first goes behind the depth buffer (or is
// behind it by less than the default thickness), not at every step it stays hidden behind an
// object it passed.
vec3 march(vec3 origin, vec3 dir) {
  int steps = clamp(int(_MaxStep), 0, 256);
  ivec2 size = textureSize(_CameraDepthTexture, 0);
  vec4 c0 = _MatrixVP * vec4(origin, 1.0);
  vec4 cd = _MatrixVP * vec4(dir, 0.0);
  float step_len = max(_StepSize, 1e-3);
  float t_prev = 0.0;
  float t = step_len;
  bool was_behind = false;
  for (int i = 0; i < steps; ++i) {
    vec4 clip = c0 + cd * t;
    if (clip.w <= 1e-4) break;  // behind the camera
    vec3 ndc = clip.xyz / clip.w;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) break;
    float d = texelFetch(_CameraDepthTexture, texel_at(uv, size), 0).r;
    // Raw depths order like view depths, so the common case needs no linearisation.
    bool behind = d < 1.0 && ndc.z * 0.5 + 0.5 > d;
    if (behind && (!was_behind || clip.w - linear_eye_depth(d) <= _Thickness)) {
      // Bisect towards the crossing.
      float lo = t_prev, hi = t;
      for (int k = 0; k < 6; ++k) {
        float mid = 0.5 * (lo + hi);
        vec4 c = c0 + cd * mid;
        vec3 q = c.xyz / c.w;
        float dm = texelFetch(_CameraDepthTexture, texel_at(q.xy * 0.5 + 0.5, size), 0).r;
        if (dm < 1.0 && q.z * 0.5 + 0.5 > dm) hi = mid; else lo = mid;
      }
      vec4 c = c0 + cd * hi;
      vec2 u = c.xy / c.w * 0.5 + 0.5;
      ivec2 p = texel_at(u, size);
      float dh = texelFetch(_CameraDepthTexture, p, 0).r;
      float front = linear_eye_depth(dh);
      if (dh < 1.0 && c.w - front <= object_thickness(p, front)) {
        // Rays that used most of their steps are less certain.
        float conf = 1.0 - smoothstep(0.75, 1.0, float(i) / max(float(steps), 1.0));
        return vec3(u, conf);
      }
    }
    was_behind = behind;
    t_prev = t;
    step_len *= _StepSizeMultiplier;
    t += step_len;
  }
  return vec3(0.0);
}

// The surface at uv; false for sky and for pixels below the minimum smoothness (the cheap early
// outs: most of a race frame is sky, grass or dirt).
bool surface(vec2 uv, out vec3 pos, out vec3 n, out float smoothness) {
  pos = vec3(0.0);
  n = vec3(0.0, 1.0, 0.0);
  smoothness = 0.0;
  ivec2 size = textureSize(_CameraDepthTexture, 0);
  float d = texelFetch(_CameraDepthTexture, texel_at(uv, size), 0).r;
  if (d >= 1.0) return false;
  vec4 g2 = texelFetch(_GBuffer2, texel_at(uv, textureSize(_GBuffer2, 0)), 0);
  smoothness = g2.a;
  float len = length(g2.xyz);
  if (len < 1e-3 || smoothness < _MinSmoothness) return false;
  n = g2.xyz / len;
  pos = world_from_depth(uv, d);
  return true;
}

float hash12(vec2 p) {
  vec3 p3 = fract(vec3(p.xyx) * 0.1031);
  p3 += dot(p3, p3.yzx + 33.33);
  return fract((p3.x + p3.y) * p3.z);
}
#endif

@pass ApproximationTrace
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec3 pos, n;
  float s;
  out_Color = vec4(0.0);
  if (!surface(v_BlitUV, pos, n, s)) return;
  vec3 v = normalize(pos - _WorldSpaceCameraPos.xyz);
  vec3 hit = march(pos + n * 0.01, reflect(v, n));
  if (hit.z <= 0.0) return;
  float w = smoothness_fade(s) * edge_fade(hit.xy) * hit.z * _Intensity;
  vec3 c = textureLod(_BlitSource, hit.xy, 0.0).rgb;
  out_Color = vec4(c * w, ssr_saturate(w));
}

@pass ApproximationApply
@blend One OneMinusSrcAlpha Zero One
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  out_Color = vec4(0.0);
  // Sky and surfaces below the minimum smoothness keep their colour: the mips would otherwise
  // bleed a neighbour's reflection onto them. Both tests come before the costly filtered fetch.
  if (texelFetch(_CameraDepthTexture, texel_at(v_BlitUV, textureSize(_CameraDepthTexture, 0)), 0).r >= 1.0) return;
  float smoothness = texelFetch(_GBuffer2, texel_at(v_BlitUV, textureSize(_GBuffer2, 0)), 0).a;
  if (smoothness < _MinSmoothness) return;
#ifdef _SSR_APPROX_COLOR_MIPMAPS
  // The full chain's length from the size (textureQueryLevels is not in GLSL ES 3.00).
  ivec2 size0 = textureSize(_BlitSource, 0);
  float levels = floor(log2(float(max(max(size0.x, size0.y), 1)))) + 1.0;
  float roughness = 1.0 - ssr_saturate(smoothness);
  // Implicit derivatives give one level per 2x2 quad, which a software rasteriser filters far
  // faster than a level per pixel; the bias moves it to the level the roughness asks for.
  vec2 texels = v_BlitUV * vec2(size0);
  float base = log2(max(max(length(dFdx(texels)), length(dFdy(texels))), 1e-6));
  out_Color = texture(_BlitSource, v_BlitUV, roughness * (levels - 1.0) - base);
#else
  out_Color = texelFetch(_BlitSource, texel_at(v_BlitUV, textureSize(_BlitSource, 0)), 0);
#endif
}

@pass PBRTrace
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Hit;
void main() {
  vec3 pos, n;
  float s;
  out_Hit = vec4(0.0);
  if (!surface(v_BlitUV, pos, n, s)) return;
  vec3 v = normalize(pos - _WorldSpaceCameraPos.xyz);
  // GGX importance sampling of the half vector around the normal, one sample per frame.
  vec2 px = floor(v_BlitUV * vec2(textureSize(_ScreenSpaceReflectionHitTexture, 0)));
  float frame = mod(_FrameIndex, 64.0);
  vec2 xi = vec2(hash12(px + frame * 17.31), hash12(px.yx + frame * 41.17 + 7.0));
  float a = (1.0 - s) * (1.0 - s);
  float a2 = a * a;
  float cos_t = sqrt((1.0 - xi.x) / max(1.0 + (a2 - 1.0) * xi.x, 1e-6));
  float sin_t = sqrt(max(1.0 - cos_t * cos_t, 0.0));
  float phi = 6.2831853 * xi.y;
  vec3 up = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 tx = normalize(cross(up, n));
  vec3 ty = cross(n, tx);
  vec3 h = normalize(tx * (sin_t * cos(phi)) + ty * (sin_t * sin(phi)) + n * cos_t);
  vec3 r = reflect(v, h);
  if (dot(r, n) <= 0.0) r = reflect(v, n);
  vec3 hit = march(pos + n * 0.01, r);
  if (hit.z <= 0.0) return;
  float w = smoothness_fade(s) * edge_fade(hit.xy) * hit.z * _Intensity;
  out_Hit = vec4(hit.xy, w, 1.0);
}

@pass PBRResolve
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 cur = textureLod(_BlitSource, v_BlitUV, 0.0);
  out_Color = cur;
  ivec2 size = textureSize(_ScreenSpaceReflectionHitTexture, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  vec4 hit = texelFetch(_ScreenSpaceReflectionHitTexture, p, 0);
  if (hit.a <= 0.0 || hit.b <= 0.0 || textureLod(_CameraDepthTexture, v_BlitUV, 0.0).r >= 1.0) return;
  vec3 refl = textureLod(_BlitSource, hit.xy, 0.0).rgb;
  float a = ssr_saturate(hit.b);
  out_Color = vec4(cur.rgb * (1.0 - a) + refl * hit.b, cur.a);
}

@pass PBRAccumulate
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 cur = textureLod(_BlitSource, v_BlitUV, 0.0);
  out_Color = cur;
  // Only reflecting pixels accumulate; elsewhere the frame would smear.
  vec3 pos, n;
  float s;
  if (!surface(v_BlitUV, pos, n, s) || _AccumulationFactor <= 0.0) return;
  ivec2 size = textureSize(_BlitSource, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  vec3 lo = cur.rgb, hi = cur.rgb;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec3 c = texelFetch(_BlitSource, clamp(p + ivec2(x, y), ivec2(0), size - 1), 0).rgb;
      lo = min(lo, c);
      hi = max(hi, c);
    }
  vec2 prev_uv = v_BlitUV - textureLod(_MotionVectorTexture, v_BlitUV, 0.0).xy;
  if (any(lessThan(prev_uv, vec2(0.0))) || any(greaterThan(prev_uv, vec2(1.0)))) return;
  vec3 hist = textureLod(_ScreenSpaceReflectionHistoryTexture, prev_uv, 0.0).rgb;
  if (any(isnan(hist)) || any(isinf(hist))) return;
  hist = clamp(hist, lo, hi);
  out_Color = vec4(mix(cur.rgb, hist, ssr_saturate(_AccumulationFactor)), cur.a);
}
