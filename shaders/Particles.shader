// Camera-facing particle billboards. The particle system writes four vertices per particle, all at
// the particle's centre (world space), with the corner's offset in metres along the camera's
// right and up axes in the second uv (rotation already applied) and the particle colour. Alpha
// blending by default; additive materials set _SrcBlend 5 (SrcAlpha) and _DstBlend 1 (One).
@shader Particles
@queue Transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _MainTex_ST vector 1 1 0 0
@property _SrcBlend float 5
@property _DstBlend float 10
@property _Intensity float 1

@pass Forward
@blend [_SrcBlend] [_DstBlend]
@depth_write off
@cull off
@common
#include "include/Core.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
uniform float _Intensity;
@vertex
void main() {
  vec3 center = object_to_world(in_Position);
  // Rows of the view matrix are the camera axes in world space; view x is right, view y is up.
  vec3 right = vec3(_MatrixV[0][0], _MatrixV[1][0], _MatrixV[2][0]);
  vec3 up = vec3(_MatrixV[0][1], _MatrixV[1][1], _MatrixV[2][1]);
  vec3 pos = center + right * in_UV1.x + up * in_UV1.y;
  v_PositionWS = pos;
  v_NormalWS = vec3(0.0, 1.0, 0.0);
  v_TangentWS = vec4(1.0, 0.0, 0.0, 1.0);
  v_Color = in_Color;
  v_UV = vec4(in_UV0 * _MainTex_ST.xy + _MainTex_ST.zw, in_UV1);
  v_ClipCurrent = _NonJitteredMatrixVP * vec4(pos, 1.0);
  v_ClipPrevious = v_ClipCurrent;
  gl_Position = world_to_clip(pos);
}
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 c = _Color * texture(_MainTex, v_UV.xy) * v_Color;
  out_Color = vec4(c.rgb * _Intensity, c.a);
}
