// The engine's lit surface: albedo from "_Color" x "_MainTex" x vertex colour, optional normal
// map, metallic/smoothness, HDR emission. Opaque by default; a material makes it transparent
// by setting _SrcBlend/_DstBlend (BlendFactor numbers), _ZWrite 0 and a queue of 3000.
@shader Standard/Lit
@queue Geometry
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _BumpMap texture bump
@property _BumpScale float 1
@property _Metallic float 0
@property _Glossiness float 0.5
@property _OcclusionStrength float 1
@property _EmissionColor color 0 0 0 0
@property _EmissionMap texture white
@property _Cutoff float 0.5
@property _SrcBlend float 1
@property _DstBlend float 0
@property _ZWrite float 1
@property _Cull float 2
@property _ShadowBias vector 0.002 0.02 0 0
@keywords _ _NORMALMAP
@keywords _ _ALPHATEST_ON

@common
#include "include/Core.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _Metallic;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
uniform float _Cutoff;
uniform vec4 _ShadowBias;  // x depth bias (unused here), y normal offset in metres

#ifdef SHADER_STAGE_FRAGMENT
vec4 surface_albedo() {
  vec4 a = _Color * texture(_MainTex, v_UV.xy) * v_Color;
#ifdef _ALPHATEST_ON
  if (a.a < _Cutoff) discard;
#endif
  return a;
}

vec3 surface_normal() {
  vec3 n = safe_normalize(v_NormalWS, vec3(0.0, 1.0, 0.0));
  if (!gl_FrontFacing) n = -n;
#ifdef _NORMALMAP
  vec3 t = safe_normalize(v_TangentWS.xyz - n * dot(n, v_TangentWS.xyz), vec3(1.0, 0.0, 0.0));
  vec3 b = cross(n, t) * (v_TangentWS.w < 0.0 ? -1.0 : 1.0);
  vec3 m = texture(_BumpMap, v_UV.xy).xyz * 2.0 - 1.0;
  m.xy *= _BumpScale;
  n = safe_normalize(t * m.x + b * m.y + n * m.z, n);
#endif
  return n;
}
#endif

@pass Forward
@keywords _ _MAIN_LIGHT_SHADOWS
@keywords _ _SHADOWS_SOFT
@keywords _ _LIGHT_COOKIES
@blend [_SrcBlend] [_DstBlend]
@depth_write [_ZWrite]
@cull [_Cull]
@common
#include "include/Lighting.glsl"
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 albedo = surface_albedo();
  vec3 n = surface_normal();
  vec3 c = forward_lighting(v_PositionWS, n, albedo.rgb, _Metallic, _Glossiness, 1.0);
  c += _EmissionColor.rgb * texture(_EmissionMap, v_UV.xy).rgb;
  out_Color = vec4(c, albedo.a);
}

@pass DepthOnly
@color_mask 0
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
void main() {
#ifdef _ALPHATEST_ON
  surface_albedo();
#endif
}

@pass ShadowCaster
@color_mask 0
@cull back
@common
uniform vec4 _MainLightPosition;  // unit direction towards the light
@vertex
void main() {
  standard_vertex(_MainTex_ST);
  // Push the surface away from the light along its normal, against shadow acne.
  vec3 n = v_NormalWS;
  vec3 l = safe_normalize(_MainLightPosition.xyz, vec3(0.0, 1.0, 0.0));
  float slope = 1.0 - abs(dot(n, l));
  gl_Position = world_to_clip(v_PositionWS - n * _ShadowBias.y * slope);
}
@fragment
void main() {
#ifdef _ALPHATEST_ON
  surface_albedo();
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
  vec4 albedo = surface_albedo();
  vec3 f0 = mix(vec3(0.04), albedo.rgb, _Metallic);
  write_gbuffer(out_GBuffer0, out_GBuffer1, out_GBuffer2, albedo.rgb * (1.0 - _Metallic), 1.0, f0,
                _Glossiness, surface_normal());
}

@pass DepthNormals
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Normal;
void main() {
#ifdef _ALPHATEST_ON
  surface_albedo();
#endif
  out_Normal = vec4(surface_normal(), _Glossiness);
}

@pass MotionVectors
@cull [_Cull]
@vertex
void main() { gl_Position = standard_vertex(_MainTex_ST); }
@fragment
layout(location = 0) out vec4 out_Motion;
void main() {
#ifdef _ALPHATEST_ON
  surface_albedo();
#endif
  out_Motion = vec4(motion_vector(), 0.0, 1.0);
}
