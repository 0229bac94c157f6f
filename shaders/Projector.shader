// What a Projector throws onto surfaces: "_MainTex" (white outside a border fades nothing) tinted
// by "_Color", faded towards the projector's far plane. Multiply by default (blob shadows:
// _SrcBlend 2 DstColor, _DstBlend 0 Zero, neutral white); light projections (neons) set
// _SrcBlend 1, _DstBlend 1 and _Neutral to black.
@shader Projector
@queue Geometry
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _Neutral color 1 1 1 1
@property _SrcBlend float 2
@property _DstBlend float 0

@pass Projector
@blend [_SrcBlend] [_DstBlend]
@depth_test less_equal
@depth_write off
@offset -1 -1
@common
#include "include/Core.glsl"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _Neutral;
uniform mat4 _ProjectorMatrix;      // world -> projector uv (xy), depth (z), homogeneous
uniform mat4 _ProjectorClipMatrix;  // world -> distance along the projector / far (z)
@vertex
void main() { gl_Position = standard_vertex(vec4(1.0, 1.0, 0.0, 0.0)); }
@fragment
layout(location = 0) out vec4 out_Color;
void main() {
  vec4 p = _ProjectorMatrix * vec4(v_PositionWS, 1.0);
  float dist = (_ProjectorClipMatrix * vec4(v_PositionWS, 1.0)).z;
  if (p.w <= 0.0 || dist < 0.0 || dist > 1.0) { out_Color = _Neutral; return; }
  vec2 uv = p.xy / p.w;
  if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) { out_Color = _Neutral; return; }
  vec4 c = texture(_MainTex, uv) * _Color;
  out_Color = mix(c, _Neutral, dist);
}
