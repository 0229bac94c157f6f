// Temporal anti-aliasing resolve: the jittered current frame blended with the reprojected history,
// the history clamped to the current 3x3 neighbourhood so moving edges do not ghost.
// "_TaaParams" x: history weight (higher qualities keep more), y: quality 0..4.
@shader Hidden/TemporalAA
@queue Overlay
@depth_test off
@depth_write off
@cull off

@pass Resolve
@common
#include "include/FullScreen.glsl"
uniform sampler2D _BlitSource;
uniform sampler2D _HistoryTexture;
uniform sampler2D _MotionVectorTexture;
uniform vec4 _TaaParams;
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec2 texel = 1.0 / vec2(textureSize(_BlitSource, 0));
  vec4 cur = texture(_BlitSource, v_BlitUV);
  vec3 lo = cur.rgb, hi = cur.rgb;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      vec3 n = texture(_BlitSource, v_BlitUV + vec2(x, y) * texel).rgb;
      lo = min(lo, n);
      hi = max(hi, n);
    }
  vec2 motion = texture(_MotionVectorTexture, v_BlitUV).xy;
  vec2 prev_uv = v_BlitUV - motion;
  float weight = _TaaParams.x;
  if (any(lessThan(prev_uv, vec2(0.0))) || any(greaterThan(prev_uv, vec2(1.0)))) weight = 0.0;
  vec3 hist = clamp(texture(_HistoryTexture, prev_uv).rgb, lo, hi);
  out_Color = vec4(mix(cur.rgb, hist, weight), cur.a);
}
