// Full-screen copies and the tonemapper. Source "_BlitSource", uv scale-bias "_BlitScaleBias".
//   pass 0 Blit       bilinear copy through the source's own sampler (optionally sRGB-encoding
//                     for outputs that store display values without encoding them)
//   pass 1 CopyPoint  texel-exact copy of level 0, scaled to the target size
//   pass 2 Tonemap    HDR -> display: exposure, filmic curve, optional sRGB encoding for
//                     targets that do not encode by themselves (_LINEAR_TO_SRGB_CONVERSION)
//   pass 3 CopyDepth  depth source to the depth attachment (gl_FragDepth)
//   pass 4 FXAA       fast approximate anti-aliasing of an LDR source (optionally sRGB-encoding)
@shader Hidden/Blit
@queue Overlay
@property _BlitScaleBias vector 1 1 0 0
@property _Exposure float 1
@depth_test off
@depth_write off
@cull off

@common
#include "include/FullScreen.glsl"
uniform sampler2D _BlitSource;

@pass Blit
@keywords _ _LINEAR_TO_SRGB_CONVERSION
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 c = texture(_BlitSource, v_BlitUV);
#ifdef _LINEAR_TO_SRGB_CONVERSION
  c.rgb = linear_to_srgb(c.rgb);
#endif
  out_Color = c;
}

@pass CopyPoint
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  ivec2 size = textureSize(_BlitSource, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  out_Color = texelFetch(_BlitSource, p, 0);
}

@pass Tonemap
@keywords _ _LINEAR_TO_SRGB_CONVERSION
@vertex
void main() { fullscreen_vertex(); }
@fragment
uniform float _Exposure;
layout(location = 0) out vec4 out_Color;
// A fitted filmic curve (Narkowicz 2015): cheap, monotonic, 1 maps near 0.8.
vec3 filmic(vec3 x) {
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
void main() {
  vec4 hdr = texture(_BlitSource, v_BlitUV);
  vec3 c = filmic(max(hdr.rgb, vec3(0.0)) * _Exposure);
#ifdef _LINEAR_TO_SRGB_CONVERSION
  c = linear_to_srgb(c);
#endif
  out_Color = vec4(c, 1.0);
}

@pass CopyDepth
@depth_test always
@depth_write on
@color_mask 0
@vertex
void main() { fullscreen_vertex(); }
@fragment
void main() {
  ivec2 size = textureSize(_BlitSource, 0);
  ivec2 p = clamp(ivec2(v_BlitUV * vec2(size)), ivec2(0), size - 1);
  gl_FragDepth = texelFetch(_BlitSource, p, 0).r;
}

@pass FXAA
@keywords _ _LINEAR_TO_SRGB_CONVERSION
@vertex
void main() { fullscreen_vertex(); }
@fragment
layout(location = 0) out vec4 out_Color;
// Fast approximate anti-aliasing on the display-referred image: find the edge direction from the
// luma of the four diagonal neighbours and blend along it, falling back to the narrower blend when
// the wide one leaves the local luma range.
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  vec2 texel = 1.0 / vec2(textureSize(_BlitSource, 0));
  vec2 uv = v_BlitUV;
  vec4 center = texture(_BlitSource, uv);
  float lm = luma(center.rgb);
  float nw = luma(texture(_BlitSource, uv + vec2(-1.0, -1.0) * texel).rgb);
  float ne = luma(texture(_BlitSource, uv + vec2(1.0, -1.0) * texel).rgb);
  float sw = luma(texture(_BlitSource, uv + vec2(-1.0, 1.0) * texel).rgb);
  float se = luma(texture(_BlitSource, uv + vec2(1.0, 1.0) * texel).rgb);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
  float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
  dir = clamp(dir * scale, vec2(-8.0), vec2(8.0)) * texel;
  vec3 a = 0.5 * (texture(_BlitSource, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(_BlitSource, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(_BlitSource, uv - dir * 0.5).rgb + texture(_BlitSource, uv + dir * 0.5).rgb);
  float lb = luma(b);
  vec3 c = (lb < lo || lb > hi) ? a : b;
#ifdef _LINEAR_TO_SRGB_CONVERSION
  c = linear_to_srgb(c);
#endif
  out_Color = vec4(c, center.a);
}
