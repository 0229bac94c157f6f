// Colour x texture x vertex colour, no lighting. Transparent use (skid marks, neon strips) sets
// _SrcBlend/_DstBlend, _ZWrite 0 and the queue on the material.
@shader Unlit
@queue Geometry
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _Cutoff float 0.5
@property _SrcBlend float 1
@property _DstBlend float 0
@property _ZWrite float 1
@property _Cull float 2
@keywords _ _ALPHATEST_ON

@common
#include "include/Core.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Cutoff;
#ifdef SHADER_STAGE_FRAGMENT
vec4 unlit_color() {
  vec4 c = _Color * texture(_MainTex, v_UV.xy) * v_Color;
#ifdef _ALPHATEST_ON
  if (c.a < _Cutoff) discard;
#endif
  return c;
}
#endif

@pass Forward
@blend [_SrcBlend] [_DstBlend]
@depth_write [_ZWrite]
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() { out_Color = unlit_color(); }

@pass DepthOnly
@color_mask 0
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
void main() {
#ifdef _ALPHATEST_ON
  unlit_color();
#endif
}

@pass ShadowCaster
@color_mask 0
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
void main() {
#ifdef _ALPHATEST_ON
  unlit_color();
#endif
}

@pass GBuffer
@depth_test less_equal
@depth_write on
@cull [_Cull]
@common
#include "include/GBuffer.glsl"
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_GBuffer0;
layout(location = 1) out vec4 out_GBuffer1;
layout(location = 2) out vec4 out_GBuffer2;
void main() {
  vec4 c = unlit_color();
  vec3 n = safe_normalize(v_NormalWS, vec3(0.0, 1.0, 0.0));
  write_gbuffer(out_GBuffer0, out_GBuffer1, out_GBuffer2, c.rgb, 1.0, vec3(0.0), 0.0, gl_FrontFacing ? n : -n);
}

@pass MotionVectors
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Motion;
void main() { out_Motion = vec4(motion_vector(), 0.0, 1.0); }
