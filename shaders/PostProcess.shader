// The post stack's depth of field and motion blur, drawn full-screen from "_BlitSource" (the
// camera colour) with "_CameraDepthTexture". Linear depth: eye = 1 / (_ZBufferParams.z * d +
// _ZBufferParams.w) metres.
//   pass 0 GaussianH   far blur ramping in from _DofParams.x to .y metres, radius _DofParams.z
//   pass 1 GaussianV   (the full kernel: 8 taps each side, one step = height / 360 pixels)
//   pass 2 Bokeh       lens blur: focus distance, f-number and focal length (mm) in
//                      _BokehParams give the circle of confusion on a 24 mm high sensor
//   pass 3 MotionBlur  camera motion from depth: each pixel is reprojected into last frame
//                      (_PrevMatrixVP) and the colour averaged along the screen motion,
//                      _MotionBlurParams = (intensity, max length as a fraction of the width,
//                      samples)
@shader Hidden/PostProcess
@queue Overlay
@property _BlitScaleBias vector 1 1 0 0
@property _DofParams vector 10 30 1 0
@property _BokehParams vector 10 5.6 50 0
@property _MotionBlurParams vector 0 0.05 4 0
@depth_test off
@depth_write off
@cull off

@common
#include "include/FullScreen.glsl"
uniform sampler2D _BlitSource;
uniform sampler2D _CameraDepthTexture;
uniform vec4 _ZBufferParams;
uniform vec4 _DofParams;
uniform vec4 _BokehParams;
uniform vec4 _MotionBlurParams;
uniform mat4 _PostInvVP;
uniform mat4 _PrevMatrixVP;

float raw_depth(vec2 uv) { return texture(_CameraDepthTexture, uv).r; }
float eye_depth(vec2 uv) { return 1.0 / (_ZBufferParams.z * raw_depth(uv) + _ZBufferParams.w); }
vec2 texel_size() { return 1.0 / vec2(textureSize(_BlitSource, 0)); }
float kernel_step() { return max(1.0, float(textureSize(_BlitSource, 0).y) / 360.0); }

// A separable Gaussian of the far field: the radius comes from the depth at the centre pixel.
vec4 gaussian(vec2 dir) {
  vec2 uv = v_BlitUV;
  float coc = smoothstep(_DofParams.x, _DofParams.y, eye_depth(uv)) * _DofParams.z;
  vec4 center = texture(_BlitSource, uv);
  if (coc <= 0.001) return center;
  vec2 step_uv = dir * texel_size() * kernel_step() * coc;
  vec4 sum = center;
  float total = 1.0;
  for (int i = 1; i <= 8; ++i) {
    float w = exp(-float(i * i) / 18.0);
    sum += (texture(_BlitSource, uv + step_uv * float(i)) + texture(_BlitSource, uv - step_uv * float(i))) * w;
    total += 2.0 * w;
  }
  return sum / total;
}

@pass GaussianH
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = gaussian(vec2(1.0, 0.0)); }

@pass GaussianV
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = gaussian(vec2(0.0, 1.0)); }

@pass Bokeh
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
// Circle of confusion in pixels: f^2 / (N (F - f)) * |d - F| / d metres on the sensor.
float coc_pixels(float d) {
  float f = _BokehParams.z * 0.001;
  float F = max(_BokehParams.x, f + 1e-3);
  float N = max(_BokehParams.y, 1.0);
  float coc_m = (f * f) / (N * (F - f)) * abs(d - F) / max(d, 1e-3);
  return min(coc_m / 0.024 * float(textureSize(_BlitSource, 0).y), 16.0 * kernel_step());
}
void main() {
  vec2 uv = v_BlitUV;
  float r = coc_pixels(eye_depth(uv));
  vec4 center = texture(_BlitSource, uv);
  if (r < 0.5) {
    out_Color = center;
    return;
  }
  // 24 taps on a golden-angle spiral filling the disc.
  vec4 sum = center;
  float total = 1.0;
  vec2 px = texel_size();
  for (int i = 0; i < 24; ++i) {
    float t = (float(i) + 0.5) / 24.0;
    float a = float(i) * 2.39996323;
    sum += texture(_BlitSource, uv + vec2(cos(a), sin(a)) * sqrt(t) * r * px);
    total += 1.0;
  }
  out_Color = sum / total;
}

@pass MotionBlur
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec2 uv = v_BlitUV;
  vec4 ndc = vec4(uv * 2.0 - 1.0, raw_depth(uv) * 2.0 - 1.0, 1.0);
  vec4 world = _PostInvVP * ndc;
  world /= (abs(world.w) > 1e-8 ? world.w : 1e-8);
  vec4 prev = _PrevMatrixVP * vec4(world.xyz, 1.0);
  vec2 prev_uv = prev.xy / (abs(prev.w) > 1e-8 ? prev.w : 1e-8) * 0.5 + 0.5;
  vec2 motion = (uv - prev_uv) * _MotionBlurParams.x;
  float len = length(motion);
  if (len > _MotionBlurParams.y && len > 0.0) motion *= _MotionBlurParams.y / len;
  int n = int(clamp(_MotionBlurParams.z, 1.0, 32.0));
  vec4 sum = vec4(0.0);
  for (int i = 0; i < n; ++i) {
    float t = n > 1 ? float(i) / float(n - 1) - 0.5 : 0.0;
    sum += texture(_BlitSource, uv + motion * t);
  }
  out_Color = sum / float(n);
}
